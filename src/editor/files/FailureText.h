#pragma once

// The system's reason for a failed write, as the last paragraph of a failure box.

#include <juce_core/juce_core.h>

namespace tq
{

// "\n\n" + the reason + "."; empty when no reason is known.
inline juce::String withReason (const juce::String& reason)
{
    return reason.isEmpty() ? juce::String() : "\n\n" + reason + ".";
}

} // namespace tq
