#pragma once

// The line a slowly moving offset draws under a recording, read and taken out without touching
// the band the scans read.

#include <cstddef>

namespace tq
{

// Subtracts from `samples` the offset they move along: their means every 10 ms (weighted over
// 40 ms, a cubic B-spline, so tones over 90 Hz fold nowhere near the offset's band), low-passed
// at 4 Hz (a 1.2 s Blackman-windowed sinc: flat under 1.7 Hz, 74 dB down from 6.3 Hz, so no key
// of the scans and no ring after an onset reaches it), each end continued as the odd mirror of
// the means about the parabola of its first or last 250 ms, and joined back sample by sample along a
// Catmull-Rom curve. What lies under 1.7 Hz goes; a tone keeps its samples.
void subtractOffsetBaseline (float* samples, std::size_t count, double sampleRate);

} // namespace tq
