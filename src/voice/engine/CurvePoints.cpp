/*
 * Splits a pitch or CC curve at a given time while keeping its shape. Both overloads go through
 * one template, which first looks for a point already at that time, then finds the enclosing
 * segment, works out the new point and writes shortened handles back into its two neighbours. The
 * list is changed only once a split is certain.
 */
#include "voice/engine/CurvePoints.h"

#include "voice/engine/CurvePointAccess.h"

#include <cmath>

namespace tq::CurvePoints
{

namespace
{

template <typename List>
int splitImpl(List& points, double x)
{
    if (!std::isfinite(x))
        return -1;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::abs(points[i].t - x) <= 1e-6)
            return static_cast<int>(i);
    if (points.size() < 2 || x <= points.front().t || x >= points.back().t)
        return -1;

    std::size_t i = 0;
    // The i + 2 bound ends the search on the last segment whether or not it holds x, so the same
    // test is repeated below.
    while (i + 2 < points.size() && !(points[i].t <= x && x <= points[i + 1].t))
        ++i;
    if (!(points[i].t <= x && x <= points[i + 1].t))
        return -1;  // times out of order around x

    auto& L = points[i];
    auto& R = points[i + 1];
    typename List::value_type mid {};
    mid.t = x;
    const double dt = R.t - L.t;
    const double lv = curvepoint::value(L), rv = curvepoint::value(R);
    const bool curved = L.hox != 0.0 || L.hoy != 0.0 || R.hix != 0.0 || R.hiy != 0.0;

    // Dividing by so small a dt would be unstable, so the new point takes the left value and the
    // neighbours keep their handles.
    if (dt < 1e-4)
        curvepoint::setValue(mid, lv);
    else if (!curved)
        curvepoint::setValue(mid, lv + (rv - lv) * (x - L.t) / dt);
    else
    {
        // With both inner times held inside the segment the time cubic never runs backwards, so x
        // belongs to one place on the curve.
        const double x0 = L.t, x1 = L.t + curvepoint::clamp(L.hox / dt, 0.0, 1.0) * dt;
        const double x2 = L.t + curvepoint::clamp(R.hix / dt + 1.0, 0.0, 1.0) * dt, x3 = R.t;
        const double y0 = lv, y1 = lv + L.hoy, y2 = rv + R.hiy, y3 = rv;

        // The curve parameter where the time cubic reaches x.
        double s = (x - L.t) / dt;
        for (int it = 0; it < 12; ++it)
        {
            const double is = 1.0 - s;
            const double f = is * is * is * x0 + 3.0 * is * is * s * x1 + 3.0 * is * s * s * x2 + s * s * s * x3 - x;
            if (std::abs(f) < 1e-7)
                break;
            const double d = 3.0 * is * is * (x1 - x0) + 6.0 * is * s * (x2 - x1) + 3.0 * s * s * (x3 - x2);
            if (std::abs(d) < 1e-9)
                break;
            s = curvepoint::clamp(s - f / d, 0.0, 1.0);
        }

        auto lerp = [s](double a, double b) { return a + (b - a) * s; };
        const double ax01 = lerp(x0, x1), ax12 = lerp(x1, x2), ax23 = lerp(x2, x3);
        const double ay01 = lerp(y0, y1), ay12 = lerp(y1, y2), ay23 = lerp(y2, y3);
        const double ax012 = lerp(ax01, ax12), ax123 = lerp(ax12, ax23);
        const double ay012 = lerp(ay01, ay12), ay123 = lerp(ay12, ay23);
        const double py = lerp(ay012, ay123);

        // L and R are references into the list, so they must be written before the insert, which
        // may move the points in memory.
        L.hox = ax01 - x0, L.hoy = ay01 - y0;
        R.hix = ax23 - x3, R.hiy = ay23 - y3;
        curvepoint::setValue(mid, py);
        mid.hix = ax012 - x, mid.hiy = ay012 - py;
        mid.hox = ax123 - x, mid.hoy = ay123 - py;
    }
    mid.broken = false;
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(i + 1), mid);
    return static_cast<int>(i + 1);
}

}  // namespace

int splitAt(PitchPointList& points, double x) { return splitImpl(points, x); }
int splitAt(CCPointList& points, double x) { return splitImpl(points, x); }

}  // namespace tq::CurvePoints
