/*
 * Pins down curve thinning at three levels: the Douglas-Peucker markers, simplifyCurvePoints on
 * whole note curves, and fitBezierSpan on a single span. The markers are compared with a plain
 * recursion over random point lists and then with small lists worked by hand. The simplifier tests
 * build a curve of known shape, reduce it with the options from musical() and check which points
 * are left. The merged-span test measures the written segments against the input with its own copy
 * of the fit limits, so a change to those limits has to be made in both places. Random inputs come
 * from fixed seeds, so a failing trial can be repeated.
 */
#include "voice/engine/CurveReducer.h"

#include "voice/CurveFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace tq
{
namespace
{

using namespace testcurves;

// The textbook recursive reducer, as the reference for the stack version.
void recursiveDP(const std::vector<CurveXY>& pts, int a, int b, double tol, DouglasPeuckerMode mode,
                 std::vector<std::uint8_t>& keep)
{
    // Neighbouring indices have no point between them, which ends the recursion. The end points
    // themselves are not marked here: the caller has to do that.
    if (b - a < 2)
        return;
    const double x0 = pts[a].first, y0 = pts[a].second;
    const double dx = pts[b].first - x0, dy = pts[b].second - y0;
    // Starting below zero lets the first inner point win even at distance 0, so the index is set
    // whenever the distances are numbers.
    double best = -1.0;
    int at = -1;
    for (int k = a + 1; k < b; ++k)
    {
        double d;
        if (mode.distance == ChordDistance::perpendicular)
        {
            // The cross product over the chord length gives the distance to the line through both
            // ends. It cannot be divided by a length near zero, so a closed chord uses the
            // distance to its first point instead.
            const double len = std::hypot(dx, dy);
            d = len < mode.degenerateChord ? std::hypot(pts[k].first - x0, pts[k].second - y0)
                                           : std::abs((pts[k].first - x0) * dy - (pts[k].second - y0) * dx) / len;
        }
        else
            d = std::abs(pts[k].second - (dx <= mode.degenerateChord ? y0 : y0 + dy * (pts[k].first - x0) / dx));
        // The strict comparison keeps the earliest of equally distant points. The stack version
        // has to break ties the same way, or the two sets differ.
        if (d > best)
            best = d, at = k;
    }
    // Also strict: a point exactly at the tolerance is dropped, and with it everything between a
    // and b.
    if (best > tol)
    {
        keep[at] = 1;
        recursiveDP(pts, a, at, tol, mode, keep);
        recursiveDP(pts, at, b, tol, mode, keep);
    }
}

TEST(DouglasPeucker, StackKeepsTheSameSetAsRecursion)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int trial = 0; trial < 60; ++trial)
    {
        // The generator yields values below 1, so n runs from 3 to 302 and there is at least one
        // inner point.
        const int n = 3 + static_cast<int>(u(rng) * 300);
        auto f = randomSmooth(rng);
        std::vector<CurveXY> pts;
        double x = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // Some repeated times, to exercise degenerate chords.
            x += u(rng) < 0.1 ? 0.0 : u(rng) * 0.01;
            pts.emplace_back(x, f(x) + (u(rng) - 0.5) * 0.1);
        }
        const double tol = 0.005 + 0.3 * u(rng);
        for (const bool vertical : { false, true })
        {
            // The perpendicular call takes no chord limit, so the reference brings its own 1e-12.
            // The vertical call is handed the same 1e-9 as the reference.
            const DouglasPeuckerMode mode { vertical ? ChordDistance::vertical : ChordDistance::perpendicular,
                                            vertical ? 1e-9 : 1e-12 };
            std::vector<std::uint8_t> keep;
            if (vertical)
                markDouglasPeuckerPointsVertical(pts, keep, tol, mode.degenerateChord);
            else
                markDouglasPeuckerPoints(pts, keep, tol);
            std::vector<std::uint8_t> expected(pts.size(), 0);
            // The recursion marks inner points only, so the two ends are set beforehand.
            expected.front() = expected.back() = 1;
            recursiveDP(pts, 0, n - 1, tol, mode, expected);
            ASSERT_EQ(keep, expected) << "trial " << trial << (vertical ? " vertical" : " perpendicular");
        }
    }
}

TEST(DouglasPeucker, SmallAndDegenerateLists)
{
    // The leftover entry shows that the marker resizes the list it is given: an empty input must
    // leave it empty.
    std::vector<std::uint8_t> keep { 9 };
    markDouglasPeuckerPoints({}, keep, 0.1);
    EXPECT_TRUE(keep.empty());
    markDouglasPeuckerPoints({ { 0.0, 1.0 } }, keep, 0.1);
    EXPECT_EQ(keep, (std::vector<std::uint8_t> { 1 }));
    markDouglasPeuckerPoints({ { 0.0, 1.0 }, { 1.0, 5.0 } }, keep, 0.1);
    EXPECT_EQ(keep, (std::vector<std::uint8_t> { 1, 1 }));
    // Collinear: ends only.
    markDouglasPeuckerPoints({ { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } }, keep, 1e-9);
    EXPECT_EQ(keep, (std::vector<std::uint8_t> { 1, 0, 0, 1 }));
    // A closed chord measures from its first point; the farthest point wins, the first on ties.
    markDouglasPeuckerPoints({ { 0, 0 }, { 0.1, 0.1 }, { 0, 0.5 }, { 0, 0.5 }, { 0, 0 } }, keep, 0.45);
    // The distances from (0, 0) are 0.14, 0.5 and 0.5, so index 2 is taken as the first above
    // 0.45. Against the two new chords, points 1 and 3 lie 0.1 and 0 away and are dropped.
    EXPECT_EQ(keep, (std::vector<std::uint8_t> { 1, 0, 1, 0, 1 }));
    // Vertical: a point exactly at the tolerance stays out.
    markDouglasPeuckerPointsVertical({ { 0, 0 }, { 1, 0.25 }, { 2, 0 } }, keep, 0.25, 1e-9);
    EXPECT_EQ(keep, (std::vector<std::uint8_t> { 1, 0, 1 }));
}

// Curve times run from 0 to 1 over the note while these limits are in beats. With the default 4
// beats, the 0.25-beat grid is a step of 0.0625 in curve time and the 0.1-beat shortest hold is
// 0.025.
CurveSimplifyOptions musical(double len = 4.0)
{
    CurveSimplifyOptions o;
    o.plateauTolerance = 0.07;
    o.minPlateauBeats = 0.1;
    o.extremumTolerance = 0.2;
    o.lineTolerance = 0.025;
    o.gridBeats = 0.25;
    o.minSegmentBeats = 0.04;
    o.gridSnapBeats = 0.045;
    o.noteStartBeats = 0.0;
    o.noteLengthBeats = len;
    o.lineFirstDelta = 0.3;
    return o;
}

TEST(SimplifyCurvePoints, TwoPointsAndStraightLines)
{
    const PitchPointList two { pp(0.0, 0.0), pp(1.0, 3.0) };
    const auto out = simplifyCurvePoints(two, musical());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].p, 3.0);

    const auto line = simplifyCurvePoints(sampled(200, [](double t) { return -1.0 + 3.0 * t; }), musical());
    ASSERT_EQ(line.size(), 2u);
    EXPECT_DOUBLE_EQ(line.front().p, -1.0);
    EXPECT_DOUBLE_EQ(line.back().p, 2.0);
    EXPECT_FALSE(line.front().hasHandles());
}

TEST(SimplifyCurvePoints, ScoopIntoAHoldBecomesTheHold)
{
    // A 0.04-beat scoop from -0.4 into a hold at 0.02 across a 4-beat note, then a rise to 2.
    const auto curve = sampled(401, [](double t) {
        const double beat = t * 4.0;
        // The scoop lasts 0.04 beat, less than the shortest hold of 0.1, and reaches the hold
        // level exactly where it ends.
        if (beat < 0.04)
            return -0.4 + 0.42 * beat / 0.04;
        if (beat < 2.0)
            return 0.02;
        return 0.02 + std::min(1.0, (beat - 2.0) / 0.5) * 1.98;
    });
    const auto out = simplifyCurvePoints(curve, musical());
    ASSERT_GE(out.size(), 3u);
    // The hold runs from the first point at its mean level, without handles, to where the rise starts.
    EXPECT_EQ(out[0].t, 0.0);
    EXPECT_NEAR(out[0].p, 0.02, 1e-3);
    EXPECT_FALSE(out[0].hasHandles());
    // Exact equality, because both ends of a hold must carry one level; the slightest difference
    // would tilt it.
    EXPECT_EQ(out[1].p, out[0].p);
    EXPECT_GE(out[1].t, 0.5);
    // The rise starts at 0.5 and climbs 3.96 per beat, so it leaves the 0.07 plateau tolerance
    // after about 0.018 beat, or 0.0044 in curve time. The bound leaves room for that.
    EXPECT_LE(out[1].t, 0.51);
    EXPECT_EQ(out[1].hix, 0.0);
    EXPECT_EQ(out[1].hiy, 0.0);
    EXPECT_NEAR(out.back().p, 2.0, 1e-3);  // the top is a hold too
}

TEST(SimplifyCurvePoints, ShelfInsideAGlideIsNotAHold)
{
    // Rising glide 0 -> 1 with a 0.2-beat shelf in its middle (4-beat note, points every 0.01 beat).
    const auto curve = sampled(401, [](double t) {
        const double beat = t * 4.0;
        if (beat < 1.9)
            return 0.5 * beat / 1.9;
        // The shelf is twice as long as the shortest hold, so its length alone does not rule it
        // out; the glide on both sides has to.
        if (beat < 2.1)
            return 0.5;
        return std::min(1.0, 0.5 + 0.5 * (beat - 2.1) / 1.9);
    });
    const auto out = simplifyCurvePoints(curve, musical());
    for (const auto& p : out)
    {
        if (p.t > 0.01 && p.t < 0.99)
        {
            // The comparison is exact, so an input point of the shelf kept as it was would fail
            // here too.
            EXPECT_NE(p.p, 0.5) << "no hold level written at " << p.t;
        }
    }
}

TEST(SimplifyCurvePoints, NothingBetweenTwoHoldsOfOneLevel)
{
    // Hold at 0, a 0.05-beat step up by 0.15 (too short to hold, too small to keep), hold at 0.
    const auto curve = sampled(401, [](double t) {
        const double beat = t * 4.0;
        // The step of 0.15 is above the plateau tolerance of 0.07, so it does interrupt the hold,
        // but it is below the extremum tolerance of 0.2.
        return (beat > 1.945 && beat < 1.995) ? 0.15 : 0.0;
    });
    const auto out = simplifyCurvePoints(curve, musical());
    ASSERT_GE(out.size(), 2u);
    for (const auto& p : out)
    {
        // Exactly zero: the step may neither leave a point behind nor shift the mean level of a
        // hold beside it.
        EXPECT_EQ(p.p, 0.0) << "point at " << p.t;
    }
}

TEST(SimplifyCurvePoints, PeaksSurviveAndLandmarksKeepTheirTimes)
{
    // A smooth hump peaking at 1 beat of a 4-beat note, sampled off the grid.
    PitchPointList curve;
    for (int i = 0; i <= 400; ++i)
    {
        // The offset of 0.3 keeps the samples off the multiples of 0.25 beat, so a point written
        // at a grid time itself would match no input time below.
        const double t = (i + 0.3) / 401.0;
        curve.push_back(pp(t, std::exp(-std::pow((t * 4.0 - 1.0) / 0.3, 2.0))));
    }
    const auto out = simplifyCurvePoints(curve, musical());
    EXPECT_NEAR(evaluatePitchCurve(out, 0.25), 1.0, 0.05);
    EXPECT_LT(out.size(), 40u);
    for (const auto& p : out)
    {
        const bool fromInput = std::any_of(curve.begin(), curve.end(), [&p](const PitchPoint& q) { return q.t == p.t; });
        EXPECT_TRUE(fromInput) << "moved point at " << p.t;
    }
}

TEST(SimplifyCurvePoints, BadInputComesBackUnchanged)
{
    PitchPointList nanCurve = sampled(50, [](double t) { return t; });
    nanCurve[20].p = std::nan("");
    // Without the NaN this straight line would shrink to its two ends, so a count of 50 shows that
    // the reduction was not applied.
    EXPECT_EQ(simplifyCurvePoints(nanCurve, musical()).size(), 50u);
    PitchPointList unsorted = sampled(50, [](double t) { return t * t; });
    // Whole points are swapped, so only the order of times is broken; the values still belong to
    // their times.
    std::swap(unsorted[10], unsorted[30]);
    EXPECT_EQ(simplifyCurvePoints(unsorted, musical()).size(), 50u);
}

// Every Bezier segment the reducer writes stays within the fit's limits against the input.
TEST(SimplifyCurvePoints, MergedSpansMeetTheFitLimits)
{
    std::mt19937 rng(5);
    int curvedSpans = 0;
    for (int trial = 0; trial < 40; ++trial)
    {
        auto f = randomSmooth(rng, 1.5);
        const auto curve = sampled(300, f);
        CurveSimplifyOptions o = musical();
        o.plateauTolerance = 1e-9;  // no holds: every end value is the input value
        o.extremumTolerance = 100.0;
        o.gridBeats = 0.0;
        // With a line tolerance of 0.025 this is max(0.035, 0.02) = 0.035, which makes the peak
        // limit below 0.0875.
        const double fitTol = std::max(1.4 * o.lineTolerance, 0.02);
        const auto out = simplifyCurvePoints(curve, o);
        for (std::size_t i = 0; i + 1 < out.size(); ++i)
        {
            // A segment with no handle at either end is a straight line and is not held to the
            // Bezier limits.
            if (out[i].hox == 0.0 && out[i].hoy == 0.0 && out[i + 1].hix == 0.0 && out[i + 1].hiy == 0.0)
                continue;
            ++curvedSpans;
            double ss = 0.0, robust = 0.0, prev = 0.0;
            int count = 0;
            for (const auto& q : curve)
            {
                if (q.t < out[i].t || q.t > out[i + 1].t)
                    continue;
                const double r = std::abs(evaluatePitchCurve(out, q.t) - q.p);
                ss += r * r;
                // Takes the smaller of two neighbouring errors, so a lone outlier does not count:
                // 0.01, 0.2, 0.01 gives 0.01, while 0.01, 0.2, 0.15 gives 0.15.
                robust = std::max(robust, std::min(r, prev));
                prev = r;
                ++count;
            }
            ASSERT_GT(count, 3);
            EXPECT_LE(std::sqrt(ss / count), fitTol + 1e-6) << "trial " << trial << " span " << i;
            EXPECT_LE(robust, 2.5 * fitTol + 1e-6) << "trial " << trial << " span " << i;
        }
    }
    // Guards against an empty pass: if the reducer wrote straight lines only, the checks above
    // would not run.
    EXPECT_GT(curvedSpans, 20);
}

TEST(FitBezierSpan, RejectsShortAndFlatSpans)
{
    CurveSimplifyWork w;
    w.reset(5);
    for (int i = 0; i < 5; ++i)
        w.t[i] = i * 0.1, w.v[i] = i * 0.05;
    BezierSpanFit fit;
    const CurveSimplifyOptions o;
    // Both indices are inclusive, so 0 to 2 is three points. The value 1e9 stands for a refused
    // span, which loses to any real error.
    EXPECT_EQ(fitBezierSpan(w, o, 0.02, 0, 2, fit), 1e9);  // fewer than four points
    EXPECT_LT(fitBezierSpan(w, o, 0.02, 0, 4, fit), 1e-12);  // a straight line: no handles
    EXPECT_FALSE(fit.outSet || fit.inSet);
    // Must come after the handle checks, which read the result of the straight-line fit.
    w.t[4] = w.t[0];
    EXPECT_EQ(fitBezierSpan(w, o, 0.02, 0, 4, fit), 1e9);  // no time span
}

}  // namespace
}  // namespace tq
