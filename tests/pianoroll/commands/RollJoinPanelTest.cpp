// The Join Settings panel the roll makes by default, through the roll's opener: the stored
// settings it opens on, a stop writing the roll's length, the range interlock, Join with the
// panel's seed and Done closing it by a posted message.

#include "pianoroll/core/RollFixture.h"

#include "tools/dialogs/JoinSettingsDialog.h"

namespace tq::test
{
namespace
{

const juce::ModifierKeys kLeftButton { juce::ModifierKeys::leftButtonModifier };

void pressAt (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    c.mouseDown (juce::MouseEvent (source, at, kLeftButton, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false));
    c.mouseUp (juce::MouseEvent (source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false));
}

void clickButton (juce::Component& b)
{
    const auto at = b.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    b.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &b,
                                 &b, now, at, now, 1, false));
}

using RollJoinPanelTest = RollTest;

TEST_F (RollJoinPanelTest, TheRealPanelOpensOnTheStoredSettingsAndJoinsWithItsSeed)
{
    ASSERT_TRUE (roll->commandHooks.showJoinSettingsDialog);
    const int a = add (makeNote (60, 0.0, 1.0));
    const int b = add (makeNote (64, 1.0, 1.0));
    roll->selectedNoteIds = { a, b };
    roll->joinRand = true;
    roll->joinRMin = 0.07;
    roll->joinRMax = 1.8;
    roll->joinSmartMode = false;
    roll->commandHooks.showJoinSettingsDialog();
    auto* panel = dynamic_cast<JoinSettingsDialog*> (roll->joinSettingsDialog.get());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), roll.get());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (1046 - 420 - 20, 600 - 300 - 70, 420, 296));
    EXPECT_EQ (panel->minIndex, 1);
    EXPECT_EQ (panel->maxIndex, 6);
    EXPECT_FALSE (panel->isSmartMode());
    EXPECT_TRUE (panel->joinButton.isEnabled());

    // Min "4" drags Max along; Join hands over the range and the panel's seed.
    pressAt (*panel, panel->rangeSegment (false, 7).getCentre());
    pressAt (*panel, panel->smartRect.getCentre().toFloat());
    clickButton (panel->joinButton);
    EXPECT_TRUE (roll->joinRand);
    EXPECT_DOUBLE_EQ (roll->joinRMin, 4.0);
    EXPECT_DOUBLE_EQ (roll->joinRMax, 4.0);
    EXPECT_TRUE (roll->joinSmartMode);
    EXPECT_EQ (roll->joinSeed, panel->getSeed());
    EXPECT_EQ (seq.getNumNotes(), 1);
    ASSERT_EQ (roll->joinSettingsDialog.get(), panel);  // stays open

    // Off shows the grid again; a stop writes the roll's length at once.
    pressAt (*panel, panel->offRect.getCentre().toFloat());
    EXPECT_EQ (panel->getHeight(), 300);
    pressAt (*panel, panel->stopCell (2).getCentre().toFloat());
    EXPECT_DOUBLE_EQ (roll->joinLen, 0.125);

    clickButton (panel->doneButton);
    EXPECT_FALSE (roll->joinRand);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (roll->joinSettingsDialog, nullptr);
}

TEST_F (RollJoinPanelTest, WithoutASelectionJoinIsDisabled)
{
    roll->commandHooks.showJoinSettingsDialog();
    auto* panel = dynamic_cast<JoinSettingsDialog*> (roll->joinSettingsDialog.get());
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->joinButton.isEnabled());
    // A second open replaces the panel.
    roll->commandHooks.showJoinSettingsDialog();
    EXPECT_NE (roll->joinSettingsDialog, nullptr);
    EXPECT_EQ (roll->getNumChildComponents() - 1, roll->getIndexOfChildComponent (roll->joinSettingsDialog.get()));
}

} // namespace
} // namespace tq::test
