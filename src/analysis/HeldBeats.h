#pragma once

// Whether a dip in a held tone is its ring beating (two strings a little apart, a tremolo): the
// level of its partials sinks and comes back at the beat's own rate through the ring, so the dip
// falls in step with the troughs read before and after it. A key struck again brings its new
// attack once, and the beat it starts runs from that attack, out of step with the old one.

#include <cstdint>
#include <vector>

namespace tq
{

// The level (dB) of the sum of a tone's first six partials (under 45 % of the rate) every 5 ms
// from `from` to `to` (seconds), each read in a Hann window of eight periods (10 to 60 ms); empty
// outside the input or for a tone with fewer than two partials under the limit.
std::vector<double> partialLevels (const float* input, std::int64_t count, double rate, double hz, double from, double to, int only = 0);

// The troughs (frame indices) of a level read every `step` seconds, smoothed over three frames:
// the lowest frame within 20 ms either side that lies 1.5 dB or more under the top between it and
// each neighbouring trough (a trough sinking less is merged into the deeper one beside it).
std::vector<int> levelTroughs (const std::vector<double>& level, double step, double prominence = 1.5);

// Whether the trough of a held tone of `hz` (begun at `begins`, held to `ends`) nearest `cut`,
// within 50 ms of it, is one of a beat: the troughs beside it (the one before and the one after)
// and one more beyond either lie a beat apart (each gap within 20 % of their median, 60 to 600 ms),
// the level after it comes back no louder than it was before (1.5 dB, as a ring dying away beats)
// and it sinks no deeper than the deepest of the others by 6 dB. The level is read from 30 ms into
// the tone, past its attack.
bool beatTroughAt (const float* input, std::int64_t count, double rate, double hz, double begins, double cut, double ends);

// The beat of a tone sounding as two of a little different tuning struck together: each partial k
// sinks at start + (m + 1/2) beat / k. The grid over the strong partials' troughs that fits best.
struct BeatGrid
{
    bool valid = false;
    double beat = 0.0, start = 0.0, fit = 0.0;
    int matched = 0, measured = 0, predicted = 0;
};
BeatGrid beatGrid (const float* input, std::int64_t count, double rate, double hz, double begins, double ends);

// Whether a dip at `cut` in a held tone of `hz` (begun at `begins`, held to `ends`) is its beat:
// as no key let go does, one strong partial holds within 12 dB of its top in the dip or they sink
// 40 ms or more apart (`partialTroughs`), and `beatTroughAt`, or the tone's partials sink on one
// `beatGrid` that fits them (75 % or more of the troughs measured and predicted) over the ring
// before the cut and after it alike (two or more troughs each side) and a partial within 10 dB of
// the loudest sinks on it within 50 ms of the cut. A key struck again starts its beat anew at its
// attack, off the grid of the ring before.
bool heldBeatAt (const float* input, std::int64_t count, double rate, double hz, double begins, double cut, double ends);

} // namespace tq
