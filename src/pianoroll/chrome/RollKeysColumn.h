#pragma once

// The keyboard column: what it reads besides the roll's view (the keys held or sounded by
// the other features, the tuning whose interval names it shows) and its pure label rules.

#include "pianoroll/core/NoteCache.h"
#include "tuning/Tuning.h"

#include <juce_graphics/juce_graphics.h>

#include <bitset>
#include <optional>
#include <vector>

namespace tq
{

// Keys that other features sound or hold; the column marks them. Each owner writes its part.
struct RollKeysInput
{
    int mousePressedKey = -1;                 // the key pressed in the column, -1 none
    int previewNote = -1;                     // the note sounding on channel 16, -1 none
    std::bitset<128> computerKeyboardHeld;    // keys held from the computer keyboard (marked while its MIDI is on)
    std::vector<int> scrubAuditionNotes;      // notes sounded by the ruler scrub
    std::vector<int> chordBuildNotes;         // the chord palette's chord being built
    std::vector<int> chordAuditionNotes;      // notes auditioned from the chord palette
};

// The Tuning Snap tuning as the column's labels read it; the tuning feature fills it.
struct RollTuningView
{
    Tuning tuning;
    bool valid = false;  // the record holds a tuning
};

// The beat a trigger voice plays at the playhead: d = playhead - start (none when negative);
// with a loop length L > 0 the voice repeats from its loop-back point B after L (B = 0 when
// L - B <= 0); without a length it runs on.
std::optional<double> triggerVoiceLocalBeat (double playhead, double start, double offset, double length,
                                             double loopBack);

// The interval name of degree k of the tuning: its own degree name when it names every
// degree, else the nearest just interval of the degree's cents. Empty without cent offsets.
juce::String tuningDegreeIntervalName (const Tuning& tuning, int degree);

// The notes that sound at a beat as the bass search counts them, copied into a short list.
NoteList notesCovering (const NoteCache& notes, double beat, int includedId, bool atEnd);

// A tuning key label too wide for its box: the row name without its octave, a space and the
// interval ("C#5  5/4" gives "C# 5/4").
juce::String shortenTuningKeyLabel (const juce::String& label);

} // namespace tq
