// The TRIG page in a panel on the desktop, driven by presses through its window: "Triggers
// active" (its box, its label, a long press) switches the triggers on and shows the trigger
// editor and the pad tiles, whose controls then take clicks; the identity speed combo opens.

#include "voice/panel/VoicePanelRig.h"

#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"
#include "voice/triggers/TriggersPage.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::settleUntil;

// A press at a point of the panel's window and its release holdMs later, as the window system
// delivers them.
void pressThroughPeer (juce::Component& window, juce::Point<float> at, int holdMs = 0)
{
    // The peer exists only while the component is on the desktop, so this has to be checked before
    // events can be sent.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto t0 = juce::Time::currentTimeMillis();
    const auto send = [peer, at] (juce::ModifierKeys mods, juce::int64 when) {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, when);
    };
    // Moves the pointer to the place with no button down, so the press that follows starts there.
    // The release is stamped holdMs later but sent at once: a 900 ms press costs the test no
    // waiting.
    send ({}, t0);
    send (juce::ModifierKeys::leftButtonModifier, t0 + 1);
    send ({}, t0 + 1 + holdMs);
    // Lets messages posted by the press be handled before the caller looks at the result.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Peer events use the window's coordinates, so a point inside a nested control is converted
// through its parents first.
juce::Point<float> inWindow (juce::Component& window, juce::Component& target, juce::Point<int> local)
{
    return window.getLocalPoint (&target, local).toFloat();
}

// Opens a real panel window and reaches TRIG by pressing its tab, as a user would. Each test
// begins with the triggers switched off.
class TriggersTabClicks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        panel = std::make_unique<VoiceSettingsComponent> (host);
        panel->setTopLeftPosition (40, 40);
        panel->addToDesktop (0);
        panel->setVisible (true);
        // The window may appear some time after the call, and a press sent before it shows could
        // be lost.
        ASSERT_TRUE (settleUntil ([&] { return panel->getPeer() != nullptr && panel->isShowing(); }));
        pressThroughPeer (*panel, inWindow (*panel, panel->tabButtons[static_cast<size_t> (VoiceSettingsComponent::tabTrig)],
                                            panel->tabButtons[static_cast<size_t> (VoiceSettingsComponent::tabTrig)].getLocalBounds().getCentre()));
        ASSERT_TRUE (settleUntil ([&] { return panel->getCurrentTab() == VoiceSettingsComponent::tabTrig; }));
    }

    void TearDown() override
    {
        // An open menu belongs to a control of the panel, so it is closed before the panel goes.
        // This also runs after a skipped SetUp, where the panel is still null and reset() does
        // nothing.
        juce::PopupMenu::dismissAllActiveMenus();
        panel.reset();
    }

    juce::ToggleButton& toggle() { return panel->trig.triggersActiveToggle; }

    // Declared first so that it is destroyed last and covers the whole life of JUCE and the
    // window.
    test::ForgivingXErrors forgiving;
    juce::ScopedJuceInitialiser_GUI gui;
    testpanel::RigHost host;
    std::unique_ptr<VoiceSettingsComponent> panel;
};

TEST_F (TriggersTabClicks, TriggersActiveSwitchesFromTheBoxTheLabelAndALongPress)
{
    struct Case
    {
        const char* what;
        float xFraction;  // across the toggle: its box on the left, its label after it
        int holdMs;
    };
    const Case cases[] = { { "the box", 0.0f, 0 }, { "the label", 0.3f, 0 }, { "a long press", 0.2f, 900 } };
    bool on = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& t = toggle();
        ASSERT_FALSE (t.getBounds().isEmpty());
        const auto b = t.getLocalBounds();
        // A fraction of 0 stands for the box, a square at the left end, so its centre is half the
        // height in. Otherwise it is a share of the width: 0.3 of 200 is x = 60.
        const juce::Point<int> at (c.xFraction == 0.0f ? b.getHeight() / 2 : juce::roundToInt (static_cast<float> (b.getWidth()) * c.xFraction),
                                   b.getCentreY());
        pressThroughPeer (*panel, inWindow (*panel, t, at), c.holdMs);
        // Each press flips the state once, so the three cases expect on, off and on. A long press
        // that counted twice or not at all would break this.
        on = ! on;
        EXPECT_EQ (t.getToggleState(), on);
        EXPECT_EQ (host.tracker.triggersActive.load(), on);
    }
}

TEST_F (TriggersTabClicks, OnShowsTheTriggerEditorAndThePadTilesWhoseControlsTakeClicks)
{
    auto& t = toggle();
    pressThroughPeer (*panel, inWindow (*panel, t, { t.getHeight() / 2, t.getHeight() / 2 }));
    ASSERT_TRUE (host.tracker.triggersActive.load());
    const auto& L = panel->layoutState;
    EXPECT_FALSE (L.trigPadGridArea.isEmpty());
    EXPECT_FALSE (L.trigPadAreas[0].isEmpty());
    // The note and the tiles share the page, so the note's area must be emptied when the tiles
    // appear.
    EXPECT_TRUE (L.triggersOffNoteArea.isEmpty());

    auto& w = panel->trig;
    for (auto* c : std::initializer_list<juce::Component*> { &w.triggerNameEditor, &w.triggerNoteBox, &w.velocityFromHitToggle,
                                                             &w.triggerKindBox, &w.cutSelfToggle, &w.guardKnob, &w.captureButton,
                                                             &w.triggerSampleButton, &w.saveKitButton, &w.loadKitButton,
                                                             &panel->cal.triggerClearButton })
    {
        SCOPED_TRACE (c->getName() + " " + c->getTitle());
        EXPECT_TRUE (c->isShowing());
        EXPECT_TRUE (c->isEnabled());
        EXPECT_FALSE (c->getBounds().isEmpty());
    }

    // The pad's toggles answer a click.
    const bool cut = w.cutSelfToggle.getToggleState();
    pressThroughPeer (*panel, inWindow (*panel, w.cutSelfToggle, { w.cutSelfToggle.getHeight() / 2, w.cutSelfToggle.getHeight() / 2 }));
    EXPECT_NE (w.cutSelfToggle.getToggleState(), cut);
    ASSERT_FALSE (panel->triggers.empty());
    // Compared with the pad itself, since the toggle's look alone would not show that the edit was
    // stored.
    EXPECT_EQ (panel->triggers[0].cutSelf, w.cutSelfToggle.getToggleState());

    // The capture button arms the teaching.
    pressThroughPeer (*panel, inWindow (*panel, w.captureButton, w.captureButton.getLocalBounds().getCentre()));
    EXPECT_TRUE (panel->captureArmed);
}

// The triggers are never switched on here, so this also shows that the combo works while they are
// off.
TEST_F (TriggersTabClicks, TheIdentitySpeedComboOpensAndTakesAChoice)
{
    auto& box = panel->trig.identitySpeedBox;
    EXPECT_TRUE (box.isEnabled());
    ASSERT_FALSE (box.getBounds().isEmpty());
    EXPECT_EQ (box.getText(), "Balanced");
    pressThroughPeer (*panel, inWindow (*panel, box, box.getLocalBounds().getCentre()));
    EXPECT_TRUE (settleUntil ([&] { return box.isPopupActive(); }, 3000)) << "a click opens the list";
    juce::PopupMenu::dismissAllActiveMenus();
    // Waits for the list to be gone, so the choice below is made on a closed box.
    settleUntil ([&] { return ! box.isPopupActive(); }, 3000);

    // A choice from the list reaches the tracker.
    box.setSelectedId (3, juce::sendNotificationSync);
    // The tracker receives the item's id itself, here 3, and not its index in the list.
    EXPECT_EQ (host.tracker.trigWait.load(), 3);
}

} // namespace
} // namespace tq
