// The thick-curve outlines as functions of sample arrays: sampling, disc envelope with tips,
// shading bands and the width-following polyline.

#include "pianoroll/paint/notes/RollCurveRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq::test
{
namespace
{

// A flat line at y over [x0, x1], sampled finely, with the given half thickness.
CurveColumns flatColumns (float x0, float x1, float y, float half, int columns)
{
    CurveColumns c;
    c.reset (x0, x1, columns);
    for (int i = 0; i <= 4 * columns; ++i)
        c.add (x0 + (x1 - x0) * static_cast<float> (i) / static_cast<float> (4 * columns), y, half);
    return c;
}

TEST (RollCurveRender, SamplingFollowsCycleWidthAndRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float cw, range, cycle; int columns, oversampling; };
    const Case cases[] = {
        { 100.0f, 100.0f, inf, 50, 1 },      // no LFO, few points: 2 px columns, no oversampling
        { 100.0f, 100.0f, 6.0f, 100, 3 },    // 6 px cycles: 1 px columns, limit ceil(16 / 6)
        { 100.0f, 100.0f, 0.5f, 100, 8 },    // tiny cycles: oversampling capped at 8
        { 20000.0f, 20000.0f, 1.0f, 6000, 2 },  // columns capped; 12000 / 6000
        { 100.0f, 3.0f, 1.0f, 2, 1 },        // a range under 4 px: u 2, no oversampling
        { 0.0f, 0.0f, inf, 2, 1 },           // nothing wide: still two columns
    };
    for (const auto& c : cases)
    {
        const auto s = envelopeSampling (c.cw, c.range, c.cycle);
        SCOPED_TRACE (::testing::Message() << c.cw << " " << c.range << " " << c.cycle);
        EXPECT_EQ (s.columns, c.columns);
        EXPECT_EQ (s.oversampling, c.oversampling);
    }
    EXPECT_FLOAT_EQ (envelopeCycleWidth (100.0f, 7.0f, 40), 7.0f);      // an LFO cycle wins
    EXPECT_FLOAT_EQ (envelopeCycleWidth (100.0f, 0.0f, 40), 10.0f);     // four times cw over points
    EXPECT_TRUE (std::isinf (envelopeCycleWidth (100.0f, 0.0f, 1)));
}

TEST (RollCurveRender, FlatEnvelopeIsABandWithRoundedTipsOnlyAtRealEnds)
{
    const auto cols = flatColumns (10.0f, 110.0f, 50.0f, 5.0f, 100);
    EnvelopeEdges e;
    envelopeEdges (cols, true, true, 5.0f, e);
    ASSERT_EQ (e.size(), 102);  // start, every column centre, end
    EXPECT_FLOAT_EQ (e.x.front(), 10.0f);
    EXPECT_FLOAT_EQ (e.x.back(), 110.0f);
    EXPECT_NEAR (e.top[50], 45.0f, 1e-3f);
    EXPECT_NEAR (e.bottom[50], 55.0f, 1e-3f);
    // At the ends the half thickness is pulled to 0.45 of itself.
    EXPECT_NEAR (e.top.front(), 50.0f - 0.45f * 5.0f, 0.05f);
    EXPECT_NEAR (e.bottom.back(), 50.0f + 0.45f * 5.0f, 0.05f);
    // Past the tip span nothing is pulled.
    EXPECT_NEAR (e.top[10], 45.0f, 1e-3f);

    // A cut end (the view) keeps the full thickness.
    envelopeEdges (cols, false, true, 5.0f, e);
    EXPECT_NEAR (e.top.front(), 45.0f, 0.05f);
    EXPECT_NEAR (e.top.back(), 50.0f - 0.45f * 5.0f, 0.05f);

    const auto path = envelopePath (e);
    EXPECT_TRUE (path.contains (60.0f, 50.0f));
    EXPECT_FALSE (path.contains (60.0f, 44.0f));
    EXPECT_FALSE (path.contains (60.0f, 56.0f));
}

TEST (RollCurveRender, DiscsReachNeighbouringColumnsSoSpikesStayThick)
{
    auto cols = flatColumns (0.0f, 100.0f, 50.0f, 4.0f, 100);
    cols.add (50.2f, 20.0f, 4.0f);  // one sharp corner far above the line
    EnvelopeEdges e;
    envelopeEdges (cols, true, true, 4.0f, e);
    const auto path = envelopePath (e);
    EXPECT_TRUE (path.contains (50.5f, 18.0f));   // over the corner, inside its disc
    EXPECT_TRUE (path.contains (52.5f, 21.0f));   // a neighbouring column sees the disc too
    EXPECT_FALSE (path.contains (58.0f, 21.0f));  // out of the disc's reach
}

TEST (RollCurveRender, BandsMoveInwardByWidthOrAShareOfTheThickness)
{
    const auto cols = flatColumns (0.0f, 100.0f, 50.0f, 5.0f, 50);
    EnvelopeEdges e;
    envelopeEdges (cols, false, false, 1.0f, e);
    struct Case { bool top; float width, fraction, from, to; };
    const Case cases[] = {
        { true, 3.0f, 0.5f, 45.0f, 48.0f },    // the width
        { true, 20.0f, 0.5f, 45.0f, 50.0f },   // half the 10 px thickness
        { false, 2.0f, 0.35f, 53.0f, 55.0f },
        { false, 20.0f, 0.35f, 51.5f, 55.0f },
    };
    for (const auto& c : cases)
    {
        const auto b = envelopeBandPath (e, c.top, c.width, c.fraction).getBounds();
        SCOPED_TRACE (::testing::Message() << c.top << " " << c.width);
        EXPECT_NEAR (b.getY(), c.from, 0.15f);  // the range ends sit a little inside the discs
        EXPECT_NEAR (b.getBottom(), c.to, 0.15f);
    }
    EXPECT_TRUE (envelopeBandPath (e, true, 0.0f, 0.5f).isEmpty());
    EXPECT_TRUE (envelopeBandPath ({}, true, 3.0f, 0.5f).isEmpty());
}

TEST (RollCurveRender, PolylineOutlineFollowsThicknessAndHasRoundCaps)
{
    std::vector<float> xs, ys, th;
    for (int i = 0; i <= 20; ++i)
    {
        xs.push_back (10.0f + 5.0f * static_cast<float> (i));
        ys.push_back (50.0f);
        th.push_back (2.0f + 0.9f * static_cast<float> (i));  // 2 px at the left, 20 px at the right
    }
    const auto path = polylineWidthPath (xs, ys, th);
    ASSERT_FALSE (path.isEmpty());
    EXPECT_TRUE (path.contains (105.0f, 41.0f));  // thick end
    EXPECT_FALSE (path.contains (15.0f, 46.0f));  // thin start
    EXPECT_TRUE (path.contains (15.0f, 50.0f));
    // Round caps bulge past the end points, by up to three quarters of their 1.3333 x half-thickness handles.
    EXPECT_TRUE (path.contains (117.0f, 50.0f));
    EXPECT_FALSE (path.contains (121.0f, 50.0f));
    EXPECT_TRUE (path.contains (9.5f, 50.0f));

    // A sharp bend sampled densely keeps the band's width along both legs.
    std::vector<float> bx, by, bt;
    for (int i = 0; i <= 40; ++i)
    {
        bx.push_back (2.5f * static_cast<float> (i));
        by.push_back (std::abs (50.0f - 2.5f * static_cast<float> (i)));
        bt.push_back (8.0f);
    }
    const auto bent = polylineWidthPath (bx, by, bt);
    EXPECT_TRUE (bent.contains (25.0f, 25.0f));
    EXPECT_TRUE (bent.contains (27.0f, 25.0f));  // 2 px across the leg
    EXPECT_FALSE (bent.contains (32.0f, 25.0f));
    EXPECT_FALSE (bent.contains (50.0f, 30.0f));
}

TEST (RollCurveRender, BadInputGivesEmptyOutlines)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (polylineWidthPath ({ 1.0f }, { 1.0f }, { 1.0f }).isEmpty());
    EXPECT_TRUE (polylineWidthPath ({ 1.0f, nan }, { 1.0f, 2.0f }, { 1.0f, 1.0f }).isEmpty());
    EXPECT_TRUE (polylineWidthPath ({}, {}, {}).isEmpty());

    CurveColumns c;
    c.reset (0.0f, 10.0f, 4);
    c.add (nan, 1.0f, 1.0f);
    c.add (20.0f, 1.0f, 1.0f);  // outside the range
    EnvelopeEdges e;
    envelopeEdges (c, true, true, 1.0f, e);
    EXPECT_EQ (e.size(), 0);
    EXPECT_TRUE (envelopePath (e).isEmpty());

    c.reset (5.0f, 5.0f, 4);  // an empty range
    c.add (5.0f, 1.0f, 1.0f);
    envelopeEdges (c, true, true, 1.0f, e);
    EXPECT_EQ (e.size(), 0);
}

} // namespace
} // namespace tq::test
