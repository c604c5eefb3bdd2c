/*
 * Rescales what the sketch keeps in beats by new tempo / old tempo, so the music lasts as long in
 * seconds at the new tempo: from 120 to 60 BPM the ratio is 0.5, and beat 8 moves to 4, four
 * seconds in either case. The modal and the direct call both end in stretchMidiToTempo, which
 * records the undo step, scales notes, cues and loop ends, then refreshes the roll. The tempo
 * itself is changed only in the standalone program.
 */
#include "editor/services/TempoStretch.h"

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

void stretchTriggerCue (TriggerCue& cue, double ratio)
{
    cue.beat = std::max (0.0, cue.beat * ratio);
    if (cue.endBeat > 0.0)
        cue.endBeat = std::max (0.0, cue.endBeat * ratio);
    // The test includes 0 because beat 0 is a real place to loop back to, while for the end beat
    // and loop length 0 means unset.
    if (cue.loopBack >= 0.0)
        cue.loopBack = std::max (0.0, cue.loopBack * ratio);
    if (cue.loopDur > 0.0)
        cue.loopDur *= ratio;
}

double stretchLoopEnd (double loopEnd, double ratio)
{
    return loopEnd > 0.0 ? std::max (0.0, loopEnd * ratio) : loopEnd;
}

// Reads the live values while it is built, so it must be made before anything is scaled. A tempo
// of 0 marks a step that leaves the tempo alone, and without a roll the processor's loop end
// stands in for the roll's.
StretchUndoRecord::StretchUndoRecord (TonquillAudioProcessor& p, PianoRollEditor* roll, bool withTempo)
    : cues (p.triggerCues),
      processorLoopEnd (p.loopEndBeat.load()),
      rollLoopEnd (roll != nullptr ? roll->loopEndBeat : p.loopEndBeat.load()),
      tempo (withTempo ? p.tempoBpm.load() : 0.0),
      processor (p),
      rollComponent (roll)
{
}

std::shared_ptr<const NoteSequence::UndoCompanion> StretchUndoRecord::captureCurrent() const
{
    // Captures the same set of values as this record, for the opposite direction of undo or redo;
    // tempo > 0 passes on whether the tempo belongs to the step. The cast gives null once the roll
    // is gone.
    return std::make_shared<StretchUndoRecord> (processor, dynamic_cast<PianoRollEditor*> (rollComponent.getComponent()), tempo > 0.0);
}

void StretchUndoRecord::restore() const
{
    processor.triggerCues = cues;
    processor.loopEndBeat.store (processorLoopEnd);
    if (tempo > 0.0)  // the tempo display follows the processor's on the editor's next tick
        processor.tempoBpm.store (tempo);
    // Comes after the cues and loop end are back, so that what is published is the restored state.
    processor.republishTriggerData();
    if (auto* roll = dynamic_cast<PianoRollEditor*> (rollComponent.getComponent()))
    {
        roll->loopEndBeat = rollLoopEnd;
        roll->repaint();
    }
}

StretchHint stretchHintFor (double from, double to, bool setTempo, bool standalone)
{
    if (setTempo && ! standalone)
        return { "MIDI stretched - now set your DAW tempo to " + juce::String (to, 2) + " BPM", 6000 };
    return { "Stretched " + juce::String (from, 1) + " -> " + juce::String (to, 1) + " BPM", 4000 };
}

// ---- the editor's stretch ---------------------------------------------------------------------

void TonquillAudioProcessorEditor::stretchMidiToTempo (double from, double to, bool setTempo)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative tempos.
    if (! (from > 0.0) || ! (to > 0.0))
        return;
    const double ratio = to / from;
    // Stretching 120 to 120 gives exactly 1 and leaves no empty undo step behind.
    if (std::abs (ratio - 1.0) < kStretchRatioEpsilon)
        return;

    auto& p = *processor;
    const bool tempoSet = setTempo && isStandalone();
    p.mainSequence.pushUndo (std::make_shared<StretchUndoRecord> (p, &roll, tempoSet));
    p.mainSequence.scaleTime (0.0, ratio);

    for (auto& cue : p.triggerCues)
        stretchTriggerCue (cue, ratio);
    p.loopEndBeat.store (stretchLoopEnd (p.loopEndBeat.load(), ratio));
    p.republishTriggerData();
    roll.loopEndBeat = stretchLoopEnd (roll.loopEndBeat, ratio);

    if (tempoSet)
    {
        p.tempoBpm.store (to);
        bpmDisplay.tempo = to;
        bpmDisplay.showingFollowedTempo = false;
        bpmDisplay.repaint();
    }

    roll.refreshNoteCache();
    roll.repaint();
    resized();
    const auto hint = stretchHintFor (from, to, setTempo, isStandalone());
    roll.showHint (hint.text, hint.durationMs);
}

bool openStretchToTempo (TonquillAudioProcessorEditor& e)
{
    if (! e.services.openRollStretchModal)
        return false;
    if (! e.roll.isVisible())
        e.setActiveTab (TonquillAudioProcessorEditor::Tab::PianoRoll);
    e.services.openRollStretchModal (e.processor->tempoBpm.load(),
                                     [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (&e)] (double from, double to, bool setTempo)
                                     {
                                         if (auto* editor = safe.getComponent())
                                             editor->stretchMidiToTempo (from, to, setTempo);
                                     });
    e.roll.repaint();
    return true;
}

void TonquillAudioProcessorEditor::stretchToTempo (double newBpm)
{
    stretchMidiToTempo (processor->tempoBpm.load(), newBpm, true);
}

} // namespace tq
