#pragma once

// One way to read and write the value of a pitch point (semitones) and of an expression point
// (0..1), so that the curve passes can treat both lists alike.

#include "model/NoteData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq::curvepoint
{

inline double value(const PitchPoint& p) noexcept { return p.p; }
inline double value(const CCPoint& p) noexcept { return p.v; }
inline void setValue(PitchPoint& p, double v) noexcept { p.p = v; }
inline void setValue(CCPoint& p, double v) noexcept { p.v = v; }

inline void zeroIn(PitchPoint& p) noexcept { p.hix = p.hiy = 0.0; }
inline void zeroIn(CCPoint& p) noexcept { p.hix = p.hiy = 0.0; }
inline void zeroOut(PitchPoint& p) noexcept { p.hox = p.hoy = 0.0; }
inline void zeroOut(CCPoint& p) noexcept { p.hox = p.hoy = 0.0; }

inline double clamp(double v, double lo, double hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

// Value of the line through (x0, y0) and (x1, y1) at x; y0 when the line has no width.
inline double lineAt(double x0, double y0, double x1, double y1, double x, double minWidth = 1e-12) noexcept
{
    const double w = x1 - x0;
    return w <= minWidth ? y0 : y0 + (y1 - y0) * (x - x0) / w;
}

// Every time and value finite.
template <typename List>
bool allFinite(const List& points) noexcept
{
    for (const auto& q : points)
        if (!std::isfinite(q.t) || !std::isfinite(value(q)) || !std::isfinite(q.hix) || !std::isfinite(q.hiy)
            || !std::isfinite(q.hox) || !std::isfinite(q.hoy))
            return false;
    return true;
}

// Times never fall.
template <typename List>
bool isTimeOrdered(const List& points) noexcept
{
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].t < points[i - 1].t)
            return false;
    return true;
}

// Finite throughout and in time order: the lists the clean-up passes work on.
template <typename List>
bool isUsable(const List& points) noexcept
{
    return allFinite(points) && isTimeOrdered(points);
}

// The element at position count / 2 after ordering (the upper median); 0 for none.
inline double upperMedian(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

}  // namespace tq::curvepoint
