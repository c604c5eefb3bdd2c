// A click on a lane point's handle tip resets that handle; a drag keeps what it made.

#include "RollPressFixture.h"

namespace tq::test
{
namespace
{

class RollLaneHandleClickTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        roll->zoomX = 2.0f;
        roll->setExpressionPanelOpen (true);
        roll->getExpressionLaneArea();
    }

    juce::Point<float> ccAt (double beat, double v) const
    {
        return { roll->beatToX (beat), PianoRollEditor::expressionValueToY (v, roll->getExpressionLaneArea()) };
    }

    int addLane (CCPointList points)
    {
        const int id = seq.addCCLane (7, "Volume");
        seq.setCCLanePoints (id, points);
        seq.flushPendingCCLanesAndPurge();
        roll->expressionLaneTab = kExpressionController;
        roll->expressionCcLaneId = id;
        roll->refreshCCLaneCache();
        return id;
    }

    CCPoint lanePoint (int id, int index)
    {
        seq.flushPendingCCLanesAndPurge();
        roll->refreshCCLaneCache();
        const auto* l = roll->findCachedLane (id);
        return l == nullptr || index >= static_cast<int> (l->points.size()) ? CCPoint {} : l->points[static_cast<size_t> (index)];
    }

    void release (juce::Point<float> from, juce::Point<float> at)
    {
        RollPointer p;
        p.position = at;
        p.pressPosition = from;
        p.roundedDistance = juce::roundToInt (from.getDistanceFrom (at));
        p.largestDistance = from.getDistanceFrom (at);
        roll->releaseAt (p);
    }
};

TEST_F (RollLaneHandleClickTest, ClickOnAHandleTipResetsIt)
{
    CCPoint a { 4.0, 0.5 };
    a.hox = 0.5;
    a.hix = -0.5;
    a.broken = true;
    const int id = addLane ({ { 0.0, 0.5 }, a, { 8.0, 0.5 } });
    roll->expr.ccPointSelection = { id, { 1 } };
    const auto tip = ccAt (4.5, 0.5);
    const int undo = undoDepth();
    pressAt ({ tip.x - 3.0f, tip.y });
    ASSERT_TRUE (roll->chromePress.lanes.ccHandle.active);
    release ({ tip.x - 3.0f, tip.y }, { tip.x - 2.0f, tip.y });
    const auto p = lanePoint (id, 1);
    EXPECT_DOUBLE_EQ (p.hox, 0.0);
    EXPECT_DOUBLE_EQ (p.hoy, 0.0);
    EXPECT_DOUBLE_EQ (p.hix, -0.5) << "the other handle stays";
    EXPECT_EQ (undoDepth(), undo + 1);
    EXPECT_FALSE (roll->chromePress.lanes.ccHandle.active);
}

TEST_F (RollLaneHandleClickTest, ReleaseAfterADragKeepsTheHandle)
{
    CCPoint a { 4.0, 0.5 };
    a.hox = 0.5;
    a.hix = -0.5;
    const int id = addLane ({ { 0.0, 0.5 }, a, { 8.0, 0.5 } });
    roll->expr.ccPointSelection = { id, { 1 } };
    const auto tip = ccAt (4.5, 0.5);
    pressAt ({ tip.x - 3.0f, tip.y });
    ASSERT_TRUE (roll->chromePress.lanes.ccHandle.active);
    release ({ tip.x - 3.0f, tip.y }, { tip.x + 20.0f, tip.y });
    EXPECT_DOUBLE_EQ (lanePoint (id, 1).hox, 0.5);
}

} // namespace
} // namespace tq::test
