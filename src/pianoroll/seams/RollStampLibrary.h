#pragma once

// What the roll's presses need of the stamp library and the custom chords, which the stamps
// feature keeps: the library's tags and size, saving a pattern, the custom chord list with its
// save, and the widths of the chord palette's pills (they follow the palette's own fonts).

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/NoteData.h"

#include <vector>

namespace tq
{

// A pattern about to be saved from the selection.
struct RollPendingPattern
{
    juce::String name;
    juce::StringArray tags;
    std::vector<NoteData> notes;
};

struct RollCustomChord
{
    juce::String name;
    std::vector<int> intervals;
    juce::String family;
    bool allowInversions = true;
};

class RollStampLibrary
{
public:
    virtual ~RollStampLibrary() = default;

    virtual juce::StringArray getTags() const = 0;
    virtual int getStampCount() const = 0;
    // Adds the pattern as the library's last stamp.
    virtual void saveStamp (const RollPendingPattern& pattern) = 0;

    virtual std::vector<RollCustomChord>& customChords() = 0;
    // Writes the custom chords ("custom_chords.json") and rebuilds the palette's Custom family.
    virtual void saveCustomChords() = 0;
    virtual void rebuildChordFamilies() = 0;

    // Pill widths of the chord palette at UI scale s: a family name, and chord `index` of the
    // family shown.
    virtual float inversionPillWidth (const juce::String& text, float s) const = 0;
    virtual float chordPillWidth (int index, float s) const = 0;
};

} // namespace tq
