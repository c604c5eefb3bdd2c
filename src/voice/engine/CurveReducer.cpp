/*
 * Thins densely sampled curves, either with a plain Douglas-Peucker mask or with a staged reducer
 * that also recognises holds and peaks and fits Bezier handles. The staged reducer copies times
 * and values into a CurveSimplifyWork, and its numbered steps talk to each other only through
 * index-based marks and handles there and beside it, so the source list stays unchanged until the
 * output is built. The order of the steps matters: holds and peaks cut the curve into spans,
 * Douglas-Peucker fills those spans, and only then are points merged into curves. Each curve fit
 * goes through fitSpan, which solves for control points and then measures the resulting curve
 * against the samples.
 */
#include "voice/engine/CurveReducer.h"

#include "model/CurveEval.h"
#include "voice/engine/CurvePointAccess.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

using curvepoint::clamp;
using curvepoint::lineAt;

namespace
{

// Takes accessors instead of arrays, so that parallel arrays and lists of pairs share one
// implementation. Each pass finds the inner point farthest from the chord of a span and, if it is
// too far, keeps it and splits the span there.
template <typename XAt, typename YAt>
void douglasPeucker(XAt xAt, YAt yAt, int first, int last, std::uint8_t* keep, double tolerance,
                    DouglasPeuckerMode mode)
{
    if (first < 0 || last < first)
        return;
    keep[first] = 1;
    keep[last] = 1;

    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(first, last);
    while (!stack.empty())
    {
        const auto [a, b] = stack.back();
        stack.pop_back();
        // Neighbouring points have nothing between them. This is also what ends the splitting.
        if (b - a < 2)
            continue;

        const double x0 = xAt(a), y0 = yAt(a);
        const double dx = xAt(b) - x0, dy = yAt(b) - y0;
        double best = -1.0;
        int bestIndex = -1;

        if (mode.distance == ChordDistance::perpendicular)
        {
            const double chord = std::sqrt(dx * dx + dy * dy);
            for (int k = a + 1; k < b; ++k)
            {
                const double ex = xAt(k) - x0, ey = yAt(k) - y0;
                const double d = chord < mode.degenerateChord ? std::sqrt(ex * ex + ey * ey)
                                                              : std::abs(ex * dy - ey * dx) / chord;
                // The strict comparison lets the first of several equally distant points win,
                // which keeps the result deterministic.
                if (d > best)
                    best = d, bestIndex = k;
            }
        }
        else
        {
            const bool flat = dx <= mode.degenerateChord;
            for (int k = a + 1; k < b; ++k)
            {
                const double line = flat ? y0 : y0 + dy * (xAt(k) - x0) / dx;
                const double d = std::abs(yAt(k) - line);
                if (d > best)
                    best = d, bestIndex = k;
            }
        }

        // With points (0, 0), (1, 0.5), (2, 0) and tolerance 0.1 the chord is flat, the middle
        // point is 0.5 away, and so it is kept and two empty spans follow.
        if (bestIndex >= 0 && best > tolerance)
        {
            keep[bestIndex] = 1;
            // Both halves share bestIndex as an end. They are independent, so the order in which
            // they are pushed does not change the mask.
            stack.emplace_back(bestIndex, b);
            stack.emplace_back(a, bestIndex);
        }
    }
}

void markList(const std::vector<CurveXY>& points, std::vector<std::uint8_t>& keep, double tolerance,
              DouglasPeuckerMode mode)
{
    keep.assign(points.size(), 0);
    if (points.empty())
        return;
    douglasPeucker([&](int i) { return points[static_cast<std::size_t>(i)].first; },
                   [&](int i) { return points[static_cast<std::size_t>(i)].second; }, 0,
                   static_cast<int>(points.size()) - 1, keep.data(), tolerance, mode);
}

double rmsOf(double sumSquares, int count) { return count > 0 ? std::sqrt(sumSquares / count) : 0.0; }

// Declared ahead because the reducer below reaches it through fitBezierSpanWithin; the definition
// follows in the second unnamed namespace, which is the same namespace within this source file.
double fitSpan(const CurveSimplifyWork& work, const CurveSimplifyOptions& options, double fitTol, int first, int last,
               BezierSpanFit& fit, bool rejectAboveTol);

// fitBezierSpan for callers that only accept errors up to fitTol: a span whose error is sure to
// exceed it is given up as soon as that is known, and comes back as 1e9.
double fitBezierSpanWithin(const CurveSimplifyWork& work, const CurveSimplifyOptions& options, double fitTol, int first,
                           int last, BezierSpanFit& fit)
{
    return fitSpan(work, options, fitTol, first, last, fit, true);
}

template <typename List>
List simplifyImpl(const List& points, const CurveSimplifyOptions& o)
{
    const int n = static_cast<int>(points.size());
    if (n < 3 || !curvepoint::isUsable(points))
        return points;

    CurveSimplifyWork w;
    w.reset(points.size());
    for (int i = 0; i < n; ++i)
    {
        w.t[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)].t;
        w.v[static_cast<std::size_t>(i)] = curvepoint::value(points[static_cast<std::size_t>(i)]);
    }
    auto& T = w.t;
    auto& V = w.v;
    const double len = o.noteLengthBeats;
    const double start = o.noteStartBeats;
    auto at = [](auto& vec, int i) -> auto& { return vec[static_cast<std::size_t>(i)]; };
    // Leaves inside, hasLevel, level and holdNo alone; step 3 relies on setting inside separately.
    auto clearFlags = [&](int i) { at(w.keep, i) = at(w.prot, i) = at(w.boundary, i) = 0; };

    // 1. The ends.
    w.keep[0] = w.prot[0] = 1;
    at(w.keep, n - 1) = at(w.prot, n - 1) = 1;

    // 2. Holds.
    int holdCount = 0;
    // Grows a run from a while the range of all its values stays within plateauTolerance.
    // Comparing the whole range, not just neighbours, stops a slow ramp from passing as a hold:
    // with tolerance 0.05 the values 60.00, 60.03, 60.04, 60.07 give a run of three, because the
    // fourth would widen the range to 0.07.
    for (int a = 0; a < n - 1;)
    {
        int f = a;
        double lo = V[static_cast<std::size_t>(a)], hi = lo, sum = lo;
        while (f + 1 < n)
        {
            const double nv = at(V, f + 1);
            const double nlo = std::min(lo, nv), nhi = std::max(hi, nv);
            if (nhi - nlo > o.plateauTolerance)
                break;
            lo = nlo, hi = nhi, sum += nv, ++f;
        }
        const double d = (at(T, f) - at(T, a)) * len;
        // A short level stretch may only be a step on a longer rise or fall. The change before it
        // and the change after it are measured over as many points as the run has: for a = 10 and
        // f = 13 the partners are points 6 and 17. If both changes go the same way and exceed the
        // tolerance, the run is no hold.
        if (d < 0.35)
        {
            const double in = at(V, a) - at(V, std::max(2 * a - f - 1, 0));
            const double out = at(V, std::min(2 * f - a + 1, n - 1)) - at(V, f);
            if (in * out > 0.0 && std::abs(in) > o.plateauTolerance && std::abs(out) > o.plateauTolerance)
            {
                // At least one step forward is needed, since a run of a single point has f equal
                // to a and would loop forever.
                a = std::max(a + 1, f);
                continue;
            }
        }
        // A hold needs three samples as well as the least duration, so that there is something
        // between its ends to drop.
        if (f - a >= 2 && d >= o.minPlateauBeats)
        {
            // Both ends get the mean of the run, which makes the hold exactly flat in the output
            // and gives later fits a steady value to start from or arrive at.
            const double mean = sum / (f - a + 1);
            for (int e : { a, f })
            {
                at(w.keep, e) = at(w.prot, e) = at(w.boundary, e) = 1;
                at(w.hasLevel, e) = 1;
                at(w.level, e) = mean;
                at(w.holdNo, e) = holdCount;
            }
            for (int k = a + 1; k < f; ++k)
                at(w.inside, k) = 1;
            ++holdCount;
            a = f;
            continue;
        }
        ++a;
    }

    // 3. A short scoop into the first hold and a short tail after the last one join the hold.
    const double reach = std::max(2.5 * o.minSegmentBeats, 0.05);
    auto nearLevel = [&](int from, int to, double level) {
        for (int k = from; k <= to; ++k)
            if (std::abs(at(V, k) - level) > 0.5)
                return false;
        return true;
    };
    // Only the first boundary is looked at, hence the unconditional break. If everything before it
    // is short and near the hold's level, point 0 takes over as the start of the hold.
    for (int j = 1; j < n; ++j)
    {
        if (!at(w.boundary, j))
            continue;
        const double level = at(w.level, j);
        if (at(w.hasLevel, j) && (at(T, j) - T[0]) * len <= reach && nearLevel(0, j, level))
        {
            // The old start loses its marks and counts as interior, which keeps steps 4 and 5 from
            // marking it again. Point 0 then carries the same level as the far end, so step 6 adds
            // nothing between them.
            for (int k = 1; k <= j; ++k)
                clearFlags(k), at(w.inside, k) = 1;
            w.boundary[0] = 1, w.hasLevel[0] = 1, w.level[0] = level, w.holdNo[0] = at(w.holdNo, j);
        }
        break;
    }
    // Mirror image of the loop above, searching back from the end for the last boundary and moving
    // the hold's end to the final point.
    for (int j = n - 2; j >= 0; --j)
    {
        if (!at(w.boundary, j))
            continue;
        const double level = at(w.level, j);
        if (at(w.hasLevel, j) && (at(T, n - 1) - at(T, j)) * len <= reach && nearLevel(j, n - 1, level))
        {
            const int number = at(w.holdNo, j);
            for (int k = j; k <= n - 2; ++k)
                clearFlags(k), at(w.inside, k) = 1;
            at(w.boundary, n - 1) = 1, at(w.hasLevel, n - 1) = 1, at(w.level, n - 1) = level;
            at(w.holdNo, n - 1) = number;
        }
        break;
    }

    // 4. Peaks and dips with enough prominence.
    std::vector<int> extremes;
    for (int i = 1; i < n - 1; ++i)
    {
        if (at(w.inside, i))
            continue;
        // One side must differ strictly, otherwise every point within a level stretch would count
        // as both peak and dip.
        const double a = at(V, i - 1), b = at(V, i), c = at(V, i + 1);
        const bool peak = a <= b && b >= c && (a < b || b > c);
        const bool dip = a >= b && b <= c && (a > b || b < c);
        if (peak || dip)
            extremes.push_back(i);
    }
    // Prominence is the smaller of the two value steps to the neighbouring candidates, or to the
    // curve's ends. For values 0, 1, 0.95, 2 the candidates 1 and 0.95 both reach only 0.05, so at
    // the default tolerance of 0.1 this ripple leaves no marks.
    for (std::size_t k = 0; k < extremes.size(); ++k)
    {
        const int i = extremes[k];
        const double prev = k == 0 ? V[0] : at(V, extremes[k - 1]);
        const double next = k + 1 == extremes.size() ? at(V, n - 1) : at(V, extremes[k + 1]);
        const double prominence = std::min(std::abs(at(V, i) - prev), std::abs(at(V, i) - next));
        // Clearing boundary lets step 8 run a segment across the point and lets step 7 consider
        // dropping it.
        if (prominence >= o.extremumTolerance)
            at(w.keep, i) = 1, at(w.prot, i) = 1, at(w.boundary, i) = 0;
    }

    // 5. Kept points on the beat grid are protected.
    if (o.gridBeats > 1e-6 && len > 1e-9)
    {
        auto beatOf = [&](int i) { return at(T, i) * len + start; };
        // Grid lines are counted in whole steps from the first one at or after the curve's start.
        // Beats 1.1 to 2.0 on a 0.25 grid give firstLine 5 and four lines: 1.25, 1.5, 1.75 and
        // 2.0. The small addition to lastBeat keeps a line at the very end from being lost to
        // rounding.
        const double firstLine = std::ceil(beatOf(0) / o.gridBeats);
        const double lastBeat = beatOf(n - 1) + 1e-9;
        const double lines = std::floor((lastBeat - firstLine * o.gridBeats) / o.gridBeats) + 1.0;
        int idx = 0;
        // The cap bounds the work when the grid is tiny compared with the note.
        for (double m = 0.0; m < std::min(lines, 1e7); m += 1.0)
        {
            const double g = (firstLine + m) * o.gridBeats;
            // Walks to the sample nearest the line. The index is carried over between lines
            // because the lines only move forward.
            while (idx + 1 < n && std::abs(beatOf(idx + 1) - g) <= std::abs(beatOf(idx) - g))
                ++idx;
            // Step 6 has not run yet, so only points marked as ends, holds or peaks can qualify
            // here.
            if (!at(w.inside, idx) && std::abs(beatOf(idx) - g) <= o.gridSnapBeats && at(w.keep, idx))
                at(w.keep, idx) = 1, at(w.prot, idx) = 1, at(w.boundary, idx) = 0;
        }
    }

    // 6. Douglas-Peucker between the marked points.
    {
        const DouglasPeuckerMode vertical { ChordDistance::vertical, 1e-12 };
        int p = -1;
        // Marks added by a call lie between p and q, behind the loop, so they are never taken for
        // new span ends. The call also sets keep on both ends.
        for (int q = 0; q < n; ++q)
        {
            if (!(at(w.keep, q) || at(w.prot, q) || at(w.boundary, q)))
                continue;
            if (p >= 0)
            {
                // Two ends on the same level are joined by a flat line, and any variation between
                // them is left out on purpose of the hold.
                const bool sameLevel = at(w.hasLevel, p) && at(w.hasLevel, q)
                                       && std::abs(at(w.level, p) - at(w.level, q)) < 1e-9;
                if (!sameLevel)
                    markDouglasPeuckerSpan(T.data(), V.data(), p, q, w.keep.data(), o.lineTolerance, vertical);
            }
            p = q;
        }
    }

    auto keptList = [&] {
        std::vector<int> list;
        for (int i = 0; i < n; ++i)
            if (at(w.keep, i))
                list.push_back(i);
        return list;
    };

    // 7. Points crowded closer than the least segment are dropped where the line allows.
    if (o.minSegmentBeats > 1e-9)
    {
        std::vector<int> list = keptList();
        // The default line tolerance of 0.02 would give 0.03, so the floor of 0.05 applies.
        const double lineLimit = std::max(0.05, 1.5 * o.lineTolerance);
        auto nearHold = [&](int b, double value) {
            return at(w.boundary, b) && at(w.hasLevel, b) && std::abs(at(w.level, b) - value) <= 1.2 * o.extremumTolerance;
        };
        bool removed = true;
        while (removed && list.size() >= 3)
        {
            removed = false;
            // The first and last entries are never candidates. After a removal i stays put, so the
            // next point is checked against the same left neighbour, and the outer loop repeats
            // until a pass removes nothing, because each removal changes the chord used for the
            // points around it.
            for (std::size_t i = 1; i + 1 < list.size();)
            {
                const int P = list[i - 1], Q = list[i], R = list[i + 1];
                const bool crowded = (at(T, Q) - at(T, P)) * len <= o.minSegmentBeats
                                     || (at(T, R) - at(T, Q)) * len <= o.minSegmentBeats;
                if (crowded && !at(w.boundary, Q))
                {
                    const double vq = at(V, Q);
                    // A marked point close to the level of an adjoining hold may go even if it
                    // strays further from the line, since the hold already represents that value.
                    const bool byHold = at(w.prot, Q) && (nearHold(P, vq) || nearHold(R, vq));
                    const bool byLine = std::abs(vq - lineAt(at(T, P), at(V, P), at(T, R), at(V, R), at(T, Q))) <= lineLimit;
                    if (byHold || byLine)
                    {
                        at(w.keep, Q) = 0;
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                        removed = true;
                        continue;
                    }
                }
                ++i;
            }
        }
    }

    // 8. Runs of kept points become single Bezier segments.
    const double fitTol = std::max(1.4 * o.lineTolerance, 0.02);
    std::vector<BezierSpanFit> handles(points.size());
    // A holdNo of -1 means no hold, so two such points must not compare as belonging together.
    auto sameHold = [&](int a, int b) { return at(w.holdNo, a) >= 0 && at(w.holdNo, a) == at(w.holdNo, b); };
    {
        const std::vector<int> K = keptList();
        std::size_t a = 0;
        while (a + 1 < K.size())
        {
            std::size_t bestEnd = 0;
            BezierSpanFit best;
            // Extends the segment from K[a] one kept point at a time. A hold end may finish a
            // segment but never lie inside one, and a hold itself is not fitted. A failure on the
            // first, shortest span does not stop the search, because it may just hold too few
            // samples. With K = 0, 4, 9, 15, if 0 to 4 and 0 to 15 fail but 0 to 9 fits, point 4
            // is dropped and the search resumes at 9.
            for (std::size_t e = a + 1; e < K.size(); ++e)
            {
                if ((e > a + 1 && at(w.boundary, K[e - 1])) || sameHold(K[a], K[e]))
                    break;
                BezierSpanFit fit;
                const double err = fitBezierSpanWithin(w, o, fitTol, K[a], K[e], fit);
                if (err <= fitTol)
                    bestEnd = e, best = fit;
                else if (e > a + 1)
                    break;
            }
            // A fit that covers a single gap removes no points, so it is left to step 9, which
            // decides whether a curve is worth having there.
            if (bestEnd > a + 1)
            {
                for (std::size_t k = a + 1; k < bestEnd; ++k)
                    at(w.keep, K[k]) = 0;
                auto& hA = at(handles, K[a]);
                auto& hB = at(handles, K[bestEnd]);
                // A straight-line fit succeeds without setting handles, so the flags decide what
                // is stored.
                if (best.outSet)
                    hA.outX = best.outX, hA.outY = best.outY, hA.outSet = true;
                if (best.inSet)
                    hB.inX = best.inX, hB.inY = best.inY, hB.inSet = true;
                a = bestEnd;
            }
            else
                ++a;
        }
    }

    // 9. Gaps that still stray from their straight line get a curve.
    {
        const std::vector<int> K = keptList();
        for (std::size_t i = 0; i + 1 < K.size(); ++i)
        {
            const int p = K[i], q = K[i + 1];
            // A handle already set on either facing side means step 8 has shaped this gap;
            // overwriting it would spoil that fit.
            if (at(handles, p).outSet || at(handles, q).inSet || q - p < 3 || sameHold(p, q) || at(T, q) - at(T, p) < 1e-9)
                continue;
            double ss = 0.0;
            for (int k = p + 1; k < q; ++k)
            {
                const double r = at(V, k) - lineAt(at(T, p), at(V, p), at(T, q), at(V, q), at(T, k));
                ss += r * r;
            }
            const double rho = rmsOf(ss, q - p - 1);
            // Small deviations stay straight. With fitTol 0.028 the limit is 0.0112.
            if (rho <= 0.4 * fitTol)
                continue;
            BezierSpanFit fit;
            const double err = fitBezierSpanWithin(w, o, fitTol, p, q, fit);
            // The curve must also beat the line by a fifth: for rho 0.03 the error has to be below
            // 0.024.
            if (err <= fitTol && err < 0.8 * rho)
            {
                if (fit.outSet)
                    at(handles, p).outX = fit.outX, at(handles, p).outY = fit.outY, at(handles, p).outSet = true;
                if (fit.inSet)
                    at(handles, q).inX = fit.inX, at(handles, q).inY = fit.inY, at(handles, q).inSet = true;
            }
        }
    }

    // 10. Output.
    List out;
    for (int i = 0; i < n; ++i)
    {
        if (!at(w.keep, i))
            continue;
        auto q = points[static_cast<std::size_t>(i)];
        // The level and zeroed handles come first, so that a fitted handle stored below survives
        // on the side that leads away from the hold.
        if (at(w.hasLevel, i))
        {
            curvepoint::setValue(q, at(w.level, i));
            curvepoint::zeroIn(q);
            curvepoint::zeroOut(q);
            q.broken = false;
        }
        const auto& h = at(handles, i);
        if (h.outSet)
            q.hox = h.outX, q.hoy = h.outY, q.broken = true;
        if (h.inSet)
            q.hix = h.inX, q.hiy = h.inY, q.broken = true;
        out.push_back(q);
    }
    if (out.size() < 2)
        return points;
    return out;
}

}  // namespace

void markDouglasPeuckerSpan(const double* xs, const double* ys, int first, int last, std::uint8_t* keep,
                            double tolerance, DouglasPeuckerMode mode)
{
    douglasPeucker([xs](int i) { return xs[i]; }, [ys](int i) { return ys[i]; }, first, last, keep, tolerance, mode);
}

void markDouglasPeuckerPoints(const std::vector<CurveXY>& points, std::vector<std::uint8_t>& keep, double tolerance)
{
    markList(points, keep, tolerance, { ChordDistance::perpendicular, 1e-12 });
}

void markDouglasPeuckerPointsVertical(const std::vector<CurveXY>& points, std::vector<std::uint8_t>& keep,
                                      double tolerance, double degenerateChord)
{
    markList(points, keep, tolerance, { ChordDistance::vertical, degenerateChord });
}

void CurveSimplifyWork::reset(std::size_t n)
{
    t.assign(n, 0.0);
    v.assign(n, 0.0);
    keep.assign(n, 0);
    prot.assign(n, 0);
    boundary.assign(n, 0);
    inside.assign(n, 0);
    hasLevel.assign(n, 0);
    level.assign(n, 0.0);
    // The first hold has number 0, so absence needs a different value.
    holdNo.assign(n, -1);
}

namespace
{

// Tries a straight line first when the ends are close in value, then a least-squares cubic whose
// handles are limited and scored as they will be used. The fit is filled only for an accepted
// cubic; a line or a rejection leaves it at its defaults.
double fitSpan(const CurveSimplifyWork& work, const CurveSimplifyOptions& options, double fitTol, int first, int last,
               BezierSpanFit& fit, bool rejectAboveTol)
{
    constexpr double kRejected = 1e9;
    fit = BezierSpanFit {};
    const auto& T = work.t;
    const auto& V = work.v;
    auto at = [](const std::vector<double>& vec, int i) { return vec[static_cast<std::size_t>(i)]; };

    // Two inner control points are unknown, and the samples at the ends say nothing about them, so
    // at least two samples in between are needed. The upper limit bounds the cost of one fit.
    if (first < 0 || last >= static_cast<int>(T.size()) || at(T, last) - at(T, first) < 1e-9 || last - first < 3
        || last - first > 4000)
        return kRejected;

    // At a hold end this is the hold's mean, not the raw sample, so the segment meets the value
    // that is written out.
    const double y0 = work.endValue(first), y1 = work.endValue(last);
    const double x0 = at(T, first), x1 = at(T, last), w = x1 - x0;
    const int count = last - first + 1;

    // RMS and the robust maximum: the largest residual that its predecessor also reaches. Both
    // only grow, so the scan stops once the robust maximum passes robustLimit or the sum of
    // squares passes squaresLimit; false then.
    const double robustLimit = 2.5 * fitTol;
    // A lone spike does not count towards the robust maximum: residuals 0.01, 0.2, 0.01, 0.05,
    // 0.04 give 0.04. The spike still adds to the RMS. On false, rms is not updated and must not
    // be read as the result.
    auto score = [&](auto residualAt, double squaresLimit, double& rms, double& robust) {
        double ss = 0.0, prev = 0.0;
        robust = 0.0;
        for (int k = first; k <= last; ++k)
        {
            const double r = std::abs(residualAt(k));
            ss += r * r;
            robust = std::max(robust, std::min(r, prev));
            prev = r;
            if (robust > robustLimit || ss > squaresLimit)
                return false;
        }
        rms = rmsOf(ss, count);
        return true;
    };
    // Above this sum of squares the RMS surely exceeds fitTol (the margin covers rounding).
    const double tolSquares = fitTol * fitTol * count * (1.0 + 1e-9);
    const double noLimit = std::numeric_limits<double>::infinity();

    double rms = 0.0, robust = 0.0;
    if (std::abs(y1 - y0) < options.lineFirstDelta)
    {
        if (score([&](int k) { return at(V, k) - (y0 + (at(T, k) - x0) / w * (y1 - y0)); }, tolSquares, rms, robust)
            && rms <= fitTol && robust <= robustLimit)
            return rms;
    }

    CubicControlPoints c;
    if (!fitCubicControlPoints(T.data() + first, V.data() + first, count, x0, y0, x1, y1, c))
        return kRejected;
    const double c1x = c.x1, c1y = c.y1, c2x = c.x2, c2y = c.y2;

    // The inner control values are held within the range of the samples, because an unrestricted
    // least-squares solution could overshoot them.
    double lo = y0, hi = y0;
    for (int k = first; k <= last; ++k)
        lo = std::min(lo, at(V, k)), hi = std::max(hi, at(V, k));

    PitchPointList curve(2);
    curve[0].t = x0, curve[0].p = y0;
    curve[1].t = x1, curve[1].p = y1;
    curve[0].hox = clamp(c1x - x0, 0.0, w);
    curve[0].hoy = clamp(c1y - y0, lo - y0, hi - y0);
    curve[1].hix = clamp(c2x - x1, -w, 0.0);
    curve[1].hiy = clamp(c2y - y1, lo - y1, hi - y1);
    const double reach = curve[0].hox - curve[1].hix;
    // Handles that overlap in time are shrunk by one common factor until they meet. For w = 1, an
    // out handle of 0.8 and an in handle of -0.7 give reach 1.5 and become about 0.533 and -0.467.
    if (reach > w)
    {
        curve[0].hox *= w / reach;
        curve[1].hix *= w / reach;
    }

    // Scores the limited handles, since the solver's own error no longer applies to them.
    if (!score([&](int k) { return evaluatePitchCurve(curve, at(T, k)) - at(V, k); },
               rejectAboveTol ? tolSquares : noLimit, rms, robust)
        || robust > robustLimit || !std::isfinite(rms))
        return kRejected;
    fit.outX = curve[0].hox, fit.outY = curve[0].hoy;
    fit.inX = curve[1].hix, fit.inY = curve[1].hiy;
    fit.outSet = fit.inSet = true;
    return rms;
}

}  // namespace

double fitBezierSpan(const CurveSimplifyWork& work, const CurveSimplifyOptions& options, double fitTol, int first,
                     int last, BezierSpanFit& fit)
{
    // Without early rejection the caller gets the real RMS even above fitTol, though the robust
    // limit still rejects.
    return fitSpan(work, options, fitTol, first, last, fit, false);
}

// Takes u as the relative position of x between the ends, which makes the problem linear. Both
// axes share one 2 by 2 system and differ only in the right-hand side; out is written only on
// success.
bool fitCubicControlPoints(const double* xs, const double* ys, int count, double x0, double y0, double x1, double y1,
                           CubicControlPoints& out)
{
    const double w = x1 - x0;
    // Written as a negation so that NaN fails too, as in the determinant test below.
    if (!(w > 0.0))
        return false;
    double s11 = 0.0, s12 = 0.0, s22 = 0.0, bx1 = 0.0, bx2 = 0.0, by1 = 0.0, by2 = 0.0;
    for (int k = 0; k < count; ++k)
    {
        const double u = (xs[k] - x0) / w, iu = 1.0 - u;
        const double b0 = iu * iu * iu, b1 = 3.0 * iu * iu * u, b2 = 3.0 * iu * u * u, b3 = u * u * u;
        // Removes the share of the fixed ends, leaving what the two inner points must explain. At
        // u = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
        const double rx = xs[k] - b0 * x0 - b3 * x1;
        const double ry = ys[k] - b0 * y0 - b3 * y1;
        s11 += b1 * b1, s12 += b1 * b2, s22 += b2 * b2;
        bx1 += b1 * rx, bx2 += b2 * rx, by1 += b1 * ry, by2 += b2 * ry;
    }
    const double det = s11 * s22 - s12 * s12;
    if (!(std::abs(det) >= 1e-12))
        return false;
    out.x1 = (bx1 * s22 - bx2 * s12) / det, out.x2 = (s11 * bx2 - s12 * bx1) / det;
    out.y1 = (by1 * s22 - by2 * s12) / det, out.y2 = (s11 * by2 - s12 * by1) / det;
    return true;
}

PitchPointList simplifyCurvePoints(const PitchPointList& points, const CurveSimplifyOptions& options)
{
    return simplifyImpl(points, options);
}

CCPointList simplifyCurvePoints(const CCPointList& points, const CurveSimplifyOptions& options)
{
    return simplifyImpl(points, options);
}

}  // namespace tq
