// The panel's tick: its step order, the delay readout, stream warnings, clipping advice, the
// calibration line, the input status and the voice-bus flags from a real Audio Send.

#include "voice/panel/BehaviourRig.h"

#include "audiosend/AudioSendTestSupport.h"
#include "audiosend/VoiceSendProcessor.h"
#include "voice/capture/TestAudioDevice.h"
#include "voice/panel/VoicePanelTickSteps.h"

#include <gtest/gtest.h>

namespace tq::testpanel
{

// The label rounds the sum of all the legs to whole milliseconds. With rate and block unknown,
// three legs become 512 / 44.1 = 11.6 ms each, and 34.8 + 17.4 + 0.5 = 52.7 shows as 53.
TEST (VoicePanelDelay, ReadoutByBlockRateAndBuild)
{
    const struct
    {
        double rate;
        int block;
        bool standalone;
        const char* label;
        // Whether the block is over the 12 ms limit. The limit itself is still fine: 576 samples
        // at 48 kHz are exactly 12.0 ms, 600 are 12.5.
        bool red;
    } cases[] = {
        // B 10.7 + W 10.7 + O 17.4 + Q 0.5 + B 10.7 = 50.0
        { 48000, 512, true, "Delay  ~50 ms", false },
        // plug-in: the FX ring adds another B
        { 48000, 512, false, "Delay  ~61 ms", false },
        // 600 samples at 48 kHz: 12.5 ms per leg
        { 48000, 600, true, "Delay  ~54 ms", true },
        { 48000, 576, true, "Delay  ~53 ms", false },
        // unknown rate and block: 44100 and 512
        { 0, 0, true, "Delay  ~53 ms", false },
    };
    for (const auto& c : cases)
    {
        DelayInputs in;
        in.rate = c.rate;
        in.block = c.block;
        in.standalone = c.standalone;
        // Three frames of 5.8 ms make 17.4 ms, more than this minimum of 15, so the frame count
        // decides the onset that the tooltip reports.
        in.minOnsetMs = 15.0f;
        in.msPerFrame = 5.8;
        in.onsetFrames = 3;
        const auto d = computeDelayReadout (in);
        EXPECT_EQ (d.label, c.label) << c.block << " " << c.standalone;
        EXPECT_EQ (d.B > 12.0, c.red);
        EXPECT_TRUE (d.tooltip.contains ("Onset: 17.4 ms   (3 frames of 5.8 ms)"));
        EXPECT_EQ (d.tooltip.contains ("FX ring: "), ! c.standalone);
        EXPECT_TRUE (d.tooltip.endsWith ("the synth's own attack sits on top of all of it."));
    }
}

TEST (VoicePanelDelay, TriggerVariantCountsFramesByType)
{
    DelayInputs in;
    in.rate = 48000;
    in.block = 480;  // 10 ms
    in.standalone = false;
    // Round figures, 10 ms a block and 5 ms a frame, let the expected totals below be written out
    // leg by leg. The other onset inputs keep their defaults.
    in.msPerFrame = 5.0;
    const auto d = computeDelayReadout (in);
    const struct
    {
        // With alt set the type fixes the number of frames and the average is ignored: a kick
        // takes 3 although its average is 2, a snare 2 although its average is 1. Type -1 is a pad
        // of no known type, and there the average of 3 is what the tooltip shows.
        int type, average;
        bool alt;
        int total;
        const char* identity;
    } cases[] = {
        { 1, 2, true, 10 + 10 + 5 + 15 + 1 + 10, "Identity: 15.0 ms   (this Kick, 3 frames - TYPE + SPEED)" },
        { 3, 2, true, 10 + 10 + 5 + 10 + 1 + 10, "Identity: 10.0 ms   (this Hi-hat, 2 frames - TYPE + SPEED)" },
        { 2, 1, true, 10 + 10 + 5 + 10 + 1 + 10, "(this Snare, 2 frames" },
        { -1, 3, false, 56, "(this pad, 3 frames" },
    };
    for (const auto& c : cases)
    {
        const auto t = computeTriggerDelay (in, d, c.type, c.average, c.alt);
        EXPECT_EQ (t.total, c.total) << c.type;
        EXPECT_EQ (t.label, "Trigger delay  ~" + juce::String (c.total) + " ms   (hover for the sources)");
        EXPECT_TRUE (t.tooltip.contains (c.identity)) << t.tooltip;
        EXPECT_TRUE (t.tooltip.contains ("FX ring: 10.0 ms   (mic track -> instrument)\n"));
        EXPECT_TRUE (t.tooltip.endsWith ("measure the whole chain with a loopback recording."));
    }
    // The build changes the basic readout as well, so it is computed again here; d still describes
    // the plug-in.
    in.standalone = true;
    EXPECT_TRUE (computeTriggerDelay (in, computeDelayReadout (in), 1, 2, true)
                     .tooltip.endsWith ("TIP: standalone talks to the interface directly, so this is the whole software chain."));
}

TEST (VoicePanelDelay, StreamWarnings)
{
    EXPECT_EQ (streamWarningText (48000, 48000, true, 1.0), "");
    EXPECT_EQ (streamWarningText (48000, 48000, true, 1.02), "");  // exactly 1.02 is fine
    EXPECT_TRUE (streamWarningText (48000, 48000, true, 1.03).startsWith ("\n\nWRONG RATE - more than one"));
    // The ratio is checked on both sides: a stream at half speed is as wrong as one that runs too
    // fast.
    EXPECT_TRUE (streamWarningText (48000, 48000, true, 0.5).contains ("WRONG RATE"));
    EXPECT_EQ (streamWarningText (48000, 48000, false, 1.5), "");  // needs capturing
    EXPECT_EQ (streamWarningText (48000, 48000, true, 0.0), "");   // not measured yet
    // The first rate is the host's and the second the stream's. Unlike the ratio warning, this one
    // needs neither capturing nor a measured ratio.
    EXPECT_EQ (streamWarningText (48000, 44100, false, 0.0),
               "\n\nSAMPLE RATE MISMATCH - the voice stream is at 44.1k while the host runs at 48.0k. Timing is corrected "
               "for it, but check the FX and the host agree.");
}

// In the two rows that send the user to the interface, the reduction equals the gain's distance
// from -12 dB: a gain of -10 leaves 2 and a gain of 5 leaves 17. In the second row the 6 dB wanted
// fit into the 22 available, so lowering Gain is enough. With Auto-Gain on there is no figure to
// give, so the reduction is 0.
TEST (VoicePanelMeter, ClipAdviceWithAndWithoutAutoGain)
{
    const struct
    {
        float peakDb;
        bool autoGain;
        float gain;
        float reduce;
        const char* text;
    } cases[] = {
        { 0, true, 10, 0, "Clipping - Auto-Gain is driving it. Turn Auto-Gain off to set the level by hand." },
        { 0, false, 10, 6, "Clipping - lower Gain by about 6 dB" },
        { -3.5f, false, -9, 3, "Clipping - lower Gain by about 3 dB" },
        { 0, false, -10, 2, "Clipping before Tonquill - turn your interface's input down about 6 dB" },
        { 20, false, 5, 17, "Clipping - lower Gain to 0 dB, then turn your interface down" },
    };
    for (const auto& c : cases)
    {
        const auto a = clipAdvice (c.peakDb, c.autoGain, c.gain);
        EXPECT_EQ (a.text, c.text) << c.gain;
        EXPECT_FLOAT_EQ (a.reduceDb, c.reduce) << c.gain;
    }
}

TEST (VoicePanelCalibration, StatusLineFromTheProfile)
{
    EXPECT_EQ (calibrationStatusText (nullptr), juce::String ("No voice profile - CALIBRATE measures your own formant range"));
    // A profile with nothing measured must read the same as no profile at all.
    VoiceProfile profile;
    EXPECT_EQ (calibrationStatusText (&profile), "No voice profile - CALIBRATE measures your own formant range");
    const float f1[5] = { 300, 450, 700, 500, 290 };
    const float f2[5] = { 800, 900, 1200, 1800, 2240 };
    for (int i = 0; i < 5; ++i)
    {
        profile.vowels[i].reps = 2;
        profile.vowels[i].f1 = f1[i];
        profile.vowels[i].f2 = f2[i];
    }
    profile.vowels[0].registers[0].reps = 1;
    profile.vowels[0].registers[0].shape[0] = 0.2f;
    profile.vowels[1].registers[1].reps = 1;
    profile.vowels[1].registers[1].shape[0] = 0.0f;  // no first value: not a template
    // The range is widened by a factor of 1.12 at both ends and the fractions are cut: 290 / 1.12
    // = 258.9 gives 258, 700 * 1.12 = 784, 800 / 1.12 = 714.3 gives 714, and 2240 * 1.12 = 2508.8
    // gives 2508.
    EXPECT_EQ (calibrationStatusText (&profile), "F1 258-784  F2 714-2508 Hz  |  1 tmpl  no level cal");
    profile.haveLevels = true;
    profile.noiseFloorDb = -61.6f;
    // Taking away the repetition count is enough to make the register no template, though its
    // shape value stays. The noise floor is rounded, not cut: -61.6 reads -62.
    profile.vowels[0].registers[0].reps = 0;
    EXPECT_EQ (calibrationStatusText (&profile), "F1 258-784  F2 714-2508 Hz  |  no tmpl  floor -62 dB");
}

// Leaves open() to each test, since some must change the host's block size or device before the
// panel is built. Ticks are made by calling timerCallback() directly, so no time has to pass.
struct Tick : ::testing::Test, BehaviourPanel
{
};

TEST_F (Tick, StepsRunInOrderAndEmptyHooksAreSkipped)
{
    open();
    p->tickHooks = {};  // the pages' own steps out: only the panel's steps run
    juce::StringArray log;
    // The panel holds a plain pointer to a local list, so it is set back to nullptr before the
    // list goes out of scope.
    p->tickLog = &log;
    p->timerCallback();
    EXPECT_EQ (log.joinIntoString (","), "monitoring,calibration,voicelessToggle,delayReadout,inputStatus,tuneBind,busFlags,"
                                         "rangeKnobs,meter,kitTeach,monitorToggles,repaint");

    log.clear();
    juce::StringArray calls;
    p->tickHooks.learnSweep = [&] { calls.add ("sweep"); };
    p->tickHooks.routeConflicts = [&] { calls.add ("conflicts"); };
    p->tickHooks.triggerTeachFlags = [&] { calls.add ("teach"); };
    // Returning true ends the tick at this step: the log expected below stops at
    // calibrationCapture and has no repaint after it, unlike the first one.
    p->tickHooks.calibrationCapture = [&] { calls.add ("capture"); return true; };  // a finished range take
    // On the TUNE tab the tick gains tunePresetCheck, which the first log, taken on the opening
    // tab, does not have.
    p->setVoiceTab (VoiceSettingsComponent::tabTune);
    p->timerCallback();
    EXPECT_EQ (log.joinIntoString (","), "monitoring,learnSweep,calibration,voicelessToggle,delayReadout,inputStatus,tuneBind,"
                                         "busFlags,rangeKnobs,routeConflicts,meter,triggerTeachFlags,tunePresetCheck,"
                                         "monitorToggles,calibrationCapture");
    EXPECT_EQ (calls.joinIntoString (","), "sweep,conflicts,teach,capture");
    p->tickLog = nullptr;
}

// The bus status line repaints when its text changes, and only then: a window opened while
// the Audio Send was live but not yet read kept saying it waits for the DAW input to go quiet.
TEST_F (Tick, TheBusStatusLineRepaintsWhenItChanges)
{
    open (1.0f, false);
    // Taken by value and checked not to be empty, because contains and intersects prove nothing
    // about an empty rectangle.
    const auto line = p->layoutState.busRowRest;
    ASSERT_FALSE (line.isEmpty());
    host.feed.busWriterLive = true;
    p->timerCallback();
    EXPECT_TRUE (p->tickState.lastRepaint.contains (line));
    EXPECT_EQ (p->tickState.statusMessage, "Audio Send is live on bus A - waiting for the DAW input to go quiet");
    p->timerCallback();
    EXPECT_FALSE (p->tickState.lastRepaint.intersects (line)) << "a steady line is not repainted";

    // The writer is still live, but receiving ranks above it in the status line, so the text
    // changes and the line has to be painted again.
    host.feed.busReceiving = true;
    p->timerCallback();
    EXPECT_TRUE (p->tickState.lastRepaint.contains (line));
    EXPECT_EQ (p->tickState.statusMessage, "Receiving from Tonquill Audio Send");
}

// A standalone whose sound card has no inputs (an output-only device): the panel open on it
// leaves the running device alone tick after tick. Reopening it on every tick kept the
// message thread waiting on the device's thread, so the program stopped answering.
TEST_F (Tick, AnOutputOnlyDeviceIsNotReopenedEveryTick)
{
    // Counts the starts of the device: JUCE calls audioDeviceAboutToStart whenever a device starts
    // with this callback registered, so each reopening adds one.
    struct Starts : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                               const juce::AudioIODeviceCallbackContext&) override {}
        void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++count; }
        void audioDeviceStopped() override {}
        int count = 0;
    } starts;
    // No inputs and two outputs, as on an output-only sound card.
    tq::test::TestDeviceManager devices (0, 2);
    ASSERT_NE (devices.device(), nullptr);
    devices.manager.addAudioCallback (&starts);
    // Read after the callback was added, because adding one to a running device already calls
    // audioDeviceAboutToStart once.
    const int before = starts.count;
    host.deviceManager = &devices.manager;
    open();
    ticks (20);
    EXPECT_EQ (starts.count, before) << "the device was opened again " << starts.count - before << " times";
    EXPECT_TRUE (devices.device()->isOpen());
    EXPECT_FALSE (host.standaloneHasAudioInput());
    EXPECT_EQ (starts.count, before);
    // The callback is unregistered while both it and the device manager exist. The panel is then
    // closed before the local manager goes, since the host still points to it.
    devices.manager.removeAudioCallback (&starts);
    p.reset();
}

TEST_F (Tick, DelayLabelTurnsRedWithLongBuffers)
{
    host.block = 600;
    open();
    p->timerCallback();
    // The 12.5 ms of a 600-sample block are cut to 12 in the text, though it is the exact value
    // that crosses the limit.
    EXPECT_TRUE (p->frame.hintLabel.getText().endsWith ("   -  buffer 12 ms/leg, set 128-256"));
    EXPECT_EQ (p->frame.hintLabel.findColour (juce::Label::textColourId), juce::Colour (0xfff87171));
    // The label has to recover by itself: the next tick takes up the new block size and puts back
    // both the text and the normal colour.
    host.block = 576;
    p->timerCallback();
    EXPECT_FALSE (p->frame.hintLabel.getText().contains ("buffer"));
    EXPECT_EQ (p->frame.hintLabel.findColour (juce::Label::textColourId), juce::Colour (0xff64748b));
    EXPECT_TRUE (p->frame.hintLabel.getTooltip().contains (" ms from your voice to the synth receiving MIDI."));
}

TEST_F (Tick, ClipHoldAndAdviceLine)
{
    open();
    auto& r = host.recorder;
    // Low cut and curve are turned off so that the level fed in reaches the meter unchanged.
    r.hpfHz = 0.0f;
    r.curveEnabled = false;
    p->setVoiceTab (VoiceSettingsComponent::tabInput);
    feedLevel (r, 0.999f);
    p->timerCallback();
    // One clipping tick fills both counters, 60 for the hold and 90 for the advice line.
    EXPECT_EQ (p->display.clipHoldTicks, 60);
    EXPECT_EQ (p->display.gainAdviceCount, 90);
    EXPECT_TRUE (p->input.inputStatusLabel.isVisible());
    EXPECT_EQ (p->input.inputStatusLabel.getText(), "Clipping - lower Gain by about 6 dB");
    // 0.999 is about -0.009 dB, so the exact advice is 5.991 dB, which the tolerance of 0.01
    // allows for.
    EXPECT_NEAR (p->display.gainAdviceDb, 6.0f, 0.01f);

    // Quiet from now on: the hold runs out, the peak decays below -1 dB, and 90 ticks after the
    // last clipping tick the advice line goes.
    feedLevel (r, 0.0f, 48000);
    // Counts the ticks that fill the advice counter up to 90 again, that is, those which still
    // treat the input as clipping after it went quiet.
    int clippingTicks = 0;
    // The limit of 400 leaves ample room for the hold, the decay and the 90 ticks of advice, and
    // ends the loop if the counter never runs out.
    for (int i = 0; i < 400 && p->display.gainAdviceCount > 0; ++i)
    {
        p->timerCallback();
        clippingTicks += p->display.gainAdviceCount == 90 ? 1 : 0;
    }
    EXPECT_GE (clippingTicks, 59);
    EXPECT_EQ (p->display.gainAdviceCount, 0);
    EXPECT_FALSE (p->input.inputStatusLabel.isVisible());
}

TEST_F (Tick, CalibrationStallShowsNoInput)
{
    open();
    auto& c = host.calibration;
    // Starts a run, as the CANCEL caption below confirms; no audio is fed, so framesSeen stands
    // still.
    c.reset();
    for (int i = 0; i < 7; ++i)
        p->timerCallback();
    EXPECT_EQ (p->cal.calibrateVoiceButton.getButtonText(), "CANCEL");
    EXPECT_EQ (p->cal.calProfileLabel.getText(), "No input - check the mic below");
    // Any progress in the frame count ends the stall: a single tick later the line shows the
    // current step again.
    c.framesSeen = c.framesSeen.load() + 5;
    p->timerCallback();
    EXPECT_EQ (p->cal.calProfileLabel.getText(), c.describeStep());
    // State 0 is idle, so the button offers a new run and the line goes back to describing the
    // profile.
    c.state = 0;
    p->timerCallback();
    EXPECT_EQ (p->cal.calibrateVoiceButton.getButtonText(), "CALIBRATE");
    EXPECT_EQ (p->cal.calProfileLabel.getText(), "No voice profile - CALIBRATE measures your own formant range");
}

TEST_F (Tick, MonitorMuteRule)
{
    open();
    auto& t = host.tracker;
    host.trackerOn = true;
    p->applyMonitorToggles();
    EXPECT_FALSE (t.muteLiveNotes.load());
    EXPECT_FALSE (t.muteLiveExpression.load());
    EXPECT_FALSE (t.muteLiveTriggers.load());
    p->keyListening = true;  // listening silences notes and expression only
    p->applyMonitorToggles();
    EXPECT_TRUE (t.muteLiveNotes.load());
    EXPECT_TRUE (t.muteLiveExpression.load());
    EXPECT_FALSE (t.muteLiveTriggers.load());
    p->keyListening = false;
    // With the tracker off the notes are muted, while an armed recording is reason enough to leave
    // trigger hits sounding.
    host.trackerOn = false;
    host.state.recordOn = true;  // armed takes keep trigger hits audible
    p->applyMonitorToggles();
    EXPECT_TRUE (t.muteLiveNotes.load());
    EXPECT_FALSE (t.muteLiveTriggers.load());
    // Taking trigger hits out of the monitor choices overrides the armed recording, and the OUT
    // page's toggle must follow the stored choice.
    host.state.monitorChoices[CaptureTriggerHits] = false;
    p->applyMonitorToggles();
    EXPECT_TRUE (t.muteLiveTriggers.load());
    EXPECT_FALSE (p->out.monitorToggles[CaptureTriggerHits].getToggleState());
}

TEST_F (Tick, RangeKnobsFollowTheTracker)
{
    open();
    host.tracker.pitchRangeLow = 48.0f;
    // The knob already stands at 72.0. A difference this small must not move it, while the low
    // knob follows to 48.
    host.tracker.pitchRangeHigh = 72.005f;
    p->timerCallback();
    EXPECT_EQ (p->tune.rangeLowKnob.getValue(), 48.0);
    EXPECT_EQ (p->tune.rangeHighKnob.getValue(), 72.0);  // within 0.01: left alone
}

// The plug-in build with a real Audio Send writing the bus and the side-chain enabled.
TEST (VoicePanelBus, InputStatusAndBusFlagsFromARealWriter)
{
    // Declared first and so released last, which keeps the buses locked until both processors are
    // gone.
    test::RealBusesLock lock;
    BehaviourPanel panel;
    TonquillAudioProcessor processor;
    VoiceSendProcessor send;
    constexpr int bus = 6;
    // The side-chain input is enabled before prepareToPlay, while the bus layout may still change.
    processor.getBus (true, 0)->enable (true);
    processor.setVoiceBus (bus);
    send.setBus (bus);
    processor.prepareToPlay (48000.0, 512);
    send.prepareToPlay (48000.0, 512);
    // The panel looks up its processor through the host, so the pointer is set before the panel is
    // opened.
    panel.host.processor = &processor;
    panel.host.bus = bus;
    panel.open (1.0f, false);
    auto& p = *panel.p;

    // Runs one instrument block whose whole buffer holds a constant value: 0 is a silent
    // side-chain, anything clearly above it a signal.
    const auto instrumentBlock = [&processor] (float sidechain) {
        juce::AudioBuffer<float> b (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                b.setSample (ch, i, sidechain);
        juce::MidiBuffer midi;
        processor.processBlock (b, midi);
    };
    const auto sendBlock = [&send] {
        juce::AudioBuffer<float> b (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                b.setSample (ch, i, 0.25f);
        juce::MidiBuffer none;
        send.processBlock (b, none);
    };

    // Nothing arrives: the routing hint (the status reads the flags of the previous tick).
    instrumentBlock (0.0f);
    p.timerCallback();
    instrumentBlock (0.0f);
    p.timerCallback();
    // The hint carries the bus index, 6, whereas the status texts name the same bus by its letter,
    // G.
    EXPECT_EQ (p.frame.inputDeviceButton.getButtonText(), "DAW input connected, no signal yet - Route bus 6");
    EXPECT_EQ (p.frame.inputDeviceButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffef4444));

    // The send writes: the bus is live and feeds the instrument.
    for (int i = 0; i < 3; ++i)
    {
        // The send writes before the instrument reads, so each round has a fresh block waiting on
        // the bus.
        sendBlock();
        instrumentBlock (0.0f);
    }
    p.timerCallback();
    EXPECT_TRUE (p.display.feed.busWriterLive);
    EXPECT_TRUE (p.display.feed.busReceiving);
    // Both processors were prepared at 48000, so a live writer must not raise the rate flag.
    EXPECT_FALSE (p.display.feed.busRateMismatch);
    EXPECT_DOUBLE_EQ (p.display.feed.busSampleRate, 48000.0);
    p.timerCallback();  // the status line reads the flags of the previous tick
    EXPECT_EQ (p.frame.inputDeviceButton.getButtonText(), "Audio in: Tonquill Audio Send  bus G   buffer 512 (10.7 ms)");
    EXPECT_EQ (p.frame.inputDeviceButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff4ade80));

    // The writer stops: live for fewer than three more ticks.
    p.timerCallback();
    p.timerCallback();
    // Three ticks have passed since the one that saw the writer live, counting the one that
    // refreshed the status text, and no block was sent in between.
    EXPECT_FALSE (p.display.feed.busWriterLive);

    // A side-chain signal wins.
    instrumentBlock (0.3f);
    p.timerCallback();
    EXPECT_TRUE (p.display.feed.sidechainActive);
    // The flag is up after one tick, but the button's text follows a tick later, as it did for the
    // bus.
    p.timerCallback();
    EXPECT_TRUE (p.frame.inputDeviceButton.getButtonText().startsWith ("Audio in: the DAW's side-chain"));
    // The processor is declared after the panel and so destroyed before it; the panel is closed
    // here while the host's pointer to it still holds.
    panel.p.reset();
}

} // namespace tq::testpanel
