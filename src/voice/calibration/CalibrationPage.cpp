/*
 * Joins a calibration session to the voice settings panel: it wires the panel's controls to
 * session calls, copies session state out to the panel and takes the panel's own edits back in.
 * The panel drives it through hooks, and each tick adopts panel edits, advances the session and
 * then writes the state back, in that order. Remembered copies of the last written steps and vowel
 * hold tell a user's edit from the page's own write. Around this sit the profile list with its
 * save and delete dialogs, the body size field, the control tips and the gathering of layout areas
 * for drawing.
 */
#include "voice/calibration/CalibrationPage.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "platform/SafeFileWrite.h"
#include "ui/ConfirmDialog.h"
#include "voice/calibration/CalibrationTexts.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "model/xml/XmlValues.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// A rectangle without width or height stands for something the layout did not place; the body size
// field and the step meters are left out on that basis.
bool hasSize (juce::Rectangle<int> r) { return r.getWidth() > 0 && r.getHeight() > 0; }
} // namespace

// Reads the leading run of number characters, so "1.2x" counts as 1.2 and "1,5" as 1. Text without
// a number counts as 0 and ends at the lower limit of 0.25, while "9" ends at 4. The finite test
// has to come before the clamp, because NaN would pass through it unchanged; an infinite value
// also becomes 0 and so ends at 0.25, not at 4.
float parseFormantScaleText (const juce::String& text)
{
    const auto t = text.trimStart();
    const auto number = t.initialSectionContainingOnly ("+-0123456789.eE");
    const float v = number.isEmpty() ? 0.0f : xmlvalues::toFloat (xmlvalues::parseDouble (number, xmlvalues::NonFinite::kept));
    return std::clamp (std::isfinite (v) ? v : 0.0f, 0.25f, 4.0f);
}

// A null tip leaves out the TIP line; the other three parts are always written, each on its own
// line.
juce::String rangeTooltipText (const juce::String& description, const juce::String& lowest, const juce::String& highest,
                               const char* tip)
{
    auto text = description + "\nLowest: " + lowest + "\nHighest: " + highest;
    if (tip != nullptr)
        text += "\nTIP: " + juce::String (tip);
    return text;
}

namespace
{
// The editor's profile when it offers one, else the one the panel state keeps.
VoiceProfile& profileOf (VoicePanelHost& host)
{
    auto* p = host.getCalibrationProfile();
    return p != nullptr ? *p : host.getVoicePanelState().voiceProfile;
}
} // namespace

CalibrationPage::CalibrationPage (VoiceSettingsComponent& p, VoicePanelHost& h)
    : session ({ profileOf (h), h.getInputRecorder(), h.getVoiceTracker() }, h.getVoiceCalibration(), *this),
      panel (p),
      host (h)
{
    // The page covers the whole panel, so it lets clicks through to the controls; it also goes in
    // at the back, index 0, so that it paints beneath them. The body size editor is a child of the
    // panel and not of the page, because the page's children get no clicks either.
    setInterceptsMouseClicks (false, false);
    panel.addAndMakeVisible (*this, 0);
    setBounds (panel.getLocalBounds());

    bodySizeEditor.setInputRestrictions (12);
    bodySizeEditor.setJustification (juce::Justification::centred);
    bodySizeEditor.setText (juce::String (host.getVoiceTracker().formantScale.load(), 2), juce::dontSendNotification);
    bodySizeEditor.onReturnKey = [this] { applyFormantScaleText(); };
    bodySizeEditor.onFocusLost = [this] { applyFormantScaleText(); };
    panel.addChildComponent (bodySizeEditor);

    wireButtons();
    installHooks();

    // A panel starts from the profile, in the guided setup while a card is incomplete.
    host.getVoiceTracker().resetRequest.store (true);
    // The cards must be filled from the profile before they are counted below, or a complete
    // profile would still open the guided setup.
    session.syncCalibrationFromProfile();
    if (session.countCompleteCards() < 3)
    {
        // Sets the state directly instead of calling toggleGuidedSetup, so the button's caption
        // has to be changed here as well.
        session.state.guided = true;
        setGuidedCaption ("EXIT");
    }
    rebuildCalibrationList();
    installControlTips();
    // Gives tick its starting point, so that leaving the calibration tab is noticed even when it
    // happens before the first tick.
    lastTab = panel.getCurrentTab();
    reselectTab();
}

CalibrationPage::~CalibrationPage()
{
    // Only the engine: the panel's children may already be going.
    session.leaveCalibration();
    // The hooks capture this and the panel may outlive the page, so each one set in installHooks
    // is emptied here. A hook added there needs its line here too.
    panel.tickHooks.calibrationCapture = nullptr;
    panel.tickHooks.calibrationHandOver = nullptr;
    panel.pageHooks.toggleCalibrationStep = nullptr;
    panel.pageHooks.describeVowelPoint = nullptr;
    panel.pageHooks.refreshCalibrationStepButtons = nullptr;
}

// ---- wiring --------------------------------------------------------------------------------

void CalibrationPage::wireButtons()
{
    auto& cal = panel.cal;
    for (int i = 0; i < numCalSteps; ++i)
    {
        auto& rec = cal.calStepButtons[static_cast<size_t> (i)];
        auto& redo = cal.calRedoButtons[static_cast<size_t> (i)];
        rec.getProperties().set ("vsGlyph", true);
        rec.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0f0f14));
        rec.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffef4444));
        // Only the step number is passed on, captured by value so that each button keeps its own.
        // The card comes from the session's state, which is why the toggleCalibrationStep hook
        // sets currentCard before it makes this same call.
        rec.onClick = [this, i] { session.toggleCalibrationTake (i); };
        redo.setTooltip ("Throw this take away and record it again.");
        redo.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff87171));
        redo.onClick = [this, i] { session.redoStep (i); };
    }
    cal.resetButton.setTooltip ("Clear every measurement and start over, exactly as this tab looks the first time it is "
                                "opened. Your SAVED profiles are not touched - they stay in the folder and in the list, so "
                                "pick one to come back.");
    cal.resetButton.onClick = [this] { session.clearCalibration(); };
    cal.resetVowelsButton.setTooltip ("Wipe all ten vowel takes and their measurements - a completely fresh vowel pass. "
                                      "Nothing else is touched.");
    cal.resetVowelsButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff7f1d1d));
    cal.resetVowelsButton.onClick = [this] { session.resetAllVowels(); };
    cal.guidedSetupButton.setTooltip ("Walks the three measurements in order, one step at a time. Every take applies "
                                      "itself; nothing else to decide until it is done.");
    cal.guidedSetupButton.onClick = [this] { session.toggleGuidedSetup(); };
    cal.calibrateVoiceButton.setTooltip (
        "Measures YOUR voice instead of a population average: room noise floor, a comfortable-loud level, then OO OH AH "
        "EH EE held three times each. The jaw/tongue axes are then scaled to the range you actually sing, and the "
        "brightness->F2 curve that carries every dark vowel is fitted to you. Takes under a minute.");
    cal.calibrateVoiceButton.onClick = [this] { session.toggleEngineCalibration(); };
    cal.calProfileBox.setTooltip ("Whose voice the jaw/tongue axes are scaled to. Factory entries are published population "
                                  "averages - a reasonable start, and a sanity reference. Calibrating measures YOUR mouth, "
                                  "which is always better.");
    // Ids from 100 upwards are positions in calProfileNames, so the session must get the very list
    // the box was filled from; rebuildCalibrationList renews both together.
    cal.calProfileBox.onChange = [this] { session.chooseProfile (panel.cal.calProfileBox.getSelectedId(), calProfileNames); };
    cal.profileSaveAsButton.setTooltip ("Save this calibration, choosing the name in the profiles folder - keep the name to "
                                        "overwrite, type a new one to add. Profiles are ordinary files; rename or delete "
                                        "them there, then SCAN.");
    cal.profileSaveAsButton.onClick = [this] { saveProfileAs(); };
    cal.profileScanButton.setTooltip ("Re-read the profiles folder. Use after adding, renaming or deleting files there yourself.");
    // A scan needs nothing of its own: profileChanged rebuilds the list, and that reads the folder
    // again.
    cal.profileScanButton.onClick = [this] { profileChanged(); };
    cal.calProfileNameEditor.setFont (makeSairaSemiBoldFont (12.0f));
    cal.calProfileNameEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffcbd5e1));
    cal.calProfileNameEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff22c55e));
    cal.calProfileNameEditor.setIndents (6, 3);
    cal.calProfileNameEditor.setTextToShowWhenEmpty ("profile name", juce::Colour (0xff64748b));
    cal.calProfileNameEditor.setTooltip ("Name to save the current profile under.");
    cal.calProfileNameEditor.onReturnKey = [this] { saveProfileAs(); };
    cal.calProfileDeleteButton.setTooltip ("Delete the selected profile from your library.");
    cal.calProfileDeleteButton.onClick = [this] { askToDeleteChosenProfile(); };

    panel.input.fixGainButton.setTooltip ("Lower the input gain by the recommended amount.");
    panel.input.fixGainButton.onClick = [this] { fixGain(); };

    auto& f = panel.frame;
    // Builds one half of a two-button choice. A click stores this half's value in the view flag,
    // lights its own button and puts out the other, without notifications. Each pair is wired by
    // two calls with the buttons swapped and the opposite value. The handlers keep references to
    // the buttons and the flag, so only objects that live as long as the buttons may be passed in.
    const auto radio = [this] (juce::TextButton& on, juce::TextButton& off, bool& view, bool value) {
        on.onClick = [this, &on, &off, &view, value] {
            view = value;
            on.setToggleState (true, juce::dontSendNotification);
            off.setToggleState (false, juce::dontSendNotification);
            panel.repaint();
        };
    };
    const char* audioTip = "What the AUDIO card shows: the waveform, or the frequency spectrum with your filters shaded on it.";
    const char* pitchTip = "What the PITCH card shows: the roll, which is how pitch moves over TIME, or the wheel, which is "
                           "where you are in the octave right now and how far off the note.";
    for (auto* b : { &f.audioWaveButton, &f.audioFreqButton })
        b->setTooltip (audioTip);
    for (auto* b : { &f.pitchRollButton, &f.pitchWheelButton })
        b->setTooltip (pitchTip);
    radio (f.audioWaveButton, f.audioFreqButton, panel.display.showSpectrum, false);
    radio (f.audioFreqButton, f.audioWaveButton, panel.display.showSpectrum, true);
    radio (f.pitchRollButton, f.pitchWheelButton, panel.display.showPitchDial, false);
    radio (f.pitchWheelButton, f.pitchRollButton, panel.display.showPitchDial, true);
    // The handlers run only on clicks, so the starting look is taken from the flags; a panel that
    // already shows the spectrum lights the frequency button.
    f.audioWaveButton.setToggleState (! panel.display.showSpectrum, juce::dontSendNotification);
    f.audioFreqButton.setToggleState (panel.display.showSpectrum, juce::dontSendNotification);
    f.pitchRollButton.setToggleState (! panel.display.showPitchDial, juce::dontSendNotification);
    f.pitchWheelButton.setToggleState (panel.display.showPitchDial, juce::dontSendNotification);

    // The delete button is left out of this list because refreshDeleteButton decides whether it is
    // enabled. The element type is spelled out because the controls are of different classes and
    // only share the Component base.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &cal.resetButton, &cal.resetVowelsButton, &cal.guidedSetupButton, &cal.calibrateVoiceButton, &cal.calProfileBox,
             &cal.profileSaveAsButton, &cal.profileScanButton, &cal.calProfileNameEditor, &panel.input.fixGainButton, &f.audioWaveButton,
             &f.audioFreqButton, &f.pitchRollButton, &f.pitchWheelButton })
        c->setEnabled (true);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &cal.profileSaveAsButton, &cal.profileScanButton,
                                                                        &cal.resetButton, &cal.calibrateVoiceButton,
                                                                        &cal.calProfileDeleteButton,
                                                                        &cal.guidedSetupButton, &cal.resetVowelsButton })
        c->setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void CalibrationPage::installHooks()
{
    panel.tickHooks.calibrationHandOver = [this] { session.takeEngineCalibrationResult(); };
    panel.tickHooks.calibrationCapture = [this] { return tick(); };
    // While nothing is recording, a click moves the session to the clicked card and toggles the
    // step there. During a take the card stays as it is, so a click on another card does nothing:
    // with card 0 current, a click on card 1 fails the comparison. A card number beyond 2 is
    // clamped and then fails it in the same way.
    panel.pageHooks.toggleCalibrationStep = [this] (int card, int step) {
        adoptPanelEdits();
        if (! session.state.isRecording())
            session.state.currentCard = std::clamp (card, 0, 2);
        if (session.state.currentCard == card)
            session.toggleCalibrationTake (step);
    };
    // A hold that has not been captured answers with empty text. The clamp keeps the lookup inside
    // the array for numbers out of range.
    panel.pageHooks.describeVowelPoint = [this] (int hold) {
        const auto& h = session.state.holds[static_cast<size_t> (std::clamp (hold, 0, numVowelHolds - 1))];
        return h.captured ? session.describeVowelPoint (hold) : juce::String();
    };
    // The order matters: writing the session's state first would overwrite a card, step or vowel
    // the user has just picked in the panel, before it was adopted.
    panel.pageHooks.refreshCalibrationStepButtons = [this] {
        adoptPanelEdits();
        syncToPanel();
        refreshCalibrationStepButtons();
    };
}

// Takes over what the panel changed by itself since the last syncToPanel. A value counts as an
// edit only when it differs from what was last written or from the session's own, and each is
// clamped before use. The written copies are renewed in syncToPanel alone, so a second call before
// that adopts the same edit again with the same outcome.
void CalibrationPage::adoptPanelEdits()
{
    auto& s = session.state;
    // During a take on card 0 or 1 nothing is adopted. A vowel take, on card 2, goes on, but the
    // checks below then let through only a change of vowel hold, so the card and step under a
    // running take stay put.
    if (s.isRecording() && s.recordingCard != 2)
        return;
    // -1 is a valid value here and means that no card is current, so the lower limit is -1 and not
    // 0.
    if (! s.isRecording() && panel.currentCalCard != s.currentCard)
        s.currentCard = std::clamp (panel.currentCalCard, -1, 2);
    for (int c = 0; c < numCalibrationCards; ++c)
    {
        const auto ci = static_cast<size_t> (c);
        // If 0 was written and the panel now holds 2, the user chose step 2. A value past the
        // card's end falls back to its last step: 5 on a card with three steps becomes 2.
        if (! s.isRecording() && panel.display.calCardStep[ci] != writtenStep[ci])
            s.activeStep[ci] = std::clamp (panel.display.calCardStep[ci], 0, calibrationCardInfo (c).steps - 1);
    }
    if (panel.selectedVowelHold >= 0 && panel.selectedVowelHold != writtenHold)
    {
        // Arming another hold also cancels the running breath countdown and replaces the status
        // text, both of which belonged to the previous hold.
        s.armedHold = std::clamp (panel.selectedVowelHold, 0, numVowelHolds - 1);
        s.breathCountdown = 0;
        const auto& h = s.holds[static_cast<size_t> (s.armedHold)];
        s.takes[2][0].text = h.captured ? session.describeVowelPoint (s.armedHold) : juce::String();
    }
}

// The panel calls this through the calibrationCapture hook and gets the session's own answer back.
// Panel edits are adopted before the session advances, so a step or vowel picked since the last
// tick is already in force for this one.
bool CalibrationPage::tick()
{
    const int tab = panel.getCurrentTab();
    // Compares with the tab seen at the last tick, so the session is told once per departure and
    // not on each tick spent on another tab.
    if (tab != VoiceSettingsComponent::tabCal && lastTab == VoiceSettingsComponent::tabCal)
        session.leaveCalibration();
    lastTab = tab;
    adoptPanelEdits();
    const bool wasRecording = session.state.isRecording();
    const bool ended = session.tick (panel.display.meterLevel);
    syncToPanel();
    // The state from before the tick is included so that the tick which ends a take still
    // repaints; otherwise the last recording picture would stay on screen.
    if (wasRecording || session.state.isRecording())
        repaint();
    return ended;
}

// ---- the panel side ------------------------------------------------------------------------

bool CalibrationPage::isGainKnobEnabled() const { return ! host.getInputRecorder().autoGain.load(); }

// Reads the recorder's gain and not the knob's position, so the recorder's value is the one that
// counts should the two differ.
float CalibrationPage::getGainKnobValue() const { return host.getInputRecorder().gainDb.load(); }

// Stores the gain in the recorder first and then moves the knob with a synchronous notification,
// so the knob's listeners find the new gain in place and have run before this returns.
void CalibrationPage::setGainKnobValue (float db)
{
    host.getInputRecorder().gainDb.store (db);
    panel.input.gainKnob.setValue (db, juce::sendNotificationSync);
}

// Moves the knob without telling its listeners and leaves the recorder's gain alone; use
// setGainKnobValue to change the gain itself.
void CalibrationPage::showGainKnobQuietly (float db) { panel.input.gainKnob.setValue (db, juce::dontSendNotification); }

bool CalibrationPage::isGateLinked() const { return panel.input.linkGateOffToggle.getToggleState(); }

bool CalibrationPage::isQuietAnchored() const { return panel.input.anchorQuietToGateToggle.getToggleState(); }

// Display only: the four knobs move without notifications and nothing is stored here, so their
// handlers do not take the shown values for user edits.
void CalibrationPage::showLevelKnobs (float onDb, float offDb, float quietDb, float fullDb)
{
    panel.input.gateOnKnob.setValue (onDb, juce::dontSendNotification);
    panel.input.gateOffKnob.setValue (offDb, juce::dontSendNotification);
    panel.input.quietKnob.setValue (quietDb, juce::dontSendNotification);
    panel.input.fullKnob.setValue (fullDb, juce::dontSendNotification);
}

void CalibrationPage::showHeaderTip (const juce::String& title, const juce::String& text) { host.showHeaderTip (title, text); }

bool CalibrationPage::isVoiceTrackerActive() const { return host.isVoiceTrackerActive(); }

void CalibrationPage::setVoiceTrackerActive (bool on) { host.setVoiceTrackerActive (on); }

void CalibrationPage::ensureMonitoring() { panel.ensureMonitoring(); }

// The session's state goes to the panel first, so that the tab selection and layout work from the
// current card. The step buttons come after resized, because the refresh empties the bounds of
// hidden buttons and a later layout could place them again.
void CalibrationPage::reselectTab()
{
    syncToPanel();
    panel.setVoiceTab (panel.getCurrentTab());
    panel.resized();
    refreshCalibrationStepButtons();
    panel.repaint();
}

// Follows the same order as reselectTab but leaves the tab alone, for changes that need only a new
// layout and picture.
void CalibrationPage::calibrationChanged()
{
    syncToPanel();
    panel.resized();
    refreshCalibrationStepButtons();
    panel.repaint();
}

// The list is rebuilt first because the selected entry and the name field are both derived from
// the profile's name; the status and layout then follow from the new state.
void CalibrationPage::profileChanged()
{
    rebuildCalibrationList();
    panel.refreshCalibrationStatus();
    calibrationChanged();
}

void CalibrationPage::setGuidedCaption (const juce::String& caption)
{
    // An unchanged caption is left alone, so repeated calls cause no repaint.
    auto& b = panel.cal.guidedSetupButton;
    if (b.getButtonText() != caption)
    {
        b.setButtonText (caption);
        b.repaint();
    }
}

// Worked out anew on each call from the input source, the device and the bus. syncToPanel uses its
// text and paintInput the whole advice, so both follow the same rules.
LatencyAdvice CalibrationPage::currentAdvice() const
{
    return describeLatencyAdvice (host.getInputRecorder().isSourceFile(), host.isStandaloneProgram(), host.getInputDeviceFacts(),
                                  panel.display.feed.busWriterLive, host.getVoiceBusIndex());
}

// Overwrites the panel's copies with the session's state. Where the panel may hold an edit of its
// own, adoptPanelEdits has to run first, as tick and the refresh hook do, or that edit is lost.
void CalibrationPage::syncToPanel()
{
    const auto& s = session.state;
    auto& d = panel.display;
    panel.currentCalCard = s.currentCard;
    panel.recordingCard = s.recordingCard;
    panel.recordingStep = s.recordingStep;
    panel.vowelPassOn = s.vowelPass;
    d.guidedSetupRunning = s.guided;
    d.latencyAdviceText = currentAdvice().text;
    for (int c = 0; c < numCalibrationCards; ++c)
    {
        d.calCardProgress[static_cast<size_t> (c)] = session.getCalibrationProgress (c);
        d.calCardStep[static_cast<size_t> (c)] = s.activeStep[static_cast<size_t> (c)];
    }
    // With no current card the index is -1; testing it first keeps it away from the array, and the
    // steps then show as not recorded.
    for (int i = 0; i < numCalibrationSteps; ++i)
        d.calStepRecorded[static_cast<size_t> (i)] = s.currentCard >= 0 && s.takes[static_cast<size_t> (s.currentCard)][static_cast<size_t> (i)].done;
    d.profileHasAllVowels = session.profile().hasAllVowels();
    d.vowelCaptureActive = s.vowelPass;
    // Outside a vowel pass no hold is pending, which -1 expresses; the selected hold further down
    // is the armed one in either case.
    d.pendingVowelHold = s.vowelPass ? s.armedHold : -1;
    // Remembers what was just written. Without this, adoptPanelEdits would compare against old
    // values and take the page's own writes for user edits.
    for (size_t c = 0; c < writtenStep.size(); ++c)
        writtenStep[c] = d.calCardStep[c];
    panel.selectedVowelHold = writtenHold = s.armedHold;
    panel.vowelCaptureActive = s.vowelPass;
    panel.vowelSettleTicks = s.breathCountdown;
    // Only the vowel card shows this status. Its text lives in the first take of card 2, the same
    // place adoptPanelEdits fills when another hold is selected.
    panel.calStatusText = s.currentCard == 2 ? s.takes[2][0].text : juce::String();

    const auto& L = panel.layoutState;
    setBounds (panel.getLocalBounds());
    bodySizeEditor.setBounds (L.bodySizeFieldArea);
    // The editor belongs to the panel and would stay visible by itself, so it is hidden whenever
    // the layout gave its field no area.
    bodySizeEditor.setVisible (hasSize (L.bodySizeFieldArea));
}

// Leaves at most one record button showing, that of the current card's active step, and beside it
// a redo button once that step has a take and nothing is recording. The method sets no bounds for
// a shown button; it keeps those from the panel's layout.
void CalibrationPage::refreshCalibrationStepButtons()
{
    const auto& s = session.state;
    const bool onTab = panel.getCurrentTab() == VoiceSettingsComponent::tabCal;
    const int card = s.currentCard;
    // Without a valid card there are 0 steps and active becomes -1, which matches no button, so
    // the loop hides them all without touching the per-card arrays.
    const int steps = card >= 0 && card < numCalibrationCards ? calibrationCardInfo (card).steps : 0;
    const int active = steps > 0 ? std::clamp (s.activeStep[static_cast<size_t> (card)], 0, steps - 1) : -1;
    const bool anyRecording = s.isRecording();
    for (int i = 0; i < numCalSteps; ++i)
    {
        auto& rec = panel.cal.calStepButtons[static_cast<size_t> (i)];
        auto& redo = panel.cal.calRedoButtons[static_cast<size_t> (i)];
        const bool recording = anyRecording && s.recordingCard == card && s.recordingStep == i;
        const bool done = steps > 0 && i < steps && s.takes[static_cast<size_t> (card)][static_cast<size_t> (i)].done;
        const bool showRec = onTab && steps > 0 && i == active;
        rec.setVisible (showRec);
        if (! showRec)
            rec.setBounds ({});
        // The glyph bytes are UTF-8, and juce::String's plain char constructor expects ASCII,
        // hence fromUTF8.
        rec.setButtonText (juce::String::fromUTF8 (recording ? "\xe2\x96\xa0" : "\xe2\x97\x8f"));
        // During a take only the button of the step being recorded stays enabled: it can stop the
        // take, and no second one can be started beside it.
        rec.setEnabled (! anyRecording || recording);
        rec.setColour (juce::TextButton::buttonColourId, juce::Colour (recording ? 0xffef4444 : 0xff0f0f14));

        const bool showRedo = onTab && i == active && ! anyRecording && done;
        redo.setVisible (showRedo);
        if (! showRedo)
            redo.setBounds ({});
        redo.setEnabled (! anyRecording && done);
        redo.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffef4444).withAlpha (showRedo || done ? 0.16f : 0.05f));
        redo.setColour (juce::TextButton::textColourOffId, juce::Colour (done ? 0xfff87171 : 0xff6b3a3a));
        if (i >= steps)
        {
            rec.setBounds ({});
            redo.setBounds ({});
        }
    }
    // The vowel reset acts on card 2 alone, so it shows and reacts only while that card is open on
    // the calibration tab.
    const bool vowels = onTab && card == 2;
    panel.cal.resetVowelsButton.setVisible (vowels);
    panel.cal.resetVowelsButton.setEnabled (vowels);
    for (int i = 0; i < numCalSteps; ++i)
        panel.cal.calStepButtons[static_cast<size_t> (i)].getProperties().set ("vsGlyph", true);
}

// ---- profile list, body size, tips -----------------------------------------------------------

void CalibrationPage::rebuildCalibrationList()
{
    auto& box = panel.cal.calProfileBox;
    calProfileNames = listVoiceProfiles();
    // Silent here and at setSelectedId below: a notification would run onChange, and rebuilding
    // the list would then choose a profile in the session.
    box.clear (juce::dontSendNotification);
    box.addSectionHeading ("Typical voices");
    // Factory voices take their own number as id, starting from 1 because JUCE keeps 0 for
    // "nothing selected". The library entries start at 100, so the number of factory voices has to
    // stay below that.
    for (int id = 1; id <= numFactoryVoices; ++id)
        box.addItem (factoryVoiceName (id), id);
    if (! calProfileNames.isEmpty())
    {
        box.addSeparator();
        box.addSectionHeading ("Calibrated");
        // The id is the list position plus 100, so the third library profile has id 102;
        // chosenLibraryProfile subtracts the same 100 to find it again.
        for (int i = 0; i < calProfileNames.size(); ++i)
            box.addItem (calProfileNames[i], 100 + i);
    }
    const auto name = session.profile().name;
    // Looks up the profile by name. A library entry wins over a factory voice of the same name;
    // among factory voices the search runs from the last down and stops at the first match. If
    // neither has the name, id stays 0 and the box shows no selection.
    int id = 0;
    const int index = calProfileNames.indexOf (name);
    if (index >= 0)
        id = 100 + index;
    else
        for (int f = numFactoryVoices; f >= 1 && id == 0; --f)
            if (factoryVoiceName (f) == name)
                id = f;
    box.setSelectedId (id, juce::dontSendNotification);
    panel.cal.calProfileNameEditor.setText (name, juce::dontSendNotification);
    refreshDeleteButton();
}

juce::String CalibrationPage::chosenLibraryProfile() const
{
    // A factory voice gives a negative index, id 3 becoming -97, and an empty selection gives
    // -100. Both end in an empty string, which the delete button and the delete question read as
    // "nothing to delete".
    const int index = panel.cal.calProfileBox.getSelectedId() - 100;
    return index >= 0 && index < calProfileNames.size() ? calProfileNames[index] : juce::String();
}

// Factory voices are no files in the library, so the button is enabled only for a library entry.
void CalibrationPage::refreshDeleteButton()
{
    panel.cal.calProfileDeleteButton.setEnabled (chosenLibraryProfile().isNotEmpty());
}

void CalibrationPage::askToDeleteChosenProfile()
{
    const auto name = chosenLibraryProfile();
    if (name.isEmpty())
        return;
    auto question = std::make_unique<ConfirmDialog> ("Delete Profile",
                                                     "Delete \"" + name + "\" from your profiles folder?\nThis cannot be undone.",
                                                     "Delete", true);
    // The question is answered later, when the page may be gone, hence the SafePointer. The name
    // is captured as a copy, so the answer applies to the profile that was asked about even if the
    // selection or the list has changed in the meantime.
    question->onResult = [safe = juce::Component::SafePointer<CalibrationPage> (this), name] (bool confirmed) {
        if (safe == nullptr)
            return;
        // The question answers from its own handler: it is removed now and deleted later.
        dialog::dismissSlot (safe->panel, safe->deleteQuestionSlot);
        if (confirmed)
            safe->deleteChosenProfile (name);
    };
    dialog::showInSlot (panel, deleteQuestionSlot, std::move (question));
}

void CalibrationPage::deleteChosenProfile (const juce::String& name)
{
    if (! deleteVoiceProfile (name))
        host.showHeaderTip ("Could not delete profile", resolveVoiceProfileFile (name).getFullPathName());
    // Runs after a failed delete as well, so the list shows what the folder really holds.
    profileChanged();
}

// Writes the accepted value back to the field, so the user sees what is in force: after "9" the
// field reads 4.00. The text is set without a notification, since this method itself answers the
// editor's events.
void CalibrationPage::applyFormantScaleText()
{
    const float v = parseFormantScaleText (bodySizeEditor.getText());
    host.getVoiceTracker().formantScale.store (v);
    bodySizeEditor.setText (juce::String (v, 2), juce::dontSendNotification);
    panel.repaint();
}

void CalibrationPage::installControlTips()
{
    auto& in = panel.input;
    auto& tr = panel.track;
    auto& tu = panel.tune;
    auto& ro = panel.routes;
    tu.tuneBindLabel.setText ("Bind", juce::dontSendNotification);
    if (in.autoGainToggle.getButtonText() != "Auto-Gain")
    {
        in.autoGainToggle.setButtonText ("Auto-Gain");
        in.autoGainToggle.repaint();
    }
    in.autoGainToggle.setTooltip ("Sets the gain for you, so your loudest moment lands just under clipping.\nOn: level is "
                                  "handled automatically.\nOff: the Gain knob is the only thing setting level.\nTIP: leave "
                                  "it on unless you are matching the level of an earlier take.");
    // One row per control, in the order rangeTooltipText takes its arguments. The tip may be null,
    // as it is for the high cut and flex knobs. SettableTooltipClient is the base through which
    // the loop below sets the tips, whatever kind of control a row names.
    struct Tip
    {
        juce::SettableTooltipClient* control;
        const char* description;
        const char* lowest;
        const char* highest;
        const char* tip;
    };
    const Tip tips[] = {
        { &in.gainKnob, "Boosts the incoming mic signal before anything else sees it.", "no boost, the raw input",
          "very loud, easy to clip", "Aim for the green band on the meter while singing your loudest." },
        { &in.averagingKnob,
          "How long a slice of audio each level reading covers - a TIME, not a threshold. Everything level-driven waits "
          "on it, the note gate included.",
          "reacts instantly, and to every twitch", "smooth, but slow to respond",
          "Leave it at the top for singing. Come down only for percussive work: a plosive is 5-15 ms, so at 21 ms it "
          "arrives smeared into a plateau, and shortening this is the only thing that recovers its shape." },
        { &ro.dynamicsKnob, "How the LOUD source reads level - this route only.", "average - steady, ignores spikes",
          "peaks - snappy, catches accents", "This is the level itself; SMOOTH beside it is a separate lag applied AFTER it." },
        { &in.quietKnob,
          "The quietest singing that counts as 'soft'. Everything level-driven starts here: the LOUD route, note "
          "VELOCITY, channel PRESSURE and NOISE. It does NOT decide whether a note plays - that is the Note Gate, in the "
          "row above.",
          "-72 dB, so even breath registers", "-6 dB, so only your loudest counts",
          "Sing your softest and watch the meter: that level should sit just inside this range, not below it." },
        { &in.fullKnob,
          "The loudest you intend to sing - at this you read 127. Tops the same things Quiet floors: the LOUD route, "
          "VELOCITY and PRESSURE. NOISE is the exception - it keys off Quiet alone. Never starts or stops a note.",
          "-30 dB, so a moderate voice already reaches full", "0 dB, needing your loudest to hit the top",
          "If routes peg at 127 too easily, raise this before touching Gain." },
        { &in.lowCutKnob, "Removes everything below this frequency.", "off, nothing cut", "cuts into the voice itself",
          "80-120 Hz kills rumble and handling noise without thinning you out." },
        { &in.highCutKnob, "Removes everything above this frequency.", "cuts into the voice itself", "off, nothing cut", nullptr },
        { &in.gateOnKnob,
          "How loud you must be before a note STARTS. A threshold - whether there is a note at all. (Loudness Range on "
          "INPUT is a different job: how loud maps to expression once a note exists.)",
          "starts on almost anything, including breath", "only starts on strong singing",
          "Green marker on the meter. Raise this first if stray notes appear between phrases." },
        { &in.gateOffKnob,
          "How quiet you must get before the note STOPS. The other half of the same threshold, so notes do not chatter "
          "at the edge.",
          "notes hang on through quiet passages", "notes cut off quickly",
          "Amber marker on the meter. Keep it below Gate On, or notes stutter as you sustain." },
        { &tr.clarityKnob,
          "How much pitch confidence a frame needs before it can START a note. Guards SUNG onsets; voiceless starts have "
          "their own detector.",
          "eager - breathy and soft onsets get through", "strict - only clean tone starts a note",
          "A threshold, so higher is STRICTER - the same direction as NOTE ON. Holding a note on needs 55% of this." },
        { &tr.breathKnob,
          "How hard breath and air are ignored on a SUNG onset - it raises the clarity a note must reach. Nothing to do "
          "with the voiceless-start checkbox, which never consults it.",
          "breath can start notes", "only clearly-pitched sound starts notes",
          "Raise for a breathy voice or a close mic. In Instant it also sets how long pitch must hold steady; in Smooth "
          "and Melody that part comes from Note Entry instead." },
        { &tr.velWindowKnob, "How long the start of a note is watched to set its velocity.",
          "velocity from the very first instant", "velocity from a fuller look",
          "Longer gives steadier velocities but delays the note slightly." },
        { &tr.splitKnob, "How far you must jump for a new note instead of a bend.", "small moves split into separate notes",
          "even big leaps stay one bending note", "Lower for stepwise melodies, higher for slides and scoops." },
        { &tr.releaseKnob, "How long a note is held after you stop.", "cuts off the moment you stop", "rings on after you stop",
          "Longer smooths over gaps between words." },
        { &tu.pitchSmoothKnob,
          "Removes single-frame dropouts and octave blips without moving the pitch. Not the same as Auto-Tune, which "
          "pulls toward a scale.",
          "off - every wobble and glitch kept", "heaviest - adds about 16 ms of delay",
          "5 removes ~99% of the junk for 5 ms and leaves vibrato untouched." },
        { &tu.autoTuneKnob, "How far notes are pulled toward the nearest scale note.", "no correction, exactly as sung",
          "fully snapped to the scale", "Around halfway keeps the performance but tidies the pitch." },
        { &tu.retuneKnob, "How quickly a note slides to its corrected pitch.", "instant, the hard-tuned effect",
          "slow and gradual, natural", "Fast sounds deliberate; slow sounds like good singing." },
        { &tu.flexKnob, "How much expressive pitch movement survives correction.", "vibrato and scoops flattened out",
          "vibrato and scoops kept intact", nullptr },
        { &tu.humanizeKnob, "Adds small natural pitch drift back after correction.", "perfectly still", "loose and human",
          "A little goes a long way - past halfway starts sounding unsure." },
    };
    for (const auto& t : tips)
        t.control->setTooltip (rangeTooltipText (t.description, t.lowest, t.highest, t.tip));
    // These two are set by hand because their texts have no lowest and highest end, which the
    // table's format would always print.
    panel.out.octaveSlider.setTooltip ("Shifts every note by whole octaves.\nUse when your range sits below the synth patch "
                                       "you are playing.");
    panel.out.semitoneSlider.setTooltip ("Shifts every note by semitones, on top of the octave setting.\nTIP: the two add "
                                         "together - check the total before blaming the tracker.");
}

// ---- SAVE AS and FIX -----------------------------------------------------------------------

juce::String CalibrationPage::proposedProfileName() const
{
    // The typed name comes first, then the profile's own, then one made from the current time.
    // Each is trimmed before the test, so a field holding only spaces counts as empty.
    auto name = panel.cal.calProfileNameEditor.getText().trim();
    if (name.isEmpty())
        name = session.profile().name.trim();
    if (name.isEmpty())
        name = "Voice " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H%M");
    return name;
}

void CalibrationPage::saveProfileAs()
{
    const auto name = proposedProfileName();
    const auto folder = getVoiceProfilesFolder();
    // The chooser is a member because launchAsync returns at once; a local one would be destroyed
    // while its dialog was still open. The suggested file name goes through legalVoiceProfileName,
    // since the typed name may hold characters a file name cannot.
    saveChooser = std::make_unique<tq::ScaledFileChooser> ("Save calibration", folder.getChildFile (legalVoiceProfileName (name) + ".tvc"),
                                                       "*.tvc;*.xml");
    // The callback may come after the page is gone, so it holds a SafePointer and not this.
    juce::Component::SafePointer<CalibrationPage> safe (this);
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe] (const juce::FileChooser& chooser) {
                                  if (safe != nullptr)
                                      safe->onProfileSaveChosen (chooser.getResult());
                              });
}

void CalibrationPage::onProfileSaveChosen (const juce::File& chosen)
{
    // JUCE hands back an empty File when the dialog is cancelled, so this is not treated as an
    // error.
    if (chosen == juce::File())
    {
        host.showHeaderTip ("Not saved", "SAVE at the bottom keeps this calibration as a profile whenever you want.");
        return;
    }
    // Only the name of the chosen file counts. The target is put together again inside the
    // profiles folder with the .tvc ending, so choosing Low.xml in another folder leads to Low.tvc
    // in the profiles folder. The target serves the write check and the messages, while the save
    // itself is given the profile and the name.
    const auto name = chosen.getFileNameWithoutExtension();
    const auto legal = legalVoiceProfileName (name);
    const auto target = getVoiceProfilesFolder().getChildFile (legal.isEmpty() ? name : legal + ".tvc");
    // Asked before the profile is touched, so a refusal can be shown with its reason and needs
    // nothing undone.
    if (const auto refusal = platform::writeRefusal (target); refusal.isNotEmpty())
    {
        host.showHeaderTip ("Could not save profile", target.getFullPathName() + "\n" + refusal);
        return;
    }
    auto& profile = session.profile();
    // Kept so that a failed save can put the old name back. The name field and the list selection
    // are derived from it, and a leftover new name would point to a profile that was not saved.
    const auto previous = profile.name;
    if (saveVoiceProfileAs (profile, name))
    {
        profileChanged();
        host.showHeaderTip ("Profile saved", profile.name);
        return;
    }
    profile.name = previous;
    host.showHeaderTip ("Could not save profile", target.getFullPathName());
}

void CalibrationPage::fixGain()
{
    auto& d = panel.display;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // advice.
    if (! (d.gainAdviceDb > 0.0f))
        return;
    // The advice is the amount to take off: a gain of 12 dB with 4.5 dB of advice becomes 7.5 dB.
    // The count is cleared before the layout and repaint, so both already see it as 0.
    setGainKnobValue (getGainKnobValue() - d.gainAdviceDb);
    d.gainAdviceCount = 0;
    panel.resized();
    panel.repaint();
}

// ---- drawing and clicks ----------------------------------------------------------------------

CalibrationPaintInput CalibrationPage::paintInput() const
{
    // Collects in one value what the drawing functions need from the panel, so they work from this
    // and the session and need not know the panel's layout.
    const auto& L = panel.layoutState;
    CalibrationPaintInput in;
    in.scale = panel.getUiScale();
    in.accent = getTheme().getAccentColour();
    in.hoveredCard = panel.mouseState.hoveredCalCard;
    in.inputLevel = panel.display.meterLevel;
    in.advice = currentAdvice();
    in.guidedLine = L.guidedStatusArea;
    in.adviceLine = L.latencyAdviceArea;
    in.vowelGrid = L.calVowelRowArea;
    in.cardHeaders = L.calCardHeaderAreas;
    in.stepRows = L.calStepRowAreas;
    in.statuses = L.calStepValueAreas;
    for (int s = 0; s < numCalibrationSteps; ++s)
    {
        const auto strip = L.calStepHitAreas[static_cast<size_t> (s)];
        const auto status = L.calStepValueAreas[static_cast<size_t> (s)];
        // A step without a strip or a status area keeps its default, empty meter.
        if (! hasSize (strip) || ! hasSize (status))
            continue;
        // The meter fills the strip between a margin of 30 + 8 scaled units on the left and 6
        // before the status. At a scale of 1, a strip at x = 10 and a status at x = 200 give 48 to
        // 194, a width of 146. In a narrow panel right can fall below left, and the width is then
        // held at 0.
        const int left = strip.getX() + panel.sc (30.0f) + panel.sc (8.0f), right = status.getX() - panel.sc (6.0f);
        in.meters[static_cast<size_t> (s)] = { left, strip.getY(), std::max (0, right - left), strip.getHeight() };
    }
    return in;
}

void CalibrationPage::paint (juce::Graphics& g)
{
    if (panel.getCurrentTab() != VoiceSettingsComponent::tabCal)
    {
        // The areas from the last drawing are dropped on other tabs, so the panel is not left with
        // vowel rectangles that are no longer on screen.
        panel.vowelHoldAreas = {};
        return;
    }
    // A paint can come between two ticks, so edits are adopted here too and the picture shows the
    // step or vowel just picked.
    adoptPanelEdits();
    const auto in = paintInput();
    paintGuidedSetup (g, session, in);
    paintVowelGrid (g, session, in, vowelHitRects);
    // The panel gets the rectangles that drawing the grid has just filled in, so its areas match
    // the picture and are renewed with each paint.
    panel.vowelHoldAreas = vowelHitRects;
}

} // namespace tq
