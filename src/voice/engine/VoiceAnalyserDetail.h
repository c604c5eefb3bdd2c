#pragma once

// Small helpers shared by the voice analyser's stages.

#include <algorithm>

namespace tq::analyser_detail
{

constexpr double kPi = 3.141592653589793;

template <typename T>
T clampTo(T v, T lo, T hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

}  // namespace tq::analyser_detail
