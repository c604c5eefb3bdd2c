#pragma once

// Small helpers shared by the tracker's source files.

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tq::voicetracker
{

template <typename T>
inline T ld(const std::atomic<T>& a) noexcept
{
    return a.load(std::memory_order_relaxed);
}

// Nearest integer, halves away from zero.
inline double roundHalfAway(double x) noexcept
{
    return std::round(x);
}

// 14-bit pitch-bend value for a bend in semitones.
inline int bendValue(double semitones, double range) noexcept
{
    const double r = range > 0.0 ? range : 48.0;
    return std::clamp(static_cast<int>(std::lround(semitones / r * 8192.0)) + 8192, 0, 16383);
}

}  // namespace tq::voicetracker
