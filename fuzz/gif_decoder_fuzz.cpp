// Feeds arbitrary bytes to the GIF decoder (the input is copied into a buffer of exactly its
// size, so any read past it is caught). Every frame must be a whole canvas.

#include "files/GifDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::vector<tq::GifFrame> frames;
    const bool ok = tq::decodeDroppedImageForTrace(frames, bytes.data(), bytes.size());
    if (ok != !frames.empty())
        __builtin_trap();
    for (const auto& f : frames)
        if (f.image.width < 1 || f.image.height < 1 || f.image.width > tq::kGifMaxSide
            || f.image.pixels.size() != static_cast<std::size_t>(f.image.width) * static_cast<std::size_t>(f.image.height)
            || f.delayMs < 20)
            __builtin_trap();
    return 0;
}
