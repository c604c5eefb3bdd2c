#pragma once

// Checks of picture bytes from outside (a dropped file, a stored picture, a fetched one) before
// any decoder sees them: the system's PNG and JPEG libraries do not survive damaged data under
// the framework's loaders, so only pictures whose structure is sound may reach them. Headless.

#include <cstddef>
#include <cstdint>

namespace tq
{

enum class ImageKind { none, png, jpeg, gif };

// Pictures wider or higher than this are refused.
inline constexpr std::uint32_t kMaxCheckedImageSide = 8192;

// The kind the first bytes announce (none for anything else).
ImageKind sniffImageKind (const void* data, std::size_t size) noexcept;

// A complete PNG: signature, IHDR first with a valid depth and colour type, every chunk within
// the bytes with its checksum, only known critical chunks in order, a palette where one is
// needed, image data that inflates to exactly one filter byte and one row per line (per pass
// when interlaced) with valid filter bytes, and IEND (whatever follows it is not read).
bool isIntactPng (const void* data, std::size_t size);

// A JPEG whose markers and tables are sound: SOI, lengths within the bytes, quantisation and
// Huffman tables that build, one baseline, extended or progressive frame of 8-bit samples with
// 1 or 3 components, scans that name defined tables and valid progression values, and EOI.
bool isSaneJpeg (const void* data, std::size_t size);

// A GIF that the project's own decoder reads (the framework's GIF loader is never used).
bool isReadableGif (const void* data, std::size_t size);

// Whether the bytes are a picture of a known kind that passes its check.
bool isCheckedImage (const void* data, std::size_t size);

}  // namespace tq
