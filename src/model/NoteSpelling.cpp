/*
 * Turns MIDI note numbers into names, either with sharps and an octave number or as a letter with
 * an accidental chosen by majorScaleDegree. Negative notes are folded into the same twelve pitch
 * classes.
 */
#include "model/NoteSpelling.h"

#include "model/ScaleTable.h"

namespace tq
{

int noteNameOctave(int note) noexcept
{
    // Integer division truncates toward zero, so negatives are mirrored to round down: -1 and -12
    // give -1, -13 gives -2.
    return note >= 0 ? note / 12 : -((11 - note) / 12);
}

juce::String sharpNoteName(int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The second modulo makes the index non-negative: -1 becomes 11, "B".
    return juce::String(names[((note % 12) + 12) % 12]) + juce::String(noteNameOctave(note));
}

const char* accidentalSymbol(int accidental) noexcept
{
    switch (accidental)
    {
        case -2: return "bb";
        case -1: return "b";
        case 1: return "#";
        case 2: return "x";
        default: return "";
    }
}

const char* spellNoteName(int note, bool useFlats) noexcept
{
    // Every name a single letter with at most one accidental, by letter then accidental + 1.
    static constexpr const char* names[7][3] = {
        { "Cb", "C", "C#" }, { "Db", "D", "D#" }, { "Eb", "E", "E#" }, { "Fb", "F", "F#" },
        { "Gb", "G", "G#" }, { "Ab", "A", "A#" }, { "Bb", "B", "B#" },
    };
    int letter = 0, accidental = 0;
    majorScaleDegree(reducePitchClass(note), useFlats, letter, accidental);
    // Guards the table index.
    if (letter < 0 || letter > 6 || accidental < -1 || accidental > 1)
        return "";
    return names[letter][accidental + 1];
}

}  // namespace tq
