#pragma once

// Guessing a key from notes: the pitch-class weights of the notes correlated with a major and
// a minor key profile on every root.

#include "model/NoteData.h"

#include <array>
#include <vector>

namespace tq
{

using PitchClassWeights = std::array<double, 12>;  // by pitch class from C

struct KeyProfileCorrelation
{
    double major = 0.0;
    double minor = 0.0;
};

// Pearson correlation of the weights, read from `root` upward, with the major and the minor
// profile; both 0 when the weights do not vary.
KeyProfileCorrelation correlateKeyProfiles(const PitchClassWeights& weights, int root) noexcept;

// Summed lengths in beats per pitch class of the notes that are not ghosted and are longer than 0.
PitchClassWeights pitchClassWeights(const std::vector<NoteData>& notes) noexcept;

struct KeyGuess
{
    bool found = false;  // false when no note counted
    int rootNote = 0;    // pitch class 0..11
    int scaleIndex = 0;  // 0 "Major (Ionian)", 1 "Natural Minor"
    bool useFlats = false;
};

// The best correlated key; ties keep the lower root, and major before minor on one root.
KeyGuess guessKeyFromNotes(const std::vector<NoteData>& notes) noexcept;

}  // namespace tq
