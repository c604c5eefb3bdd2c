/*
 * Turns freehand samples into notes that carry a pitch curve. A stroke is cut into legs where it
 * doubles back in time, and each leg becomes one note whose samples are mapped to a time fraction
 * and semitones from the note's pitch. In that space the samples are thinned to those far from a
 * chord, handles are fitted to each span between kept samples, and spans that still miss are
 * divided further. The functions keep no state between calls; indices passed between them refer to
 * the same sample list.
 */
#include "pianoroll/tools/BrushStroke.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>

namespace tq
{

std::vector<StrokePoints> splitStrokeAtReversals (const StrokePoints& points, double T)
{
    if (points.size() < 2)
        return points.empty() ? std::vector<StrokePoints> {} : std::vector<StrokePoints> { points };

    std::vector<StrokePoints> segments;
    StrokePoints run { points.front() };
    // The direction stays 0 until the run is more than T away from its first sample; ext is the
    // index in run of the sample furthest along that direction.
    int direction = 0;
    size_t ext = 0;
    for (size_t k = 1; k < points.size(); ++k)
    {
        const double b = points[k].beat;
        run.push_back (points[k]);
        bool split = false;
        if (direction == 0)
        {
            if (std::abs (b - run.front().beat) > T)
            {
                direction = b > run.front().beat ? 1 : -1;
                ext = run.size() - 1;
            }
        }
        else if (direction > 0)
        {
            if (b > run[ext].beat)
                ext = run.size() - 1;
            else
                split = run[ext].beat - b > T;
        }
        else
        {
            if (b < run[ext].beat)
                ext = run.size() - 1;
            else
                split = b - run[ext].beat > T;
        }
        if (split)
        {
            // The turning sample ends this leg and also begins the next. With T 0.1 and beats 0,
            // 0.5, 1.0, 0.95, 0.8, the step to 0.95 is tolerated, 0.8 splits, and the legs are 0,
            // 0.5, 1.0 and 1.0, 0.95, 0.8.
            segments.emplace_back (run.begin(), run.begin() + static_cast<std::ptrdiff_t> (ext + 1));
            run = StrokePoints (run.begin() + static_cast<std::ptrdiff_t> (ext), run.end());
            direction = -direction;
            ext = 0;
            // The new run already holds samples past the turn, so its furthest one has to be
            // searched for again.
            for (size_t i = 1; i < run.size(); ++i)
                if (direction > 0 ? run[i].beat > run[ext].beat : run[i].beat < run[ext].beat)
                    ext = i;
        }
    }
    segments.push_back (run);
    // An undivided stroke skips the length filter, so even a very short one yields a leg.
    if (segments.size() == 1)
        return segments;

    const auto range = [] (const StrokePoints& s)
    {
        // Uses the extremes rather than the first and last sample, since a leg may wobble back by
        // up to T.
        const auto [lo, hi] = std::minmax_element (s.begin(), s.end(), [] (const StrokePoint& a, const StrokePoint& c) { return a.beat < c.beat; });
        return hi->beat - lo->beat;
    };
    std::vector<StrokePoints> kept;
    for (size_t k = 0; k < segments.size(); ++k)
    {
        const bool end = k == 0 || k + 1 == segments.size();
        // With T 0.1 a first or last leg needs a range of 0.25, so the leg from 1.0 to 0.8 in the
        // example above is dropped as a hook.
        if (range (segments[k]) >= (end ? 2.5 * T : T))
            kept.push_back (segments[k]);
    }
    if (kept.empty())
        kept.push_back (segments.front());
    return kept;
}

// Marks only interior samples; the caller marks i and j itself.
void markRdpKeepers (const std::vector<CurveSample>& P, int i, int j, double e, std::vector<bool>& keep)
{
    while (j - i > 1)
    {
        const auto& A = P[static_cast<size_t> (i)];
        const auto& B = P[static_cast<size_t> (j)];
        const double dx = B.t - A.t, dy = B.v - A.v;
        const double len2 = dx * dx + dy * dy;
        double best = -1.0;
        int m = -1;
        for (int k = i + 1; k < j; ++k)
        {
            const auto& Q = P[static_cast<size_t> (k)];
            double d;
            // When both ends coincide the chord has no direction, so the plain distance to A is
            // used and the division by len2 is avoided.
            if (len2 < 1e-12)
            {
                d = std::hypot (Q.t - A.t, Q.v - A.v);
            }
            else
            {
                // The clamp measures to the nearest point of the segment, not of the endless line
                // through it.
                const double u = std::clamp (((Q.t - A.t) * dx + (Q.v - A.v) * dy) / len2, 0.0, 1.0);
                d = std::hypot (Q.t - (A.t + u * dx), Q.v - (A.v + u * dy));
            }
            if (d > best)
            {
                best = d;
                m = k;
            }
        }
        if (best <= e)
            return;
        // The farthest sample splits the range: the left part recurses and the loop goes on with
        // the right one. For (0, 0), (0.5, 2), (1, 0) and e 0.1, the middle is 2 away and is kept.
        keep[static_cast<size_t> (m)] = true;
        markRdpKeepers (P, i, m, e, keep);
        i = m;
    }
}

std::pair<double, int> spanMaxError (const std::vector<CurveSample>& P, int a, int b, const SpanHandles& h)
{
    PitchPoint p0, p1;
    p0.t = P[static_cast<size_t> (a)].t;
    p0.p = P[static_cast<size_t> (a)].v;
    p0.hox = h.outX;
    p0.hoy = h.outY;
    p1.t = P[static_cast<size_t> (b)].t;
    p1.p = P[static_cast<size_t> (b)].v;
    p1.hix = h.inX;
    p1.hiy = h.inY;
    const PitchPointList curve { p0, p1 };
    double worst = 0.0;
    int index = -1;
    for (int k = a + 1; k < b; ++k)
    {
        // The error is the pitch difference at the sample's own time, not the shortest distance to
        // the curve.
        const double e = std::abs (evaluatePitchCurve (curve, P[static_cast<size_t> (k)].t) - P[static_cast<size_t> (k)].v);
        if (index < 0 || e > worst)
        {
            worst = e;
            index = k;
        }
    }
    return { worst, index };
}

SpanFit fitSpanHandles (const std::vector<CurveSample>& P, int a, int b, double R)
{
    const double x0 = P[static_cast<size_t> (a)].t, y0 = P[static_cast<size_t> (a)].v;
    const double x3 = P[static_cast<size_t> (b)].t, y3 = P[static_cast<size_t> (b)].v;
    // Without an interior sample or any width there is nothing to fit; the default result has
    // error 0 and worst -1, so the span is not divided.
    if (b - a < 2 || x3 - x0 < 1e-9)
        return {};
    const auto [E0, I0] = spanMaxError (P, a, b, {});
    SpanFit straight { {}, E0, I0 };
    if (E0 <= 0.5 * R)
        return straight;

    // Sums for the least-squares solution of a cubic Bezier with fixed ends. The time fraction u
    // stands in for the curve parameter, and rx and ry are what remains of a sample once the share
    // of the two end points is subtracted.
    double S11 = 0.0, S22 = 0.0, S12 = 0.0, C1x = 0.0, C2x = 0.0, C1y = 0.0, C2y = 0.0;
    for (int k = a; k <= b; ++k)
    {
        const auto& q = P[static_cast<size_t> (k)];
        const double u = (q.t - x0) / (x3 - x0), w = 1.0 - u;
        const double B1 = 3.0 * w * w * u, B2 = 3.0 * w * u * u;
        const double rx = q.t - (u * u * u * x3 + w * w * w * x0);
        const double ry = q.v - (u * u * u * y3 + w * w * w * y0);
        S11 += B1 * B1;
        S22 += B2 * B2;
        S12 += B1 * B2;
        C1x += B1 * rx;
        C2x += B2 * rx;
        C1y += B1 * ry;
        C2y += B2 * ry;
    }
    // One interior sample can't determine two handles: S11 * S22 then equals S12 squared, det is
    // about 0 and the straight span is returned.
    const double det = S11 * S22 - S12 * S12;
    if (std::abs (det) < 1e-12)
        return straight;
    const double P1x = (C1x * S22 - C2x * S12) / det, P2x = (C2x * S11 - C1x * S12) / det;
    const double P1y = (C1y * S22 - C2y * S12) / det, P2y = (C2y * S11 - C1y * S12) / det;

    const double width = x3 - x0;
    SpanHandles h;
    h.outX = std::clamp (P1x - x0, 0.0, width);
    h.inX = std::clamp (P2x - x3, -width, 0.0);
    // Handles that overlap in time are shortened together so that the curve can't run backwards:
    // for width 1, 0.8 and -0.6 become about 0.57 and -0.43.
    if (h.outX - h.inX > width)
    {
        const double k = width / (h.outX - h.inX);
        h.outX *= k;
        h.inX *= k;
    }
    // Keeping both control points within the pitch range of the samples stops the curve from
    // overshooting it.
    double ymin = std::min (y0, y3), ymax = std::max (y0, y3);
    for (int k = a + 1; k < b; ++k)
    {
        ymin = std::min (ymin, P[static_cast<size_t> (k)].v);
        ymax = std::max (ymax, P[static_cast<size_t> (k)].v);
    }
    h.outY = std::clamp (P1y - y0, ymin - y0, ymax - y0);
    h.inY = std::clamp (P2y - y3, ymin - y3, ymax - y3);

    const auto [E1, I1] = spanMaxError (P, a, b, h);
    if (E1 < E0)
        return { h, E1, I1 };
    return straight;
}

PitchPointList buildStrokeCurve (const std::vector<CurveSample>& P, double e)
{
    const int n = static_cast<int> (P.size());
    if (n == 0)
        return {};
    std::vector<bool> keep (static_cast<size_t> (n), false);
    keep.front() = keep.back() = true;
    markRdpKeepers (P, 0, n - 1, e, keep);
    std::vector<int> K;
    for (int i = 0; i < n; ++i)
        if (keep[static_cast<size_t> (i)])
            K.push_back (i);

    const double R = 0.4 * e;
    std::vector<SpanFit> fits;
    // fits[i] belongs to the span from K[i] to K[i + 1], so it is valid only for the K it was
    // built from.
    const auto fitAll = [&]
    {
        fits.clear();
        for (size_t i = 0; i + 1 < K.size(); ++i)
            fits.push_back (fitSpanHandles (P, K[i], K[i + 1], R));
    };
    bool inserted = false;
    for (int pass = 0; pass < 8; ++pass)
    {
        fitAll();
        std::vector<int> next;
        inserted = false;
        for (size_t i = 0; i + 1 < K.size(); ++i)
        {
            next.push_back (K[i]);
            const auto& f = fits[i];
            // The worst sample becomes a new point only if it lies strictly inside the span, which
            // keeps K ascending and free of duplicates.
            if (f.error > R && f.worst > K[i] && f.worst < K[i + 1])
            {
                next.push_back (f.worst);
                inserted = true;
            }
        }
        next.push_back (K.back());
        K = std::move (next);
        if (! inserted)
            break;
    }
    // If the last pass still inserted points, the fits describe the older, shorter K and must be
    // made again before they are read by index below.
    if (inserted || fits.size() + 1 != K.size())
        fitAll();

    PitchPointList points;
    for (size_t j = 0; j < K.size(); ++j)
    {
        const auto& s = P[static_cast<size_t> (K[j])];
        PitchPoint p;
        p.t = std::clamp (s.t, 0.0, 1.0);
        p.p = s.v;
        if (j > 0)
        {
            p.hix = fits[j - 1].handles.inX;
            p.hiy = fits[j - 1].handles.inY;
        }
        if (j + 1 < K.size())
        {
            p.hox = fits[j].handles.outX;
            p.hoy = fits[j].handles.outY;
        }
        if (j > 0 && j + 1 < K.size())
        {
            const double al = std::hypot (p.hix, p.hiy), bl = std::hypot (p.hox, p.hoy);
            if (al > 1e-9 && bl > 1e-9)
            {
                // An inner point is smooth when its handles point in opposite directions and the
                // sine of the angle off a common line is at most 0.05, about 3 degrees. In (-0.1,
                // -0.2) with out (0.1, 0.2) passes; otherwise the point is marked broken.
                const bool opposite = p.hix * p.hox + p.hiy * p.hoy < 0.0;
                const bool inLine = std::abs (p.hoy * p.hix - p.hox * p.hiy) <= 0.05 * al * bl;
                p.broken = ! (opposite && inLine);
            }
        }
        points.push_back (p);
    }
    // Pins the ends to the whole note, as the samples may stop short of them after a snapped
    // start.
    points.front().t = 0.0;
    points.back().t = 1.0;
    return points;
}

// The leg must hold at least one sample, since its first is read and the mean divides by its size.
StrokeNote strokeLegToNote (const StrokePoints& leg, double minLength, double e, const double* snappedStart)
{
    StrokeNote note;
    double lo = leg.front().beat, hi = lo, sum = 0.0;
    for (const auto& q : leg)
    {
        lo = std::min (lo, q.beat);
        hi = std::max (hi, q.beat);
        sum += q.pitch;
    }
    note.start = std::max (snappedStart != nullptr ? *snappedStart : lo, 0.0);
    // Pitches 60.2, 60.4 and 61.2 average 60.6 and give note 61; the curve then holds -0.8, -0.6
    // and 0.2.
    note.pitch = std::clamp (static_cast<int> (std::round (sum / static_cast<double> (leg.size()))), 0, 127);
    note.length = std::max (hi - lo, minLength);

    auto sorted = leg;
    // A leg may run backwards in time, while the curve needs ascending times. The stable sort
    // keeps samples at the same beat in drawn order.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const StrokePoint& a, const StrokePoint& b) { return a.beat < b.beat; });
    std::vector<CurveSample> P;
    P.reserve (sorted.size());
    for (const auto& q : sorted)
        P.push_back ({ std::clamp ((q.beat - note.start) / note.length, 0.0, 1.0), q.pitch - note.pitch });
    note.points = buildStrokeCurve (P, e);
    return note;
}

} // namespace tq
