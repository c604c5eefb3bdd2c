#pragma once

// Files the standalone program was asked to open (its command line and hand-overs from later
// starts), waiting for the editor to take them. Message thread only.

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

// The process-wide list, created on first use and kept until the process ends.
juce::Array<juce::File>& getPendingOpenFiles();

// Takes the whole list (leaving it empty) and returns its first sketch file (".tq"); the other
// files are dropped. The editor's timer calls it in the standalone program.
std::optional<juce::File> takeSketchToOpen (juce::Array<juce::File>& pending = getPendingOpenFiles());

} // namespace tq
