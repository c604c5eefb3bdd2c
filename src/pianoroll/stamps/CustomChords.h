#pragma once

// The user's own chords, kept in "custom_chords.json" in the application folder: one list for
// the whole process, shared by every roll. Each change re-reads the file first and then
// rewrites it whole, so a change made by another roll or instance is not lost.

#include "pianoroll/stamps/ChordTables.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace tq
{

struct CustomChord
{
    juce::String name = "Custom";
    std::vector<int> intervals { 0 };
    juce::String family = "Custom";
    bool allowInversions = true;

    bool operator== (const CustomChord& o) const
    {
        return name == o.name && intervals == o.intervals && family == o.family && allowInversions == o.allowInversions;
    }
};

// The file's text for a list (one line) and the tolerant reading back; false when the text is
// not a JSON array (the list is left alone).
juce::String customChordsToJson (const std::vector<CustomChord>& chords);
bool customChordsFromJson (const juce::String& text, std::vector<CustomChord>& chords);

class CustomChordStore
{
public:
    explicit CustomChordStore (juce::File file);

    // The process-wide store on the application folder's "custom_chords.json".
    static CustomChordStore& shared();

    // Reads the file when it exists and holds an array; otherwise the list stays.
    void reload();
    const std::vector<CustomChord>& chords() const { return list; }
    // The Custom family's table, in list order.
    ChordFamily family() const;

    // Re-reads the file, applies the change and writes the file; false when the write failed
    // (the list keeps the change). `write` is tried five times with a short pause.
    bool change (const std::function<void (std::vector<CustomChord>&)>& edit);
    bool add (const CustomChord& chord);
    // Replaces or removes the chord that was `old` at `index`; after the re-read it is found
    // by value when another writer moved it, and nothing happens when it is gone.
    bool replace (int index, const CustomChord& old, const CustomChord& chord);
    bool remove (int index, const CustomChord& old);

    const juce::File& getFile() const { return file; }
    // Bumped on every change of the list, so that rolls rebuild their tables.
    int getRevision() const { return revision; }

private:
    bool write();

    juce::File file;
    std::vector<CustomChord> list;
    int revision = 0;
};

} // namespace tq
