// Operations that rework the whole curve: the mirror in time and the phase rotation.

#include "tools/dialogs/WaveformCanvas.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Mirrors each point about the middle of the axis and swaps its handles, reversing their time
// offsets and keeping their value offsets. A point at 0.25 with out-handle (0.1, 0.3) moves to
// 0.75 with in-handle (-0.1, 0.3).
void WaveformCanvas::flipTime()
{
    for (auto& p : points)
    {
        // Saved because the next assignments overwrite the in-handle before the out-handle needs
        // it.
        const double inX = p.hix, inY = p.hiy;
        p.t = 1.0 - p.t;
        p.hix = -p.hox, p.hiy = p.hoy;
        p.hox = -inX, p.hoy = inY;
    }
    std::stable_sort (points.begin(), points.end(), [] (const CCPoint& a, const CCPoint& b) { return a.t < b.t; });
    selectedIndex = -1;
    repaint();
    changed();
}

namespace
{

struct Vec
{
    double x, y;
};

Vec lerp (Vec a, Vec b, double c)
{
    return { a.x + (b.x - a.x) * c, a.y + (b.y - a.y) * c };
}

// Splits the segment j..j+1 at time T; returns the new point, and rewrites the two ends'
// inner handles.
CCPoint splitSegment (CCPoint& a, CCPoint& b, double T)
{
    CCPoint mid;
    mid.t = T;
    // A segment without handles is a straight line, so interpolation is enough and the ends stay
    // as they are. The caller passes a T strictly between the two times, so the division is never
    // by zero.
    if (a.hox == 0.0 && a.hoy == 0.0 && b.hix == 0.0 && b.hiy == 0.0)
    {
        mid.v = a.v + (b.v - a.v) * (T - a.t) / (b.t - a.t);
        return mid;
    }
    const Vec p0 { a.t, a.v }, p3 { b.t, b.v };
    const Vec p1 { p0.x + a.hox, p0.y + a.hoy }, p2 { p3.x + b.hix, p3.y + b.hiy };
    const auto xAt = [&] (double c) {
        const double u = 1.0 - c;
        return u * u * u * p0.x + 3.0 * u * u * c * p1.x + 3.0 * u * c * c * p2.x + c * c * c * p3.x;
    };
    // Finds the curve parameter whose time is T by halving the interval 48 times; this relies on
    // time rising along the segment.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 48; ++i)
    {
        const double m = (lo + hi) / 2.0;
        if (T > xAt (m))
            lo = m;
        else
            hi = m;
    }
    const double c = (lo + hi) / 2.0;
    // De Casteljau subdivision, which keeps the shape. From (0, 0) to (1, 1) with handles (0.25,
    // 0) and (-0.25, 0), T 0.5 gives the value 0.5, new handles of (-0.1875, -0.25) and (0.1875,
    // 0.25), and halves the two outer ones.
    const Vec q0 = lerp (p0, p1, c), q1 = lerp (p1, p2, c), q2 = lerp (p2, p3, c);
    const Vec r0 = lerp (q0, q1, c), r1 = lerp (q1, q2, c);
    const Vec sp = lerp (r0, r1, c);
    mid.v = sp.y;
    mid.hix = r0.x - sp.x, mid.hiy = r0.y - sp.y;
    mid.hox = r1.x - sp.x, mid.hoy = r1.y - sp.y;
    a.hox = q0.x - p0.x, a.hoy = q0.y - p0.y;
    b.hix = q2.x - p3.x, b.hiy = q2.y - p3.y;
    return mid;
}

} // namespace

void WaveformCanvas::shiftPhase (double phase)
{
    if (points.size() < 2)
        return;
    // Only the fraction counts: 1.25 acts as 0.25 and -0.25 as 0.75. Whole turns return without
    // calling onChange.
    const double f = phase - std::floor (phase);
    if (f < 1e-9)
        return;
    // The old time that becomes the new start and end.
    const double T = 1.0 - f;

    CCPointList list = points;
    int i = -1;
    // Reuses a point already at T, since splitting beside it would leave a segment of almost no
    // length.
    for (size_t k = 0; k < list.size(); ++k)
        if (std::abs (list[k].t - T) < 1e-6)
        {
            i = static_cast<int> (k);
            break;
        }
    if (i < 0)
    {
        for (size_t j = 0; j + 1 < list.size(); ++j)
        {
            if (! (list[j].t < T && T < list[j + 1].t))
                continue;
            const CCPoint mid = splitSegment (list[j], list[j + 1], T);
            list.insert (list.begin() + static_cast<std::ptrdiff_t> (j + 1), mid);
            i = static_cast<int> (j + 1);
            break;
        }
        // No segment spans T, so the curve stays unchanged.
        if (i < 0)
            return;
    }

    // These references are taken after the insert, which could have moved the elements.
    const auto& split = list[static_cast<size_t> (i)];
    const auto& first = list.front();
    const auto& last = list.back();
    const int lastIndex = static_cast<int> (list.size()) - 1;
    CCPointList out;
    out.reserve (list.size() + 2);

    // The split point is used twice: here with its out-handle, and at time 1 with its in-handle.
    // The output is built in rising time, so it needs no sort.
    CCPoint start = split;
    start.t = 0.0;
    start.hix = start.hiy = 0.0;
    out.push_back (start);
    // Points after the split come first: with a phase of 0.25, one at 0.9 moves to 0.15.
    for (int k = i + 1; k < lastIndex; ++k)
    {
        CCPoint p = list[static_cast<size_t> (k)];
        p.t -= T;
        out.push_back (p);
    }
    // The old last and first points merge into one at f. Different values are averaged, 0.2 and
    // 0.4 giving 0.3; the in-handle comes from the last point and the out-handle from the first.
    CCPoint seam;
    seam.t = f;
    seam.v = (last.v + first.v) / 2.0;
    seam.hix = last.hix, seam.hiy = last.hiy;
    seam.hox = first.hox, seam.hoy = first.hoy;
    seam.broken = first.broken;
    out.push_back (seam);
    // Points before the split follow the seam: with a phase of 0.25, one at 0.5 moves to 0.75.
    for (int k = 1; k < i; ++k)
    {
        CCPoint p = list[static_cast<size_t> (k)];
        p.t += f;
        out.push_back (p);
    }
    CCPoint end = split;
    end.t = 1.0;
    end.hox = end.hoy = 0.0;
    out.push_back (end);

    points = std::move (out);
    selectedIndex = -1;
    repaint();
    changed();
}

} // namespace tq
