#pragma once

// What the roll's presses need of the stamp library, which the pattern stamps feature keeps:
// the library's tags and size and saving a pattern. The custom chords are the chord feature's
// (pianoroll/stamps/CustomChords.h).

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

class RollStampLibrary
{
public:
    virtual ~RollStampLibrary() = default;

    virtual juce::StringArray getTags() const = 0;
    virtual int getStampCount() const = 0;
    // Adds the pattern as the library's last stamp.
    virtual void saveStamp (const RollPendingPattern& pattern) = 0;
};

} // namespace tq
