#pragma once

// What a written audio file holds, read back for render tests: rate, channels, depth, float or
// integer samples, length and peak. FLAC is decoded by sox first (the framework's FLAC reader
// trips the undefined-behaviour check).

#include "support/ScratchTempFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tq::test
{

struct AudioFileFacts
{
    double rate = 0.0;
    int channels = 0, bits = 0;
    bool floating = false;
    juce::int64 length = 0;
    float peak = 0.0f;
};

inline AudioFileFacts readAudioFileFacts (const juce::File& original)
{
    juce::File file = original;
    tq::test::ScratchTempFile wav (".wav");
    if (original.hasFileExtension ("flac"))
    {
        juce::ChildProcess sox;
        if (! sox.start ({ "sox", "-V1", original.getFullPathName(), wav.getFile().getFullPathName() })
            || ! sox.waitForProcessToFinish (60000))
            return {};
        file = wav.getFile();
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    AudioFileFacts out;
    if (reader == nullptr)
        return out;
    out.rate = reader->sampleRate;
    out.channels = static_cast<int> (reader->numChannels);
    out.bits = static_cast<int> (reader->bitsPerSample);
    out.floating = reader->usesFloatingPointData;
    out.length = reader->lengthInSamples;
    juce::Range<float> ranges[2];
    reader->readMaxLevels (0, reader->lengthInSamples, ranges, 2);
    for (const auto& range : ranges)
        out.peak = std::max ({ out.peak, std::abs (range.getStart()), std::abs (range.getEnd()) });
    return out;
}

} // namespace tq::test
