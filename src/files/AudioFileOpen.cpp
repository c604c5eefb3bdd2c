#include "files/AudioFileOpen.h"

#include "platform/OutsideFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tq
{
namespace
{
bool isUncompressed (const juce::AudioFormatReader& reader)
{
    const auto& name = reader.getFormatName();
    return name == "WAV file" || name == "AIFF file";
}

juce::int64 frameBytesOf (const juce::AudioFormatReader& reader) noexcept
{
    return static_cast<juce::int64> (reader.numChannels) * ((static_cast<juce::int64> (reader.bitsPerSample) + 7) / 8);
}

// Walks the chunks of a RIFF-style file after its 12-byte head: visit (type, length, start) reads
// what it needs of a chunk from `in` and returns false to stop the walk.
template <typename Visit>
void walkChunks (juce::FileInputStream& in, bool bigEndian, Visit&& visit)
{
    while (! in.isExhausted())
    {
        char type[4] {};
        if (in.read (type, 4) != 4)
            break;
        const auto length = static_cast<juce::int64> (static_cast<juce::uint32> (bigEndian ? in.readIntBigEndian() : in.readInt()));
        const auto start = in.getPosition();
        if (! visit (type, length, start) || ! in.setPosition (start + length + (length & 1)))
            break;
    }
}

// The framework's AIFF reader takes the count of a marker or comment list as it stands and reads
// that many entries (of at least 8 bytes each) whatever the chunk holds: a few bytes can ask for
// 65,535 of them. True unless such a list claims more entries than its chunk (or what is left
// of the file) holds.
bool aiffListsFitTheirChunks (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return true;
    char form[12] {};
    if (in.read (form, 12) != 12 || std::memcmp (form, "FORM", 4) != 0
        || (std::memcmp (form + 8, "AIFF", 4) != 0 && std::memcmp (form + 8, "AIFC", 4) != 0))
        return true;  // not an AIFF file: another reader's business
    bool fits = true;
    walkChunks (in, true, [&] (const char* type, juce::int64 length, juce::int64 start) {
        if (std::memcmp (type, "MARK", 4) == 0 || std::memcmp (type, "COMT", 4) == 0)
        {
            const auto count = static_cast<juce::int64> (static_cast<juce::uint16> (in.readShortBigEndian()));
            fits = 2 + count * 8 <= std::min (length, in.getTotalLength() - start);
        }
        return fits;
    });
    return fits;
}

// The framework's WAV reader names a channel type for every channel an extensible format chunk
// claims before anything checks the count, and past 64 channels it names types that do not
// exist. The largest channel count any format chunk of the file claims (0 when none).
int wavChannelsClaimed (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return 0;
    char riff[12] {};
    if (in.read (riff, 12) != 12 || (std::memcmp (riff, "RIFF", 4) != 0 && std::memcmp (riff, "RF64", 4) != 0)
        || std::memcmp (riff + 8, "WAVE", 4) != 0)
        return 0;  // not a WAV file: another reader's business
    int most = 0;
    walkChunks (in, false, [&] (const char* type, juce::int64, juce::int64) {
        if (std::memcmp (type, "fmt ", 4) == 0)
        {
            in.readShort();  // the format's tag
            most = std::max (most, static_cast<int> (static_cast<juce::uint16> (in.readShort())));
        }
        return true;
    });
    return most;
}
} // namespace

juce::int64 audioFramesTheFileHolds (const juce::AudioFormatReader& reader, juce::int64 fileBytes, juce::int64 reported) noexcept
{
    if (reported <= 0 || fileBytes <= 0)
        return 0;
    if (isUncompressed (reader))
    {
        const auto frame = std::max<juce::int64> (1, frameBytesOf (reader));
        return std::min (reported, fileBytes / frame);
    }
    const auto bound = fileBytes > std::numeric_limits<juce::int64>::max() / kMaxFramesPerCompressedByte
                           ? std::numeric_limits<juce::int64>::max()
                           : fileBytes * kMaxFramesPerCompressedByte;
    return std::min (reported, bound);
}

std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (const juce::File& file, juce::String& cause)
{
    // A named pipe would hold the opener up and a device never ends.
    if (const auto read = platform::checkOutsideFile (file, platform::kOutsideFileNoLimit, true); ! read.ok())
    {
        cause = read.reason();
        return nullptr;
    }
    if (! aiffListsFitTheirChunks (file))
    {
        cause = "the file's marker or comment list does not fit it";
        return nullptr;
    }
    if (const int channels = wavChannelsClaimed (file); channels > kMaxAudioFileChannels)
    {
        cause = "the file has " + juce::String (channels) + " channels";
        return nullptr;
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        cause = "not an audio format that can be decoded";
        return nullptr;
    }
    if (reader->numChannels < 1 || reader->numChannels > static_cast<unsigned int> (kMaxAudioFileChannels))
    {
        cause = "the file has " + juce::String (reader->numChannels) + " channels";
        return nullptr;
    }
    // The uncompressed readers decode whole bytes of 8, 16, 24 or 32 bits only; a narrower
    // sample can make a frame of no bytes, which they divide by.
    if (isUncompressed (*reader)
        && ((reader->bitsPerSample != 8 && reader->bitsPerSample != 16 && reader->bitsPerSample != 24 && reader->bitsPerSample != 32)
            || frameBytesOf (*reader) > kMaxAudioFileFrameBytes))
    {
        cause = "the file's sample frames are not readable";
        return nullptr;
    }
    if (! (reader->sampleRate >= kMinAudioFileRate && reader->sampleRate <= kMaxAudioFileRate))
    {
        cause = "the file reports no usable sample rate";
        return nullptr;
    }
    reader->lengthInSamples = audioFramesTheFileHolds (*reader, file.getSize(), reader->lengthInSamples);
    return reader;
}

} // namespace tq
