#pragma once

// Where a held tone's level dips, whether its partials sink together, as a key let go does, or
// one by one, as two voices beating cancel each partial at its own moment (the upper ones at
// other moments than the fundamental, or not at all while it cancels).

#include "analysis/BetweenPartials.h"

#include <cstdint>
#include <vector>

namespace tq
{

struct PartialTroughs
{
    bool valid = false;
    double depth = 0.0;   // dB the partials' sum sinks at its trough under its top
    double spread = 0.0;  // seconds between the troughs of the two strong partials that sink most
    double held = 0.0;    // dB the strong partial that sinks least lies under its top at the trough
};

// Around a dip at `cut` (seconds) in a tone of `hz`: its first six partials (under 45 % of the
// rate) in a Hann window of eight periods every 5 ms, each one's top over the 150 ms before to
// 100 ms after, the trough of their sum over the 80 ms before to 50 ms after, and each strong
// partial's (within 15 dB of the strongest) own trough within 50 ms of it where it sinks 8 dB or
// more. Not valid outside the input or for a tone with fewer than two partials under the limit.
PartialTroughs partialTroughs (const float* input, std::int64_t count, double rate, double hz, double cut);

// The dip is a beat: the sum sinks 3 dB or more, one strong partial holds within 4.5 dB of its
// top in the sum's trough and the strong partials' own troughs lie 40 ms or more apart, or, where
// no strong onset begins at the dip (`onset`), one holds within 2 dB; and nothing sounds between
// the partials there (`between`: 36 dB or more under them, climbing less than 6 dB at the dip),
// as between a synth's voices (a reed's breath or a bow's noise lies nearer and climbs where it
// is played again). A flute, a reed organ or a blown tone played again sinks its partials a few
// dB apart at most, and within 35 ms of each other.
bool partialsBeat (const PartialTroughs& t, bool onset, const BetweenPartials::Reading& between);

// `partialsBeat` at a dip at `cut` in a tone of `hz`, its partials read (`partialTroughs`) only
// where `between` shows nothing between them.
bool beatsAt (const float* input, std::int64_t count, double rate, double hz, double cut, bool onset, const BetweenPartials::Reading& between);

// Whether one of `onsets` (seconds where strong onsets begin) begins from 80 ms before `cut` to
// 30 ms after.
bool onsetNear (const std::vector<double>& onsets, double cut);

} // namespace tq
