#pragma once

// The first part of the roll's paint, on its own for the benchmarks.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace tq
{

class PianoRollEditor;

// The frame's preparation and the rows up to the scan layers under the notes, those included;
// the index of the next row.
size_t paintRollUnderNotes (PianoRollEditor& roll, juce::Graphics& g);

} // namespace tq
