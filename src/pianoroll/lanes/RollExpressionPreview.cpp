// Expression preview: pan, slide and pressure of an audition sent as controller 10,
// controller 74 and channel pressure through the processor's user-interface ring.

#include "pianoroll/core/PianoRollEditor.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

// Turns expression values into MIDI messages, for the defaults or for one moment of a note. The
// preview methods choose the pressure, slide and pan and pass them to postExpressionMessages,
// which scales each one to 7 bits here before sending it.
int expressionTo7Bit (double value)
{
    const double scaled = value * 127.0;
    // Halves round away from zero on both sides: 0.5 gives 63.5 and becomes 64.
    const double rounded = scaled < 0.0 ? -std::floor (-scaled + 0.5) : std::floor (scaled + 0.5);
    // The limit comes before the cast, so 1.2 gives 152 and is sent as 127.
    return static_cast<int> (juce::jlimit (0.0, 127.0, rounded));
}

void PianoRollEditor::postExpressionMessages (int channel, double pressure, double slide, double pan)
{
    if (processor == nullptr)
        return;
    // A full ring drops the message; nothing is retried.
    sendRollMidi (juce::MidiMessage::controllerEvent (channel, 10, expressionTo7Bit (pan)));
    sendRollMidi (juce::MidiMessage::controllerEvent (channel, 74, expressionTo7Bit (slide)));
    sendRollMidi (juce::MidiMessage::channelPressureChange (channel, expressionTo7Bit (pressure)));
}

void PianoRollEditor::sendExpressionDefaultsPreview (int channel)
{
    if (processor == nullptr)
        return;
    // Any mode other than 1 uses the last values.
    const bool manual = mpeDefaultsMode == 1;
    postExpressionMessages (juce::jlimit (1, 16, channel), manual ? manualPressure : lastPressure,
                            manual ? manualSlide : lastSlide, manual ? manualPan : lastPan);
}

void PianoRollEditor::sendExpressionDefaultsPreviewCh16() { sendExpressionDefaultsPreview (16); }

void PianoRollEditor::sendNoteExpressionPreview (int noteId, double t)
{
    if (processor == nullptr)
        return;
    const auto* note = sequence->findNote (noteId);
    if (note == nullptr)
        return;
    // The getters take a position on the sequence's time axis, not a fraction: start 4, length 2
    // and t 0.25 give 4.5.
    const double p = note->start + juce::jlimit (0.0, 1.0, t) * note->len;
    postExpressionMessages (16, note->getPressureAtTime (p), note->getSlideAtTime (p), note->getPanAtTime (p));
}

} // namespace tq
