#pragma once

// The metronome's click sounds: a synthetic pair (high and low tone bursts, rebuilt for the
// device rate at every prepare) and a pair decoded from two WAV files embedded in the program.

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq
{

namespace clickdata
{
extern const unsigned char clickA[9216];
extern const unsigned char clickB[9216];
} // namespace clickdata

struct MetronomeClicks
{
    // Builds the synthetic pair at 44100 Hz and decodes the embedded pair.
    void loadClickSounds();

    // Rebuilds the synthetic pair for the rate (0 or less counts as 44100): 659.26 Hz high,
    // 440 Hz low. Called with processing stopped.
    void buildSynthClicks (double sampleRate);

    // One click: trunc(rate x 0.15) samples of a sine at 0.55 peak with a linear fade-in of
    // trunc(rate x 0.003) and a fade-out of trunc(rate x 0.03) samples. The buffer is
    // reallocated only when its length or channel count changes.
    static void buildClickSample (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate);

    juce::AudioBuffer<float> wavClickA, wavClickB;
    double wavClickRate = 44100.0;
    juce::AudioBuffer<float> synthClickHigh, synthClickLow;
};

} // namespace tq
