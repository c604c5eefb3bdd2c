/*
 * Fills the metronome's click buffers, decoding one pair from WAV data in memory and computing the
 * other as short enveloped sines. Loading builds the computed pair first, at a default rate, so it
 * exists even if decoding fails; a later rebuild for another rate leaves the decoded pair alone.
 */
#include "processor/engine/MetronomeClicks.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tq
{

namespace
{

// All samples of an embedded WAV file as one channel; false when it does not decode.
bool decodeWav (const unsigned char* data, size_t size, juce::AudioBuffer<float>& into, double& rate)
{
    juce::WavAudioFormat wav;
    // The stream reads the array in place, and the true flag has it deleted if no reader can be
    // made; otherwise the reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    const int length = static_cast<int> (reader->lengthInSamples);
    into.setSize (1, length);
    // Takes the left channel of a file with several.
    if (! reader->read (&into, 0, length, 0, true, false))
    {
        into.setSize (0, 0);
        return false;
    }
    rate = reader->sampleRate;
    return true;
}

} // namespace

void MetronomeClicks::loadClickSounds()
{
    buildSynthClicks (44100.0);

    // Stays at the previous rate if the first sound fails to decode.
    double rate = wavClickRate;
    if (decodeWav (clickdata::clickA, sizeof (clickdata::clickA), wavClickA, rate))
        wavClickRate = rate;
    double ignored = 0.0;
    decodeWav (clickdata::clickB, sizeof (clickdata::clickB), wavClickB, ignored);
}

void MetronomeClicks::buildSynthClicks (double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    buildClickSample (synthClickHigh, 659.26, rate);
    buildClickSample (synthClickLow, 440.0, rate);
}

void MetronomeClicks::buildClickSample (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // At 48000 Hz this gives 7200 samples, 144 of fade-in and 1440 of fade-out: sample 0 is silent
    // and sample 7199 has gain 1/1440.
    const int n = static_cast<int> (rate * 0.15);
    const int a = static_cast<int> (rate * 0.003);
    const int f = static_cast<int> (rate * 0.03);

    if (buffer.getNumSamples() != n || buffer.getNumChannels() != 1)
        buffer.setSize (1, n);

    auto* out = buffer.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        float e = 1.0f;
        if (i < a)
            e = static_cast<float> (i) / static_cast<float> (a);
        else if (i > n - f)
            e = static_cast<float> (n - i) / static_cast<float> (f);
        const float phase = static_cast<float> (juce::MathConstants<double>::twoPi * frequency * i / rate);
        out[i] = std::sin (phase) * e * 0.55f;
    }
}

} // namespace tq
