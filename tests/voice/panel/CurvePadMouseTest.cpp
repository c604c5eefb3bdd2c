// The curve pad driven by synthetic mouse events on pads of two sizes (one with axis margins):
// after each edit the points, the bound list and the 33 samples handed on are checked. Also the
// pixel mapping and hit tests as tables, and the level timer.

#include "WidgetTestSupport.h"

#include "voice/panel/CurvePad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

using test::widgetMouse;

struct PadSize
{
    int width, height;
    bool axes;
};

// Runs each test on both pad sizes. The pad edits its points and writes them to bound, while its
// callback keeps the latest samples in received and counts the calls in publishes; expectPublished
// compares all three.
class CurvePadMouse : public ::testing::TestWithParam<PadSize>
{
protected:
    // The first bind meets an empty list, which the pad fills without publishing, so publishes is
    // still 0 when a test starts.
    void SetUp() override
    {
        pad.setBounds (0, 0, GetParam().width, GetParam().height);
        pad.showAxes = GetParam().axes;
        pad.onCurveChanged = [this] (const float* s, int count) {
            received.assign (s, s + count);
            ++publishes;
        };
        pad.bindPoints (&bound);
    }

    // Tests give positions in curve units from 0 to 1 and convert them here, so the same numbers
    // work for both sizes, with or without axis margins.
    juce::Point<float> at (float x, float y) const { return pad.toPixel (x, y); }

    // Rebinding makes the pad read the new list, and a filled list is published at once. A test
    // that counts publishes must therefore take its starting count after this call.
    void setCurve (PadPointList points)
    {
        bound = std::move (points);
        pad.bindPoints (&bound);
    }

    // The pad's points, its bound list and what it handed on agree.
    void expectPublished (const char* what)
    {
        // The sizes must match before the loop indexes both lists. A failed ASSERT here leaves
        // only this helper, and the calling test goes on.
        ASSERT_EQ (bound.size(), pad.points.size()) << what;
        for (size_t i = 0; i < bound.size(); ++i)
        {
            EXPECT_EQ (bound[i].x, pad.points[i].x) << what;
            EXPECT_EQ (bound[i].y, pad.points[i].y) << what;
            EXPECT_EQ (bound[i].bend, pad.points[i].bend) << what;
        }
        float expected[kPadCurveSamples];
        // The expected samples are computed afresh from the current points, so an edit that
        // changed the points without publishing them shows up as stale data in received.
        samplePadCurve (pad.points, expected);
        ASSERT_EQ (received.size(), static_cast<size_t> (kPadCurveSamples)) << what;
        for (int k = 0; k < kPadCurveSamples; ++k)
            EXPECT_FLOAT_EQ (received[static_cast<size_t> (k)], expected[k]) << what << " sample " << k;
    }

    // Declared before the pad, so JUCE is initialised before the component is built and shut down
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    CurvePad pad;
    PadPointList bound;
    std::vector<float> received;
    int publishes = 0;
};

TEST_P (CurvePadMouse, InteriorDragsSnapToEighthsOrStayFree)
{
    struct Case
    {
        bool snap;
        float toX, expectedX;
    };
    // The grid step is 1/8: 0.59 x 8 = 4.72 rounds to 5, or 0.625, while 0.56 x 8 = 4.48 rounds to
    // 4, or 0.5. 0.5625 lies exactly half-way.
    const Case cases[] = {
        { true, 0.59f, 0.625f },
        { true, 0.5625f, 0.625f },  // halves go up, away from zero
        { true, 0.56f, 0.5f },
        { false, 0.59f, 0.59f },
    };
    for (const auto& c : cases)
    {
        setCurve (diagonalPadPoints());
        pad.snapToGrid = c.snap;
        // The stop at 0.52, 0.45 must leave no trace: only the last position decides. Its y of
        // 0.37 is off the 1/8 grid, so a snapped y would be noticed.
        test::dragThrough (pad, { at (0.5f, 0.5f), at (0.52f, 0.45f), at (c.toX, 0.37f) });
        EXPECT_NEAR (pad.points[2].x, c.expectedX, 1e-5f) << c.toX;
        EXPECT_NEAR (pad.points[2].y, 0.37f, 1e-5f) << "y is never snapped";
        EXPECT_EQ (pad.draggedPoint, -1);
        expectPublished ("interior drag");
    }
}

TEST_P (CurvePadMouse, NeighboursLimitInteriorPointsAndEndsMoveOnlyVertically)
{
    setCurve (diagonalPadPoints());
    test::dragThrough (pad, { at (0.5f, 0.5f), at (0.95f, 0.6f) });
    // 0.95 snaps to 1.0 and is then limited to 0.75 - 0.02 = 0.73. The limit comes after the snap,
    // so the result may lie off the grid.
    EXPECT_NEAR (pad.points[2].x, 0.73f, 1e-6f) << "0.02 short of the neighbour, off the grid";
    expectPublished ("past the right neighbour");
    test::dragThrough (pad, { at (0.73f, 0.6f), at (0.0f, 0.6f) });
    // The same limit on the other side: 0.25 + 0.02.
    EXPECT_NEAR (pad.points[2].x, 0.27f, 1e-6f);

    // Point 2 has neighbours at 0.3 and 0.33, so its lower limit of 0.32 is above its upper limit
    // of 0.31 and no x is allowed.
    setCurve ({ { 0, 0, 0 }, { 0.3f, 0.3f, 0 }, { 0.32f, 0.5f, 0 }, { 0.33f, 0.6f, 0 }, { 1, 1, 0 } });
    // The point is chosen directly, without a press, so the hit test among these crowded points
    // plays no part.
    pad.draggedPoint = 2;
    pad.movePointTo (at (0.8f, 0.9f).x, at (0.8f, 0.9f).y);
    EXPECT_FLOAT_EQ (pad.points[2].x, 0.32f) << "lo > hi keeps x";
    EXPECT_NEAR (pad.points[2].y, 0.9f, 1e-5f);
    expectPublished ("boxed in");

    setCurve (diagonalPadPoints());
    // An end point follows the mouse in y only; its x stays at 0 or 1, so the curve always spans
    // the full width.
    test::dragThrough (pad, { at (0.0f, 0.0f), at (0.4f, 0.7f) });
    EXPECT_EQ (pad.points[0].x, 0.0f);
    EXPECT_NEAR (pad.points[0].y, 0.7f, 1e-5f);
    test::dragThrough (pad, { at (1.0f, 1.0f), at (0.6f, 0.2f) });
    EXPECT_EQ (pad.points[4].x, 1.0f);
    EXPECT_NEAR (pad.points[4].y, 0.2f, 1e-5f);
    expectPublished ("end points");
}

TEST_P (CurvePadMouse, PressOnEmptySpacePullsTheNearestPoint)
{
    setCurve (diagonalPadPoints());
    pad.mouseDown (widgetMouse (pad, at (0.3f, 0.9f)));
    // On the smaller pad point 2 is about 64 pixels away, against 84 for point 1 and 87 for point
    // 3. In x alone point 1 would be the nearest.
    ASSERT_EQ (pad.draggedPoint, 2);              // the nearest in pixels
    EXPECT_NEAR (pad.points[2].x, 0.27f, 1e-6f);  // 0.3 snaps to 0.25, then keeps 0.02 from its neighbour
    EXPECT_NEAR (pad.points[2].y, 0.9f, 1e-5f);
    pad.mouseUp (widgetMouse (pad, at (0.3f, 0.9f), {}));
    expectPublished ("pulled");
}

TEST_P (CurvePadMouse, BendDragsFollowTheSegmentDirection)
{
    struct Case
    {
        PadPointList points;
        float dy, expectedBend;
    };
    // A drag of 70 pixels changes the bend by 1, counted from the bend at the press: 0.5 - 70 / 70
    // = -0.5. 300 pixels would give about 4.3 and stop at 1.
    const Case cases[] = {
        { { { 0, 0, 0 }, { 1, 1, 0 } }, 35.0f, 0.5f },     // down on a rising segment: starts slowly
        { { { 0, 1, 0 }, { 1, 0, 0 } }, 35.0f, -0.5f },    // the same drag on a falling one
        { { { 0, 0, 0.5f }, { 1, 1, 0 } }, -70.0f, -0.5f },
        { { { 0, 0, 0 }, { 1, 1, 0 } }, 300.0f, 1.0f },    // clamped
    };
    for (const auto& c : cases)
    {
        setCurve (c.points);
        // The handle moves with the curve as the bend changes, so its position is taken once and
        // both later events are measured from it.
        const auto h = pad.segmentHandlePosition (0);
        pad.mouseDown (widgetMouse (pad, h));
        ASSERT_EQ (pad.bendSegment, 0);
        EXPECT_EQ (pad.draggedPoint, -1);
        // The 3 pixels sideways check that only the vertical distance counts.
        pad.mouseDrag (widgetMouse (pad, h.translated (3.0f, c.dy)));
        pad.mouseUp (widgetMouse (pad, h.translated (3.0f, c.dy), {}));
        EXPECT_NEAR (pad.points[0].bend, c.expectedBend, 1e-5f) << c.dy;
        EXPECT_EQ (pad.points[0].x, 0.0f);
        EXPECT_EQ (pad.bendSegment, -1);
        expectPublished ("bend");
    }
}

TEST_P (CurvePadMouse, RightClickDeletesInteriorPointsAndStraightensSegments)
{
    setCurve ({ { 0, 0, 0.6f }, { 0.5f, 0.3f, 0.4f }, { 1, 1, 0 } });
    // A right press on an end point deletes nothing.
    pad.mouseDown (widgetMouse (pad, at (0.0f, 0.0f), test::kRightButton));
    EXPECT_EQ (pad.points.size(), 3u) << "end points stay";

    pad.mouseDown (widgetMouse (pad, pad.segmentHandlePosition (0).translated (2.0f, 2.0f), test::kRightButton));
    // A segment's bend is stored in its left point, so straightening segment 0 clears points[0]
    // and leaves the 0.4 of segment 1 alone.
    EXPECT_EQ (pad.points[0].bend, 0.0f);
    EXPECT_EQ (pad.points[1].bend, 0.4f);
    expectPublished ("straightened");

    // About 5.7 pixels from the centre still hits the point.
    pad.mouseDown (widgetMouse (pad, at (0.5f, 0.3f).translated (4.0f, -4.0f), test::kRightButton));
    ASSERT_EQ (pad.points.size(), 2u);
    // The old last point has moved down to index 1.
    EXPECT_EQ (pad.points[1].x, 1.0f);
    expectPublished ("deleted");

    pad.mouseDown (widgetMouse (pad, at (1.0f, 1.0f), test::kRightButton));
    EXPECT_EQ (pad.points.size(), 2u) << "never below two";
    EXPECT_EQ (pad.draggedPoint, -1);
}

TEST_P (CurvePadMouse, DoubleClickAddsUpToTwelvePointsOrPutsOneBackOnTheDiagonal)
{
    // The press before the double-click moves the nearest point; an end point moves only
    // vertically, so the double-click finds no point under the mouse and adds one.
    setCurve ({ { 0, 0, 0 }, { 1, 1, 0 } });
    // The first press pulls the nearest point, the end at (1, 1), down to y = 0.9. The added point
    // then lands where the mouse is.
    test::doubleClick (pad, at (0.5f, 0.9f));
    ASSERT_EQ (pad.points.size(), 3u);
    EXPECT_NEAR (pad.points[1].x, 0.5f, 1e-5f);
    EXPECT_NEAR (pad.points[1].y, 0.9f, 1e-5f);
    EXPECT_NEAR (pad.points[2].y, 0.9f, 1e-5f) << "the end point the first press pulled";
    expectPublished ("added by a real double-click");

    // On an existing point: the first press leaves it there, the double-click resets it.
    setCurve ({ { 0, 0, 0 }, { 0.5f, 0.8f, 0.7f }, { 1, 1, 0 } });
    test::doubleClick (pad, at (0.5f, 0.8f));
    ASSERT_EQ (pad.points.size(), 3u);
    // Back on the diagonal means y = x, here 0.5, and the bend of 0.7 is cleared with it.
    EXPECT_NEAR (pad.points[1].y, 0.5f, 1e-6f);
    EXPECT_EQ (pad.points[1].bend, 0.0f);
    expectPublished ("back on the diagonal");

    // The handler alone, on empty places: points land between the neighbours that bracket them.
    setCurve ({ { 0, 0, 0 }, { 1, 1, 0 } });
    for (int i = 1; i <= 10; ++i)
    {
        const float x = static_cast<float> (i) / 11.0f;
        // The height alternates between 0.95 and 0.05, which keeps each click far from the point
        // added before it. A click on an existing point would reset that point and add none.
        pad.mouseDoubleClick (widgetMouse (pad, at (x, i % 2 == 0 ? 0.05f : 0.95f), test::kLeftButton, 2));
        ASSERT_EQ (pad.points.size(), static_cast<size_t> (2 + i));
        // x grows with each step, so the new point goes in just before the last one, at index i,
        // and stays grabbed.
        EXPECT_EQ (pad.draggedPoint, i);
    }
    for (size_t i = 1; i < pad.points.size(); ++i)
        EXPECT_LE (pad.points[i - 1].x, pad.points[i].x);
    expectPublished ("twelve points");
    const int before = publishes;
    // 0.96 lies between the tenth added point at 10/11 and the end, so it is free space and only
    // the limit of twelve stops it.
    pad.mouseDoubleClick (widgetMouse (pad, at (0.96f, 0.5f), test::kLeftButton, 2));
    EXPECT_EQ (pad.points.size(), 12u) << "no 13th point";
    EXPECT_EQ (publishes, before);

    // In the left margin: x = 0, right after the first point. A right double-click is ignored.
    setCurve ({ { 0, 0, 0 }, { 1, 1, 0 } });
    // Five pixels left of the origin is held at x = 0. Two points may share an x; the new one goes
    // after the first, so the end point keeps index 0.
    pad.mouseDoubleClick (widgetMouse (pad, { at (0, 0).x - 5.0f, at (0, 0.6f).y }, test::kLeftButton, 2));
    ASSERT_EQ (pad.points.size(), 3u);
    EXPECT_EQ (pad.points[1].x, 0.0f);
    EXPECT_EQ (pad.points[2].x, 1.0f);
    pad.mouseDoubleClick (widgetMouse (pad, at (0.5f, 0.2f), test::kRightButton, 2));
    EXPECT_EQ (pad.points.size(), 3u);
}

TEST_P (CurvePadMouse, SnapButtonFlipsTheModeAndNothingElse)
{
    setCurve (diagonalPadPoints());
    const int before = publishes;
    const auto button = pad.snapButtonArea();
    // Two presses turn the snap mode off and on again, which leaves it on for the edge checks
    // below.
    for (const bool expected : { false, true })
    {
        pad.mouseDown (widgetMouse (pad, button.getCentre()));
        EXPECT_EQ (pad.snapToGrid, expected);
    }
    // This corner no longer belongs to the button, so the press pulls the nearest point and
    // accounts for the one extra publish.
    pad.mouseDown (widgetMouse (pad, button.getBottomRight()));  // right and bottom edges are outside
    EXPECT_EQ (pad.snapToGrid, true);
    pad.mouseUp (widgetMouse (pad, button.getBottomRight(), {}));
    pad.mouseDown (widgetMouse (pad, button.getTopLeft()));
    EXPECT_EQ (pad.snapToGrid, false);
    EXPECT_EQ (publishes, before + 1) << "only the press beside the button moved a point";
}

TEST_P (CurvePadMouse, GateHandlesByLineAnytimeAndByLabelOnlyAfterAPaint)
{
    float values[2] = { 0.6f, 0.3f };
    std::vector<std::pair<int, float>> set;
    pad.getHandleValue = [&] (int k) { return values[k]; };
    // The setter only records its calls. The values stay at 0.6 and 0.3, so both lines keep their
    // places through the whole test.
    pad.setHandleValue = [&] (int k, float v) { set.emplace_back (k, v); };
    setCurve (diagonalPadPoints());

    // By the line, away from points and bend handles.
    const auto onLine = juce::Point<float> (at (0.92f, 0).x, at (0, 0.3f).y - 3.0f);
    pad.mouseDown (widgetMouse (pad, onLine));
    EXPECT_EQ (pad.draggedHandle, 1);
    pad.mouseDrag (widgetMouse (pad, at (0.9f, 0.45f)));
    pad.mouseUp (widgetMouse (pad, at (0.9f, 0.45f), {}));
    // One entry means that the press grabs without sending and the release adds nothing; the drag
    // sent the value.
    ASSERT_EQ (set.size(), 1u);
    EXPECT_EQ (set[0].first, 1);
    // 0.45 is off the 1/8 grid, so handle values are not snapped even though the snap mode is on
    // for points.
    EXPECT_NEAR (set[0].second, 0.45f, 1e-5f);
    expectPublished ("handles leave the curve alone");
    EXPECT_EQ (pad.draggedHandle, -1);

    // By the label: before the first paint its area is empty, so the press pulls a point instead.
    const auto label = juce::Point<float> (pad.plotArea().getRight() - 30.0f, at (0, 0.6f).y - 10.0f);
    pad.mouseDown (widgetMouse (pad, label));
    EXPECT_EQ (pad.draggedHandle, -1);
    EXPECT_GE (pad.draggedPoint, 0);
    pad.mouseUp (widgetMouse (pad, label, {}));

    // The press before the paint moved a point, so the curve is reset first. Painting is what
    // fills handleLabelAreas.
    setCurve (diagonalPadPoints());
    (void) test::paintWidget (pad);
    ASSERT_TRUE (pad.handleLabelAreas[0].contains (label));
    pad.mouseDown (widgetMouse (pad, label));
    EXPECT_EQ (pad.draggedHandle, 0);
    EXPECT_EQ (pad.draggedPoint, -1);
    pad.mouseDrag (widgetMouse (pad, at (0.8f, 0.9f)));
    ASSERT_EQ (set.size(), 2u);
    EXPECT_EQ (set[1].first, 0);
    EXPECT_NEAR (set[1].second, 0.9f, 1e-5f);
}

TEST_P (CurvePadMouse, LevelTimerRunsOnTheOwnVisibleFlag)
{
    float level = 0.8f;
    pad.getInputLevel = [&] { return level; };
    pad.setVisible (false);
    // The timer is called by hand, so the test depends on no real time. A hidden pad does not take
    // up the level.
    pad.timerCallback();
    EXPECT_EQ (pad.inputPeak, 0.0f);
    pad.setVisible (true);  // no parent: not showing, but visible
    pad.timerCallback();
    EXPECT_FLOAT_EQ (pad.inputPeak, 0.8f);
    level = 2.0f;
    pad.timerCallback();
    EXPECT_FLOAT_EQ (pad.inputPeak, 1.0f) << "levels are clamped";
    level = 0.0f;
    pad.timerCallback();
    // When the input stops, the peak falls a little at each tick, here from 1 to 0.94, and does
    // not drop to 0 at once.
    EXPECT_FLOAT_EQ (pad.inputPeak, 0.94f);
}

// The name function gives the suffixes 200 and 320WithAxes. GoogleTest needs them unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P (Sizes, CurvePadMouse, ::testing::Values (PadSize { 200, 150, false }, PadSize { 320, 240, true }),
                          [] (const auto& info) { return std::to_string (info.param.width) + (info.param.axes ? "WithAxes" : ""); });

// ---- mapping and hit tests --------------------------------------------------------------------

TEST (CurvePadMapping, PixelsWithAndWithoutAxes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CurvePad pad;
    pad.setBounds (0, 0, 200, 150);
    struct Case
    {
        bool axes;
        juce::Rectangle<float> plot, snap;
        juce::Point<float> origin, corner;
    };
    // The curve area lies 6 pixels inside the plot on each side: a plot 141 high puts y = 0 at
    // 135, and a left margin of 12 puts x = 0 at 18. The snap button starts 34 pixels left of the
    // plot's right edge and 14 above its bottom.
    const Case cases[] = {
        { false, { 0, 0, 200, 141 }, { 166, 127, 32, 12 }, { 6, 135 }, { 194, 6 } },
        { true, { 12, 0, 188, 130 }, { 166, 116, 32, 12 }, { 18, 124 }, { 194, 6 } },
    };
    for (const auto& c : cases)
    {
        pad.showAxes = c.axes;
        EXPECT_EQ (pad.plotArea(), c.plot);
        EXPECT_EQ (pad.snapButtonArea(), c.snap);
        EXPECT_EQ (pad.toPixel (0, 0), c.origin);
        EXPECT_EQ (pad.toPixel (1, 1), c.corner);
        const auto mid = pad.toPixel (0.5f, 0.25f);
        EXPECT_FLOAT_EQ (pad.pixelToX (mid.x), 0.5f);
        EXPECT_FLOAT_EQ (pad.pixelToY (mid.y), 0.25f);
        // Pixels outside the curve area are held at 0 or 1, so a drag that leaves the pad still
        // gives a valid point.
        EXPECT_EQ (pad.pixelToX (0.0f), 0.0f);
        EXPECT_EQ (pad.pixelToX (500.0f), 1.0f);
        EXPECT_EQ (pad.pixelToY (-20.0f), 1.0f);
        EXPECT_EQ (pad.pixelToY (149.0f), 0.0f);
    }
    pad.setBounds (0, 0, 10, 5);  // smaller than the insets
    // The 6 pixel insets leave no width or height here, and the mapping must give 0, not divide by
    // a size of zero or less.
    EXPECT_EQ (pad.pixelToX (7.0f), 0.0f);
    EXPECT_EQ (pad.pixelToY (1.0f), 0.0f);
}

TEST (CurvePadMapping, HitTests)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CurvePad pad;
    pad.setBounds (0, 0, 200, 150);
    // Points 1 and 2 share one place, which tests the tie and makes segment 1 zero wide.
    pad.points = { { 0, 0, 0 }, { 0.5f, 0.5f, 0 }, { 0.5f, 0.5f, 1 }, { 1, 1, 0 } };
    const auto p = pad.toPixel (0.5f, 0.5f);
    struct Case
    {
        juce::Point<float> pos;
        float radius;
        int point;
    };
    const Case cases[] = {
        { p, 9.0f, 1 },                       // equal distance: the lower index
        { p.translated (8.9f, 0.0f), 9.0f, 1 },
        { p.translated (9.0f, 0.0f), 9.0f, -1 },  // strictly inside the radius
        { { 6.0f, 135.0f }, 9.0f, 0 },
        { { 100.0f, 400.0f }, 1000000.0f, 0 },    // nearest at any distance
    };
    for (const auto& c : cases)
        EXPECT_EQ (pad.hitPoint (c.pos, c.radius), c.point) << c.pos.toString();

    // The bend handle sits on the curve over the segment's middle: segment 2 is bent by 1.
    EXPECT_EQ (pad.segmentHandlePosition (2), pad.toPixel (0.75f, 0.5f + 0.0625f * 0.5f));
    // With a bend of 1 the curve has covered only 1/16 of the rise at the segment's middle: 0.5 +
    // 0.0625 x 0.5 = 0.53125. Five pixels off is within the radius of 8.
    EXPECT_EQ (pad.hitSegmentHandle (pad.toPixel (0.75f, 0.53125f).translated (0, 5), 8.0f), 2);
    // 0.625 is about 12 pixels above the handle at this height, so it misses.
    EXPECT_EQ (pad.hitSegmentHandle (pad.toPixel (0.75f, 0.625f), 8.0f), -1);
    // One point makes no segment, so even a huge radius finds no handle; with no points at all,
    // hitPoint gives -1 as well.
    pad.points = { { 0.5f, 0.5f, 0 } };
    EXPECT_EQ (pad.hitSegmentHandle (p, 1000000.0f), -1);
    pad.points.clear();
    EXPECT_EQ (pad.hitPoint (p, 1000000.0f), -1);
}

TEST (CurvePadBinding, NewPadsPublishTheDiagonalAndLoadedListsAreRepaired)
{
    juce::ScopedJuceInitialiser_GUI gui;
    CurvePad pad;
    std::vector<float> received;
    pad.onCurveChanged = [&] (const float* s, int n) { received.assign (s, s + n); };
    const float diagonal[5] = { 0, 0.25f, 0.5f, 0.75f, 1 };
    const float raised[5] = { 0.2f, 0.4f, 0.6f, 0.8f, 1 };
    pad.setPoints (diagonal, raised);
    ASSERT_EQ (received.size(), 33u);
    EXPECT_FLOAT_EQ (received[0], 0.2f);

    PadPointList empty;
    received.clear();
    // An empty list takes over the pad's current points, here the raised curve, so its first y is
    // 0.2 and not the 0 of a diagonal.
    pad.bindPoints (&empty);
    EXPECT_TRUE (received.empty()) << "seeding an empty list sends nothing";
    ASSERT_EQ (empty.size(), 5u);
    EXPECT_FLOAT_EQ (empty[0].y, 0.2f);

    // Three repairs in one list: the points are sorted by x, the y of 3 is held at 1 and the bend
    // of -9 at -1. The point given second thus becomes the first.
    PadPointList loaded { { 1, 1, 0 }, { 0, 3, 0 }, { 0.5f, 0.5f, -9 } };
    pad.bindPoints (&loaded);
    ASSERT_EQ (pad.points.size(), 3u);
    EXPECT_EQ (pad.points[0].y, 1.0f);
    EXPECT_EQ (pad.points[1].bend, -1.0f);
    EXPECT_EQ (loaded[0].x, 0.0f) << "the bound list is repaired too";
    ASSERT_EQ (received.size(), 33u);
    EXPECT_FLOAT_EQ (received[0], 1.0f);
    EXPECT_FLOAT_EQ (received[32], 1.0f);

    // Unbinding leaves the pad its points. The five set next stay in the pad, so the list still
    // has its three.
    pad.bindPoints (nullptr);
    pad.setPoints (diagonal, diagonal);
    EXPECT_EQ (loaded.size(), 3u) << "an unbound pad keeps its edits to itself";

    // Without a callback the edits stay local and in the bound list.
    CurvePad quiet;
    PadPointList list;
    quiet.bindPoints (&list);
    quiet.setPoints (diagonal, raised);
    EXPECT_FLOAT_EQ (list[0].y, 0.2f);
}

} // namespace
} // namespace tq
