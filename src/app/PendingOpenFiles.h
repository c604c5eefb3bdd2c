#pragma once

// Files the standalone program was asked to open (its command line and hand-overs from later
// starts), waiting for the editor to take them. Message thread only.

#include <juce_core/juce_core.h>

namespace tq
{

// The process-wide list, created on first use and kept until the process ends.
juce::Array<juce::File>& getPendingOpenFiles();

} // namespace tq
