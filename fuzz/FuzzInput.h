#pragma once

// What the targets that read texts share: the largest input they take, the input as a file's
// text reads, and a check that stops the run when it fails.

#include "platform/OutsideFile.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace tq::fuzz
{

inline constexpr std::size_t kMaxInputBytes = 1u << 16;

inline void check (bool ok)
{
    if (! ok)
        __builtin_trap();
}

// The bytes as the framework reads a file's text (byte order marks, Windows-1252 fallback).
inline juce::String fileText (const std::uint8_t* data, std::size_t size)
{
    return tq::platform::textFromBytes (data, size);
}

} // namespace tq::fuzz
