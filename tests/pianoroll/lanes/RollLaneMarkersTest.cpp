// The lane header's copy range and paste cursor: a header press arms the drag, the drag chain
// moves the marker (snapped unless Alt is held), and the release turns a range into a point
// selection; a tiny range is dropped and a note deleted mid-drag changes nothing.

#include "pianoroll/input/drag/RollReleaseFixture.h"

namespace tq::test
{
namespace
{

class RollLaneMarkersTest : public RollReleaseTest
{
protected:
    void SetUp() override
    {
        RollReleaseTest::SetUp();
        roll->zoomX = 2.0f;
        roll->setExpressionPanelOpen (true);
        roll->timeSnapping = true;
    }

    int addLane (CCPointList points) { return addControllerLane (std::move (points)); }

    float headerY() const { return roll->getExpressionHeaderBar().getCentreY(); }

    // A press on the header's ruler (the panel's press entry hands it there).
    void pressHeader (juce::Point<float> at, int mods)
    {
        roll->pressLaneHeaderRuler (pointer (at, mods));
    }

    RollPointer dragTo (juce::Point<float> from, float x, bool alt)
    {
        RollPointer p = releasePointer (from, { x, from.y }, kLeft);
        if (alt)
            p.globalModifiers = Mods (kAlt);
        return p;
    }

    double beatAtSnap (double beat) const { return roll->snapBeat (beat, false); }
};

} // namespace

TEST_F (RollLaneMarkersTest, ControllerPasteCursorFollowsTheDragSnappedUnlessAltIsHeld)
{
    addLane ({ { 0.0, 0.5 }, { 8.0, 0.5 } });
    const juce::Point<float> at { roll->beatToX (1.0), headerY() };
    pressHeader (at, kLeft);
    ASSERT_TRUE (roll->laneMarkers.ccPaste);
    ASSERT_TRUE (roll->expr.ccLaneCursor.on);

    const float x = roll->beatToX (3.13);
    roll->dragAt (dragTo (at, x, false));
    EXPECT_DOUBLE_EQ (roll->expr.ccLaneCursor.beat, beatAtSnap (roll->xToBeat (x)));
    EXPECT_NE (roll->expr.ccLaneCursor.beat, roll->xToBeat (x));

    roll->dragAt (dragTo (at, x, true));  // the global Alt bypasses the snap
    EXPECT_NEAR (roll->expr.ccLaneCursor.beat, 3.13, 0.01);

    roll->dragAt (dragTo (at, roll->beatToX (0.0) - 200.0f, true));
    EXPECT_EQ (roll->expr.ccLaneCursor.beat, 0.0);  // never before the start

    releaseHere ({ x, headerY() });
    EXPECT_FALSE (roll->laneMarkers.any());
    EXPECT_TRUE (roll->expr.ccLaneCursor.on);
}

TEST_F (RollLaneMarkersTest, ControllerRangeSelectsThePointsItSpans)
{
    const int lane = addLane ({ { 0.0, 0.5 }, { 1.0, 0.5 }, { 2.0, 0.5 }, { 3.0, 0.5 }, { 6.0, 0.5 } });
    const juce::Point<float> at { roll->beatToX (1.0), headerY() };
    pressHeader (at, kRight);
    ASSERT_TRUE (roll->laneMarkers.ccRange);
    const float x = roll->beatToX (3.0);
    roll->dragAt (dragTo (at, x, false));
    EXPECT_DOUBLE_EQ (roll->expr.ccLaneRange.to, 3.0);
    releaseHere ({ x, headerY() });
    EXPECT_TRUE (roll->expr.ccLaneRange.on);
    EXPECT_EQ (roll->expr.ccPointSelection.owner, lane);
    EXPECT_EQ (roll->expr.ccPointSelection.indices, (std::set<int> { 1, 2, 3 }));

    // a range under 0.01 beat is dropped and selects nothing new
    roll->expr.ccPointSelection = {};
    pressHeader (at, kRight);
    releaseHere (at);
    EXPECT_FALSE (roll->expr.ccLaneRange.on);
    EXPECT_TRUE (roll->expr.ccPointSelection.indices.empty());
}

TEST_F (RollLaneMarkersTest, ExpressionRangeOnTheFocusedNoteSelectsItsCurvePoints)
{
    auto n = makeNote (60, 0.0, 4.0);
    n.PressP = { { 0.0, 0.2 }, { 0.25, 0.3 }, { 0.5, 0.4 }, { 0.75, 0.5 }, { 1.0, 0.6 } };
    const int id = add (n);
    roll->focusedNoteId = id;
    roll->expressionLaneTab = kExpressionPressure;
    const juce::Point<float> at { roll->beatToX (1.0), headerY() };
    pressHeader (at, kRight | kAlt);
    ASSERT_TRUE (roll->laneMarkers.exprRange);
    EXPECT_EQ (roll->laneMarkers.exprNoteId, id);
    roll->dragAt (dragTo (at, roll->beatToX (3.0), false));
    EXPECT_DOUBLE_EQ (roll->expr.exprLaneRange.to, 0.75);
    releaseHere ({ roll->beatToX (3.0), headerY() });
    EXPECT_EQ (roll->expr.exprPointSelection.owner, id);
    EXPECT_EQ (roll->expr.exprPointSelection.indices, (std::set<int> { 1, 2, 3 }));

    // the paste cursor, dragged past the note's end, stops at its end
    pressHeader (at, kLeft);
    ASSERT_TRUE (roll->laneMarkers.exprPaste);
    roll->dragAt (dragTo (at, roll->beatToX (9.0), true));
    EXPECT_EQ (roll->expr.exprLaneCursor.at, 1.0);
}

TEST_F (RollLaneMarkersTest, ANoteDeletedMidDragStopsTheDragAndTheReleaseOnlyClears)
{
    auto n = makeNote (60, 0.0, 4.0);
    n.PressP = { { 0.0, 0.2 }, { 0.5, 0.4 }, { 1.0, 0.6 } };
    const int id = add (n);
    roll->focusedNoteId = id;
    roll->expressionLaneTab = kExpressionPressure;
    const juce::Point<float> at { roll->beatToX (1.0), headerY() };
    pressHeader (at, kRight | kAlt);
    const auto before = roll->expr.exprLaneRange;
    seq.removeNoteById (id);
    roll->refreshNoteCache();
    roll->dragAt (dragTo (at, roll->beatToX (3.0), false));
    EXPECT_EQ (roll->expr.exprLaneRange.to, before.to);
    releaseHere ({ roll->beatToX (3.0), headerY() });
    EXPECT_FALSE (roll->laneMarkers.any());
    EXPECT_TRUE (roll->expr.exprPointSelection.indices.empty());
}

} // namespace tq::test
