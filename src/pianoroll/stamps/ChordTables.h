#pragma once

// The Stamp tool's chords: seven families (six built-in tables and the user's Custom family),
// a chord being a name and semitone intervals above the root; the inversion rule, the
// arpeggio step table and the pill-row wrapping of the palette.

#include <juce_core/juce_core.h>

#include <vector>

namespace tq
{

struct ChordDefinition
{
    juce::String name;
    std::vector<int> intervals;
};

using ChordFamily = std::vector<ChordDefinition>;

inline constexpr int kChordFamilyCount = 7;
inline constexpr int kChordFamilySingle = 0;
inline constexpr int kChordFamilyCustomIndex = 6;

// Family names by index; anything outside 0..6 is "Single".
juce::String chordFamilyName (int family);

// The built-in table of a family 0..5 (the process-wide tables, built once); every other
// value gives the Single table.
const ChordFamily& builtInChordFamily (int family);

// 0 "Root", 1 "1st Inv", 2 "2nd Inv", 3 "3rd Inv"; anything else "Root".
juce::String inversionName (int inversion);

// The lowest tone moves up an octave per inversion (at most size - 1), then the whole voicing
// drops an octave so that the root keeps its pitch at the top of the inverted part.
std::vector<int> applyChordInversion (const std::vector<int>& intervals, int inversions);

// The arpeggio step lengths in beats, by rate index 0..6.
inline constexpr double kChordArpSteps[7] = { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };

// Rows needed for pills of these widths laid with a gap after each and wrapped at wrapWidth.
int countWrappedRows (const std::vector<float>& widths, float gap, float wrapWidth);

} // namespace tq
