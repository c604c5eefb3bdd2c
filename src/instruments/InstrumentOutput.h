#pragma once

// Pieces every built-in instrument's block shares: rendering the stretches between the block's
// MIDI events, and the output stage (smoothed level, then a soft clip).

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tq
{

// Output stage: magnitudes above 0.8 bend smoothly towards 1.0.
inline float softClip(float x) noexcept
{
    const float a = std::abs(x);
    if (a <= 0.8f)
        return x;
    const float y = 0.8f + 0.2f * std::tanh((a - 0.8f) * 5.0f);
    return x < 0.0f ? -y : y;
}

// Moves gain a little towards target every sample, scales both channels by it and soft-clips
// them.
inline void applyOutputGain(float* left, float* right, int n, float target, float& gain) noexcept
{
    float g = gain;
    for (int i = 0; i < n; ++i)
    {
        g += (target - g) * (1.0f - 0.995f);
        left[i] = softClip(left[i] * g);
        right[i] = softClip(right[i] * g);
    }
    gain = g;
}

// Renders numSamples in stretches split at the events: render(start, count) for each stretch,
// then handle(data, size) for the event that ends it. Events outside the block count at its
// nearest edge.
template <typename Render, typename Handle>
void renderBetweenEvents(const juce::MidiBuffer& midi, int numSamples, Render&& render, Handle&& handle)
{
    int rendered = 0;
    for (const auto meta : midi)
    {
        const int at = std::clamp(meta.samplePosition, 0, numSamples);
        if (at > rendered)
        {
            render(rendered, at - rendered);
            rendered = at;
        }
        handle(meta.data, meta.numBytes);
    }
    if (rendered < numSamples)
        render(rendered, numSamples - rendered);
}

}  // namespace tq
