/*
 * Tests two curve operations: adding a point to a curve without changing how it reads, and
 * expanding an LFO region into plain curve points. The split tests compare a curve before and
 * after on random lists and on small fixed ones. The expansion tests start from one triangle
 * region, change a few of its fields, and compare the points with values worked out by hand or
 * with a second expansion.
 */
#include "voice/engine/CurvePoints.h"
#include "voice/engine/LfoExpansion.h"

#include "voice/CurveFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace tq
{
namespace
{

using namespace testcurves;

template <typename Point>
void expectSplitKeepsCurve(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int trial = 0; trial < 50; ++trial)
    {
        // The trials go through list lengths of 3 to 8 points.
        const auto original = randomBezierList<Point>(rng, 3 + trial % 6);
        SharedVector<Point> split = original;
        // x lies between the first and last point, so the split has to succeed and return an
        // index.
        const double x = original.front().t + u(rng) * (original.back().t - original.front().t);
        const int at = CurvePoints::splitAt(split, x);
        ASSERT_GE(at, 0);
        EXPECT_NEAR(split[static_cast<std::size_t>(at)].t, x, 1e-6);
        for (int k = 0; k <= 400; ++k)
        {
            const double t = original.front().t + (original.back().t - original.front().t) * k / 400.0;
            ASSERT_NEAR(evaluatePitchCurve(split, t), evaluatePitchCurve(original, t), 2e-3)
                << "trial " << trial << " split at " << x << " read at " << t;
        }
    }
}

TEST(CurvePointsSplit, LeavesTheEvaluatedCurveUnchanged)
{
    expectSplitKeepsCurve<PitchPoint>(3);
    expectSplitKeepsCurve<CCPoint>(4);
}

TEST(CurvePointsSplit, ExistingPointsAndOutsideTimes)
{
    CCPointList list { cc(0.0, 0.0), cc(0.5, 1.0), cc(1.0, 0.0) };
    // A time within 4e-7 of a point counts as that point: its index comes back and nothing is
    // inserted.
    EXPECT_EQ(CurvePoints::splitAt(list, 0.5000004), 1);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(CurvePoints::splitAt(list, -0.1), -1);
    EXPECT_EQ(CurvePoints::splitAt(list, 1.2), -1);
    EXPECT_EQ(CurvePoints::splitAt(list, std::nan("")), -1);
    EXPECT_EQ(list.size(), 3u);
    // A straight segment gets the linear value and no handles.
    EXPECT_EQ(CurvePoints::splitAt(list, 0.25), 1);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_DOUBLE_EQ(list[1].v, 0.5);
    EXPECT_FALSE(list[1].hasHandles());
    CCPointList one { cc(0.3, 1.0) };
    // A single point has no segment that could be split.
    EXPECT_EQ(CurvePoints::splitAt(one, 0.5), -1);
}

// Four cycles of 0.15 each between 0.2 and 0.8, around a level of 1 with a depth of 0.5. The shape
// peaks at a quarter of the cycle and bottoms out at three quarters, so values run from 0.5 to
// 1.5.
NoteLfo triangleRegion()
{
    NoteLfo r;
    r.t0 = 0.2, r.t1 = 0.8, r.p0 = r.p1 = 1.0;
    r.cy = 4.0, r.dp = 0.5, r.sa = 0, r.perp = false;
    r.SP = { cc(0.0, 0.0), cc(0.25, 1.0), cc(0.75, -1.0), cc(1.0, 0.0) };
    return r;
}

TEST(LfoExpansion, RegionsThatProduceNothing)
{
    struct Case
    {
        double cy, dp, t0, t1;
        bool emptyShape;
    };
    // Each row spoils one thing: too few cycles, too little depth, no length, no shape, and a
    // cycle count that is not a number.
    const Case cases[] = { { 0.04, 0.5, 0.2, 0.8, false }, { 4.0, 0.0005, 0.2, 0.8, false },
                           { 4.0, 0.5, 0.5, 0.5, false },  { 4.0, 0.5, 0.2, 0.8, true },
                           { std::nan(""), 0.5, 0.2, 0.8, false } };
    for (const auto& c : cases)
    {
        NoteLfo r = triangleRegion();
        r.cy = c.cy, r.dp = c.dp, r.t0 = c.t0, r.t1 = c.t1;
        if (c.emptyShape)
            r.SP.clear();
        EXPECT_TRUE(expandLfoSegmentToPoints(r).empty()) << c.cy << " " << c.dp << " " << c.t0;
    }
}

TEST(LfoExpansion, TriangleCyclesMergeTheirEnds)
{
    const auto pts = expandLfoSegmentToPoints(triangleRegion());
    // Four cycles of four points make 16, and at the three joins the end of one cycle and the
    // start of the next become one point, leaving 13.
    ASSERT_EQ(pts.size(), 13u);
    const double expected[4] = { 1.0, 1.5, 0.5, 1.0 };
    for (std::size_t i = 0; i < pts.size(); ++i)
    {
        // After the first point the values repeat as 1.5, 0.5, 1.0. Index 4, for example, gives (4
        // - 1) % 3 + 1 = 1, so 1.5.
        const double want = i == 0 ? 1.0 : expected[(i - 1) % 3 + 1];
        EXPECT_NEAR(pts[i].v, want, 1e-9) << i;
    }
    EXPECT_NEAR(pts.front().t, 0.2, 1e-12);
    EXPECT_NEAR(pts.back().t, 0.8, 1e-9);
    // The first peak comes a quarter into the first of four cycles, a sixteenth of the length: 0.2
    // + 0.0375.
    EXPECT_NEAR(pts[1].t, 0.2 + 0.6 / 16.0, 1e-6);
}

TEST(LfoExpansion, WholeCycleEndStartsPartWay)
{
    NoteLfo r = triangleRegion();
    r.sa = 1;
    // To finish on a whole cycle, 3.4 cycles have to start at phase 4 - 3.4 = 0.6.
    r.cy = 3.4;  // no speed envelope: mean speed 1
    const auto pts = expandLfoSegmentToPoints(r);
    ASSERT_GE(pts.size(), 3u);
    // Phase 0.6 of the triangle is -0.4 of the depth; the last point ends the fourth cycle.
    EXPECT_NEAR(pts.front().v, 1.0 - 0.4 * 0.5, 1e-9);
    EXPECT_NEAR(pts.front().t, 0.2, 1e-9);
    EXPECT_NEAR(pts.back().v, 1.0, 1e-9);
    EXPECT_NEAR(pts.back().t, 0.8, 1e-6);
}

TEST(LfoExpansion, RidesOnTheBaseCurve)
{
    NoteLfo r = triangleRegion();
    // Climbs from 1 at the region's start to 3 at its end. The region's own level is 1, so the two
    // expansions should differ by the rise less 1.
    const LfoBaseCurve rise = [](double t) { return 1.0 + 2.0 * (t - 0.2) / 0.6; };
    const auto pts = expandLfoSegmentToPoints(r, rise);
    const auto flat = expandLfoSegmentToPoints(r);
    ASSERT_EQ(pts.size(), flat.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
    {
        EXPECT_NEAR(pts[i].v - flat[i].v, rise(pts[i].t) - 1.0, 1e-9);
        // Handles reach over the rise too.
        EXPECT_NEAR(pts[i].hoy - flat[i].hoy, 2.0 * pts[i].hox / 0.6, 1e-9);
    }
}

TEST(LfoExpansion, PerpendicularOnAFlatCentreIsUnchanged)
{
    NoteLfo r = triangleRegion();
    r.SP = { cc(0.0, 0.0), cc(0.25, 1.0), cc(0.75, -1.0), cc(1.0, 0.0) };
    // The peak gets handles so that the perpendicular mode has something to turn. Across a level
    // centre the perpendicular points straight up, so neither points nor handles may move.
    r.SP[1].hix = -0.1, r.SP[1].hox = 0.1;
    const auto plain = expandLfoSegmentToPoints(r);
    r.perp = true;
    const auto rotated = expandLfoSegmentToPoints(r);
    ASSERT_EQ(plain.size(), rotated.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        EXPECT_NEAR(plain[i].t, rotated[i].t, 1e-12);
        EXPECT_NEAR(plain[i].v, rotated[i].v, 1e-12);
        EXPECT_NEAR(plain[i].hox, rotated[i].hox, 1e-12);
    }
}

TEST(LfoExpansion, ChangingSpeedKeepsHandlesInsideTheirGaps)
{
    NoteLfo r = triangleRegion();
    // Five shape points with merged ends make four steps per cycle, so pts[0] to pts[4] span the
    // first cycle and the last five points span the last one.
    r.SP = { cc(0.0, 0.0), cc(0.25, 1.0), cc(0.5, 0.0), cc(0.75, -1.0), cc(1.0, 0.0) };
    for (auto& q : r.SP)
        q.hix = -0.2, q.hox = 0.2;  // reaching past the neighbours on purpose
    r.EP = { cc(0.0, 1.6), cc(1.0, 0.4) };
    const auto pts = expandLfoSegmentToPoints(r);
    ASSERT_GT(pts.size(), 10u);
    for (std::size_t i = 0; i < pts.size(); ++i)
    {
        if (i + 1 < pts.size())
        {
            EXPECT_GT(pts[i + 1].t, pts[i].t);
            // With each handle held to half its gap, two facing handles meet at most in the middle
            // and time cannot run backwards along the curve.
            EXPECT_LE(pts[i].hox, (pts[i + 1].t - pts[i].t) * 0.5 + 1e-12) << i;
        }
        if (i > 0)
        {
            EXPECT_LE(-pts[i].hix, (pts[i].t - pts[i - 1].t) * 0.5 + 1e-12) << i;
        }
    }
    // Faster at the start: the first cycle is shorter than the last.
    EXPECT_LT(pts[4].t - pts[0].t, pts.back().t - pts[pts.size() - 5].t);
}

}  // namespace
}  // namespace tq
