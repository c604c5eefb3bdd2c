/*
 * Runs the trigger tab: it connects the panel's controls and hooks to the pad list, the voice
 * tracker and the sample slots. A control's handler changes the selected pad and then calls
 * rebuildTriggerBank, which publishes the list to the tracker. In the other direction, periodic
 * hooks poll the tracker for taught hits, fires, guard measurements and diagnoses. Samples are
 * decoded on a background pool and installed on the message thread, where pendingSample decides
 * whether a result is still wanted. The shared alive flag stops late callbacks from touching a
 * destroyed page.
 */
#include "voice/triggers/TriggersPage.h"

#include "app/UiStyle.h"
#include "platform/SafeFileWrite.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "voice/capture/InputRecorder.h"
#include "voice/capture/RecorderCurves.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoiceFileChoosers.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/triggers/TriggerBankBuilder.h"
#include "voice/triggers/TriggerKit.h"
#include "voice/triggers/TriggerModel.h"
#include "voice/triggers/TriggerReadouts.h"

#include <cmath>

namespace tq
{
namespace
{
constexpr const char* kSampleButtonEmpty = "SMP - drop or click to load";

// Closes the gap a deleted pad leaves, so that sample slots keep matching pad indices. With from =
// 2 the deleted sample is swapped up to slot 7 and then out into `last`, leaving slot 7 empty, and
// bits 2 to 7 (0xFC) are flagged because each of those slots changed its content.
void shiftSlotsDown (TriggerPads& pads, int from)
{
    // Declared outside the locked scope so that the removed sample's memory is freed after the
    // spin lock is released; freeing under the lock would make others spin for longer.
    juce::AudioBuffer<float> last;
    {
        const juce::SpinLock::ScopedLockType hold (pads.lock);
        for (int s = from; s < 7; ++s)
            std::swap (pads.samples[static_cast<size_t> (s)], pads.samples[static_cast<size_t> (s + 1)]);
        std::swap (pads.samples[7], last);
        std::uint32_t bits = 0;
        for (int s = from; s < 8; ++s)
            bits |= 1u << s;
        pads.clearedSlots.fetch_or (bits, std::memory_order_release);
    }
}
} // namespace

TriggersPage::TriggersPage (VoiceSettingsComponent& p, VoicePanelHost& h) : panel (p), host (h)
{
    // The question is held in a function object and answers through a callback, so the caller
    // carries on before the user has decided. Any nonzero result counts as yes.
    askYesNo = [] (const juce::String& title, const juce::String& text, std::function<void (bool)> answer) {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, "Replace", "Cancel", nullptr,
                                            juce::ModalCallbackFunction::create ([answer] (int r) { answer (r != 0); }));
    };
    buildControls();

    // The hooks are how the panel calls into this page. They capture this, so each one set here
    // must be cleared again in the destructor.
    auto& tick = panel.tickHooks;
    tick.triggerFlash = [this] { flashTick(); };
    tick.triggerTeachFlags = [this] { teachFlagsTick(); };
    tick.triggerDiagnosis = [this] { diagnosisTick(); };
    tick.teachTake = [this] (float) { processTeachTake(); };
    auto& page = panel.pageHooks;
    page.refreshTriggerSampleButton = [this] { refreshTriggerControls(); };
    page.rebuildTriggerBank = [this] { rebuildTriggerBank(); };
    page.refreshCaptureButton = [this] { refreshCaptureButton(); };
    page.saveKitAs = [this] { saveKitAs(); };
    page.paintTriggersTab = [this] (juce::Graphics& g) { paintTriggersTab (g); };
    // Returns the index of the stored take whose tile contains the point, or -1 when there is no
    // selected pad or no hit. Tiles beyond the stored takes are not tested.
    page.takeTileAt = [this] (juce::Point<int> p) {
        auto* pad = selected();
        for (int i = 0; pad != nullptr && i < pad->storedTakes(); ++i)
            if (takeSlotBounds[static_cast<size_t> (i)].contains (p))
                return i;
        return -1;
    };
    // The pointer refers to the buffer inside the pad list, so it is valid just until the list or
    // that take changes. Null covers a bad index as well as a take without audio.
    page.takeAudio = [this] (int pad, int take) -> const juce::AudioBuffer<float>* {
        if (pad < 0 || pad >= static_cast<int> (panel.triggers.size()) || take < 0 || take >= PercussiveTrigger::kMaxTakes)
            return nullptr;
        const auto& t = panel.triggers[static_cast<size_t> (pad)];
        return t.takeHasAudio[static_cast<size_t> (take)] ? &t.takeAudio[static_cast<size_t> (take)] : nullptr;
    };
    page.assignTriggerSample = [this] (int pad, const juce::String& path) {
        panel.selectedTrigger = pad;
        assignTriggerSample (pad, path);
        refreshTriggerControls();
    };

    refreshTriggerControls();
    refreshCaptureButton();
}

TriggersPage::~TriggersPage()
{
    // The flag goes down before the pool is emptied: a job that finishes while this waits may
    // still post its callback, which then finds the flag false and leaves the page alone. The wait
    // for running jobs is limited to 10 seconds.
    alive->store (false);
    decoder.removeAllJobs (true, 10000);
    auto& tick = panel.tickHooks;
    tick.triggerFlash = tick.triggerTeachFlags = tick.triggerDiagnosis = nullptr;
    tick.teachTake = nullptr;
    auto& page = panel.pageHooks;
    page.refreshTriggerSampleButton = page.rebuildTriggerBank = page.refreshCaptureButton = page.saveKitAs = nullptr;
    page.paintTriggersTab = nullptr;
    page.assignTriggerSample = nullptr;
    page.takeTileAt = nullptr;
    page.takeAudio = nullptr;
}

// Sets initial values without notification, so filling in a control does not run its handler. The
// handlers look the pad up when they run, since the selection and the list can change after this.
void TriggersPage::buildControls()
{
    auto& t = panel.trig;
    auto& tracker = host.getVoiceTracker();

    t.triggersActiveToggle.setToggleState (tracker.triggersActive.load(), juce::dontSendNotification);
    t.triggersActiveToggle.setTooltip ("Master switch for voice triggers. Off, nothing here listens or fires; your sung notes are "
                                       "untouched either way.");
    t.triggersActiveToggle.onClick = [this] { setTriggersActive (panel.trig.triggersActiveToggle.getToggleState()); };

    // Box ids and trigWait share the values 1 to 3; the clamp gives an out-of-range stored value a
    // valid entry.
    t.identitySpeedBox.setSelectedId (juce::jlimit (1, 3, static_cast<int> (tracker.trigWait.load())), juce::dontSendNotification);
    t.identitySpeedBox.setTooltip ("How long identity waits after a hit opens. Faster leans harder on the learned velocity bloom "
                                   "and judges the shape on fewer frames; Accurate is steadiest. Teaching measures at the SAME "
                                   "moment, so re-teach after changing this for exact velocity.");
    t.identitySpeedBox.onChange = [this] {
        host.getVoiceTracker().trigWait.exchange (juce::jlimit (1, 3, panel.trig.identitySpeedBox.getSelectedId()));
    };

    t.captureButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffef4444));
    t.captureButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffef4444));
    t.captureButton.onClick = [this] {
        setCaptureArmed (! panel.captureArmed);
        panel.repaint();
    };

    t.triggerNameEditor.setFont (makeSairaBoldFont (12.0f));
    t.triggerNameEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffcbd5e1));
    t.triggerNameEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff22c55e));
    t.triggerNameEditor.setTextToShowWhenEmpty ("trigger name", juce::Colour (0xff64748b));
    t.triggerNameEditor.onTextChange = [this] {
        if (auto* pad = selected())
        {
            pad->name = panel.trig.triggerNameEditor.getText();
            rebuildTriggerBank();
            panel.repaint();
        }
    };

    t.triggerNoteBox.setTooltip ("The MIDI note this trigger fires.");
    t.triggerNoteBox.onChange = [this] {
        auto* pad = selected();
        // The item id is the MIDI note itself. JUCE reports 0 when nothing is selected, and that
        // must not be written to the pad.
        const int id = panel.trig.triggerNoteBox.getSelectedId();
        if (pad != nullptr && id > 0)
        {
            pad->note = id;
            rebuildTriggerBank();
            panel.repaint();
        }
    };

    t.velocityFromHitToggle.setToggleState (true, juce::dontSendNotification);
    t.velocityFromHitToggle.setTooltip ("On, the takes' loudness spread becomes velocity - play softer, get a softer note. Off, "
                                        "every hit fires at one fixed velocity, which is what you want for a sound that should "
                                        "never vary.");
    t.velocityFromHitToggle.onClick = [this] {
        if (auto* pad = selected())
        {
            pad->vel = panel.trig.velocityFromHitToggle.getToggleState();
            rebuildTriggerBank();
        }
    };

    t.triggerKindBox.setSelectedId (1, juce::dontSendNotification);
    t.triggerKindBox.setTooltip ("What KIND of sound this pad is. Auto reads it from the takes; the type sets how fast the pad may "
                                 "fire, how the voice veto treats it, and the guard default.");
    t.triggerKindBox.onChange = [this] {
        // JUCE reserves id 0 for "nothing selected", so ids are the kind plus one: id 1 is kind 0,
        // the Auto entry. refreshTriggerControls does the reverse.
        if (const int id = panel.trig.triggerKindBox.getSelectedId(); id > 0)
            setKind (id - 1);
    };

    t.cutSelfToggle.setTooltip ("A new hit of THIS pad stops its own ringing tail. Off = tails overlap naturally. Pads never cut "
                                "each other.");
    t.cutSelfToggle.onClick = [this] {
        if (auto* pad = selected())
        {
            pad->cutSelf = panel.trig.cutSelfToggle.getToggleState();
            rebuildTriggerBank();
        }
    };

    const bool shown = panel.getCurrentTab() == VoiceSettingsComponent::tabTrig && t.triggersActiveToggle.getToggleState();
    // The 30 to 250 ms range is the same one diagnosisTick clamps a measured guard to; change both
    // together.
    panel.setupKnob (t.guardKnob, 30.0, 250.0, 5.0, 80.0, " ms",
                     "Retrigger guard for THIS pad: after it fires it cannot fire again for this long. Ring-out and "
                     "reflections double-fire inside ~50 ms; the fastest deliberate vocal repeats (rolls) sit near 80-100 ms. "
                     "Lower it for fast rolls, raise it if you get accidental doubles.");
    t.guardKnob.setVisible (shown);
    t.guardKnob.onValueChange = [this] {
        if (auto* pad = selected())
        {
            pad->guardMs = static_cast<float> (panel.trig.guardKnob.getValue());
            rebuildTriggerBank();
        }
    };

    t.addTriggerButton.onClick = [this] { addTrigger(); };
    t.deleteTriggerButton.setTooltip ("Remove this trigger and its takes.");
    t.deleteTriggerButton.onClick = [this] { deleteTrigger(); };
    t.triggerSampleButton.setTooltip ("Assign a one-shot sample to this trigger. Stored in the kit; when the trigger fires, the "
                                      "built-in player plays it along with the MIDI note.");
    t.triggerSampleButton.onClick = [this] { chooseTriggerSample(); };
    t.saveKitButton.setTooltip ("Save the open kit (overwrites it). Right-click: Save as a new kit. Kits carry every pad's "
                                "teaching, settings, samples and take audio.");
    t.saveKitButton.onClick = [this] { saveKitToFile(); };
    t.loadKitButton.onClick = [this] { chooseKitToLoad(); };
    panel.cal.triggerClearButton.setTooltip ("Throw away this trigger's takes and start again.");
    panel.cal.triggerClearButton.onClick = [this] { clearTakes(); };

    for (auto* label : { &t.trigInputHeaderLabel, &t.trigOutputHeaderLabel })
    {
        label->setFont (juce::Font (11.0f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.45f));
    }
    t.kitNameLabel.setFont (juce::Font (11.0f));
    t.kitNameLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.45f));
    t.kitNameLabel.setJustificationType (juce::Justification::centredRight);

    // The panel builds these disabled; each has its handler now.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &t.triggersActiveToggle, &t.identitySpeedBox, &t.captureButton, &t.triggerNameEditor, &t.triggerNoteBox,
             &t.velocityFromHitToggle, &t.triggerKindBox, &t.cutSelfToggle, &t.guardKnob, &t.addTriggerButton,
             &t.deleteTriggerButton, &t.triggerSampleButton, &t.saveKitButton, &t.loadKitButton, &t.trigInputHeaderLabel,
             &t.trigOutputHeaderLabel, &t.kitNameLabel, &panel.cal.triggerClearButton })
        c->setEnabled (true);
}

// Null when the index is outside the list, so callers have to test it. The pointer goes into the
// vector and must not be kept across adding, deleting or loading pads.
PercussiveTrigger* TriggersPage::selected()
{
    const int i = panel.getSelectedTrigger();
    return i >= 0 && i < static_cast<int> (panel.triggers.size()) ? &panel.triggers[static_cast<size_t> (i)] : nullptr;
}

// Take audio is read from and written to kits at this rate. The lower bound gives a usable figure
// even when the host reports 0.
double TriggersPage::takeAudioRate() const { return std::max (host.getHostSampleRate(), 8000.0); }

// Prefers the pads the host supplies and falls back to those in the processor. Null is a normal
// answer, in which case callers skip the sample work.
TriggerPads* TriggersPage::padSlots()
{
    if (auto* pads = host.getTriggerPads())
        return pads;
    auto* processor = host.getVoiceProcessor();
    return processor != nullptr ? &processor->block.pads : nullptr;
}

void TriggersPage::tip (const juce::String& title, const juce::String& text) { host.showHeaderTip (title, text); }

void TriggersPage::relayout()
{
    panel.resized();
    panel.repaint();
}

// ---- bank, capture, controls ----------------------------------------------------------------

void TriggersPage::rebuildTriggerBank()
{
    auto& tracker = host.getVoiceTracker();
    // Publishes the whole list, not a single pad, so call it after each change to a pad. Whether
    // triggers are on comes from the toggle, which therefore has to show the new state before this
    // runs.
    publishTriggerBank (tracker.bank, panel.triggers, tracker.msPerFrame.load(), panel.trig.triggersActiveToggle.getToggleState());
}

void TriggersPage::refreshCaptureButton()
{
    auto& b = panel.trig.captureButton;
    const bool armed = panel.captureArmed;
    b.setButtonText (juce::String::charToString (armed ? 0x25a0 : 0x25cf));
    b.setColour (juce::TextButton::buttonColourId, juce::Colour (armed ? 0xffef4444 : 0xff0f0f14));
    b.setTooltip (armed ? "Stop capturing" : "Arm, then play the selected trigger's sound - every hit lands as its own take");
}

// Arming starts the tracker if it is not running and remembers that the panel did so. Disarming
// stops it just in the case where the panel had turned on the tracker or the input; a tracker the
// user had running before stays on.
void TriggersPage::setCaptureArmed (bool armed)
{
    // Repeating the current state must not reach the code below: disarming happens from several
    // places, and a repeat needs no more than a redraw of the button.
    if (armed == panel.captureArmed)
    {
        refreshCaptureButton();
        return;
    }
    panel.captureArmed = armed;
    if (armed)
    {
        if (! host.isVoiceTrackerActive())
        {
            host.setVoiceTrackerActive (true);
            panel.trackerStartedByPanel = true;
        }
    }
    else if (panel.trackerStartedByPanel || panel.captureTurnedInputOn)
    {
        panel.trackerStartedByPanel = panel.captureTurnedInputOn = false;
        host.setVoiceTrackerActive (false);
    }
    refreshCaptureButton();
}

void TriggersPage::refreshKitLabel()
{
    panel.trig.kitNameLabel.setText (kitFile == juce::File() || ! kitFile.existsAsFile() ? juce::String ("Unsaved kit")
                                                                                      : kitDisplayName (kitFile),
                                     juce::dontSendNotification);
}

// Copies the selected pad into the controls. Notifications are suppressed because the handlers
// would write the values back to the pad and rebuild the bank for each control.
void TriggersPage::refreshTriggerControls()
{
    auto& t = panel.trig;
    if (auto* pad = selected())
    {
        t.triggerNameEditor.setText (pad->name, juce::dontSendNotification);
        // A note outside 24..84 has nothing to select, so the box is left blank with id 0; the pad
        // keeps its note.
        t.triggerNoteBox.setSelectedId (pad->note >= 24 && pad->note <= 84 ? pad->note : 0, juce::dontSendNotification);
        refreshKitLabel();
        t.velocityFromHitToggle.setToggleState (pad->vel, juce::dontSendNotification);
        t.guardKnob.setValue (pad->guardMs, juce::dontSendNotification);
        const int guess = pad->guessKind();
        t.triggerKindBox.changeItemText (1, guess != 0 ? "Auto (" + triggerTypeName (guess) + ")" : juce::String ("Auto"));
        t.triggerKindBox.setSelectedId (pad->type >= 0 && pad->type <= 5 ? pad->type + 1 : 1, juce::dontSendNotification);
        t.cutSelfToggle.setToggleState (pad->cutSelf, juce::dontSendNotification);
        // JUCE's File expects an absolute path, so anything else, including an empty string,
        // becomes an empty File and shows the "empty" text.
        const juce::File sample (juce::File::isAbsolutePath (pad->sample) ? juce::File (pad->sample) : juce::File());
        t.triggerSampleButton.setButtonText (pad->sampleLoaded && sample.existsAsFile() ? sample.getFileName()
                                                                                        : juce::String (kSampleButtonEmpty));
    }
    // Matches the check in deleteTrigger, which refuses to remove the last pad.
    t.deleteTriggerButton.setEnabled (panel.triggers.size() >= 2);
}

// ---- pad list actions ---------------------------------------------------------------------------

void TriggersPage::setTriggersActive (bool on)
{
    // Switching on republishes the bank from the current pads. Switching off disarms capture
    // first, which may also stop the tracker, and then marks the bank as not live without
    // rebuilding it.
    host.getVoiceTracker().triggersActive.exchange (on);
    if (on)
        rebuildTriggerBank();
    else
    {
        setCaptureArmed (false);
        host.getVoiceTracker().bank.triggersLive.exchange (false);
    }
    panel.setVoiceTab (panel.getCurrentTab());
}

void TriggersPage::setKind (int kind)
{
    auto* pad = selected();
    if (pad == nullptr || kind == pad->type)
        return;
    pad->type = kind;
    // Picking a definite kind overwrites the guard with that kind's default, while going back to
    // auto leaves the guard as it is. The knob is set without notification because the rebuild
    // below already covers it.
    if (kind != PercussiveTrigger::autoKind)
    {
        pad->guardMs = guardDefaultForKind (kind);
        panel.trig.guardKnob.setValue (pad->guardMs, juce::dontSendNotification);
    }
    rebuildTriggerBank();
    relayout();
}

void TriggersPage::addTrigger()
{
    auto& list = panel.triggers;
    // Eight is also the number of sample slots, so each pad has its own.
    if (list.size() >= 8)
        return;
    PercussiveTrigger t;
    t.name = "Trigger " + juce::String (static_cast<int> (list.size()) + 1);
    t.note = 38;
    list.push_back (std::move (t));
    panel.selectedTrigger = static_cast<int> (list.size()) - 1;
    // The new pad takes over a slot index, so a pending load or a sample left there is dropped
    // before it can sound for this pad.
    clearSlot (panel.selectedTrigger);
    rebuildTriggerBank();
    refreshTriggerControls();
    relayout();
}

// The pad list, the pending paths and the sample slots are all indexed by pad, so all three have
// to close the gap together. Deleting index 1 of four pads moves 2 and 3 down to 1 and 2 in each
// of them.
void TriggersPage::deleteTrigger()
{
    auto& list = panel.triggers;
    if (list.size() <= 1)
        return;
    const int index = juce::jlimit (0, static_cast<int> (list.size()) - 1, panel.selectedTrigger);
    list.erase (list.begin() + index);
    for (int s = index; s < 7; ++s)
        pendingSample[static_cast<size_t> (s)] = pendingSample[static_cast<size_t> (s + 1)];
    pendingSample[7] = {};
    if (auto* pads = padSlots(); pads != nullptr && index < 8)
        shiftSlotsDown (*pads, index);
    // Deleting the last pad moves the selection to the new last one: index 4 of five pads becomes
    // 3. Elsewhere the index stays and now points at the pad that moved up.
    panel.selectedTrigger = panel.selectedTrigger < 0 ? 0 : std::min (panel.selectedTrigger, static_cast<int> (list.size()) - 1);
    rebuildTriggerBank();
    refreshTriggerControls();
    relayout();
}

void TriggersPage::clearTakes()
{
    if (auto* pad = selected())
    {
        pad->takeCount = 0;
        // simLo is lowered with a minimum during teaching, so it has to restart at 1. Zeroing
        // tmplN restarts the running mean in the same way.
        pad->simLo = 1.0f;
        pad->tmplN = 0;
        pad->tmpl.fill (0.0f);
        for (int i = 0; i < PercussiveTrigger::kMaxTakes; ++i)
        {
            clearTakeAudio (pad->takeAudio[static_cast<size_t> (i)]);
            pad->takeHasAudio[static_cast<size_t> (i)] = false;
        }
        rebuildTriggerBank();
        // A redo request would name a take that no longer exists.
        panel.redoTakeIndex = -1;
    }
    panel.repaint();
}

// ---- teaching -----------------------------------------------------------------------------------

void TriggersPage::teachFlagsTick()
{
    auto& tracker = host.getVoiceTracker();
    const bool armed = panel.captureArmed;
    // On the change from unarmed to armed the current sequence is noted as already seen, so a hit
    // published before arming is not taught.
    if (armed && ! teachArmedInEngine)
        lastTeachSequence = tracker.teachSample.seq.load (std::memory_order_acquire);
    teachArmedInEngine = armed;
    tracker.kitTeach.exchange (armed);
}

void TriggersPage::processTeachTake()
{
    auto* pad = selected();
    if (! panel.captureArmed || pad == nullptr)
        return;
    auto& tracker = host.getVoiceTracker();
    const auto seq = tracker.teachSample.seq.load (std::memory_order_acquire);
    // An odd sequence means the engine is in the middle of writing, and an equal one means nothing
    // new. When the read below fails, the sequence stays unconsumed and the next tick tries again.
    if (seq == lastTeachSequence || (seq & 1) != 0)
        return;
    VoiceTracker::TeachSample s;
    if (! tracker.teachSample.read (s, 4))
        return;
    lastTeachSequence = tracker.teachSample.seq.load (std::memory_order_acquire);

    TeachHit hit;
    // Entries 0 to 15 are the means and 16 to 31 the changes. Takes are compared position by
    // position, so another order would no longer match takes already stored in a pad or a kit.
    std::copy (s.means, s.means + 16, hit.features.begin());
    std::copy (s.changes, s.changes + 16, hit.features.begin() + 16);
    hit.peak = s.peak;
    hit.earlyPeak = s.snapshotPeak;
    hit.bright = s.centroid;

    // The callbacks capture this, and the object lives just for the teach call below, which uses
    // them before it returns.
    TeachActions a;
    a.showTip = [this] (const juce::String& title, const juce::String& text) { tip (title, text); };
    a.rebuildBank = [this] { rebuildTriggerBank(); };
    a.disarm = [this] { setCaptureArmed (false); };
    a.refreshControls = [this] { refreshTriggerControls(); };
    a.captureAudio = [this] (juce::AudioBuffer<float>& buffer) {
        // A slot's buffer can be empty or trimmed shorter from an earlier take, while the copy
        // below needs one channel of full length.
        if (buffer.getNumChannels() != 1 || buffer.getNumSamples() != kTriggerAudioSamples)
            buffer.setSize (1, kTriggerAudioSamples);
        copyRecentTriggerAudio (host.getInputRecorder(), buffer.getWritePointer (0));
        return true;
    };
    // A cap of 0 lets the teach log grow without limit, unlike the diagnosis log.
    a.logTake = [] (const juce::String& line) { appendTriggerLogLine (triggerTeachLogFile(), line, 0); };
    teacher.teach (*pad, hit, panel.redoTakeIndex, a);
    panel.repaint();
}

// ---- tick readouts ------------------------------------------------------------------------------

void TriggersPage::flashTick()
{
    // A changed count starts the flash, so several fires between two ticks give one flash on the
    // last pad read. The flash lasts five ticks and repaints the grid at its start and end. The
    // countdown also runs while another tab is shown, so no old flash is waiting on return.
    auto& tracker = host.getVoiceTracker();
    const bool onTab = panel.getCurrentTab() == VoiceSettingsComponent::tabTrig;
    const int count = tracker.kitFireCount.load (std::memory_order_acquire);
    if (count != lastTriggerFireCount)
    {
        lastTriggerFireCount = count;
        firedPad = tracker.kitLastFiredPad.load();
        fireFlash = 5;
        if (onTab)
            panel.repaint (panel.layoutState.trigPadGridArea);
    }
    else if (fireFlash > 0 && --fireFlash == 0 && onTab)
        panel.repaint (panel.layoutState.trigPadGridArea);
}

void TriggersPage::diagnosisTick()
{
    auto& tracker = host.getVoiceTracker();
    const bool onTab = panel.getCurrentTab() == VoiceSettingsComponent::tabTrig;

    if (onTab && panel.trig.triggersActiveToggle.getToggleState())
    {
        // At 0.21 per tick a full cycle takes about 30 ticks (6.28 / 0.21); subtracting a full
        // turn keeps the phase small and the motion continuous.
        pulsePhase += 0.21f;
        if (pulsePhase > juce::MathConstants<float>::twoPi)
            pulsePhase -= juce::MathConstants<float>::twoPi;
        auto* pad = selected();
        if (panel.captureArmed || (pad != nullptr && pad->takeCount <= 0))
        {
            // The repaint reaches past the edges of the area by 6 scaled pixels, 9 at a UI scale
            // of 1.5.
            const int grow = juce::roundToInt (6.0f * panel.getUiScale());
            panel.repaint (panel.layoutState.trigInputArea.expanded (grow));
            panel.repaint (panel.trig.captureButton.getBounds().expanded (grow));
        }
    }

    // guardMeasureMs works as a mailbox: a positive value is the measured gap in milliseconds and
    // -2 means that two hits were not heard. Writing -1 marks it as taken, so one measurement is
    // not applied on each tick.
    const float g = tracker.guardMeasureMs.load();
    if (g > 0.0f)
    {
        tracker.guardMeasureMs.exchange (-1.0f);
        if (auto* pad = selected())
        {
            // The guard is set to 80% of the gap so that a repeat at the measured speed still gets
            // through: 120 ms gives 96. Gaps of 30 and 400 ms would give 24 and 320 and are
            // clamped to 30 and 250.
            pad->guardMs = juce::jlimit (30.0f, 250.0f, 0.8f * g);
            panel.trig.guardKnob.setValue (pad->guardMs, juce::dontSendNotification);
            rebuildTriggerBank();
            tip ("GUARD set from your hands", juce::String (juce::roundToInt (g)) + " ms between hits -> "
                                                  + juce::String (juce::roundToInt (pad->guardMs)) + " ms guard.");
        }
    }
    else if (g == -2.0f)
    {
        tracker.guardMeasureMs.exchange (-1.0f);
        tip ("GUARD unchanged", "Didn't hear two hits - right-click the knob to retry.");
    }

    const auto seq = tracker.kitDiagnosis.seq.load (std::memory_order_acquire);
    if (seq == lastDiagSeq || (seq & 1) != 0)
        return;
    VoiceTracker::KitDiagnosis d;
    if (! tracker.kitDiagnosis.tryRead (d))
        return;
    // Keeps the sequence seen before the read, so a diagnosis published in the meantime still
    // counts as new on the next tick. A failed read leaves it unchanged and is retried.
    lastDiagSeq = seq;
    // Both texts are built once per diagnosis with the pad names of this moment, and the log line
    // uses the same strings the panel shows.
    triggerStatusText = triggerHitSummary (d, panel.triggers);
    triggerStatusDetail = triggerHitExplanation (d, panel.triggers);
    appendTriggerLogLine (triggerDiagLogFile(),
                          triggerStatusText + (triggerStatusDetail.isNotEmpty() ? "   | " + triggerStatusDetail : juce::String()),
                          kTriggerDiagLogCap);
    if (onTab)
        panel.repaint();
}

// ---- kits ---------------------------------------------------------------------------------------

void TriggersPage::launchChooser (std::unique_ptr<tq::ScaledFileChooser> chooser, int mode, std::function<void (const juce::File&)> done)
{
    fileChooser = std::move (chooser);
    auto weak = std::weak_ptr<std::atomic<bool>> (alive);
    fileChooser->launchAsync (mode | juce::FileBrowserComponent::canSelectFiles,
                              [weak, done = std::move (done)] (const juce::FileChooser& c) {
                                  if (auto a = weak.lock(); a != nullptr && a->load())
                                      done (c.getResult());
                              });
}

bool TriggersPage::writeKit (const juce::File& target)
{
    juce::String error;
    if (! writeTriggerKitFile (target, panel.triggers, takeAudioRate(), error))
    {
        tip ("Could not save kit", target.getFullPathName());
        return false;
    }
    tip ("Kit saved", target.getFileName());
    return true;
}

void TriggersPage::saveKitToFile()
{
    // Saving goes straight to the open kit while its folder exists; if the folder has disappeared
    // or no kit is open, the user chooses a place.
    if (kitFile != juce::File() && kitFile.getParentDirectory().isDirectory())
        writeKit (kitFile);
    else
        saveKitAs();
}

void TriggersPage::saveKitAs()
{
    const auto folder = getTriggerKitsFolder();
    if (folder != juce::File())
        folder.createDirectory();
    launchChooser (chooseKitSaveFile (folder.getChildFile ("Kit.tqkit")), juce::FileBrowserComponent::saveMode,
                   [this] (const juce::File& f) { finishSaveKitAs (f); });
}

// Works from the target name, which can differ from the chosen one. First it makes sure the place
// can be written, then it asks before replacing a file, and last it saves.
void TriggersPage::finishSaveKitAs (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    const auto target = kitTargetFor (chosen);
    // The new file becomes the open kit after a successful write, so a failed save leaves the next
    // plain save pointing at the previous kit. The target is captured by value because the answer
    // may arrive after this method has returned.
    auto adopt = [this, target] {
        if (writeKit (target))
        {
            kitFile = target;
            refreshKitLabel();
        }
    };
    if (const auto refusal = platform::writeRefusal (target); refusal.isNotEmpty())
    {
        tip ("Could not save kit", target.getFullPathName() + "\n" + refusal);
        return;
    }
    // A changed name is one the user did not pick in the dialog, so an existing file there needs
    // its own question.
    if (target != chosen && target.exists())
    {
        auto weak = std::weak_ptr<std::atomic<bool>> (alive);
        askYesNo ("Replace kit?", target.getFileName() + " already exists. Replace it?", [weak, adopt] (bool yes) {
            if (auto a = weak.lock(); yes && a != nullptr && a->load())
                adopt();
        });
        return;
    }
    adopt();
}

void TriggersPage::chooseKitToLoad()
{
    launchChooser (chooseKitLoadFile (getTriggerKitsFolder()), juce::FileBrowserComponent::openMode,
                   [this] (const juce::File& f) { loadKit (f); });
}

// The kit is read completely before anything changes, so an unreadable file leaves the current
// pads in place. Capture is disarmed next because a take arriving later would land in the new
// pads.
void TriggersPage::loadKit (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;
    auto pads = readTriggerKitFile (file, takeAudioRate());
    if (! pads)
        return;
    setCaptureArmed (false);
    panel.triggers = std::move (*pads);
    panel.triggers.reserve (8);
    panel.selectedTrigger = 0;
    panel.redoTakeIndex = -1;
    kitFile = file;
    // The paths are taken out of the pads first: a pad names its sample again once finishSample
    // has a decoded result, so a missing or broken file does not show up as loaded.
    std::vector<juce::String> samples;
    for (auto& t : panel.triggers)
    {
        samples.push_back (t.sample);
        t.sample = {};
    }
    // Decodes still running for the previous kit find no matching path here and are discarded.
    // This has to come before the loop below, which enters the new paths.
    pendingSample.fill ({});
    refreshKitLabel();
    refreshTriggerControls();
    rebuildTriggerBank();
    // Goes through all eight slots, not just the loaded pads, so that with a three-pad kit slots 3
    // to 7 lose the samples of the previous kit.
    for (int i = 0; i < 8; ++i)
    {
        const auto path = i < static_cast<int> (samples.size()) ? samples[static_cast<size_t> (i)] : juce::String();
        const auto resolved = resolveTriggerSamplePath (path, file.getParentDirectory());
        if (isAcceptableTriggerSample (resolved))
            assignTriggerSample (i, resolved.getFullPathName());
        else
            clearSlot (i);
    }
    relayout();
}

// ---- samples ------------------------------------------------------------------------------------

void TriggersPage::chooseTriggerSample()
{
    launchChooser (::tq::chooseTriggerSampleFile ({}), juce::FileBrowserComponent::openMode, [this] (const juce::File& f) {
        // A cancelled dialog gives an empty File and fails this test. The pad is the one selected
        // when the dialog closes, not when it opened.
        if (f.existsAsFile())
        {
            assignTriggerSample (panel.selectedTrigger, f.getFullPathName());
            refreshTriggerControls();
        }
    });
}

// Forgetting the pending path comes with emptying the slot; otherwise a decode still under way
// would put its sample back.
void TriggersPage::clearSlot (int pad)
{
    if (pad < 0 || pad >= 8)
        return;
    pendingSample[static_cast<size_t> (pad)] = {};
    if (auto* pads = padSlots())
    {
        juce::AudioBuffer<float> empty;
        installTriggerSample (*pads, pad, empty);
    }
}

// Returns before the sample is ready: the checks run here, the decoding on the pool and the rest
// in finishSample. Bad pads, relative paths and missing files are ignored without a message.
void TriggersPage::assignTriggerSample (int pad, const juce::String& path)
{
    const int count = static_cast<int> (panel.triggers.size());
    if (pad < 0 || pad >= count || path.isEmpty())
        return;
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    if (! file.existsAsFile())
        return;
    const int slot = std::min (pad, 7);
    // The latest request wins. If a.wav and then b.wav are assigned to pad 1, the slot holds
    // b.wav, and the result for a.wav is dropped whichever finishes first.
    pendingSample[static_cast<size_t> (slot)] = path;
    // Samples are decoded for the host's rate; 44100 stands in while the host reports none.
    const double rate = host.getHostSampleRate() > 0.0 ? host.getHostSampleRate() : 44100.0;
    // The job gets its own share of the flag, so the flag can be read even after the page is
    // destroyed.
    auto flag = alive;
    ++pendingJobs;
    decoder.addJob ([this, flag, file, rate, pad, path] {
        auto decoded = decodeTriggerSample (file, rate);
        std::shared_ptr<void> result;
        // shared_ptr<void> still destroys the TriggerSample correctly, but finishSample casts it
        // back, so both places must name the same type. It stays null when decoding fails.
        if (decoded)
            result = std::make_shared<TriggerSample> (std::move (*decoded));
        // Pads and controls are touched on the message thread, so the result is posted there
        // instead of being applied by the pool thread.
        juce::MessageManager::callAsync ([this, flag, pad, path, result] {
            if (! flag->load())
                return;
            finishSample (pad, path, result);
            --pendingJobs;
        });
    });
}

void TriggersPage::finishSample (int pad, const juce::String& path, std::shared_ptr<void> decoded)
{
    const int slot = std::min (pad, 7);
    if (pad >= static_cast<int> (panel.triggers.size()) || pendingSample[static_cast<size_t> (slot)] != path)
        return;  // the pad moved or got another sample meanwhile
    // Cleared on failure as well as success, so the slot no longer counts as waiting.
    pendingSample[static_cast<size_t> (slot)] = {};
    if (decoded == nullptr)
    {
        tip ("Could not load sample", juce::File (path).getFileName());
        return;
    }
    auto& sample = *std::static_pointer_cast<TriggerSample> (decoded);
    auto& t = panel.triggers[static_cast<size_t> (pad)];
    // The pad is updated after a successful decode; on failure it keeps the path and peaks it had.
    t.sample = path;
    t.samplePeaks = sample.peaks;
    t.sampleLoaded = true;
    if (auto* pads = padSlots())
        installTriggerSample (*pads, slot, sample.buffer);
    if (pad == panel.selectedTrigger)
        refreshTriggerControls();
    panel.repaint();
}

} // namespace tq
