#pragma once

// What reading a Scala scale file found wrong, for callers that show it.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tq
{

struct ScalaReport
{
    juce::String problem;            // empty when a scale was read
    juce::StringArray skippedLines;  // pitch lines that could not be read

    bool hasProblem() const noexcept { return problem.isNotEmpty(); }
};

// Text from outside bytes: UTF-8 when valid (a byte-order mark dropped), else Latin-1.
juce::String decodeOutsideText (const char* data, std::size_t size);

}  // namespace tq
