#pragma once

// The Chop dialog's rhythm list: the built-in rhythms followed by the MIDI files of the
// Rhythms folder, and how a MIDI file becomes a rhythm.

#include "tools/generators/ChopPattern.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tq
{

// The hits of every note pair (keys matched, channels ignored) in beats of the file's first
// tempo (120 BPM without one), sorted; the length is whole 4-beat bars, 4 without hits.
ChopRhythm readRhythmFromMidi (const juce::MidiFile& file);

// The rhythm of a MIDI file on disk; no hits when it does not open or parse.
ChopRhythm readRhythmFile (const juce::File& file);

// The ninth built-in rhythm as the 101-byte MIDI file it is kept as.
const std::vector<std::uint8_t>& embeddedRhythmMidi();

struct NamedRhythm
{
    juce::String name;
    ChopRhythm rhythm;
};

// The built-in rhythms in their order: eight from tables and the embedded file (left out when
// it reads to no hits).
std::vector<NamedRhythm> builtInChopRhythms();

class ChopRhythmList
{
public:
    // The built-ins only; scan to add the user rhythms.
    ChopRhythmList();

    // Replaces the user rhythms with the "*.mid;*.midi" files of the folder (sorted by full
    // path ignoring case; files without hits left out), creating the folder when missing.
    // Returns the index of the rhythm named as the one at `selected` was, or 0 when it is gone.
    int scanUserRhythms (const juce::File& folder, int selected);
    // The same in getChopRhythmsFolder().
    int scanUserRhythms (int selected);

    // The first rhythm with exactly that name, or -1.
    int findRhythmByName (const juce::String& name) const;
    // The name at the index; empty when the index names no rhythm.
    juce::String getName (int index) const;

    const std::vector<ChopRhythm>& getRhythms() const noexcept { return rhythms; }
    const juce::StringArray& getNames() const noexcept { return names; }
    int getBuiltInCount() const noexcept { return builtInCount; }
    int size() const noexcept { return static_cast<int> (rhythms.size()); }
    bool isUserRhythm (int index) const noexcept { return index >= builtInCount && index < size(); }

private:
    std::vector<ChopRhythm> rhythms;
    juce::StringArray names;
    int builtInCount = 0;
};

} // namespace tq
