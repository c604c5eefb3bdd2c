#pragma once

// Note names spelled for a key, degree names on equal divisions of the octave, and the chord
// and key readouts. Message thread.

#include "model/NoteData.h"
#include "model/ScaleTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <set>
#include <vector>

namespace tq
{

// The key record the readouts spell pitch classes with; null until a readout sets it.
extern const ScaleInfo* readoutKeyInfo;

struct ChordTableEntry
{
    const char* suffix;
    std::vector<int> intervals;
    int priority;
};

// The 21 chords the readouts recognise, in tie order.
const std::vector<ChordTableEntry>& getChordTable();

struct KeyCandidate
{
    int root = 0;
    int mode = 0;  // 0 "maj", 1 "min"
    float fit = 0.0f;
    juce::String name;
};

struct EdoDegreeName
{
    int letter = 0;      // 0..6
    int accidental = 0;  // -2..2
    int arrows = 0;      // positive up
};

juce::String noteNameInKey (const ScaleInfo& key, int note, int octaveOffset);
juce::String noteNameInKeyShort (const ScaleInfo& key, int pitchClass);
juce::String pitchClassName (int pitchClass);
juce::String formatEdoDegreeName (const EdoDegreeName& name);
// The degree name and octave of a pitch on an N-division grid anchored at note 60.
juce::String edoPitchLabel (double pitch, int divisions);
// A pitch as its note name in the key with cents ("C5 +25c"), or as its frequency ("440 Hz",
// one decimal below 100 Hz).
juce::String formatPitchOrFrequencyText (const ScaleInfo& key, double pitch, bool inHz, double referenceA4Hz);

juce::String recogniseChord (const std::set<int>& pitchClasses, int* rootOut);
std::vector<KeyCandidate> rankKeyCandidates (const std::array<int, 12>& weights);
juce::String buildChordReadout (const std::vector<int>& notes, const std::function<juce::String (int)>& nameOf);
juce::String buildPlaybackReadout (const std::vector<NoteData>& notes, double beat);

} // namespace tq
