/*
 * Checks the curve evaluators, mostly through GoogleTest tables: a row struct holds one input and
 * its expected value, a TEST_P body evaluates that row, and an instantiated table supplies the
 * rows. Small builders create points, regions and notes so that a row stays readable. Free
 * evaluator functions are tested on bare point lists, while note, lane and chop methods are tested
 * for what they add, such as turning beats into a phase, preferring a region over the list, or
 * falling back to a default. Curved segments are compared with an independent solution under
 * looser tolerances than straight ones. The last test runs the evaluators under an allocation
 * counter, which must be created after its inputs are built.
 */
#include "model/CurveEval.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>


namespace tq
{
namespace
{

// Table rows print as their name in failure messages.
template <typename Row>
auto operator<<(std::ostream& os, const Row& row) -> decltype(row.name, os)
{
    // The comma expression in the return type removes this overload for types without a name
    // member, and yields std::ostream& for the others.
    return os << row.name;
}

// Serves both as a point time and as a note length. Every ordered comparison with it is false, so
// range checks written with < or <= do not match it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An org of 1 matters at the end of a list: the pitch evaluator passes over such trailing points
// and holds the value before them. The handles keep their defaults, which the straight-line cases
// rely on.
PitchPoint pp(double t, double p, std::uint8_t org = 0)
{
    PitchPoint point;
    point.t = t;
    point.p = p;
    point.org = org;
    return point;
}

// Handles are offsets from the point, not absolute positions. hix/hiy shape the segment arriving
// from the left, so a useful hix is negative; hox/hoy shape the segment leaving to the right.
PitchPoint ppHandles(double t, double p, double hix, double hiy, double hox, double hoy)
{
    PitchPoint point = pp(t, p);
    point.hix = hix;
    point.hiy = hiy;
    point.hox = hox;
    point.hoy = hoy;
    return point;
}

// The unit of t depends on the owner of the list: a phase of 0..1 for note curves, beats for
// controller lanes.
CCPoint cp(double t, double v)
{
    CCPoint point;
    point.t = t;
    point.v = v;
    return point;
}

// Handle offsets follow the same convention as in ppHandles, so one set of numbers can describe
// the same shape in both point types.
CCPoint cpHandles(double t, double v, double hix, double hiy, double hox, double hoy)
{
    CCPoint point = cp(t, v);
    point.hix = hix;
    point.hiy = hiy;
    point.hox = hox;
    point.hoy = hoy;
    return point;
}

// Reference for a handle segment: solves X(s) = u to full precision by bisection (X is monotonic
// for x controls inside 0..1) and reads the Bezier there.
double referenceBezier(double u, double l, double m, double y0, double y1, double y2, double y3)
{
    // Two hundred halvings are far more than a double can resolve, so the bracket collapses to
    // neighbouring values and the result is limited by rounding alone. This holds only while l and
    // m lie in 0..1; callers clamp them first.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 200; ++i)
    {
        // The end controls of X are fixed at 0 and 1, so their terms reduce to nothing and s * s *
        // s. With l = 1/3 and m = 2/3 the sum is exactly s, which makes the curve a plain function
        // of time.
        const double s = 0.5 * (lo + hi);
        const double x = 3 * (1 - s) * (1 - s) * s * l + 3 * (1 - s) * s * s * m + s * s * s;
        (x < u ? lo : hi) = s;
    }
    return cubicBezier(0.5 * (lo + hi), y0, y1, y2, y3);
}

// Gives the name generators a std::string to return. GoogleTest needs these names to be unique
// within a suite and made of letters, digits or underscores, which limits what a row may be
// called.
std::string caseName(const char* name) { return name; }

// ---- cubicBezier -----------------------------------------------------------------------------

TEST(CurveEval, CubicBezierIsTheBernsteinForm)
{
    // At 0 and 1 a single weight is 1 and the others are 0, so exact equality is a fair demand
    // here.
    EXPECT_EQ(cubicBezier(0.0, 1, 2, 3, 4), 1.0);
    EXPECT_EQ(cubicBezier(1.0, 1, 2, 3, 4), 4.0);
    // Both inner weights are 3 * 0.5 * 0.5 * 0.5 = 0.375, and together they give 0.75.
    EXPECT_DOUBLE_EQ(cubicBezier(0.5, 0, 1, 1, 0), 0.75);
    // With the other three values at zero only the first weight, (1 - u) cubed, is left, so a
    // swapped direction of u would show up.
    EXPECT_DOUBLE_EQ(cubicBezier(0.25, 2, 0, 0, 0), 2 * 0.75 * 0.75 * 0.75);
}

// ---- evaluatePitchCurve ----------------------------------------------------------------------

struct PitchCase
{
    const char* name;
    PitchPointList points;
    // Position on the same scale as the point times.
    double x;
    double want;
};

// The fixture has no state; it exists to bind the row type to the TEST_P body and its table.
class PitchCurve : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P(PitchCurve, Value)
{
    const auto& c = GetParam();
    EXPECT_NEAR(evaluatePitchCurve(c.points, c.x), c.want, 1e-12);
}

// The pitch curve starts at an implicit (0, 0): a lone point (0.5, 2) reads 1.0 at 0.25. A first
// point at 0.00005 counts as being at zero, so there is no rise before it. Trailing points with
// org 1 are skipped whatever their value: at 0.9 the end (1, 0) gives 3.0 when skipped, but 3 *
// 0.2 = 0.6 when it counts. If all points have org 1, the first one still stays. A segment only
// 0.00005 wide returns its left value instead of interpolating, which also avoids dividing by a
// near-zero width.
INSTANTIATE_TEST_SUITE_P(
    CurveEval, PitchCurve,
    ::testing::Values(
        PitchCase{"Empty", {}, 0.3, 0.0},
        PitchCase{"OnePointRisesFromOrigin", {pp(0.5, 2.0)}, 0.25, 1.0},
        PitchCase{"OnePointAtItsTime", {pp(0.5, 2.0)}, 0.5, 2.0},
        PitchCase{"OnePointHeldAfter", {pp(0.5, 2.0)}, 0.9, 2.0},
        PitchCase{"OriginBeforeFirstPoint", {pp(0.5, 2.0)}, 0.0, 0.0},
        PitchCase{"FirstPointAtZeroHolds", {pp(0.0, -3.0), pp(1.0, 1.0)}, 0.0, -3.0},
        PitchCase{"TinyFirstTimeAtZero", {pp(0.00005, 3.0), pp(1.0, 0.0)}, 0.0, 3.0},
        PitchCase{"TinyFirstTimeBeforeIt", {pp(0.00005, 3.0), pp(1.0, 0.0)}, 0.00003, 3.0},
        PitchCase{"TinyFirstTimeAtIt", {pp(0.00005, 3.0), pp(1.0, 0.0)}, 0.00005, 3.0},
        PitchCase{"StraightSegment", {pp(0.0, 0.0), pp(1.0, 4.0)}, 0.25, 1.0},
        PitchCase{"BisectionFindsMiddleSegment",
                  {pp(0.0, 0.0), pp(0.25, 1.0), pp(0.5, 5.0), pp(0.75, 1.0), pp(1.0, 0.0)}, 0.625, 3.0},
        PitchCase{"AtInnerPointTime", {pp(0.0, 0.0), pp(0.5, 5.0), pp(1.0, 1.0)}, 0.5, 5.0},
        PitchCase{"AutoEndSkipped", {pp(0.0, 0.0), pp(0.5, 3.0), pp(1.0, 3.0, 1)}, 0.75, 3.0},
        PitchCase{"SameEndNotAuto", {pp(0.0, 0.0), pp(0.5, 3.0), pp(1.0, 3.0, 0)}, 0.75, 3.0},
        PitchCase{"AutoEndWithOtherValueSkipped", {pp(0.0, 0.0), pp(0.5, 3.0), pp(1.0, 0.0, 1)}, 0.9, 3.0},
        PitchCase{"OtherEndNotAutoCounts", {pp(0.0, 0.0), pp(0.5, 3.0), pp(1.0, 0.0, 0)}, 0.9, 0.6},
        PitchCase{"OnlyAutoPointsKeepTheFirst", {pp(0.5, 2.0, 1), pp(1.0, 4.0, 1)}, 0.9, 2.0},
        PitchCase{"NarrowSegmentGivesLeft", {pp(0.0, 0.0), pp(0.3, 1.0), pp(0.30005, 5.0), pp(1.0, 5.0)},
                  0.30002, 1.0},
        PitchCase{"EqualTimesGiveLeftOfTheLastPair", {pp(0.0, 0.0), pp(0.5, 1.0), pp(0.5, 2.0), pp(1.0, 2.0)},
                  0.5, 2.0}),
    [](const auto& info) { return caseName(info.param.name); });

TEST(CurveEval, HandleSegmentWithThirdHandlesIsTheBezierInTime)
{
    // x controls 0, 1/3, 2/3, 1 make X(s) = s, so the value is the plain Bezier at u.
    const PitchPointList points = {ppHandles(0.2, 0.0, 0, 0, 0.4 / 3, 1.0), ppHandles(0.6, 0.0, -0.4 / 3, 1.0, 0, 0)};
    // The segment is 0.4 wide, so 0.4 lies at u = 0.5 and the controls 0, 1, 1, 0 give 0.75. Time
    // 0.3 lies at u = 0.25, where the Bezier is 0.5625; the wider tolerance there leaves room for
    // an approximate solve of X(s) = u.
    EXPECT_NEAR(evaluatePitchCurve(points, 0.4), 0.75, 1e-6);
    EXPECT_NEAR(evaluatePitchCurve(points, 0.3), cubicBezier(0.25, 0, 1, 1, 0), 1e-4);
}

struct HandleCase
{
    // The l fields are the out handle of the left point and the r fields the in handle of the
    // right point, as offsets in time and value.
    const char* name;
    double lhox, lhoy, rhix, rhiy;
    // Position inside the segment as a fraction of its width, not a curve time.
    double u;
};

class HandleSegment : public ::testing::TestWithParam<HandleCase>
{
};

TEST_P(HandleSegment, MatchesReferenceSolution)
{
    const auto& c = GetParam();
    // Segment from (0.2, 1) to (0.7, 3), width 0.5.
    const double w = 0.5;
    // The same segment is built in both point types, so the pitch evaluator and the point curve
    // evaluator must agree with one reference.
    const PitchPointList pitch = {ppHandles(0.2, 1.0, 0, 0, c.lhox, c.lhoy), ppHandles(0.7, 3.0, c.rhix, c.rhiy, 0, 0)};
    const CCPointList expr = {cpHandles(0.2, 1.0, 0, 0, c.lhox, c.lhoy), cpHandles(0.7, 3.0, c.rhix, c.rhiy, 0, 0)};

    // Turns time offsets into controls on the unit width. An out handle of 0.25 gives 0.25 / 0.5 =
    // 0.5, and an in handle of -0.25 gives -0.5 + 1 = 0.5. The clamp keeps X monotonic, so that
    // each time has one value.
    const double l = std::clamp(c.lhox / w, 0.0, 1.0);
    const double m = std::clamp(c.rhix / w + 1.0, 0.0, 1.0);
    // Value offsets are added to their own end point and are not clamped, so a curve may pass
    // above or below both ends.
    const double want = referenceBezier(c.u, l, m, 1.0, 1.0 + c.lhoy, 3.0 + c.rhiy, 3.0);
    const double x = 0.2 + c.u * w;

    // The evaluators may solve for s approximately; 2e-3 is the error allowed on a segment that
    // rises by 2.
    EXPECT_NEAR(evaluatePitchCurve(pitch, x), want, 2e-3);
    EXPECT_NEAR(evaluatePointCurveClamped(expr, x), want, 2e-3);
}

// The strong ease rows put the controls at 1 and 0, where X(s) becomes flat at s = 0.5 and the
// value climbs very steeply around the middle. Handles of 5 and -5 would give controls 10 and -9,
// and clamp to the same 1 and 0. A handle with only a value offset keeps its control at the end
// point's time but still bends the curve.
INSTANTIATE_TEST_SUITE_P(CurveEval, HandleSegment,
                         ::testing::Values(HandleCase{"EaseInOut", 0.25, 0.0, -0.25, 0.0, 0.3},
                                           HandleCase{"OvershootUp", 0.1, 2.0, -0.1, 1.0, 0.5},
                                           HandleCase{"StrongEaseNearStart", 0.5, 0.0, -0.5, 0.0, 0.05},
                                           HandleCase{"StrongEaseNearEnd", 0.5, 0.0, -0.5, 0.0, 0.93},
                                           HandleCase{"OutHandleOnly", 0.2, 1.0, 0.0, 0.0, 0.6},
                                           HandleCase{"InHandleOnly", 0.0, 0.0, -0.3, -1.0, 0.4},
                                           HandleCase{"LongHandlesAreClamped", 5.0, 0.0, -5.0, 0.0, 0.7},
                                           HandleCase{"ValueOnlyHandle", 0.0, 1.5, 0.0, 0.0, 0.5}),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(CurveEval, InHandleOfFirstPointBendsTheRiseFromOrigin)
{
    // The implicit origin acts as a left point without an out handle, so the first segment runs
    // from (0, 0) to (0.5, 2). Its controls are l = 0 and m = -0.25 / 0.5 + 1 = 0.5, with values 0
    // and 2 + 0.5 = 2.5.
    const PitchPointList points = {ppHandles(0.5, 2.0, -0.25, 0.5, 0, 0)};
    const double want = referenceBezier(0.5, 0.0, 0.5, 0.0, 0.0, 2.5, 2.0);
    EXPECT_NEAR(evaluatePitchCurve(points, 0.25), want, 2e-3);
    // The straight rise would give 1.0 at this time and the bent one about 1.67, so an evaluator
    // that ignored the handle could not pass the check above.
    EXPECT_GT(std::abs(want - 1.0), 0.1);  // really different from the straight rise
}

TEST(CurveEval, RenderedPitchCurveEvaluatesLikeAPitchCurve)
{
    // A CCPointList passed to the pitch evaluator also gets the implicit origin: halfway to (0.5,
    // 2) reads 1.0. The expression evaluator would hold 2.0 there.
    const CCPointList gp = {cp(0.5, 2.0), cp(1.0, 4.0)};
    EXPECT_DOUBLE_EQ(evaluatePitchCurve(gp, 0.25), 1.0);
    EXPECT_DOUBLE_EQ(evaluatePitchCurve(gp, 0.75), 3.0);
    EXPECT_EQ(evaluatePitchCurve(CCPointList{}, 0.5), 0.0);
}

// ---- evaluateExpressionCurve -----------------------------------------------------------------

struct ExpressionCase
{
    const char* name;
    CCPointList points;
    double x;
    double want;
};

// Rows here go through the expression evaluator, which shares the point type of rendered pitch
// curves but follows other rules at the edges.
class ExpressionCurve : public ::testing::TestWithParam<ExpressionCase>
{
};

TEST_P(ExpressionCurve, Value)
{
    const auto& c = GetParam();
    EXPECT_NEAR(evaluateExpressionCurve(c.points, c.x), c.want, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    CurveEval, ExpressionCurve,
    ::testing::Values(
        ExpressionCase{"EmptyIsHalf", {}, 0.3, 0.5},
        ExpressionCase{"NoImplicitOrigin", {cp(0.5, 0.8)}, 0.1, 0.8},
        ExpressionCase{"HeldAfterLast", {cp(0.5, 0.8)}, 0.9, 0.8},
        ExpressionCase{"Straight", {cp(0.0, 0.0), cp(1.0, 1.0)}, 0.25, 0.25},
        ExpressionCase{"PeakPoint", {cp(0.0, 0.0), cp(0.5, 1.0), cp(1.0, 0.0)}, 0.5, 1.0},
        ExpressionCase{"SecondSegment", {cp(0.0, 0.0), cp(0.5, 1.0), cp(1.0, 0.0)}, 0.75, 0.5},
        ExpressionCase{"NarrowSegmentGivesLeft", {cp(0.0, 0.9), cp(0.3, 0.2), cp(0.30005, 0.9), cp(1.0, 0.9)},
                       0.30002, 0.2},
        ExpressionCase{"FirstValueClamped", {cp(0.0, -0.5), cp(1.0, 1.5)}, 0.0, 0.0},
        ExpressionCase{"LastValueClamped", {cp(0.0, -0.5), cp(1.0, 1.5)}, 1.0, 1.0},
        ExpressionCase{"OvershootingHandlesClamped",
                       {cpHandles(0.0, 1.0, 0, 0, 1.0 / 3, 1.0), cpHandles(1.0, 1.0, -1.0 / 3, 1.0, 0, 0)}, 0.5,
                       1.0},
        ExpressionCase{"TrailingPointsCount", {cp(0.0, 0.0), cp(0.5, 0.6), cp(1.0, 0.0)}, 0.9, 0.12}),
    [](const auto& info) { return caseName(info.param.name); });

// ---- note curves -----------------------------------------------------------------------------

TEST(CurveEval, PitchByTimeMeasuresFromStartOrOrigin)
{
    // Time becomes a phase by subtracting the start and dividing by the length: (4.5 - 4) / 2 =
    // 0.25, which reads 1.0 on a rise to 4.
    NoteData n;
    n.start = 4.0;
    n.len = 2.0;
    n.PP = {pp(0.0, 0.0), pp(1.0, 4.0)};
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtTime(4.5), 1.0);
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtTime(3.0), 0.0);  // clamped to the start
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtTime(9.0), 4.0);  // clamped to the end

    // An origin replaces the start but not the length, so 5.5 again gives (5.5 - 5) / 2 = 0.25.
    n.curveOrigin = 5.0;
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtTime(5.5), 1.0);
    // A check for a non-zero origin would fail here: it would measure from 4.0 and clamp 1.0 to
    // phase 0, while the origin of 0 gives phase 0.5 and the value 2.0.
    n.curveOrigin = 0.0;  // 0 is a valid origin
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtTime(1.0), 2.0);
}

TEST(CurveEval, PitchLfoRegionReplacesTheCurveInsideIt)
{
    NoteData n;
    n.PP = {pp(0.0, 1.0), pp(1.0, 1.0)};
    NoteLfo empty;  // covers everything but has no rendered curve
    // Placed first on purpose: a region without a curve has to be passed over, or it would hide
    // the rendered regions behind it.
    n.LFO.push_back(empty);
    NoteLfo first;
    first.t0 = 0.2;
    first.t1 = 0.6;
    // Curve times inside a region are phases of the whole note, not fractions of the region, so
    // they begin at t0 and end at t1.
    first.GP = {cp(0.2, 5.0), cp(0.6, 5.0)};
    n.LFO.push_back(first);
    // Covers the same span as the first region with another value, so the result shows which of
    // the two was chosen.
    NoteLfo second = first;
    second.GP = {cp(0.2, 9.0), cp(0.6, 9.0)};
    n.LFO.push_back(second);

    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtPhase(0.1), 1.0);
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtPhase(0.2), 5.0);  // ends are inside
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtPhase(0.4), 5.0);  // first region in list order wins
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtPhase(0.6), 5.0);
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtPhase(0.7), 1.0);
    EXPECT_DOUBLE_EQ(n.getPitchOffsetAtPhase(-3.0), 1.0);  // phase clamped
}

TEST(CurveEval, ExpressionDefaultsWithoutPoints)
{
    NoteData n;
    // Pressure has its own default of 1.0, while slide and pan rest at the middle.
    EXPECT_EQ(n.getPressureAtTime(0.5), 1.0);
    EXPECT_EQ(n.getSlideAtTime(0.5), 0.5);
    EXPECT_EQ(n.getPanAtTime(0.5), 0.5);

    // Any expression region, even of another type, turns the empty-list default into 0.5.
    ExprLfo slide;
    slide.type = 1;
    n.ExprLFO.push_back(slide);
    EXPECT_EQ(n.getPressureAtTime(0.5), 0.5);
}

struct ExpressionByTimeCase
{
    const char* name;
    int type;
    // Pointers to members let one test body run for three methods and their lists. Since noexcept
    // is part of the type, the listed methods have to keep it.
    double (NoteData::*atTime)(double) const noexcept;
    // The list that the method in atTime reads; the test fills it through this pointer and leaves
    // the other two lists empty.
    CCPointList NoteData::*list;
};

class ExpressionByTime : public ::testing::TestWithParam<ExpressionByTimeCase>
{
};

TEST_P(ExpressionByTime, ReadsItsListAndRegionsOfItsType)
{
    const auto& c = GetParam();
    NoteData n;
    n.start = 2.0;
    n.len = 4.0;
    n.*c.list = {cp(0.0, 0.0), cp(1.0, 1.0)};
    // (3 - 2) / 4 = 0.25, and the ramp from 0 to 1 returns the phase itself. Time 10 lies past the
    // end and is clamped to phase 1.
    EXPECT_DOUBLE_EQ((n.*c.atTime)(3.0), 0.25);
    EXPECT_DOUBLE_EQ((n.*c.atTime)(10.0), 1.0);

    // Measured from 1.0, the same time gives (3 - 1) / 4 = 0.5.
    n.curveOrigin = 1.0;
    EXPECT_DOUBLE_EQ((n.*c.atTime)(3.0), 0.5);
    // A negative origin means none is set, so the reads below measure from the start again.
    n.curveOrigin = -1.0;

    // A region of another type is ignored; one of this type replaces the list inside it.
    ExprLfo other;
    // The modulo keeps the type within 0..2: for type 2 the foreign region gets type 0.
    other.type = (c.type + 1) % 3;
    other.EAP = {cp(0.0, 0.9), cp(1.0, 0.9)};
    n.ExprLFO.push_back(other);
    EXPECT_DOUBLE_EQ((n.*c.atTime)(3.0), 0.25);

    ExprLfo own;
    own.type = c.type;
    own.t0 = 0.2;
    own.t1 = 0.5;
    own.EAP = {cp(0.2, 0.7), cp(0.5, 0.7)};
    // Added behind the foreign region, so the search must go on past a region of the wrong type to
    // find this one.
    n.ExprLFO.push_back(own);
    EXPECT_DOUBLE_EQ((n.*c.atTime)(3.0), 0.7);
    // Time 5 is phase 0.75, beyond the region's end at 0.5, so the list answers again.
    EXPECT_DOUBLE_EQ((n.*c.atTime)(5.0), 0.75);
    EXPECT_DOUBLE_EQ(n.getExpressionAtPhase(c.type, n.*c.list, 0.3), 0.7);
}

// The type numbers tie each method to its regions: 0 for pressure, 1 for slide and 2 for pan.
INSTANTIATE_TEST_SUITE_P(
    CurveEval, ExpressionByTime,
    ::testing::Values(ExpressionByTimeCase{"Pressure", 0, &NoteData::getPressureAtTime, &NoteData::PressP},
                      ExpressionByTimeCase{"Slide", 1, &NoteData::getSlideAtTime, &NoteData::SlideP},
                      ExpressionByTimeCase{"Pan", 2, &NoteData::getPanAtTime, &NoteData::PanP}),
    [](const auto& info) { return caseName(info.param.name); });

// The methods that take a time clamp the phase first; this one leaves that to its caller. A phase
// of 1.5 misses the region and holds the list's last value, 0.3, whereas a clamp to 1.0 would land
// on the region's end and give 0.9.
TEST(CurveEval, ExpressionAtPhaseDoesNotClampThePhase)
{
    NoteData n;
    ExprLfo r;
    r.type = 0;
    r.t0 = 0.0;
    r.t1 = 1.0;
    r.EAP = {cp(0.0, 0.9), cp(1.0, 0.9)};
    n.ExprLFO.push_back(r);
    const CCPointList list = {cp(0.0, 0.1), cp(1.0, 0.3)};
    EXPECT_DOUBLE_EQ(n.getExpressionAtPhase(0, list, 0.5), 0.9);
    EXPECT_DOUBLE_EQ(n.getExpressionAtPhase(0, list, 1.5), 0.3);   // outside the region
    EXPECT_DOUBLE_EQ(n.getExpressionAtPhase(0, list, -0.5), 0.1);
    EXPECT_DOUBLE_EQ(n.getExpressionAtPhase(1, list, 0.5), 0.2);   // region of another type
}

// A note with points, regions of every kind, or both; lengths that a damaged file can carry.
struct DegenerateLengthCase
{
    const char* name;
    double len;
    // Both flags false leaves the lists empty, which exercises the defaults.
    bool points;
    bool regions;
};

NoteData noteFor(const DegenerateLengthCase& c)
{
    NoteData n;
    n.start = 2.0;
    n.len = c.len;
    if (c.points)
    {
        // Starts at 1.5 rather than 0, so the expected pitch of 0 for a degenerate length cannot
        // come from reading the curve at its start.
        n.PP = {pp(0.0, 1.5), pp(0.5, 3.0), pp(1.0, 0.0, 1)};
        n.PressP = {cp(0.0, 0.2), cp(1.0, 0.8)};
        n.SlideP = {cp(0.0, 0.3), cp(1.0, 0.7)};
        n.PanP = {cp(0.0, 0.4), cp(1.0, 0.6)};
    }
    if (c.regions)
    {
        NoteLfo lfo;
        lfo.GP = {cp(0.0, -2.0), cp(1.0, 2.0)};
        n.LFO.push_back(lfo);
        for (int type = 0; type < 3; ++type)
        {
            ExprLfo r;
            r.type = type;
            // Each type begins at its own value, 0.1, 0.2 or 0.3, so reading a region of the wrong
            // type would be noticed.
            r.EAP = {cp(0.0, 0.1 * (type + 1)), cp(1.0, 0.9)};
            n.ExprLFO.push_back(r);
        }
    }
    return n;
}

class DegenerateLength : public ::testing::TestWithParam<DegenerateLengthCase>
{
};

TEST_P(DegenerateLength, EvaluatorsGiveTheStartValueNeverNaN)
{
    const NoteData n = noteFor(GetParam());
    // The same note with a usable length. Reading it at its start gives phase 0, which supplies
    // the expected expression values for rows with or without points and regions.
    const NoteData healthy = [&] {
        NoteData h = n;
        h.len = 1.0;
        return h;
    }();

    // Times before, at and after the start of 2.0. With a length of zero, dividing at exactly 2.0
    // would be 0 / 0, and elsewhere a division by zero.
    for (double x : {-1.0, 0.0, 2.0, 2.5, 3.0, 100.0})
    {
        SCOPED_TRACE(x);
        const double pitch = n.getPitchOffsetAtTime(x);
        const double pressure = n.getPressureAtTime(x);
        const double slide = n.getSlideAtTime(x);
        const double pan = n.getPanAtTime(x);
        ASSERT_FALSE(std::isnan(pitch));
        ASSERT_FALSE(std::isnan(pressure));
        ASSERT_FALSE(std::isnan(slide));
        ASSERT_FALSE(std::isnan(pan));

        // Pitch falls back to no offset at all, although the curve may start at 1.5 and the region
        // at -2.0.
        EXPECT_EQ(pitch, 0.0);
        // The expression curves read at the note's start.
        EXPECT_EQ(pressure, healthy.getPressureAtTime(healthy.start));
        EXPECT_EQ(slide, healthy.getSlideAtTime(healthy.start));
        EXPECT_EQ(pan, healthy.getPanAtTime(healthy.start));
    }
}

// The length counts as degenerate when it is zero, negative, not a number, or positive but as
// small as 5e-5. A guard written only as len <= 0 would let the last two kinds through.
INSTANTIATE_TEST_SUITE_P(CurveEval, DegenerateLength,
                         ::testing::Values(DegenerateLengthCase{"ZeroBare", 0.0, false, false},
                                           DegenerateLengthCase{"ZeroWithPoints", 0.0, true, false},
                                           DegenerateLengthCase{"ZeroWithRegions", 0.0, false, true},
                                           DegenerateLengthCase{"ZeroWithBoth", 0.0, true, true},
                                           DegenerateLengthCase{"NegativeBare", -1.0, false, false},
                                           DegenerateLengthCase{"NegativeWithPoints", -1.0, true, false},
                                           DegenerateLengthCase{"NegativeWithRegions", -0.5, false, true},
                                           DegenerateLengthCase{"NegativeWithBoth", -3.0, true, true},
                                           DegenerateLengthCase{"TinyWithBoth", 5e-5, true, true},
                                           DegenerateLengthCase{"NaNWithBoth", kNaN, true, true}),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(CurveEval, ShortButValidLengthIsNotGuarded)
{
    // The counterpart to the 5e-5 row: 1/64 is about 0.0156 and must still be divided by normally,
    // so half the length reads 0.5. The start is left at its default, which has to be 0 for this.
    NoteData n;
    n.len = 1.0 / 64;
    n.PressP = {cp(0.0, 0.0), cp(1.0, 1.0)};
    EXPECT_DOUBLE_EQ(n.getPressureAtTime(n.len / 2), 0.5);
}

// ---- controller lanes ------------------------------------------------------------------------

struct LaneCase
{
    const char* name;
    CCPointList points;
    std::vector<CCLaneLfo> lfos;
    // Returned when neither a region with a curve nor a point supplies a value.
    double defVal;
    // In beats, the unit of the lane's points and regions; it is not converted to a phase.
    double x;
    double want;
};

// The curve's times are lane beats as well, so they should run from t0 to t1. An empty cgp stands
// for a region that has not been rendered.
CCLaneLfo laneRegion(double t0, double t1, CCPointList cgp)
{
    CCLaneLfo r;
    r.t0 = t0;
    r.t1 = t1;
    r.CGP = std::move(cgp);
    return r;
}

class LaneValue : public ::testing::TestWithParam<LaneCase>
{
};

TEST_P(LaneValue, Value)
{
    const auto& c = GetParam();
    CCAutomationLane lane;
    lane.points = c.points;
    lane.lfos = c.lfos;
    lane.defVal = c.defVal;
    EXPECT_NEAR(lane.getValueAt(c.x), c.want, 1e-12);
}

// A covering region with a curve comes first, then the points, then the default. At beat 1.5 the
// region gives 0.9, though the points would give 0.375; at beat 3 the region has ended and the
// points give 3 / 4 = 0.75. Curve values are limited to 0..1, so 2.0 becomes 1.0, but the default
// passes through unchanged, as 1.7 shows.
INSTANTIATE_TEST_SUITE_P(
    CurveEval, LaneValue,
    ::testing::Values(
        LaneCase{"EmptyGivesDefault", {}, {}, 0.5, 3.0, 0.5},
        LaneCase{"DefaultIsNotClamped", {}, {}, 1.7, 3.0, 1.7},
        LaneCase{"RegionNotCoveringGivesDefault", {}, {laneRegion(4.0, 8.0, {cp(4.0, 0.9), cp(8.0, 0.9)})}, 0.3, 2.0, 0.3},
        LaneCase{"RegionWithoutCurveGivesDefault", {}, {laneRegion(0.0, 8.0, {})}, 0.3, 2.0, 0.3},
        LaneCase{"RegionCovering", {}, {laneRegion(0.0, 8.0, {cp(0.0, 0.0), cp(8.0, 1.0)})}, 0.3, 2.0, 0.25},
        LaneCase{"PointsInBeats", {cp(0.0, 0.0), cp(4.0, 1.0)}, {}, 0.5, 1.0, 0.25},
        LaneCase{"RegionOverPoints",
                 {cp(0.0, 0.0), cp(4.0, 1.0)},
                 {laneRegion(1.0, 2.0, {cp(1.0, 0.9), cp(2.0, 0.9)})},
                 0.5, 1.5, 0.9},
        LaneCase{"PointsOutsideRegion",
                 {cp(0.0, 0.0), cp(4.0, 1.0)},
                 {laneRegion(1.0, 2.0, {cp(1.0, 0.9), cp(2.0, 0.9)})},
                 0.5, 3.0, 0.75},
        LaneCase{"CurveValuesClamped", {cp(0.0, 2.0)}, {}, 0.5, 1.0, 1.0}),
    [](const auto& info) { return caseName(info.param.name); });

// ---- straight-line and clamped point curves --------------------------------------------------

struct PointCurveCase
{
    const char* name;
    CCPointList points;
    double x;
    // Two expected values for one input, because the two evaluators differ in how they treat
    // handles and points without a valid time.
    double straight;  // evaluatePointCurveAt
    double handles;   // evaluatePointCurveClamped
};

class PointCurve : public ::testing::TestWithParam<PointCurveCase>
{
};

TEST_P(PointCurve, Value)
{
    const auto& c = GetParam();
    const double straight = evaluatePointCurveAt(c.points, c.x);
    const double handles = evaluatePointCurveClamped(c.points, c.x);
    EXPECT_NEAR(straight, c.straight, 1e-12);
    EXPECT_NEAR(handles, c.handles, 1e-12);
}

// Neither form limits the value: 2.0 and 3.0 come back as they are. The clamping in the second
// form concerns the time controls of the handles. An empty list reads 0.0 here, not the 0.5 of the
// expression evaluator.
INSTANTIATE_TEST_SUITE_P(
    CurveEval, PointCurve,
    ::testing::Values(
        PointCurveCase{"Empty", {}, 0.5, 0.0, 0.0},
        PointCurveCase{"OnePoint", {cp(0.5, 2.0)}, 0.9, 2.0, 2.0},
        PointCurveCase{"BeforeFirst", {cp(0.5, 2.0), cp(1.0, 3.0)}, 0.1, 2.0, 2.0},
        PointCurveCase{"AfterLast", {cp(0.5, 2.0), cp(1.0, 3.0)}, 1.5, 3.0, 3.0},
        PointCurveCase{"NotClamped", {cp(0.0, -1.0), cp(1.0, 3.0)}, 0.5, 1.0, 1.0},
        PointCurveCase{"NarrowSegment", {cp(0.0, 0.0), cp(0.3, 1.0), cp(0.30005, 5.0), cp(1.0, 5.0)}, 0.30002,
                       1.0, 1.0},
        // With handles only the clamped form bends: x controls 1/3, 2/3 give the Bezier at u.
        PointCurveCase{"HandlesOnlyInClampedForm",
                       {cpHandles(0.0, 0.0, 0, 0, 1.0 / 3, 1.0), cpHandles(1.0, 0.0, -1.0 / 3, 1.0, 0, 0)}, 0.5, 0.0,
                       0.75},
        // A point whose time is not a number contains no x: the clamped form gives 0, the
        // straight form the last value.
        PointCurveCase{"NoSegmentContainsX", {cp(0.0, 0.2), cp(kNaN, 0.4), cp(1.0, 0.6)}, 0.5, 0.6, 0.0}),
    [](const auto& info) { return caseName(info.param.name); });

// ---- chop gap curve --------------------------------------------------------------------------

struct ChopGapCase
{
    const char* name;
    // Values are factors applied to the gap, not gaps in themselves.
    CCPointList cgp;
    double x;
    double want;
};

class ChopGap : public ::testing::TestWithParam<ChopGapCase>
{
};

TEST_P(ChopGap, Value)
{
    const auto& c = GetParam();
    NoteChop chop;
    // The fixed gap that the curve scales; a result of 0.2 means a factor of 1 or no usable curve.
    chop.gap = 0.2;
    chop.CGP = c.cgp;
    EXPECT_NEAR(chop.getCurveValueAt(c.x), c.want, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    CurveEval, ChopGap,
    ::testing::Values(ChopGapCase{"NoCurve", {}, 0.5, 0.2},
                      ChopGapCase{"OnePointIsNoCurve", {cp(0.0, 0.5)}, 0.5, 0.2},
                      ChopGapCase{"BeforeFirst", {cp(0.2, 0.5), cp(1.0, 1.0)}, 0.0, 0.1},
                      ChopGapCase{"AfterLast", {cp(0.0, 0.5), cp(0.8, 0.25)}, 1.0, 0.05},
                      ChopGapCase{"StraightLine", {cp(0.0, 0.5), cp(1.0, 1.0)}, 0.5, 0.15},
                      ChopGapCase{"HandlesIgnored",
                                  {cpHandles(0.0, 0.0, 0, 0, 0.3, 1.0), cpHandles(1.0, 1.0, -0.3, 1.0, 0, 0)}, 0.5,
                                  0.1},
                      ChopGapCase{"NarrowSegment", {cp(0.3, 0.25), cp(0.30005, 1.0), cp(1.0, 1.0)}, 0.30002, 0.05},
                      ChopGapCase{"FactorClampedHigh", {cp(0.0, 3.0), cp(1.0, 3.0)}, 0.5, 0.2},
                      ChopGapCase{"FactorClampedLow", {cp(0.0, -3.0), cp(1.0, -3.0)}, 0.5, 0.0},
                      ChopGapCase{"NoSegmentContainsX", {cp(0.0, 0.5), cp(kNaN, 0.5), cp(1.0, 0.5)}, 0.5, 0.2}),
    [](const auto& info) { return caseName(info.param.name); });

// ---- flatness ------------------------------------------------------------------------------

struct FlatCase
{
    const char* name;
    PitchPointList points;
    std::vector<NoteLfo> regions;
    // The span runs from a to b, and tol is the largest distance in value that a point may have
    // from the straight line.
    double a, b, tol;
    bool want;
};

NoteLfo pitchRegion(double t0, double t1, bool rendered)
{
    NoteLfo r;
    r.t0 = t0;
    r.t1 = t1;
    // The curve is constant, so when such a region makes the answer false, the reason is the
    // overlap and not the region's shape.
    if (rendered)
        r.GP = {cp(t0, 1.0), cp(t1, 1.0)};
    return r;
}

class PitchFlatness : public ::testing::TestWithParam<FlatCase>
{
};

TEST_P(PitchFlatness, Answer)
{
    const auto& c = GetParam();
    EXPECT_EQ(isPitchCurveFlatBetween(c.points, c.regions, c.a, c.b, c.tol), c.want);
}

// The line from (0, 0) to (1, 2) passes 1.0 at the middle, so a point at 1.5 is off by 0.5: not
// flat for 0.4, flat for 0.5, which makes the limit inclusive. Only handles that shape a segment
// within the span count, so the in handle of the point at a and the out handle of the point at b
// are ignored. A handle with only a time offset still counts as bent. A region that merely touches
// b does not overlap.
INSTANTIATE_TEST_SUITE_P(
    CurveEval, PitchFlatness,
    ::testing::Values(
        FlatCase{"NoPoints", {}, {}, 0.0, 1.0, 1e-6, true},
        FlatCase{"StraightThroughMiddle", {pp(0.0, 0.0), pp(0.5, 1.0), pp(1.0, 2.0)}, {}, 0.0, 1.0, 1e-6, true},
        FlatCase{"MiddleOffTheLine", {pp(0.0, 0.0), pp(0.5, 1.5), pp(1.0, 2.0)}, {}, 0.0, 1.0, 0.4, false},
        FlatCase{"MiddleWithinTolerance", {pp(0.0, 0.0), pp(0.5, 1.5), pp(1.0, 2.0)}, {}, 0.0, 1.0, 0.5, true},
        FlatCase{"PointsOutsideSpanOnlyNeedFlatHandles", {pp(0.0, 0.0), pp(0.5, 7.0), pp(1.0, 0.0)}, {}, 0.6, 0.9,
                 1e-6, true},
        FlatCase{"OutHandleAtStart", {ppHandles(0.0, 0.0, 0, 0, 0.1, 1.0), pp(1.0, 2.0)}, {}, 0.0, 1.0, 1e-6, false},
        FlatCase{"InHandleAtStartIsFine", {ppHandles(0.0, 0.0, 0, 1.0, 0, 0), pp(1.0, 2.0)}, {}, 0.0, 1.0, 1e-6,
                 true},
        FlatCase{"InHandleAtEnd", {pp(0.0, 0.0), ppHandles(1.0, 2.0, -0.1, 1.0, 0, 0)}, {}, 0.0, 1.0, 1e-6, false},
        FlatCase{"OutHandleAtEndIsFine", {pp(0.0, 0.0), ppHandles(1.0, 2.0, 0, 0, 0.1, 1.0)}, {}, 0.0, 1.0, 1e-6,
                 true},
        FlatCase{"TimeOnlyHandleInside", {pp(0.0, 0.0), ppHandles(0.5, 1.0, -0.1, 0, 0, 0), pp(1.0, 2.0)}, {}, 0.0,
                 1.0, 1e-6, false},
        FlatCase{"RenderedRegionOverlaps", {}, {pitchRegion(0.4, 0.6, true)}, 0.0, 0.5, 1e-6, false},
        FlatCase{"RenderedRegionTouchingIsNoOverlap", {}, {pitchRegion(0.5, 0.6, true)}, 0.0, 0.5, 1e-6, true},
        FlatCase{"UnrenderedRegionIgnored", {}, {pitchRegion(0.0, 1.0, false)}, 0.0, 1.0, 1e-6, true},
        FlatCase{"EmptySpan", {pp(0.0, 0.0), pp(1.0, 2.0)}, {}, 0.5, 0.5, 1e-6, true}),
    [](const auto& info) { return caseName(info.param.name); });

// ---- speed curve -----------------------------------------------------------------------------

CCPointList flat(double v) { return {cp(0.0, v), cp(1.0, v)}; }

TEST(CurveEval, SpeedCurveSampleCount)
{
    // The small count is given to an empty curve and to a two-point curve close to speed 1. Three
    // points at exactly 1.0, or a single one, still get 2048, so the number of points matters as
    // well as the values.
    const std::pair<CCPointList, int> cases[] = {
        {{}, 256},
        {{cp(0.0, 1.005), cp(1.0, 0.998)}, 256},
        {{cp(0.0, 1.0), cp(1.0, 2.0)}, 2048},
        {flat(0.5), 2048},
        {{cp(0.0, 1.0)}, 2048},
        {{cp(0.0, 1.0), cp(0.5, 1.0), cp(1.0, 1.0)}, 2048},
    };
    for (const auto& [curve, want] : cases)
        EXPECT_EQ(speedCurveSampleCount(curve), want) << curve.size() << " points";
}

struct SpeedCase
{
    const char* name;
    double cycles;
    // Selects how cycles is understood. With 1 it is the count before the curve and the result is
    // padded to a whole cycle; with 2 and 3 it is the count after the curve; with 0 or less it is
    // the count before the curve, without a pad.
    int anchor;
    CCPointList curve;
    // In each row effective equals base times average; the pad is reported separately and is not
    // included in it.
    double base, pad, effective, average;
};

class SpeedIntegrationTest : public ::testing::TestWithParam<SpeedCase>
{
};

TEST_P(SpeedIntegrationTest, Fields)
{
    const auto& c = GetParam();
    const SpeedIntegration r = integrateSpeedCurve(c.cycles, c.anchor, c.curve);
    EXPECT_NEAR(r.baseCycles, c.base, 1e-9);
    EXPECT_NEAR(r.phasePad, c.pad, 1e-9);
    EXPECT_NEAR(r.effectiveCycles, c.effective, 1e-9);
    EXPECT_NEAR(r.averageSpeed, c.average, 1e-9);
}

// At half speed 3 cycles become 1.5, so anchor 1 adds a pad of 0.5 to reach 2. With anchor 2 the 3
// is the wanted result, so the base becomes 3 / 0.5 = 6. Speeds are limited to 0.01..4: 10 counts
// as 4, and 0 counts as 0.01, which keeps the division finite and turns 50 cycles into 5000.
INSTANTIATE_TEST_SUITE_P(
    CurveEval, SpeedIntegrationTest,
    ::testing::Values(SpeedCase{"EmptyCurve", 4.0, 1, {}, 4.0, 0.0, 4.0, 1.0},
                      SpeedCase{"HalfSpeedPadsToWholeCycle", 3.0, 1, flat(0.5), 3.0, 0.5, 1.5, 0.5},
                      SpeedCase{"HalfSpeedTypedCountAfterCurve", 3.0, 2, flat(0.5), 6.0, 0.0, 3.0, 0.5},
                      SpeedCase{"AnchorZeroHasNoPad", 3.0, 0, flat(0.5), 3.0, 0.0, 1.5, 0.5},
                      SpeedCase{"NegativeAnchorLikeZero", 3.0, -4, flat(0.5), 3.0, 0.0, 1.5, 0.5},
                      SpeedCase{"WholeCyclesNeedNoPad", 1.5, 1, flat(2.0), 1.5, 0.0, 3.0, 2.0},
                      SpeedCase{"FastClampedToFour", 1.0, 1, flat(10.0), 1.0, 0.0, 4.0, 4.0},
                      SpeedCase{"SlowClampedToOneHundredth", 50.0, 3, flat(0.0), 5000.0, 0.0, 50.0, 0.01},
                      SpeedCase{"SymmetricRampAveragesToOne", 2.0, 1, {cp(0.0, 0.5), cp(1.0, 1.5)}, 2.0, 0.0, 2.0,
                                1.0}),
    [](const auto& info) { return caseName(info.param.name); });

// ---- no allocation ---------------------------------------------------------------------------

TEST(CurveEval, EvaluatorsDoNotAllocate)
{
    {
        // The counter really counts.
        test::AllocationCounter probeCounter;
        auto* probe = new std::vector<int>(16);
        delete probe;
        // A counter stuck at zero would let the final check pass without proving anything, so the
        // test stops here in that case. The inner block also ends this counter before the real one
        // starts.
        ASSERT_GT(probeCounter.count(), 0);
    }

    NoteData n;
    n.start = 1.0;
    n.len = 2.0;
    // Mixes handles, an inner point and a trailing point with org 1, so the loop goes through the
    // Bezier solve as well as the skipping of end points.
    n.PP = {ppHandles(0.0, 0.0, 0, 0, 0.1, 1.0), ppHandles(0.5, 2.0, -0.1, 0.5, 0.1, -0.5), pp(1.0, 2.0, 1)};
    n.PressP = {cpHandles(0.0, 0.2, 0, 0, 0.2, 0.3), cpHandles(1.0, 0.9, -0.2, 0.1, 0, 0)};
    n.SlideP = {cp(0.0, 0.5), cp(0.5, 0.8), cp(1.0, 0.5)};
    n.PanP = {cp(0.0, 0.4)};
    NoteLfo lfo;
    lfo.t0 = 0.6;
    lfo.t1 = 0.9;
    lfo.GP = {cp(0.6, 1.0), cp(0.75, 3.0), cp(0.9, 1.0)};
    n.LFO.push_back(lfo);
    ExprLfo expr;
    expr.type = 1;
    expr.t0 = 0.1;
    expr.t1 = 0.3;
    expr.EAP = {cp(0.1, 0.2), cp(0.3, 0.6)};
    n.ExprLFO.push_back(expr);
    n.chopSettings.CGP = {cp(0.0, 0.5), cp(1.0, 1.0)};
    CCAutomationLane lane;
    lane.points = {cpHandles(0.0, 0.0, 0, 0, 1.0, 0.5), cp(4.0, 1.0)};
    lane.lfos.push_back(laneRegion(1.0, 2.0, {cp(1.0, 0.3), cp(2.0, 0.7)}));
    const CCPointList speed = {cp(0.0, 0.5), cp(1.0, 2.0)};

    // Collects the results so that the calls have a visible use; the final check reads it.
    double sink = 0.0;
    // Must come after all the lists above, since filling them allocates and would be counted.
    test::AllocationCounter counter;
    for (int i = 0; i <= 64; ++i)
    {
        // Runs from 0.5 to 3.5 while the note spans 1.0 to 3.0, so the clamping at both ends is
        // exercised. Scaled by 1.3 for the lane, it reaches 4.55, past the last lane point at 4.0.
        const double beats = 0.5 + i * (3.0 / 64);
        const double phase = i / 64.0;
        sink += n.getPitchOffsetAtTime(beats) + n.getPressureAtTime(beats) + n.getSlideAtTime(beats) +
                n.getPanAtTime(beats) + n.getPitchOffsetAtPhase(phase) +
                n.getExpressionAtPhase(1, n.SlideP, phase) + lane.getValueAt(beats * 1.3) +
                n.chopSettings.getCurveValueAt(phase) + evaluatePointCurveAt(speed, phase) +
                evaluatePointCurveClamped(speed, phase);
    }
    // These two run once, but still inside the counted stretch, so they must not allocate either.
    sink += isPitchCurveFlatBetween(n.PP, n.LFO, 0.0, 0.5, 1e-3) ? 1.0 : 0.0;
    sink += integrateSpeedCurve(3.0, 1, speed).effectiveCycles;

    EXPECT_EQ(counter.count(), 0);
    // A single NaN from any call would carry through the sum, so one check covers all the results.
    EXPECT_FALSE(std::isnan(sink));
}

}  // namespace
}  // namespace tq
