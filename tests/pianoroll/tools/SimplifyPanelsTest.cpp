// The Simplify Pitch and Simplify Points panels on a real roll: painted at two scales, then
// clicked and keyed; Apply keeps the preview as one undo step, Cancel restores exactly.

#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/input/keys/RollKeyTestKeys.h"
#include "pianoroll/tools/SimplifyPitchPanel.h"
#include "pianoroll/tools/SimplifyPointsPanel.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// A ripple of 0.01 with a step of 2.0 after the middle: simplifying can drop the ripple while the
// step remains. For n = 21 the times are i / 20, and point 11 is the first raised one, at 2.01. n
// must be at least 2, as the time divides by n - 1.
PitchPointList zigzag (int n)
{
    PitchPointList points;
    for (int i = 0; i < n; ++i)
    {
        PitchPoint p;
        p.t = static_cast<double> (i) / (n - 1);
        p.p = (i % 2) * 0.01 + (i > n / 2 ? 2.0 : 0.0);
        points.push_back (p);
    }
    return points;
}

// Saves the interface scale and the static ADVANCED state, which both outlive a test and would
// otherwise change the layout in the next one.
class SimplifyPanelsTest : public RollKeyTest
{
protected:
    void SetUp() override
    {
        RollKeyTest::SetUp();
        auto& s = AppSettings::getInstance();
        savedScale = s.uiScale;
        savedAdvanced = SimplifyPitchPanel::advancedExpanded;
    }
    void TearDown() override
    {
        AppSettings::getInstance().uiScale = savedScale;
        SimplifyPitchPanel::advancedExpanded = savedAdvanced;
        // Lets messages still in the queue run while the roll exists, before the base fixture
        // takes it down.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        RollKeyTest::TearDown();
    }

    // The roll keeps ownership, so the pointer is valid only until Apply or Cancel closes the
    // dialog. It is null if no dialog opened or if it is of another type.
    SimplifyPitchPanel* openPitch()
    {
        roll->simplifySelection();
        return dynamic_cast<SimplifyPitchPanel*> (roll->simplify.pitchDialog.get());
    }

    // Calls paint directly, so no window is needed. Tests paint before they click, since the
    // clicks aim at the rectangles in the panel's hits.
    static juce::Image paintOf (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        c.paint (g);
        return image;
    }

    static void click (juce::Component& c, juce::Point<float> at)
    {
        c.mouseDown (rollMouseEvent (c, at.x, at.y));
        c.mouseUp (rollMouseEvent (c, at.x, at.y));
    }

    int savedScale = 100;
    bool savedAdvanced = false;
};

TEST_F (SimplifyPanelsTest, PitchPanelPaintsAtTwoScales)
{
    const int id = seq.addNoteCopy (curve (60, 0.0, 2.0, zigzag (21)));
    roll->refreshNoteCache();
    for (const int scale : { 100, 150 })
    {
        AppSettings::getInstance().uiScale = scale;
        roll->selectedNoteIds = { id };
        auto* panel = openPitch();
        ASSERT_NE (panel, nullptr);
        const float s = AppSettings::getInstance().getUiScale();
        // The width is cut to whole pixels, while the height is rounded up.
        EXPECT_EQ (panel->getWidth(), static_cast<int> (440.0f * s));
        EXPECT_EQ (panel->getHeight(), static_cast<int> (std::ceil (216.0f * s)));
        const auto image = paintOf (*panel);
        // the selected mode segment is lit in the accent, the others dark
        const auto on = panel->hits.mode[0], off = panel->hits.mode[1];
        // Both samples are taken near the lower left corner of their segment, so they compare the
        // same spot in the lit and the dark one.
        const auto lit = image.getPixelAt (static_cast<int> (on.getX() + 3), static_cast<int> (on.getBottom() - 4));
        const auto dark = image.getPixelAt (static_cast<int> (off.getX() + 3), static_cast<int> (off.getBottom() - 4));
        EXPECT_GT (lit.getBrightness(), dark.getBrightness() + 0.1f);
        EXPECT_TRUE (panel->hits.quantize[0].isEmpty());  // ADVANCED closed
        EXPECT_FALSE (panel->hits.apply.isEmpty());
        // the preview ran at opening: the statistics are there
        EXPECT_EQ (panel->resultNotes, 1);
        EXPECT_EQ (panel->resultPointsBefore, 21);
        EXPECT_LT (panel->resultPointsAfter, 21);
        // Escape also restores the note, so the second scale again starts from 21 points.
        panel->keyPressed (codeKey (juce::KeyPress::escapeKey));
        EXPECT_EQ (roll->simplify.pitchDialog, nullptr);
    }
}

TEST_F (SimplifyPanelsTest, ApplyIsOneUndoStepCancelRestoresExactly)
{
    const auto original = zigzag (21);
    const int id = seq.addNoteCopy (curve (60, 0.0, 2.0, original));
    roll->refreshNoteCache();
    // Taken after the note was added, so the difference at the end counts only what the panels
    // did.
    const int depth = seq.getUndoDepth();

    roll->selectedNoteIds = { id };
    auto* panel = openPitch();
    ASSERT_NE (panel, nullptr);
    paintOf (*panel);
    click (*panel, panel->hits.mode[1].getCentre());  // geometric
    EXPECT_EQ (panel->options.mode, 1);
    // The preview is written into the sequence's note itself, not just drawn, which is why Cancel
    // has something to restore.
    EXPECT_LT (seq.findNote (id)->PP.size(), original.size());
    click (*panel, panel->hits.cancel.getCentre());
    EXPECT_EQ (roll->simplify.pitchDialog, nullptr);
    // Copies the points. They are compared without tolerance, because Cancel must give back the
    // same values and not a close recalculation.
    const auto back = seq.findNote (id)->PP;
    ASSERT_EQ (back.size(), original.size());
    for (size_t i = 0; i < back.size(); ++i)
    {
        EXPECT_EQ (back[i].t, original[i].t);
        EXPECT_EQ (back[i].p, original[i].p);
    }

    // The first panel went away with Cancel, so the pointer has to be fetched again.
    panel = openPitch();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->options.mode, 1);  // remembered by the roll
    panel->keyPressed (codeKey (juce::KeyPress::rightKey));
    EXPECT_NEAR (panel->options.strength, 0.55, 1e-12);
    // The arrow key moved the strength away from the preset values, so no preset counts as chosen.
    EXPECT_EQ (panel->presetChoice(), -1);
    // Read before Return closes the panel; Apply must keep exactly the previewed points and not
    // simplify them once more.
    const auto previewed = seq.findNote (id)->PP.size();
    panel->keyPressed (codeKey (juce::KeyPress::returnKey));
    EXPECT_EQ (roll->simplify.pitchDialog, nullptr);
    EXPECT_EQ (seq.findNote (id)->PP.size(), previewed);
    // cancel leaves undo untouched; apply adds one step
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    seq.undo();
    EXPECT_EQ (seq.findNote (id)->PP.size(), original.size());
}

TEST_F (SimplifyPanelsTest, PitchPanelControlsTable)
{
    // A panel without a roll: only its options, its hit rectangles and the change callback are
    // under test.
    SimplifyPitchPanel panel;
    panel.setSize (440, panel.getPreferredHeight());
    int changes = 0;
    panel.onOptionsChanged = [&changes] { ++changes; };
    SimplifyPitchPanel::advancedExpanded = true;
    // Sized a second time because the preferred height depends on the ADVANCED state switched on
    // just above.
    panel.setSize (440, panel.getPreferredHeight());
    EXPECT_EQ (panel.getPreferredHeight(), static_cast<int> (std::ceil (308.0f * AppSettings::getInstance().getUiScale())));
    paintOf (panel);

    click (panel, panel.hits.preset[0].getCentre());
    EXPECT_EQ (panel.options.strength, 0.85);
    click (panel, panel.hits.levelsOnly.getCentre());  // quantize off: toggles without showing
    EXPECT_TRUE (panel.options.levelsOnly);
    click (panel, panel.hits.quantize[3].getCentre());
    EXPECT_EQ (panel.options.pitchStep, 1.0);
    EXPECT_EQ (panel.quantizeChoice(), 3);
    click (panel, panel.hits.timeSnap[3].getCentre());
    EXPECT_EQ (panel.gridIndex, 3);
    EXPECT_EQ (panel.options.grid, 0.5);
    // Reach is the slider fraction times half the grid: 0.5 * (0.5 * 0.5) = 0.125.
    EXPECT_EQ (panel.options.reach, 0.5 * 0.5 * 0.5);
    const auto reach = panel.hits.reach;
    // Three quarters along the slider gives 0.75 * 0.25 = 0.1875 as the new reach.
    const float x = reach.getX() + 0.75f * reach.getWidth();
    panel.mouseDown (rollMouseEvent (panel, x, reach.getCentreY()));
    panel.mouseUp (rollMouseEvent (panel, x, reach.getCentreY()));
    EXPECT_NEAR (panel.reachFraction, 0.75, 1e-6);
    EXPECT_NEAR (panel.options.reach, 0.1875, 1e-6);
    // One change each for the preset, levels only, the pitch step, the time grid and the reach
    // slider; the slider's press and release together count once.
    EXPECT_EQ (changes, 5);
    click (panel, panel.hits.advanced.getCentre());
    EXPECT_FALSE (SimplifyPitchPanel::advancedExpanded);
    EXPECT_EQ (changes, 5);  // opening and closing is no change
    // Painted again so that the hit rectangles match the closed layout, where the reach slider has
    // none.
    paintOf (panel);
    EXPECT_TRUE (panel.hits.reach.isEmpty());
}

// The panel gets back only grid and reach and must work out the selected segment and the slider
// from them. A reach of 0, or a grid of 0.3 that matches no segment, selects index 0 with fraction
// 0.5, reach 0 and grid 0.25. For grid 0.5 and reach 0.2 the fraction is 0.2 / 0.25 = 0.8. For
// grid 2.0 a reach of 2.0 is twice the half grid, so the fraction is held at 1.0 and the reach
// comes down to 1.0.
TEST_F (SimplifyPanelsTest, GridSelectionFromRememberedOptions)
{
    struct Case
    {
        double grid, reach;
        int index;
        double fraction, reachAfter, gridAfter;
    };
    const Case cases[] = {
        { 0.5, 0.0, 0, 0.5, 0.0, 0.25 },
        { 0.5, 0.2, 3, 0.8, 0.2, 0.5 },
        { 2.0, 2.0, 5, 1.0, 1.0, 2.0 },
        { 0.3, 0.1, 0, 0.5, 0.0, 0.25 },
    };
    for (const auto& c : cases)
    {
        SimplifyPitchPanel panel;
        panel.options.grid = c.grid;
        panel.options.reach = c.reach;
        panel.syncGridSelection();
        EXPECT_EQ (panel.gridIndex, c.index) << c.grid << " " << c.reach;
        EXPECT_NEAR (panel.reachFraction, c.fraction, 1e-12);
        EXPECT_NEAR (panel.options.reach, c.reachAfter, 1e-12);
        EXPECT_EQ (panel.options.grid, c.gridAfter);
    }
}

TEST_F (SimplifyPanelsTest, PointsPanelSliderBoxesAndKeys)
{
    for (const int scale : { 100, 150 })
    {
        AppSettings::getInstance().uiScale = scale;
        SimplifyPointsPanel panel;
        const float s = AppSettings::getInstance().getUiScale();
        EXPECT_EQ (panel.getWidth(), static_cast<int> (340.0f * s));
        panel.maxCount = 10;
        panel.targetCount = 8;
        std::vector<int> counts;
        panel.onCountChange = [&counts] (int n) { counts.push_back (n); };
        paintOf (panel);
        const auto slider = panel.hits.slider;
        // The left end of the slider stands for two points, the smallest count.
        panel.mouseDown (rollMouseEvent (panel, slider.getX() + 0.5f, slider.getCentreY()));
        panel.mouseDrag (rollMouseEvent (panel, 1.0f, slider.getCentreY()));  // same count: no call
        // The right edge of the panel lies past the slider, so the count is held at maxCount, 10.
        panel.mouseDrag (rollMouseEvent (panel, static_cast<float> (panel.getWidth()), slider.getCentreY()));
        panel.mouseUp (rollMouseEvent (panel, static_cast<float> (panel.getWidth()), slider.getCentreY()));
        // Two entries for four mouse events: the callback runs when the count changes, not on each
        // movement.
        EXPECT_EQ (counts, (std::vector<int> { 2, 10 }));
        click (panel, panel.hits.removeBeziers.getCentre());
        EXPECT_TRUE (panel.removeBeziers);
        EXPECT_EQ (counts.back(), 10);
        // "Round to Semitone" is inert on these curves
        click (panel, { 20.0f * s + (panel.getWidth() - 40.0f * s) * 0.75f, 116.0f * s });
        EXPECT_FALSE (panel.roundToSemitone);
        int applied = 0, cancelled = 0;
        panel.onApply = [&applied] { ++applied; };
        panel.onCancel = [&cancelled] { ++cancelled; };
        EXPECT_TRUE (panel.keyPressed (codeKey (juce::KeyPress::returnKey)));
        EXPECT_TRUE (panel.keyPressed (codeKey (juce::KeyPress::escapeKey)));
        // With Shift the key is not taken, so the cancel count does not go up.
        EXPECT_FALSE (panel.keyPressed (codeKey (juce::KeyPress::escapeKey, kShiftKey)));
        click (panel, panel.hits.apply.getCentre());
        click (panel, panel.hits.cancel.getCentre());
        // One from the key and one from the click. A panel on its own only reports through its
        // callbacks and stays usable after them.
        EXPECT_EQ (applied, 2);
        EXPECT_EQ (cancelled, 2);
    }
}

TEST_F (SimplifyPanelsTest, PointsPanelOnALaneAppliesAndCancels)
{
    const int laneId = seq.addCCLane (7, "Volume");
    CCPointList points;
    for (int i = 0; i < 10; ++i)
    {
        CCPoint p;
        p.t = i;
        p.v = (i % 2) * 0.5;
        // Every point gets a handle offset, so the test can tell removed handles from removed
        // points.
        p.hox = 0.2;
        points.push_back (p);
    }
    seq.setCCLanePoints (laneId, points);
    seq.flushPendingCCLanesAndPurge();
    // The tab and the lane id tell the roll which lane openLaneSimplify works on, so both are set
    // before it is called.
    roll->expressionLaneTab = kExpressionController;
    roll->expressionCcLaneId = laneId;
    roll->refreshCCLaneCache();
    roll->openLaneSimplify();
    auto* panel = dynamic_cast<SimplifyPointsPanel*> (roll->simplify.dialog.get());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->maxCount, 10);
    EXPECT_EQ (panel->targetCount, 8);
    paintOf (*panel);
    const auto slider = panel->hits.slider;
    panel->mouseDown (rollMouseEvent (*panel, slider.getX() + 0.5f, slider.getCentreY()));
    panel->mouseUp (rollMouseEvent (*panel, slider.getX() + 0.5f, slider.getCentreY()));
    // Looks the lane up in the sequence on each call, so it sees what the preview wrote there. A
    // lane that is gone counts as 0 points.
    const auto lanePoints = [this, laneId]
    {
        for (const auto& l : seq.getCCLanes())
            if (l.id == laneId)
                return l.points.size();
        return size_t { 0 };
    };
    EXPECT_EQ (lanePoints(), 2u);
    // With all ten original points the sum is 10 * 0.2 = 2.0; it is zero once the handles are
    // removed.
    const auto laneHandles = [this, laneId]
    {
        double sum = 0.0;
        for (const auto& l : seq.getCCLanes())
            if (l.id == laneId)
                for (const auto& q : l.points)
                    sum += q.hox;
        return sum;
    };
    // the whole list with "Remove Beziers": no handles either
    panel->mouseDown (rollMouseEvent (*panel, slider.getRight() - 0.5f, slider.getCentreY()));
    panel->mouseUp (rollMouseEvent (*panel, slider.getRight() - 0.5f, slider.getCentreY()));
    EXPECT_EQ (lanePoints(), 10u);
    EXPECT_GT (laneHandles(), 0.0);
    click (*panel, panel->hits.removeBeziers.getCentre());
    EXPECT_EQ (lanePoints(), 10u);
    EXPECT_EQ (laneHandles(), 0.0);
    click (*panel, panel->hits.cancel.getCentre());
    // The point count was already 10 before Cancel, so it is the handle sum on the next line that
    // shows the original lane is back.
    EXPECT_EQ (lanePoints(), 10u);
    EXPECT_GT (laneHandles(), 0.0);
}

} // namespace
} // namespace tq::test
