#pragma once

// WAV files made on the spot for the trigger sample tests: every sample from a function of the
// channel and the index.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace tq::testtrig
{

inline juce::File writeTestWav (const juce::File& f, double rate, int channels, int samples,
                                const std::function<float (int channel, int index)>& value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, value (c, i));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w (
        wav.createWriterFor (new juce::FileOutputStream (f), rate, static_cast<unsigned> (channels), 24, {}, 0));
    w->writeFromAudioSampleBuffer (b, 0, samples);
    return f;
}

} // namespace tq::testtrig
