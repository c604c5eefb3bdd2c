/*
 * Builds the fillable outlines of thick curves in two independent ways. For an envelope, the cycle
 * width decides the sampling, samples are gathered per pixel column, envelopeEdges turns the
 * columns into a top and a bottom edge, and the path functions close those into a body or a
 * shading band. CurveColumns::reset has to come before add, because a column set without columns
 * drops its samples. The polyline way skips the columns and offsets the points themselves.
 */
#include "pianoroll/paint/notes/RollCurveRender.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

bool finite (float v) { return std::isfinite (v); }
} // namespace

float envelopeCycleWidth (float cw, float shortestCycle, int pointCount)
{
    if (shortestCycle > 0.0f && finite (shortestCycle))
        return shortestCycle;
    if (pointCount < 2 || ! finite (cw))
        return kInf;
    // A curve 600 px wide with 100 points gives 24 px.
    return 4.0f * cw / static_cast<float> (pointCount);
}

EnvelopeSampling envelopeSampling (float cw, float rangePx, float cycleWidth)
{
    float u = 2.0f;
    int limit = 1;
    if (rangePx >= 4.0f)
    {
        // An unknown cycle counts as infinitely long, which leads to the coarsest sampling: 2 px
        // columns with one sample each.
        const float L = std::isnan (cycleWidth) ? kInf : cycleWidth;
        u = std::clamp (L / 6.0f, 1.0f, 2.0f);
        // Short cycles get narrower columns and more samples. For a 9 px cycle, u is 1.5 and the
        // limit is ceil (24 / 9) = 3.
        const double lim = std::ceil (16.0 * u / std::max (0.05f, L));
        limit = static_cast<int> (std::clamp (lim, 1.0, 8.0));
    }
    const double width = finite (rangePx) ? std::max (0.0f, rangePx) : (finite (cw) ? std::max (0.0f, cw) : 0.0f);
    EnvelopeSampling s;
    s.columns = static_cast<int> (std::clamp (std::ceil (width / u), 2.0, 6000.0));
    // Keeps columns times samples near 12000 at most: 3000 columns allow 4 samples each, 6000
    // allow 2. The limit from the cycle width can lower this further.
    const int wanted = std::min (8, std::max (1, 12000 / s.columns));
    s.oversampling = std::clamp (wanted, 1, limit);
    return s;
}

void CurveColumns::reset (float from, float to, int columns)
{
    x0 = from;
    x1 = to;
    const auto n = static_cast<size_t> (std::max (1, columns));
    // The inverted infinities mark a column as empty and let the first sample replace both
    // extremes.
    top.assign (n, kInf);
    bottom.assign (n, -kInf);
    half.assign (n, 0.0f);
}

void CurveColumns::add (float x, float y, float halfThickness)
{
    if (! finite (x) || ! finite (y) || ! finite (halfThickness) || x < x0 || x > x1 || top.empty())
        return;
    const float cwid = columnWidth();
    const int n = size();
    // A sample exactly at x1 would index one past the end, so it is clamped into the last column.
    // A range of zero width puts everything in column 0.
    const int j = cwid > 0.0f ? std::clamp (static_cast<int> ((x - x0) / cwid), 0, n - 1) : 0;
    const auto k = static_cast<size_t> (j);
    top[k] = std::min (top[k], y);
    bottom[k] = std::max (bottom[k], y);
    half[k] = std::max (half[k], halfThickness);
}

void envelopeEdges (const CurveColumns& cols, bool tipAtStart, bool tipAtEnd, float tipSpan, EnvelopeEdges& out)
{
    out.clear();
    const int n = cols.size();
    if (n < 1 || ! (cols.x1 > cols.x0))
        return;

    const float cwid = cols.columnWidth();
    float maxR = 0.0f;
    for (int j = 0; j < n; ++j)
        maxR = std::max (maxR, cols.half[static_cast<size_t> (j)]);
    // How many columns to each side a disc can reach: a radius of 5 px over 2 px columns gives
    // ceil (2.5) + 1 = 4. The cap of 64 bounds the work for each edge point.
    const int m = static_cast<int> (std::clamp (std::ceil (maxR / cwid) + 1.0f, 1.0f, 64.0f));

    // Finds the edges at X by taking the extremes over the discs of nearby columns. Returns false
    // only when no column has samples, and push then leaves the point out.
    const auto edgeAt = [&] (float X, float& topY, float& bottomY) {
        const int jc = std::clamp (static_cast<int> ((X - cols.x0) / cwid), 0, n - 1);
        topY = kInf;
        bottomY = -kInf;
        for (int j = std::max (0, jc - m); j <= std::min (n - 1, jc + m); ++j)
        {
            const auto k = static_cast<size_t> (j);
            if (cols.top[k] > cols.bottom[k])
                continue;
            const float r = cols.half[k];
            const float d = X - cols.centre (j);
            // Height of the disc above its centre at distance d: radius 5 at distance 3 adds sqrt
            // (16) = 4. A negative value means the disc does not reach X.
            const float r2 = r * r - d * d;
            if (r2 < 0.0f)
                continue;
            const float e = std::sqrt (r2);
            topY = std::min (topY, cols.top[k] - e);
            bottomY = std::max (bottomY, cols.bottom[k] + e);
        }
        if (topY > bottomY)
        {
            // A gap narrower than the discs reach: the nearest column with samples, unwidened.
            for (int step = 0; step < n; ++step)
                for (const int j : { jc - step, jc + step })
                    if (j >= 0 && j < n && cols.top[static_cast<size_t> (j)] <= cols.bottom[static_cast<size_t> (j)])
                    {
                        topY = cols.top[static_cast<size_t> (j)] - cols.half[static_cast<size_t> (j)];
                        bottomY = cols.bottom[static_cast<size_t> (j)] + cols.half[static_cast<size_t> (j)];
                        return topY <= bottomY;
                    }
            return false;
        }
        return true;
    };

    const auto push = [&] (float X) {
        float t, b;
        if (! edgeAt (X, t, b))
            return;
        const float fromStart = X - cols.x0, fromEnd = cols.x1 - X;
        // The floor of 1 px keeps the divisions below defined when tipSpan is zero.
        const float span = std::max (1.0f, tipSpan);
        float q = 1.0f;
        if (tipAtStart && fromStart < span)
            q = std::min (q, fromStart / span);
        // In a range shorter than two tips both ends apply, and the smaller ratio wins.
        if (tipAtEnd && fromEnd < span)
            q = std::min (q, fromEnd / span);
        if (q < 1.0f)
        {
            // A quarter-circle profile that starts at 45% of the thickness: q = 0 gives 0.45, q =
            // 0.5 about 0.93, and q = 1 would give 1, so the tip joins the body without a step.
            const float pull = 0.45f + 0.55f * std::sqrt (std::max (0.0f, 1.0f - (1.0f - q) * (1.0f - q)));
            const float mid = 0.5f * (t + b);
            t = mid - (mid - t) * pull;
            b = mid + (b - mid) * pull;
        }
        out.x.push_back (X);
        out.top.push_back (t);
        out.bottom.push_back (b);
    };

    out.x.reserve (static_cast<size_t> (n) + 2);
    out.top.reserve (static_cast<size_t> (n) + 2);
    out.bottom.reserve (static_cast<size_t> (n) + 2);
    // Column centres stop half a column short of the range, so both ends are added explicitly to
    // make the outline span all of it.
    push (cols.x0);
    for (int j = 0; j < n; ++j)
        push (cols.centre (j));
    push (cols.x1);
}

juce::Path envelopePath (const EnvelopeEdges& e)
{
    juce::Path p;
    const int n = e.size();
    if (n < 2)
        return p;
    p.preallocateSpace (3 * (2 * n + 2));
    p.startNewSubPath (e.x[0], e.top[0]);
    for (int i = 1; i < n; ++i)
        p.lineTo (e.x[static_cast<size_t> (i)], e.top[static_cast<size_t> (i)]);
    for (int i = n; --i >= 0;)
        p.lineTo (e.x[static_cast<size_t> (i)], e.bottom[static_cast<size_t> (i)]);
    p.closeSubPath();
    return p;
}

juce::Path envelopeBandPath (const EnvelopeEdges& e, bool topEdge, float width, float fraction)
{
    juce::Path p;
    const int n = e.size();
    if (n < 2 || ! (width > 0.0f) || ! (fraction > 0.0f))
        return p;
    const auto& edge = topEdge ? e.top : e.bottom;
    const float sign = topEdge ? 1.0f : -1.0f;
    p.preallocateSpace (3 * (2 * n + 2));
    p.startNewSubPath (e.x[0], edge[0]);
    for (int i = 1; i < n; ++i)
        p.lineTo (e.x[static_cast<size_t> (i)], edge[static_cast<size_t> (i)]);
    for (int i = n; --i >= 0;)
    {
        const auto k = static_cast<size_t> (i);
        // The fraction keeps the band from swallowing thin places: with width 4 and fraction 0.3,
        // a thickness of 10 gives 3 and a thickness of 20 gives 4.
        const float inward = std::min (width, fraction * std::max (0.0f, e.bottom[k] - e.top[k]));
        p.lineTo (e.x[k], edge[k] + sign * inward);
    }
    p.closeSubPath();
    return p;
}

juce::Path polylineWidthPath (const std::vector<float>& xs, const std::vector<float>& ys,
                              const std::vector<float>& thickness)
{
    juce::Path p;
    const size_t n = std::min ({ xs.size(), ys.size(), thickness.size() });
    if (n < 2)
        return p;
    for (size_t i = 0; i < n; ++i)
        if (! finite (xs[i]) || ! finite (ys[i]) || ! finite (thickness[i]))
            return p;

    // Unit direction of segment i (from point i to i + 1); a zero-length segment takes its neighbour's.
    std::vector<juce::Point<float>> dir (n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const juce::Point<float> d (xs[i + 1] - xs[i], ys[i + 1] - ys[i]);
        const float len = d.getDistanceFromOrigin();
        // A zero-length first segment has no earlier direction to take, so it points right.
        dir[i] = len > 1.0e-6f ? d / len : (i > 0 ? dir[i - 1] : juce::Point<float> (1.0f, 0.0f));
    }

    std::vector<juce::Point<float>> left (n), right (n);
    for (size_t i = 0; i < n; ++i)
    {
        // At the first and last point both directions come from the same segment, so the offset
        // there is plain half the thickness.
        const auto a = dir[i > 0 ? i - 1 : 0];
        const auto b = dir[std::min (i, n - 2)];
        auto t = a + b;
        const float tl = t.getDistanceFromOrigin();
        // When the line doubles back on itself the two directions cancel out, and the outgoing one
        // is used instead of dividing by zero.
        t = tl > 1.0e-6f ? t / tl : b;
        const juce::Point<float> normal (-t.y, t.x);
        const float cosine = a.x * b.x + a.y * b.y;
        const float scale = cosine > 0.5f ? 1.0f / cosine : 2.0f;
        const float off = 0.5f * std::max (0.0f, thickness[i]) * scale;
        const juce::Point<float> c (xs[i], ys[i]);
        left[i] = c + normal * off;
        right[i] = c - normal * off;
    }

    const auto side = [&p, n] (const std::vector<juce::Point<float>>& pts, bool forward) {
        const auto at = [&] (size_t i) { return pts[forward ? i : n - 1 - i]; };
        if (n == 2)
        {
            p.lineTo (at (1));
            return;
        }
        for (size_t i = 1; i + 1 < n; ++i)
        {
            // Interior points act as control points, so the side is pulled toward them without
            // passing through them. Each curve ends halfway to the next point, except the last,
            // which ends on the final point so that the cap can start there.
            const auto mid = (at (i) + at (i + 1)) * 0.5f;
            p.quadraticTo (at (i), i + 2 < n ? mid : at (i + 1));
        }
    };
    const auto cap = [&p] (juce::Point<float> from, juce::Point<float> to, juce::Point<float> outward, float half) {
        // A cubic with both handles pushed out by h bulges by three quarters of h, so 4/3 of half
        // makes the cap reach exactly half the thickness beyond the end.
        const auto h = outward * (1.3333f * half);
        p.cubicTo (from + h, to + h, to);
    };

    p.preallocateSpace (static_cast<int> (14 * n));
    p.startNewSubPath (left[0]);
    side (left, true);
    cap (left[n - 1], right[n - 1], dir[n - 2], 0.5f * std::max (0.0f, thickness[n - 1]));
    side (right, false);
    // The right side was walked backwards and has ended at right[0]. This cap points against the
    // first segment and returns to left[0], where the outline began.
    cap (right[0], left[0], -dir[0], 0.5f * std::max (0.0f, thickness[0]));
    p.closeSubPath();
    return p;
}

juce::Path polylineCentrePath (const std::vector<float>& xs, const std::vector<float>& ys)
{
    juce::Path p;
    const size_t n = std::min (xs.size(), ys.size());
    if (n < 2)
        return p;
    p.startNewSubPath (xs[0], ys[0]);
    for (size_t i = 1; i < n; ++i)
        p.lineTo (xs[i], ys[i]);
    return p;
}

} // namespace tq
