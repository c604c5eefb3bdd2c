#include "files/AudioFileOpen.h"

#include <algorithm>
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
    if (isUncompressed (*reader) && (reader->bitsPerSample < 1 || frameBytesOf (*reader) > kMaxAudioFileFrameBytes))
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
