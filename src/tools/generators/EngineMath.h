#pragma once

// Small numeric helpers shared by the generator and timing engines.

#include <cmath>

namespace tq::engine
{

// v limited to lo..hi; a NaN gives lo.
inline double clampOrLow(double v, double lo, double hi) noexcept
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

inline bool isFinite(double v) noexcept { return std::isfinite(v); }

}  // namespace tq::engine
