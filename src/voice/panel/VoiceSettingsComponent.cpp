/*
 * Builds the voice panel, switches its tabs and undoes its effects on the engine when it closes.
 * The constructor works in a fixed order: controls are created disabled, bound to kept state and
 * engine, wired, laid out for the first tab, and then handed to the page objects. After that,
 * setVoiceTab is the centre: it sets visibility, cancels work that belongs to the tabs being left,
 * and lays the panel out again. Engine objects and kept settings are reached through host, which
 * therefore has to outlive the panel.
 */
#include "voice/panel/VoiceSettingsComponent.h"

#include "voice/panel/RoutesPage.h"

#include "app/UiStyle.h"
#include "app/WindowDisplays.h"
#include "voice/capture/InputRecorder.h"
#include "voice/calibration/CalibrationPage.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/panel/VoicePanelFit.h"
#include "voice/panel/VoicePanelText.h"
#include "voice/triggers/TriggersPage.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Indexed by tab number, so the order must agree with tabCal, tabInput and the other tab constants
// compared in setVoiceTab.
const char* const tabNames[numVoiceTabs] = { "CAL", "INPUT", "TRACK", "TUNE", "ROUTES", "TRIG", "OUT" };

// Ids count up from firstId in list order. They start at 1 by default because a JUCE combo box
// uses 0 for "nothing selected". Inserting an item in the middle shifts the ids of those after it.
void addItems (juce::ComboBox& box, std::initializer_list<const char*> items, int firstId = 1)
{
    int id = firstId;
    for (const auto* item : items)
        box.addItem (item, id++);
}

// Headings take no id, so numbering runs on across them: Pressure is 1, Slide 2, then CC1 Mod is 3
// and CC76 is 10. The second call's firstId of 3 has to grow if a per-note item is added.
void fillRouteDestinations (juce::ComboBox& box)
{
    box.addSectionHeading ("Per-note (MPE)");
    addItems (box, { "Pressure (Z)", "Slide CC74 (Y)" });
    box.addSectionHeading ("Global CC");
    addItems (box, { "CC1 Mod", "CC2 Breath", "CC3", "CC11 Expr", "CC16", "CC10 Pan", "CC75", "CC76" }, 3);
}

// After "Free" at 1, each note length takes three ids: plain, dotted, triplet. 1/1 has 2 to 4, 1/4
// has 8 to 10, and the 1/128 triplet ends the list at 25.
void fillSwitchTiming (juce::ComboBox& box)
{
    box.addItem ("Free - switch anytime", 1);
    int id = 2;
    for (const int n : { 1, 2, 4, 8, 16, 32, 64, 128 })
    {
        const auto text = "1/" + juce::String (n);
        box.addItem (text, id++);
        box.addItem (text + " dotted", id++);
        box.addItem (text + " triplet", id++);
    }
}

// Matched by index to plainCaptionLabels. buildControls loops over the labels, so there may be no
// more labels than texts here.
const char* const plainCaptionTexts[16] = { "Gain", "Low Cut", "High Cut", "Dynamics", "Level win", "Gate On",
                                            "Gate Off", "Clarity", "Breath", "Vel Window", "Split >", "Release",
                                            "Auto-Tune", "Retune", "Flex", "Humanize" };

} // namespace

VoiceSettingsComponent::VoiceSettingsComponent (VoicePanelHost& panelHost) : host (panelHost)
{
    // The trigger list starts with one default entry, before the controls are built and wired.
    triggers.push_back ({});
    scopeScratch.resize (38400);
    // With no parent component the tooltip is a desktop window of its own, so it can reach past
    // the panel's edges. It appears after 500 ms.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 500);

    setLookAndFeel (&lookAndFeel);
    // Set before the controls are built, since sc() and the first window size both depend on it.
    uiScale = juce::jlimit (0.75f, 2.5f, host.getUiScale());

    for (int i = 0; i < numVoiceTabs; ++i)
    {
        auto& b = tabButtons[static_cast<size_t> (i)];
        b.setButtonText (tabNames[i]);
        b.getProperties().set ("vsTab", true);
        b.onClick = makeVoiceTabHandler (*this, i);
        addAndMakeVisible (b);
    }

    buildControls();
    buildFoot();
    // Has to be read before bindWidgets, which attaches this same point list to the pad;
    // afterwards an empty list could no longer be told from a kept curve.
    const bool keptInputCurve = ! host.getVoicePanelState().padPoints[PadDyn].empty();
    bindWidgets();
    wireInputControls();
    wirePitchControls();

    // Selected without a notification, so showing the kept preset does not run the box's change
    // handler and replace a curve the user has drawn.
    input.inputCurvePresetBox.setSelectedId (host.getVoicePanelState().curvePreset, juce::dontSendNotification);
    // A kept input curve stands; otherwise the preset's points are loaded.
    if (! keptInputCurve)
        applyCurvePreset();
    // Room for eight triggers up front, so the vector does not move its elements until it grows
    // past that.
    triggers.reserve (8);
    finishControlsAtEnd();

    // This call and setSize below both lay the panel out while routesPage, calibrationPage and
    // triggersPage are still null, so code reached from resized() cannot count on them here.
    setVoiceTab (tabCal);
    startTimerHz (30);

    std::optional<juce::Rectangle<int>> userArea;
    if (const auto d = primaryWindowDisplay())
        userArea = d->userArea;
    const auto size = initialVoicePanelSize (uiScale, userArea);
    setSize (size.x, size.y);
    // The pages receive the panel itself, so they are made last, when its controls, state and size
    // are in place.
    routesPage = std::make_unique<RoutesPage> (*this, host);
    calibrationPage = std::make_unique<CalibrationPage> (*this, host);
    triggersPage = std::make_unique<TriggersPage> (*this, host);
}

// The base size is 480 by 850 units, cut to leave a margin of 40 units in the display's user area.
// At scale 1.5 that is 720 by 1275; a user area of 1920 by 1040 with a margin of 60 brings the
// height down to 980. Without a display the size is not limited.
juce::Point<int> initialVoicePanelSize (float scale, std::optional<juce::Rectangle<int>> userArea)
{
    const auto u = [scale] (float n) { return static_cast<int> (std::round (n * scale)); };
    int w = u (480.0f), h = u (850.0f);
    if (userArea.has_value())
    {
        w = juce::jmin (w, userArea->getWidth() - u (40.0f));
        h = juce::jmin (h, userArea->getHeight() - u (40.0f));
    }
    return { w, h };
}

VoiceSettingsComponent::~VoiceSettingsComponent()
{
    // The timer goes first, so that no tick runs while the rest is being undone.
    stopTimer();
    trig.guardKnob.removeMouseListener (this);
    trig.saveKitButton.removeMouseListener (this);
    // What the panel started ends with it: key listening's input, the test's confidence and
    // the beep's note-off.
    if (keyListening)
    {
        // The flag drops before the calls below, so they run with key listening already over. The
        // input is switched off only if listening had switched it on; one that was running before
        // is left alone.
        keyListening = false;
        if (keyDetect.startedInput)
            host.setVoiceTrackerActive (false);
        applyMonitorToggles();
    }
    host.setVoiceFileTracking (false);
    // Restored only when a value was really saved; otherwise the unused field would overwrite the
    // tracker's setting.
    if (latency.confidenceSaved)
        host.getVoiceTracker().sensitivity.store (latency.savedVoicedConfidence);
    // Without this the beep, note 81 on channel 16, would keep sounding in the synth after the
    // panel is gone.
    if (latency.beepNoteOffPending)
        host.postVoiceUiMidi (juce::MidiMessage::noteOff (16, 81, static_cast<juce::uint8> (0)));
    // A JUCE component refers to its look without owning it, and a look must not be destroyed
    // while components still use it. The panel's own look is released here and the borrowed ones
    // just below.
    setLookAndFeel (nullptr);
    // Has to name each control that buildControls gives linkLook, saveLook, scanLook or resetLook.
    // The casts give the braced list a single element type.
    for (juce::Component* c : { static_cast<juce::Component*> (&cal.profileSaveAsButton), static_cast<juce::Component*> (&cal.profileScanButton),
                                static_cast<juce::Component*> (&cal.resetButton), static_cast<juce::Component*> (&cal.guidedSetupButton),
                                static_cast<juce::Component*> (&cal.calProfileDeleteButton),
                                static_cast<juce::Component*> (&input.linkGateOffToggle),
                                static_cast<juce::Component*> (&input.anchorQuietToGateToggle) })
        c->setLookAndFeel (nullptr);
    tooltipWindow->setLookAndFeel (nullptr);

    auto& calibration = host.getVoiceCalibration();
    // An unfinished calibration is put back to state 0; a finished one keeps its state.
    if (calibration.state.load() != 0 && ! calibration.finished.load())
        calibration.state.store (0);

    // Only a tracker that the panel itself started is stopped. setVoiceTab does the same on
    // leaving CAL and clears the flag, so it is not stopped twice.
    if (trackerStartedByPanel)
    {
        trackerStartedByPanel = false;
        host.setVoiceTrackerActive (false);
    }
}

int VoiceSettingsComponent::sc (float units) const noexcept
{
    return static_cast<int> (std::round (units * uiScale));
}

void VoiceSettingsComponent::setEngineAutoGain (bool on) { host.getInputRecorder().autoGain.store (on); }

// Reads the gain the recorder reports as applied, which is separate from the manual value kept in
// manualGainDb.
float VoiceSettingsComponent::getAppliedAutoGain() const { return host.getInputRecorder().appliedGainDb.load(); }

void VoiceSettingsComponent::setManualGain (float gainDb)
{
    // The panel keeps its own copy beside the one the recorder gets, so changing gainDb elsewhere
    // would leave the two apart.
    manualGainDb = gainDb;
    host.getInputRecorder().gainDb.store (gainDb);
}

// ---- construction -------------------------------------------------------------------------

void VoiceSettingsComponent::buildControls()
{
    // Everything below is built with its caption and items; each control waits, disabled, for
    // the behaviour that gives it a range, value, tip and handler.
    auto add = [this] (juce::Component& c) {
        // addChildComponent leaves the control hidden, unlike addAndMakeVisible, so nothing
        // flashes up before applyTabVisibility has chosen the tab's controls.
        c.setEnabled (false);
        addChildComponent (c);
    };

    // Puts the recorder in step with the toggle, which starts unticked.
    host.getInputRecorder().autoGain.store (false);
    add (input.autoGainToggle);
    for (auto* c : std::initializer_list<juce::Component*> { &input.gainKnob, &input.lowCutKnob, &input.highCutKnob,
                                                             &input.inputCurvePad, &input.inputCurvePresetBox,
                                                             &input.gateOnKnob, &input.gateOffKnob, &input.averagingKnob,
                                                             &input.linkGateOffToggle, &input.quietKnob, &input.fullKnob,
                                                             &input.anchorQuietToGateToggle, &input.inputStatusLabel,
                                                             &input.fixGainButton })
        add (*c);
    // Ids 1 to 6 in this order are what the kept curvePreset refers to when the constructor
    // selects it.
    addItems (input.inputCurvePresetBox, { "Linear (off)", "Voice - gate & punch", "S-Curve - punch", "Soft Compress",
                                           "Hard Compress", "Expander / de-noise" });
    input.linkGateOffToggle.setLookAndFeel (&linkLook);
    input.anchorQuietToGateToggle.setLookAndFeel (&linkLook);

    addItems (track.noteEntryBox, { "Instant - lowest delay", "Smooth - balanced", "Melody - best pitch", "Staccato - one per hit" });
    addItems (track.styleBox, { "Vocal", "Instrument", "Whistle", "Bass / low", "Talk (speech)" });
    for (auto* c : std::initializer_list<juce::Component*> { &track.noteEntryLabel, &track.noteEntryBox, &track.styleLabel,
                                                             &track.styleBox, &track.clarityKnob, &track.breathKnob,
                                                             &track.velWindowKnob, &track.splitKnob, &track.releaseKnob,
                                                             &track.holdThroughConsonantsToggle,
                                                             &track.voicelessStartsNotesToggle })
        add (*c);

    tune.tunePresetBox.setTextWhenNothingSelected ("Presets...");
    // Must keep the names and order of correctionPresets().
    addItems (tune.tunePresetBox, { "Natural", "Flat holds", "Hard tune", "Expressive", "Smooth glides", "No correction" });
    // "Roll" gets 100 so that the twelve roots can keep ids 1 to 12, where id - 1 is the number of
    // semitones above C.
    tune.keyRootBox.addItem ("Roll", 100);
    addItems (tune.keyRootBox, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" });
    // The order has to follow the masks in scaleMaskForId: "Major" has id 2 and so finds the
    // second mask.
    addItems (tune.keyScaleBox, { "Chromatic", "Major", "Minor", "Harm Minor", "Dorian", "Mixolydian", "Pent Major", "Pent Minor" });
    addItems (tune.tuneBindBox, { "Always on", "MIDI key - hold", "MIDI key - toggle", "Middle mouse - hold",
                                  "Middle mouse - toggle", "Ctrl - hold", "Alt - hold" });
    for (auto* c : std::initializer_list<juce::Component*> { &tune.tunePresetLabel, &tune.tunePresetBox, &tune.keyLabel,
                                                             &tune.keyRootBox, &tune.keyScaleBox, &tune.detectKeyButton,
                                                             &tune.tuneBindLabel, &tune.tuneBindBox, &tune.tuneBindLearnButton,
                                                             &tune.keepNotesInKeyToggle, &tune.pitchSmoothKnob,
                                                             &tune.autoTuneKnob, &tune.retuneKnob, &tune.flexKnob,
                                                             &tune.humanizeKnob, &tune.rangeLowKnob, &tune.rangeHighKnob })
        add (*c);

    for (int k = 0; k < numRouteKinds; ++k)
    {
        const auto i = static_cast<size_t> (k);
        fillRouteDestinations (routes.routeCcBoxes[i]);
        // Each row's source box offers all route kinds, with the kind plus 1 as id: kind 0 has id
        // 1, because 0 would mean no selection.
        for (int s = 0; s < numRouteKinds; ++s)
            routes.routeSourceBoxes[i].addItem (routeKindName (s), s + 1);
        routes.routeLearnButtons[i].setButtonText ("Learn");
        addItems (routes.routePrintDetailBoxes[i], { "Same as all", "30 ms", "15 ms", "8 ms", "4 ms" });
        routes.routeSmoothLabels[i].setText (k == kRoutePunch ? "Decay" : "Smooth", juce::dontSendNotification);
        for (auto* c : std::initializer_list<juce::Component*> { &routes.routeToggles[i], &routes.routeCcBoxes[i],
                                                                 &routes.routeSourceBoxes[i], &routes.routeLearnButtons[i],
                                                                 &routes.routePrintDetailBoxes[i], &routes.routeCurvePads[i],
                                                                 &routes.routeSmoothKnobs[i], &routes.routeSmoothLabels[i] })
            add (*c);
    }
    // The same four rates in the same order as out.printDetailBox below, so an id means the same
    // in both boxes. The per-route detail boxes use a different list, in which id 1 is "Same as
    // all".
    addItems (routes.printRateBox, { "Smooth - 33/s", "Normal - 67/s", "Hard attacks - 125/s", "Everything - 250/s" });
    for (auto* c : std::initializer_list<juce::Component*> { &routes.vowelMapRoutes, &routes.dynamicsKnob, &routes.vowelSnapKnob,
                                                             &routes.vowelLockKnob, &routes.vowelSnapLabel, &routes.vowelLockLabel,
                                                             &routes.noiseInvertToggle, &routes.addRouteButton,
                                                             &routes.printRateBox, &routes.routeSendSlider, &routes.routeSendLabel })
        add (*c);

    cal.calProfileBox.setTextWhenNothingSelected ("Calibration...");
    cal.calProfileBox.addSectionHeading ("Typical voices");
    addItems (cal.calProfileBox, { "Adult male", "Adult female", "Deep male (bass)", "High female (soprano)", "Child" });
    for (int i = 0; i < numCalSteps; ++i)
    {
        cal.calStepButtons[static_cast<size_t> (i)].setButtonText ("RECORD");
        cal.calRedoButtons[static_cast<size_t> (i)].setButtonText ("REDO");
        add (cal.calStepButtons[static_cast<size_t> (i)]);
        add (cal.calRedoButtons[static_cast<size_t> (i)]);
    }
    for (auto* c : std::initializer_list<juce::Component*> { &cal.resetButton, &cal.triggerClearButton, &cal.resetVowelsButton,
                                                             &cal.guidedSetupButton, &cal.calProfileBox,
                                                             &cal.profileSaveAsButton, &cal.profileScanButton,
                                                             &cal.calibrateVoiceButton, &cal.calProfileLabel,
                                                             &cal.calProfileNameEditor, &cal.calProfileDeleteButton })
        add (*c);
    // The looks are shared and not owned by the buttons, so a button added here also needs a place
    // in the destructor's list.
    cal.profileSaveAsButton.setLookAndFeel (&saveLook);
    cal.guidedSetupButton.setLookAndFeel (&saveLook);
    cal.profileScanButton.setLookAndFeel (&scanLook);
    cal.resetButton.setLookAndFeel (&resetLook);
    cal.calProfileDeleteButton.setLookAndFeel (&resetLook);

    addItems (trig.identitySpeedBox, { "Fastest - may jump a frame", "Balanced", "Accurate - waits when unsure" });
    addItems (trig.triggerKindBox, { "Auto", "Kick", "Snare", "Hi-hat", "Click", "Reject" });
    // The note number doubles as the item id, so the selected id is the MIDI note without
    // conversion. This works because the range starts at 24 and never reaches 0.
    for (int note = 24; note <= 84; ++note)
        trig.triggerNoteBox.addItem (voiceNoteName (note) + "   " + juce::String (note), note);
    trig.captureButton.getProperties().set ("vsGlyph", true);
    for (auto* c : std::initializer_list<juce::Component*> { &trig.triggersActiveToggle, &trig.identitySpeedBox,
                                                             &trig.deleteTriggerButton, &trig.triggerNameEditor,
                                                             &trig.trigInputHeaderLabel, &trig.captureButton, &trig.guardKnob,
                                                             &trig.triggerKindBox, &trig.trigOutputHeaderLabel,
                                                             &trig.triggerNoteBox, &trig.triggerSampleButton,
                                                             &trig.velocityFromHitToggle, &trig.cutSelfToggle,
                                                             &trig.saveKitButton, &trig.loadKitButton, &trig.kitNameLabel,
                                                             &trig.addTriggerButton })
        add (*c);

    addItems (out.pitchOutputBox, { "MPE - bends and curves", "Plain notes - no bends" });
    addItems (out.velocitySourceBox, { "Loudness", "Attack speed", "Blend of both" });
    fillSwitchTiming (out.switchTimingBox);
    addItems (out.printDetailBox, { "Smooth - 33/s", "Normal - 67/s", "Hard attacks - 125/s", "Everything - 250/s" });
    for (auto* c : std::initializer_list<juce::Component*> { &out.fourteenBitCcToggle, &out.octaveLabel, &out.semitonesLabel,
                                                             &out.octaveSlider, &out.semitoneSlider, &out.monitorLabel,
                                                             &out.recordLabel, &out.liveTraceToggle, &out.polishPrintedToggle,
                                                             &out.spectrogramOverlayToggle, &out.printDetailLabel,
                                                             &out.printDetailBox, &out.outNotesLabel, &out.switchAtLabel,
                                                             &out.timingLabel, &out.velocityLabel, &out.pitchOutputBox,
                                                             &out.switchAtSlider, &out.legatoSwitchesToggle,
                                                             &out.switchTimingBox, &out.velocitySourceBox,
                                                             &out.standardMidiNotesToggle })
        add (*c);
    for (auto& t : out.monitorToggles)
        add (t);
    for (auto& t : out.recordToggles)
        add (t);
    // One pass for the plain sliders, including the send slider from the routes group. The
    // VoiceKnob controls are left out, as they keep their own style.
    for (auto* s : { &out.octaveSlider, &out.semitoneSlider, &out.switchAtSlider, &routes.routeSendSlider })
        s->setSliderStyle (juce::Slider::LinearHorizontal);

    for (size_t i = 0; i < plainCaptionLabels.size(); ++i)
    {
        plainCaptionLabels[i].setText (plainCaptionTexts[i], juce::dontSendNotification);
        add (plainCaptionLabels[i]);
    }

    // Header, source strip and card view buttons.
    frame.panelPresetBox.setTextWhenNothingSelected ("Preset...");
    frame.inputDeviceButton.setTooltip ("Click to change the input device / mic");
    // Ids 1 to 8 stand for bus indices 0 to 7; subtract 1 when reading the selection.
    for (int b = 0; b < 8; ++b)
        frame.voiceBusBox.addItem ("Bus " + juce::String::charToString (voiceBusLetterFor (b)), b + 1);
    frame.filePlayButton.setTooltip ("Play/pause the file through the chain. Middle-drag on the waveform scrubs.");
    frame.fileMonitorButton.setGlyph (GlyphButton::speaker);
    for (auto* c : std::initializer_list<juce::Component*> { &frame.panelPresetBox, &frame.panelPresetSaveButton,
                                                             &frame.sourceMicButton, &frame.sourceFileButton,
                                                             &frame.inputDeviceButton, &frame.voiceBusBox,
                                                             &frame.filePlayButton, &frame.fileMonitorButton,
                                                             &frame.fileNameLabel, &frame.audioWaveButton,
                                                             &frame.audioFreqButton, &frame.pitchRollButton,
                                                             &frame.pitchWheelButton, &frame.vowelMapCard,
                                                             &frame.livePreviewToggle, &frame.recordOnPlayToggle,
                                                             &frame.previewDuringPlaybackToggle, &frame.latencyTestButton,
                                                             &frame.takeRow, &frame.takeTrashButton,
                                                             &frame.printToNotesButton })
        add (*c);
    // These seven belong to the frame and not to a tab. applyTabVisibility does not touch them, so
    // without this line the hidden state from add() would last.
    for (auto* c : std::initializer_list<juce::Component*> { &frame.panelPresetBox, &frame.panelPresetSaveButton,
                                                             &frame.audioWaveButton, &frame.audioFreqButton,
                                                             &frame.pitchRollButton, &frame.pitchWheelButton,
                                                             &frame.vowelMapCard })
        c->setVisible (true);
}

// The two foot labels skip add(), so they start visible and enabled. calStatusLabel is
// nevertheless hidden as soon as the constructor opens the first tab.
void VoiceSettingsComponent::buildFoot()
{
    frame.hintLabel.setFont (makeSairaRegularFont (10.5f));
    // A long hint is squeezed to as little as half its width before it is cut short.
    frame.hintLabel.setMinimumHorizontalScale (0.5f);
    frame.hintLabel.setJustificationType (juce::Justification::centredLeft);
    frame.hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xff64748b));
    frame.calStatusLabel.setFont (makeSairaRegularFont (11.0f));
    frame.calStatusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff94a3b8));
    addAndMakeVisible (frame.calStatusLabel);
    addAndMakeVisible (frame.hintLabel);
}

// ---- tabs ---------------------------------------------------------------------------------

void VoiceSettingsComponent::setVoiceTab (int index)
{
    // Out-of-range indices go to the nearest tab: -1 opens CAL and 99 opens OUT.
    currentTab = juce::jlimit (0, numVoiceTabs - 1, index);
    for (int i = 0; i < numVoiceTabs; ++i)
    {
        auto& b = tabButtons[static_cast<size_t> (i)];
        // Changing a property does not redraw a component, hence the repaint at the end of the
        // loop.
        b.getProperties().set ("vsTabOn", i == currentTab);
        b.setColour (juce::TextButton::textColourOffId, juce::Colour (i == currentTab ? 0xffffffff : 0xff8b97a8));
        b.repaint();
    }

    // Comes before the blocks below because they correct its result, hiding the controls its lists
    // leave out and narrowing the route details to one route.
    applyTabVisibility (currentTab);

    // Leaving TRIG disarms capture, so a sound made on another tab is not taken as a trigger.
    if (currentTab != tabTrig)
        captureArmed = false;
    // Leaving CAL drops the recording in progress, with -1 meaning none, and ends the vowel pass.
    // The tracker stops only if the panel had started it, so a tracker the user runs carries on.
    if (currentTab != tabCal)
    {
        recordingCard = recordingStep = -1;
        vowelPassOn = false;
        if (trackerStartedByPanel)
        {
            trackerStartedByPanel = false;
            host.setVoiceTrackerActive (false);
        }
    }
    // These two are missing from applyTabVisibility's lists, so this is where they go away.
    // Emptying the bounds also leaves no old position behind.
    if (currentTab != tabInput)
    {
        input.inputStatusLabel.setVisible (false);
        input.inputStatusLabel.setBounds ({});
        input.fixGainButton.setVisible (false);
        input.fixGainButton.setBounds ({});
    }
    // Cancels a pending learn, then hides the controls that are indexed by row. applyTabVisibility
    // handles only the route controls indexed by kind, so without this loop the row controls would
    // stay over the next page.
    if (currentTab != tabRoutes)
    {
        learnRoute = -1;
        for (int i = 0; i < numRouteKinds; ++i)
        {
            routes.routeSourceBoxes[static_cast<size_t> (i)].setVisible (false);
            routes.routePrintDetailBoxes[static_cast<size_t> (i)].setVisible (false);
            routes.routeLearnButtons[static_cast<size_t> (i)].setVisible (false);
        }
        routes.addRouteButton.setVisible (false);
        routes.printRateBox.setVisible (false);
    }
    out.standardMidiNotesToggle.setVisible (false);
    // Needs applyTabVisibility to have run, because that shows the curve pads and knobs of all
    // routes at once; this keeps only the selected route's.
    if (currentTab == tabRoutes)
        updateRouteDetailVisibility();
    if (currentTab == tabTrig && isTriggersActive() && pageHooks.refreshTriggerSampleButton)
        pageHooks.refreshTriggerSampleButton();

    // A tab change leaves the panel's size as it was, so JUCE would not call resized() by itself,
    // and the new tab's controls would keep old bounds.
    resized();
    repaint();
}

void VoiceSettingsComponent::applyTabVisibility (int index)
{
    // One call both shows and hides, depending on the condition, so a single pass clears the old
    // tab and opens the new one. A control that is in no list keeps its present state.
    auto show = [] (bool on, std::initializer_list<juce::Component*> list) {
        for (auto* c : list)
            c->setVisible (on);
    };
    show (index == tabCal, { &cal.guidedSetupButton, &cal.calProfileBox, &cal.profileSaveAsButton, &cal.profileScanButton,
                             &cal.resetButton, &cal.calibrateVoiceButton, &cal.calProfileNameEditor,
                             &cal.calProfileDeleteButton });
    // This depends on currentCalCard, and the next call on isTriggersActive(). When either changes
    // while the tab stays open, visibility has to be applied again.
    show (index == tabCal && currentCalCard == 2, { &cal.resetVowelsButton });
    show (index == tabTrig && isTriggersActive(),
          { &cal.triggerClearButton, &trig.triggerNameEditor, &trig.triggerNoteBox, &trig.velocityFromHitToggle,
            &trig.triggerKindBox, &trig.addTriggerButton, &trig.deleteTriggerButton, &trig.captureButton,
            &trig.triggerSampleButton, &trig.saveKitButton, &trig.loadKitButton, &trig.cutSelfToggle,
            &trig.trigInputHeaderLabel, &trig.trigOutputHeaderLabel, &trig.kitNameLabel, &trig.guardKnob });
    show (index == tabTrig, { &trig.triggersActiveToggle, &trig.identitySpeedBox });
    show (index == tabInput, { &input.gainKnob, &input.lowCutKnob, &input.highCutKnob, &input.inputCurvePad,
                               &input.inputCurvePresetBox, &input.gateOnKnob, &input.gateOffKnob, &input.averagingKnob,
                               &input.quietKnob, &input.fullKnob, &input.linkGateOffToggle,
                               &input.anchorQuietToGateToggle, &frame.voiceBusBox });
    show (index == tabTrack, { &track.noteEntryLabel, &track.noteEntryBox, &track.styleLabel, &track.styleBox,
                               &track.clarityKnob, &track.breathKnob, &track.velWindowKnob, &track.splitKnob,
                               &track.releaseKnob, &track.holdThroughConsonantsToggle, &track.voicelessStartsNotesToggle });
    show (index == tabTune, { &tune.keyLabel, &tune.keyRootBox, &tune.keyScaleBox, &tune.tunePresetLabel, &tune.tunePresetBox,
                              &tune.detectKeyButton, &tune.tuneBindLabel, &tune.tuneBindBox, &tune.tuneBindLearnButton,
                              &tune.pitchSmoothKnob, &tune.autoTuneKnob, &tune.retuneKnob, &tune.flexKnob,
                              &tune.humanizeKnob, &tune.rangeLowKnob, &tune.rangeHighKnob, &tune.keepNotesInKeyToggle });
    // Turns on the controls of all routes for the moment; setVoiceTab follows with
    // updateRouteDetailVisibility. Calling this function alone on ROUTES would leave all the curve
    // pads showing together.
    for (int k = 0; k < numRouteKinds; ++k)
    {
        const auto i = static_cast<size_t> (k);
        show (index == tabRoutes, { &routes.routeToggles[i], &routes.routeCcBoxes[i], &routes.routeSmoothLabels[i],
                                    &routes.routeSmoothKnobs[i], &routes.routeCurvePads[i] });
    }
    show (index == tabRoutes, { &routes.noiseInvertToggle, &routes.vowelSnapKnob, &routes.vowelLockKnob,
                                &routes.vowelSnapLabel, &routes.vowelLockLabel, &routes.addRouteButton, &routes.dynamicsKnob });
    show (index == tabOut, { &out.fourteenBitCcToggle, &out.octaveLabel, &out.octaveSlider, &out.semitonesLabel,
                             &out.semitoneSlider, &out.monitorLabel, &out.recordLabel, &out.liveTraceToggle,
                             &out.polishPrintedToggle, &out.spectrogramOverlayToggle, &out.printDetailLabel,
                             &out.printDetailBox, &out.outNotesLabel, &out.switchAtLabel, &out.timingLabel,
                             &out.velocityLabel, &out.pitchOutputBox, &out.switchAtSlider, &out.legatoSwitchesToggle,
                             &out.switchTimingBox, &out.velocitySourceBox });
    for (size_t i = 0; i < 3; ++i)
        show (index == tabOut, { &out.monitorToggles[i], &out.recordToggles[i] });

    // Hidden on every tab, as are the plain captions below, whatever index is passed.
    show (false, { &frame.calStatusLabel });
    for (auto& l : plainCaptionLabels)
        l.setVisible (false);
}

void VoiceSettingsComponent::updateRouteDetailVisibility()
{
    const auto& order = host.getVoicePanelState().routeSlots;
    // A selection that is no longer among the slots moves to the first one: with slots 2 and 5 and
    // route 7 selected, route 2 becomes selected. With no slots the selection is kept and the
    // details are hidden.
    if (! order.empty() && std::find (order.begin(), order.end(), selectedRoute) == order.end())
        selectedRoute = order.front();
    const bool on = currentTab == tabRoutes && ! order.empty();
    for (int k = 0; k < numRouteKinds; ++k)
    {
        const auto i = static_cast<size_t> (k);
        routes.routeCurvePads[i].setVisible (on && k == selectedRoute);
        routes.routeSmoothKnobs[i].setVisible (on && k == selectedRoute);
        // The knob carries its own SMOOTH or DECAY caption, so its label stays hidden; the vowel
        // labels below are treated the same way.
        routes.routeSmoothLabels[i].setVisible (false);
    }
    // Extra controls depend on the selected kind: DYNAMICS for loudness, VOWEL and LOCK for jaw or
    // tongue, and the invert switch for noise. The other kinds show just their curve and smoothing
    // knob.
    routes.dynamicsKnob.setVisible (on && selectedRoute == kRouteLoud);
    const bool vowel = on && (selectedRoute == kRouteJaw || selectedRoute == kRouteTongue);
    routes.vowelSnapKnob.setVisible (vowel);
    routes.vowelLockKnob.setVisible (vowel);
    routes.noiseInvertToggle.setVisible (on && selectedRoute == kRouteNoise);
    routes.vowelSnapLabel.setVisible (false);
    routes.vowelLockLabel.setVisible (false);
}

// ---- shared set-up routines ------------------------------------------------------------------

int VoiceSettingsComponent::measureComboWidth (const juce::ComboBox& box, int minimumWidth)
{
    const auto font = makeSairaSemiBoldFont (12.0f);
    int widest = 0;
    // Rounded up so that a part of a pixel never cuts the longest item. A widest text of 71.2
    // becomes 72, and with the extra 28 the result is 100, unless minimumWidth is larger. An empty
    // box gives the larger of minimumWidth and 28.
    for (int i = 0; i < box.getNumItems(); ++i)
        widest = juce::jmax (widest, static_cast<int> (std::ceil (font.getStringWidthFloat (box.getItemText (i)))));
    return juce::jmax (minimumWidth, widest + 28);
}

void VoiceSettingsComponent::setupKnob (juce::Slider& slider, double minimum, double maximum, double step, double value,
                                        const juce::String& suffix, const juce::String& tip)
{
    // The range comes first because a slider limits its value to the range it has at that moment.
    // The value is then set silently, so setting up does not write back to the engine through a
    // handler.
    slider.setRange (minimum, maximum, step);
    slider.setValue (value, juce::dontSendNotification);
    // A VoiceKnob keeps its own look; only plain sliders become horizontal bars with a text box.
    // That box is sized with the scale in force now, so a later scale change does not resize it
    // from here.
    if (dynamic_cast<VoiceKnob*> (&slider) == nullptr)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, sc (74.0f), sc (20.0f));
    }
    slider.setTextValueSuffix (suffix);
    slider.setTooltip (tip);
    // Shows the slider whichever tab is open, so applyTabVisibility has to run afterwards to hide
    // it elsewhere. It does not enable the slider, which buildControls left disabled.
    addAndMakeVisible (slider);
}

void VoiceSettingsComponent::setupLabel (juce::Label& label, const juce::String& text)
{
    // Like setupKnob, this makes its component visible at once and leaves the enabled state alone.
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeSairaSemiBoldFont (13.0f));
    addAndMakeVisible (label);
}

// ---- height requests ------------------------------------------------------------------------

void VoiceSettingsComponent::applyHeightRequest (int height, bool growOnly)
{
    const int current = getHeight();
    // Growing takes effect from the first pixel, while a free request must differ by more than 2,
    // which keeps small rounding differences from resizing the panel again and again. At 850, a
    // request for 852 is ignored and 853 applied; with growOnly, 851 is applied and 849 ignored.
    const bool apply = growOnly ? height > current : std::abs (height - current) > 2;
    if (! apply)
        return;
    // setBounds lays the panel out before it returns, so resized() still sees the previous
    // fitHeight. A request that was turned down above leaves fitHeight unchanged.
    setBounds (getX(), getY(), getWidth(), height);
    layoutState.fitHeight = height;
}

} // namespace tq
