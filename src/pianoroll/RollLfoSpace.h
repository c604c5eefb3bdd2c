#pragma once

// LFO regions, the LFO dialog and its base curves work in semitones. A value 0..1 of a
// pressure, slide, pan or controller-lane curve enters that space as 12v - 6 and leaves it by
// the inverse.

namespace tq
{

inline double unitToLfoSpace (double v) { return 12.0 * v - 6.0; }
inline double lfoSpaceToUnit (double s) { return (s + 6.0) / 12.0; }

} // namespace tq
