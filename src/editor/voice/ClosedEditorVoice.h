#pragma once

// The voice session of an editor the host deleted as its window closed (as many Linux hosts
// do): the voice input stays on the bus it read, its tracker plays on, and a plug-in take goes
// on opening, printing and closing with the host's recording on this keeper's own timer, into
// the sequence the take was aimed at. The processor's next editor takes all of it back and goes
// on where the keeper stands. Message thread only.

#include "editor/voice/VoiceEditorState.h"
#include "pianoroll/core/RollClock.h"
#include "processor/core/ClosedEditorWork.h"
#include "voice/takes/VoiceTake.h"

#include <juce_events/juce_events.h>

namespace tq
{

class TonquillAudioProcessor;

class ClosedEditorVoice : public ClosedEditorWork,
                          public VoiceTakeHost,
                          private juce::Timer
{
public:
    // What the closing editor held: its session, its take object, the pattern its roll showed
    // and its loop range.
    struct Handover
    {
        const VoiceEditorState& voice;
        const VoiceTake& take;
        int shownPatternId = 0;
        BeatRange loop;
    };

    ClosedEditorVoice (TonquillAudioProcessor& processor, RollClock& clock, const Handover& from);
    ~ClosedEditorVoice() override;

    // One step of the timer: the take and the tracker's upkeep.
    void step();

    // Gives the session back to a new editor; its take object goes on from this one's. The
    // recorder's frame consumer is left to the editor. Returns the last tip a step raised
    // (empty title: none).
    std::pair<juce::String, juce::String> handBack (VoiceEditorState& to, VoiceTake& take);

    // VoiceTakeHost.
    InputRecorder& getInputRecorder() override;
    VoiceTracker& getVoiceTracker() override;
    VoicePanelState& getVoicePanelState() override { return voice.panelState; }
    NoteSequence& getTakeSequence() override;
    void holdTakeTarget() override { voice.takePatternId = shownPatternId; }
    bool isVoiceInputOn() const override { return voice.voiceInputOn; }
    void showHeaderTip (const juce::String& title, const juce::String& text) override { lastTip = { title, text }; }
    double getProcessorTempo() const override;
    BeatRange getLoopRange() const override { return loop; }
    VoicePrintSettings getVoicePrintSettings() const override { return voice.print; }
    TrackPointMapper makeVoiceRouteMapper (int destination) override;
    void printVoiceToLanes (const std::vector<TrackPoint>& entries) override;
    void applyTempoToVoiceTiming (double tempo) override;
    double getPitchBendRange() const override;
    void postTimedUiEvent (const juce::MidiMessage& m) override;

private:
    void timerCallback() override { step(); }
    void startTracker (double rate);
    void stopTracker();

    TonquillAudioProcessor& processor;
    RollClock& clock;
    VoiceEditorState voice;
    VoiceTake take { *this };
    int shownPatternId = 0;
    BeatRange loop;
    std::pair<juce::String, juce::String> lastTip;
};

} // namespace tq
