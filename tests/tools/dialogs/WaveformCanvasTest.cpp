// The curve canvas driven with synthetic mouse events at UI scale 1 and 2: presses by button
// and modifier, point and handle drags, releases, double-clicks and holds on a stepped clock.

#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/WaveformCanvas.h"

#include "model/CurveEval.h"
#include "voice/engine/LfoExpansion.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::kAltLeft;
using test::kLeft;
using test::kMiddle;
using test::kRight;
using test::kShiftLeft;
using test::mouseAt;

// Handles are offsets from the point, in time and value, so pt (0.5, 0.5, -0.1, 0, 0.1, 0) has its
// handle ends at times 0.4 and 0.6. All zeros means no handles.
CCPoint pt (double t, double v, double hix = 0, double hiy = 0, double hox = 0, double hoy = 0)
{
    CCPoint p;
    p.t = t, p.v = v, p.hix = hix, p.hiy = hiy, p.hox = hox, p.hoy = hoy;
    return p;
}

// (0, 0), (0.5, 0.5), (1, 0) without handles on a 400 x 200 canvas, range -1..1.
class CanvasTest : public ::testing::TestWithParam<int>
{
protected:
    // Table tests call this again to start each case afresh. On such a call the change callback is
    // already installed, so setPoints may be counted; those tests therefore clear changes
    // themselves before looking at it. Settings such as tiedEndpoints and the clock are not
    // restored here.
    void SetUp() override
    {
        canvas.setSize (400, 200);
        canvas.setPoints ({ pt (0.0, 0.0), pt (0.5, 0.5), pt (1.0, 0.0) });
        // Holds are timed against this clock, so a test makes one expire by adding to now, without
        // waiting.
        canvas.clock = [this] { return now; };
        canvas.onChange = [this] { ++changes; };
        canvas.onPointDragged = [this] (int, double, double) { ++dragReports; };
        test::paintToImage (canvas);  // places the link toggle
    }

    float s() const { return GetParam() / 100.0f; }
    // Whole-pixel position of a point. On this canvas x is 400 * t and y is 100 - 90 * v, so the
    // middle point (0.5, 0.5) is at (200, 55). The mapping does not depend on the UI scale; only
    // grab distances do.
    juce::Point<float> at (int index) const
    {
        const auto& p = canvas.points[static_cast<size_t> (index)];
        return { std::round (canvas.xForTime (p.t)), std::round (canvas.yForValue (p.v)) };
    }
    void press (juce::Point<float> p, juce::ModifierKeys mods) { canvas.mouseDown (mouseAt (canvas, p, mods)); }
    void drag (juce::Point<float> p, juce::ModifierKeys mods) { canvas.mouseDrag (mouseAt (canvas, p, mods)); }
    void release (juce::Point<float> p) { canvas.mouseUp (mouseAt (canvas, p, {})); }

    test::ScopedUiScale scale { GetParam() };
    juce::ScopedJuceInitialiser_GUI gui;
    WaveformCanvas canvas;
    juce::uint32 now = 1000;
    int changes = 0, dragReports = 0;
};

TEST_P (CanvasTest, PressesByButtonAndModifier)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        int near;          // point index the press is placed from; -1: the absolute (x, y)
        float dx, dy;      // offset in units (times the UI scale) from that point, or pixels
        size_t count;      // points afterwards
        int selected;
        int changes;
        // 0 is no hold, 1 a hold on a handle and 2 a hold on a point.
        int holdMode;
        bool dragging;
    };
    // The offsets bracket the grab distance: a left press 9 units from a point takes it and one 11
    // units away adds a new point, while the right button still reaches at 11. A point added to
    // the right of the middle one gets index 2. Middle presses report no change yet, since their
    // handles are provisional until the release.
    const Case cases[] = {
        { "left on empty space adds a point", kLeft, -1, 100.0f, 150.0f, 4, 1, 1, 0, true },
        { "left on a point selects it and starts a hold", kLeft, 1, 9.0f, 0.0f, 3, 1, 0, 2, true },
        { "left just beyond the point adds one instead", kLeft, 1, 11.0f, 0.0f, 4, 2, 1, 0, true },
        { "right on an interior point deletes it", kRight, 1, 0.0f, 11.0f, 2, -1, 1, 0, false },
        { "right on an end point deletes nothing", kRight, 0, 0.0f, 0.0f, 3, -1, 0, 0, false },
        { "right on empty space does nothing", kRight, -1, 100.0f, 150.0f, 3, -1, 0, 0, false },
        { "middle on a point pulls provisional handles", kMiddle, 1, 0.0f, 9.0f, 3, 1, 0, 0, true },
        { "alt-left is the middle button", kAltLeft, 1, 0.0f, 0.0f, 3, 1, 0, 0, true },
        { "middle on empty space does nothing", kMiddle, -1, 100.0f, 150.0f, 3, -1, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case needs the three original points back, as earlier ones add or delete some.
        SetUp();
        changes = 0;
        const auto p = c.near < 0 ? juce::Point<float> (c.dx, c.dy) : at (c.near) + juce::Point<float> (c.dx * s(), c.dy * s());
        press (p, c.mods);
        EXPECT_EQ (canvas.points.size(), c.count);
        EXPECT_EQ (canvas.selectedIndex, c.selected);
        EXPECT_EQ (changes, c.changes);
        EXPECT_EQ (canvas.holdMode, c.holdMode);
        EXPECT_EQ (canvas.dragging, c.dragging);
        // Ends the drag or hold the press may have begun, so that it does not run into the next
        // case.
        canvas.mouseUp (mouseAt (canvas, p, {}));
    }
}

TEST_P (CanvasTest, NewPointsStayInsideTheEnds)
{
    // A press at x = 0 asks for time 0 and gets 0.01; the later one at 399 asks for 0.9975 and
    // gets 0.99. New points thus never share a time with the end points.
    press ({ 0.0f, 160.0f }, kLeft);
    EXPECT_DOUBLE_EQ (canvas.points[1].t, 0.01);
    release ({ 0.0f, 160.0f });
    press ({ 399.0f, 5.0f }, kLeft);
    // The point just added is the selected one, so selectedIndex finds it wherever it was
    // inserted.
    EXPECT_DOUBLE_EQ (canvas.points[static_cast<size_t> (canvas.selectedIndex)].t, 0.99);
    EXPECT_DOUBLE_EQ (canvas.points[static_cast<size_t> (canvas.selectedIndex)].v, 1.0);  // above the range: clamped
}

TEST_P (CanvasTest, TwoPointsRightPressDragsWithoutHold)
{
    // With three points a right press on an end does nothing. With only the two ends left, it
    // selects the end and drags it, but starts no hold.
    canvas.setPoints ({ pt (0.0, 0.0), pt (1.0, 0.0) });
    press (at (0), kRight);
    EXPECT_EQ (canvas.selectedIndex, 0);
    EXPECT_TRUE (canvas.dragging);
    EXPECT_EQ (canvas.holdMode, 0);
}

TEST_P (CanvasTest, PointDrags)
{
    struct Case
    {
        const char* name;
        int index;
        juce::Point<float> to;
        bool shift, tied;
        double t, v;       // the dragged point afterwards
        double otherEndV;  // the other end's value (for end points)
    };
    // Targets convert as t = x / 400 and v = (100 - y) / 90, so (120, 100) is (0.3, 0). Neighbours
    // are kept 0.005 away, which turns 1.05 into 0.995. With shift, x = 133 is column 2.66 of 8
    // and goes to 3 / 8 = 0.375, and a value of 0.078 goes to the grid row at 0.
    const Case cases[] = {
        { "interior free", 1, { 120.0f, 100.0f }, false, false, 0.3, 0.0, 0.0 },
        { "interior stops before the right neighbour", 1, { 420.0f, 100.0f }, false, false, 0.995, 0.0, 0.0 },
        { "interior stops before the left neighbour", 1, { -20.0f, 100.0f }, false, false, 0.005, 0.0, 0.0 },
        { "value clamped to the range", 1, { 200.0f, -50.0f }, false, false, 0.5, 1.0, 0.0 },
        { "first point moves only vertically", 0, { 200.0f, 55.0f }, false, false, 0.0, 0.5, 0.0 },
        { "tied ends move together", 2, { 40.0f, 145.0f }, false, true, 1.0, -0.5, -0.5 },
        { "shift snaps to the grid", 1, { 133.0f, 93.0f }, true, false, 0.375, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        // Set for every case, because SetUp leaves the flag as the previous case had it.
        canvas.tiedEndpoints = c.tied;
        canvas.gridColumns = 8;
        canvas.gridRows = 8;
        press (at (c.index), kLeft);
        // Cleared after the press so that the counts below belong to the single drag event alone.
        changes = dragReports = 0;
        // beyond the hold distance at once
        drag (c.to, c.shift ? kShiftLeft : kLeft);
        const auto& p = canvas.points[static_cast<size_t> (c.index)];
        EXPECT_NEAR (p.t, c.t, 1e-9);
        EXPECT_NEAR (p.v, c.v, 1e-9);
        if (c.index == 0 || c.index == 2)
        {
            // Untied, the other end must keep its 0; tied, it takes the dragged end's value.
            // Moving both still counts as one change.
            EXPECT_NEAR (canvas.points[c.index == 0 ? 2u : 0u].v, c.otherEndV, 1e-9);
        }
        EXPECT_EQ (changes, 1);
        EXPECT_EQ (dragReports, 1);
    }
}

TEST_P (CanvasTest, CloseNeighboursLetTheLowerBoundWin)
{
    // The third point should stay 0.005 clear of both neighbours, but they are only 0.008 apart:
    // the lower bound is 0.505 and the upper 0.503. Taking 0.505 still leaves it before 0.508, so
    // the points stay in time order.
    canvas.setPoints ({ pt (0.0, 0.0), pt (0.5, 0.0), pt (0.504, 0.0), pt (0.508, 0.0), pt (1.0, 0.0) });
    // The drag state is set by hand because these points are less than 2 pixels apart, and a press
    // could pick a neighbour instead.
    canvas.selectedIndex = 2;
    canvas.dragging = true;
    drag ({ 390.0f, 100.0f }, kLeft);
    EXPECT_NEAR (canvas.points[2].t, 0.505, 1e-12);
}

TEST_P (CanvasTest, HandleDragsSnapAndLock)
{
    // The middle point with a flat handle pair; its out-handle end lies 0.1 x 400 = 40 px right.
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        float dx, dy;  // pointer offset from the point, in pixels
        double hox, hoy;
        int guide;
    };
    // The 200-pixel height less 10 pixels at the top and bottom leaves 180 for the range -1..1.
    const float k = 90.0f;  // pixels per value unit
    // Offsets convert as x / 400 and -y / k, so (60, -30) gives 0.15 and 0.333. A pointer 3 pixels
    // off an axis snaps to it. An upright handle keeps a width of 0.001, whereas one pulled
    // backwards stops at 0. Shift locks to the axis with the larger movement: 100 against 30 is
    // horizontal, 30 against 60 vertical.
    const Case cases[] = {
        { "free", kLeft, 60.0f, -30.0f, 0.15, 30.0 / k, 0 },
        { "near horizontal snaps flat", kLeft, 80.0f, -3.0f, 0.2, 0.0, 1 },
        { "near vertical snaps upright", kLeft, 3.0f, -60.0f, 0.001, 60.0 / k, 2 },
        { "out-handle cannot point backwards", kLeft, -60.0f, -30.0f, 0.0, 30.0 / k, 0 },
        { "out-handle x stops at 0.25", kLeft, 300.0f, -60.0f, 0.25, 60.0 / k, 0 },
        { "shift locks horizontal", kShiftLeft, 100.0f, -30.0f, 0.25, 0.0, 1 },
        { "shift locks vertical", kShiftLeft, 30.0f, -60.0f, 0.001, 60.0 / k, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        // Written straight into the list, and the point selected by hand, so that the press that
        // follows finds a handle without a pull first.
        canvas.points[1] = pt (0.5, 0.5, -0.1, 0.0, 0.1, 0.0);
        canvas.selectedIndex = 1;
        const auto handle = at (1) + juce::Point<float> (40.0f, 0.0f);
        press (handle, kLeft);
        ASSERT_EQ (canvas.dragHandle, 1);
        // the first move decides the shift lock from the press position
        const auto to = at (1) + juce::Point<float> (c.dx, c.dy);
        drag (to, c.mods);
        // The move that settles the lock is followed by an identical one, so the checks see a
        // handle that has been dragged with the axis already chosen.
        if (c.mods.isShiftDown())
            drag (to, c.mods);
        const auto& p = canvas.points[1];
        EXPECT_NEAR (p.hox, c.hox, 1e-6);
        EXPECT_NEAR (p.hoy, c.hoy, 1e-6);
        EXPECT_NEAR (p.hix, -p.hox, 1e-12);  // joined: mirrored
        EXPECT_NEAR (p.hiy, -p.hoy, 1e-12);
        EXPECT_EQ (canvas.snapGuide, c.guide);
        release (to);
        // The guide belongs to the drag and must not stay on screen after it.
        EXPECT_EQ (canvas.snapGuide, 0);
    }
}

TEST_P (CanvasTest, AltDragBreaksTheInHandle)
{
    canvas.points[1] = pt (0.5, 0.5, -0.1, 0.0, 0.1, 0.0);
    canvas.selectedIndex = 1;
    // Pressed with the plain left button, since alt-left on press would count as the middle
    // button. Alt is added only for the drag, where it parts the two handles.
    press (at (1) + juce::Point<float> (-40.0f, 0.0f), kLeft);
    // -1 is the in-handle and 1 the out-handle.
    ASSERT_EQ (canvas.dragHandle, -1);
    drag (at (1) + juce::Point<float> (-60.0f, -30.0f), kAltLeft);
    const auto& p = canvas.points[1];
    EXPECT_TRUE (p.broken);
    EXPECT_NEAR (p.hix, -0.15, 1e-9);
    EXPECT_NEAR (p.hox, 0.1, 1e-12);  // the other handle stays
    EXPECT_NEAR (p.hoy, 0.0, 1e-12);
}

TEST_P (CanvasTest, MiddleClickWithoutDragRemovesHandles)
{
    struct Case
    {
        const char* name;
        CCPoint start;
        bool drags;
        bool handlesAfter;
        int changesAfterRelease;
    };
    // A middle click reports its one change on release, even for a point that had no handles to
    // begin with. When the pair was dragged out, the drag has reported it and the release adds
    // nothing.
    const Case cases[] = {
        { "handles removed", pt (0.5, 0.5, -0.1, 0.2, 0.1, -0.2), false, false, 1 },
        { "handle-less stays handle-less", pt (0.5, 0.5), false, false, 1 },
        { "a drag keeps the pulled pair", pt (0.5, 0.5), true, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        canvas.points[1] = c.start;
        changes = 0;
        press (at (1), kMiddle);
        EXPECT_EQ (changes, 0);
        // The press itself already gives the point a pair, with no change reported; whether it
        // survives depends on a drag before the release.
        EXPECT_TRUE (canvas.points[1].hasHandles());
        if (c.drags)
        {
            drag (at (1) + juce::Point<float> (60.0f, -30.0f), kMiddle);
            // Drops the drag's own report, so that the last check counts just what the release
            // adds.
            changes = 0;
        }
        release (at (1));
        EXPECT_EQ (canvas.points[1].hasHandles(), c.handlesAfter);
        EXPECT_EQ (changes, c.changesAfterRelease);
        EXPECT_EQ (canvas.selectedIndex, 1);  // the selection stays
    }
}

TEST_P (CanvasTest, DoubleClickTogglesFlatHandles)
{
    // Selects the middle point. The clock stands still between press and release, so the hold
    // cannot fire and add handles of its own.
    press (at (1), kLeft);
    release (at (1));
    changes = 0;
    canvas.mouseDoubleClick (mouseAt (canvas, { 10.0f, 10.0f }, kLeft, 2));  // anywhere: acts on the selection
    EXPECT_DOUBLE_EQ (canvas.points[1].hox, 0.08);
    EXPECT_DOUBLE_EQ (canvas.points[1].hix, -0.08);
    canvas.points[1].broken = true;
    // The point now has handles, so the same gesture removes them where the first one added a
    // pair.
    canvas.mouseDoubleClick (mouseAt (canvas, { 10.0f, 10.0f }, kLeft, 2));
    EXPECT_FALSE (canvas.points[1].hasHandles());
    EXPECT_TRUE (canvas.points[1].broken);  // the flag stays
    EXPECT_EQ (changes, 2);
}

TEST_P (CanvasTest, LinkToggleCopiesTheFirstValue)
{
    // Makes the ends differ, 0.25 against 0, so that the copy made by tying them can be seen.
    canvas.points[0].v = 0.25;
    ASSERT_FALSE (canvas.linkToggleBounds.isEmpty());
    const auto toggle = canvas.linkToggleBounds.getCentre();
    press (toggle, kLeft);
    EXPECT_TRUE (canvas.tiedEndpoints);
    EXPECT_DOUBLE_EQ (canvas.points[2].v, 0.25);
    EXPECT_EQ (changes, 1);
    release (toggle);
    press (toggle, kLeft);
    // Untying only ends the link: the last point keeps the 0.25 it was given and does not return
    // to 0.
    EXPECT_FALSE (canvas.tiedEndpoints);
    EXPECT_DOUBLE_EQ (canvas.points[2].v, 0.25);
}

TEST_P (CanvasTest, HandleHoldBreaksThenJoins)
{
    canvas.points[1] = pt (0.5, 0.5, -0.1, 0.2, 0.1, -0.2);
    canvas.selectedIndex = 1;
    // The out-handle (0.1, -0.2) ends 0.1 * 400 = 40 pixels right of the point and 0.2 * 90 = 18
    // below it, as negative values lie downwards.
    const auto handle = at (1) + juce::Point<float> (40.0f, 18.0f);  // out-handle end
    press (handle, kLeft);
    ASSERT_EQ (canvas.holdMode, 1);
    changes = 0;
    // One tick short of the limit nothing may happen; the next tick makes 400 and fires, so the
    // limit itself is included.
    now += 399;
    // Called by hand, since no message loop runs here to drive the timer.
    canvas.timerCallback();
    EXPECT_FALSE (canvas.points[1].broken);
    now += 1;
    canvas.timerCallback();
    EXPECT_TRUE (canvas.points[1].broken);
    EXPECT_TRUE (canvas.holdFired);
    EXPECT_EQ (changes, 1);
    release (handle);

    // Gives the in-handle a direction of its own, so that the mirroring after the second hold is
    // visible: it must change from (-0.05, 0.4) to (-0.1, 0.2).
    canvas.points[1].hix = -0.05;  // broken: moved on its own
    canvas.points[1].hiy = 0.4;
    // A new press starts a new hold, timed from now. On a broken point the hold joins the handles,
    // the reverse of the first one.
    press (handle, kLeft);
    now += 400;
    // a small move within 3 units updates the hold, which fires
    drag (handle + juce::Point<float> (2.0f * s(), 0.0f), kLeft);
    EXPECT_FALSE (canvas.points[1].broken);
    EXPECT_DOUBLE_EQ (canvas.points[1].hix, -0.1);  // mirrored from the held out-handle
    EXPECT_DOUBLE_EQ (canvas.points[1].hiy, 0.2);
    EXPECT_DOUBLE_EQ (canvas.points[1].hox, 0.1);
}

TEST_P (CanvasTest, PointHoldThenDragPullsASymmetricPair)
{
    struct Case
    {
        const char* name;
        float dx, dy;
        double hox, hoy;
    };
    const float k = 90.0f;
    // The pair follows the side the pointer is on. Pulled to (-60, -30) it is the in-handle that
    // meets the pointer, at -0.15 and +0.333, so the out-handle checked here is its mirror, 0.15
    // and -0.333.
    const Case cases[] = {
        { "right and up", 60.0f, -30.0f, 0.15, 30.0 / k },
        { "left flips the vertical instead", -60.0f, -30.0f, 0.15, -30.0 / k },
        { "far right stops at 0.25", 300.0f, -30.0f, 0.25, 30.0 / k },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        press (at (1), kLeft);
        ASSERT_EQ (canvas.holdMode, 2);
        // The hold has to fire before the pointer moves; otherwise the same drag would move the
        // point, as UnfiredHoldEndsOnMoveAndDragsThePoint shows.
        now += 400;
        canvas.timerCallback();
        ASSERT_TRUE (canvas.holdFired);
        // A copy, not a reference, because the drag below changes the point in place.
        const auto before = canvas.points[1];
        drag (at (1) + juce::Point<float> (c.dx, c.dy), kLeft);
        const auto& p = canvas.points[1];
        EXPECT_DOUBLE_EQ (p.t, before.t);  // the point stays put
        EXPECT_NEAR (p.hox, c.hox, 1e-6);
        EXPECT_NEAR (p.hoy, c.hoy, 1e-6);
        EXPECT_DOUBLE_EQ (p.hix, -p.hox);
        EXPECT_DOUBLE_EQ (p.hiy, -p.hoy);
        EXPECT_TRUE (canvas.pullingHandles);
        release (at (1));
        EXPECT_FALSE (canvas.pullingHandles);
    }
}

TEST_P (CanvasTest, UnfiredHoldEndsOnMoveAndDragsThePoint)
{
    press (at (1), kLeft);
    // Well short of the 400 that a hold needs, so the moves below meet a hold that is still
    // waiting.
    now += 100;
    drag (at (1) + juce::Point<float> (2.0f * s(), 0.0f), kLeft);  // within 3 units: nothing moves
    EXPECT_DOUBLE_EQ (canvas.points[1].t, 0.5);
    EXPECT_EQ (canvas.holdMode, 2);
    // 40 pixels is past the 3 units at either scale, so the hold is given up and the same event
    // already moves the point, to 240 / 400 = 0.6.
    drag (at (1) + juce::Point<float> (40.0f, 0.0f), kLeft);
    EXPECT_EQ (canvas.holdMode, 0);
    EXPECT_NEAR (canvas.points[1].t, 0.6, 1e-9);
    EXPECT_FALSE (canvas.points[1].hasHandles());
}

TEST_P (CanvasTest, HoldOnADeletedSelectionEndsQuietly)
{
    press (at (1), kLeft);
    // Removes the held point while its hold is pending, so index 1 no longer exists. When the hold
    // expires, the callback must notice this before touching the list.
    canvas.points.resize (1);
    now += 400;
    changes = 0;
    canvas.timerCallback();
    EXPECT_EQ (canvas.holdMode, 0);
    EXPECT_EQ (changes, 0);
}

// Scale 2 doubles the distances given in units while the canvas stays 400 x 200, which shows
// whether grab and hold distances follow the UI scale.
INSTANTIATE_TEST_SUITE_P (Scales, CanvasTest, ::testing::Values (100, 200));

// ---- curve operations ------------------------------------------------------------------------

class CanvasCurveOps : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    WaveformCanvas canvas;
    int changes = 0;

    // The canvas gets no size or paint, as the curve operations work on times and values and not
    // on pixels. The callback is in place before any setPoints, so here those calls are counted
    // too.
    void SetUp() override { canvas.onChange = [this] { ++changes; }; }
};

// The size check must come first and be fatal: it leaves this helper before the loop could index
// past the shorter list.
void expectSamePoints (const CCPointList& a, const CCPointList& b, double tol)
{
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (a[i].t, b[i].t, tol);
        EXPECT_NEAR (a[i].v, b[i].v, tol);
        EXPECT_NEAR (a[i].hix, b[i].hix, tol);
        EXPECT_NEAR (a[i].hiy, b[i].hiy, tol);
        EXPECT_NEAR (a[i].hox, b[i].hox, tol);
        EXPECT_NEAR (a[i].hoy, b[i].hoy, tol);
        EXPECT_EQ (a[i].broken, b[i].broken);
    }
}

TEST_F (CanvasCurveOps, FlipTimeTwiceRestores)
{
    // The middle point lies near one end and has unequal, broken handles, so a flip that forgot to
    // swap the handles, negate their times or keep the flag would not go unnoticed.
    CCPointList shape { pt (0.0, -1.0, 0, 0, 0.005, 0), pt (0.02, 1.0, -0.01, 0.3, 0.25, -1.8), pt (1.0, -1.0, -0.3, 0, 0, 0) };
    shape[1].broken = true;
    canvas.setPoints (shape);
    canvas.selectedIndex = 1;
    canvas.flipTime();
    // After the flip an index may stand for another point, so the selection is dropped.
    EXPECT_EQ (canvas.selectedIndex, -1);
    EXPECT_NEAR (canvas.points[1].t, 0.98, 1e-12);
    EXPECT_DOUBLE_EQ (canvas.points[1].hix, -0.25);  // from the old out-handle
    EXPECT_DOUBLE_EQ (canvas.points[1].hiy, -1.8);
    EXPECT_DOUBLE_EQ (canvas.points[1].hox, 0.01);
    EXPECT_DOUBLE_EQ (canvas.points[1].hoy, 0.3);
    canvas.flipTime();
    expectSamePoints (canvas.points, shape, 1e-12);
    // One for setPoints and one for each flip.
    EXPECT_EQ (changes, 3);
}

TEST_F (CanvasCurveOps, ShiftPhaseTable)
{
    const CCPointList straight { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, -1.0), pt (1.0, 0.0) };
    struct Case
    {
        const char* name;
        CCPointList start;
        double phase;
        CCPointList expected;
    };
    // The curve is cut at 1 - phase and the part after the cut moves to the front. For 0.25 the
    // cut is on the point at 0.75, which becomes both new ends, while the old ends merge into one
    // point at 0.25, so there are still four. For 0.5 the cut falls between points at value 0 and
    // a fifth is needed. -0.75 leaves the remainder 0.25.
    const Case cases[] = {
        { "whole period: nothing", straight, 1.0, straight },
        { "zero: nothing", straight, 0.0, straight },
        { "split on a point keeps the count", straight, 0.25,
          { pt (0.0, -1.0), pt (0.25, 0.0), pt (0.5, 1.0), pt (1.0, -1.0) } },
        { "negative phase is the same as its positive remainder", straight, -0.75,
          { pt (0.0, -1.0), pt (0.25, 0.0), pt (0.5, 1.0), pt (1.0, -1.0) } },
        { "inside a straight segment inserts a point", straight, 0.5,
          { pt (0.0, 0.0), pt (0.25, -1.0), pt (0.5, 0.0), pt (0.75, 1.0), pt (1.0, 0.0) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        canvas.setPoints (c.start);
        canvas.shiftPhase (c.phase);
        expectSamePoints (canvas.points, c.expected, 1e-9);
    }
}

TEST_F (CanvasCurveOps, ShiftPhaseInsideACurvedSegmentSplitsTheBezier)
{
    canvas.setPoints (makeDefaultSineShape());
    const auto sine = canvas.points;
    canvas.shiftPhase (0.875);  // T = 0.125, inside the first (curved) segment
    // The sine has five points: the cut puts one at each new end, the three inner ones stay, and
    // the old ends become a single seam, which makes six.
    ASSERT_EQ (canvas.points.size(), 6u);
    const auto& start = canvas.points.front();
    EXPECT_DOUBLE_EQ (start.t, 0.0);
    // Nothing lies before the first point or after the last, so the handles the split would leave
    // pointing outwards are cleared.
    EXPECT_DOUBLE_EQ (start.hix, 0.0);
    EXPECT_DOUBLE_EQ (start.hiy, 0.0);
    EXPECT_EQ (canvas.points.back().t, 1.0);
    EXPECT_DOUBLE_EQ (canvas.points.back().v, start.v);
    EXPECT_DOUBLE_EQ (canvas.points.back().hox, 0.0);
    // the seam at 0.875 joins the old ends: the last point's in-handle, the first one's out-handle
    const auto& seam = canvas.points[4];
    EXPECT_DOUBLE_EQ (seam.t, 0.875);
    EXPECT_DOUBLE_EQ (seam.v, 0.0);
    EXPECT_DOUBLE_EQ (seam.hix, sine[4].hix);
    // the split halves keep the curve: the rotated curve at x equals the old one at x + 0.125
    CCPointList rotated = canvas.points;
    // These positions stay below the seam at 0.875, so x + 0.125 never passes the end of the old
    // curve and needs no wrapping.
    for (double x : { 0.0, 0.05, 0.1, 0.3, 0.6 })
    {
        SCOPED_TRACE (x);
        EXPECT_NEAR (evaluatePointCurveClamped (rotated, x), evaluatePointCurveClamped (sine, x + 0.125), 2e-3);
    }
    // and -0.125 is 0.875
    canvas.setPoints (sine);
    // The sine was set again just before, so this starts from the same curve and not from the
    // rotated one; -0.125 must cut at the same place as 0.875.
    canvas.shiftPhase (-0.125);
    expectSamePoints (canvas.points, rotated, 1e-12);
}

TEST_F (CanvasCurveOps, ShiftPhaseNeedsTwoPoints)
{
    // A single point has no segment to cut, so the shift must leave it alone and report nothing.
    // The count is cleared next because setPoints has reported its own change.
    canvas.setPoints ({ pt (0.5, 1.0) });
    changes = 0;
    canvas.shiftPhase (0.3);
    EXPECT_EQ (canvas.points.size(), 1u);
    EXPECT_EQ (changes, 0);
}

} // namespace
} // namespace tq
