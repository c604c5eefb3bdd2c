#pragma once

// Plays MIDI into a built-in instrument in blocks of 256, each event in the block that holds
// its frame.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace tq::test
{

// Renders frames; returns the left channel and, when right is given, puts the right one there.
template <typename Instrument>
std::vector<float> playInBlocks(Instrument& instrument, int frames, const std::vector<std::pair<int, juce::MidiMessage>>& events,
                                std::vector<float>* right = nullptr)
{
    std::vector<float> left;
    if (right != nullptr)
        right->clear();
    juce::AudioBuffer<float> buffer(2, 256);
    for (int start = 0; start < frames; start += 256)
    {
        const int n = std::min(256, frames - start);
        juce::MidiBuffer midi;
        for (const auto& [at, m] : events)
            if (at >= start && at < start + n)
                midi.addEvent(m, at - start);
        buffer.setSize(2, n, false, false, true);
        instrument.renderBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        if (right != nullptr)
            right->insert(right->end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
    }
    return left;
}

}  // namespace tq::test
