// The OUT page: print detail, the vowel knobs, monitor and record choices, notes output and the
// record filter menu, each against the value it writes.

#include "voice/panel/OutputOptions.h"
#include "voice/panel/RoutesPage.h"
#include "voice/panel/VoicePanelRig.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Records what the panel writes through the host interface. Trace and polish start on, so a test
// that switches them off sees a real change.
struct OutHost : testpanel::RigHost
{
    int routeListStores = 0;
    bool trace = true, polish = true;
    bool armed = false;
    void storeVoiceRouteLists() override { ++routeListStores; }
    bool isVoiceTraceOn() const override { return trace; }
    void setVoiceTraceOn (bool on) override { trace = on; }
    bool isVoicePolishPassOn() const override { return polish; }
    void setVoicePolishPassOn (bool on) override { polish = on; }
    void setVoiceRecordArmed (bool on) override { armed = on; }
};

// The panel is declared last and so destroyed first, while the host it refers to still exists. It
// is not built in advance: tests fill in the host's state and then call open(), since the panel
// takes its first values from there.
struct Out : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    OutHost host;
    std::unique_ptr<VoiceSettingsComponent> panel;

    void open()
    {
        // On a second call the new panel is built before the old one is destroyed. References into
        // the old panel, such as one to its out page, are invalid afterwards.
        panel = std::make_unique<VoiceSettingsComponent> (host);
        panel->setSize (panel->sc (480.0f), panel->sc (850.0f));
        panel->setVoiceTab (VoiceSettingsComponent::tabOut);
    }
    OutputOptions& options() { return panel->routesPage->outputOptions; }
};

TEST (OutTables, PrintRatesAndTimingValues)
{
    // Indexed by id. Id 0 falls back to the 30 ms of id 1, and ids 4 and 5 both give 4 ms.
    const int rates[] = { 30, 30, 15, 8, 4, 4 };
    for (int id = 0; id <= 5; ++id)
        EXPECT_EQ (printRateMsForId (id), rates[id]) << id;
    struct Spacing
    {
        int ms, id;
    };
    // Pairs on both sides of each limit: 30 ms and more is id 1, 15 to 29 is id 2, 8 to 14 is id
    // 3, and less is id 4. A spacing between two rates is thus accepted: 29 counts as 15.
    for (const auto c : { Spacing { 60, 1 }, Spacing { 30, 1 }, Spacing { 29, 2 }, Spacing { 15, 2 }, Spacing { 14, 3 },
                          Spacing { 8, 3 }, Spacing { 7, 4 }, Spacing { 2, 4 } })
        EXPECT_EQ (printDetailIdForMs (c.ms), c.id) << c.ms;
    struct Timing
    {
        int id;
        double beats;
    };
    for (const auto c : { Timing { 1, 0.0 }, Timing { 0, 0.0 }, Timing { 2, 4.0 }, Timing { 8, 1.0 }, Timing { 12, 0.75 },
                          Timing { 13, 1.0 / 3.0 }, Timing { 17, 0.125 }, Timing { 23, 0.03125 }, Timing { 25, 1.0 / 48.0 } })
    {
        EXPECT_DOUBLE_EQ (switchTimingBeats (c.id), c.beats) << c.id;
        // Ids 0 and 1 both mean 0 beats, so they cannot be told apart on the way back; the round
        // trip is checked from id 2 on.
        if (c.id >= 2)
        {
            EXPECT_EQ (switchTimingIdFor (c.beats), c.beats == 1.0 ? 8 : c.id) << c.id;
        }
    }
    // A length that is not in the table gives id 1 and is not rounded to a neighbour, although 1/3
    // is close to 0.3.
    EXPECT_EQ (switchTimingIdFor (0.3), 1);
    EXPECT_EQ (switchTimingIdFor (-1.0), 1);
}

TEST_F (Out, PrintDetailBoxes)
{
    host.state.exprSpacingMs = 8;
    // Row 0 shows Noise and row 1 Loud. Jaw has an override but no row, so it shows whether a
    // change reaches beyond the visible rows.
    host.state.routeSlots = { kRouteNoise, kRouteLoud };
    host.state.routeSpacingMs[kRouteJaw] = 4;
    open();
    EXPECT_EQ (panel->out.printDetailBox.getSelectedId(), 3);
    panel->out.printDetailBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (host.state.exprSpacingMs, 30);
    EXPECT_EQ (host.state.routeSpacingMs[kRouteJaw], 4);  // overrides stay

    // A per-route box writes the kind of its row, never the row number.
    panel->routes.routePrintDetailBoxes[0].setSelectedId (5, juce::sendNotificationSync);
    // Id 1 in a per-route box means no override, stored as 0. That shifts the rates by one: 4 ms
    // is id 5 here but id 4 in the box for all routes.
    EXPECT_EQ (host.state.routeSpacingMs[kRouteNoise], 4);
    // Only two rows are in use, so row 5 has no route to write to and the entry with index 5 has
    // to stay 0.
    panel->routes.routePrintDetailBoxes[5].setSelectedId (4, juce::sendNotificationSync);  // beyond the list
    EXPECT_EQ (host.state.routeSpacingMs[5], 0);

    panel->routes.printRateBox.setSelectedId (4, juce::sendNotificationSync);  // all routes
    EXPECT_EQ (host.state.exprSpacingMs, 4);
    for (int v : host.state.routeSpacingMs)
        EXPECT_EQ (v, 0);
    // All the changes above together store the route lists just once.
    EXPECT_EQ (host.routeListStores, 1);
    EXPECT_EQ (panel->routes.routePrintDetailBoxes[0].getSelectedId(), 1);
    EXPECT_EQ (panel->out.printDetailBox.getSelectedId(), 4);
}

TEST_F (Out, MonitorAndRecordChoices)
{
    host.trackerOn = true;
    open();
    auto& t = host.tracker;
    EXPECT_FALSE (t.muteLiveNotes.load());
    EXPECT_FALSE (t.muteLiveExpression.load());
    panel->out.monitorToggles[CaptureExpression].triggerClick();
    // The click arrives as a message, so the state changes only while this loop runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (host.state.monitorChoices[CaptureExpression]);
    // The mute flag is the opposite of the monitor choice: Expression no longer monitored means
    // its live output is muted, and the notes are not affected.
    EXPECT_TRUE (t.muteLiveExpression.load());
    EXPECT_FALSE (t.muteLiveNotes.load());

    // Without the live preview only trigger hits may sound, and only while armed.
    struct Case
    {
        bool preview, armed, notesMuted, triggersMuted;
    };
    for (const auto c : { Case { false, false, true, true }, Case { false, true, true, false }, Case { true, false, false, false } })
    {
        host.trackerOn = c.preview;
        host.state.recordOn = c.armed;
        // The mutes are worked out again from the tracker, the record state and the choices. With
        // preview off and recording armed, notes are muted and triggers are not; with preview on,
        // neither is.
        panel->applyMonitorToggles();
        EXPECT_EQ (t.muteLiveNotes.load(), c.notesMuted);
        EXPECT_EQ (t.muteLiveTriggers.load(), c.triggersMuted);
    }

    panel->out.recordToggles[CaptureTriggerHits].triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (host.state.recordChoices[CaptureTriggerHits]);

    // The chips' menu flips one choice and shows it.
    const auto menu = options().makeRecordFilterMenu (false);
    juce::PopupMenu::MenuItemIterator it (menu);
    int ticked = 0;
    while (it.next())
        ticked += it.getItem().isTicked ? 1 : 0;
    // Trigger hits were switched off just above, which leaves two of the three record choices
    // ticked.
    EXPECT_EQ (ticked, 2);
    // The flag selects the list, false for record and true for monitor, and results count from 1:
    // 1 is Notes and 2 is Expression.
    options().onRecordFilterMenuResult (false, 1);
    EXPECT_FALSE (host.state.recordChoices[CaptureNotes]);
    EXPECT_TRUE (host.state.notesOverdub);  // overdub is the record Notes choice turned off
    EXPECT_FALSE (panel->out.recordToggles[CaptureNotes].getToggleState());
    options().onRecordFilterMenuResult (false, 4);  // outside 1..3
    // Expression monitoring was switched off at the start of the test, so this flip turns it on
    // again, in the state and on the page's toggle.
    options().onRecordFilterMenuResult (true, 2);
    EXPECT_TRUE (host.state.monitorChoices[CaptureExpression]);
    EXPECT_TRUE (panel->out.monitorToggles[CaptureExpression].getToggleState());
    EXPECT_TRUE (static_cast<bool> (panel->pageHooks.showRecordFilterMenu));
}

TEST_F (Out, TraceAndPolishAndTheOverlaySeam)
{
    open();
    // The synchronous notification runs the handler before the call returns, so no dispatch loop
    // is needed.
    panel->out.liveTraceToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (host.trace);
    panel->out.polishPrintedToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (host.polish);
    // No spectrogram layers in this host: the overlay stays off and disabled.
    EXPECT_FALSE (panel->out.spectrogramOverlayToggle.isEnabled());
}

TEST_F (Out, PlainNotesOutput)
{
    open();
    auto& t = host.tracker;
    auto& o = panel->out;
    EXPECT_EQ (o.pitchOutputBox.getSelectedId(), 1);
    EXPECT_FALSE (o.switchAtSlider.isEnabled());
    // Id 2 is plain notes and id 1 is MPE. Choosing plain has to reach the tracker, the saved
    // state and the toggle, and enables the switch controls.
    o.pitchOutputBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (t.bendPolicy.load(), 1);
    EXPECT_TRUE (host.state.flatNotes);
    EXPECT_TRUE (o.standardMidiNotesToggle.getToggleState());
    EXPECT_TRUE (o.switchAtSlider.isEnabled());
    EXPECT_EQ (o.switchTimingBox.getSelectedId(), 17);
    // Timing id 17 is 0.125 beats, so the tracker receives the length and not the id.
    EXPECT_DOUBLE_EQ (t.renoteStepBeats.load(), 0.125);
    EXPECT_FLOAT_EQ (t.renoteCents.load(), 60.0f);
    o.switchTimingBox.setSelectedId (12, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (t.renoteStepBeats.load(), 0.75);
    o.velocitySourceBox.setSelectedId (3, juce::sendNotificationSync);
    // The tracker counts velocity sources from 0 and the box from 1, so id 3 is stored as 2.
    EXPECT_EQ (t.velSource.load(), 2);
    o.pitchOutputBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (t.bendPolicy.load(), 0);
    EXPECT_FALSE (host.state.flatNotes);
    EXPECT_DOUBLE_EQ (t.renoteStepBeats.load(), 0.75);  // kept for the next switch to plain

    // A kept plain-notes choice wins over an MPE tracker when a panel is built.
    host.state.flatNotes = true;
    open();
    EXPECT_EQ (t.bendPolicy.load(), 1);
    // Read through panel again, because o still refers to the panel that open() has just replaced.
    EXPECT_EQ (panel->out.pitchOutputBox.getSelectedId(), 2);
}

TEST_F (Out, VowelKnobsWriteBothLockCopies)
{
    open();
    // The knob works in percent and the lock is a fraction, so 30 becomes 0.3. The recorder and
    // its analyser each keep a copy, and both have to change together.
    panel->routes.vowelLockKnob.setValue (30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (host.recorder.templateLock.load(), 0.3f);
    EXPECT_FLOAT_EQ (host.recorder.getAnalyser().templateLock.load(), 0.3f);
    panel->routes.vowelSnapKnob.setValue (55.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (host.tracker.vowelTune.load(), 0.55f);
    panel->frame.recordOnPlayToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (host.armed);
}

} // namespace
} // namespace tq
