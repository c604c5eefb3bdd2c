#pragma once

// Readings of the classic extractor's grid (a spectral snapshot's level matrix, quarter-semitone
// rows a frame).

#include "analysis/ClassicExtractor.h"

#include <cmath>
#include <cstddef>

namespace tq::classicgrid
{

inline float cell (const ClassicExtractRequest& q, int frame, int bin) noexcept
{
    if (frame < 0 || frame >= q.frames || bin < 0 || bin >= q.bins)
        return 0.0f;
    return q.grid[static_cast<size_t> (frame) * static_cast<size_t> (q.bins) + static_cast<size_t> (bin)];
}

// The grid at a fractional bin, linear between neighbours, 0 outside.
inline float valueAt (const ClassicExtractRequest& q, int frame, double x) noexcept
{
    const double base = std::floor (x);
    const auto i = static_cast<int> (base);
    const auto f = static_cast<float> (x - base);
    return (1.0f - f) * cell (q, frame, i) + f * cell (q, frame, i + 1);
}

// A grid value as an amplitude relative to its frame's top. The grid holds levels in dB mapped
// to (dB + 90) / 90 and divided by the frame's top level, so the window's leakage 60 dB under a
// loud frame's top still reads about 0.3. Without frame levels the grid is taken as it is.
inline float amplitudeAt (const ClassicExtractRequest& q, int frame, double x) noexcept
{
    const float v = valueAt (q, frame, x);
    if (q.frameLevels == nullptr || frame < 0 || frame >= q.frames)
        return v;
    const float top = q.frameLevels[frame];
    return v > 0.0f && top > 0.0f ? static_cast<float> (std::pow (10.0, 4.5 * static_cast<double> (top) * (static_cast<double> (v) - 1.0))) : 0.0f;
}

} // namespace tq::classicgrid
