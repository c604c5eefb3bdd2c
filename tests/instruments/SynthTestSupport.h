/*
 * Drives a synth block by block into plain left and right vectors and measures the pitch of what
 * comes out. Events built by midiOf all sit at position 0, and renderSynth hands them to the first
 * block alone. A channel of the result can then go to zeroCrossingFrequency.
 */
#pragma once

#include "instruments/synth/BuiltInSynth.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace tq::test
{

constexpr double synthRate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

// Renders n samples in blocks of at most blockSize; events are applied at the start.
inline Stereo renderSynth(BuiltInSynth& synth, int n, juce::MidiBuffer events = {}, int blockSize = 512)
{
    Stereo out;
    out.left.reserve(size_t(n));
    out.right.reserve(size_t(n));
    juce::AudioBuffer<float> buffer(2, blockSize);
    bool first = true;
    for (int done = 0; done < n;)
    {
        const int len = std::min(blockSize, n - done);
        buffer.setSize(2, len, false, false, true);
        juce::MidiBuffer midi;
        if (first)
            midi = events;
        first = false;
        synth.renderBlock(buffer, midi);
        out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + len);
        out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + len);
        done += len;
    }
    return out;
}

inline juce::MidiBuffer midiOf(std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer b;
    for (const auto& m : messages)
        b.addEvent(m, 0);
    return b;
}

// Frequency from rising zero crossings over a stretch of samples.
inline double zeroCrossingFrequency(const std::vector<float>& x, size_t from, size_t to, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] <= 0.0f && x[i] > 0.0f)
        {
            // Linear interpolation places the crossing between two samples: -0.25 followed by 0.75
            // gives i - 1 + 0.25.
            const double pos = double(i - 1) + x[i - 1] / double(x[i - 1] - x[i]);
            if (first < 0.0)
                first = pos;
            else
                ++crossings;
            last = pos;
        }
    // From first to last there are as many periods as counted crossings, the first one not
    // counted: 11 rising crossings make 10 periods. Fewer than two give 0.
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

}  // namespace tq::test
