// The INPUT, TRACK, TUNE and OUT controls that write the voice engine the moment they change,
// and the panel's small control actions (curve presets, key choice, the loudness range).

#include "voice/panel/VoiceSettingsComponent.h"

#include "processor/core/TonquillAudioProcessor.h"
#include "voice/capture/InputRecorder.h"
#include "voice/panel/VoicePanelText.h"
#include "voice/panel/VoicePanelTickSteps.h"

#include <cmath>

namespace tq
{
namespace
{
// Gate levels: shown in dB floored at -60, stored linear (0 at -100 dB and below).
double levelToDb (float level) { return level > 0.0f ? juce::jmax (-60.0, 20.0 * std::log10 (static_cast<double> (level))) : -60.0; }
// Inverse of levelToDb for values the display floor does not touch: -20 dB becomes 0.1 and reads
// back as -20. The comparison is strict, so -100 dB itself already gives a true 0 and not a tiny
// positive level.
float dbToLevel (double db) { return db > -100.0 ? static_cast<float> (std::pow (10.0, db / 20.0)) : 0.0f; }

// Two tracker limits that go with a source style. The style box handler copies a row into
// styleMaxSlew and styleSolidClarity; the visible knobs are not derived from it.
struct SourceStyle
{
    float maxSlew, solidClarity;
};
// Indexed by style id minus 1, so the row order has to follow the ids of the style box. Id 2, for
// example, reads { 200, 0.55 }, the loosest row: the highest slew limit with the lowest clarity
// demand.
constexpr SourceStyle sourceStyles[5] = { { 45.0f, 0.75f }, { 200.0f, 0.55f }, { 80.0f, 0.85f }, { 25.0f, 0.70f }, { 120.0f, 0.60f } };

// Five curve points per preset, row = preset id minus 1, read in pairs with curvePresetY. The
// points sit on quarters except in the second row, whose second point is at 0.125 so that its flat
// foot ends early.
constexpr float curvePresetX[6][5] = { { 0, 0.25f, 0.5f, 0.75f, 1 }, { 0, 0.125f, 0.5f, 0.75f, 1 }, { 0, 0.25f, 0.5f, 0.75f, 1 },
                                       { 0, 0.25f, 0.5f, 0.75f, 1 }, { 0, 0.25f, 0.5f, 0.75f, 1 }, { 0, 0.25f, 0.5f, 0.75f, 1 } };
// Output for the X at the same row and column. The first row equals its X, a straight line. The
// fifth lifts an input of 0.25 to 0.52 and tops out at 0.94, while the sixth pushes 0.25 down to
// 0.04. Changing the number or order of rows here means changing curvePresetX and the clamp in
// applyCurvePreset too.
constexpr float curvePresetY[6][5] = { { 0, 0.25f, 0.5f, 0.75f, 1 }, { 0, 0, 0.58f, 0.88f, 0.97f }, { 0, 0.1f, 0.5f, 0.9f, 1 },
                                       { 0, 0.38f, 0.6f, 0.78f, 0.92f }, { 0, 0.52f, 0.72f, 0.85f, 0.94f }, { 0, 0.04f, 0.3f, 0.72f, 1 } };

// Indexed by the stored note entry mode, 0 to 3, which is the combo box id minus 1. Reordering the
// texts without the box items would describe the wrong mode.
const char* const noteEntryModeTexts[4] = {
    "INSTANT - fires the moment it hears you and sends the slide with the note, so the scoop becomes part of the "
    "performance. The pitch is committed mid-slide, which is why it can land sharp.",
    "SMOOTH - waits about 46 ms, holds the attack back, and takes the note from where you landed rather than where you "
    "started. Still feels live.",
    "MELODY - waits about 93 ms, the longest wait and the most likely to give you the note you actually meant. For "
    "writing lines rather than playing along.",
    "STACCATO - a different rule, not a longer wait: one gate is one note, flat, with no bend at all. For percussive "
    "singing where every hit should be its own clean note."
};
} // namespace

// Sets each control from the value the engine or the panel state holds now, then attaches the
// handler that writes it back. The handlers keep references to the recorder, tracker and state
// obtained from the host, so those objects must outlive these controls. The calls to
// onGateOnChanged near the middle depend on the gate handlers above them being attached already.
void VoiceSettingsComponent::wireInputControls()
{
    auto& recorder = host.getInputRecorder();
    auto& tracker = host.getVoiceTracker();
    auto& state = host.getVoicePanelState();
    auto enable = [] (std::initializer_list<juce::Component*> list) {
        for (auto* c : list)
            c->setEnabled (true);
    };

    // Auto-Gain stays out of sight; building the panel switched it off.
    input.autoGainToggle.setToggleState (false, juce::dontSendNotification);
    input.autoGainToggle.setTooltip ("Rides gain so your LOUDEST singing sits at -1 dBFS; the top decays only ~0.25 dB/s so "
                                     "intentional quiet stays quiet. Turning it off holds the gain where it landed.");
    input.autoGainToggle.onClick = [this] { onAutoGainClicked (*this); };
    // The manual gain is kept apart from the knob, because the knob also serves as a display of
    // the automatic gain.
    manualGainDb = recorder.gainDb.load();
    setupKnob (input.gainKnob, -12.0, 48.0, 0.1, manualGainDb, " dB",
               "Manual input gain (disabled while Auto-Gain runs; the slider then displays the applied auto gain).");
    input.gainKnob.onValueChange = [this, &recorder] {
        // A disabled knob means Auto-Gain is in charge and value changes are display updates.
        // Without this return the displayed automatic gain would overwrite manualGainDb and be
        // stored as the manual setting.
        if (! input.gainKnob.isEnabled())
            return;
        manualGainDb = static_cast<float> (input.gainKnob.getValue());
        recorder.gainDb.store (manualGainDb);
    };
    setupKnob (input.lowCutKnob, 0.0, 200.0, 1.0, recorder.hpfHz.load(), " Hz",
               "High-pass: removes rumble and plosive thumps. 55-100 Hz for voice; 0 = off.");
    input.lowCutKnob.onValueChange = [this, &recorder] { recorder.hpfHz.store (static_cast<float> (input.lowCutKnob.getValue())); };
    // Installed before setupKnob so that the first text shown already uses it. 2500 reads "2.5k",
    // 800 reads "800", and from 19500 up the text is "Off", the same threshold at which the
    // handler below stores 0.
    input.highCutKnob.textFromValueFunction = [] (double v) {
        if (v >= 19500.0)
            return juce::String ("Off");
        if (v >= 1000.0)
            return juce::String (v / 1000.0, 1) + "k";
        return juce::String (static_cast<int> (v));
    };
    const float lpf = recorder.lpfHz.load();
    // A stored 0 stands for no low-pass, so it is shown at the 20000 end of the knob and not at
    // the low end.
    setupKnob (input.highCutKnob, 800.0, 20000.0, 50.0, lpf >= 1000.0f ? lpf : 20000.0, "",
               "Low-pass: tames sibilance and hiss. NOTE: the Mouth axis reads 600-2500 Hz - cutting below ~3 kHz flattens "
               "it. 20 kHz = off.");
    // The top of the travel switches the filter off by storing 0. With steps of 50 the highest
    // cutoff that can be stored is therefore 19450 Hz.
    input.highCutKnob.onValueChange = [this, &recorder] {
        const double v = input.highCutKnob.getValue();
        recorder.lpfHz.store (v >= 19500.0 ? 0.0f : static_cast<float> (v));
    };
    input.inputCurvePresetBox.setTooltip ("Envelope in -> out. S-Curve EXPANDS (sharper attacks/releases); Compress evens "
                                          "dynamics; Expander pushes the floor down. Drag the dots - X snaps to the grid.");
    // The id goes into the panel state so the choice is remembered; applyCurvePreset reads the box
    // itself, not the state.
    input.inputCurvePresetBox.onChange = [this, &state] {
        state.curvePreset = input.inputCurvePresetBox.getSelectedId();
        applyCurvePreset();
    };

    setupKnob (input.gateOnKnob, -72.0, -6.0, 0.5, levelToDb (tracker.gateOn.load()), " dB",
               "A note STARTS above this level. Draggable on the waveform (LEFT handles).");
    // Goes through onGateOnChanged and not a plain store, because Gate Off and the quiet level may
    // be tied to this knob.
    input.gateOnKnob.onValueChange = [this] { onGateOnChanged(); };
    setupKnob (input.gateOffKnob, -72.0, -6.0, 0.5, levelToDb (tracker.gateOff.load()), " dB",
               "A note ENDS below this level. Close to Gate On = crisp staccato; lower = sustains survive consonants. RIGHT "
               "handles on the waveform.");
    input.gateOffKnob.onValueChange = [this, &tracker] { tracker.gateOff.store (dbToLevel (input.gateOffKnob.getValue())); };
    setupKnob (input.averagingKnob, 3.0, 21.0, 1.0, recorder.levelWindowMs.load(), " ms", {});
    input.averagingKnob.onValueChange = [this, &recorder] {
        recorder.setLevelWindowMs (static_cast<float> (input.averagingKnob.getValue()));
    };

    setupKnob (input.quietKnob, -72.0, -6.0, 0.5, tracker.loudnessFloorDb.load(), " dB", {});
    // Both ends of the loudness range go through their setters, which keep them at least 6 dB
    // apart and may move the other knob.
    input.quietKnob.onValueChange = [this] { setQuietLevelDb (static_cast<float> (input.quietKnob.getValue())); };
    setupKnob (input.fullKnob, -30.0, 0.0, 1.0, tracker.loudnessCeilingDb.load(), " dB", {});
    input.fullKnob.onValueChange = [this] { setFullLevelDb (static_cast<float> (input.fullKnob.getValue())); };

    input.anchorQuietToGateToggle.setToggleState (state.anchorQuiet, juce::dontSendNotification);
    input.anchorQuietToGateToggle.setTooltip ("Anchors the bottom of Loudness Range to the note gate: whatever is loud enough "
                                              "to START a note is where expression begins. While on, QUIET is read-only and "
                                              "rides Note On.");
    // Ticking pulls the quiet level to the gate at once through onGateOnChanged. Unticking just
    // unlocks the knob and leaves the level where the gate last put it.
    input.anchorQuietToGateToggle.onClick = [this, &state] {
        state.anchorQuiet = input.anchorQuietToGateToggle.getToggleState();
        input.quietKnob.setEnabled (! state.anchorQuiet);
        if (state.anchorQuiet)
            onGateOnChanged();
    };
    input.linkGateOffToggle.setToggleState (state.gateSame, juce::dontSendNotification);
    input.linkGateOffToggle.setTooltip ("Links Note Off to Note On - one gate level, zero hysteresis, the snappiest response. "
                                        "Untick to give sustains a lower release threshold that survives consonants.");
    // The synchronous notification matters: the tracker's gateOff is written by the Gate Off
    // knob's own handler, so moving the knob silently would leave the engine on the old level.
    // Disabling the knob stops the user's mouse but not setValue.
    input.linkGateOffToggle.onClick = [this, &state] {
        state.gateSame = input.linkGateOffToggle.getToggleState();
        input.gateOffKnob.setEnabled (! state.gateSame);
        if (state.gateSame)
            input.gateOffKnob.setValue (input.gateOnKnob.getValue(), juce::sendNotificationSync);
    };

    // The voice bus list: plug-in builds only.
    frame.voiceBusBox.setTooltip ("Which Tonquill Audio Send send this instance listens to.\nPut Tonquill FX on the track "
                                  "carrying your mic and set it to the same bus.\nSeveral instances can each take their own "
                                  "send, so two performers can drive separate instruments in one project.");
    // Bus indices start at 0 while combo box ids start at 1, since JUCE uses id 0 for "nothing
    // selected". Hence the + 1 here and the - 1 in the handler.
    frame.voiceBusBox.setSelectedId (host.getVoiceBusIndex() + 1, juce::dontSendNotification);
    frame.voiceBusBox.onChange = [this] {
        if (auto* processor = host.getVoiceProcessor())
            processor->setVoiceBus (frame.voiceBusBox.getSelectedId() - 1);
    };

    // The gain, Gate Off and quiet knobs are left out of this list on purpose: whether they can be
    // used depends on Auto-Gain and the two link toggles, which the lines after it apply.
    enable ({ &input.autoGainToggle, &input.inputCurvePresetBox, &input.gateOnKnob, &input.averagingKnob, &input.fullKnob,
              &input.linkGateOffToggle, &input.anchorQuietToGateToggle, &input.lowCutKnob, &input.highCutKnob,
              &input.inputStatusLabel, &frame.voiceBusBox });
    input.gainKnob.setEnabled (! recorder.autoGain.load());
    input.gateOffKnob.setEnabled (! state.gateSame);
    input.quietKnob.setEnabled (! state.anchorQuiet);
    // Brings the linked knobs and the tracker in line with toggles restored from the state, since
    // setting those toggles silently ran no handler. It has to come after the Gate Off handler is
    // attached, as that handler does the write to the tracker.
    if (state.gateSame || state.anchorQuiet)
        onGateOnChanged();

    // TRACK.
    track.styleBox.setSelectedId (juce::jlimit (1, 5, state.style), juce::dontSendNotification);
    track.styleBox.setTooltip ("Sets hidden physics assumptions for the source - how fast pitch can legitimately move at a "
                               "given confidence. Your sliders are never changed. Vocal: breath-sweep protection. "
                               "Instrument: fast bends allowed. Whistle: demands clean tone. Bass: slow + strong octave guard.");
    track.styleBox.onChange = [this, &state, &tracker] {
        state.style = track.styleBox.getSelectedId();
        // Clamped because the id is 0 when nothing is selected; that falls back to the first row
        // and avoids an index of -1.
        const auto& row = sourceStyles[juce::jlimit (0, 4, state.style - 1)];
        tracker.styleMaxSlew.store (row.maxSlew);
        tracker.styleSolidClarity.store (row.solidClarity);
        // The fifth style also turns pitch correction off. The tracker is written directly and the
        // knob then follows silently, so the store is not done twice. Going back to another style
        // does not restore the earlier amount.
        if (state.style == 5)
        {
            tracker.autoTuneAmount.store (0.0f);
            tune.autoTuneKnob.setValue (0.0, juce::dontSendNotification);
        }
    };
    track.noteEntryBox.setSelectedId (tracker.noteEntryMode.load() + 1, juce::dontSendNotification);
    track.noteEntryBox.onChange = [this, &tracker] {
        const int id = track.noteEntryBox.getSelectedId();
        tracker.noteEntryMode.store (id >= 2 ? id - 1 : 0);
        refreshNoteEntryTooltip();
    };
    // The box was set without a notification, so the tooltip for the current mode has to be filled
    // in by hand this once.
    refreshNoteEntryTooltip();
    // For fields stored as fractions and shown as percentages: a stored 0.45 shows as 45, and
    // dragging to 60 stores 0.6. The inner handler captures the knob and the atomic themselves by
    // reference, so it stays valid after this helper has gone out of scope, as long as those two
    // objects live.
    const auto percentKnob = [this] (VoiceKnob& knob, double lo, double hi, std::atomic<float>& field, const juce::String& tip) {
        setupKnob (knob, lo, hi, 1.0, field.load() * 100.0, " %", tip);
        knob.onValueChange = [&knob, &field] { field.store (static_cast<float> (knob.getValue() / 100.0)); };
    };
    // The counterpart for fields whose stored unit is the one shown, such as milliseconds or
    // semitones; nothing is scaled in either direction.
    const auto plainKnob = [this] (VoiceKnob& knob, double lo, double hi, double step, std::atomic<float>& field,
                                   const juce::String& suffix, const juce::String& tip) {
        setupKnob (knob, lo, hi, step, field.load(), suffix, tip);
        knob.onValueChange = [&knob, &field] { field.store (static_cast<float> (knob.getValue())); };
    };
    // The knob's 20 to 70 is stored as 0.2 to 0.7. Despite the field's name, a larger value makes
    // the tracker harder to trigger.
    percentKnob (track.clarityKnob, 20.0, 70.0, tracker.sensitivity,
                 "CLARITY - how much pitch confidence a frame needs before it can START a note.\n\nLow lets breathy and soft "
                 "onsets through. High fires only on clean tone. Holding a note on needs 55% of this.\n\nTIP: it is a "
                 "threshold, so higher is STRICTER - the same direction as Gate On, which does this job for level.");
    percentKnob (track.breathKnob, 0.0, 100.0, tracker.breathGuard,
                 "Breath/artifact rejection: higher = onsets must hold a stable pitch longer and be cleaner (few ms extra "
                 "onset latency). Lower if soft sung onsets get eaten.");
    plainKnob (track.velWindowKnob, 0.0, 60.0, 1.0, tracker.velLookaheadMs, " ms",
               "How long the attack is measured before the note fires. Longer reads velocity more accurately (peak + average "
               "of the window) but delays the onset by that much. The breath-guard frames are measured anyway, so ~10-15 ms "
               "is usually free.");
    plainKnob (track.splitKnob, 3.0, 24.0, 1.0, tracker.splitInterval, " st",
               "Max legato interval: a confirmed pitch LEAP bigger than this retriggers a new note instead of bending. "
               "Gradual slides are never split - only jumps.");
    plainKnob (track.releaseKnob, 0.0, 400.0, 5.0, tracker.releaseMs, " ms",
               "How long a note holds after dropping below Gate Off before it actually ends. If your level (or voicing) comes "
               "back inside this window, the SAME note continues - no off/on jitter between syllables. Pressure breathes "
               "down during it.");
    setupKnob (routes.dynamicsKnob, 0.0, 100.0, 1.0, tracker.loudPeakMix.load() * 100.0, " % peak", {});
    routes.dynamicsKnob.onValueChange = [this, &tracker] {
        tracker.loudPeakMix.store (static_cast<float> (routes.dynamicsKnob.getValue() / 100.0));
    };
    enable ({ &track.styleBox, &track.noteEntryBox, &track.styleLabel, &track.noteEntryLabel, &routes.dynamicsKnob });
}

// The one path by which the Gate On level reaches the tracker from this panel code: the knob, both
// link toggles and the wiring call it. It reads the knob, so the knob has to hold the new value
// beforehand.
void VoiceSettingsComponent::onGateOnChanged()
{
    const auto& state = host.getVoicePanelState();
    const double db = input.gateOnKnob.getValue();
    host.getVoiceTracker().gateOn.store (dbToLevel (db));
    if (state.gateSame)
        input.gateOffKnob.setValue (db, juce::sendNotificationSync);
    // The quiet level may push the full level up with it. With full at -20 dB, a gate moved to -15
    // dB sets quiet to -15 and full to -9.
    if (state.anchorQuiet)
        setQuietLevelDb (static_cast<float> (db));
}

void VoiceSettingsComponent::refreshNoteEntryTooltip()
{
    // With nothing selected the id is 0 and the index would be -1; the clamp shows the first text
    // instead.
    const int index = juce::jlimit (0, 3, track.noteEntryBox.getSelectedId() - 1);
    track.noteEntryBox.setTooltip (juce::String ("How long to wait before believing your pitch. Humming SLIDES INTO a note, "
                                                 "so the start of one is approach, not intent.")
                                   + "\n\n" + noteEntryModeTexts[index]
                                   + "\n\nTIP: the Delay readout at the bottom shows what this costs here. Live play only - "
                                     "recorded takes are always re-analysed at full accuracy.");
}

// Wires the range, transpose, key and correction controls in the same way as wireInputControls:
// value first, handler second. The key, preset and trigger boxes hand over to applyScaleSelection,
// the preset table and onTuneBindChanged.
void VoiceSettingsComponent::wirePitchControls()
{
    auto& tracker = host.getVoiceTracker();
    auto& state = host.getVoicePanelState();

    // Builds either end of the trusted pitch range from one body; low picks the knob's text, the
    // tracker field and the state field. The knob's values are note numbers, and the text function
    // is set before setupKnob so they read as note names from the start.
    const auto range = [this, &tracker, &state] (VoiceKnob& knob, bool low) {
        knob.textFromValueFunction = [] (double v) { return voiceNoteName (juce::roundToInt (v)); };
        setupKnob (knob, 24.0, 96.0, 1.0, (low ? tracker.pitchRangeLow : tracker.pitchRangeHigh).load(), "",
                   low ? "Bottom of the range the tracker trusts. Set by calibration, a profile, or a dropped file - or drag "
                         "it yourself. Notes an octave outside get folded back in as octave errors."
                       : "Top of the trusted range. The pitch lane dims outside it and flags RANGE when you sing past either end.");
        knob.onValueChange = [&knob, &tracker, &state, low] {
            double v = knob.getValue();
            // The ends are kept at least 3 semitones apart, and the end being dragged gives way:
            // with the top at 60, dragging the bottom to 62 stores 57. The knob is moved back
            // silently so this handler is not entered again. The result goes to the tracker and,
            // as the user's own range, to the panel state.
            if (low && v > tracker.pitchRangeHigh.load() - 3.0)
                knob.setValue (v = tracker.pitchRangeHigh.load() - 3.0, juce::dontSendNotification);
            if (! low && v < tracker.pitchRangeLow.load() + 3.0)
                knob.setValue (v = tracker.pitchRangeLow.load() + 3.0, juce::dontSendNotification);
            (low ? tracker.pitchRangeLow : tracker.pitchRangeHigh).store (static_cast<float> (v));
            (low ? state.userRangeLow : state.userRangeHigh) = static_cast<float> (v);
        };
    };
    range (tune.rangeLowKnob, true);
    range (tune.rangeHighKnob, false);

    // For whole-number fields. The step of 1 keeps slider values integral, so the truncating cast
    // loses nothing.
    const auto intSlider = [this] (juce::Slider& s, double lo, double hi, std::atomic<std::int32_t>& field,
                                   const juce::String& suffix, const juce::String& tip) {
        setupKnob (s, lo, hi, 1.0, field.load(), suffix, tip);
        s.onValueChange = [&s, &field] { field.store (static_cast<std::int32_t> (s.getValue())); };
    };
    intSlider (out.octaveSlider, -2.0, 2.0, tracker.octaveShift, "",
               "Transposes by octaves - sing comfortably low, play the synth high. Applies to the live preview AND the notes "
               "placed on the roll.");
    intSlider (out.semitoneSlider, -12.0, 12.0, tracker.semitoneShift, " st",
               "Fine transpose on top of Octave: +7 = a fifth above, +5 = a fourth, -3 = a minor third. Applies to preview and "
               "placed notes.");

    tune.keyRootBox.setSelectedId (state.keyChoice, juce::dontSendNotification);
    tune.keyRootBox.setTooltip ("Auto-tune targets. 'Roll' follows the piano roll's scale highlight (one source of truth). With "
                                "a key set, targets are ~2 semitones apart, so off-pitch singing still catches the RIGHT note.");
    // applyScaleSelection reads both key boxes, so either one can change alone and the combination
    // still comes out right.
    tune.keyRootBox.onChange = [this, &state] {
        state.keyChoice = tune.keyRootBox.getSelectedId();
        applyScaleSelection();
    };
    tune.keyScaleBox.setSelectedId (state.scale, juce::dontSendNotification);
    tune.keyScaleBox.setTooltip ("Scale used when a root note is chosen (ignored in Roll mode).");
    tune.keyScaleBox.onChange = [this, &state] {
        state.scale = tune.keyScaleBox.getSelectedId();
        applyScaleSelection();
    };
    tune.detectKeyButton.setTooltip ("Sing a melody and Tonquill names the three most likely keys. It listens to your RAW "
                                     "pitch, never the corrected one - detecting key from already-tuned pitch would only "
                                     "report the key it was correcting to. Click a result to use it.");
    tune.detectKeyButton.onClick = [this] { toggleKeyListening(); };

    tune.tunePresetBox.setTooltip ("Starting points for the five correction knobs below. Natural keeps vibrato; Flat holds "
                                   "locks sustains dead steady; Hard tune snaps; Expressive and Smooth glides protect scoops "
                                   "and slides. Tweak anything afterwards - the name clears when you do.");
    tune.tunePresetBox.onChange = [this] {
        const int id = tune.tunePresetBox.getSelectedId();
        // Id 0 arrives when the selection is cleared; there is no table row for it, and the knobs
        // must then stay as they are.
        if (id < 1 || id > 6)
            return;
        const auto& row = correctionPresets()[static_cast<size_t> (id - 1)];
        // The order must match the values in a preset row, as they are paired by position alone.
        // Each knob is set with a synchronous notification so that its own handler converts the
        // value, such as percent to fraction, and writes the tracker.
        juce::Slider* knobs[5] = { &tune.autoTuneKnob, &tune.retuneKnob, &tune.flexKnob, &tune.humanizeKnob, &tune.pitchSmoothKnob };
        for (size_t i = 0; i < 5; ++i)
            knobs[i]->setValue (row.values[i], juce::sendNotificationSync);
        host.showHeaderTip (juce::String (row.name) + " loaded", "Five correction knobs set. Adjust freely.");
    };
    // From 1 in steps of 2 up to 13 gives odd window lengths only.
    setupKnob (tune.pitchSmoothKnob, 1.0, 13.0, 2.0, tracker.pitchSmoothWin.load(), "", "Pitch smoothing.");
    tune.pitchSmoothKnob.onValueChange = [this, &tracker] {
        tracker.pitchSmoothWin.store (static_cast<std::int32_t> (tune.pitchSmoothKnob.getValue()));
    };
    const auto percent = [this] (VoiceKnob& knob, std::atomic<float>& field, const juce::String& tip) {
        setupKnob (knob, 0.0, 100.0, 1.0, field.load() * 100.0, " %", tip);
        knob.onValueChange = [&knob, &field] { field.store (static_cast<float> (knob.getValue() / 100.0)); };
    };
    percent (tune.autoTuneKnob, tracker.autoTuneAmount,
             "Pull toward the nearest semitone. Works with Retune: slow retune preserves vibrato/slides even at 100%.");
    setupKnob (tune.retuneKnob, 5.0, 400.0, 5.0, tracker.retuneMs.load(), " ms",
               "Correction speed. 5-30 ms = hard snap; 100-300 ms = gentle, vibrato passes through.");
    tune.retuneKnob.onValueChange = [this, &tracker] { tracker.retuneMs.store (static_cast<float> (tune.retuneKnob.getValue())); };
    percent (tune.flexKnob, tracker.flexAmount,
             "Size of the free zone BETWEEN scale notes. 0% = classic hard tune (pulls from anywhere); higher = pitch between "
             "targets is treated as expression, so glides and scoops survive full correction.");
    percent (tune.humanizeKnob, tracker.humanizeAmt,
             "After a note sits on target ~1/4 second, the correction slows so sustains drift and breathe like a human instead "
             "of freezing. 0% = machine-steady holds.");

    tune.tuneBindBox.setSelectedId (1, juce::dontSendNotification);
    tune.tuneBindBox.setTooltip ("Live auto-tune control: hold = tuned only while pressed (glide free, land in tune); toggle "
                                 "flips on/off. Green = tuning active.");
    tune.tuneBindBox.onChange = [this] { onTuneBindChanged(); };
    tune.tuneBindLearnButton.setTooltip ("Click, then press a key on your MIDI controller to bind it.");
    // Raises a request flag and returns; no note is known yet at this point. Choosing the first
    // entry of the bind box withdraws the request.
    tune.tuneBindLearnButton.onClick = [this] {
        if (auto* processor = host.getVoiceProcessor())
            processor->block.voiceTriggerLearn.store (true);
    };
    for (auto* c : std::initializer_list<juce::Component*> { &tune.keyRootBox, &tune.keyScaleBox, &tune.detectKeyButton,
                                                             &tune.tunePresetBox, &tune.tuneBindBox, &tune.keyLabel,
                                                             &tune.tunePresetLabel, &tune.tuneBindLabel, &out.octaveLabel,
                                                             &out.semitonesLabel })
        c->setEnabled (true);
    // Usable for the MIDI entries alone, and the box starts on its first entry. onTuneBindChanged
    // updates this on each change.
    tune.tuneBindLearnButton.setEnabled (false);
}

// Translates the box id into what voiceTuneGate reads: source -1 none, 0 MIDI note, 1 middle mouse
// button, 2 Ctrl, 3 Alt. The latch is reset to true first, so a newly chosen mouse toggle begins
// with tuning on and the first press turns it off.
void VoiceSettingsComponent::onTuneBindChanged()
{
    auto& state = host.getVoicePanelState();
    auto* processor = host.getVoiceProcessor();
    state.tuneBindLatch = true;
    switch (tune.tuneBindBox.getSelectedId())
    {
        // Removing the binding also cancels a pending learn request and forgets the learned note.
        case 1:
            state.tuneBindSource = -1;
            if (processor != nullptr)
            {
                processor->block.voiceTriggerLearn.store (false);
                processor->block.voiceTriggerNote.store (-1);
            }
            break;
        // Id 2 is hold and id 3 is toggle. For MIDI the mode lives in the processor's block and
        // not in tuneBindHold, and a note already learned is kept when switching between the two.
        case 2:
        case 3:
            state.tuneBindSource = 0;
            if (processor != nullptr)
                processor->block.voiceTriggerToggleMode.store (tune.tuneBindBox.getSelectedId() == 3 ? 1 : 0);
            break;
        case 4: state.tuneBindSource = 1; state.tuneBindHold = true; break;
        case 5: state.tuneBindSource = 1; state.tuneBindHold = false; break;
        case 6: state.tuneBindSource = 2; state.tuneBindHold = true; break;
        case 7: state.tuneBindSource = 3; state.tuneBindHold = true; break;
        // An unknown or empty selection leaves the source as it was.
        default: break;
    }
    tune.tuneBindLearnButton.setEnabled (state.tuneBindSource == 0);
}

// Tells whether correction should be active at this moment. Presses of the mouse button are found
// by comparing with the previous call, so it must be polled regularly; a press and release that
// both fall between two calls go unnoticed.
bool voiceTuneGate (VoicePanelState& state, const BlockState* block, juce::ModifierKeys mods)
{
    switch (state.tuneBindSource)
    {
        case 0:
        {
            // Without a block or a learned note there is nothing to press, so tuning stays on
            // instead of dropping out as soon as a MIDI entry is chosen.
            if (block == nullptr || block->voiceTriggerNote.load() < 0)
                return true;
            return block->voiceTriggerToggleMode.load() == 1 ? block->voiceTriggerLatched.load() : block->voiceTriggerHeld.load();
        }
        case 1:
        case 2:
        case 3:
        {
            const bool down = state.tuneBindSource == 1 ? mods.isMiddleButtonDown()
                                                        : state.tuneBindSource == 2 ? mods.isCtrlDown() : mods.isAltDown();
            // Toggle traced from a latch of true: the first poll with the button down flips it to
            // false, further polls while held change nothing because tuneBindWasDown is set,
            // release leaves it false, and the next press makes it true. The down state is
            // recorded before the hold return, so switching from hold to toggle with the button
            // still down does not count as a new press.
            const bool pressed = down && ! state.tuneBindWasDown;
            state.tuneBindWasDown = down;
            if (state.tuneBindHold)
                return down;
            if (pressed)
                state.tuneBindLatch = ! state.tuneBindLatch;
            return state.tuneBindLatch;
        }
        // No binding means correction is not gated at all.
        default:
            return true;
    }
}

// ---- control actions ---------------------------------------------------------------------------

void VoiceSettingsComponent::applyCurvePreset()
{
    // Id 0, nothing selected, lands on row 0, the straight line.
    const int row = juce::jlimit (0, 5, input.inputCurvePresetBox.getSelectedId() - 1);
    input.inputCurvePad.setPoints (curvePresetX[row], curvePresetY[row]);
}

// Turns the two key boxes into tuneRoot and scaleSel. Root id 100 is the piano roll entry: it sets
// scaleSel to 1 and leaves tuneRoot untouched, as the scale box does not count there. Root ids 1
// to 12 become 0 to 11.
void VoiceSettingsComponent::applyScaleSelection()
{
    auto& state = host.getVoicePanelState();
    const int root = tune.keyRootBox.getSelectedId();
    if (root == 100)
    {
        state.scaleSel = 1;
        return;
    }
    state.tuneRoot = juce::jlimit (0, 11, root - 1);
    const int scale = tune.keyScaleBox.getSelectedId();
    // Value 1 is taken by the roll, so scale id 1 is stored as 0 and other ids pass unchanged.
    // Root id 10 with scale id 3 gives tuneRoot 9 and scaleSel 3.
    state.scaleSel = scale == 1 ? 0 : scale;
}

// Moves the bottom of the loudness range and keeps it at least 6 dB under the top. The top gives
// way first, up to 0 dB; after that the bottom is held back. With the top at -18, asking for -20
// gives -20 and -14, while asking for -3 gives -6 and 0.
void VoiceSettingsComponent::setQuietLevelDb (float x)
{
    auto& tracker = host.getVoiceTracker();
    if (x > tracker.loudnessCeilingDb.load() - 6.0f)
    {
        tracker.loudnessCeilingDb.store (juce::jmin (x + 6.0f, 0.0f));
        input.fullKnob.setValue (tracker.loudnessCeilingDb.load(), juce::dontSendNotification);
    }
    // Has to follow the ceiling update, as it clamps against the new ceiling. The knobs are then
    // set silently, since a notification would lead back into these setters.
    tracker.loudnessFloorDb.store (juce::jmin (tracker.loudnessCeilingDb.load() - 6.0f, x));
    input.quietKnob.setValue (tracker.loudnessFloorDb.load(), juce::dontSendNotification);
    repaint (layoutState.meterArea.expanded (2));
}

// Mirror image of setQuietLevelDb: the bottom is pushed down first, no lower than -72 dB, and then
// the top is held 6 dB above it. With the bottom at -20, asking for -30 gives -36 and -30.
void VoiceSettingsComponent::setFullLevelDb (float v)
{
    auto& tracker = host.getVoiceTracker();
    if (v < tracker.loudnessFloorDb.load() + 6.0f)
    {
        tracker.loudnessFloorDb.store (juce::jmax (v - 6.0f, -72.0f));
        input.quietKnob.setValue (tracker.loudnessFloorDb.load(), juce::dontSendNotification);
    }
    tracker.loudnessCeilingDb.store (juce::jmax (tracker.loudnessFloorDb.load() + 6.0f, v));
    input.fullKnob.setValue (tracker.loudnessCeilingDb.load(), juce::dontSendNotification);
    repaint (layoutState.meterArea.expanded (2));
}

// The pointers are used unchecked, so the list must not contain null.
void VoiceSettingsComponent::setComponentsVisible (std::initializer_list<juce::Component*> list, bool visible)
{
    for (auto* c : list)
        c->setVisible (visible);
}

} // namespace tq

namespace tq
{

// Last step of the wiring: it attaches the remaining buttons and then runs the calls that bring
// the panel in line with the current source, calibration and monitoring.
void VoiceSettingsComponent::finishControlsAtEnd()
{
    frame.latencyTestButton.onClick = [this] { startLatencyTest(); };
    frame.inputDeviceButton.onClick = [this] { host.showAudioSettings(); };
    frame.printToNotesButton.setTooltip ("Print the whole file to notes at the playhead with the current settings");
    frame.printToNotesButton.onClick = [this] { host.printNotesFromVoiceFile(); };
    for (auto* c : std::initializer_list<juce::Component*> { &frame.latencyTestButton, &frame.inputDeviceButton,
                                                             &frame.printToNotesButton })
        c->setEnabled (true);
    // addChildComponent adds the label without making it visible; it stays hidden until something
    // shows it.
    addChildComponent (latencyTestLabel);
    // Lets the panel receive the mouse events of these two controls as well as their own handling.
    // The false leaves out events from components nested inside them.
    trig.guardKnob.addMouseListener (this, false);
    trig.saveKitButton.addMouseListener (this, false);

    // The source is read back from the recorder, so the panel opens on file or live input as the
    // recorder has it and not on a default.
    setSourceIsFile (host.getInputRecorder().isSourceFile());
    ensureMonitoring();
    refreshCalibrationStatus();
    applyMonitorToggles();
}

} // namespace tq
