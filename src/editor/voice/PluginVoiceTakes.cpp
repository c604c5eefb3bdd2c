#include "editor/voice/PluginVoiceTakes.h"

#include "processor/core/TonquillAudioProcessor.h"
#include "voice/engine/KitHits.h"
#include "voice/engine/VoiceFrameTrack.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// The longest wait between two take steps that counts in full towards a still transport.
constexpr juce::uint32 kTakeStepGapMs = 250;

// The closing take's expression routes into their lanes, inside the take's span.
void printTakeLanes (const PluginVoiceTakeSide& side)
{
    if (side.take == nullptr || ! side.voice.panelState.recordChoices[CaptureExpression])
        return;
    const auto& recorder = side.processor.getInputRecorder();
    const auto* log = recorder.getFrameLog();
    const auto count = std::min<std::int64_t> (static_cast<std::int64_t> (recorder.getFrameLogCount()), VoiceTake::maxFrames);
    if (log == nullptr || count < 2)
        return;
    std::vector<TrackPoint> entries;
    entries.reserve (static_cast<size_t> (count));
    for (std::int64_t i = 0; i < count; ++i)
        entries.push_back (trackPointFromFrame (log[i], side.take->beatForFrame (log[i].samplePos)));
    side.host.applyTempoToVoiceTiming (side.take->takeTempo);
    side.host.printVoiceToLanes (entries);
}

// The trigger hits fired since the closing take started.
void placeTakeHits (const PluginVoiceTakeSide& side)
{
    if (side.voice.panelState.recordChoices[CaptureTriggerHits])
        placeKitHits (side.host.getTakeSequence(),
                      kitHitsSince (side.processor.getVoiceTracker(), side.processor.getInputRecorder().getTakeStartStamp() - 0.001));
}
} // namespace

void runPluginVoiceTakes (const PluginVoiceTakeSide& side)
{
    auto& voice = side.voice;
    auto& take = voice.take;
    if (! take.available())
        return;
    auto& p = side.processor;
    // Armed by the voice window's RECORD or by the instrument's own REC.
    const bool recArmed = voice.panelState.recordOn || p.recordingArmed.load();
    const bool readyHere = voice.voiceTakesToNotes && voice.panelState.recordChoices[CaptureNotes] && recArmed;
    const bool armed = readyHere && p.isRecording.load();
    // Takes follow the host's recording: a REC armed here while the host only plays says so once a play.
    if (! p.isHostPlaying())
        voice.hostRecordTipShown = false;
    else if (readyHere && ! armed && ! voice.hostRecordTipShown)
    {
        voice.hostRecordTipShown = true;
        side.host.showHeaderTip ("Voice take waits for the host to record",
                                 "REC is armed here, but voice takes follow the host: press record in the host as well as Play.");
    }
    const auto call = [] (const auto& fn, auto... args)
    {
        if (fn)
            fn (args...);
    };

    bool close = ! armed;
    if (take.isTakeOpen())
    {
        // A host that runs its blocks and its windows on one thread runs no block while a window
        // paints for long: the time this step was kept waiting counts as one step's, so only
        // steps that keep finding the position still close the take. A step on that thread with
        // no block since the last one was kept by our own window code (on a loaded machine the
        // message loop can hold the thread for many seconds): no block could have moved the
        // position, so its wait does not count at all.
        const juce::uint32 since = voice.takeLastTickMs != 0 ? side.nowMs - voice.takeLastTickMs : 0;
        const bool heldHere = p.block.threadMark.noBlockSinceLastStepOnThisThread();
        if (voice.takeLastMoveMs != 0 && (heldHere || since > kTakeStepGapMs))
            voice.takeLastMoveMs += heldHere ? since : since - kTakeStepGapMs;
        voice.takeLastTickMs = side.nowMs;
        if (std::abs (side.position - voice.takeLastPosition) > 1e-6)
        {
            voice.takeLastPosition = side.position;
            voice.takeLastMoveMs = side.nowMs;
        }
        else if (voice.takeLastMoveMs != 0 && side.nowMs - voice.takeLastMoveMs > 2000)
        {
            call (side.stoppedTip, juce::String ("Voice take closed - transport stopped"),
                  juce::String ("The take was still capturing after the transport stopped."));
            close = true;
        }
    }
    else if (armed)
    {
        voice.takeLastPosition = side.position;
        voice.takeLastMoveMs = voice.takeLastTickMs = side.nowMs;
        p.block.threadMark.noBlockSinceLastStepOnThisThread();  // counts blocks from here
        call (take.resetTakeTempo);
        if (! voice.trackerWanted())
        {
            auto& recorder = p.getInputRecorder();
            const double rate = recorder.getSampleRate() > 0.0 ? recorder.getSampleRate() : p.getCurrentSampleRate();
            recorder.analysisHop.store (128);
            recorder.ensureAnalysisRunning (rate);
            call (side.startTracker, rate);
        }
        side.host.resetVoiceTrace (side.host.getSelectedExpressionLaneKind());
        call (take.resetTakeCapture, side.position);
        return;
    }

    if (close && take.isTakeOpen())
    {
        call (take.flushTakeEvents, true);
        printTakeLanes (side);
        placeTakeHits (side);
        call (take.clearTakeFlag);
        voice.takeLastMoveMs = voice.takeLastTickMs = 0;
        if (! voice.trackerWanted())
        {
            call (side.stopTracker);
            p.getVoiceTracker().releaseActiveNote (1024);
        }
        return;
    }
    if (take.isTakeOpen())
        call (take.flushTakeEvents, false);
}

void beginPluginVoiceTracker (TonquillAudioProcessor& p, double rate)
{
    p.getInputRecorder().analysisHop.store (128);
    p.getVoiceTracker().beginTake (rate, 128, p.getEffectiveBendRange(),
                                   [&p] (const juce::MidiMessage& m) { p.postTimedUiEvent (m); });
}

void fillVoiceTakeHooks (VoiceTakeHooks& hooks, InputRecorder& recorder, VoiceTake& take)
{
    auto* r = &recorder;
    auto* t = &take;
    hooks.isTakeOpen = [r] { return r->isFrameLogging(); };
    hooks.resetTakeCapture = [r] (double beat) { r->startFrameLog (beat); };
    hooks.clearTakeFlag = [r] { r->stopFrameLog(); };
    hooks.flushTakeEvents = [t] (bool final) { t->flushTakeEvents (final); };
    hooks.resetTakeTempo = [t] { t->resetTakeTempo(); };
    hooks.isRecordingTake = [t] { return t->isRecording(); };
    hooks.startTakeAnalysis = [t] { t->finishVoiceTake(); };
}

void continueVoiceTake (const VoiceTake& from, VoiceTake& to)
{
    to.takeTempo = from.takeTempo;
    to.scanCursor = from.scanCursor;
    to.segmentStart = from.segmentStart;
    to.quietCount = from.quietCount;
    to.takePeakLevel = from.takePeakLevel;
    to.loopWrap = from.loopWrap;
    to.loopStart = from.loopStart;
    to.loopEnd = from.loopEnd;
    to.notesPlaced = from.notesPlaced;
}

void copyVoiceSession (const VoiceEditorState& from, VoiceEditorState& to)
{
    to.voiceInputOn = from.voiceInputOn;
    to.voiceTakesToNotes = from.voiceTakesToNotes;
    to.voiceTrackerActive = from.voiceTrackerActive;
    to.print = from.print;
    to.smoothingSeconds = from.smoothingSeconds;
    to.takeLastPosition = from.takeLastPosition;
    to.takeLastMoveMs = from.takeLastMoveMs;
    to.takeLastTickMs = from.takeLastTickMs;
    to.hostRecordTipShown = from.hostRecordTipShown;
    to.busLiveness = from.busLiveness;
    to.panelState = from.panelState;
    to.panelState.fileSourceHook.reset();  // the recorder's hook over the holder's own file player
    to.takePatternId = from.takePatternId;
}

} // namespace tq
