/*
 * Tidies a recorded pitch curve or lane by replacing stretches of points with single straight or
 * eased segments. Both entry points prepare the points (level snapping for pitch, flattened holds
 * for lanes), mark the ones that must survive, and pass the mask to resegment, which calls
 * appendSpan for the stretch between kept points. A stretch that cannot be matched closely enough
 * keeps its own points. Pitch curves then get a light time quantise, and points in LFO regions
 * stay where they are throughout.
 */
#include "voice/engine/TakePolish.h"

#include "model/CurveEval.h"
#include "voice/engine/CurvePointAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

namespace tq
{

using curvepoint::clamp;
using curvepoint::value;

namespace
{

// 48 equal steps, with both ends of the span included.
constexpr int kSamples = 49;

// Both callers fill this by position, so the order of the fields matters. Units are those of the
// curve: semitones for pitch, 0..1 for lanes.
struct RefitLimits
{
    double lineFirstDelta = 0.3;  // straight candidate first below this change
    double lineRms = 0.2;
    double maxError = 0.28;
    double errorPerChange = 0.06;
};

// Errors of a two-point candidate against the samples of the source curve over its span.
template <typename List>
void candidateErrors(const List& candidate, const std::array<double, kSamples>& xs,
                     const std::array<double, kSamples>& samples, double& rms, double& largest)
{
    double ss = 0.0;
    largest = 0.0;
    for (int h = 0; h < kSamples; ++h)
    {
        const double e = std::abs(evaluatePitchCurve(candidate, xs[static_cast<std::size_t>(h)]) - samples[static_cast<std::size_t>(h)]);
        ss += e * e;
        largest = std::max(largest, e);
    }
    rms = std::sqrt(ss / kSamples);
}

// Appends points M+1..K of `source` to `out`, replaced by one straight or eased segment when
// that reproduces the source curve closely enough. The span's first point is out.back().
template <typename List>
bool appendSpan(const List& source, List& out, int M, int K, const RefitLimits& limits)
{
    auto src = [&source](int i) -> const auto& { return source[static_cast<std::size_t>(i)]; };
    auto copyRange = [&] {
        for (int i = M + 1; i <= K; ++i)
            out.push_back(src(i));
    };
    // Neighbouring points have nothing between them to remove, and a span without width cannot be
    // sampled; both are copied with their handles.
    if (K == M + 1 || src(K).t - src(M).t < 1e-9)
    {
        copyRange();
        return false;
    }

    const double tA = src(M).t, tB = src(K).t, w = tB - tA;
    std::array<double, kSamples> xs {}, samples {};
    double lo = 1e300, hi = -1e300;
    for (int h = 0; h < kSamples; ++h)
    {
        xs[static_cast<std::size_t>(h)] = tA + h * w / (kSamples - 1);
        const double s = evaluatePitchCurve(source, xs[static_cast<std::size_t>(h)]);
        samples[static_cast<std::size_t>(h)] = s;
        lo = std::min(lo, s), hi = std::max(hi, s);
    }

    const double vM = value(src(M)), vK = value(src(K));
    const double delta = std::abs(vK - vM);
    // Starts from out.back() and not from the source point, since the previous span may have
    // rewritten that point's in handle.
    List candidate { out.back(), src(K) };
    // The candidate is evaluated on its own: no in handle before it, no out handle after it.
    if constexpr (std::is_same_v<List, PitchPointList>)
        candidate[0].org = candidate[1].org = 0;
    curvepoint::zeroIn(candidate[0]);
    curvepoint::zeroOut(candidate[1]);

    double rms = 0.0, largest = 0.0;
    bool accepted = false;
    if (delta < limits.lineFirstDelta)
    {
        curvepoint::zeroOut(candidate[0]);
        curvepoint::zeroIn(candidate[1]);
        candidateErrors(candidate, xs, samples, rms, largest);
        if (rms <= limits.lineRms && largest <= limits.maxError)
        {
            // The segment's shape depends on the handles at both of its ends, so the out handle of
            // the point already in out is cleared as well.
            curvepoint::zeroOut(out.back());
            auto b = src(K);
            curvepoint::zeroIn(b);
            out.push_back(b);
            accepted = true;
        }
    }

    if (!accepted)
    {
        // Least squares for the two inner control values, ends fixed.
        double s11 = 0.0, s12 = 0.0, s22 = 0.0, r1 = 0.0, r2 = 0.0;
        // With handles a third of the span long, time runs linearly along the Bezier, so sample h
        // belongs to parameter h / 48. The fixed ends' share is subtracted, and b1 and b2 weigh
        // the two unknown values; both are 0.375 at the middle.
        for (int h = 0; h < kSamples; ++h)
        {
            const double u = static_cast<double>(h) / (kSamples - 1), iu = 1.0 - u;
            const double b1 = 3.0 * iu * iu * u, b2 = 3.0 * iu * u * u;
            const double rest = samples[static_cast<std::size_t>(h)] - iu * iu * iu * vM - u * u * u * vK;
            s11 += b1 * b1, s12 += b1 * b2, s22 += b2 * b2;
            r1 += b1 * rest, r2 += b2 * rest;
        }
        const double det = s11 * s22 - s12 * s12;
        if (std::abs(det) > 1e-12)
        {
            // A Bezier stays within the range of its control values, so limiting them to the
            // sampled range stops the new segment from overshooting the recorded curve.
            const double c1 = clamp((r1 * s22 - r2 * s12) / det, lo, hi);
            const double c2 = clamp((s11 * r2 - s12 * r1) / det, lo, hi);
            // Handles are stored as offsets from their own point, hence the subtraction of the end
            // values.
            candidate[0].hox = w / 3.0, candidate[0].hoy = c1 - vM;
            candidate[1].hix = -w / 3.0, candidate[1].hiy = c2 - vK;
            candidateErrors(candidate, xs, samples, rms, largest);
            // Larger moves may deviate more. With the default limits, a change of 5 semitones
            // allows an rms of 0.3 and a peak error of 0.405; a change of 2 stays at 0.2 and 0.28.
            const double r = std::max(delta * limits.errorPerChange, limits.lineRms);
            if (rms <= r && largest <= std::max(1.35 * r, limits.maxError))
            {
                auto& a = out.back();
                a.hox = w / 3.0, a.hoy = c1 - vM, a.broken = true;
                auto b = src(K);
                // The in handle alone is replaced; the out handle belongs to the next span, which
                // starts from this point.
                b.hix = -w / 3.0, b.hiy = c2 - vK, b.broken = true;
                out.push_back(b);
                accepted = true;
            }
        }
    }

    if (!accepted)
        copyRange();
    return accepted;
}

// Re-fits the spans between consecutive kept points; a span longer than maxSpan (note
// fraction, 0 = any) ends early. Returns whether a span was replaced.
template <typename List>
bool resegment(const List& source, const std::vector<std::uint8_t>& keep, const RefitLimits& limits, double maxSpan,
               List& out)
{
    const int n = static_cast<int>(source.size());
    out.clear();
    out.push_back(source[0]);
    bool changed = false;
    // On each pass out.back() stands for source[h], which appendSpan relies on. The source must
    // not be empty.
    for (int h = 0; h < n - 1;)
    {
        int a = h + 1;
        while (a < n - 1 && !keep[static_cast<std::size_t>(a)])
            ++a;
        // Pulls the end back until the span fits, but never before h + 1, so the loop advances
        // even when two neighbours are further apart than maxSpan. From 0 with points at 0.1, 0.2
        // and 0.3, a limit of 0.25 ends the span at 0.2.
        if (maxSpan > 0.0)
            while (a > h + 1 && source[static_cast<std::size_t>(a)].t - source[static_cast<std::size_t>(h)].t > maxSpan)
                --a;
        // The append has to run whatever changed holds; a short-circuiting || would lose points
        // after the first replacement.
        changed |= appendSpan(source, out, h, a, limits);
        h = a;
    }
    return changed;
}

// First and last kept; an inner point is kept when marked already, when it is a spike, or
// when it is a corner between a flat side and a moving one.
template <typename List>
void markCorners(const List& points, double spikeHeight, double flatLimit, std::vector<std::uint8_t>& keep)
{
    const std::size_t n = points.size();
    // resize keeps the marks the caller has already set and fills new entries with 0.
    keep.resize(n, 0);
    keep[0] = keep[n - 1] = 1;
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
        const double a = value(points[i - 1]), b = value(points[i]), c = value(points[i + 1]);
        // With a spikeHeight of 0.18, the middle of 0.5, 0.75, 0.5 stands 0.25 above both
        // neighbours and is kept; dips count the same way.
        const bool spike = b - std::max(a, c) > spikeHeight || std::min(a, c) - b > spikeHeight;
        const bool flatIn = std::abs(b - a) <= flatLimit, flatOut = std::abs(c - b) <= flatLimit;
        if (spike || flatIn != flatOut)
            keep[i] = 1;
    }
}

// Index of the point nearest time t (the first on ties) when within 1e-4, else `fallback`.
int nearestPointIndex(const PitchPointList& points, double t, int fallback)
{
    int best = -1;
    double bestDistance = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const double d = std::abs(points[i].t - t);
        if (best < 0 || d < bestDistance)
            best = static_cast<int>(i), bestDistance = d;
    }
    return best >= 0 && bestDistance <= 1e-4 ? best : fallback;
}

// Keeps the out handle of `left` and the in handle of `right` within their gap.
void fitHandlesIntoGap(PitchPoint& left, PitchPoint& right, double gap)
{
    if (gap <= 1e-9)
    {
        left.hox = left.hoy = right.hix = right.hiy = 0.0;
        return;
    }
    // A handle pointing away from the gap loses its horizontal part. Together with the scaling
    // below, this keeps the control points in time order, so the segment cannot turn back in time.
    left.hox = std::max(left.hox, 0.0);
    right.hix = std::min(right.hix, 0.0);
    const double reach = left.hox - right.hix;
    if (reach > gap)
    {
        // Handles of 0.3 and -0.3 in a gap of 0.4 are scaled by 2/3 to 0.2 and -0.2. Scaling both
        // parts keeps their slope.
        const double f = gap / reach;
        left.hox *= f, left.hoy *= f;
        right.hix *= f, right.hiy *= f;
    }
}

}  // namespace

bool clearFlatPitchCurve(NoteData& note)
{
    if (!note.LFO.empty() || note.PP.empty())
        return false;
    // Written as a negated <= so that a NaN pitch counts as not flat. Any handle also blocks
    // clearing, because it could bend the curve between flat points.
    for (const auto& p : note.PP)
        if (!(std::abs(p.p) <= 0.02) || p.hix != 0.0 || p.hiy != 0.0 || p.hox != 0.0 || p.hoy != 0.0)
            return false;
    note.PP.clear();
    return true;
}

bool TakePolish(NoteData& note, double gridBeats, const TakePolishParams& P)
{
    if (clearFlatPitchCurve(note))
        return true;
    const int n = static_cast<int>(note.PP.size());
    if (n < 3 || !curvepoint::isUsable(note.PP) || !std::isfinite(note.len) || !std::isfinite(note.start))
        return false;

    // All edits go to a copy; until the end note.PP is untouched, so returning false leaves the
    // note as it was.
    PitchPointList W = note.PP;
    auto isProtected = [&note](double t) {
        for (const auto& r : note.LFO)
            if ((r.t0 + 1e-6 < t && t < r.t1 - 1e-6) || std::abs(t - r.t0) <= 1e-6 || std::abs(t - r.t1) <= 1e-6)
                return true;
        return false;
    };
    auto at = [&W](int i) -> PitchPoint& { return W[static_cast<std::size_t>(i)]; };
    bool changed = false;

    // Level snap.
    if (P.levelStep > 0.0 && std::isfinite(P.levelStep))
    {
        for (auto& q : W)
        {
            if (isProtected(q.t))
                continue;
            // For example, with a levelStep of 1 and a levelSnapCapture of 0.2, 2.15 moves to 2
            // and 2.3 stays.
            const double level = std::round(q.p / P.levelStep) * P.levelStep;
            if (q.p != level && std::abs(q.p - level) <= P.levelSnapCapture * P.levelStep)
                q.p = level, changed = true;
        }
    }

    // Keep mask.
    std::vector<std::uint8_t> keep(W.size(), 0);
    // Marking all points of a region leaves only neighbouring pairs there, which appendSpan copies
    // unchanged.
    for (int i = 1; i < n - 1; ++i)
        keep[static_cast<std::size_t>(i)] = isProtected(at(i).t) ? 1 : 0;
    markCorners(W, P.peakKeep, P.flatSideTolerance, keep);

    // Short shelves inside a glide are dropped from the mask.
    const double L = std::max(note.len, 1e-9);
    for (int j = 1; j < n - 1;)
    {
        if (!keep[static_cast<std::size_t>(j)] || isProtected(at(j).t))
        {
            ++j;
            continue;
        }
        int k = j;
        // The shelf grows while neighbouring points differ by no more than plateauTolerance. One
        // that reaches the last point is no glide and is left alone.
        while (k + 1 < n && std::abs(at(k + 1).p - at(k).p) <= P.plateauTolerance)
            ++k;
        if (k == j || k >= n - 1)
        {
            ++j;
            continue;
        }
        const double d1 = at(j).p - at(j - 1).p, d2 = at(k + 1).p - at(k).p;
        // The curve must enter and leave a short shelf in the same direction, with long enough
        // segments around it. In 0, 1, 1.02, 2 both shelf points can lose their marks, so the
        // whole rise may become one glide.
        if (!isProtected(at(k).t) && (at(k).t - at(j).t) * L < P.blipMaxLength && std::abs(d1) > 0.15
            && std::abs(d2) > 0.15 && (d1 > 0.0) == (d2 > 0.0) && (at(j).t - at(j - 1).t) * L > P.blipMinNeighbour
            && (at(k + 1).t - at(k).t) * L > P.blipMinNeighbour)
            keep[static_cast<std::size_t>(j)] = keep[static_cast<std::size_t>(k)] = 0;
        j = std::max(k, j + 1);
    }

    // Re-segmentation.
    const RefitLimits limits { P.flatChangeLimit, P.fitRmsTolerance, P.maxFitError, P.glideRmsPerSemitone };
    PitchPointList out;
    changed |= resegment(W, keep, limits, 0.0, out);

    // Light time quantise.
    if (gridBeats > 1e-9 && out.size() > 2)
    {
        for (std::size_t l = 1; l + 1 < out.size(); ++l)
        {
            PitchPoint& q = out[l];
            if (isProtected(q.t))
                continue;
            // Grid positions are absolute beats, so the note start is included. With start 2,
            // length 2 and grid 0.25, t = 0.26 lies at 2.52 and moves to 2.5, which is t = 0.25,
            // if timeSnapMax allows 0.02.
            const double a = q.t * L + note.start;
            const double g = std::round(a / gridBeats) * gridBeats;
            const double d = std::abs(g - a);
            if (!(d >= 1e-9 && d <= std::min(0.35 * gridBeats, P.timeSnapMax)))
                continue;
            const double t = q.t + (g - a) / L;
            // The left neighbour may have moved already, so its new time is compared; the margin
            // keeps the points in strict order.
            if (!(t > out[l - 1].t + 1e-4 && t < out[l + 1].t - 1e-4))
                continue;
            q.t = t;
            // Moving the point changes the length of both adjoining segments, so the handles in
            // each are fitted again.
            fitHandlesIntoGap(out[l - 1], q, t - out[l - 1].t);
            fitHandlesIntoGap(q, out[l + 1], out[l + 1].t - t);
            changed = true;
        }
    }

    if (!changed)
        return false;
    note.PP = std::move(out);
    // Region indices still refer to the old list. Where no point lies close enough to a region
    // end, the previous index stays.
    for (auto& r : note.LFO)
    {
        r.ai0 = nearestPointIndex(note.PP, r.t0, r.ai0);
        r.ai1 = nearestPointIndex(note.PP, r.t1, r.ai1);
    }
    // Level snapping may have brought all points to zero, so the flat test is repeated.
    clearFlatPitchCurve(note);
    return true;
}

bool polishLanePoints(CCPointList& points, const LanePolishOptions& o)
{
    const int n0 = static_cast<int>(points.size());
    if (n0 < 3 || !curvepoint::isUsable(points))
        return false;

    // Holds become two points at their mean.
    bool changed = false;
    CCPointList held;
    held.reserve(points.size());
    for (int a = 0; a < n0;)
    {
        auto pt = [&points](int i) -> const CCPoint& { return points[static_cast<std::size_t>(i)]; };
        int k = a;
        double lo = pt(a).v, hi = lo, sum = lo;
        while (k + 1 < n0)
        {
            const double nv = pt(k + 1).v;
            const double nlo = std::min(lo, nv), nhi = std::max(hi, nv);
            // The range is measured over the whole hold, so a slow drift ends it: with a tolerance
            // of 0.05, the values 0.50, 0.53, 0.56 break at the third.
            if (nhi - nlo > o.holdTolerance)
                break;
            if (o.maxHoldBeats > 0.0 && (pt(k + 1).t - pt(a).t) * o.noteLengthBeats > o.maxHoldBeats)
                break;
            lo = nlo, hi = nhi, sum += nv, ++k;
        }
        // A hold needs at least three points and the minimum length. Otherwise one point is passed
        // on and the search restarts at the next.
        if (k >= a + 2 && (pt(k).t - pt(a).t) * o.noteLengthBeats >= o.minHoldBeats)
        {
            double m = sum / (k - a + 1);
            // A mean near either end snaps to it: 0.97 with an edgeSnap of 0.05 becomes 1.
            if (m <= o.edgeSnap)
                m = 0.0;
            else if (m >= 1.0 - o.edgeSnap)
                m = 1.0;
            m = clamp(m, 0.0, 1.0);
            CCPoint first = pt(a), last = pt(k);
            // The handles facing into the hold are cleared to keep it flat, while the outer ones
            // still shape the curve before and after it.
            first.v = m, first.hox = first.hoy = 0.0;
            last.v = m, last.hix = last.hiy = 0.0;
            held.push_back(first);
            held.push_back(last);
            changed = true;
            a = k + 1;
        }
        else
        {
            held.push_back(pt(a));
            ++a;
        }
    }
    points = held;
    if (held.size() < 3)
        return changed;

    std::vector<std::uint8_t> keep;
    // Using holdTolerance as the flat limit makes a hold count as a flat side, so its corner
    // towards a moving side survives the refit.
    markCorners(held, o.spikeHeight, o.holdTolerance, keep);
    const RefitLimits limits { o.lineFirstDelta, o.lineRms, o.maxError, o.errorPerChange };
    // Beats become a fraction of the note: 2 beats in a note of 8 give 0.25. Without a limit or a
    // positive length, 0 turns the check off.
    const double maxSpan = o.maxHoldBeats > 0.0 && o.noteLengthBeats > 0.0 ? o.maxHoldBeats / o.noteLengthBeats : 0.0;
    CCPointList out;
    if (resegment(held, keep, limits, maxSpan, out))
    {
        points = std::move(out);
        changed = true;
    }
    return changed;
}

}  // namespace tq
