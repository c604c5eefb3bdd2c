// The panel's 30 Hz tick: it polls the recorder, the tracker, the calibration, the voice bus
// and the processor, stores what paint and layout show, and repaints one union region.

#include "voice/panel/VoicePanelTickSteps.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include "processor/core/TonquillAudioProcessor.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceCalibration.h"
#include "voice/engine/VoiceProfile.h"
#include "voice/files/VoiceFilePlayer.h"
#include "voice/panel/VoicePanelText.h"

#include <cmath>

namespace tq
{

// Runs on the message thread, and the step order carries data. tickInputStatus comes before
// tickBusFlags, so it reads the feed of the previous tick, while tickRepaint reads the one just
// stored. tickMeter must come before teachTake, which is handed the new meter level.
void VoiceSettingsComponent::timerCallback()
{
    // Each step is logged by name, so tests can check the order.
    const auto step = [this] (const char* name, const std::function<void()>& body) {
        if (tickLog != nullptr)
            tickLog->add (name);
        body();
    };
    const auto hook = [&step] (const char* name, const std::function<void()>& fn) {
        // Calling an empty std::function throws, so an unset hook is skipped, and its name stays
        // out of the log as well.
        if (fn)
            step (name, fn);
    };
    auto& recorder = host.getInputRecorder();
    auto& tracker = host.getVoiceTracker();

    step ("monitoring", [this] { ensureMonitoring(); });
    // A pending note-off keeps this step running after the test state is back at 0, so the beep's
    // note can still be ended.
    if (latency.latencyTestState != 0 || latency.beepNoteOffPending)
        step ("latencyTest", [this] {
            if (latency.latencyTestState != 0)
                stepLatencyTest();
            postBeepNoteOff();
        });
    hook ("learnSweep", tickHooks.learnSweep);
    step ("calibration", [this] { tickCalibration(); });
    if (recorder.autoGain.load())
        step ("autoGainKnob", [this, &recorder] {
            // The knob follows the automatic gain without a notification, so its listeners don't
            // take the move for a user's edit.
            input.gainKnob.setValue (recorder.appliedGainDb.load(), juce::dontSendNotification);
        });
    step ("voicelessToggle", [this, &tracker] {
        const bool show = currentTab == tabTrack && tracker.noiseRouteOn.load();
        if (track.voicelessStartsNotesToggle.isVisible() != show)
            track.voicelessStartsNotesToggle.setVisible (show);
    });
    step ("delayReadout", [this] { tickDelayReadout(); });
    if (recorder.isSourceFile())
        step ("fileView", [this] { tickFileView(); });
    step ("inputStatus", [this] { tickInputStatus(); });
    step ("tuneBind", [this] { tickTuneBind(); });
    step ("busFlags", [this] { tickBusFlags(); });
    hook ("triggerFlash", tickHooks.triggerFlash);
    step ("rangeKnobs", [this, &tracker] {
        for (auto [knob, field] : { std::pair { &tune.rangeLowKnob, &tracker.pitchRangeLow },
                                    std::pair { &tune.rangeHighKnob, &tracker.pitchRangeHigh } })
        {
            const bool held = knob->isMouseButtonDown();
            const double v = field->load();
            // A knob under the mouse is left alone, otherwise the tick would pull it back during a
            // drag. The 0.01 tolerance ignores tiny differences between the stored value and the
            // knob's.
            if (! held && std::abs (knob->getValue() - v) > 0.01)
                knob->setValue (v, juce::dontSendNotification);
        }
    });
    hook ("routeConflicts", tickHooks.routeConflicts);
    step ("meter", [this] { tickMeter(); });
    // Only one of the two runs: with the hook set, this tick doesn't write captureArmed to
    // kitTeach.
    if (tickHooks.triggerTeachFlags)
        hook ("triggerTeachFlags", tickHooks.triggerTeachFlags);
    else
        step ("kitTeach", [this, &tracker] { tracker.kitTeach.store (captureArmed); });
    if (currentTab == tabTune)
        step ("tunePresetCheck", [this] { tickTunePresetCheck(); });
    if (keyListening)
        step ("keyHistogram", [this] { tickKeyHistogram(); });
    step ("monitorToggles", [this] { applyMonitorToggles(); });
    hook ("triggerDiagnosis", tickHooks.triggerDiagnosis);
    if (captureArmed && tickHooks.teachTake)
        step ("teachTake", [this] { tickHooks.teachTake (display.meterLevel); });
    if (tickHooks.calibrationCapture)
    {
        bool endsTick = false;
        step ("calibrationCapture", [this, &endsTick] { endsTick = tickHooks.calibrationCapture(); });
        // When the hook returns true the repaint step is left out, so the display copies and the
        // status line comparison made there wait for a later tick.
        if (endsTick)
            return;
    }
    step ("repaint", [this] { tickRepaint(); });
}

// ---- monitoring and calibration --------------------------------------------------------------

void VoiceSettingsComponent::ensureMonitoring()
{
    // Runs on every tick and so must tolerate being called again in any state. It first settles
    // whether the tracker follows a file, then starts the standalone device if nothing else is
    // using the input.
    auto& recorder = host.getInputRecorder();
    // A file source is followed by the tracker for the cards; muted first unless monitored.
    const auto* player = host.getVoiceFilePlayer();
    // A file source without a loaded file has length 0 and isn't followed.
    const bool followFile = recorder.isSourceFile() && player != nullptr && player->getFileLength() > 0;
    // The mutes must be in place before tracking is switched on, or notes from the file could
    // sound before the monitor choices apply.
    if (followFile)
        applyMonitorToggles();
    host.setVoiceFileTracking (followFile);
    // A running take or live input is left as it is; restarting the device here would disturb it.
    if (recorder.isTakeRecording() || recorder.isLiveStarted())
        return;
    if (host.isVoiceTrackerActive())
    {
        host.setVoiceTrackerActive (true);
        return;
    }
    if (auto* dm = host.getStandaloneDeviceManager())
        if (! recorder.startWithDevice (*dm, false) && host.standaloneHasAudioInput())
            recorder.startWithDevice (*dm, false);
}

void VoiceSettingsComponent::tickCalibration()
{
    auto& calibration = host.getVoiceCalibration();
    const int state = calibration.state.load();
    // States 0 and 3 count as not running, here as well as in refreshCalibrationStatus and
    // tickRepaint; the three tests must agree.
    const bool active = state != 0 && state != 3;
    if (active)
    {
        const int frames = calibration.framesSeen.load();
        // Counts the ticks in a row without a new frame. One new frame sets it back to 0.
        display.calibrationStallTicks = frames == tickState.lastCalibrationFrame ? display.calibrationStallTicks + 1 : 0;
        tickState.lastCalibrationFrame = frames;
    }
    // A finished calibration goes to the hand-over hook instead of the status refresh. Without the
    // hook, calibrationWasActive still gives one refresh after the end, which turns the button
    // from CANCEL back to CALIBRATE.
    if (calibration.finished.load() && tickHooks.calibrationHandOver)
        tickHooks.calibrationHandOver();
    else if (active || tickState.calibrationWasActive)
        refreshCalibrationStatus();
    tickState.calibrationWasActive = active;
}

void VoiceSettingsComponent::refreshCalibrationStatus()
{
    const auto& calibration = host.getVoiceCalibration();
    const int state = calibration.state.load();
    const auto setText = [] (auto& c, const juce::String& t) {
        if (c.getText() != t)
            c.setText (t, juce::dontSendNotification);
    };
    if (state != 0 && state != 3)
    {
        cal.calibrateVoiceButton.setButtonText ("CANCEL");
        // Seven ticks without a frame, about 0.23 s at 30 Hz, replace the step's instruction with
        // the hint about the microphone.
        setText (cal.calProfileLabel, display.calibrationStallTicks < 7 ? calibration.describeStep()
                                                                        : juce::String ("No input - check the mic below"));
        return;
    }
    cal.calibrateVoiceButton.setButtonText ("CALIBRATE");
    setText (cal.calProfileLabel, calibrationStatusText (host.getCalibrationProfile()));
}

// Called from its own step and also from ensureMonitoring, so it only derives the mutes and
// toggles from the stored choices and can be repeated freely.
void VoiceSettingsComponent::applyMonitorToggles()
{
    auto& tracker = host.getVoiceTracker();
    const auto& state = host.getVoicePanelState();
    const bool preview = host.isVoiceTrackerActive();
    // Listening for the key silences live notes and expression even when they are monitored, while
    // triggers keep sounding.
    const bool live = preview && ! keyListening;
    tracker.muteLiveNotes.store (! (state.monitorChoices[CaptureNotes] && live));
    tracker.muteLiveExpression.store (! (state.monitorChoices[CaptureExpression] && live));
    // Trigger hits have a second way through: an armed voice recording lets them sound with the
    // tracker preview off, provided their monitor choice is on.
    tracker.muteLiveTriggers.store (! (state.monitorChoices[CaptureTriggerHits] && (preview || host.isVoiceRecordArmed())));
    // Toggle i shows choice i, so both arrays must keep the same order.
    for (size_t i = 0; i < out.monitorToggles.size(); ++i)
        out.monitorToggles[i].setToggleState (state.monitorChoices[i], juce::dontSendNotification);
}

// ---- delay readout ---------------------------------------------------------------------------

void VoiceSettingsComponent::tickDelayReadout()
{
    auto& recorder = host.getInputRecorder();
    const auto& tracker = host.getVoiceTracker();
    // Collects the timing values first, because computeDelayReadout and, on the trigger tab,
    // computeTriggerDelay both work from this one set. Without a current standalone device the
    // device fields keep their defaults.
    DelayInputs in;
    in.rate = host.getHostSampleRate();
    in.block = host.getHostBlockSize();
    in.standalone = host.isStandaloneProgram();
    if (in.standalone)
        if (auto* dm = host.getStandaloneDeviceManager())
            if (auto* device = dm->getCurrentAudioDevice())
            {
                in.deviceRate = device->getCurrentSampleRate();
                in.deviceBlock = device->getCurrentBufferSizeSamples();
            }
    in.minOnsetMs = tracker.velLookaheadMs.load();
    in.msPerFrame = tracker.msPerFrame.load();
    in.onsetFrames = VoiceTracker::onsetWindowFrames (tracker.noteEntryMode.load(), tracker.breathGuard.load(), in.msPerFrame);
    if (auto* processor = host.getVoiceProcessor())
        in.queueMs = processor->getUiEventQueueDelayMs();
    const auto d = computeDelayReadout (in);

    // Stream rate over the last 400 ms or more.
    const double now = nowMs();
    // Compares the samples that arrived with those the clock predicts. Over 500 ms at 48000 Hz
    // 24000 are expected, so 12000 give a ratio of 0.5. Between measurements the last ratio stays
    // in use.
    if (now - tickState.rateCheckTime > 400.0)
    {
        const auto pushed = recorder.getPushedSamples();
        // The first pass has no earlier count to compare with, so it only stores the starting
        // point.
        if (tickState.rateCheckTime > 0.0)
        {
            // A rate of 0 is raised to 1, so a 500 ms window expects 0.5 samples; the check below
            // then keeps the old ratio instead of dividing by next to nothing.
            const double expected = (now - tickState.rateCheckTime) * 0.001 * juce::jmax (1.0, recorder.getSampleRate());
            if (expected > 1.0)
                tickState.streamRateRatio = static_cast<double> (pushed - tickState.rateCheckSamples) / expected;
        }
        tickState.rateCheckTime = now;
        tickState.rateCheckSamples = pushed;
    }
    tickState.streamWarning = streamWarningText (host.getHostSampleRate(), recorder.getSampleRate(), recorder.isCapturing(),
                                                 tickState.streamRateRatio);

    auto& label = frame.hintLabel;
    juce::String text;
    if (currentTab == tabTrig)
    {
        const int selected = getSelectedTrigger();
        // With no trigger selected the index is negative, so the type becomes -1 and the array
        // isn't touched.
        const int type = selected >= 0 ? triggers[static_cast<size_t> (selected)].type : -1;
        const auto trig = computeTriggerDelay (in, d, type, tracker.trigWait.load(), tracker.kitAltFeatures.load());
        text = trig.label;
        if (label.getTooltip() != trig.tooltip)
            label.setTooltip (trig.tooltip);
    }
    else
    {
        text = d.label;
        // The tooltip is renewed at most every 3 s, so its numbers don't change under the reader
        // on every tick. The label text has no such limit.
        if (tickState.delayTipTime <= 0.0 || now - tickState.delayTipTime >= 3000.0)
        {
            tickState.delayTipTime = now;
            label.setTooltip (d.tooltip + tickState.streamWarning);
        }
    }
    if (d.B > 12.0)
        text << "   -  buffer " << roundTiesEven (d.B) << " ms/leg, set 128-256";
    tickState.delayText = text;
    // The colour switches at the same 12 ms limit as the added buffer advice, so the two appear
    // and go together.
    const auto colour = juce::Colour (d.B > 12.0 ? 0xfff87171 : 0xff64748b);
    if (label.findColour (juce::Label::textColourId) != colour)
        label.setColour (juce::Label::textColourId, colour);
    if (label.getText() != text)
        label.setText (text, juce::dontSendNotification);
}

// ---- input status and tune bind --------------------------------------------------------------

void VoiceSettingsComponent::tickInputStatus()
{
    juce::String text;
    bool good = false;
    if (host.isStandaloneProgram())
    {
        // This text stands unless a current device with at least one active input channel is
        // found; an open device with outputs only still counts as no microphone.
        text = "No mic detected - click to select";
        if (auto* dm = host.getStandaloneDeviceManager())
            if (auto* device = dm->getCurrentAudioDevice())
                if (device->getActiveInputChannels().countNumberOfSetBits() > 0)
                {
                    auto name = dm->getAudioDeviceSetup().inputDeviceName;
                    if (name.isEmpty())
                        name = device->getName();
                    text = "Mic: " + name;
                    const int buffer = device->getCurrentBufferSizeSamples();
                    const double rate = device->getCurrentSampleRate();
                    // Both values must be positive, since the rate is a divisor. 480 samples at
                    // 48000 Hz read "buffer 480 (10.0 ms)".
                    if (buffer > 0 && rate > 0.0)
                        text << "   buffer " << buffer << " (" << juce::String (buffer * 1000.0 / rate, 1) << " ms)";
                    good = true;
                }
    }
    else
    {
        // In a host the text comes from the stored feed. The side-chain wins over the bus when
        // both flags are set, as in voiceStatusLine.
        const auto& f = display.feed;
        const int bus = host.getVoiceBusIndex();
        if (f.sidechainActive || f.busReceiving)
        {
            good = true;
            text = f.sidechainActive ? juce::String ("Audio in: the DAW's side-chain")
                                     : "Audio in: Tonquill Audio Send  bus " + juce::String::charToString (voiceBusLetterFor (bus));
            const int block = host.getHostBlockSize();
            const double rate = host.getHostSampleRate();
            if (block > 0 && rate > 0.0)
                text << "   buffer " << block << " (" << juce::String (block * 1000.0 / rate, 1) << " ms)";
        }
        else
            text = juce::String (f.dawInputSilent ? "DAW input connected, no signal yet - " : "No audio - ") + host.getBusRoutingHint (bus);
    }
    auto& button = frame.inputDeviceButton;
    // inputStatusSet forces the first write, so the button gets its colour even if its text and
    // the stored flag already match.
    if (button.getButtonText() != text || good != tickState.inputStatusOk || ! tickState.inputStatusSet)
    {
        tickState.inputStatusSet = true;
        tickState.inputStatusOk = good;
        button.setButtonText (text);
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (good ? 0xff4ade80 : 0xffef4444));
    }
}

void VoiceSettingsComponent::tickTuneBind()
{
    const auto& state = host.getVoicePanelState();
    auto* processor = host.getVoiceProcessor();
    juce::String text = "Learn";
    // The order decides the text: a running learn hides everything else, then a bind source other
    // than 0 shows "-", and only after that a learned note is named. A negative note means none,
    // which leaves "Learn".
    if (processor != nullptr && processor->block.voiceTriggerLearn.load())
        text = "press a key...";
    else if (state.tuneBindSource != 0)
        text = "-";
    else if (processor != nullptr && processor->block.voiceTriggerNote.load() >= 0)
        text = voiceNoteName (processor->block.voiceTriggerNote.load());
    if (tune.tuneBindLearnButton.getButtonText() != text)
        tune.tuneBindLearnButton.setButtonText (text);

    const auto& tracker = host.getVoiceTracker();
    const bool active = tracker.tuneGate.load() && tracker.autoTuneAmount.load() > 0.001f;
    // Colours and the pitch lane are touched only when the tuning turns on or off. The lane is
    // repainted with a 3 pixel margin, also on tabs where tickRepaint doesn't add it.
    if (active != display.tuneActive)
    {
        display.tuneActive = active;
        tune.tuneBindLearnButton.setColour (juce::TextButton::buttonColourId, juce::Colour (active ? 0xff166534 : 0xff1a2235));
        tune.tuneBindBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (active ? 0xff166534 : 0xff1a2235));
        repaint (layoutState.pitchLaneArea.expanded (3));
    }
}

// ---- voice bus flags ---------------------------------------------------------------------------

void VoiceSettingsComponent::tickBusFlags()
{
    auto* processor = host.getVoiceProcessor();
    // Without a processor the host's feed is taken whole, and the counters in tickState stay
    // untouched.
    if (processor == nullptr)
    {
        display.feed = host.getVoiceInputFeed();
        return;
    }
    auto& bus = processor->getVoiceBusReader().getBus();
    auto& f = display.feed;
    // A closed bus reads as counter 0, which then stands still and goes stale like a silent
    // writer.
    const std::uint64_t writer = bus.isOpen() ? bus.getWriterCounter() : 0;
    if (writer != tickState.lastBusWriterCount)
    {
        tickState.lastBusWriterCount = writer;
        tickState.busStaleTicks = 0;
        f.busWriterLive = true;
    }
    else
    {
        ++tickState.busStaleTicks;
        // The writer stays live for two ticks without a change and is dropped on the third, about
        // 0.1 s at 30 Hz. This bridges ticks that fall between two writes.
        f.busWriterLive = tickState.busStaleTicks < 3;
    }

    const int blocks = processor->getVoiceStageBlocks();
    // The source is believed only if the voice stage ran since the last tick. If the block count
    // stands still, the else branch clears the three flags, so a stopped host doesn't keep showing
    // "Receiving".
    if (blocks != tickState.lastBlockCount)
    {
        tickState.lastBlockCount = blocks;
        const int source = processor->getVoiceSource();
        f.sidechainActive = source == 1;
        f.busReceiving = source == 2;
        // This holds only that the side-chain is connected. It means "no signal yet" because its
        // readers test it after sidechainActive and busReceiving.
        f.dawInputSilent = processor->isSidechainPresent();
    }
    else
        f.sidechainActive = f.busReceiving = f.dawInputSilent = false;

    // A block of another format is taken over once its writer stood still for 2 s.
    f.busVersionMismatch = bus.isForeign() && bus.checkForeign (VoiceBus::nowMs());
    const int collisions = bus.getCollisionCount();
    // Only a count that moved since the last tick sets the flag, so the warning goes away once the
    // collisions stop.
    f.busSharedByTwoReaders = collisions != tickState.lastReaderCollisions;
    tickState.lastReaderCollisions = collisions;
    f.busSampleRate = bus.isOpen() ? bus.getSenderSampleRate() : 0.0;
    const double rate = host.getHostSampleRate();
    // Both rates must be known, and a difference of up to 1 Hz is accepted: 44100 against 48000 is
    // a mismatch, 48000 against 48000.5 isn't.
    f.busRateMismatch = f.busWriterLive && f.busSampleRate > 0.0 && rate > 0.0 && std::abs (f.busSampleRate - rate) > 1.0;
}

// ---- meter and clipping advice ---------------------------------------------------------------

void VoiceSettingsComponent::tickMeter()
{
    auto& recorder = host.getInputRecorder();
    auto& d = display;
    d.meterLevel = recorder.getInputPeak();
    // The peak rises at once, holds for 45 ticks (1.5 s at 30 Hz) and then loses 4 percent per
    // tick, which halves it in about 17 ticks.
    if (d.meterLevel >= d.meterPeak)
    {
        d.meterPeak = d.meterLevel;
        tickState.meterPeakHoldTicks = 0;
    }
    else if (++tickState.meterPeakHoldTicks > 45)
        d.meterPeak *= 0.96f;

    bool clipping = false;
    if (d.meterLevel >= 0.999f)
    {
        // A hit near full scale counts as clipping for about 2 s, so a single short peak can still
        // be read.
        d.clipHoldTicks = 60;
        clipping = true;
    }
    else
    {
        if (d.clipHoldTicks > 0)
            --d.clipHoldTicks;
        const float peakDb = juce::jmax (-60.0f, 20.0f * std::log10 (juce::jmax (d.meterPeak, 1.0e-9f)));
        // Beyond the hold time, a held peak above -1 dB, about 0.89, also counts. The lower bound
        // inside the logarithm keeps a peak of 0 from giving minus infinity.
        clipping = d.clipHoldTicks > 0 || peakDb > -1.0f;
    }

    if (clipping)
    {
        const float peakDb = juce::jmax (-60.0f, 20.0f * std::log10 (juce::jmax (d.meterPeak, 1.0e-9f)));
        const auto advice = clipAdvice (peakDb, recorder.autoGain.load(), static_cast<float> (input.gainKnob.getValue()));
        d.gainAdviceDb = advice.reduceDb;
        if (input.inputStatusLabel.getText() != advice.text)
            input.inputStatusLabel.setText (advice.text, juce::dontSendNotification);
        // The advice takes up layout space, so resized is called when it appears and when it goes,
        // not on each clipping tick. wasShown must be read before the count is set.
        const bool wasShown = d.gainAdviceCount > 0;
        // Every clipping tick restarts the count, so the advice stays for 90 ticks, about 3 s,
        // after the last one.
        d.gainAdviceCount = 90;
        if (! wasShown)
            resized();
    }
    else if (d.gainAdviceCount > 0 && --d.gainAdviceCount == 0)
    {
        resized();
        repaint();
    }
}

// ---- tune preset check -----------------------------------------------------------------------

void VoiceSettingsComponent::tickTunePresetCheck()
{
    const int id = tune.tunePresetBox.getSelectedId();
    // Ids 1 to 6 map to preset rows 0 to 5. Any other id, including the 0 set below, has no row to
    // compare with.
    if (id < 1 || id > 6)
        return;
    const auto& row = correctionPresets()[static_cast<size_t> (id - 1)];
    // The knobs must stand in the order of the row's values, since both are read with the same
    // index.
    const juce::Slider* knobs[5] = { &tune.autoTuneKnob, &tune.retuneKnob, &tune.flexKnob, &tune.humanizeKnob, &tune.pitchSmoothKnob };
    // One knob that is 0.5 or more away clears the choice: for a preset value of 40, 40.4 keeps it
    // and 40.5 drops it. No notification is sent, so clearing the box doesn't act like picking a
    // preset.
    for (int i = 0; i < 5; ++i)
        if (std::abs (knobs[i]->getValue() - row.values[static_cast<size_t> (i)]) >= 0.5)
        {
            tune.tunePresetBox.setSelectedId (0, juce::dontSendNotification);
            return;
        }
}

// ---- the repaint -----------------------------------------------------------------------------

void VoiceSettingsComponent::tickRepaint()
{
    const auto& L = layoutState;
    juce::Rectangle<int> region;
    // Empty areas are skipped and the first real one replaces the empty region; a union with an
    // empty rectangle at 0,0 would stretch the region to the top left corner.
    const auto add = [&region] (juce::Rectangle<int> r) {
        if (! r.isEmpty())
            region = region.isEmpty() ? r : region.getUnion (r);
    };
    add (L.meterArea);
    add (L.gateHandleArea);
    // Only the top strip of each card is added, limited to the card's height so that it can't
    // reach below a small card.
    const int strip = sc (17.0f);
    for (auto card : { L.audioCardArea, L.vowelCardArea, L.pitchCardArea })
        add (card.withHeight (juce::jmin (strip, card.getHeight())));
    const int state = host.getVoiceCalibration().state.load();
    if (state != 0 && state != 3)
        add (L.calibrationHoldsArea);
    // The bus status line follows the flags: it joins the region whenever its text or colours change.
    const int bus = host.getVoiceBusIndex();
    const auto line = voiceStatusLine (display.feed, host.getVoiceTracker().feedbackNotice.load(), bus,
                                       host.getHostSampleRate(), host.getBusRoutingHint (bus));
    auto& t = tickState;
    // Compared with the line stored on the last repaint step, so an unchanged status doesn't add
    // its row. All three parts count, as the dot can change while the message stays.
    if (line.message != t.statusMessage || line.dot.getARGB() != t.statusDot || line.text.getARGB() != t.statusText)
    {
        t.statusMessage = line.message;
        t.statusDot = line.dot.getARGB();
        t.statusText = line.text.getARGB();
        add (L.busRowRest);
    }
    if (currentTab == tabTune)
        add (L.pitchLaneArea);
    else if (currentTab == tabRoutes)
        for (const auto& row : L.routeRowAreas)
            add (row);

    // These copies are stored before the repaint is requested, so the painting that follows finds
    // the state of this tick.
    display.keyListening = keyListening;
    display.keyNotesHeard = keyDetect.keyNotesHeard;
    display.vowelCaptureActive = vowelCaptureActive;
    t.lastRepaint = region;
    if (! region.isEmpty())
        repaint (region);
}

// ---- clock -------------------------------------------------------------------------------------

std::int64_t VoiceSettingsComponent::nowTicks() const { return host.getInputRecorder().nowTicks(); }

double VoiceSettingsComponent::nowMs() const
{
    // The tick count comes from the recorder's clock and must be in high resolution ticks for this
    // division to give milliseconds. Converting to double first keeps the fraction and avoids
    // integer overflow in the product.
    return static_cast<double> (nowTicks()) * 1000.0 / static_cast<double> (juce::Time::getHighResolutionTicksPerSecond());
}

} // namespace tq
