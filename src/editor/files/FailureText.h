#pragma once

// The system's reason for a failed write, as the last paragraph of a failure box.

#include <juce_core/juce_core.h>

namespace tq
{

// "\n\n" + the reason, with a full stop unless it ends in one; empty when no reason is known.
inline juce::String withReason (const juce::String& reason)
{
    if (reason.isEmpty())
        return {};
    const auto last = reason.getLastCharacter();
    return "\n\n" + reason + (last == '.' || last == '!' || last == '?' ? "" : ".");
}

} // namespace tq
