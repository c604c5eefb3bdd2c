#pragma once

// Small helpers shared by the generator and timing engines.

#include "model/NoteData.h"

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

// Points without handles.
inline PitchPoint pitchPointAt(double t, double p) noexcept
{
    PitchPoint q;
    q.t = t;
    q.p = p;
    return q;
}

inline CCPoint ccPointAt(double t, double v) noexcept
{
    CCPoint q;
    q.t = t;
    q.v = v;
    return q;
}

}  // namespace tq::engine
