/*
 * Ties the output controls of the voice panel to the host's panel state, the recorder and the
 * tracker. The constructor runs the bind steps, which load the controls and install the handlers
 * that write changes back. Boxes and toggles are loaded without notification, so opening the panel
 * does not report changes the user never made. The record filter menu edits the same flags as the
 * capture toggles and then brings those toggles into line. The handlers keep references to this
 * object, the panel and the engine objects, so these must exist for as long as a control can fire.
 */
#include "voice/panel/OutputOptions.h"

#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/OutputTooltips.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "ui/WindowMenuOptions.h"

#include <cmath>

namespace tq
{
namespace
{
// Indexed by box id minus 1. The order must match the item texts filled in by bindPrintDetail: 30
// ms is 33 times a second, 4 ms is 250.
constexpr int rateMs[4] = { 30, 15, 8, 4 };
constexpr int timingDivisions[8] = { 1, 2, 4, 8, 16, 32, 64, 128 };

void refill (juce::ComboBox& box, std::initializer_list<const char*> items)
{
    box.clear (juce::dontSendNotification);
    // Ids start at 1 because a ComboBox uses 0 for no selection.
    int id = 1;
    for (const auto* text : items)
        box.addItem (text, id++);
}
} // namespace

// The clamp keeps the index inside the table: id 0, an empty selection, reads as 1 and gives 30
// ms.
int printRateMsForId (int id) { return rateMs[juce::jlimit (1, 4, id) - 1]; }

// Stored spacings need not be one of the four table values. One in between takes the next
// faster... choice at or below it: 20 ms gives id 2, the 15 ms entry, and anything under 8 ms
// gives id 4.
int printDetailIdForMs (int ms)
{
    if (ms >= 30)
        return 1;
    if (ms >= 15)
        return 2;
    return ms >= 8 ? 3 : 4;
}

// Id 1 is off and gives 0. From id 2 on, ids come in threes for each division: straight, dotted,
// triplet. Id 17 gives a = 15, so division 32 and factor 1, which is 0.125 beats; id 4 gives 4 x
// 2/3 = 2.667 beats. The min holds ids past 25 on the last division.
double switchTimingBeats (int id)
{
    if (id <= 1)
        return 0.0;
    const int a = id - 2;
    const double base = 4.0 / timingDivisions[std::min (a / 3, 7)];
    const double factor[3] = { 1.0, 1.5, 2.0 / 3.0 };
    return base * factor[a % 3];
}

// Finds the id by trying each of the 24 timings, so it stays in step with switchTimingBeats. The
// small tolerance absorbs rounding in the triplet lengths. Zero, negative and NaN values, and
// lengths that are not on the list, come back as 1, off.
int switchTimingIdFor (double beats)
{
    if (! (beats > 0.0))
        return 1;
    for (int id = 2; id <= 25; ++id)
        if (std::abs (switchTimingBeats (id) - beats) < 0.000001)
            return id;
    return 1;
}

OutputOptions::OutputOptions (VoiceSettingsComponent& p, VoicePanelHost& h) : panel (p), host (h)
{
    bindPrintDetail();
    bindVowelKnobs();
    bindSwitches();
    bindCapture();
    bindNotesOutput();
    auto& r = panel.routes;
    auto& o = panel.out;
    auto& f = panel.frame;
    // This list leaves out switchAtSlider, switchTimingBox and spectrogramOverlayToggle on purpose
    // of order: the bind steps above have already enabled or disabled them by the current
    // settings, and enabling them here would undo that.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &r.printRateBox, &o.printDetailBox, &r.vowelLockKnob, &r.vowelSnapKnob, &f.livePreviewToggle,
             &f.recordOnPlayToggle, &f.previewDuringPlaybackToggle, &o.liveTraceToggle, &o.polishPrintedToggle,
             &o.standardMidiNotesToggle, &o.pitchOutputBox, &panel.tune.keepNotesInKeyToggle, &o.legatoSwitchesToggle,
             &o.velocitySourceBox, &o.printDetailLabel, &o.monitorLabel, &o.recordLabel, &o.outNotesLabel,
             &o.switchAtLabel, &o.timingLabel, &o.velocityLabel })
        c->setEnabled (true);
    for (size_t i = 0; i < o.monitorToggles.size(); ++i)
    {
        o.monitorToggles[i].setEnabled (true);
        o.recordToggles[i].setEnabled (true);
    }
    for (auto& box : r.routePrintDetailBoxes)
        box.setEnabled (true);
    // The hook captures this object, so it must not be called once the object is gone.
    panel.pageHooks.showRecordFilterMenu = [this] (bool monitor, juce::Rectangle<int> area) { showRecordFilterMenu (monitor, area); };
}

void OutputOptions::bindPrintDetail()
{
    auto& state = host.getVoicePanelState();
    auto& all = panel.routes.printRateBox;  // the all-routes rate, never shown
    refill (all, { "Smooth shapes   33 x/sec", "Normal singing   67 x/sec", "Hard attacks   125 x/sec", "Everything   250 x/sec" });
    all.setSelectedId (2, juce::dontSendNotification);
    all.setTooltip (outtips::allRoutesRate);
    // Choosing a common rate clears the individual ones: a spacing of 0 means that the route
    // follows the common rate. The row boxes then go back to "same" and the visible detail box
    // takes the same id, without notification, so their own handlers do not run in turn.
    all.onChange = [this] {
        auto& s = host.getVoicePanelState();
        const int id = panel.routes.printRateBox.getSelectedId();
        s.exprSpacingMs = printRateMsForId (id);
        s.routeSpacingMs.fill (0);
        host.storeVoiceRouteLists();
        for (auto& box : panel.routes.routePrintDetailBoxes)
            box.setSelectedId (1, juce::dontSendNotification);
        panel.out.printDetailBox.setSelectedId (juce::jlimit (1, 4, id), juce::dontSendNotification);
    };

    for (int row = 0; row < kNumVoiceRoutes; ++row)
    {
        auto& box = panel.routes.routePrintDetailBoxes[static_cast<size_t> (row)];
        refill (box, { "same", "33 x/s", "67 x/s", "125 x/s", "250 x/s" });
        box.setSelectedId (1, juce::dontSendNotification);
        box.setTooltip (outtips::perRouteRate);
        // A row's box edits whichever route sits in that row at the moment of the change, so the
        // slot is looked up here rather than when binding. The spacing is stored under the route,
        // not the row. Ids are one ahead of the rate ids because "same" comes first: id 3, "67
        // x/s", becomes rate id 2 and so 15 ms. Rows beyond the slot list are ignored.
        box.onChange = [this, row, &box] {
            auto& s = host.getVoicePanelState();
            if (row >= static_cast<int> (s.routeSlots.size()))
                return;
            const int id = juce::jlimit (1, 5, box.getSelectedId());
            const int kind = juce::jlimit (0, kNumVoiceRoutes - 1, s.routeSlots[static_cast<size_t> (row)]);
            s.routeSpacingMs[static_cast<size_t> (kind)] = id == 1 ? 0 : printRateMsForId (id - 1);
        };
    }

    panel.out.printDetailLabel.setTooltip (outtips::printDetailLabel);
    auto& detail = panel.out.printDetailBox;
    detail.setSelectedId (printDetailIdForMs (state.exprSpacingMs), juce::dontSendNotification);
    detail.setTooltip (outtips::printDetailBox);
    // Changes the common spacing alone; routes with a spacing of their own keep it.
    detail.onChange = [this] {
        host.getVoicePanelState().exprSpacingMs = printRateMsForId (panel.out.printDetailBox.getSelectedId());
    };
}

void OutputOptions::bindVowelKnobs()
{
    auto& recorder = host.getInputRecorder();
    auto& tracker = host.getVoiceTracker();
    auto& lock = panel.routes.vowelLockKnob;
    panel.setupKnob (lock, 0.0, 100.0, 1.0, 100.0 * recorder.templateLock.load(), " %", outtips::lock);
    // The knob shows percent and the engine holds 0 to 1, so 50 % is stored as 0.5. The value goes
    // to the analyser as well as the recorder; the recorder's copy is the one the knob is loaded
    // from above.
    lock.onValueChange = [&recorder, &lock] {
        const auto v = static_cast<float> (lock.getValue() / 100.0);
        recorder.templateLock.exchange (v);
        recorder.getAnalyser().templateLock.exchange (v);
    };
    auto& vowel = panel.routes.vowelSnapKnob;
    panel.setupKnob (vowel, 0.0, 100.0, 1.0, 100.0 * tracker.vowelTune.load(), " %", outtips::vowel);
    vowel.onValueChange = [&tracker, &vowel] { tracker.vowelTune.exchange (static_cast<float> (vowel.getValue() / 100.0)); };
    for (auto* c : { &lock, &vowel })
        c->setVisible (false);  // the route detail shows them for JAW and TONGUE
}

void OutputOptions::bindSwitches()
{
    auto& state = host.getVoicePanelState();
    auto& f = panel.frame;
    f.livePreviewToggle.setTooltip (outtips::livePreview);
    f.livePreviewToggle.setToggleState (host.isVoiceTrackerActive(), juce::dontSendNotification);
    // Live preview and record arming go through host calls, while preview during playback is just
    // a flag in the panel state.
    f.livePreviewToggle.onClick = [this] { host.setVoiceTrackerActive (panel.frame.livePreviewToggle.getToggleState()); };
    f.recordOnPlayToggle.setTooltip (outtips::recordOnPlay);
    f.recordOnPlayToggle.setToggleState (state.recordOn, juce::dontSendNotification);
    f.recordOnPlayToggle.onClick = [this] { host.setVoiceRecordArmed (panel.frame.recordOnPlayToggle.getToggleState()); };
    f.previewDuringPlaybackToggle.setTooltip (outtips::previewPlayback);
    f.previewDuringPlaybackToggle.setToggleState (state.previewPlayback, juce::dontSendNotification);
    f.previewDuringPlaybackToggle.onClick = [this] {
        host.getVoicePanelState().previewPlayback = panel.frame.previewDuringPlaybackToggle.getToggleState();
    };
}

void OutputOptions::bindCapture()
{
    auto& state = host.getVoicePanelState();
    // The order of both tip lists must match the capture rows: notes, expression, trigger hits.
    const char* monitorTips[] = { outtips::monitorNotes, outtips::monitorExpression, outtips::monitorTriggers };
    const char* recordTips[] = { outtips::recordNotes, outtips::recordExpression, outtips::recordTriggers };
    for (int i = 0; i < numCaptureRows; ++i)
    {
        const auto ui = static_cast<size_t> (i);
        auto& m = panel.out.monitorToggles[ui];
        m.setTooltip (monitorTips[i]);
        m.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        m.setToggleState (state.monitorChoices[ui], juce::dontSendNotification);
        // The choice is stored first, because applyMonitorToggles is called to act on the new
        // setting. The row index is captured by value, since the loop variable is gone by then.
        m.onClick = [this, ui, &m] {
            host.getVoicePanelState().monitorChoices[ui] = m.getToggleState();
            panel.applyMonitorToggles();
        };
        auto& r = panel.out.recordToggles[ui];
        r.setTooltip (recordTips[i]);
        r.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        r.setToggleState (state.recordChoices[ui], juce::dontSendNotification);
        r.onClick = [this, ui, &r] {
            auto& st = host.getVoicePanelState();
            st.recordChoices[ui] = r.getToggleState();
            // Overdub is kept as the opposite of recording notes; the filter menu does the same,
            // so the two ways of changing the choice agree.
            st.notesOverdub = ! st.recordChoices[CaptureNotes];
        };
    }
    // Called once after the loop, since the silent loading above has not run any click handler.
    panel.applyMonitorToggles();

    auto& trace = panel.out.liveTraceToggle;
    trace.setTooltip (outtips::liveTrace);
    trace.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    trace.setToggleState (host.isVoiceTraceOn(), juce::dontSendNotification);
    trace.onClick = [this] {
        host.setVoiceTraceOn (panel.out.liveTraceToggle.getToggleState());
        host.repaintRoll();
    };
    auto& polish = panel.out.polishPrintedToggle;
    polish.setTooltip (outtips::polish);
    polish.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    polish.setToggleState (host.isVoicePolishPassOn(), juce::dontSendNotification);
    polish.onClick = [this] { host.setVoicePolishPassOn (panel.out.polishPrintedToggle.getToggleState()); };

    // Analysing a take into a spectrogram layer needs the roll's scan layers.
    auto& scan = panel.out.spectrogramOverlayToggle;
    scan.setTooltip (outtips::spectrogram);
    scan.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    scan.setToggleState (state.scan, juce::dontSendNotification);
    scan.onClick = [this] { host.getVoicePanelState().scan = panel.out.spectrogramOverlayToggle.getToggleState(); };
    // Enabled by what the host can do, not by the saved choice, so the toggle may show as on while
    // it is disabled.
    scan.setEnabled (host.canAddScanLayers());
}

void OutputOptions::bindNotesOutput()
{
    auto& state = host.getVoicePanelState();
    auto& tracker = host.getVoiceTracker();
    auto& o = panel.out;

    o.standardMidiNotesToggle.setTooltip (outtips::standardMidi);
    o.standardMidiNotesToggle.setToggleState (state.flatNotes, juce::dontSendNotification);
    o.standardMidiNotesToggle.onClick = [this] { host.getVoicePanelState().flatNotes = panel.out.standardMidiNotesToggle.getToggleState(); };
    // A saved flat-notes choice raises policy 0 to 1. This must come before the policy is read
    // below, or the pitch box and the two switch controls would be loaded for the old policy.
    if (state.flatNotes && tracker.bendPolicy.load() == 0)
        tracker.bendPolicy.store (1);

    const bool plain = tracker.bendPolicy.load() == 1;
    o.pitchOutputBox.setSelectedId (plain ? 2 : 1, juce::dontSendNotification);
    o.pitchOutputBox.setTooltip (outtips::pitchOutput);
    o.pitchOutputBox.onChange = [this] { pitchOutputChanged(); };

    panel.setupKnob (o.switchAtSlider, 20.0, 95.0, 1.0, tracker.renoteCents.load(), " cents", outtips::switchAt);
    // The switch point and its timing can be edited only with policy 1; pitchOutputChanged keeps
    // to the same rule.
    o.switchAtSlider.setEnabled (plain);
    o.switchAtSlider.onValueChange = [&tracker, &o] { tracker.renoteCents.exchange (static_cast<float> (o.switchAtSlider.getValue())); };

    panel.tune.keepNotesInKeyToggle.setTooltip (outtips::keepInKey);
    panel.tune.keepNotesInKeyToggle.setToggleState (tracker.noteSnapKey.load(), juce::dontSendNotification);
    panel.tune.keepNotesInKeyToggle.onClick = [this, &tracker] {
        tracker.noteSnapKey.exchange (panel.tune.keepNotesInKeyToggle.getToggleState());
    };
    o.legatoSwitchesToggle.setTooltip (outtips::legato);
    o.legatoSwitchesToggle.setToggleState (tracker.renoteLegato.load(), juce::dontSendNotification);
    o.legatoSwitchesToggle.onClick = [&tracker, &o] { tracker.renoteLegato.exchange (o.legatoSwitchesToggle.getToggleState()); };

    // A stored step that matches no listed timing is shown as off, and the tracker keeps its value
    // until the user picks another.
    o.switchTimingBox.setSelectedId (switchTimingIdFor (tracker.renoteStepBeats.load()), juce::dontSendNotification);
    o.switchTimingBox.setTooltip (outtips::timing);
    o.switchTimingBox.setEnabled (plain);
    o.switchTimingBox.onChange = [&tracker, &o] { tracker.renoteStepBeats.exchange (switchTimingBeats (o.switchTimingBox.getSelectedId())); };

    // The tracker counts sources from 0 and the box from 1. Both directions are clamped, so an odd
    // stored value still selects an item and an empty selection is written as source 0.
    o.velocitySourceBox.setSelectedId (juce::jlimit (0, 2, tracker.velSource.load()) + 1, juce::dontSendNotification);
    o.velocitySourceBox.setTooltip (outtips::velocity);
    o.velocitySourceBox.onChange = [&tracker, &o] {
        tracker.velSource.exchange (static_cast<std::int32_t> (juce::jlimit (1, 3, o.velocitySourceBox.getSelectedId()) - 1));
    };
}

// Carries one choice to the places that depend on it: the tracker's policy, the flat-notes flag
// and its toggle, and the enabled state of the two switch controls.
void OutputOptions::pitchOutputChanged()
{
    auto& tracker = host.getVoiceTracker();
    auto& o = panel.out;
    const bool plain = o.pitchOutputBox.getSelectedId() == 2;
    tracker.bendPolicy.exchange (plain ? 1 : 0);
    host.getVoicePanelState().flatNotes = plain;
    o.standardMidiNotesToggle.setToggleState (plain, juce::dontSendNotification);
    o.switchAtSlider.setEnabled (plain);
    o.switchTimingBox.setEnabled (plain);
    // Switching to plain notes while the timing is off brings in defaults: id 17, a straight 1/32,
    // and 60 cents. They are sent synchronously so that the handlers from bindNotesOutput write
    // them to the tracker at once. If a timing is already chosen, it and the cents value are left
    // alone.
    if (plain && o.switchTimingBox.getSelectedId() <= 1)
    {
        o.switchTimingBox.setSelectedId (17, juce::sendNotificationSync);
        o.switchAtSlider.setValue (60.0, juce::sendNotificationSync);
    }
    panel.resized();
    panel.repaint();
}

// ---- the record filter menu ---------------------------------------------------------------------

juce::PopupMenu OutputOptions::makeRecordFilterMenu (bool monitor) const
{
    const auto& s = host.getVoicePanelState();
    const auto& flags = monitor ? s.monitorChoices : s.recordChoices;
    juce::PopupMenu menu;
    // Each item id is its flag's index plus 1; onRecordFilterMenuResult relies on this to find the
    // flag again.
    menu.addItem (1, "Notes", true, flags[CaptureNotes]);
    menu.addItem (2, "Expression", true, flags[CaptureExpression]);
    menu.addItem (3, "Trigger hits", true, flags[CaptureTriggerHits]);
    return menu;
}

void OutputOptions::showRecordFilterMenu (bool monitor, juce::Rectangle<int> screenArea)
{
    // The answer comes after this call has returned, when the panel may already be deleted. The
    // safe pointer turns null in that case and the result is dropped; this relies on this object
    // living as long as the panel.
    juce::Component::SafePointer<juce::Component> safe (&panel);
    showWindowMenu (makeRecordFilterMenu (monitor), juce::PopupMenu::Options().withTargetScreenArea (screenArea),
                    [this, safe, monitor] (int id) {
                        if (safe != nullptr)
                            onRecordFilterMenuResult (monitor, id);
                    });
}

void OutputOptions::onRecordFilterMenuResult (bool monitor, int id)
{
    // A menu closed without a choice reports 0, which would otherwise index before the first flag.
    if (id < 1 || id > 3)
        return;
    auto& s = host.getVoicePanelState();
    auto& flags = monitor ? s.monitorChoices : s.recordChoices;
    flags[static_cast<size_t> (id - 1)] = ! flags[static_cast<size_t> (id - 1)];
    s.notesOverdub = ! s.recordChoices[CaptureNotes];
    // The flags were changed behind the toggles' backs, so the row of toggles that shows them has
    // to be updated; the other row is not affected.
    if (monitor)
        panel.applyMonitorToggles();
    else
        refreshRecordToggles();
    panel.repaint();
}

// Copies the flags to the toggles without notification, so the click handlers do not run and the
// panel state stays the source.
void OutputOptions::refreshRecordToggles()
{
    const auto& s = host.getVoicePanelState();
    for (size_t i = 0; i < panel.out.recordToggles.size(); ++i)
        panel.out.recordToggles[i].setToggleState (s.recordChoices[i], juce::dontSendNotification);
}

} // namespace tq
