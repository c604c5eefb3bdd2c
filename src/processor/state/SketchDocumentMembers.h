#pragma once

// Small records the processor keeps for its sketch document: the playback groove the block
// reads and the cached hash of the bound pattern's canonical notes document.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace tq
{

// The playback groove's settings, written by the message thread and read by the block.
struct PlaybackGrooveValues
{
    std::atomic<bool> on{ false };
    std::atomic<float> swing{ 0.0f };
    std::atomic<float> amount{ 1.0f };
    std::atomic<float> tighten{ 0.0f };
    std::atomic<float> accent{ 0.0f };
    std::atomic<int> division{ 4 };
};

// Written only by the state writer.
struct NativeShaCache
{
    juce::String hash;
    std::int64_t revision = -1;
    int boundPatternId = 0;
    int rebuilds = 0;  // how often the hash was computed (tests read it)
};

}  // namespace tq
