#pragma once

// Animated GIF (GIF87a/GIF89a) decoding for the roll's trace overlay: every frame as the whole
// canvas it shows, with its display time. Headless: pictures are plain ARGB pixel buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tq
{

// A picture of 0xAARRGGBB pixels, row after row.
struct GifCanvas
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const noexcept
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

struct GifFrame
{
    GifCanvas image;   // the whole canvas while this frame shows
    int delayMs = 100;
};

// Larger canvases (or images) are refused; the frames of one file together stay within the
// byte cap: at the cap no further frame is added and those decoded are kept.
inline constexpr int kGifMaxSide = 4096;
inline constexpr std::size_t kGifMaxFrameBytes = std::size_t { 256 } << 20;

// Appends one frame per image of the file; true when `frames` is not empty at the end. A
// damaged file gives the frames decoded before the damage. No read goes past `size`.
bool decodeDroppedImageForTrace(std::vector<GifFrame>& frames, const void* data, std::size_t size);

// Whether bytes that start like a GIF declare a canvas above the cap; the still-picture
// fallback refuses such files too.
bool isGifCanvasTooLarge(const void* data, std::size_t size) noexcept;

// Colour indices of one image's LZW data (codes least significant bit first), at most
// `pixelCount` of them.
std::vector<std::uint8_t> decodeGifLzw(const std::uint8_t* data, std::size_t size, int minCodeSize,
                                       std::size_t pixelCount);

}  // namespace tq
