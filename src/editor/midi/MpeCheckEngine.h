#pragma once

// The MPE behaviour test run on a hidden instance of a synth: test notes go in through MIDI at
// the start of each render, the audio comes back offline in 512-sample blocks and is measured
// for pitch, level and brightness. Runs on the calling (worker) thread only.

#include "editor/seams/MpeCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tq
{

class MpeCheck
{
public:
    struct Measurement
    {
        double pitch = 0.0;  // MIDI note number with fraction
        bool hasPitch = false;
        float rms = 0.0f;
        float brightness = 0.0f;  // 0..1
    };

    static constexpr int kBlockSize = 512;

    MpeCheck (juce::AudioPluginInstance& instance, double sampleRate);

    // A registered parameter on the channel (clamped to 1..16), deselected afterwards.
    void sendBendRangeRpn (int channel, int parameter, int value);
    // Renders whole blocks covering the time (at least one); collecting appends the mean of
    // channels 0 and 1 per sample to collected.
    void render (double milliseconds, bool collect);
    Measurement measureNote (double milliseconds);

    static int blocksFor (double sampleRate, double milliseconds);

    juce::MidiBuffer midi;  // handed to the next block, emptied after every block
    int blocksRendered = 0;

private:
    juce::AudioPluginInstance& instance;
    double sampleRate;
    int channels;
    juce::AudioBuffer<float> buffer;
    std::vector<float> collected;
};

// The synth's full-scale bend from a measured own-channel bend of `measured` semitones for a
// sent range and a bend of t semitones, snapped to the nearest common range when close; 0 when
// it rounds below 1.
int estimateBendRange (double measured, int sentRange, double t);

// The pressure and slide rule: did the "on" measurement change the sound against "off".
bool soundReacts (const MpeCheck::Measurement& on, const MpeCheck::Measurement& off);

// The whole check (instance prepared for the rate and 512-sample blocks).
MpeCheckResult runMpeCheck (juce::AudioPluginInstance& instance, double sampleRate, int bendRange);

} // namespace tq
