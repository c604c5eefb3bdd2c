#pragma once

// A held string let go and bowed again whose new stroke swells slowly out of the old one's
// release: the level sinks for 80 ms or more and swells back, as the sound's own attacks do.

#include "analysis/ClassicExtractor.h"
#include "analysis/ClassicInputLevels.h"

#include <cstdint>
#include <vector>

namespace tq
{

// The blocks of [from, to) (levels `db`, blocks `seconds` long, over `input` at `rate`) where a
// held tone of `hz` was bowed again with a slow stroke, each where the level has sunk 3 dB under
// the peak before its trough: the smoothed level sank 6 dB or more from that peak (within 200 ms
// before the trough, past the piece's first 150 ms: its attack's own dip) over 80 ms or more from
// there, came back to 2 to 4 dB under it within 150 ms (a new stroke still swelling; a blown tone
// swells past it), had not dipped as deep on its own since the attack and does not within 350 ms
// after (a tremolo); and three in five or more of the tone's strong partials (1 to 10, within
// 30 dB of its strongest) sank 3 dB or more there, where a held tone's vibrato moves them through
// the body's resonances at different moments. The trough lies 150 ms or more before `to`, or,
// with `readOn` (a line that breaks off where its tone sounds on), the level is read on for 350 ms
// past `to` and only the stroke's start lies before it.
std::vector<int> swelledRebowStarts (const std::vector<double>& db, double seconds, const float* input, std::int64_t count, double rate,
                                     double hz, int from, int to, bool readOn = false);

// In a sound whose notes sag as they speak (half or more of those that follow another key at once
// sink 5 dB or more 30 to 250 ms in and climb back 4 dB: a bowed string's attack), each note split
// from the note before on its key in such a stroke's trough (the lowest level from 50 ms before
// its start to 150 ms after), the level read past the first 200 ms of the note before, begins
// where the fall passed 3 dB, when that is 30 ms or more earlier and 100 ms or more into the note
// before; the note before ends there.
void startSwelledStrokesAtTheirFalls (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q);

} // namespace tq
