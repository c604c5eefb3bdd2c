#pragma once

// Pictures for the image checks: sound ones made by ffmpeg, and damaged copies of them (cut
// short, a checksum or a table byte changed, a chunk added) as they arrive from outside.

#include "support/ToolRun.h"

#include <juce_core/juce_core.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace tq::test
{

using Bytes = std::vector<std::uint8_t>;

// A 37 x 23 test picture in the given ffmpeg pixel format; `extra` goes before the output name.
inline Bytes ffmpegPicture (const juce::File& folder, const juce::String& name, const juce::String& pixelFormat,
                            const juce::StringArray& extra = {})
{
    const auto out = folder.getChildFile (name);
    juce::StringArray args { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=37x23:rate=1", "-frames:v", "1",
                             "-pix_fmt", pixelFormat };
    args.addArray (extra);
    args.add (out.getFullPathName());
    runTool (args);
    juce::MemoryBlock data;
    out.loadFileAsData (data);
    const auto* p = static_cast<const std::uint8_t*> (data.getData());
    return Bytes (p, p + data.getSize());
}

inline std::uint32_t bigEndian32 (const std::uint8_t* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

inline void putBigEndian32 (std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t (v >> 24);
    p[1] = std::uint8_t (v >> 16);
    p[2] = std::uint8_t (v >> 8);
    p[3] = std::uint8_t (v);
}

// A picture the test meant to damage lacks the part it names: the test's own fault, never a
// write at offset 0.
[[noreturn]] inline void missingPicturePart (const std::string& what)
{
    throw std::runtime_error ("the test picture has no " + what);
}

// The offset of the first PNG chunk of this type (its length field); throws when there is none.
inline std::size_t pngChunkAt (const Bytes& png, const char* type)
{
    for (std::size_t pos = 8; pos + 12 <= png.size();)
    {
        if (std::memcmp (png.data() + pos + 4, type, 4) == 0)
            return pos;
        pos += 12 + bigEndian32 (png.data() + pos);
    }
    missingPicturePart (std::string (type, 4) + " chunk");
}

// Rewrites the checksum of the chunk at `at` to match its bytes.
inline void fixPngCrc (Bytes& png, std::size_t at)
{
    const auto length = bigEndian32 (png.data() + at);
    const auto crc = static_cast<std::uint32_t> (::crc32 (0, png.data() + at + 4, static_cast<uInt> (length + 4)));
    putBigEndian32 (png.data() + at + 8 + length, crc);
}

// A copy with `x` applied to byte `offset` of the data of the first `type` chunk; its checksum
// is fixed when `fixCrc`.
inline Bytes pngWithChunkByte (Bytes png, const char* type, std::size_t offset, std::uint8_t x, bool fixCrc)
{
    const auto at = pngChunkAt (png, type);
    png[at + 8 + offset] ^= x;
    if (fixCrc)
        fixPngCrc (png, at);
    return png;
}

// A copy with a chunk (its checksum right) put before the first chunk of type `before`.
inline Bytes pngWithChunk (Bytes png, const char* type, const Bytes& data, const char* before)
{
    Bytes chunk (12 + data.size());
    putBigEndian32 (chunk.data(), static_cast<std::uint32_t> (data.size()));
    std::memcpy (chunk.data() + 4, type, 4);
    std::copy (data.begin(), data.end(), chunk.begin() + 8);
    fixPngCrc (chunk, 0);
    const auto at = pngChunkAt (png, before);
    png.insert (png.begin() + static_cast<std::ptrdiff_t> (at), chunk.begin(), chunk.end());
    return png;
}

// A copy without the first chunk of this type.
inline Bytes pngWithoutChunk (Bytes png, const char* type)
{
    const auto at = pngChunkAt (png, type);
    const auto length = bigEndian32 (png.data() + at);
    png.erase (png.begin() + static_cast<std::ptrdiff_t> (at), png.begin() + static_cast<std::ptrdiff_t> (at + 12 + length));
    return png;
}

inline Bytes cutTo (Bytes b, std::size_t size)
{
    b.resize (std::min (size, b.size()));
    return b;
}

// The offset of the first JPEG marker with this code (at its 0xFF) before the scan, whose
// length field is within the bytes; throws when there is none.
inline std::size_t jpegMarkerAt (const Bytes& jpeg, int marker)
{
    for (std::size_t pos = 2; pos + 4 <= jpeg.size();)
    {
        if (jpeg[pos] != 0xFF || jpeg[pos + 1] == 0xDA)
            break;
        if (jpeg[pos + 1] == marker)
            return pos;
        pos += 2 + ((std::size_t (jpeg[pos + 2]) << 8) | jpeg[pos + 3]);
    }
    missingPicturePart ("JPEG marker " + std::to_string (marker));
}

// A copy with byte `offset` after the marker's length field set to `value`.
inline Bytes jpegWithByte (Bytes jpeg, int marker, std::size_t offset, std::uint8_t value)
{
    const auto at = jpegMarkerAt (jpeg, marker);
    jpeg[at + 4 + offset] = value;
    return jpeg;
}

inline juce::File writeBytes (const juce::File& f, const Bytes& b)
{
    f.replaceWithData (b.data(), b.size());
    return f;
}

// Damaged copies of a sound PNG and a sound JPEG, each named with its extension: the cuts and
// checksums that used to crash the system decoders under the framework's loaders.
struct DamagedPicture
{
    const char* name;
    const char* extension;
    Bytes bytes;
};

inline std::vector<DamagedPicture> damagedPictures (const Bytes& png, const Bytes& jpeg)
{
    return {
        { "cut PNG", ".png", cutTo (png, png.size() / 2) },
        { "PNG with a wrong header checksum", ".png", pngWithChunkByte (png, "IHDR", 13, 0x01, false) },
        { "PNG whose image data does not inflate", ".png", pngWithChunkByte (png, "IDAT", 0, 0xFF, true) },
        { "cut JPEG", ".jpg", cutTo (jpeg, jpeg.size() / 2) },
        { "JPEG with 12-bit samples", ".jpg", jpegWithByte (jpeg, 0xC0, 0, 12) },
        { "JPEG with a Huffman table that does not build", ".jpg", jpegWithByte (jpeg, 0xC4, 1, 3) },
    };
}

inline Bytes bytesOf (const juce::MemoryBlock& m)
{
    const auto* p = static_cast<const std::uint8_t*> (m.getData());
    return Bytes (p, p + m.getSize());
}

inline Bytes bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return bytesOf (m);
}

} // namespace tq::test
