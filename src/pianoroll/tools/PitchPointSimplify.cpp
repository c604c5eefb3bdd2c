/*
 * Replaces one note's pitch points with fewer ones that stay close to the drawn curve, and
 * measures the deviation. Both public reducers end in simplify(), which takes the geometric or the
 * musical path, rounds pitches, puts back lost LFO and chop anchors, and only then repairs end
 * times and handles. The musical path first samples curved segments into a dense polyline. That
 * polyline and the reference values depend on the points alone, so samplePitchCurve() can take
 * them once for many option sets.
 */
#include "pianoroll/tools/PitchPointSimplify.h"

#include "model/CurveEval.h"
#include "voice/engine/CurveReducer.h"
#include "voice/engine/TakePolish.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

PitchPoint withoutHandles (PitchPoint p)
{
    p.hix = p.hiy = p.hox = p.hoy = 0.0;
    return p;
}

// Measures distance in the unscaled (t, p) plane, so handles play no part in the choice. Kept
// points still carry their handles and flags; the geometric path clears them afterwards.
PitchPointList keptByDouglasPeucker (const PitchPointList& points, double tolerance)
{
    std::vector<CurveXY> xy;
    xy.reserve (points.size());
    for (const auto& p : points)
        xy.emplace_back (p.t, p.p);
    std::vector<std::uint8_t> keep;
    markDouglasPeuckerPoints (xy, keep, tolerance);
    return keepMarkedPoints (points, keep);
}

// Curved segments get about 2000 samples in all (8 to 2000 each); points keep their flags.
PitchPointList denseCurve (const PitchPointList& P)
{
    const int n = static_cast<int> (P.size());
    // Trailing points with a non-zero org are copied to the result, but the segments that reach
    // them are not sampled.
    int effective = n;
    while (effective > 1 && P[static_cast<size_t> (effective - 1)].org != 0)
        --effective;
    const auto curved = [&P] (int j)
    {
        const auto& a = P[static_cast<size_t> (j)];
        const auto& b = P[static_cast<size_t> (j + 1)];
        return b.t - a.t > 1e-9 && (a.hox != 0.0 || a.hoy != 0.0 || b.hix != 0.0 || b.hiy != 0.0);
    };
    double curvedSpan = 0.0;
    for (int j = 0; j + 1 < effective; ++j)
        if (curved (j))
            curvedSpan += P[static_cast<size_t> (j + 1)].t - P[static_cast<size_t> (j)].t;
    // With nothing curved the points come back untouched, handles included. The negated comparison
    // also catches a NaN span.
    if (effective < 2 || ! (curvedSpan > 0.0))
        return P;

    PitchPointList dense;
    for (int k = 0; k < n; ++k)
    {
        auto point = withoutHandles (P[static_cast<size_t> (k)]);
        point.broken = false;
        dense.push_back (point);
        if (k + 1 < effective && curved (k))
        {
            const double t0 = P[static_cast<size_t> (k)].t;
            const double span = P[static_cast<size_t> (k + 1)].t - t0;
            // Samples are shared out by time: a segment of 0.125 in a curved total of 0.5 gets 500
            // steps, while one of 0.001 would get 4 and is raised to 8. The loop starts at 1
            // because the segment's first point is already in the list.
            const int m = std::clamp (static_cast<int> (std::ceil (span * 2000.0 / curvedSpan)), 8, 2000);
            for (int l = 1; l < m; ++l)
            {
                PitchPoint s;
                s.t = t0 + l * span / m;
                s.p = evaluatePitchCurve (P, s.t);
                dense.push_back (s);
            }
        }
    }
    return dense;
}

constexpr int kStatisticsSamples = 513;

// The dense curve, thinned once it passes 4000 points.
PitchPointList thinnedDenseCurve (const PitchPointList& P)
{
    auto dense = denseCurve (P);
    // 0.002 is a quarter of the smallest tolerance simplifyTolerance() returns, so this pass stays
    // finer than the reduction after it. A result below two points is discarded.
    if (dense.size() > 4000)
        if (auto thinned = keptByDouglasPeucker (dense, 0.002); thinned.size() >= 2)
            dense = std::move (thinned);
    return dense;
}

// 512 equal steps with both ends included: sample 0 is at 0.0, sample 256 at 0.5 and sample 512 at
// 1.0.
double statisticsTime (int i) { return i / static_cast<double> (kStatisticsSamples - 1); }

PitchPointList musicalReduction (const NoteData& note, const PitchSimplifyOptions& o, double tolerance,
                                 const PitchPointList& dense)
{
    const double s = o.strength;

    // Filled by position, so the order of the struct's fields matters. The factors of s are linear
    // and not clamped here, so strength has to be in 0..1.
    const CurveSimplifyOptions reduce { 0.06 * s + 0.04, 0.1, 0.3 * s + 0.06, tolerance, o.grid, 0.05 * s + 0.015,
                                        0.045, note.start, note.len, 0.3 };
    auto R = simplifyCurvePoints (dense, reduce);

    if (o.curveFit && R.size() >= 3)
    {
        const bool levels = o.pitchStep > 0.0 && o.levelsOnly;
        const TakePolishParams polish { levels ? 0.5 : 0.0, levels ? o.pitchStep : 1.0, 0.24 * s + 0.08, 0.06 * s + 0.03,
                                        0.3, 0.9 * (1.0 - s) + 0.35, 0.02, 0.08 * s + 0.06, 0.32 * s + 0.12, 0.3, 0.03,
                                        o.reach };
        // The polish rewrites the points of the note it is given, so it works on a copy and the
        // caller's note stays as it was.
        NoteData copy = note;
        copy.PP = R;
        TakePolish (copy, o.grid, polish);
        if (copy.PP.size() >= 2)
        {
            R = copy.PP;
        }
        else if (copy.PP.empty())
        {
            // An emptied result becomes a line between the original end times at the default pitch
            // of PitchPoint. A single surviving point matches neither branch and leaves the
            // reduction's own R in place.
            const auto& first = note.PP.front();
            const auto& last = note.PP.back();
            PitchPoint a, b;
            a.t = first.t;
            a.broken = first.broken;
            a.org = first.org;
            b.t = last.t;
            b.broken = last.broken;
            b.org = last.org;
            R = { a, b };
        }
        return R;
    }

    for (auto& p : R)
    {
        p = withoutHandles (p);
        p.broken = false;
    }
    const double L = note.len;
    if (o.reach > 0.0 && L > 1e-6 && R.size() > 2 && o.grid > 0.0)
    {
        // The end points are left out because they mark the curve's limits. With start 1, length 2
        // and grid 0.25, a point at t 0.26 lies on beat 1.52; a reach of 0.05 lets it move to 1.5,
        // which is t 0.25.
        for (size_t k = 1; k + 1 < R.size(); ++k)
        {
            const double b = note.start + R[k].t * L;
            const double g = std::round (b / o.grid) * o.grid;
            if (std::abs (g - b) > o.reach)
                continue;
            const double t = std::clamp ((g - note.start) / L, 0.0, 1.0);
            // R[k - 1] may have been snapped already, so this test keeps times rising when two
            // points are drawn to the same grid line.
            if (t > R[k - 1].t + 1e-4 && t < R[k + 1].t - 1e-4)
                R[k].t = t;
        }
    }
    return R;
}

PitchPointList simplify (const NoteData& note, const PitchSimplifyOptions& o, PitchSimplifyStats* stats,
                         const PitchCurveSamples* samples);

} // namespace

double simplifyTolerance (double strength) noexcept
{
    // Spans one decade: 0.008 at strength 0, about 0.025 at 0.5 and 0.08 at 1.
    return 0.008 * std::pow (10.0, std::clamp (strength, 0.0, 1.0));
}

void addAnchorPoint (const NoteData& note, int index, double time, PitchPointList& anchors)
{
    if (index >= 0 && index < static_cast<int> (note.PP.size()))
    {
        anchors.push_back (note.PP[static_cast<size_t> (index)]);
        return;
    }
    for (const auto& p : note.PP)
        if (std::abs (p.t - time) <= 1e-9)
        {
            anchors.push_back (p);
            return;
        }
}

PitchCurveSamples samplePitchCurve (const PitchPointList& points)
{
    PitchCurveSamples samples;
    if (points.size() < 3)
        return samples;
    // The dense curve may be thinned, so the reference values below are read from the original
    // points instead.
    samples.dense = thinnedDenseCurve (points);
    samples.values.resize (kStatisticsSamples);
    for (int i = 0; i < kStatisticsSamples; ++i)
        samples.values[static_cast<size_t> (i)] = evaluatePitchCurve (points, statisticsTime (i));
    return samples;
}

PitchPointList simplifyPitchPoints (const NoteData& note, const PitchSimplifyOptions& o, PitchSimplifyStats* stats)
{
    return simplify (note, o, stats, nullptr);
}

PitchPointList simplifyPitchPoints (const NoteData& note, const PitchSimplifyOptions& o, PitchSimplifyStats* stats,
                                    const PitchCurveSamples& samples)
{
    return simplify (note, o, stats, &samples);
}

namespace
{

// `samples`, when given, were taken from the note's points; otherwise what is needed is taken here.
PitchPointList simplify (const NoteData& note, const PitchSimplifyOptions& o, PitchSimplifyStats* stats,
                         const PitchCurveSamples* samples)
{
    const auto& P = note.PP;
    const int n = static_cast<int> (P.size());
    if (stats != nullptr)
        stats->pointsBefore = stats->pointsAfter = n;
    if (n < 3)
        return P;
    if (samples != nullptr && samples->values.size() != static_cast<size_t> (kStatisticsSamples))
        samples = nullptr;

    PitchPointList anchors;
    for (const auto& lfo : note.LFO)
    {
        addAnchorPoint (note, lfo.ai0, lfo.t0, anchors);
        addAnchorPoint (note, lfo.ai1, lfo.t1, anchors);
    }
    if (note.chop)
    {
        addAnchorPoint (note, note.chopSettings.ra0, note.chopSettings.rs, anchors);
        addAnchorPoint (note, note.chopSettings.ra1, note.chopSettings.re, anchors);
    }

    const double tolerance = simplifyTolerance (o.strength);
    PitchPointList R;
    if (o.mode != 0)
    {
        for (auto p : keptByDouglasPeucker (P, tolerance))
        {
            p = withoutHandles (p);
            p.broken = false;
            R.push_back (p);
        }
    }
    else
    {
        PitchPointList own;
        // own keeps a freshly built curve alive for the reference; samples passed in are used
        // without a copy.
        const auto& dense = samples != nullptr ? samples->dense : (own = thinnedDenseCurve (P));
        R = musicalReduction (note, o, tolerance, dense);
    }

    // Rounding comes before the anchors return, so a restored anchor keeps its original pitch,
    // while one that survived the reduction is rounded like the rest.
    if (o.pitchStep > 0.0 && ! o.levelsOnly)
        for (auto& p : R)
            p.p = std::round (p.p / o.pitchStep) * o.pitchStep;

    std::vector<double> restored;
    for (const auto& a : anchors)
    {
        const bool present = std::any_of (R.begin(), R.end(), [&a] (const PitchPoint& p) { return std::abs (p.t - a.t) <= 1e-6; });
        if (present)
            continue;
        R.push_back (withoutHandles (a));
        restored.push_back (a.t);
    }
    std::stable_sort (R.begin(), R.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.t < b.t; });

    // A restored anchor splits a segment in two, so the neighbours' facing handles shrink to their
    // share of it. With neighbours at 0.2 and 0.6 and the anchor at 0.3, the left handle is scaled
    // by 0.25 and the right by 0.75. The exact comparison works because the time was copied
    // unchanged.
    for (const double m : restored)
    {
        const auto it = std::find_if (R.begin(), R.end(), [m] (const PitchPoint& p) { return p.t == m; });
        const auto i = static_cast<size_t> (it - R.begin());
        if (it == R.end() || i == 0 || i + 1 >= R.size())
            continue;
        const double W = R[i + 1].t - R[i - 1].t;
        if (! (W > 1e-9))
            continue;
        const double left = (m - R[i - 1].t) / W, right = (R[i + 1].t - m) / W;
        R[i - 1].hox *= left;
        R[i - 1].hoy *= left;
        R[i + 1].hix *= right;
        R[i + 1].hiy *= right;
    }

    if (! R.empty())
    {
        R.front().t = P.front().t;
        R.back().t = P.back().t;
    }

    // Runs after the last change of times. Facing handles may not point backwards or overlap, or
    // the curve would run back in time: for d 0.2, hox 0.3 and hix -0.1 the reach is 0.4, so both
    // handles are halved.
    for (size_t i = 0; i + 1 < R.size(); ++i)
    {
        auto& a = R[i];
        auto& b = R[i + 1];
        const double d = b.t - a.t;
        if (d <= 1e-9)
        {
            a.hox = a.hoy = b.hix = b.hiy = 0.0;
            continue;
        }
        a.hox = std::max (a.hox, 0.0);
        b.hix = std::min (b.hix, 0.0);
        if (const double reach = a.hox - b.hix; reach > d)
        {
            const double k = d / reach;
            a.hox *= k;
            a.hoy *= k;
            b.hix *= k;
            b.hiy *= k;
        }
    }

    if (stats != nullptr)
    {
        stats->pointsAfter = static_cast<int> (R.size());
        double worst = 0.0, squares = 0.0;
        for (int i = 0; i < kStatisticsSamples; ++i)
        {
            const double u = statisticsTime (i);
            const double before = samples != nullptr ? samples->values[static_cast<size_t> (i)] : evaluatePitchCurve (P, u);
            const double e = std::abs (before - evaluatePitchCurve (R, u));
            worst = std::max (worst, e);
            squares += e * e;
        }
        stats->maxErrorCents = 100.0 * worst;
        stats->rmsErrorCents = 100.0 * std::sqrt (squares / static_cast<double> (kStatisticsSamples));
    }
    return R;
}

} // namespace

} // namespace tq
