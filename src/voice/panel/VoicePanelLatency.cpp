// The round-trip test: a direct tone, then a synth beep, each timed from the moment the ping is
// armed to the input crossing its threshold. Advanced one step per tick.

#include "voice/panel/VoiceSettingsComponent.h"

#include "voice/capture/InputRecorder.h"
#include "voice/panel/VoicePanelTickSteps.h"

namespace tq
{
namespace
{
// Measures the audio round trip as a small state machine kept in latency.latencyTestState. State 1
// waits for quiet before the direct tone and 2 listens for it; 3 and 4 do the same for the synth
// beep, and 0 is idle. startLatencyTest enters state 1 and raises the tracker's sensitivity value
// for the duration, and stepLatencyTest moves on by at most one state per call. Both ways out, a
// result or a beep that is never heard, put the saved sensitivity back. The beep's note-off runs
// on its own flag, outside the states.
double ticksToSeconds (std::int64_t ticks)
{
    return static_cast<double> (ticks) / static_cast<double> (juce::Time::getHighResolutionTicksPerSecond());
}
} // namespace

void VoiceSettingsComponent::startLatencyTest()
{
    ensureMonitoring();
    auto& recorder = host.getInputRecorder();
    if (! recorder.isTakeRecording() && ! recorder.isLiveStarted())
    {
        latencyTestLabel.setText ("No input available - check the mic below", juce::dontSendNotification);
        return;
    }
    auto& tracker = host.getVoiceTracker();
    // The guard matters when the test is started again while running: a second exchange would save
    // the test's own 0.99 as the value to restore.
    if (! latency.confidenceSaved)
    {
        latency.savedVoicedConfidence = tracker.sensitivity.exchange (0.99f);
        latency.confidenceSaved = true;
    }
    latency.latencyTestState = 1;
    latency.latencyWaitStart = nowTicks();
    latencyTestLabel.setText ("waiting for quiet...", juce::dontSendNotification);
}

void VoiceSettingsComponent::stepLatencyTest()
{
    auto& recorder = host.getInputRecorder();
    auto& L = latency;
    const auto now = nowTicks();
    const auto setLabel = [this] (const juce::String& t) { latencyTestLabel.setText (t, juce::dontSendNotification); };
    const auto restoreConfidence = [this, &L] {
        if (L.confidenceSaved)
        {
            host.getVoiceTracker().sensitivity.store (L.savedVoicedConfidence);
            L.confidenceSaved = false;
        }
    };

    if (L.latencyTestState == 1 || L.latencyTestState == 3)
    {
        const float level = recorder.getInputPeak();
        // After 2.5 seconds the tone is sent even if the room is still loud, so steady noise can't
        // hold the test here for good.
        if (level < 0.05f || ticksToSeconds (now - L.latencyWaitStart) > 2.5)
        {
            // The ping is armed before the tone starts, so that even a very quick return is
            // caught.
            recorder.armLatencyPing();
            L.latencyPingStart = now;
            if (L.latencyTestState == 1)
            {
                host.startDirectTestTone();
                L.latencyTestState = 2;
            }
            else
            {
                host.setVoicePreviewTone (true);
                // Set together with the note-on, so postBeepNoteOff can end the beep even when the
                // test finishes first.
                L.beepNoteOffPending = true;
                L.beepNoteOffDue = now + static_cast<std::int64_t> (0.22 * static_cast<double> (juce::Time::getHighResolutionTicksPerSecond()));
                L.latencyTestState = 4;
            }
        }
        else
            setLabel ("waiting for quiet...  level " + juce::String (level, 2) + " (need < 0.05)");
        return;
    }

    const auto stamp = static_cast<std::int64_t> (recorder.getPingTime());
    // A stamp at or before the start time belongs to an earlier ping and counts as no answer yet.
    if (stamp > L.latencyPingStart)
    {
        const double measured = ticksToSeconds (stamp - L.latencyPingStart) * 1000.0;
        if (measured < 8.0)
        {
            // Re-arming leaves latencyPingStart alone, so a later crossing is still timed from
            // when the tone was sent and the 4 second limit isn't extended.
            recorder.armLatencyPing();  // a leftover of earlier sound
            return;
        }
        if (L.latencyTestState == 2)
        {
            L.systemLoopMs = measured;
            setLabel ("system loop: " + juce::String (roundTiesEven (measured)) + " ms - now testing the synth path...");
            L.latencyTestState = 3;
            // The quiet wait starts afresh here, because the direct tone may still be ringing and
            // would otherwise trigger the beep's measurement.
            L.latencyWaitStart = now;
            return;
        }
        juce::String result;
        if (L.systemLoopMs > 0.0)
            result << "System " << roundTiesEven (L.systemLoopMs) << " ms  |  ";
        result << "Synth " << roundTiesEven (measured) << " ms";
        juce::String advice;
        // The system loop is judged first, since it is part of the synth figure too. With 45 ms
        // for the system and 130 ms for the synth, the first test fails and the difference of 85
        // ms names the synth path.
        if (L.systemLoopMs > 120.0)
            advice = "Your AUDIO SYSTEM adds " + juce::String (roundTiesEven (L.systemLoopMs))
                     + " ms on its own (device type / driver / speakers).";
        else if (L.systemLoopMs > 0.0 && measured - L.systemLoopMs > 60.0)
            advice = "The SYNTH PATH adds " + juce::String (roundTiesEven (measured - L.systemLoopMs))
                     + " ms - check patch attack/glide and lookahead FX.";
        else
            advice = "Chain is healthy.";
        finishLatencyTest (result, advice);
        return;
    }

    if (ticksToSeconds (now - L.latencyPingStart) > 4.0)
    {
        if (L.latencyTestState == 2)
        {
            // A negative value marks the system loop as unmeasured, which keeps it out of the
            // result text. The synth beep is still tried.
            L.systemLoopMs = -1.0;
            setLabel ("direct tone not detected - trying synth beep...");
            L.latencyTestState = 3;
            L.latencyWaitStart = now;
            return;
        }
        setLabel ("No beep detected");
        L.latencyTestState = 0;
        L.latencyPingStart = 0;
        restoreConfidence();
        host.showHeaderTip ("No beep detected", "Raise speaker volume (or hold an earcup to the mic) and run it again.");
        return;
    }
    setLabel (juce::String (L.latencyTestState == 2 ? "direct tone" : "synth beep") + ": listening...  level "
              + juce::String (recorder.getInputPeak(), 2) + " (need > " + juce::String (recorder.getPingThreshold(), 2) + ")");
}

void VoiceSettingsComponent::finishLatencyTest (const juce::String& result, const juce::String& advice)
{
    latencyTestLabel.setText (result, juce::dontSendNotification);
    latency.latencyTestState = 0;
    latency.latencyPingStart = 0;
    if (latency.confidenceSaved)
    {
        host.getVoiceTracker().sensitivity.store (latency.savedVoicedConfidence);
        latency.confidenceSaved = false;
    }
    host.showHeaderTip (result, advice);
}

// The beep's note-off, 220 ms after its note-on; a full queue is retried on the next tick.
void VoiceSettingsComponent::postBeepNoteOff()
{
    if (! latency.beepNoteOffPending || nowTicks() < latency.beepNoteOffDue)
        return;
    // The flag is cleared only once the message has been accepted. Clearing it earlier could leave
    // the note sounding.
    if (host.postVoiceUiMidi (juce::MidiMessage::noteOff (16, 81, static_cast<juce::uint8> (0))))
        latency.beepNoteOffPending = false;
}

} // namespace tq
