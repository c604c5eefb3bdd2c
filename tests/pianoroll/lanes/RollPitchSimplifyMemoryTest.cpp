// The pitch Simplify settings a roll remembers, with the roll's own panels: the defaults of a
// new roll, storing at the first preview and on cancel, time snap round trips, and the lane
// and expression panels leaving them alone.

#include "pianoroll/core/RollFixture.h"

#include "pianoroll/tools/SimplifyPitchPanel.h"

namespace tq::test
{
namespace
{

// Opens the roll's own pitch panel on one selected note, edits the panel's fields, fires its
// callbacks by hand and then checks the options the roll has kept. The note has both a pitch and a
// pressure curve, so the pitch panel and the expression panel each have something to reduce.
// Cancelling and tearing down both run the message loop for a moment, so that work posted by a
// closing panel is done before the test goes on.
class PitchSimplifyMemoryTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        PitchPointList points;
        // Nine points from t 0 to 1 whose pitch alternates between 0 and 0.6, a zigzag with enough
        // points to simplify.
        for (int i = 0; i < 9; ++i)
            points.push_back (PitchPoint { i / 8.0, (i % 2) * 0.6 });
        auto n = curve (60, 0.0, 2.0, points);
        n.PressP = { CCPoint { 0.0, 0.1 }, CCPoint { 0.3, 0.6 }, CCPoint { 0.6, 0.2 }, CCPoint { 1.0, 0.9 } };
        note = add (n);
        roll->selectedNoteIds = { note };
        roll->focusedNoteId = note;
    }
    void TearDown() override
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        RollTest::TearDown();
    }
    SimplifyPitchPanel& open()
    {
        roll->simplifySelection();
        auto* panel = dynamic_cast<SimplifyPitchPanel*> (roll->simplify.pitchDialog.get());
        // An ASSERT cannot be used here, because it returns void and this method returns a
        // reference.
        EXPECT_NE (panel, nullptr);
        return *panel;
    }
    void cancel (SimplifyPitchPanel& panel)
    {
        panel.onCancel();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    const PitchSimplifyOptions& remembered() const { return roll->simplify.lastPitchOptions; }
    int note = -1;
};

} // namespace

TEST_F (PitchSimplifyMemoryTest, ANewRollStartsFromTheDefaultsAndTheFirstPreviewStoresThem)
{
    EXPECT_FALSE (roll->simplify.hasLastPitchOptions);
    const auto& d = remembered();
    EXPECT_EQ (d.mode, 0);
    EXPECT_DOUBLE_EQ (d.strength, 0.5);
    EXPECT_TRUE (d.curveFit);
    EXPECT_DOUBLE_EQ (d.pitchStep, 0.0);
    EXPECT_FALSE (d.levelsOnly);
    EXPECT_DOUBLE_EQ (d.reach, 0.0);
    EXPECT_DOUBLE_EQ (d.grid, 0.25);

    auto& panel = open();
    EXPECT_TRUE (roll->simplify.hasLastPitchOptions) << "the first preview runs at once";
    EXPECT_EQ (remembered(), PitchSimplifyOptions {});
    // Index 0 means time snap off, although the stored grid is 0.25.
    EXPECT_EQ (panel.gridIndex, 0);
    EXPECT_DOUBLE_EQ (panel.reachFraction, 0.5);
    cancel (panel);
    EXPECT_TRUE (roll->simplify.hasLastPitchOptions);
}

TEST_F (PitchSimplifyMemoryTest, ChangedSettingsSurviveCancelAndTimeSnapRoundTrips)
{
    auto& first = open();
    first.options.strength = 0.85;
    first.options.pitchStep = 12.0 / 19.0;  // a step an earlier tuning's grid gave
    first.options.reach = 0.3;
    first.options.grid = 1.0;
    // Edits to the panel's fields reach the roll through this callback.
    first.onOptionsChanged();
    cancel (first);

    auto& second = open();
    EXPECT_DOUBLE_EQ (second.options.strength, 0.85);
    EXPECT_DOUBLE_EQ (second.options.pitchStep, 12.0 / 19.0) << "a number, not a choice";
    EXPECT_EQ (second.gridIndex, 4) << "1/4";
    // The slider position is derived from reach and grid: 0.3 is 0.6 of half the grid of 1.0.
    EXPECT_NEAR (second.reachFraction, 0.6, 1e-12);
    EXPECT_DOUBLE_EQ (second.options.reach, 0.3);

    // A time-snap choice with its reach at 0 comes back as time snap off on a 0.25 grid.
    second.gridIndex = 3;
    second.reachFraction = 0.0;
    // Carries the grid choice and slider position over into the options, so it has to run before
    // onOptionsChanged passes them on.
    second.updateTimeSnap();
    second.onOptionsChanged();
    EXPECT_DOUBLE_EQ (remembered().reach, 0.0);
    cancel (second);
    auto& third = open();
    EXPECT_EQ (third.gridIndex, 0);
    EXPECT_DOUBLE_EQ (third.options.grid, 0.25);
    EXPECT_DOUBLE_EQ (third.reachFraction, 0.5) << "the slider's default, not the last one";
    cancel (third);
}

TEST_F (PitchSimplifyMemoryTest, LaneAndExpressionSimplifyLeaveThemAlone)
{
    auto& panel = open();
    panel.options.strength = 0.2;
    panel.onOptionsChanged();
    cancel (panel);
    const auto kept = remembered();

    roll->openExpressionSimplifyOn (kExpressionPressure);
    ASSERT_NE (roll->simplify.dialog, nullptr);
    // A preview is what stores pitch options, so both other panels run one before they are
    // cancelled.
    roll->simplify.dialog->onCountChange (2);
    roll->simplify.dialog->onCancel();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    const int lane = seq.addCCLane (1, "Mod");
    seq.setCCLanePoints (lane, { CCPoint { 0.0, 0.0 }, CCPoint { 1.0, 0.5 }, CCPoint { 2.0, 0.2 }, CCPoint { 3.0, 1.0 } });
    roll->refreshCCLaneCache();
    roll->expressionLaneTab = kExpressionController;
    roll->expressionCcLaneId = lane;
    roll->openLaneSimplify();
    ASSERT_NE (roll->simplify.dialog, nullptr);
    roll->simplify.dialog->onCountChange (2);
    roll->simplify.dialog->onCancel();
    // Compares the whole set of options, not just the changed strength.
    EXPECT_EQ (remembered(), kept);
}

} // namespace tq::test
