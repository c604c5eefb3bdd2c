// Presses in the band under the note grid: the EXPRESSION header while the panel is open, the
// mode pills while it is collapsed, the resize edge and the add-lane choice.

#include "pianoroll/input/press/RollBandPressFixture.h"
#include "pianoroll/core/RollProcessorFixture.h"

namespace tq::test
{

// Presses the band under the note grid and checks what each press changes on the roll, in its
// settings and in the menus it opens. Control rectangles are placed by hand instead of painted, so
// a test must fill in the ones it wants to hit before pressing. Positions hang on bandTop, the
// bottom of the grid, which has to be read again whenever the panel's open flag changes. SetUp
// keeps the pitch points setting and TearDown puts it back, because that setting lives in a shared
// singleton and would otherwise carry over into later tests.
class RollExpressionHeaderTest : public RollBandPressTest
{
protected:
    void SetUp() override
    {
        RollBandPressTest::SetUp();
        savedPoints = AppSettings::getInstance().showPitchPoints;
        bandTop = roll->getRollContentArea().getBottom();
    }

    void TearDown() override
    {
        AppSettings::getInstance().set (&AppSettings::showPitchPoints, savedPoints);
        RollBandPressTest::TearDown();
    }

    void openPanel()
    {
        roll->expressionPanelOpen = true;
        bandTop = roll->getRollContentArea().getBottom();
    }

    // The rectangle starts 8 px under bandTop, so its centre lies 16 px down, well outside the
    // resize edge that reaches less than 3 px.
    juce::Rectangle<float> inBand (float x) const { return { x, bandTop + 8.0f, 40.0f, 16.0f }; }

    bool savedPoints = true;
    float bandTop = 0.0f;
};

TEST_F (RollExpressionHeaderTest, TheResizeEdgeLiesWithinThreePixels)
{
    openPanel();
    struct Case
    {
        float dy;
        bool resizes;
    };
    // Offsets of 0 and 2 px to either side start a resize, while exactly 3 px no longer does, so
    // the limit itself is excluded.
    for (const auto c : { Case { -2.0f, true }, Case { 2.0f, true }, Case { 0.0f, true }, Case { -3.0f, false }, Case { 3.0f, false } })
    {
        // Cleared each round, or a resize started by the case before would make a missed press
        // look like a hit.
        roll->bandPress.panelResize = {};
        roll->setEditLane (0);
        roll->pressExpressionHeaderBand (pointer ({ 500.0f, bandTop + c.dy }));
        EXPECT_EQ (roll->bandPress.panelResize.active, c.resizes) << c.dy;
        // Edit mode 15 marks a running resize; a press that misses the edge leaves the mode at the
        // 0 set above.
        EXPECT_EQ (roll->getEditMode(), c.resizes ? 15 : 0) << c.dy;
        if (c.resizes)
        {
            EXPECT_EQ (roll->bandPress.panelResize.panelHeight, roll->expressionLaneHeight);
            EXPECT_EQ (roll->bandPress.panelResize.pressY, bandTop + c.dy);
        }
    }
}

TEST_F (RollExpressionHeaderTest, TabsChipsAndButtonsOfTheOpenPanel)
{
    openPanel();
    const int lane = seq.addCCLane (74, "Cutoff");
    // Chips find their lane through the cache, so the new lane must be in it before the first chip
    // is pressed.
    roll->refreshCCLaneCache();
    auto& e = roll->expr;
    e.tabRects[2] = inBand (200.0f);
    e.ccTabRects = { inBand (400.0f), inBand (450.0f) };  // the second chip has no cached lane
    e.snapRect = inBand (600.0f);
    e.recRect = inBand (650.0f);
    e.strikeRect = inBand (700.0f);
    e.releaseRect = inBand (750.0f);

    pressAt (e.tabRects[2].getCentre());
    EXPECT_EQ (roll->getExpressionLaneTab(), kExpressionSlide);

    // a right press on a chip opens its menu without selecting the lane
    pressAt (e.ccTabRects[0].getCentre(), kRight);
    EXPECT_EQ (menus.size(), 1u);
    EXPECT_EQ (roll->getExpressionLaneTab(), kExpressionSlide);
    pressAt (e.ccTabRects[0].getCentre());
    EXPECT_EQ (roll->getExpressionLaneTab(), kExpressionController);
    EXPECT_EQ (roll->expressionCcLaneId, lane);
    pressAt (e.ccTabRects[1].getCentre());
    // The chip at index 1 has no lane behind it, and the press leaves the earlier selection as it
    // was.
    EXPECT_EQ (roll->expressionCcLaneId, lane);

    // REC arms the shown lane: the controller lane's own entry
    pressAt (e.recRect.getCentre());
    EXPECT_TRUE (e.ccLaneRecArmed[lane]);
    const bool snap = e.snapOn;
    pressAt (e.snapRect.getCentre());
    EXPECT_NE (e.snapOn, snap);

    // Strike / Release only on the Velocity tab
    pressAt (e.releaseRect.getCentre());
    // The controller tab is still shown here, so a press on the Release rectangle changes nothing
    // even though the rectangle is filled in.
    EXPECT_EQ (e.velocityEditMode, 0);
    roll->expressionLaneTab = kExpressionVelocity;
    pressAt (e.releaseRect.getCentre());
    EXPECT_EQ (e.velocityEditMode, 1);
}

TEST_F (RollExpressionHeaderTest, BandPressesOnNothingAreSwallowedAndPlaceNoNote)
{
    // With the pencil active, a press that fell through to the grid could add a note, which the
    // count at the end would reveal.
    roll->setTool (kToolPencil);
    const int before = noteCount();
    for (const bool open : { false, true })
    {
        roll->expressionPanelOpen = open;
        bandTop = roll->getRollContentArea().getBottom();
        const juce::Point<float> at { 500.0f, bandTop + 10.0f };
        // Called directly first to see that the band claims the press, then pressed again through
        // the ordinary route to see that the panel neither opens nor closes.
        EXPECT_TRUE (roll->pressExpressionHeaderBand (pointer (at))) << open;
        pressAt (at);
        EXPECT_EQ (roll->isExpressionPanelOpen(), open);
    }
    EXPECT_EQ (noteCount(), before);
}

TEST_F (RollExpressionHeaderTest, CollapsedPillsFlipSnapsOrOpenTheSnappingMenu)
{
    auto& rects = roll->pills.rects;
    // The rectangles are indexed by pill number minus one.
    rects[kPillTimeSnap - 1] = control (600.0f, 400.0f);
    rects[kPillPitchSnap - 1] = control (640.0f, 400.0f);
    rects[kPillPoints - 1] = control (680.0f, 400.0f);
    roll->timeSnapping = roll->pitchSnapping = true;

    pressAt (rects[kPillTimeSnap - 1].getCentre());
    EXPECT_FALSE (roll->timeSnapping);
    EXPECT_TRUE (roll->pitchSnapping);

    // A right press on a snap pill opens the menu and leaves the setting alone; the change comes
    // with the answer.
    pressAt (rects[kPillPitchSnap - 1].getCentre(), kRight);
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (menus[0].size(), 2u);
    // The item text carries the state at the moment of opening, and this entry at index 1 is the
    // one answered with 2.
    EXPECT_EQ (menus[0][1].text, "Pitch Snapping  (On)");
    EXPECT_TRUE (roll->pitchSnapping);
    answerMenu (2);
    EXPECT_FALSE (roll->pitchSnapping);

    const bool points = AppSettings::getInstance().showPitchPoints;
    pressAt (rects[kPillPoints - 1].getCentre());
    EXPECT_NE (AppSettings::getInstance().showPitchPoints, points);
}

TEST_F (RollExpressionHeaderTest, AddedLanesAreSelectedAndNamed)
{
    openPanel();
    struct Case
    {
        int code;
        juce::String name;
        int cc;
    };
    for (const auto& c : { Case { CCAutomationLane::kPitchBend, "Pitch Bend", -1 },
                           Case { CCAutomationLane::kChannelPressure, "Aftertouch", -2 },
                           Case { PianoRollEditor::kPickerLearnCode, "Learning...", 1 } })
    {
        roll->handleAddLaneChoice (c.code);
        // The test never refreshes the cache itself, so the choice has to do so before the new
        // lane can be found here.
        const auto* lane = roll->findCachedLane (roll->expressionCcLaneId);
        ASSERT_NE (lane, nullptr);
        EXPECT_EQ (juce::String (lane->name), c.name);
        EXPECT_EQ (lane->cc, c.cc);
        EXPECT_EQ (roll->getExpressionLaneTab(), kExpressionController);
    }
    // The learn case ran last, so its lane is still the selected one and must also be the one
    // waiting to learn.
    EXPECT_EQ (roll->expr.ccLearnLaneId, roll->expressionCcLaneId);

    // a host parameter that already has a lane is selected, not added again
    roll->handleAddLaneChoice (CCAutomationLane::kHostParameterBase - 3);
    const int paramLane = roll->expressionCcLaneId;
    EXPECT_EQ (juce::String (roll->findCachedLane (paramLane)->name), "Param 4");
    const auto lanes = seq.getCCLanes().size();
    // The selection is cleared so that the second choice has to find the existing lane again; a
    // leftover id would pass unnoticed.
    roll->expressionCcLaneId = -1;
    roll->handleAddLaneChoice (CCAutomationLane::kHostParameterBase - 3);
    EXPECT_EQ (seq.getCCLanes().size(), lanes);
    EXPECT_EQ (roll->expressionCcLaneId, paramLane);
}

} // namespace tq::test
