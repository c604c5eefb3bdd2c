#pragma once

// The "States" element: the stored states of a sequence with their notes and lanes.

#include "model/NoteSequence.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tq
{

class NoteListStandIns;

// A "States" element for the sequence's stored states, or null when it has none. With
// `standIns`, the states' note lists are stand-ins held by it (see model/NoteXml.h).
std::unique_ptr<juce::XmlElement> writeStates(const NoteSequence& sequence, NoteListStandIns* standIns = nullptr);

// Replaces the sequence's stored states with those of the element (null: no states, current
// id 0, next-state counter 1). States with an id of 0 or below are dropped; at most the first
// NoteSequence::kMaxStates are kept. Every note read gets a fresh id.
// With `standIns`, the states' "Notes" elements that stand for lists there give those lists.
void readStates(NoteSequence& sequence, const juce::XmlElement* statesElement,
                const NoteListStandIns* standIns = nullptr);

}  // namespace tq
