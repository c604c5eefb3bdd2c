// The navigation strip's and popup's mouse handlers driven by synthetic events: jumps, view
// drags, edge and corner zoom with their limits, the popup's move and resize limits, docking
// and undocking, and the camera lock.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollMouseEvents.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Drives the navigation strip and its floating popup through their mouse down, drag, move and up
// handlers, then checks the view state they leave behind. SetUp fixes a 128-beat timeline with 32
// beats visible, so expected positions can be worked out by hand. Painting records the hit zones
// in roll->nav, so a test that changes the view and then aims at the view window calls paintNav()
// first. A press may open a drag in roll->navDrag, which later drag calls continue until
// navBarMouseUp() ends it.
class RollNavInputTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& s = AppSettings::getInstance();
        // The settings object is a singleton that outlives the test, so the scale is kept here and
        // put back in TearDown.
        savedScale = s.uiScale;
        s.uiScale = 100;
        // With both options off, the tests can count on a fixed timeline whose lowest view start
        // is beat 0.
        s.autoExpandTimeline = false;
        s.viewBeforeBarOne = false;
        roll->navBarVisible = true;
        roll->navFloating = false;
        // Runs after the two strip flags are set, because the header height depends on whether the
        // strip is docked.
        roll->updateHeaderLayout();
        roll->contentLengthFloor = 128;
        roll->timelineBeats = 128;
        roll->zoomX = 4.0f;  // 32 visible beats of T = 128
        roll->viewStartBeat = 0.0f;
        paintNav();
    }

    void TearDown() override
    {
        AppSettings::getInstance().uiScale = savedScale;
        RollTest::TearDown();
    }

    // The phases record the zones the handlers test.
    void paintNav()
    {
        roll->refreshNoteCache();
        // The docked strip and the popup are painted by different slots, so the slot follows
        // navFloating; the other one would not record the zones under test.
        paintSlot (roll->navFloating ? PaintSlot::navPopup : PaintSlot::navBar);
    }

    bool press (float x, float y) { return roll->navBarMouseDown (rollMouseEvent (*roll, x, y)); }
    bool drag (float x, float y) { return roll->navBarMouseDrag (rollMouseEvent (*roll, x, y)); }
    bool move (float x, float y) { return roll->navBarMouseMove (rollMouseEvent (*roll, x, y)); }

    // Half of the 22 pixels that the docked strip adds to the header, so the y lies on the strip's
    // middle line.
    float stripY() const { return static_cast<float> (roll->toolbarH) + 11.0f; }
    juce::Rectangle<float> innerMap() const { return roll->getNavMapArea(); }

    // The camera lock test needs follow mode and running playback together; the test clears the
    // playing flag itself at its end.
    void followPlayhead()
    {
        roll->uiFollow = 1;
        roll->playing.store (true);
    }

    // Returns void because the ASSERT macros need it. The bounds are copied before the repaint, so
    // undockedAt holds what the press itself set. The closing paint fills the popup's zones, which
    // the callers aim at next.
    void undock()
    {
        ASSERT_TRUE (press (10.0f, stripY()));
        ASSERT_TRUE (roll->navFloating);
        undockedAt = roll->navPopupBounds;
        paintNav();
    }

    int savedScale = 100;
    juce::Rectangle<int> undockedAt;
};

TEST_F (RollNavInputTest, ClickOnTheDockedMapCentresTheViewOnTheBeatWithinTheClamp)
{
    // The expected start is u * 128 - 16, half a view left of the clicked beat, then clamped. For
    // u = 0.25 that is 32 - 16 = 16; for u = 0.9 it is 115.2 - 16 = 99.2, which clamps to 96.
    struct Case { float u; float start; };
    // T 128, 32 visible beats: the start may go from 0 to 96.
    const Case cases[] = { { 0.5f, 48.0f }, { 0.25f, 16.0f }, { 0.0f, 0.0f }, { 1.0f, 96.0f }, { 0.9f, 96.0f } };
    const float rows = roll->scrollRows;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.u);
        // The view window lies away from the click (a press on it starts a drag).
        roll->viewStartBeat = c.start > 40.0f ? 0.0f : 60.0f;
        // The window now covers beats 0 to 32 or 60 to 92, and the repaint moves its zone there.
        // The clicks paired with the first fall on beat 64 or later, those paired with the second
        // on beat 32 or earlier.
        paintNav();
        const auto m = innerMap();
        // u = 0 and 1 are the inner map's ends; both sides of it clamp to them.
        const float x = c.u <= 0.0f ? m.getX() - 0.0f : m.getX() + c.u * m.getWidth() - (c.u >= 1.0f ? 1.5f : 0.0f);  // event positions are whole pixels
        EXPECT_TRUE (press (x, stripY()));
        EXPECT_NEAR (roll->viewStartBeat, c.start, 0.3f);
        EXPECT_FALSE (roll->navDrag.any()) << "a jump starts no drag";
    }
    EXPECT_FLOAT_EQ (roll->scrollRows, rows) << "the docked strip never scrolls vertically";
}

// From 20, one press right gives 24 and two presses left give 16. No repaint is needed between
// them, since the arrow zones do not move with the view.
TEST_F (RollNavInputTest, ArrowsScrollByFourBeatsAndThePressesOutsideTheStripAreNotHandled)
{
    roll->viewStartBeat = 20.0f;
    EXPECT_TRUE (press (roll->nav.rightButtonRect.getCentreX(), stripY()));
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 24.0f);
    EXPECT_TRUE (press (roll->nav.leftButtonRect.getCentreX(), stripY()));
    EXPECT_TRUE (press (roll->nav.leftButtonRect.getCentreX(), stripY()));
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 16.0f);

    EXPECT_FALSE (press (300.0f, static_cast<float> (roll->toolbarH) - 1.0f));
    EXPECT_FALSE (press (300.0f, static_cast<float> (roll->headerHeight) + 50.0f));
    // The header layout is not updated here, so the flag alone has to make the handler refuse a
    // point that was on the strip.
    roll->navBarVisible = false;
    EXPECT_FALSE (press (300.0f, stripY()));
}

TEST_F (RollNavInputTest, DraggingTheViewWindowScrollsByTheMapScale)
{
    roll->viewStartBeat = 16.0f;
    paintNav();
    const float rows = roll->scrollRows;
    const auto view = roll->nav.viewportRect;
    ASSERT_FALSE (view.isEmpty());
    const float x0 = view.getCentreX();
    ASSERT_TRUE (press (x0, stripY()));
    ASSERT_TRUE (roll->navDrag.viewDragging);
    // Pixels per beat on the map, used both to turn beats into mouse travel and to express one
    // pixel of rounding as a beat tolerance.
    const float perBeat = innerMap().getWidth() / 128.0f;
    // Ten beats of travel take the start from 16 to 26. The extra 40 pixels downwards must have no
    // effect, as the row check below confirms.
    EXPECT_TRUE (drag (x0 + 10.0f * perBeat, stripY() + 40.0f));
    EXPECT_NEAR (roll->viewStartBeat, 26.0f, 1.0f / perBeat);  // event positions are whole pixels
    EXPECT_FLOAT_EQ (roll->scrollRows, rows);
    // Travel far past the map's end stops at 128 - 32 = 96, the last start that still shows a full
    // view.
    EXPECT_TRUE (drag (x0 + 500.0f * perBeat, stripY()));
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 96.0f);
    // The first release ends the drag and reports it as handled. With no drag open, a second
    // release and a further move are both refused.
    EXPECT_TRUE (roll->navBarMouseUp());
    EXPECT_FALSE (roll->navBarMouseUp());
    EXPECT_FALSE (drag (x0, stripY()));
}

TEST_F (RollNavInputTest, EdgeDragsZoomWithinTheirLimits)
{
    // The view covers beats 32 to 64 at zoom 4, so its right edge starts at beat 64.
    roll->viewStartBeat = 32.0f;
    paintNav();
    const auto m = innerMap();
    const auto xOf = [&] (float beat) { return m.getX() + beat / 128.0f * m.getWidth(); };

    // The right edge: the start stays, the width follows the mouse.
    ASSERT_TRUE (press (roll->nav.viewportRect.getRight() - 1.0f, stripY()));
    ASSERT_EQ (roll->navDrag.edge, NavEdge::right);
    EXPECT_TRUE (drag (xOf (48.0f), stripY()));
    // Beats 32 to 48 are 16 visible beats, and 128 / 16 gives zoom 8.
    EXPECT_NEAR (roll->zoomX, 8.0f, 0.05f);
    // Beat 33 would leave one visible beat, so the zoom stays at its last accepted value and the
    // drag remains open.
    EXPECT_TRUE (drag (xOf (33.0f), stripY()));  // narrower than 2 beats: ignored
    EXPECT_NEAR (roll->zoomX, 8.0f, 0.05f);
    roll->navBarMouseUp();

    // The left edge: the end stays; zoom never goes past max (T, 128) or below 1.
    paintNav();
    // The window has shrunk to beats 32 to 48, so this press relies on the zones of the repaint
    // just before it.
    ASSERT_TRUE (press (roll->nav.viewportRect.getX() + 1.0f, stripY()));
    ASSERT_EQ (roll->navDrag.edge, NavEdge::left);
    EXPECT_TRUE (drag (xOf (40.0f), stripY()));
    EXPECT_NEAR (roll->viewStartBeat, 40.0f, 0.15f);
    // The end stays at 48, so a start of 40 leaves 8 beats and 128 / 8 = 16.
    EXPECT_NEAR (roll->zoomX, 16.0f, 0.3f);
    // The mouse is left of the map, so the start stops at 0 while the end is still 48: the zoom
    // becomes 128 / 48, about 2.67.
    EXPECT_TRUE (drag (xOf (0.0f) - 50.0f, stripY()));
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 0.0f);
    EXPECT_NEAR (roll->zoomX, 128.0f / 48.0f, 0.02f);
    EXPECT_FLOAT_EQ (roll->zoomY, 5.12f) << "the docked strip has no top or bottom edge";
}

TEST_F (RollNavInputTest, TheCameraLockSwallowsJumpsDragsAndArrowsWithoutMovingTheView)
{
    roll->viewStartBeat = 16.0f;
    paintNav();
    // Taken while the painted zones match the view; the later press on the window reuses it
    // because the locked view never moves.
    const float centre = roll->nav.viewportRect.getCentreX();
    followPlayhead();
    // Handled and without effect are separate results: the press returns true although the view
    // stays at 16.
    EXPECT_TRUE (press (innerMap().getRight() - 2.0f, stripY()));
    EXPECT_TRUE (press (roll->nav.rightButtonRect.getCentreX(), stripY()));
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 16.0f);

    ASSERT_TRUE (press (centre, stripY()));  // a drag starts, and is dropped at its first move
    EXPECT_TRUE (drag (centre + 100.0f, stripY()));
    EXPECT_FALSE (roll->navDrag.viewDragging);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 16.0f);
    roll->playing.store (false);
}

TEST_F (RollNavInputTest, UndockingAndDockingChangeTheHeaderHeightAndPlaceThePopup)
{
    const int docked = roll->headerHeight;
    undock();
    EXPECT_EQ (roll->stripH, 0);
    EXPECT_EQ (roll->headerHeight, docked - 22);
    // Read after undocking, because the content area grows when the header loses the strip's 22
    // pixels. The popup sits 8 pixels in from the area's top and right, and 360 is its width.
    const auto grid = roll->getRollContentArea();
    EXPECT_EQ (undockedAt.getX(), static_cast<int> (grid.getRight() - 360.0f - 8.0f));
    EXPECT_EQ (undockedAt.getY(), static_cast<int> (grid.getY() + 8.0f));

    ASSERT_FALSE (roll->nav.dockRect.isEmpty());
    EXPECT_TRUE (press (roll->nav.dockRect.getCentreX(), roll->nav.dockRect.getCentreY()));
    EXPECT_FALSE (roll->navFloating);
    EXPECT_EQ (roll->headerHeight, docked);
}

TEST_F (RollNavInputTest, ThePopupMovesByItsTitleAndResizesWithinItsLimits)
{
    undock();
    // A copy of the bounds before the move, so the expected position is measured from the old
    // place. juce::Rectangle::contains leaves out the right and bottom edges, so the press below
    // also covers that boundary.
    const auto b = roll->navPopupBounds.toFloat();
    // The title bar's right end and bottom line are part of it.
    ASSERT_TRUE (press (b.getRight(), b.getY() + 22.0f));
    EXPECT_TRUE (roll->navDrag.popupMoving);
    // The press was at the right end and 22 down, so this is a move of -50 and +20, and the
    // popup's corner shifts by the same amount.
    EXPECT_TRUE (drag (b.getRight() - 50.0f, b.getY() + 42.0f));
    EXPECT_EQ (roll->navPopupBounds.getPosition(), juce::Point<int> (static_cast<int> (b.getX()) - 50,
                                                                      static_cast<int> (b.getY()) + 20));
    roll->navBarMouseUp();

    struct Case { float dx, dy; int w, h; };
    // Each case starts from 360 by 240. The huge drags end at the limits 200 by 120 and 800 by
    // 500; the last one gives 360 + 40 and 240 - 20.
    const Case cases[] = { { -1000.0f, -1000.0f, 200, 120 }, { 1000.0f, 1000.0f, 800, 500 }, { 40.0f, -20.0f, 400, 220 } };
    for (const auto& c : cases)
    {
        // Resets the size left by the previous case, and the repaint moves the resize grip back to
        // the matching corner.
        roll->navPopupBounds.setSize (360, 240);
        paintNav();
        const auto box = roll->navPopupBounds.toFloat();
        const juce::Point<float> grip (box.getX() + 355.0f, box.getY() + 235.0f);
        ASSERT_TRUE (press (grip.x, grip.y));
        ASSERT_TRUE (roll->navDrag.popupResizing);
        EXPECT_TRUE (drag (grip.x + c.dx, grip.y + c.dy));
        EXPECT_EQ (roll->navPopupBounds.getWidth(), c.w);
        EXPECT_EQ (roll->navPopupBounds.getHeight(), c.h);
        roll->navBarMouseUp();
    }

    // Inside the popup but on no zone: handled, nothing starts; outside: not handled.
    paintNav();
    const auto box = roll->navPopupBounds.toFloat();
    EXPECT_TRUE (press (box.getX() + 2.0f, box.getBottom() - 1.0f));
    EXPECT_FALSE (roll->navDrag.any());
    EXPECT_FALSE (press (box.getX() - 5.0f, box.getY() + 30.0f));
}

TEST_F (RollNavInputTest, PopupJumpMapsThePitchSpanOfTheVisibleNotes)
{
    // Pitches 60 and 72 are widened by 5 on both sides, which gives the span used below.
    const int a = seq.addNote (60, 0.0, 4.0);
    const int b = seq.addNote (72, 8.0, 4.0);
    undock();
    const auto map = roll->nav.popupContentRect;
    ASSERT_FALSE (map.isEmpty());
    // Span 55 .. 77 (23 rows): the map's vertical middle is pitch 66.5.
    const float yMid = map.getCentreY();
    const float xFree = map.getX() + 0.75f * map.getWidth();  // away from the view window
    ASSERT_TRUE (press (xFree, yMid));
    const float visibleRows = roll->getVisibleRows();
    // The jump centres the view, so half the visible rows are taken off the target row. The
    // expected value goes through the same clamp as the view, and the tolerance is one pixel's
    // worth of rows.
    EXPECT_NEAR (roll->scrollRows, roll->clampScrollRows (static_cast<float> (roll->pitchToRow (66.5)) - visibleRows / 2.0f),
                 23.0f / map.getHeight());

    // All notes ghosted: the whole 0..127 range.
    for (const int id : { a, b })
    {
        // Edits a copy and hands it back through replaceNote, keeping the note's id.
        auto g = *seq.findNote (id);
        g.ghosted = true;
        seq.replaceNote (id, g);
    }
    // The first jump centred the view on beat 96, which is exactly where xFree points. Without
    // this reset the next press would fall within the window's beats and could start a drag
    // instead of a jump.
    roll->viewStartBeat = 0.0f;
    paintNav();
    ASSERT_TRUE (press (xFree, map.getY() + map.getHeight() * 0.75f));
    EXPECT_NEAR (roll->scrollRows, roll->clampScrollRows (static_cast<float> (roll->pitchToRow (32.0)) - visibleRows / 2.0f),
                 128.0f / map.getHeight());  // event positions are whole pixels
}

TEST_F (RollNavInputTest, PopupCornerDragZoomsBothAxes)
{
    undock();
    roll->scrollRows = 40.0f;
    roll->viewStartBeat = 16.0f;
    // Undocking, scroll and start all change where the view window is drawn, so the corner is read
    // only after this paint.
    paintNav();
    const auto view = roll->nav.viewportRect;
    const auto map = roll->nav.popupContentRect;
    ASSERT_FALSE (view.isEmpty());
    ASSERT_TRUE (press (view.getRight() - 1.0f, view.getBottom() - 1.0f));
    ASSERT_EQ (roll->navDrag.edge, NavEdge::bottomRight);
    // No notes: the map spans the rows around the view, pitches 89 down to 60 at scroll 40
    // with 25 visible rows; the map's bottom is row 68, so 28 rows are shown.
    EXPECT_TRUE (drag (map.getX() + 64.0f / 128.0f * map.getWidth(), map.getBottom()));
    // The right edge moves to beat 64 while the start stays at 16: 48 visible beats. Vertically,
    // row 68 less scroll row 40 leaves 28 rows.
    EXPECT_NEAR (roll->zoomX, 128.0f / 48.0f, 0.02f);
    EXPECT_NEAR (roll->zoomY, 128.0f / 28.0f, 0.001f);
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 16.0f) << "the right and bottom edges keep the top-left corner";
    EXPECT_FLOAT_EQ (roll->scrollRows, 40.0f);
}

TEST_F (RollNavInputTest, HoverSetsTheArrowAndTheCursorOfEachZone)
{
    roll->viewStartBeat = 16.0f;
    paintNav();
    const auto view = roll->nav.viewportRect;
    // The arrow is -1 for left, 1 for right and 0 for neither. The last case, at x = 5, is the
    // undock button at the strip's left end rather than the map.
    struct Case { float x, y; int arrow; juce::MouseCursor::StandardCursorType cursor; };
    const float y = stripY();
    const Case cases[] = {
        { view.getCentreX(), y, 0, juce::MouseCursor::DraggingHandCursor },
        { roll->nav.leftButtonRect.getCentreX(), y, -1, juce::MouseCursor::NormalCursor },
        { roll->nav.rightButtonRect.getCentreX(), y, 1, juce::MouseCursor::NormalCursor },
        { view.getX() + 2.0f, y, 0, juce::MouseCursor::LeftRightResizeCursor },
        { view.getRight() + 40.0f, y, 0, juce::MouseCursor::PointingHandCursor },
        { 5.0f, y, 0, juce::MouseCursor::PointingHandCursor },
    };
    for (const auto& c : cases)
    {
        // Clears the cursor set by the previous case, so a hand or resize cursor has to come from
        // this move.
        roll->setMouseCursor (juce::MouseCursor::NormalCursor);
        EXPECT_TRUE (move (c.x, c.y));
        EXPECT_EQ (roll->nav.hoveredScrollButton, c.arrow);
        EXPECT_TRUE (roll->getMouseCursor() == juce::MouseCursor (c.cursor)) << c.x;
    }
    // The ruler row is handled too; the grid is not.
    EXPECT_TRUE (move (300.0f, static_cast<float> (roll->headerHeight) - 5.0f));
    EXPECT_EQ (roll->nav.hoveredScrollButton, 0);
    EXPECT_FALSE (move (300.0f, static_cast<float> (roll->headerHeight) + 40.0f));
}

} // namespace
} // namespace tq::test
