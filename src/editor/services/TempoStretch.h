#pragma once

// Stretching the sketch to a new tempo: the pure scaling of the values the processor keeps in
// beats, and the undo record that carries them beside the notes.

#include "model/NoteSequence.h"
#include "processor/trigger/TriggerRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class TonquillAudioProcessor;
class PianoRollEditor;

// Ratios closer to 1 than this stretch nothing.
constexpr double kStretchRatioEpsilon = 1e-9;

// Scales a cue's beat (at least 0), its end beat when positive, its loop length when positive and
// its loop-back beat when not negative; -1 and 0 sentinels stay.
void stretchTriggerCue (TriggerCue& cue, double ratio);
// A loop end beat scaled when positive (at least 0); -1 (none) stays.
double stretchLoopEnd (double loopEnd, double ratio);

// The processor's cues and loop end, the roll's loop end and, for a stretch that sets the tempo,
// the tempo, as one undo step restores them (the cues republished). The roll is reached through
// a safe pointer: once its editor is gone only the processor's values come back.
class StretchUndoRecord : public NoteSequence::UndoCompanion
{
public:
    StretchUndoRecord (TonquillAudioProcessor& processor, PianoRollEditor* roll, bool withTempo = false);

    std::shared_ptr<const NoteSequence::UndoCompanion> captureCurrent() const override;
    void restore() const override;

    TriggerCueList cues;
    double processorLoopEnd = -1.0;
    double rollLoopEnd = -1.0;
    double tempo = 0.0;  // above 0: the processor's tempo, restored too

private:
    TonquillAudioProcessor& processor;
    juce::Component::SafePointer<juce::Component> rollComponent;
};

// The hint a stretch shows: the DAW-tempo instruction in the plug-in builds when the tempo is to
// be set (the host owns it), else "Stretched from -> to BPM".
struct StretchHint
{
    juce::String text;
    int durationMs = 0;
};
StretchHint stretchHintFor (double from, double to, bool setTempo, bool standalone);

class TonquillAudioProcessorEditor;
// "Stretch MIDI to BPM...": shows the roll and opens its stretch modal at the current tempo; the
// modal's confirm stretches while the editor exists. False when there is no modal to open.
bool openStretchToTempo (TonquillAudioProcessorEditor& editor);

} // namespace tq
