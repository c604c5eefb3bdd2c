// The EXPRESSION panel: value maps and inverses at the lane edges, the velocity and lane hit
// tests, the tab row's layout and scroll, the buttons of each tab, the fall back to Velocity,
// the strip offered to the owner while closed, and the painted lanes.

#include "pianoroll/core/RollSkinScaleFixture.h"

#include "pianoroll/lanes/RollExpressionPanelState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// Checks the expression panel from its arithmetic up to its pixels. The first tests call the
// static maps and the tab layout functions without a roll. The later ones open the panel on a
// roll, set notes, lanes and the shown tab, and then hit test or paint. Painting matters beyond
// the image: it records button and tab rectangles, settles the tab scroll, falls back from a
// missing lane and reports the free strip, so state is set before a paint and read after it. The
// last fixture repeats its pixel checks over skins and scales.
TEST (RollExpressionMaps, VelocityAndValueMapsAtTheLaneEdges)
{
    // The lane runs from y 400 to 510. One eleventh of its 110 px is 10 px, so value 0 lies at y
    // 500 and value 1 at y 400, with the part below zero reaching down to -0.1.
    const juce::Rectangle<float> L (50.0f, 400.0f, 800.0f, 110.0f);
    struct Case { float y; int velocity; double value; };
    // Worked through for 60 px above the bottom: the velocity is 1 + 126 * 60 / 110 = 69.7,
    // rounded to 70, and the value is (500 - 450) / 100 = 0.5. At 10 px the velocity is 12.45,
    // rounded to 12.
    const Case cases[] = {
        { L.getBottom(), 1, 0.0 },        // the bottom: velocity 1, value clamped from -0.1 to 0
        { L.getY(), 127, 1.0 },           // the top
        { L.getY() - 40.0f, 127, 1.0 },   // above stays at the top
        { L.getBottom() + 40.0f, 1, 0.0 },
        { L.getBottom() - 10.0f, 12, 0.0 },  // value 0 lies 1/11 of the height up
        { L.getBottom() - 60.0f, 70, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        EXPECT_EQ (PianoRollEditor::yToVelocity (c.y, L), c.velocity);
        EXPECT_NEAR (PianoRollEditor::yToExpressionValue (c.y, L), c.value, 1e-6);
    }
    EXPECT_FLOAT_EQ (PianoRollEditor::velocityToY (1, L), L.getBottom());
    EXPECT_FLOAT_EQ (PianoRollEditor::velocityToY (127, L), L.getY());
    EXPECT_FLOAT_EQ (PianoRollEditor::expressionValueToY (0.0, L), L.getBottom() - L.getHeight() / 11.0f);
    // Values outside the drawn range are clamped to the lane: -1 lands on the bottom edge, which
    // stands for -0.1, and 2 lands on the top.
    EXPECT_FLOAT_EQ (PianoRollEditor::expressionValueToY (-1.0, L), L.getBottom());
    EXPECT_FLOAT_EQ (PianoRollEditor::expressionValueToY (2.0, L), L.getY());
    // The round trip starts at 0, since the inverse clamps what lies below the zero line: -0.1
    // maps to the bottom and would come back as 0.
    for (const double v : { 0.0, 0.3, 0.5, 1.0 })
        EXPECT_NEAR (PianoRollEditor::yToExpressionValue (PianoRollEditor::expressionValueToY (v, L), L), v, 1e-6);
    // Neighbouring velocities are 110 / 126 = 0.87 px apart, so the trip back works only while y
    // keeps its fraction.
    for (const int v : { 1, 40, 64, 127 })
        EXPECT_EQ (PianoRollEditor::yToVelocity (PianoRollEditor::velocityToY (v, L), L), v);
    // One unit of value is 100 px here, ten elevenths of the height, which makes 0.55 a height of
    // 55 px.
    EXPECT_FLOAT_EQ (PianoRollEditor::expressionValueToHeight (0.55, L), 55.0f);
    EXPECT_DOUBLE_EQ (PianoRollEditor::expressionPixelsToValue (55.0f, L), 0.55);
    // A lane without height gives 0 instead of dividing by zero, which matters before the first
    // layout or in a very small window.
    EXPECT_DOUBLE_EQ (PianoRollEditor::expressionPixelsToValue (10.0f, L.withHeight (0.0f)), 0.0);
}

TEST (RollExpressionTabs, ButtonsOfEachTab)
{
    // Joins the buttons in the order they are returned, so the comparisons below check their order
    // as well as their presence.
    const auto names = [] (int tab)
    {
        juce::String out;
        for (const auto& [button, width] : expressionHeaderButtons (tab))
            out << (button == ExpressionButton::simp ? "SIMP" : button == ExpressionButton::rec ? "REC"
                    : button == ExpressionButton::lock ? "LOCK" : "SNAP") << " ";
        return out.trim();
    };
    EXPECT_EQ (names (0), "REC");
    for (const int tab : { 1, 2, 3 })
        EXPECT_EQ (names (tab), "SNAP REC SIMP");
    // LOCK belongs to the controller tab and sits between SNAP and REC, which shifts neither of
    // the others out of order.
    EXPECT_EQ (names (4), "SNAP LOCK REC SIMP");
}

TEST (RollExpressionTabs, RowLayoutAndScrollIntoView)
{
    const float s = 1.0f;
    // 3 lanes, buttons starting at 900: the viewport ends 10 + min(190, 0.4 x (900 - 100)) before them.
    const auto row = layoutExpressionTabRow (s, 100.0f, 900.0f, 50.0f, 3, true);
    EXPECT_FLOAT_EQ (row.viewportX, 108.0f);
    // The viewport starts at 108 and ends at 700, leaving 592 px for the tabs.
    EXPECT_FLOAT_EQ (row.viewportWidth, 900.0f - 10.0f - 190.0f - 108.0f);
    EXPECT_FLOAT_EQ (row.ccWidth, 76.0f);
    // Each controller chip takes its 76 px plus a gap of 4, so index 2 starts at 360 + 160 = 520
    // and the add tab follows the third chip at 600.
    EXPECT_FLOAT_EQ (row.controllerX (2, s), 360.0f + 80.0f * 2.0f);
    EXPECT_FLOAT_EQ (row.addTabX, 360.0f + 80.0f * 3.0f);
    EXPECT_FLOAT_EQ (row.strikeX, row.addTabX + 40.0f);
    EXPECT_FLOAT_EQ (row.releaseX, row.strikeX + 56.0f);
    EXPECT_FLOAT_EQ (row.contentWidth, row.addTabX + 28.0f + 12.0f + 52.0f + 4.0f + 66.0f);
    // The content ends at 600 + 28 + 12 + 52 + 4 + 66 = 762, so at most 762 - 592 = 170 px can be
    // scrolled.
    EXPECT_FLOAT_EQ (row.maxScroll, row.contentWidth - row.viewportWidth);
    // The chips widen with the fourth argument: 76 px at 50 above, 102 px at 90 here.
    EXPECT_FLOAT_EQ (layoutExpressionTabRow (s, 100.0f, 900.0f, 90.0f, 3, false).ccWidth, 102.0f);

    struct Case { float scroll, left, right, width, expected; };
    // In the second case the tab's right edge at 680 has to meet the end of a 300 px view, giving
    // 680 - 300 = 380. In the last one that rule would give 200 and hide the start of the tab, so
    // the left edge is kept at 0.
    const Case cases[] = {
        { 0.0f, 0.0f, 86.0f, 300.0f, 0.0f },        // in view
        { 0.0f, 600.0f, 680.0f, 300.0f, 380.0f },   // right of the view: its right edge at the view's end
        { 500.0f, 90.0f, 176.0f, 300.0f, 90.0f },   // left of the view: its left edge at the start
        { 0.0f, 0.0f, 500.0f, 300.0f, 0.0f },       // wider than the view: its left edge wins
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (scrollTabIntoView (c.scroll, c.left, c.right, c.width), c.expected);
}

TEST (RollExpressionTabs, ControllerLaneLabels)
{
    CCAutomationLane lane;
    lane.cc = CCAutomationLane::kPitchBend;
    EXPECT_EQ (controllerLaneLabel (lane), "Pitch Bend");
    lane.cc = CCAutomationLane::kChannelPressure;
    EXPECT_EQ (controllerLaneLabel (lane), "Aftertouch");
    lane.cc = 74;
    EXPECT_EQ (controllerLaneLabel (lane), juce::String (ccControllerName (74)));
    // A name given to the lane wins over the label derived from its controller number, which stays
    // 74 here.
    lane.name = "Filter";
    EXPECT_EQ (controllerLaneLabel (lane), "Filter");
}

// Fixture with the panel already open and a fixed zoom and start beat, so beat positions are the
// same in each test. Tests of the closed panel close it themselves. Lanes go in through addLane
// and are shown by setting the tab and lane id directly, without a press.
class RollExpressionPanelTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->zoomX = 2.0f;
        roll->viewStartBeat = 0.0f;
        roll->setExpressionPanelOpen (true);
    }

    juce::Image paintPanel() { return paintSlot (PaintSlot::velocityPanel); }

    int addLane (int cc, const std::string& name, CCPointList points = {})
    {
        const int id = seq.addCCLane (cc, name);
        if (! points.empty())
            seq.setCCLanePoints (id, points);
        // Flushed after the points are set, so the lane and its points are both in place when the
        // caller paints next.
        seq.flushPendingCCLanesAndPurge();
        return id;
    }

    void showLane (int id)
    {
        // Both values are needed: the tab says that a controller lane is shown, the id says which
        // one. A controller tab whose lane does not exist is turned back to Velocity by the next
        // paint.
        roll->expressionLaneTab = kExpressionController;
        roll->expressionCcLaneId = id;
    }
};

TEST_F (RollExpressionPanelTest, LaneHitTestPrefersSelectedNotes)
{
    const int a = seq.addNote (60, 2.0, 1.0);
    const int b = seq.addNote (62, 2.1, 1.0);
    roll->refreshNoteCache();
    const float x = roll->beatToX (2.1);
    // The position is exactly on b, yet a wins because it comes first and is still within reach;
    // distance does not decide between unselected notes.
    EXPECT_EQ (roll->hitTestExpressionLane (x), a) << "no selection: the first in cache order within 10 px";
    roll->selectedNoteIds = { b };
    EXPECT_EQ (roll->hitTestExpressionLane (roll->beatToX (2.0)), b) << "the selected note, though the other is closer";
    roll->selectedNoteIds = { a };
    // At 12 px right of a, b is only about 9 px away at this zoom. The answer is still -1, so
    // unselected notes are not tried while there is a selection.
    EXPECT_EQ (roll->hitTestExpressionLane (roll->beatToX (2.0) + 12.0f), -1);
    roll->setExpressionPanelOpen (false);
    EXPECT_EQ (roll->hitTestExpressionLane (x), -1);
}

TEST_F (RollExpressionPanelTest, VelocityDotsOfStackedNotes)
{
    // Three notes share one start: two with velocity 100, then one with velocity 40. Without a
    // selection the stack offers the dot of its first note, so the lower dot cannot be hit.
    NoteData n;
    n.start = 4.0;
    n.len = 1.0;
    n.vel = 100;
    n.nn = 60;
    const int first = seq.addNoteCopy (n);
    n.nn = 64;
    const int second = seq.addNoteCopy (n);
    n.nn = 67;
    n.vel = 40;
    const int third = seq.addNoteCopy (n);
    roll->refreshNoteCache();
    const auto L = roll->getExpressionLaneArea();
    const float x = roll->beatToX (4.0);

    EXPECT_EQ (roll->hitTestVelocityDot (x + 2.0f, PianoRollEditor::velocityToY (100, L)), first);
    EXPECT_EQ (roll->hitTestVelocityDot (x, PianoRollEditor::velocityToY (40, L)), -1) << "hidden under the first";
    roll->selectedNoteIds = { third };
    // This press is 10 px to the side and 14 px below the dot, far more than the 2 px used for the
    // unselected note.
    EXPECT_EQ (roll->hitTestVelocityDot (x + 10.0f, PianoRollEditor::velocityToY (40, L) + 14.0f), third)
        << "selected notes are found first, with the wider reach";
    roll->expr.velocityEditMode = 1;  // Release: the release velocity's dot
    // The notes keep their default release velocity of 64, so the dot moves there from 40; the
    // third note is still the selected one.
    EXPECT_EQ (roll->hitTestVelocityDot (x, PianoRollEditor::velocityToY (64, L)), third);
    EXPECT_EQ (roll->hitTestVelocityDot (x, L.getY() - 2.0f), -1) << "outside the lane";
    juce::ignoreUnused (second);
}

TEST_F (RollExpressionPanelTest, ButtonsAndTogglesRecordedPerTab)
{
    const int lane = addLane (74, "");
    struct Case { int tab; bool simp, lock, snap, toggles; };
    const Case cases[] = { { 0, false, false, false, true }, { 1, true, false, true, false }, { 3, true, false, true, false },
                           { 4, true, true, true, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tab);
        roll->expressionLaneTab = c.tab;
        // The controller tab needs the id of a lane that exists, or painting would switch to
        // Velocity and record that tab's buttons instead.
        roll->expressionCcLaneId = c.tab == 4 ? lane : -1;
        // The rounds share one roll, so an empty rectangle also shows that the paint cleared what
        // an earlier tab recorded: Strike and Release are filled at tab 0 and must be gone at tab
        // 1.
        paintPanel();
        const auto& e = roll->expr;
        EXPECT_FALSE (e.recRect.isEmpty());
        EXPECT_EQ (! e.simpRect.isEmpty(), c.simp);
        EXPECT_EQ (! e.lockRect.isEmpty(), c.lock);
        EXPECT_EQ (! e.snapRect.isEmpty(), c.snap);
        EXPECT_EQ (! e.strikeRect.isEmpty(), c.toggles);
        EXPECT_EQ (! e.releaseRect.isEmpty(), c.toggles);
        EXPECT_EQ (e.ccTabRects.size(), 1u);
        EXPECT_FALSE (e.activeTabRect.isEmpty());
    }
}

TEST_F (RollExpressionPanelTest, AVanishedControllerLaneFallsBackToVelocity)
{
    const int lane = addLane (1, "");
    showLane (lane);
    paintPanel();
    EXPECT_EQ (roll->expressionLaneTab, kExpressionController);
    seq.removeCCLane (lane);
    // The fall back happens while painting, not when the lane is removed. It resets the tab and
    // the lane id together, so no stale id is left behind.
    paintPanel();
    EXPECT_EQ (roll->expressionLaneTab, kExpressionVelocity);
    EXPECT_EQ (roll->expressionCcLaneId, -1);
}

TEST_F (RollExpressionPanelTest, ClosedPanelOffersItsFreeStripToTheOwnerAndTakesItBackWhenOpened)
{
    std::vector<juce::Rectangle<int>> reported;
    roll->onExpressionPanelBounds = [&] (juce::Rectangle<int> r) { reported.push_back (r); };
    roll->setExpressionPanelOpen (false);
    paintPanel();
    ASSERT_EQ (reported.size(), 1u);
    const auto r = reported.back();
    EXPECT_EQ (r.getY(), static_cast<int> (roll->getRollContentArea().getBottom()));
    EXPECT_EQ (r.getHeight(), roll->expressionStripHeight);
    // The strip begins 12 scaled pixels right of the toggle. The rectangle is in whole pixels,
    // hence the tolerance of 1.
    EXPECT_NEAR (static_cast<float> (r.getX()), roll->expressionToggleRect.getRight() + 12.0f * roll->uiScale(), 1.0f);
    EXPECT_TRUE (roll->expr.recRect.isEmpty()) << "nothing but the toggle is recorded while closed";
    EXPECT_FALSE (roll->expressionToggleRect.isEmpty());
    paintPanel();
    EXPECT_EQ (reported.size(), 1u) << "an unchanged rectangle is not reported again";

    // An open floating panel at the right shortens it.
    roll->statesPanelOpen = true;
    roll->statesPanelRect = { 700.0f, 100.0f, 300.0f, 300.0f };
    paintPanel();
    ASSERT_EQ (reported.size(), 2u);
    // The floating panel starts at x 700, and the strip ends 10 scaled pixels before it.
    EXPECT_NEAR (static_cast<float> (reported.back().getRight()), 700.0f - 10.0f * roll->uiScale(), 1.0f);
    roll->statesPanelOpen = false;

    roll->setExpressionPanelOpen (true);
    paintPanel();
    // Closing the floating panel was not painted by itself, so the wider strip in between was
    // never reported. This third report is the empty rectangle that takes the strip back.
    ASSERT_EQ (reported.size(), 3u);
    EXPECT_TRUE (reported.back().isEmpty());

    // While sliding closed the panel still counts as shown.
    roll->expressionPanelOpen = false;
    // The flag already says closed while the slide is half way. The buttons are still recorded,
    // and the strip stays empty, so there is no fourth report.
    roll->expressionPanelProgress = 0.5;
    paintPanel();
    EXPECT_FALSE (roll->expr.recRect.isEmpty());
    EXPECT_EQ (reported.size(), 3u);
}

TEST_F (RollExpressionPanelTest, ManyLanesScrollTheTabIntoViewOnceThenOnlyClamp)
{
    int last = -1;
    for (int i = 0; i < 20; ++i)
        last = addLane (i, "Lane " + std::to_string (i));
    showLane (last);
    paintPanel();
    const auto& e = roll->expr;
    ASSERT_GT (e.tabMaxScroll, 0.0f);
    ASSERT_EQ (e.ccTabRects.size(), 20u);
    EXPECT_GT (e.tabScroll, 0.0f);
    // The chip is cut to a height of 1 so that mainly its horizontal place decides, and half a
    // pixel is allowed for rounding.
    EXPECT_TRUE (e.tabViewport.expanded (0.5f).contains (e.ccTabRects.back().withHeight (1.0f)));
    EXPECT_FALSE (e.activeTabRect.isEmpty());

    roll->expr.tabScroll = 0.0f;  // the user scrolled back: the same tab is not forced into view again
    paintPanel();
    EXPECT_FLOAT_EQ (roll->expr.tabScroll, 0.0f);
    // A scroll far beyond the end is pulled back to the maximum by the paint.
    roll->expr.tabScroll = 1.0e6f;
    paintPanel();
    EXPECT_FLOAT_EQ (roll->expr.tabScroll, roll->expr.tabMaxScroll);
}

TEST_F (RollExpressionPanelTest, ControllerLanesAreThinnedToOnePointPerFourPixels)
{
    roll->setSize (446, 600);  // a lane 400 px wide
    CCPointList points;
    // The last point lies at 9999 * 0.003 = 29.997 beats, inside the 32 visible ones, so points
    // are missing because of the thinning and not because they are out of view.
    for (int i = 0; i < 10000; ++i)
        points.push_back (CCPoint { i * 0.003, 0.5 });  // 30 beats: all in view
    roll->zoomX = 2.0f;  // 32 visible beats
    const int lane = addLane (1, "", points);
    showLane (lane);
    paintPanel();
    // 400 px at one point per 4 px leaves 100 of the 10000.
    EXPECT_EQ (roll->expr.ccPointsDrawn, 100);

    // Points 5, 7 and 8 are among those the thinning drops, so they come on top: 100 + 3 = 103.
    roll->expr.ccHoverPoint = { true, lane, 5 };
    roll->expr.ccPointSelection = { lane, { 7, 8 } };
    paintPanel();
    EXPECT_EQ (roll->expr.ccPointsDrawn, 103) << "hovered and selected points are always drawn";
}

TEST_F (RollExpressionPanelTest, DenseControllerCurveFillsEveryColumnDownToTheZeroLineOnly)
{
    CCPointList zigzag;
    // Values alternate between 0.1 and 0.9, so each segment crosses 0.5, and the 330 points reach
    // 329 * 0.096 = 31.6 beats.
    for (int i = 0; i < 330; ++i)  // a turn about every 3 px, against samples every 2 px
        zigzag.push_back (CCPoint { i * 0.096, i % 2 == 0 ? 0.1 : 0.9 });
    const int lane = addLane (1, "", zigzag);
    if (auto* l = seq.getCCLaneForEdit (lane))
        l->color = 0xffef4444;
    seq.flushPendingCCLanesAndPurge();
    showLane (lane);
    const auto dense = paintPanel();
    // The same lane without points serves as the reference: background, grid and header stay
    // alike, so a differing pixel comes from the curve or its fill.
    seq.setCCLanePoints (lane, {});
    seq.flushPendingCCLanesAndPurge();
    const auto empty = paintPanel();

    const auto L = roll->getExpressionLaneArea();
    const int yMid = static_cast<int> (PianoRollEditor::expressionValueToY (0.5, L));
    const int yZero = static_cast<int> (PianoRollEditor::expressionValueToY (0.0, L));
    for (int x = static_cast<int> (roll->beatToX (1.0)); x < static_cast<int> (roll->beatToX (31.0)); x += 37)
    {
        SCOPED_TRACE (x);
        int crossed = 0;
        // With a crossing about every 3 px, a window of 6 px should hold about two, so finding
        // none means that the curve has a gap.
        for (int dx = 0; dx < 6; ++dx)
            crossed += dense.getPixelAt (x + dx, yMid) != empty.getPixelAt (x + dx, yMid) ? 1 : 0;
        EXPECT_GT (crossed, 0) << "the curve runs through every few pixels";
        // The lane goes on below value 0, so a fill running to its bottom edge would show 3 px
        // under the zero line.
        EXPECT_EQ (dense.getPixelAt (x, yZero + 3), empty.getPixelAt (x, yZero + 3)) << "nothing below value 0";
    }
}

class RollExpressionPaintTest : public RollSkinScaleTest
{
protected:
    void SetUp() override
    {
        RollSkinScaleTest::SetUp();
        roll->setExpressionPanelOpen (true);
    }

    // Adds up the differences of the three colour channels, each from 0 to 1. Differences of 0.1,
    // 0.2 and 0.1 give 0.4 and still match, which leaves room for smoothed edges and blending with
    // the background.
    static bool near (juce::Colour pixel, juce::Colour lane)
    {
        const float d = std::abs (pixel.getFloatRed() - lane.getFloatRed()) + std::abs (pixel.getFloatGreen() - lane.getFloatGreen())
                        + std::abs (pixel.getFloatBlue() - lane.getFloatBlue());
        return d < 0.45f;
    }
};

TEST_P (RollExpressionPaintTest, PressureCurveWithItsRegionDashedOnlyWhenStopped)
{
    const juce::Colour pressure (0xfff97316u);
    NoteData n;
    n.start = 2.0;
    n.len = 8.0;
    n.PressP = { CCPoint { 0.0, 0.3 }, CCPoint { 1.0, 0.3 } };
    ExprLfo region;
    region.type = 0;
    // The note covers beats 2 to 10, so a region from 0.5 to 1 of it covers beats 6 to 10.
    region.t0 = 0.5;
    region.t1 = 1.0;
    region.EAP = { CCPoint { 0.5, 0.9 }, CCPoint { 1.0, 0.9 } };
    n.ExprLFO.push_back (region);
    const int id = seq.addNoteCopy (n);
    roll->focusedNoteId = id;
    roll->selectedNoteIds = { id };
    roll->expressionLaneTab = kExpressionPressure;
    roll->refreshNoteCache();

    const auto L = roll->getExpressionLaneArea();
    // Beat 4 is a quarter into the note, before the region; beat 8 is three quarters in, under it.
    const float xOwn = roll->beatToX (4.0), xRegion = roll->beatToX (8.0);
    const float yOwn = std::round (PianoRollEditor::expressionValueToY (0.3, L));
    const float yRegion = std::round (PianoRollEditor::expressionValueToY (0.9, L));
    // Searches 7 by 3 pixels around the spot, because line width and rounding differ between skins
    // and scales.
    const auto lit = [&] (const juce::Image& img, float x, float y)
    {
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (near (img.getPixelAt (static_cast<int> (x) + dx, static_cast<int> (y) + dy), pressure))
                    return true;
        return false;
    };

    const auto stopped = paintSlot (PaintSlot::velocityPanel);
    EXPECT_TRUE (lit (stopped, xOwn, yOwn)) << "the note's own curve";
    EXPECT_TRUE (lit (stopped, xRegion, yRegion)) << "the region replaces the curve";
    EXPECT_FALSE (lit (stopped, xRegion, yOwn)) << "the own curve is not drawn solid under the region";

    roll->playing.store (true);
    const auto playing = paintSlot (PaintSlot::velocityPanel);
    EXPECT_TRUE (lit (playing, xRegion, yRegion));
    // The dashes of the own curve under the region: only while stopped.
    int differing = 0;
    // Nine neighbouring columns are compared, since a single one could fall into a gap between two
    // dashes.
    for (int dx = -4; dx <= 4; ++dx)
        if (stopped.getPixelAt (static_cast<int> (xRegion) + dx, static_cast<int> (yOwn))
            != playing.getPixelAt (static_cast<int> (xRegion) + dx, static_cast<int> (yOwn)))
            ++differing;
    EXPECT_GT (differing, 0);
    // Outside the region the same pixel must match in both images, so the difference above is tied
    // to the region and not to playback in general.
    EXPECT_EQ (stopped.getPixelAt (static_cast<int> (xOwn), static_cast<int> (yOwn)),
               playing.getPixelAt (static_cast<int> (xOwn), static_cast<int> (yOwn)));
    roll->playing.store (false);
}

TEST_P (RollExpressionPaintTest, VelocityBarsOneForAStackUnlessSelected)
{
    const auto selectedBlue = juce::Colour (0xff38bdf8u);
    NoteData n;
    n.start = 4.0;
    n.len = 1.0;
    n.vel = 100;
    for (const int nn : { 60, 64, 67 })
    {
        n.nn = nn;
        // The velocity is set anew for each note because n is reused; the last note of the stack
        // gets 30, the two before it 100.
        n.vel = nn == 67 ? 30 : 100;
        seq.addNoteCopy (n);
    }
    roll->refreshNoteCache();
    const auto L = roll->getExpressionLaneArea();
    const float x = roll->beatToX (4.0);
    const float y30 = PianoRollEditor::velocityToY (30, L);
    auto image = paintSlot (PaintSlot::velocityPanel);
    EXPECT_FALSE (near (image.getPixelAt (static_cast<int> (x), static_cast<int> (y30)), selectedBlue));

    // The last cached note is the one with velocity 30. Once selected it gets its own bar although
    // it shares its start with the others, and the selection colour appears at its height.
    roll->selectedNoteIds = { roll->noteCache.back().id };
    image = paintSlot (PaintSlot::velocityPanel);
    EXPECT_TRUE (near (image.getPixelAt (static_cast<int> (x), static_cast<int> (y30)), selectedBlue));
}

// Runs both paint tests for each skin and scale the base fixture lists.
INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollExpressionPaintTest, RollSkinScaleTest::skinsAndScales(),
                          RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
