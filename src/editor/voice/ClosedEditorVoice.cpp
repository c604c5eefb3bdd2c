#include "editor/voice/ClosedEditorVoice.h"

#include "editor/voice/PluginVoiceTakes.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "voice/engine/VoiceRoutePrint.h"

#include <algorithm>

namespace tq
{

ClosedEditorVoice::ClosedEditorVoice (TonquillAudioProcessor& p, RollClock& c, const Handover& from)
    : processor (p), clock (c), shownPatternId (from.shownPatternId), loop (from.loop)
{
    copyVoiceSession (from.voice, voice);
    continueVoiceTake (from.take, take);
    fillVoiceTakeHooks (voice.take, p.getInputRecorder(), take);
    // The editor's consumer reads the editor: this one takes its place at once.
    if (from.voice.frameConsumerInstalled)
        startTracker (p.getInputRecorder().getSampleRate());
    startTimer (33);
}

ClosedEditorVoice::~ClosedEditorVoice()
{
    stopTimer();
    stopTracker();
}

void ClosedEditorVoice::startTracker (double)
{
    auto& tracker = processor.getVoiceTracker();
    voice.frameConsumerInstalled = true;
    processor.getInputRecorder().setFrameConsumer ([&tracker] (const PitchTracker::Frame& f)
    {
        tracker.framePos.store (static_cast<std::uint64_t> (std::max<std::int64_t> (0, f.samplePos + 1024)));
        tracker.processFrame (f);
    });
}

void ClosedEditorVoice::stopTracker()
{
    if (voice.frameConsumerInstalled)
        processor.getInputRecorder().setFrameConsumer ({});
    voice.frameConsumerInstalled = false;
}

void ClosedEditorVoice::step()
{
    auto& p = processor;
    const double position = p.ownTransportPlaying.load() ? p.ownTransportPosition.load() : p.getHostPosition();
    runPluginVoiceTakes ({ p, voice, *this, &take, position, std::max<juce::uint32> (1, clock.millisecondCounter()),
                           [this] (const juce::String& title, const juce::String& text) { showHeaderTip (title, text); },
                           [this] (double rate)
                           {
                               beginPluginVoiceTracker (processor, rate);
                               startTracker (rate);
                           },
                           [this] { stopTracker(); } });
    // The live tracker comes back when the analysis stopped (a host's reset of the processor).
    auto& recorder = p.getInputRecorder();
    if (voice.voiceTrackerActive && ! recorder.isAnalysisThreadRunning())
    {
        const double rate = recorder.getSampleRate() > 0.0 ? recorder.getSampleRate() : p.getCurrentSampleRate();
        recorder.analysisHop.store (128);
        recorder.ensureAnalysisRunning (rate);
        stopTracker();
        beginPluginVoiceTracker (p, rate);
        startTracker (rate);
    }
}

std::pair<juce::String, juce::String> ClosedEditorVoice::handBack (VoiceEditorState& to, VoiceTake& next)
{
    stopTimer();
    copyVoiceSession (voice, to);
    continueVoiceTake (take, next);
    to.frameConsumerInstalled = voice.frameConsumerInstalled;
    voice.frameConsumerInstalled = false;  // the editor replaces the consumer
    return lastTip;
}

InputRecorder& ClosedEditorVoice::getInputRecorder()
{
    return processor.getInputRecorder();
}

VoiceTracker& ClosedEditorVoice::getVoiceTracker()
{
    return processor.getVoiceTracker();
}

NoteSequence& ClosedEditorVoice::getTakeSequence()
{
    if (voice.takePatternId != 0)
        if (const auto* pattern = processor.patternList.findPattern (voice.takePatternId); pattern != nullptr && pattern->sequence != nullptr)
            return *pattern->sequence;
    return processor.mainSequence;
}

double ClosedEditorVoice::getProcessorTempo() const
{
    return processor.tempoBpm.load();
}

TrackPointMapper ClosedEditorVoice::makeVoiceRouteMapper (int destination)
{
    return tq::makeVoiceRouteMapper (processor.getVoiceTracker(), destination, processor.tempoBpm.load());
}

void ClosedEditorVoice::printVoiceToLanes (const std::vector<TrackPoint>& entries)
{
    tq::printVoiceToLanes (getTakeSequence(), entries, processor.getVoiceTracker(), spacingsOf (voice.panelState),
                           voice.print.voicePrintPointsPerBeat, processor.tempoBpm.load());
}

void ClosedEditorVoice::applyTempoToVoiceTiming (double bpm)
{
    const auto windows = computeVoiceTimingWindows (bpm, spacingsOf (voice.panelState), processor.getVoiceTracker());
    applyVoiceTimingWindows (windows, voice.print);
    voice.smoothingSeconds = windows.smoothingSeconds;
}

double ClosedEditorVoice::getPitchBendRange() const
{
    return processor.getEffectiveBendRange();
}

void ClosedEditorVoice::postTimedUiEvent (const juce::MidiMessage& m)
{
    processor.postTimedUiEvent (m);
}

} // namespace tq
