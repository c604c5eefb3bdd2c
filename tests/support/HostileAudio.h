#pragma once

// Crafted audio headers for the decoders' hostile-input tests (frames too wide to read, lengths
// the file does not hold), and a bounded run for calls that used to hang.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace tq::test
{

// A PCM WAV: a 44-byte header describing `channels` x `bits` at `rate` whose data chunk claims
// `claimedDataBytes`, followed by `actualDataBytes` bytes of a quiet ramp. With `extensible`, the
// format chunk is the 40-byte extensible one (no speaker positions, PCM).
inline juce::MemoryBlock craftedWav (int channels, int bits, std::uint32_t claimedDataBytes, std::uint32_t actualDataBytes,
                                     std::uint32_t rate = 44100, bool extensible = false)
{
    juce::MemoryOutputStream out;
    const auto blockAlign = static_cast<std::uint32_t> (channels) * static_cast<std::uint32_t> (bits / 8);
    const int formatBytes = extensible ? 40 : 16;
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (std::min<std::uint64_t> (20u + static_cast<std::uint64_t> (formatBytes) + claimedDataBytes, 0xFFFFFFFFu)));
    out.write ("WAVEfmt ", 8);
    out.writeInt (formatBytes);
    out.writeShort (static_cast<short> (extensible ? 0xFFFE : 1));
    out.writeShort (static_cast<short> (static_cast<std::uint16_t> (channels)));
    out.writeInt (static_cast<int> (rate));
    out.writeInt (static_cast<int> (rate * blockAlign));
    out.writeShort (static_cast<short> (static_cast<std::uint16_t> (blockAlign)));
    out.writeShort (static_cast<short> (bits));
    if (extensible)
    {
        static const unsigned char pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.writeShort (22);
        out.writeShort (static_cast<short> (bits));
        out.writeInt (0);  // no speaker positions
        out.write (pcm, sizeof (pcm));
    }
    out.write ("data", 4);
    out.writeInt (static_cast<int> (claimedDataBytes));
    for (std::uint32_t i = 0; i < actualDataBytes; ++i)
        out.writeByte (static_cast<char> (i % 7));
    return out.getMemoryBlock();
}

// An AIFF: a COMM chunk describing `channels` x `bits` at `rate` with `frames` frames, then an
// SSND chunk of `dataBytes` bytes of a quiet ramp (none when `dataBytes` is 0: the framework's
// reader then takes the frames as they stand).
inline juce::MemoryBlock craftedAiff (int channels, int bits, std::uint32_t frames, std::uint32_t dataBytes, std::uint32_t rate = 44100)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian (static_cast<int> (4 + 26 + (dataBytes == 0 ? 0 : 16 + dataBytes)));
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian (static_cast<short> (channels));
    out.writeIntBigEndian (static_cast<int> (frames));
    out.writeShortBigEndian (static_cast<short> (bits));
    // The rate as an 80-bit extended float (whole rates only).
    int exponent = 0;
    while ((rate >> (exponent + 1)) != 0)
        ++exponent;
    out.writeShortBigEndian (static_cast<short> (16383 + exponent));
    out.writeInt64BigEndian (static_cast<juce::int64> (static_cast<std::uint64_t> (rate) << (63 - exponent)));
    if (dataBytes == 0)
        return out.getMemoryBlock();
    out.write ("SSND", 4);
    out.writeIntBigEndian (static_cast<int> (8 + dataBytes));
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    for (std::uint32_t i = 0; i < dataBytes; ++i)
        out.writeByte (static_cast<char> (i % 7));
    return out.getMemoryBlock();
}

inline juce::File writeBytes (const juce::File& f, const juce::MemoryBlock& bytes)
{
    f.replaceWithData (bytes.getData(), bytes.getSize());
    return f;
}

// The hostile headers: frames wider than the framework's readers can read, a 108-byte file that
// claims 4 GB, a 1,000-channel header (plain and extensible), a rate of 1 Hz, and samples of a
// width the readers do not decode (6 bits made a frame of no bytes, which the AIFF reader divides
// by).
struct HostileWav
{
    const char* name;
    int channels, bits;
    std::uint32_t claimed, actual;
    bool refused;  // no decoder may take it; else it decodes to what the file holds
    std::uint32_t rate = 44100;
    bool extensible = false;
    bool aiff = false;  // an AIFF of `claimed` frames instead of a WAV
};

inline const std::vector<HostileWav>& hostileWavs()
{
    static const std::vector<HostileWav> list {
        { "wide2900x16", 2900, 16, 5800u * 40u, 5800u * 4u, true },
        { "wide65535x8", 65535, 8, 65535u * 4u, 65535u * 2u, true },
        { "short108Claims4GB", 1, 16, 0xFFFFFFF0u, 64u, false },
        { "channels1000", 1000, 16, 2000u * 441000u, 2000u * 10u, true },
        { "extensible1000", 1000, 16, 2000u * 441000u, 2000u * 10u, true, 44100, true },
        { "rate1Hz", 1, 16, 2700u * 2u, 2700u * 2u, true, 1 },
        { "aiffBits6", 1, 6, 80u, 0u, true, 8000, false, true },
        { "aiffBits12", 2, 12, 80u, 320u, true, 44100, false, true },
        { "wavBits4", 1, 4, 400u, 400u, true },
        { "wavBits12", 1, 12, 800u, 800u, true },
    };
    return list;
}

inline void PrintTo (const HostileWav& w, std::ostream* os) { *os << w.name; }

inline juce::File writeHostileWav (const juce::File& folder, const HostileWav& w)
{
    if (w.aiff)
        return writeBytes (folder.getChildFile (juce::String (w.name) + ".aiff"), craftedAiff (w.channels, w.bits, w.claimed, w.actual, w.rate));
    return writeBytes (folder.getChildFile (juce::String (w.name) + ".wav"), craftedWav (w.channels, w.bits, w.claimed, w.actual, w.rate, w.extensible));
}

// Runs `call` on a thread of its own; false (and a failure) when it has not returned after
// `seconds`. The thread is then left behind, so the run still ends.
inline bool returnsWithin (double seconds, std::function<void()> call)
{
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread ([done, call = std::move (call)] {
        call();
        done->set_value();
    }).detach();
    const bool returned = finished.wait_for (std::chrono::duration<double> (seconds)) == std::future_status::ready;
    EXPECT_TRUE (returned) << "the call did not return within " << seconds << " s";
    return returned;
}

} // namespace tq::test
