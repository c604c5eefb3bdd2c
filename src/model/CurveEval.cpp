/*
 * Reads values off lists of timed points and lets notes, automation lanes and chops answer "what
 * is the value at this time". Pitch and expression curves locate the segment around a position by
 * bisection and evaluate it as a line or a cubic Bezier, while the point-curve readers scan
 * segments in order. The note methods first turn a beat time into a fraction of the note, then let
 * a matching LFO region replace the base curve. Speed integration samples a curve at even steps
 * and derives cycle counts from the average.
 */
#include "model/CurveEval.h"

#include <cmath>
#include <cstddef>

namespace tq
{

namespace
{

// Segments narrower than this are treated as a jump: readers return the left value instead of
// dividing by a width near zero.
constexpr double kMinSegmentWidth = 1e-4;
constexpr double kMinNoteLength = 1e-4;

inline double clampd(double v, double lo, double hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline double valueOf(const PitchPoint& p) noexcept { return p.p; }
inline double valueOf(const CCPoint& p) noexcept { return p.v; }

// Lets pitchCurveAt drop such points from the end of a pitch list. The CCPoint overload is
// constant false, so the same template drops nothing from a CC list.
inline bool isAutoEnd(const PitchPoint& p) noexcept { return p.org == 1; }
inline bool isAutoEnd(const CCPoint&) noexcept { return false; }

// Cubic Bezier through x controls 0, l, m, 1 and y controls y0..y3, read at x position u (0..1).
// The curve parameter is found by a fixed number of Newton steps.
double bezierAtX(double u, double l, double m, double y0, double y1, double y2, double y3) noexcept
{
    // x(s) equals s when l is 1/3 and m is 2/3, so u is already the solution for evenly spaced
    // controls and a close start for others.
    double s = u;
    for (int i = 0; i < 8; ++i)
    {
        const double is = 1.0 - s;
        const double x = 3.0 * is * is * s * l + 3.0 * is * s * s * m + s * s * s;
        const double f = x - u;
        if (std::abs(f) < 1e-4)
            break;
        const double d = 6.0 * is * s * (m - l) + 3.0 * is * is * l + 3.0 * s * s * (1.0 - m);
        // With l at 0 the slope is 0 at s = 0. Dividing by it would give an infinite or NaN step,
        // so the current s is kept.
        if (std::abs(d) < 1e-5)
            break;
        // A Newton step can overshoot, and outside 0..1 the cubic would extrapolate past both end
        // points.
        s = clampd(s - f / d, 0.0, 1.0);
    }
    return cubicBezier(s, y0, y1, y2, y3);
}

// Value of the segment from L to R at x; the caller makes sure the segment is at least
// kMinSegmentWidth wide.
template <typename Point>
double handleSegment(const Point& L, const Point& R, double x) noexcept
{
    const double w = R.t - L.t;
    const double u = (x - L.t) / w;
    const double lv = valueOf(L);
    const double rv = valueOf(R);

    // Without handles the Bezier has the same shape in x and y, which is a straight line, so this
    // gives the same value without the Newton steps.
    if (L.hox == 0.0 && L.hoy == 0.0 && R.hix == 0.0 && R.hiy == 0.0)
        return lv + (rv - lv) * u;

    // Handle offsets are in the time unit of the points, the incoming one counted back from R.
    // With w = 0.5, hox = 0.1 and hix = -0.1 the controls are l = 0.2 and m = 0.8. Keeping both in
    // 0..1 means x never runs backwards along the curve, so each u has one value.
    const double l = clampd(L.hox / w, 0.0, 1.0);
    const double m = clampd(R.hix / w + 1.0, 0.0, 1.0);
    return bezierAtX(u, l, m, lv, lv + L.hoy, rv + R.hiy, rv);
}

// Callers read curves at rising positions, so the bisection's branches are well predicted;
// branches beat the conditional moves GCC would otherwise pick, whose loads form one long
// dependency chain.
#if defined(__GNUC__) && !defined(__clang__)
 #define TQ_PREFER_BRANCHES __attribute__((optimize("no-if-conversion", "no-if-conversion2")))
#else
 #define TQ_PREFER_BRANCHES
#endif

// Index of the first point after x among points[0..count), for first.t < x < last.t, by bisection.
// Always returns an index in 1..count-1, whatever the order of the points.
template <typename Point>
TQ_PREFER_BRANCHES std::size_t upperIndex(const std::vector<Point>& points, std::size_t count, double x) noexcept
{
    // For points in time order, lo stays at a point not after x and hi at one after it. Times 0,
    // 0.2, 0.5, 1 with x = 0.3: mid 1 moves lo to 1, mid 2 moves hi to 2, and 2 is returned. A
    // point exactly at x goes to the left, so x is read from the segment that starts there.
    std::size_t lo = 0;
    std::size_t hi = count - 1;
    while (hi - lo > 1)
    {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (points[mid].t > x)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

template <typename Point>
double pitchCurveAt(const std::vector<Point>& points, double x) noexcept
{
    if (points.empty())
        return 0.0;

    std::size_t n = points.size();
    // Stops at one point, so a list made up of marked points still has a first and a last. The
    // value of the last point kept then holds to the end.
    while (n > 1 && isAutoEnd(points[n - 1]))
        --n;

    const Point& first = points[0];
    if (x <= first.t)
    {
        const double fp = valueOf(first);
        // A first point at or near time 0 leaves no room for a lead-in, and first.t is the divisor
        // below.
        if (first.t < kMinSegmentWidth)
            return fp;

        // From an implicit origin at time 0, value 0, without handles.
        const double u = x / first.t;
        if (first.hix == 0.0 && first.hiy == 0.0)
            return u * fp;
        const double m = clampd(first.hix / first.t + 1.0, 0.0, 1.0);
        return bezierAtX(u, 0.0, m, 0.0, 0.0, fp + first.hiy, fp);
    }

    const Point& last = points[n - 1];
    if (x >= last.t)
        return valueOf(last);

    const std::size_t r = upperIndex(points, n, x);
    const Point& L = points[r - 1];
    const Point& R = points[r];
    if (R.t - L.t < kMinSegmentWidth)
        return valueOf(L);
    return handleSegment(L, R, x);
}

// Straight-line value of the first segment containing x (linear scan), or `fallback` when none does.
double straightSegmentScan(const CCPointList& points, double x, double fallback) noexcept
{
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty list. Both ends
    // of a segment are inclusive, so at a shared point the earlier segment answers.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
    {
        const CCPoint& L = points[i];
        const CCPoint& R = points[i + 1];
        if (L.t <= x && x <= R.t)
        {
            const double w = R.t - L.t;
            if (w < kMinSegmentWidth)
                return L.v;
            return L.v + (R.v - L.v) * (x - L.t) / w;
        }
    }
    return fallback;
}

// Note fraction of time x for a note, or 0 for a note too short to divide by.
double phaseOfTime(const NoteData& note, double x) noexcept
{
    // Written so that a NaN length also takes the guard.
    if (!(note.len >= kMinNoteLength))
        return 0.0;
    // A negative curveOrigin means the note's start is used. With origin 4, len 2 and x = 5 the
    // phase is 0.5; times before or after the note stick at 0 or 1.
    const double origin = note.curveOrigin >= 0.0 ? note.curveOrigin : note.start;
    return clampd((x - origin) / note.len, 0.0, 1.0);
}

double expressionAtTime(const NoteData& note, int type, const CCPointList& list, double emptyValue,
                        double x) noexcept
{
    if (list.empty() && note.ExprLFO.empty())
        return emptyValue;
    return note.getExpressionAtPhase(type, list, phaseOfTime(note, x));
}

}  // namespace

double cubicBezier(double u, double y0, double y1, double y2, double y3) noexcept
{
    // At u = 0 only y0 is left and at u = 1 only y3, so neighbouring segments meet exactly at
    // their common point.
    const double iu = 1.0 - u;
    return iu * iu * iu * y0 + 3.0 * iu * iu * u * y1 + 3.0 * iu * u * u * y2 + u * u * u * y3;
}

double evaluatePitchCurve(const PitchPointList& points, double x) noexcept
{
    return pitchCurveAt(points.vector(), x);
}

double evaluatePitchCurve(const CCPointList& points, double x) noexcept
{
    return pitchCurveAt(points.vector(), x);
}

double evaluateExpressionCurve(const CCPointList& points, double x) noexcept
{
    if (points.empty())
        return 0.5;

    const CCPoint& first = points.front();
    const CCPoint& last = points.back();
    double v;
    if (x <= first.t)
        v = first.v;
    else if (x >= last.t)
        v = last.v;
    else
    {
        const std::size_t r = upperIndex(points.vector(), points.size(), x);
        const CCPoint& L = points[r - 1];
        const CCPoint& R = points[r];
        v = R.t - L.t < kMinSegmentWidth ? L.v : handleSegment(L, R, x);
    }
    // Handles can push the curve out of range between two valid points: a value of 0.9 with hoy =
    // 0.5 puts a control at 1.4.
    return clampd(v, 0.0, 1.0);
}

double evaluatePointCurveAt(const CCPointList& points, double x) noexcept
{
    if (points.empty())
        return 0.0;
    if (x <= points.front().t)
        return points.front().v;
    // The first point lies before x and the last after it, so some neighbouring pair encloses x
    // even if the list is not sorted.
    if (points.size() >= 2 && x < points.back().t)
        return straightSegmentScan(points, x, points.back().v);
    return points.back().v;
}

double evaluatePointCurveClamped(const CCPointList& points, double x) noexcept
{
    if (points.empty())
        return 0.0;
    if (x <= points.front().t)
        return points.front().v;
    if (x >= points.back().t)
        return points.back().v;

    for (std::size_t i = 0; i + 1 < points.size(); ++i)
    {
        const CCPoint& L = points[i];
        const CCPoint& R = points[i + 1];
        if (L.t <= x && x <= R.t)
            return R.t - L.t < kMinSegmentWidth ? L.v : handleSegment(L, R, x);
    }
    // Reached only when a NaN is involved; otherwise the two tests above guarantee a pair of
    // points around x.
    return 0.0;
}

bool isPitchCurveFlatBetween(const PitchPointList& points, const std::vector<NoteLfo>& regions,
                             double a, double b, double tol) noexcept
{
    // A region's own curve replaces the pitch points inside it, so one that overlaps the stretch
    // rules out a straight line.
    for (const auto& r : regions)
        if (!r.GP.empty() && b > r.t0 && a < r.t1)
            return false;

    if (points.empty())
        return true;

    const double ya = evaluatePitchCurve(points, a);
    const double yb = evaluatePitchCurve(points, b);
    // The lower bound keeps the division below finite when a and b coincide.
    const double span = b - a > 1e-12 ? b - a : 1e-12;

    for (const auto& p : points)
    {
        if (a + 1e-9 >= p.t)
        {
            if (p.hoy != 0.0)
                return false;
        }
        else if (b - 1e-9 <= p.t)
        {
            if (p.hiy != 0.0)
                return false;
        }
        else
        {
            if (p.hasHandles())
                return false;
            // Points inside the stretch must lie on the chord from a to b. With ya = 1 at 0.2 and
            // yb = 3 at 0.6, a point at 0.3 is compared with 1.5.
            const double line = ya + (yb - ya) * (p.t - a) / span;
            if (std::abs(p.p - line) > tol)
                return false;
        }
    }
    return true;
}

int speedCurveSampleCount(const CCPointList& curve) noexcept
{
    if (curve.empty())
        return 256;
    if (curve.size() != 2)
        return 2048;
    const double v0 = curve[0].v;
    const double v1 = curve[1].v;
    // Values 1.0 and 1.005 take the short count; 0.5 and 0.5 are flat as well but not at speed 1,
    // so they take 2048.
    const bool flatAtOne = std::abs(v0 - v1) <= 0.01 && std::abs(v0 - 1.0) <= 0.01;
    return flatAtOne ? 256 : 2048;
}

SpeedIntegration integrateSpeedCurve(double cycles, int speedAnchor, const CCPointList& curve) noexcept
{
    SpeedIntegration result;

    const int n = speedCurveSampleCount(curve);
    double average = 0.0;
    for (int k = 0; k < n; ++k)
    {
        // Samples sit in the middle of n equal steps, the first at 1/512 for n = 256. The floor of
        // 0.01 keeps the average away from 0, which matters where cycles is divided by it.
        const double speed = curve.empty()
                                 ? 1.0
                                 : clampd(evaluatePointCurveClamped(curve, (k + 0.5) / n), 0.01, 4.0);
        average += speed / n;
    }
    result.averageSpeed = average;

    if (average < 0.001)
        return result;

    // Anchors up to 1 keep the base rate and let the curve change the total; the others adjust the
    // base rate so that the total stays at cycles. For 4 cycles and an average of 0.5, the first
    // case gives base 4 and effective 2, the second base 8 and effective 4.
    if (speedAnchor <= 1)
    {
        result.baseCycles = cycles;
        result.effectiveCycles = cycles * average;
        if (speedAnchor == 1)
        {
            // The phase that completes the last whole cycle.
            double pad = std::ceil(result.effectiveCycles - 1e-6) - result.effectiveCycles;
            // 2.3 effective cycles give a pad of 0.7. Rounding error around a whole number would
            // show up as a pad near 0 or near 1, and both count as complete.
            if (pad < 1e-6 || pad > 0.999999)
                pad = 0.0;
            result.phasePad = pad;
        }
    }
    else
    {
        result.baseCycles = cycles / average;
        result.effectiveCycles = result.baseCycles * average;
    }
    return result;
}

double NoteData::getPitchOffsetAtTime(double beats) const noexcept
{
    // phaseOfTime would answer 0 for such a note and yield the curve's first value; this makes the
    // offset 0 instead.
    if (!(len >= kMinNoteLength))
        return 0.0;
    return getPitchOffsetAtPhase(phaseOfTime(*this, beats));
}

double NoteData::getPitchOffsetAtPhase(double phase) const noexcept
{
    const double u = clampd(phase, 0.0, 1.0);
    // The first region in list order that covers u wins, both ends included. Its curve replaces PP
    // and is not added to it; a region without points is passed over.
    for (const auto& r : LFO)
        if (r.t0 <= u && u <= r.t1 && !r.GP.empty())
            return evaluatePitchCurve(r.GP, u);
    return evaluatePitchCurve(PP, u);
}

double NoteData::getPressureAtTime(double beats) const noexcept
{
    return expressionAtTime(*this, 0, PressP, 1.0, beats);
}

double NoteData::getSlideAtTime(double beats) const noexcept
{
    return expressionAtTime(*this, 1, SlideP, 0.5, beats);
}

double NoteData::getPanAtTime(double beats) const noexcept
{
    return expressionAtTime(*this, 2, PanP, 0.5, beats);
}

double NoteData::getExpressionAtPhase(int type, const CCPointList& list, double phase) const noexcept
{
    // Regions for all expression types share one list, so the type has to match: 0 for pressure, 1
    // for slide, 2 for pan, as passed by the getters above.
    for (const auto& r : ExprLFO)
        if (r.type == type && r.t0 <= phase && phase <= r.t1 && !r.EAP.empty())
            return evaluateExpressionCurve(r.EAP, phase);
    return evaluateExpressionCurve(list, phase);
}

double CCAutomationLane::getValueAt(double beats) const noexcept
{
    if (points.empty() && lfos.empty())
        return defVal;

    // Region and point times are beats here, not note fractions. Outside the regions the lane's
    // points answer, and defVal only where there are none.
    for (const auto& r : lfos)
        if (r.t0 <= beats && beats <= r.t1 && !r.CGP.empty())
            return evaluateExpressionCurve(r.CGP, beats);

    if (!points.empty())
        return evaluateExpressionCurve(points, beats);
    return defVal;
}

double NoteChop::getCurveValueAt(double x) const noexcept
{
    if (CGP.size() < 2)
        return gap;

    double v;
    if (x <= CGP.front().t)
        v = CGP.front().v;
    else if (x >= CGP.back().t)
        v = CGP.back().v;
    else
        v = straightSegmentScan(CGP, x, 1.0);
    // The curve scales the gap and can never lengthen it. With gap 0.8 and a curve falling from 1
    // at 0 to 0.5 at 1, x = 0.5 gives 0.8 * 0.75 = 0.6.
    return gap * clampd(v, 0.0, 1.0);
}

}  // namespace tq
