// The INPUT, TRACK, TUNE and OUT controls against the engine fields they write.

#include "voice/panel/BehaviourRig.h"

#include "processor/block/ProcessorBlockState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::testpanel
{
namespace
{
// Decibels to amplitude: -20 gives 0.1 and -30 about 0.0316, the scale in which the gate fields
// are stored.
float linear (double db) { return static_cast<float> (std::pow (10.0, db / 20.0)); }

// Each test may first set engine fields on host, then calls open() to build the panel p, moves its
// controls through the helpers and reads the engine's fields back. Notifications are synchronous,
// so a field is already written on the line after the control moved.
struct Controls : ::testing::Test, BehaviourPanel
{
    VoiceTracker& tracker() { return host.getVoiceTracker(); }
    InputRecorder& recorder() { return host.getInputRecorder(); }
    void set (juce::Slider& s, double v) { s.setValue (v, juce::sendNotificationSync); }
    void choose (juce::ComboBox& b, int id) { b.setSelectedId (id, juce::sendNotificationSync); }
    // Sets the state silently and then calls the handler by hand, so it runs exactly once.
    void click (juce::Button& b, bool on)
    {
        b.setToggleState (on, juce::dontSendNotification);
        b.onClick();
    }
};
} // namespace

TEST_F (Controls, BuildingThePanelChangesNothingButAutoGain)
{
    auto& t = host.tracker;
    auto& r = host.recorder;
    // Values outside the knobs' ranges and away from the defaults, so any write shows.
    t.gateOn = 0.0001f;
    t.gateOff = 0.7f;
    t.sensitivity = 0.95f;
    t.loudnessFloorDb = -80.0f;
    t.loudnessCeilingDb = -2.0f;
    t.autoTuneAmount = 0.33f;
    t.retuneMs = 2.0f;
    t.pitchSmoothWin = 4;
    t.pitchRangeLow = 20.0f;
    t.pitchRangeHigh = 100.0f;
    t.noteEntryMode = 2;
    t.styleMaxSlew = 99.0f;
    t.styleSolidClarity = 0.1f;
    t.octaveShift = 1;
    t.loudPeakMix = 0.5f;
    r.gainDb = 60.0f;
    r.hpfHz = 10.0f;
    r.lpfHz = 500.0f;
    r.levelWindowMs = 30.0f;
    // The one field that building the panel is expected to change, so it must start as true for
    // the check to mean anything.
    r.autoGain = true;
    float curveBefore[InputRecorder::kCurvePoints];
    r.copyDynamicsCurve (curveBefore);

    open();

    EXPECT_FALSE (r.autoGain.load());
    // Exact comparison on purpose: a value that had gone through a knob would come back clamped or
    // rounded.
    EXPECT_EQ (t.gateOn.load(), 0.0001f);
    EXPECT_EQ (t.gateOff.load(), 0.7f);
    EXPECT_EQ (t.sensitivity.load(), 0.95f);
    EXPECT_EQ (t.loudnessFloorDb.load(), -80.0f);
    EXPECT_EQ (t.loudnessCeilingDb.load(), -2.0f);
    EXPECT_EQ (t.autoTuneAmount.load(), 0.33f);
    EXPECT_EQ (t.retuneMs.load(), 2.0f);
    EXPECT_EQ (t.pitchSmoothWin.load(), 4);
    EXPECT_EQ (t.pitchRangeLow.load(), 20.0f);
    EXPECT_EQ (t.pitchRangeHigh.load(), 100.0f);
    EXPECT_EQ (t.noteEntryMode.load(), 2);
    EXPECT_EQ (t.styleMaxSlew.load(), 99.0f);
    EXPECT_EQ (t.styleSolidClarity.load(), 0.1f);
    EXPECT_EQ (t.octaveShift.load(), 1);
    EXPECT_EQ (t.loudPeakMix.load(), 0.5f);
    EXPECT_EQ (r.gainDb.load(), 60.0f);
    EXPECT_EQ (r.hpfHz.load(), 10.0f);
    // The knob shows this value as off, but the display must not be written back: the field keeps
    // its 500.
    EXPECT_EQ (r.lpfHz.load(), 500.0f);
    EXPECT_EQ (r.levelWindowMs.load(), 30.0f);
    float curveAfter[InputRecorder::kCurvePoints];
    r.copyDynamicsCurve (curveAfter);
    for (int i = 0; i < InputRecorder::kCurvePoints; ++i)
        EXPECT_NEAR (curveAfter[i], curveBefore[i], 1.0e-6f) << i;
    // A stored low-pass below 1 kHz reads as off.
    EXPECT_EQ (p->input.highCutKnob.getTextFromValue (p->input.highCutKnob.getValue()), "Off");
}

TEST_F (Controls, NoteGateLinkAndLoudnessAnchor)
{
    open();
    auto& in = p->input;
    // Link off: NOTE ON moves Note On only.
    set (in.gateOnKnob, -20.0);
    EXPECT_FLOAT_EQ (tracker().gateOn.load(), linear (-20.0));
    // With the link off, Note Off keeps the value it had before the knob moved.
    EXPECT_EQ (tracker().gateOff.load(), 0.05f);
    // Link on copies Note On and keeps them one level.
    click (in.linkGateOffToggle, true);
    EXPECT_FALSE (in.gateOffKnob.isEnabled());
    EXPECT_FLOAT_EQ (tracker().gateOff.load(), linear (-20.0));
    set (in.gateOnKnob, -30.0);
    EXPECT_FLOAT_EQ (tracker().gateOn.load(), linear (-30.0));
    EXPECT_FLOAT_EQ (tracker().gateOff.load(), linear (-30.0));
    EXPECT_TRUE (host.state.gateSame);

    // Anchor on, FULL at -8.
    tracker().loudnessCeilingDb = -8.0f;
    click (in.anchorQuietToGateToggle, true);
    EXPECT_FALSE (in.quietKnob.isEnabled());
    // QUIET follows the gate to -10. FULL at -8 would be only 2 dB above it, so it is pushed to
    // -10 + 6 = -4.
    set (in.gateOnKnob, -10.0);
    EXPECT_EQ (tracker().loudnessFloorDb.load(), -10.0f);
    EXPECT_EQ (tracker().loudnessCeilingDb.load(), -4.0f);
    tracker().loudnessCeilingDb = -8.0f;
    // At -20 the gap to -8 is already 12 dB, so FULL stays where it is.
    set (in.gateOnKnob, -20.0);
    EXPECT_EQ (tracker().loudnessFloorDb.load(), -20.0f);
    EXPECT_EQ (tracker().loudnessCeilingDb.load(), -8.0f);
    EXPECT_EQ (in.quietKnob.getValue(), -20.0);
}

TEST_F (Controls, QuietAndFullStaySixDecibelsApart)
{
    open();
    // Each row gives the starting floor and ceiling, the knob moved and the result. Moving QUIET
    // to -3 would need FULL at +3, but FULL stops at 0, so QUIET falls back to -6. Moving FULL to
    // -30 with QUIET at -34 pushes QUIET down to -36.
    struct Case
    {
        float floor, ceiling;
        bool moveQuiet;
        float value, wantFloor, wantCeiling;
    };
    const Case cases[] = {
        { -34, -8, true, -3, -6, 0 },     // QUIET -3 pushes FULL to 0 and stays at -6
        { -34, -8, true, -6, -6, 0 },
        { -34, -8, true, -40, -40, -8 },  // only QUIET moves
        { -34, -8, false, -30, -36, -30 },
        { -70, -8, false, -30, -70, -30 },
    };
    for (const auto& c : cases)
    {
        // Writes the fields past the knobs, so a knob whose field does not move may still show the
        // row before. This is why the knob checks below are conditional.
        tracker().loudnessFloorDb = c.floor;
        tracker().loudnessCeilingDb = c.ceiling;
        if (c.moveQuiet)
            p->setQuietLevelDb (c.value);
        else
            p->setFullLevelDb (c.value);
        EXPECT_EQ (tracker().loudnessFloorDb.load(), c.wantFloor) << c.value;
        EXPECT_EQ (tracker().loudnessCeilingDb.load(), c.wantCeiling) << c.value;
        // The moved knob shows its field; the other follows whenever its field moved.
        if (c.moveQuiet || c.wantFloor != c.floor)
        {
            EXPECT_EQ (p->input.quietKnob.getValue(), c.wantFloor);
        }
        if (! c.moveQuiet || c.wantCeiling != c.ceiling)
        {
            EXPECT_EQ (p->input.fullKnob.getValue(), c.wantCeiling);
        }
    }
}

TEST_F (Controls, SourceStyleAndNoteEntry)
{
    open();
    const struct
    {
        int id;
        float slew, clarity;
    } rows[] = { { 1, 45, 0.75f }, { 2, 200, 0.55f }, { 3, 80, 0.85f }, { 4, 25, 0.70f }, { 5, 120, 0.60f } };
    for (const auto& r : rows)
    {
        choose (p->track.styleBox, r.id);
        EXPECT_EQ (tracker().styleMaxSlew.load(), r.slew);
        EXPECT_EQ (tracker().styleSolidClarity.load(), r.clarity);
        EXPECT_EQ (host.state.style, r.id);
    }
    // Talk set auto-tune to 0; Vocal afterwards leaves it.
    EXPECT_EQ (tracker().autoTuneAmount.load(), 0.0f);
    EXPECT_EQ (p->tune.autoTuneKnob.getValue(), 0.0);
    choose (p->track.styleBox, 1);
    EXPECT_EQ (tracker().autoTuneAmount.load(), 0.0f);

    // The box id is the engine's mode plus one, as id 0 means no selection in a ComboBox. The
    // tooltip is rebuilt for each choice but keeps its general opening sentence.
    choose (p->track.noteEntryBox, 4);
    EXPECT_EQ (tracker().noteEntryMode.load(), 3);
    EXPECT_TRUE (p->track.noteEntryBox.getTooltip().contains ("STACCATO - a different rule"));
    choose (p->track.noteEntryBox, 1);
    EXPECT_EQ (tracker().noteEntryMode.load(), 0);
    EXPECT_TRUE (p->track.noteEntryBox.getTooltip().contains ("INSTANT - fires the moment"));
    EXPECT_TRUE (p->track.noteEntryBox.getTooltip().startsWith ("How long to wait before believing your pitch."));
}

TEST_F (Controls, KnobsWriteTheirFields)
{
    open();
    // CLARITY, BREATH and DYNAMICS are percentages stored as fractions, 50 becoming 0.5. The other
    // knobs here store their value unscaled.
    set (p->track.clarityKnob, 50.0);
    EXPECT_FLOAT_EQ (tracker().sensitivity.load(), 0.5f);
    set (p->track.breathKnob, 30.0);
    EXPECT_FLOAT_EQ (tracker().breathGuard.load(), 0.3f);
    set (p->track.releaseKnob, 120.0);
    EXPECT_EQ (tracker().releaseMs.load(), 120.0f);
    set (p->routes.dynamicsKnob, 25.0);
    EXPECT_FLOAT_EQ (tracker().loudPeakMix.load(), 0.25f);
    set (p->out.octaveSlider, -2.0);
    set (p->out.semitoneSlider, 7.0);
    EXPECT_EQ (tracker().octaveShift.load(), -2);
    EXPECT_EQ (tracker().semitoneShift.load(), 7);
    set (p->input.averagingKnob, 10.0);
    EXPECT_EQ (recorder().levelWindowMs.load(), 10.0f);
    set (p->input.lowCutKnob, 90.0);
    EXPECT_EQ (recorder().hpfHz.load(), 90.0f);

    auto& high = p->input.highCutKnob;
    // 19500 is stored as 0, which stands for no filter and reads "Off". From the thousands up the
    // text is shortened, 4500 to "4.5k", while 850 is shown in full.
    const struct
    {
        double value;
        float stored;
        const char* text;
    } cuts[] = { { 19500, 0.0f, "Off" }, { 4500, 4500.0f, "4.5k" }, { 850, 850.0f, "850" } };
    for (const auto& c : cuts)
    {
        set (high, c.value);
        EXPECT_EQ (recorder().lpfHz.load(), c.stored);
        EXPECT_EQ (high.getTextFromValue (high.getValue()), c.text);
    }
}

TEST_F (Controls, GainFollowsAutoGainAndHoldsItWhenSwitchedOff)
{
    open();
    auto& in = p->input;
    in.autoGainToggle.setToggleState (true, juce::dontSendNotification);
    in.autoGainToggle.onClick();
    EXPECT_TRUE (recorder().autoGain.load());
    EXPECT_FALSE (in.gainKnob.isEnabled());
    // Plays the engine's part: it publishes the gain it applied, and the panel's next tick copies
    // it to the knob.
    recorder().appliedGainDb = 7.5f;
    p->timerCallback();
    EXPECT_DOUBLE_EQ (in.gainKnob.getValue(), 7.5);
    // A disabled knob writes nothing.
    set (in.gainKnob, 20.0);
    EXPECT_EQ (recorder().gainDb.load(), 0.0f);

    in.autoGainToggle.setToggleState (false, juce::dontSendNotification);
    in.autoGainToggle.onClick();
    // Switching off takes over the applied 7.5 and not the 20 just set on the disabled knob, so
    // the level does not jump.
    EXPECT_EQ (recorder().gainDb.load(), 7.5f);
    EXPECT_EQ (p->manualGainDb, 7.5f);
    set (in.gainKnob, 3.0);
    EXPECT_FLOAT_EQ (recorder().gainDb.load(), 3.0f);
}

TEST_F (Controls, CurvePresetsReachTheDynamicsCurve)
{
    open();
    // Row 5, "Hard Compress": y 0.52 at x 0.25 and 0.85 at 0.75.
    choose (p->input.inputCurvePresetBox, 5);
    EXPECT_EQ (host.state.curvePreset, 5);
    float curve[InputRecorder::kCurvePoints];
    recorder().copyDynamicsCurve (curve);
    // Points 16 and 48 lie about a quarter and three quarters of the way along the curve, hence
    // the x values of 0.25 and 0.75.
    EXPECT_NEAR (curve[16], 0.52f, 0.02f);
    EXPECT_NEAR (curve[48], 0.85f, 0.02f);
    // No selection counts as the first row.
    p->input.inputCurvePresetBox.setSelectedId (0, juce::dontSendNotification);
    p->applyCurvePreset();
    recorder().copyDynamicsCurve (curve);
    EXPECT_NEAR (curve[16], 0.25f, 0.02f);
}

TEST_F (Controls, KeptInputCurveSurvivesANewPanel)
{
    open();
    choose (p->input.inputCurvePresetBox, 3);
    // The first panel must be gone before the state is changed and a second one built. Preset 1
    // would give 0.25 at point 16, so the 0.10 found below can only come from the kept points of
    // preset 3.
    p.reset();
    host.state.curvePreset = 1;  // the kept points win over the preset
    open();
    float curve[InputRecorder::kCurvePoints];
    recorder().copyDynamicsCurve (curve);
    EXPECT_NEAR (curve[16], 0.10f, 0.02f);
}

TEST_F (Controls, RangeKnobsNeverCross)
{
    open();
    tracker().pitchRangeHigh = 84.0f;
    // The low end stops 3 semitones under the high end: 84 - 3 = 81. In the same way, 40 for the
    // high end is raised to 81 + 3 = 84. The stored user range gets the limited value, not the
    // requested one.
    set (p->tune.rangeLowKnob, 90.0);
    EXPECT_EQ (p->tune.rangeLowKnob.getValue(), 81.0);
    EXPECT_EQ (tracker().pitchRangeLow.load(), 81.0f);
    EXPECT_EQ (host.state.userRangeLow, 81.0f);
    set (p->tune.rangeHighKnob, 40.0);
    EXPECT_EQ (tracker().pitchRangeHigh.load(), 84.0f);
    EXPECT_EQ (p->tune.rangeHighKnob.getValue(), 84.0);
    // Note 60 reads C5 on the range knobs.
    EXPECT_EQ (p->tune.rangeLowKnob.getTextFromValue (60.0), "C5");
}

TEST_F (Controls, KeyAndScaleChoice)
{
    open();
    // A normal key gives root = key - 1, so 10 becomes 9. Key 100 gives no root (-1) and selection
    // 1 whatever the scale, while scale 1 with a normal key gives selection 0.
    const struct
    {
        int key, scale, wantSel, wantRoot;
    } cases[] = { { 100, 3, 1, -1 }, { 1, 1, 0, 0 }, { 10, 3, 3, 9 }, { 5, 6, 6, 4 } };
    for (const auto& c : cases)
    {
        host.state.tuneRoot = -1;
        choose (p->tune.keyScaleBox, c.scale);
        choose (p->tune.keyRootBox, c.key);
        // A ComboBox sends nothing when its id is already selected, so the direct call makes sure
        // that each row is applied.
        p->applyScaleSelection();
        EXPECT_EQ (host.state.scaleSel, c.wantSel) << c.key;
        EXPECT_EQ (host.state.tuneRoot, c.wantRoot) << c.key;
        EXPECT_EQ (host.state.keyChoice, c.key);
        EXPECT_EQ (host.state.scale, c.scale);
    }
}

TEST_F (Controls, CorrectionPresetsAndTheirCheck)
{
    open();
    p->setVoiceTab (VoiceSettingsComponent::tabTune);
    choose (p->tune.tunePresetBox, 5);  // "Smooth glides"
    EXPECT_EQ (tracker().pitchSmoothWin.load(), 9);
    EXPECT_EQ (tracker().retuneMs.load(), 140.0f);
    EXPECT_FLOAT_EQ (tracker().autoTuneAmount.load(), 0.7f);
    EXPECT_EQ (host.lastTip().title, "Smooth glides loaded");
    EXPECT_EQ (host.lastTip().text, "Five correction knobs set. Adjust freely.");

    choose (p->tune.tunePresetBox, 1);  // "Natural": AUTO-TUNE 55
    // Moves the knob silently, so only the check on the tick can notice it. Being 0.4 away from
    // the preset's 55 still counts as a match; 0.5 away clears the selection.
    p->tune.autoTuneKnob.setValue (55.4, juce::dontSendNotification);
    p->timerCallback();
    EXPECT_EQ (p->tune.tunePresetBox.getSelectedId(), 1);
    p->tune.autoTuneKnob.setValue (55.5, juce::dontSendNotification);
    p->timerCallback();
    EXPECT_EQ (p->tune.tunePresetBox.getSelectedId(), 0);

    choose (p->tune.tunePresetBox, 3);  // "Hard tune"; RETUNE 5 -> 10 clears it
    set (p->tune.retuneKnob, 10.0);
    p->timerCallback();
    EXPECT_EQ (p->tune.tunePresetBox.getSelectedId(), 0);
}

TEST_F (Controls, TuneBindChoices)
{
    open();
    auto& box = p->tune.tuneBindBox;
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_FALSE (p->tune.tuneBindLearnButton.isEnabled());
    const struct
    {
        int id, source;
        bool hold, learn;
    } rows[] = { { 2, 0, true, true }, { 4, 1, true, false }, { 5, 1, false, false }, { 6, 2, true, false },
                 { 7, 3, true, false }, { 1, -1, true, false } };
    for (const auto& r : rows)
    {
        // Cleared before each choice, so finding it true afterwards shows that the choice itself
        // switched the latch on.
        host.state.tuneBindLatch = false;
        choose (box, r.id);
        EXPECT_EQ (host.state.tuneBindSource, r.source) << r.id;
        // Hold or toggle is only compared for the mouse button and the modifier keys, so the
        // expected hold value in the rows for sources 0 and -1 is not tested.
        if (r.source > 0)
        {
            EXPECT_EQ (host.state.tuneBindHold, r.hold) << r.id;
        }
        EXPECT_TRUE (host.state.tuneBindLatch);
        EXPECT_EQ (p->tune.tuneBindLearnButton.isEnabled(), r.learn) << r.id;
    }
}

// The gate keeps its latch in the state passed in, so the calls build on each other and their
// order matters.
TEST (VoiceTuneGate, FollowsTheBoundKeyButtonOrModifier)
{
    VoicePanelState state;
    BlockState block;
    using M = juce::ModifierKeys;
    state.tuneBindSource = -1;
    EXPECT_TRUE (voiceTuneGate (state, &block, {}));

    // MIDI key: always on without a bound key; then held or latched by the mode.
    state.tuneBindSource = 0;
    block.voiceTriggerToggleMode = 1;
    block.voiceTriggerLatched = false;
    EXPECT_TRUE (voiceTuneGate (state, &block, {}));
    // With a key bound, toggle mode 1 follows the latch, which is off here. Mode 0 below follows
    // the held flag instead.
    block.voiceTriggerNote = 60;
    EXPECT_FALSE (voiceTuneGate (state, &block, {}));
    block.voiceTriggerToggleMode = 0;
    block.voiceTriggerHeld = true;
    EXPECT_TRUE (voiceTuneGate (state, &block, {}));

    // Ctrl held.
    state.tuneBindSource = 2;
    state.tuneBindHold = true;
    EXPECT_TRUE (voiceTuneGate (state, &block, M (M::ctrlModifier)));
    EXPECT_FALSE (voiceTuneGate (state, &block, {}));

    // Middle mouse toggle: each press flips, holding does not.
    state.tuneBindSource = 1;
    state.tuneBindHold = false;
    state.tuneBindLatch = true;
    const M middle (M::middleButtonModifier);
    // The latch starts on, so the first press turns it off. The second call sees the button still
    // down and the third sees it released, and neither flips it; the next press turns it on again.
    EXPECT_FALSE (voiceTuneGate (state, &block, middle));
    EXPECT_FALSE (voiceTuneGate (state, &block, middle));
    EXPECT_FALSE (voiceTuneGate (state, &block, {}));
    EXPECT_TRUE (voiceTuneGate (state, &block, middle));
}

} // namespace tq::testpanel
