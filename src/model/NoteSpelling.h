#pragma once

// Note names as musicians write them: a letter and one accidental.

#include <juce_core/juce_core.h>

namespace tq
{

// The octave number every note name of the program carries: middle C (60) is in octave 5, as
// the roll's keys show it, so 74 is "D6".
int noteNameOctave(int note) noexcept;

// A MIDI note with sharps and that octave: 60 "C5", 61 "C#5", 0 "C0", -1 "B-1".
juce::String sharpNoteName(int note);

// "bb", "b", "", "#" or "x" for -2..2; empty for any other count.
const char* accidentalSymbol(int accidental) noexcept;

// The pitch class of `note` (any integer) as a letter and an accidental: black keys as the
// flat of the white key above with `useFlats`, else as the sharp of the one below.
const char* spellNoteName(int note, bool useFlats) noexcept;

}  // namespace tq
