// Reduction of a point list to a target count: Douglas-Peucker to the segment, with a bisected
// tolerance.

#include "pianoroll/commands/RollPointReduction.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// The point between first and last farthest from the segment joining them: its distance and
// index raise `largest` and `index` when farther than `largest`.
void farthestFromChord (const CCPointList& points, int first, int last, double& largest, int& index)
{
    const auto& p0 = points[static_cast<size_t> (first)];
    const auto& pl = points[static_cast<size_t> (last)];
    const double dx = pl.t - p0.t, dy = pl.v - p0.v;
    const double lengthSq = dx * dx + dy * dy;
    for (int i = first + 1; i < last; ++i)
    {
        const auto& p = points[static_cast<size_t> (i)];
        double ex = p.t - p0.t, ey = p.v - p0.v;
        if (lengthSq >= 1e-12)
        {
            const double u = std::clamp ((ex * dx + ey * dy) / lengthSq, 0.0, 1.0);
            ex -= u * dx;
            ey -= u * dy;
        }
        const double d = std::sqrt (ex * ex + ey * ey);
        if (d > largest)
            largest = d, index = i;
    }
}
} // namespace

void douglasPeuckerSplit (const CCPointList& points, int first, int last, double tolerance, std::vector<bool>& kept)
{
    int f = first;
    const int l = last;
    while (l - f > 1)
    {
        int m = -1;
        double largest = -1.0;
        farthestFromChord (points, f, l, largest, m);
        if (m < 0 || largest <= tolerance)
            return;
        kept[static_cast<size_t> (m)] = true;
        douglasPeuckerSplit (points, f, m, tolerance, kept);
        f = m;
    }
}

namespace
{
std::vector<bool> keptFlags (const CCPointList& points, double tolerance)
{
    std::vector<bool> kept (points.size(), false);
    if (points.empty())
        return kept;
    kept.front() = kept.back() = true;
    douglasPeuckerSplit (points, 0, static_cast<int> (points.size()) - 1, tolerance, kept);
    return kept;
}
} // namespace

int countKeptPoints (const CCPointList& points, double tolerance)
{
    if (points.size() < 2)
        return static_cast<int> (points.size());
    const auto kept = keptFlags (points, tolerance);
    return static_cast<int> (std::count (kept.begin(), kept.end(), true));
}

std::vector<int> keptPointIndices (const CCPointList& points, double tolerance)
{
    const auto kept = keptFlags (points, tolerance);
    std::vector<int> indices;
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i])
            indices.push_back (static_cast<int> (i));
    return indices;
}

namespace
{

// The Douglas-Peucker splits of a list as a tree: a stretch's farthest point does not depend on
// the tolerance, only whether the stretch is split. Stretches are measured the first time a
// tolerance asks for their split and kept for later tolerances, so a bisection of the tolerance
// costs about one pass at its smallest value.
class SplitTree
{
public:
    explicit SplitTree (const CCPointList& p) : points (p)
    {
        if (points.size() >= 2)
            root = measure (0, static_cast<int> (points.size()) - 1);
    }

    // The points a pass at the tolerance keeps, both ends included.
    int count (double tolerance) { return visit (tolerance, nullptr); }
    void mark (double tolerance, std::vector<bool>& kept) { visit (tolerance, &kept); }

private:
    struct Stretch
    {
        int first = 0, last = 0, split = -1;
        double largest = -1.0;
        int left = -1, right = -1;
    };

    int measure (int f, int l)
    {
        Stretch s;
        s.first = f;
        s.last = l;
        if (l - f > 1)
        {
            // the same search as douglasPeuckerSplit, so both keep the same points
            farthestFromChord (points, f, l, s.largest, s.split);
        }
        stretches.push_back (s);
        return static_cast<int> (stretches.size()) - 1;
    }

    int visit (double tolerance, std::vector<bool>* kept)
    {
        if (root < 0)
        {
            if (kept != nullptr)
                std::fill (kept->begin(), kept->end(), true);
            return static_cast<int> (points.size());
        }
        if (kept != nullptr)
            kept->front() = kept->back() = true;
        int total = 2;
        stack.assign (1, root);
        while (! stack.empty())
        {
            const int index = stack.back();
            stack.pop_back();
            const auto s = stretches[static_cast<size_t> (index)];
            if (s.split < 0 || s.largest <= tolerance)
                continue;
            ++total;
            if (kept != nullptr)
                (*kept)[static_cast<size_t> (s.split)] = true;
            if (s.left < 0)
            {
                const int left = measure (s.first, s.split);
                const int right = measure (s.split, s.last);
                stretches[static_cast<size_t> (index)].left = left;
                stretches[static_cast<size_t> (index)].right = right;
            }
            stack.push_back (stretches[static_cast<size_t> (index)].right);
            stack.push_back (stretches[static_cast<size_t> (index)].left);
        }
        return total;
    }

    const CCPointList& points;
    std::vector<Stretch> stretches;
    std::vector<int> stack;
    int root = -1;
};

} // namespace

CCPointList reducePointsToCount (const CCPointList& points, int target)
{
    const int n = static_cast<int> (points.size());
    if (n <= target)
        return points;
    const int wanted = std::max (target, 2);
    SplitTree tree (points);

    double lo = 0.0, hi = 1.0, best = 0.0, tolerance = -1.0;
    for (int i = 0; i < 50; ++i)
    {
        const double mid = (lo + hi) * 0.5;
        const int k = tree.count (mid);
        if (k == wanted)
        {
            tolerance = mid;
            break;
        }
        if (k < wanted)
            best = hi = mid;
        else
            lo = mid;
    }
    if (tolerance < 0.0)
        tolerance = best;

    const auto keptAt = [&tree, n] (double t)
    {
        std::vector<bool> kept (static_cast<size_t> (n), false);
        tree.mark (t, kept);
        std::vector<int> indices;
        for (int i = 0; i < n; ++i)
            if (kept[static_cast<size_t> (i)])
                indices.push_back (i);
        return indices;
    };
    auto indices = keptAt (tolerance);
    while (static_cast<int> (indices.size()) > wanted && tolerance < 1.0)
    {
        tolerance = std::max (0.0001, tolerance * 1.1);
        indices = keptAt (tolerance);
    }

    CCPointList out;
    out.reserve (indices.size());
    for (const int i : indices)
    {
        CCPoint p;
        p.t = points[static_cast<size_t> (i)].t;
        p.v = points[static_cast<size_t> (i)].v;
        out.push_back (p);
    }
    return out;
}

int initialSimplifyTarget (int pointCount, int rememberedTarget)
{
    const int c = std::clamp (pointCount, 2, 64);
    if (rememberedTarget >= 2)
        return std::min (c, rememberedTarget);
    const float r = static_cast<float> (c) * 0.75f;
    const int rounded = static_cast<int> (std::nearbyint (r));  // default rounding: halves to even
    return std::max (2, std::min (c, rounded));
}

} // namespace tq
