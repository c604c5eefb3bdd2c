#pragma once

// What reading a Scala scale file found wrong, for callers that show it.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace tq
{

// The most notes a scale may have, and the largest scale or keyboard-map file read.
inline constexpr int kMaxScalaNotes = 4096;
inline constexpr std::int64_t kMaxScalaFileBytes = std::int64_t (1) << 20;

struct ScalaReport
{
    juce::String problem;            // empty when a scale was read
    juce::StringArray skippedLines;  // pitch lines that could not be read
    // The file was turned down whole and gives no scale: it is no regular file, is too large, or
    // its count passes kMaxScalaNotes or the pitch lines it lists. `problem` then says why,
    // in words that follow the file's name: "not a regular file".
    bool refused = false;

    bool hasProblem() const noexcept { return problem.isNotEmpty(); }
};

// Text from outside bytes: UTF-8 when valid (a byte-order mark dropped), else Latin-1.
juce::String decodeOutsideText (const char* data, std::size_t size);

}  // namespace tq
