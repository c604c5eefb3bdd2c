#pragma once

// What an instance keeps of its own while it has taken another instance's notes or synth, so
// that ending the swap can give its own back.

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tq
{

struct LinkSavedMapping
{
    int target = -1;  // hosted-synth parameter index, -1 unmapped
    juce::String name;
};

struct LinkSwapRecord
{
    // The hosted-instrument state before the first synth swap; none until then.
    std::unique_ptr<juce::XmlElement> hostedState;
    std::uint8_t savedInstrumentType = 1;
    // One entry per mappable parameter once a synth swap has begun.
    std::vector<LinkSavedMapping> savedMappings;
    // The main notes before the first notes link; empty until then.
    NoteList savedNotes;
};

// The own synth as a swap saved it, taken out of the record to be put back.
struct LinkOwnSynth
{
    std::shared_ptr<juce::XmlElement> hostedState;
    std::uint8_t instrumentType = 1;
    std::vector<LinkSavedMapping> mappings;
};

}  // namespace tq
