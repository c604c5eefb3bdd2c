#pragma once

// The sketch's state bytes without joining them in memory, for writing them straight to a file.

#include <cstddef>
#include <functional>

namespace tq
{

class TonquillAudioProcessor;

// Takes bytes at an offset; false when they could not be taken.
using StateBytesWriter = std::function<bool(std::size_t offset, const char* data, std::size_t size)>;

// The bytes getStateInformation gives, handed to `write` in the pieces they are made in, each
// byte once: in order from offset 0, but for the pieces up to the notes digest when it is
// worked out while the rest is written, which come last. False as soon as `write` returns false.
bool writeStateInPieces(TonquillAudioProcessor& processor, const StateBytesWriter& write);

}  // namespace tq
