#pragma once

// Point-list reductions of the roll's Simplify and chop-bake commands. Pure functions on their
// arguments: no editor, no sequence.
//
// Two distance rules live here on purpose:
// - reducePointsToCount measures a point's distance to the SEGMENT between the stretch's ends
//   in the unscaled (t, v) plane, and tunes one tolerance until the kept count meets a target;
// - splitByVerticalDeviation measures the VERTICAL distance to the line between the ends at the
//   point's time, with a fixed tolerance.

#include "model/NoteData.h"
#include "voice/engine/CurvePointAccess.h"

#include <cmath>
#include <vector>

namespace tq
{

// Marks in `kept` the interior points of the stretch first..last that survive the tolerance; the
// two ends are not marked. Ties in distance go to the lower index.
void douglasPeuckerSplit (const CCPointList& points, int first, int last, double tolerance, std::vector<bool>& kept);
// Points kept by one pass at the tolerance (first and last always); fewer than 2 points: the size.
int countKeptPoints (const CCPointList& points, double tolerance);
// The kept indices of one pass, ascending.
std::vector<int> keptPointIndices (const CCPointList& points, double tolerance);
// At most max(target, 2) points, chosen by a bisection of the tolerance; kept points lose their
// handles and broken flags. A list no longer than the target comes back unchanged.
CCPointList reducePointsToCount (const CCPointList& points, int target);
// The count the Simplify dialog opens with for n points and the remembered target.
int initialSimplifyTarget (int pointCount, int rememberedTarget);

// Marks in `keep` the interior points of first..last that stand more than `tolerance` above or
// below the line between the kept ends; the ends are not marked. The caller flags the list's
// first and last point and keeps exactly the flagged points, handles included.
template <typename List>
void splitByVerticalDeviation (const List& points, int first, int last, double tolerance, std::vector<bool>& keep)
{
    if (last - first < 2)
        return;
    const auto& a = points[static_cast<size_t> (first)];
    const auto& b = points[static_cast<size_t> (last)];
    const double ts = a.t, vs = curvepoint::value (a);
    const double span = std::max (b.t - ts, 1e-9), dv = curvepoint::value (b) - vs;
    int m = -1;
    double largest = -1.0;
    for (int i = first + 1; i < last; ++i)
    {
        const auto& p = points[static_cast<size_t> (i)];
        const double d = std::abs (curvepoint::value (p) - (vs + (p.t - ts) / span * dv));
        if (d > largest)
            largest = d, m = i;
    }
    if (m < 0 || ! (largest > tolerance))
        return;
    keep[static_cast<size_t> (m)] = true;
    splitByVerticalDeviation (points, first, m, tolerance, keep);
    splitByVerticalDeviation (points, m, last, tolerance, keep);
}

// The list thinned by splitByVerticalDeviation from both ends (lists of 2 or fewer unchanged).
template <typename List>
List thinByVerticalDeviation (const List& points, double tolerance)
{
    if (points.size() <= 2)
        return points;
    std::vector<bool> keep (points.size(), false);
    keep.front() = keep.back() = true;
    splitByVerticalDeviation (points, 0, static_cast<int> (points.size()) - 1, tolerance, keep);
    List out;
    for (size_t i = 0; i < points.size(); ++i)
        if (keep[i])
            out.push_back (points[i]);
    return out;
}

} // namespace tq
