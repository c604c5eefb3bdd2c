// Gesture undo arming and the roll's single MIDI exit.

#include "pianoroll/core/PianoRollEditor.h"

#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void PianoRollEditor::armGestureUndo()
{
    gestureUndo = { true, false };
}

void PianoRollEditor::pushGestureUndoOnce()
{
    // Once the step is pushed, later changes of the same gesture return here, so a long drag
    // leaves one undo step; an unarmed call does nothing.
    if (! gestureUndo.armed || gestureUndo.pushed)
        return;
    gestureUndo.pushed = true;
    if (sequence != nullptr)
        sequence->pushUndo();
}

void PianoRollEditor::endGestureUndo()
{
    gestureUndo = {};
}

void PianoRollEditor::sendRollMidi (const juce::MidiMessage& m)
{
    // When the callback is set it alone gets the message; the processor is the fallback.
    if (midiOut)
        midiOut (m);
    else if (processor != nullptr)
        processor->postUiEvent (m);
}

} // namespace tq
