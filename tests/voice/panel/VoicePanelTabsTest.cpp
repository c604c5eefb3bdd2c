// setVoiceTab: what each tab shows and the state it resets; the panel's construction and
// destruction over real engine objects.

#include "VoicePanelRig.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using testpanel::RigHost;

// Builds the panel at the host's defaults, standalone at scale 1, and sets no size. A test may
// reset p to run the panel's destructor while the host is still there to be examined.
class VoicePanelTabs : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    RigHost host;
    std::unique_ptr<VoiceSettingsComponent> p = std::make_unique<VoiceSettingsComponent> (host);
};

TEST_F (VoicePanelTabs, ANewPanelOpensOnCalWithItsTabLit)
{
    EXPECT_EQ (p->getCurrentTab(), 0);
    for (size_t i = 0; i < 7; ++i)
    {
        const auto& b = p->tabButtons[i];
        EXPECT_EQ (b.findColour (juce::TextButton::textColourOffId), juce::Colour (i == 0 ? 0xffffffff : 0xff8b97a8));
        // A property that was never set reads as false in JUCE, so for the unlit tabs it makes no
        // difference whether vsTabOn is false or absent.
        EXPECT_EQ (static_cast<bool> (b.getProperties()["vsTabOn"]), i == 0);
        EXPECT_TRUE (static_cast<bool> (b.getProperties()["vsTab"]));
    }
    EXPECT_EQ (p->tabButtons[4].getButtonText(), "ROUTES");
}

TEST_F (VoicePanelTabs, TabButtonClicksSwitchTabs)
{
    p->tabButtons[3].triggerClick();
    // triggerClick() posts its click as a message, so the tab changes only once the message loop
    // has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (p->getCurrentTab(), 3);
}

// Each row lists the controls that must be visible on its tab. Every control in the table is then
// checked on every tab, so one shown on several tabs, such as the hint label, has to be listed in
// each of those rows.
TEST_F (VoicePanelTabs, EachTabShowsItsControls)
{
    struct Row { int tab; std::vector<juce::Component*> shown; };
    const std::vector<Row> table = {
        { 0, { &p->cal.guidedSetupButton, &p->cal.calProfileBox, &p->cal.profileSaveAsButton, &p->cal.profileScanButton,
               &p->cal.resetButton, &p->frame.hintLabel } },
        { 1, { &p->input.gainKnob, &p->input.lowCutKnob, &p->input.highCutKnob, &p->input.inputCurvePad,
               &p->input.inputCurvePresetBox, &p->input.gateOnKnob, &p->input.quietKnob, &p->input.linkGateOffToggle,
               &p->frame.takeRow, &p->frame.takeTrashButton, &p->frame.hintLabel } },
        { 2, { &p->track.noteEntryBox, &p->track.styleBox, &p->track.clarityKnob, &p->track.releaseKnob,
               &p->track.holdThroughConsonantsToggle, &p->frame.hintLabel } },
        { 3, { &p->tune.tunePresetBox, &p->tune.keyRootBox, &p->tune.detectKeyButton, &p->tune.keepNotesInKeyToggle,
               &p->tune.humanizeKnob, &p->tune.rangeLowKnob } },
        { 4, { &p->routes.addRouteButton } },
        { 5, { &p->trig.triggersActiveToggle, &p->trig.identitySpeedBox, &p->frame.hintLabel } },
        { 6, { &p->out.pitchOutputBox, &p->out.printDetailBox, &p->out.fourteenBitCcToggle, &p->out.octaveSlider,
               &p->out.liveTraceToggle } },
    };
    // The union of all rows, duplicates included; a control listed twice is merely checked twice.
    std::vector<juce::Component*> all;
    for (const auto& r : table)
        all.insert (all.end(), r.shown.begin(), r.shown.end());
    // Hidden on every tab in a new panel's state, not for good: the guard knob, for one, appears
    // on tab 5 once triggers are active.
    const std::vector<juce::Component*> never { &p->frame.calStatusLabel, &p->input.autoGainToggle, &p->trig.guardKnob,
                                                &p->routes.printRateBox, &p->out.standardMidiNotesToggle,
                                                &p->frame.livePreviewToggle, &p->frame.sourceMicButton,
                                                &p->plainCaptionLabels[0], &p->cal.resetVowelsButton };
    // One panel walks through all the tabs in order, so a control left visible by the previous tab
    // is caught too.
    for (const auto& r : table)
    {
        SCOPED_TRACE (r.tab);
        p->setVoiceTab (r.tab);
        for (auto* c : all)
        {
            const bool expected = std::find (r.shown.begin(), r.shown.end(), c) != r.shown.end();
            EXPECT_EQ (c->isVisible(), expected);
        }
        for (auto* c : never)
            EXPECT_FALSE (c->isVisible());
    }
}

TEST_F (VoicePanelTabs, TriggerEditorShowsOnlyWhileTriggersAreActive)
{
    p->setVoiceTab (5);
    EXPECT_FALSE (p->trig.triggerNameEditor.isVisible());
    EXPECT_FALSE (p->trig.guardKnob.isVisible());
    // No notification is sent, so the toggle's own handler does not run. The second setVoiceTab
    // (5) has to read the toggle again, which also shows that choosing the current tab is not
    // ignored.
    p->trig.triggersActiveToggle.setToggleState (true, juce::dontSendNotification);
    p->setVoiceTab (5);
    for (auto* c : std::initializer_list<juce::Component*> { &p->trig.triggerNameEditor, &p->trig.guardKnob, &p->trig.saveKitButton,
                                                             &p->trig.triggerKindBox, &p->cal.triggerClearButton })
    {
        EXPECT_TRUE (c->isVisible());
        EXPECT_FALSE (c->getBounds().isEmpty());
    }
    // Leaving the tab must empty the bounds as well as hide the controls, so no stale position is
    // left behind.
    p->setVoiceTab (1);
    for (auto* c : std::initializer_list<juce::Component*> { &p->trig.triggerNameEditor, &p->trig.guardKnob, &p->trig.saveKitButton })
    {
        EXPECT_FALSE (c->isVisible());
        EXPECT_TRUE (c->getBounds().isEmpty());
    }
}

// Each piece of state survives only when its own page is chosen again: the armed capture on 5, the
// running take and vowel pass on 0, the learning route on 4. In these cases the tracker that the
// panel started keeps running only from 0 to 0.
TEST_F (VoicePanelTabs, SwitchingResetsTheSharedState)
{
    struct Case { int from, to; bool captureKept, takeKept, learnKept, trackerOff; };
    for (const auto c : { Case { 5, 1, false, false, false, true }, Case { 5, 5, true, false, false, true },
                          Case { 0, 0, false, true, false, false }, Case { 4, 4, false, false, true, true },
                          Case { 4, 6, false, false, false, true } })
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        p->setVoiceTab (c.from);
        // The state is set after the first switch, which could otherwise clear it before the
        // switch under test.
        p->captureArmed = true;
        p->recordingCard = 1;
        p->recordingStep = 0;
        p->vowelPassOn = true;
        p->learnRoute = 3;
        p->trackerStartedByPanel = true;
        host.trackerOn = true;
        // Counts from zero again, so only a switch-off caused by the second setVoiceTab is seen.
        host.trackerSwitchOffs = 0;
        p->setVoiceTab (c.to);
        EXPECT_EQ (p->captureArmed, c.captureKept);
        // The take was set to card 1; -1 stands for no card recording, just as it does for no
        // route learning below.
        EXPECT_EQ (p->recordingCard, c.takeKept ? 1 : -1);
        EXPECT_EQ (p->vowelPassOn, c.takeKept);
        EXPECT_EQ (p->learnRoute, c.learnKept ? 3 : -1);
        EXPECT_EQ (host.trackerSwitchOffs, c.trackerOff ? 1 : 0);
        // Once the tracker has been switched off, the panel also gives up its claim to have
        // started it, so it cannot switch off a tracker that someone else starts later.
        EXPECT_EQ (p->trackerStartedByPanel, ! c.trackerOff);
    }
}

TEST_F (VoicePanelTabs, RoutesShowTheSelectedRoutesDetail)
{
    host.state.routeSlots = { kRouteNoise, kRouteJaw };
    p->setVoiceTab (4);
    // Nothing was pressed: opening ROUTES leaves the route in the first slot selected.
    EXPECT_EQ (p->selectedRoute, kRouteNoise);
    EXPECT_TRUE (p->routes.routeCurvePads[kRouteNoise].isVisible());
    EXPECT_FALSE (p->routes.routeCurvePads[kRouteJaw].isVisible());
    EXPECT_TRUE (p->routes.noiseInvertToggle.isVisible());
    EXPECT_FALSE (p->routes.vowelLockKnob.isVisible());
    EXPECT_FALSE (p->routes.routeSmoothLabels[kRouteNoise].isVisible());

    // Writing selectedRoute changes nothing on screen by itself; the setVoiceTab call after it
    // brings up the new route's detail and hides the old one's.
    p->selectedRoute = kRouteJaw;
    p->setVoiceTab (4);
    EXPECT_TRUE (p->routes.vowelLockKnob.isVisible());
    EXPECT_FALSE (p->routes.vowelLockKnob.getBounds().isEmpty());
    EXPECT_FALSE (p->routes.noiseInvertToggle.isVisible());
    EXPECT_FALSE (p->routes.dynamicsKnob.isVisible());
}

TEST_F (VoicePanelTabs, ControlsWithBehaviourAreEnabled)
{
    // The CAL, OUT, ROUTES and preset controls have their behaviour.
    for (auto* c : std::initializer_list<juce::Component*> { &p->out.printDetailBox, &p->routes.addRouteButton,
                                                             &p->frame.panelPresetBox, &p->cal.calibrateVoiceButton,
                                                             &p->cal.resetButton, &p->cal.calProfileBox,
                                                             &p->input.fixGainButton })
        EXPECT_TRUE (c->isEnabled());
    for (auto& b : p->tabButtons)
        EXPECT_TRUE (b.isEnabled());
}

TEST_F (VoicePanelTabs, ClosingMidCalibrationLeavesTheRunIdle)
{
    host.calibration.reset();
    // Puts the run partway, so the panel is destroyed while a calibration is still going.
    host.calibration.state.store (2);
    p->trackerStartedByPanel = true;
    host.trackerOn = true;
    // The destructor has two duties here: return the run to idle, and switch off the tracker,
    // which trackerStartedByPanel marks as the panel's own. Without them both would carry on with
    // no panel to end them.
    p.reset();
    EXPECT_EQ (host.calibration.state.load(), 0);
    EXPECT_FALSE (host.trackerOn);
}

TEST_F (VoicePanelTabs, AFinishedRunIsLeftAlone)
{
    // State 3 with the finished flag set is a completed run, and closing the panel must not put it
    // back to 0 as it does with one in progress.
    host.calibration.state.store (3);
    host.calibration.finished.store (true);
    p.reset();
    EXPECT_EQ (host.calibration.state.load(), 3);
}

TEST_F (VoicePanelTabs, ComboWidthFollowsTheWidestItem)
{
    juce::ComboBox box;
    // An empty box measures 0 for text plus 28 around it, which beats the minimum of 10; a minimum
    // of 50 wins over 28.
    EXPECT_EQ (VoiceSettingsComponent::measureComboWidth (box, 10), 28);
    EXPECT_EQ (VoiceSettingsComponent::measureComboWidth (box, 50), 50);
    box.addItem ("Hard attacks - 125/s", 1);
    // The short item comes last, so the result has to come from the widest item and not from the
    // latest one.
    box.addItem ("x", 2);
    // Rounded up, as cutting the fraction could leave the box a pixel too narrow for its text.
    const int widest = static_cast<int> (std::ceil (makeSairaSemiBoldFont (12.0f).getStringWidthFloat ("Hard attacks - 125/s")));
    EXPECT_EQ (VoiceSettingsComponent::measureComboWidth (box, 10), widest + 28);
    EXPECT_EQ (VoiceSettingsComponent::measureComboWidth (box, widest + 100), widest + 100);
}

TEST_F (VoicePanelTabs, SetupKnobMakesPlainSlidersHorizontalWithATextBox)
{
    juce::Slider plain;
    p->setupKnob (plain, 0.0, 10.0, 0.5, 3.0, " dB", "tip");
    EXPECT_EQ (plain.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (plain.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_DOUBLE_EQ (plain.getValue(), 3.0);
    EXPECT_EQ (plain.getTooltip(), "tip");
    EXPECT_TRUE (plain.isVisible());
    // A VoiceKnob has a style of its own, which setupKnob must leave alone; only plain sliders are
    // restyled.
    VoiceKnob knob ("X");
    const auto style = knob.getSliderStyle();
    p->setupKnob (knob, 0.0, 1.0, 0.0, 0.5, {}, {});
    EXPECT_EQ (knob.getSliderStyle(), style);
    // Both controls are locals that end before the fixture's panel does, so the test takes them
    // out of it by hand.
    p->removeChildComponent (&plain);
    p->removeChildComponent (&knob);
}

// No tick is needed in either direction: the setters write to the recorder at once, and the
// applied gain is read from it on request.
TEST_F (VoicePanelTabs, GainControlsReachTheRecorder)
{
    p->setEngineAutoGain (true);
    EXPECT_TRUE (host.recorder.autoGain.load());
    p->setManualGain (-6.0f);
    EXPECT_FLOAT_EQ (host.recorder.gainDb.load(), -6.0f);
    host.recorder.appliedGainDb.store (4.5f);
    EXPECT_FLOAT_EQ (p->getAppliedAutoGain(), 4.5f);
}

} // namespace
} // namespace tq
