// Presses on the toolbar band, its snapping menu, the side buttons and the tool strip.

#include "pianoroll/input/press/RollBandPressFixture.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/core/RollPaintAt.h"
#include "pianoroll/core/RollProcessorFixture.h"

namespace tq::test
{

TEST_F (RollBandPressTest, ToolbarBandButtonsChangeTheirStateAndEmptyBandSwallows)
{
    auto& t = roll->transportRects;
    t.spaceTarget = control (200.0f, 10.0f);
    t.tuning = control (240.0f, 10.0f);
    t.playbackGear = control (280.0f, 10.0f);
    bool playbackSettings = false, groove = false, scale = false;
    roll->commandHooks.openPlaybackSettings = [&] { playbackSettings = true; };
    roll->commandHooks.showGrooveDialog = [&] { groove = true; };
    roll->commandHooks.showScaleHighlightDialog = [&] { scale = true; };
    t.groove = control (320.0f, 10.0f);
    t.scale = control (360.0f, 10.0f);

    pressAt (t.spaceTarget.getCentre());
    EXPECT_TRUE (roll->spaceBarDAW);
    pressAt (t.spaceTarget.getCentre());
    EXPECT_FALSE (roll->spaceBarDAW);

    // the Tuning Snap modal opens only where it is drawn
    const auto modal = roll->paintSlots[PaintSlot::tuningSnapModal];
    roll->paintSlots.fill (PaintSlot::tuningSnapModal, {});
    pressAt (t.tuning.getCentre());
    EXPECT_FALSE (roll->tuningSnapOpen);
    drawSlot (PaintSlot::tuningSnapModal);
    pressAt (t.tuning.getCentre());
    EXPECT_TRUE (roll->tuningSnapOpen);
    roll->tuningSnapOpen = false;
    roll->paintSlots.fill (PaintSlot::tuningSnapModal, modal);

    pressAt (t.playbackGear.getCentre());
    EXPECT_TRUE (playbackSettings);
    pressAt (t.groove.getCentre());
    EXPECT_TRUE (groove);
    pressAt (t.scale.getCentre());
    EXPECT_TRUE (scale);

    // a press on the band that hits no button: swallowed, no note under it, with every tool
    const int before = noteCount();
    for (const int tool : { kToolPencil, kToolHighlight, kToolBrush })
    {
        roll->setTool (tool);
        EXPECT_TRUE (roll->pressToolbarBand (pointer ({ 120.0f, 12.0f })));
        pressAt ({ 120.0f, 12.0f });
    }
    EXPECT_EQ (noteCount(), before);
    EXPECT_EQ (roll->getEditMode(), 0);
}

TEST_F (RollBandPressTest, TheWidestToolStripIsLeftToTheToolButtons)
{
    roll->setSize (760, 600);  // narrow: the buttons shrink below their widest
    const auto layout = roll->getPlaybackBarLayout();
    const auto first = layout.getButton (0);
    const float s = AppSettings::getInstance().getUiScale();
    const float widestLeft = static_cast<float> (roll->getWidth()) - 6.0f - 7.0f * 36.0f * s - 30.0f;
    // inside the widest strip but left of the real buttons: neither band nor tool strip
    const juce::Point<float> gap { std::max (widestLeft + 1.0f, first.getX() - 3.0f), first.getCentreY() };
    ASSERT_LT (gap.x, first.getX());
    EXPECT_FALSE (roll->pressToolbarBand (pointer (gap)));
    EXPECT_FALSE (roll->pressToolStrip (pointer (gap)));

    // edges count as inside
    for (int i = 0; i < 7; ++i)
    {
        const auto b = layout.getButton (i);
        for (const auto at : { b.getCentre(), b.getTopLeft(), b.getBottomRight() })
        {
            roll->setTool (kToolCamera);
            EXPECT_FALSE (roll->pressToolbarBand (pointer (at)));
            pressAt (at, i % 2 == 0 ? kLeft : kRight);
            EXPECT_EQ (roll->getTool(), i) << "button " << i << " at " << at.toString();
        }
    }
}

TEST_F (RollBandPressTest, SnappingMenuFlipsOneSnapAndIgnoresDismissal)
{
    roll->transportRects.snap = control (300.0f, 10.0f);
    roll->timeSnapping = true;
    roll->pitchSnapping = false;
    pressAt (roll->transportRects.snap.getCentre());
    ASSERT_EQ (menus.size(), 1u);
    const std::vector<std::pair<int, juce::String>> expected { { 1, "Time Snapping  (On)" }, { 2, "Pitch Snapping  (Off)" } };
    EXPECT_EQ (menuTexts (menus[0]), expected);
    for (const auto& item : menus[0])
        EXPECT_TRUE (item.enabled && ! item.ticked);

    answerMenu (0);
    EXPECT_TRUE (roll->timeSnapping);
    EXPECT_FALSE (roll->pitchSnapping);
    answerMenu (2);
    EXPECT_TRUE (roll->timeSnapping);
    EXPECT_TRUE (roll->pitchSnapping);

    // an answer after the roll is gone changes nothing and does not crash
    pressAt (roll->transportRects.snap.getCentre());
    auto late = answerMenu;
    roll.reset();
    late (1);
}

// The grid settings button's "Grid Division" submenu, chosen with a press on the drawn button:
// the item it then ticks and the grid pill say the same name, and a triplet name counts the
// lines the grid draws (three a beat are eighth-note triplets).
TEST_F (RollBandPressTest, TheGridMenuAndTheGridPillNameOneDivision)
{
    const auto gridDivisionMenu = [this]
    {
        paintWholeRoll (*roll);  // places the toolbar's buttons
        const auto at = roll->transportRects.gridSettings.getCentre();
        roll->mouseDown (rollMouseEvent (*roll, at.x, at.y));
        roll->mouseUp (rollMouseEvent (*roll, at.x, at.y));
        RollMenuItems items;
        if (! menus.empty())
            for (const auto& item : menus.back())
                if (item.text == "Grid Division")
                    items = item.subItems;
        return items;
    };
    struct Case { int id; const char* name; int linesPerBeat; };
    for (const auto& c : { Case { 73, "1/8T", 3 }, Case { 74, "1/16T", 6 }, Case { 75, "1/32T", 12 }, Case { 76, "1/64T", 24 },
                           Case { 62, "1/4", 1 }, Case { 64, "1/16", 4 }, Case { 61, "Bar", 0 }, Case { 82, "1/8D", -1 } })
    {
        SCOPED_TRACE (c.name);
        menus.clear();
        ASSERT_NE (findRollMenuItem (gridDivisionMenu(), c.id), nullptr);
        answerMenu (c.id);
        if (c.linesPerBeat >= 0)
        {
            EXPECT_EQ (roll->gridDivisionsPerBeat(), c.linesPerBeat);
        }

        const auto items = gridDivisionMenu();
        juce::StringArray ticked;
        for (const auto& item : items)
            if (item.ticked && item.id >= 61)
                ticked.add (item.text.upToFirstOccurrenceOf ("  ", false, false));
        EXPECT_EQ (ticked, juce::StringArray (c.name));
        EXPECT_EQ (roll->getGridDivisionLabel(), juce::String (c.name)) << "the grid pill";
        answerMenu (0);
    }
}

TEST_F (RollBandPressTest, SideButtonsToggleTheirPanelsOnlyWhileTheHelpStripIsClosed)
{
    auto& c = roll->canvas;
    c.helpButtonRect = control (900.0f, 400.0f);
    c.statesButtonRect = control (900.0f, 430.0f);
    c.linkButtonRect = control (900.0f, 460.0f);
    drawSlot (PaintSlot::helpStrip);
    drawSlot (PaintSlot::statesPanel);
    drawSlot (PaintSlot::linkPanel);
    juce::Point<float> scanClosedAt;
    roll->commandHooks.confirmScanSection = [&] (juce::Point<float> at)
    {
        scanClosedAt = at;
        roll->scanSectionOpen = false;
    };

    // opening States closes an open scan panel through its confirm; closing leaves it
    roll->scanSectionOpen = true;
    pressAt (c.statesButtonRect.getCentre());
    EXPECT_TRUE (roll->statesPanelOpen);
    EXPECT_FALSE (roll->scanSectionOpen);
    EXPECT_EQ (scanClosedAt, c.statesButtonRect.getCentre());
    roll->scanSectionOpen = true;
    pressAt (c.statesButtonRect.getCentre());
    EXPECT_FALSE (roll->statesPanelOpen);
    EXPECT_TRUE (roll->scanSectionOpen);

    pressAt (c.linkButtonRect.getCentre());
    EXPECT_TRUE (roll->linkPanelOpen);
    roll->linkPanelOpen = false;

    // with the help strip open the side buttons do nothing
    pressAt (c.helpButtonRect.getCentre());
    ASSERT_TRUE (roll->helpStripOpen);
    EXPECT_FALSE (roll->pressSideButtons (pointer (c.statesButtonRect.getCentre())));
    EXPECT_FALSE (roll->statesPanelOpen);
    // ... but the help button inside the toolbar band still closes the strip
    c.helpButtonRect = control (100.0f, 10.0f);
    pressAt (c.helpButtonRect.getCentre());
    EXPECT_FALSE (roll->helpStripOpen);
}

TEST_F (RollBandPressTest, PanelsWithNothingToDrawThemStayClosed)
{
    auto& c = roll->canvas;
    c.helpButtonRect = control (900.0f, 400.0f);
    c.statesButtonRect = control (900.0f, 430.0f);
    roll->paintSlots.fill (PaintSlot::statesPanel, {});  // the states panel's drawing taken away
    pressAt (c.statesButtonRect.getCentre());
    EXPECT_FALSE (roll->statesPanelOpen);
    // the help panel is drawn by the roll itself, so its button opens it
    pressAt (c.helpButtonRect.getCentre());
    EXPECT_TRUE (roll->helpStripOpen);
}

TEST_F (RollBandPressTest, TheOpenStatesPanelTakesWhatItsOwnPressTakes)
{
    roll->statesPanelOpen = true;
    roll->statesPanelRect = { 700.0f, 150.0f, 200.0f, 300.0f };
    const juce::Point<float> onPanel { 750.0f, 200.0f };
    // until the panel's own press exists, the open panel keeps every press on it
    EXPECT_TRUE (roll->pressSideButtons (pointer (onPanel)));
    EXPECT_FALSE (roll->pressSideButtons (pointer ({ 650.0f, 200.0f })));

    bool takes = false;
    std::vector<juce::Point<float>> offered;
    roll->commandHooks.statesPanelMouseDown = [&] (juce::Point<float> at)
    {
        offered.push_back (at);
        return takes;
    };
    EXPECT_FALSE (roll->pressSideButtons (pointer (onPanel)));
    takes = true;
    EXPECT_TRUE (roll->pressSideButtons (pointer (onPanel)));
    EXPECT_EQ (offered.size(), 2u);
    roll->statesPanelOpen = false;
    EXPECT_FALSE (roll->pressSideButtons (pointer (onPanel)));
    EXPECT_EQ (offered.size(), 2u);
}

class RollToolbarProcessorTest : public RollProcessorTest
{
protected:
    void press (juce::Rectangle<float> r) { leftPressAt (*roll, r.getCentre()); }
};

TEST_F (RollToolbarProcessorTest, PlaybackPillsWriteTheProcessorsAtomics)
{
    bind();
    auto& t = roll->transportRects;
    t.autoMode = { 300.0f, 10.0f, 30.0f, 16.0f };
    t.triggerMode = { 340.0f, 10.0f, 30.0f, 16.0f };
    t.offMode = { 380.0f, 10.0f, 30.0f, 16.0f };
    t.playbackGear = { 420.0f, 10.0f, 16.0f, 16.0f };
    bool playbackSettings = false;
    roll->commandHooks.openPlaybackSettings = [&] { playbackSettings = true; };
    auto& p = *processor;

    press (t.triggerMode);
    EXPECT_EQ (roll->playbackMode, 1);
    EXPECT_TRUE (p.triggerEnabled.load());
    EXPECT_EQ (p.block.playbackMode.load(), 1);
    EXPECT_TRUE (p.outputEnabled.load());

    // OFF keeps the mode; AUTO afterwards enables output again
    press (t.offMode);
    EXPECT_FALSE (p.outputEnabled.load());
    EXPECT_EQ (p.block.playbackMode.load(), 1);
    EXPECT_EQ (roll->playbackMode, 1);
    press (t.autoMode);
    EXPECT_TRUE (p.outputEnabled.load());
    EXPECT_FALSE (p.triggerEnabled.load());
    EXPECT_EQ (p.block.playbackMode.load(), 0);

    // OFF, then the settings button opens the settings of the remembered mode
    press (t.offMode);
    press (t.playbackGear);
    EXPECT_TRUE (playbackSettings);
    EXPECT_FALSE (p.outputEnabled.load());
}

TEST_F (RollToolbarProcessorTest, OffShowsSelectedOnceTheProcessorsOutputIsOff)
{
    // As the editor binds the roll: the processor only, no separate output flag.
    bind();
    ASSERT_EQ (roll->outputEnabledFlag, nullptr);
    auto& t = roll->transportRects;
    t.autoMode = { 300.0f, 10.0f, 30.0f, 16.0f };
    t.offMode = { 380.0f, 10.0f, 30.0f, 16.0f };
    EXPECT_TRUE (roll->isOutputEnabled());
    press (t.offMode);
    EXPECT_FALSE (processor->outputEnabled.load());
    EXPECT_FALSE (roll->isOutputEnabled());
    press (t.autoMode);
    EXPECT_TRUE (roll->isOutputEnabled());
    // the header's sound button turns the same output off
    processor->outputEnabled.store (false);
    EXPECT_FALSE (roll->isOutputEnabled());
}

TEST_F (RollToolbarProcessorTest, PlaybackPillsWithoutAProcessorOnlyChangeTheRoll)
{
    auto& t = roll->transportRects;
    t.triggerMode = { 340.0f, 10.0f, 30.0f, 16.0f };
    t.offMode = { 380.0f, 10.0f, 30.0f, 16.0f };
    press (t.triggerMode);
    press (t.offMode);
    EXPECT_EQ (roll->playbackMode, 1);
}

} // namespace tq::test
