#pragma once

// The voice input stage's counts: how long the voice bus stays live after its writer's last
// block, how long a side-chain keeps priority after its last signal, and how much backlog the
// bus may keep. The stage itself runs in the processor's block (ProcessorVoiceInput.cpp).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tq
{

struct VoiceInputStageCounts
{
    int liveBlocks = 2;   // blocks in about a quarter of a second, at least 2
    int holdBlocks = 4;   // blocks in about one second, at least 4
    int backlogCap = 4096;  // samples

    // sampleRate at or below 0 counts as 48000.
    static VoiceInputStageCounts forBlock(double sampleRate, int blockSize) noexcept
    {
        const double sr = sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : 48000.0;
        const double n = static_cast<double>(std::max(1, blockSize));
        VoiceInputStageCounts c;
        c.liveBlocks = std::max(2, static_cast<int>(std::min(1.0e9, std::trunc(sr * 0.25 / n))));
        c.holdBlocks = std::max(4, static_cast<int>(std::min(1.0e9, std::trunc(sr / n))));
        c.backlogCap = std::max(8 * std::max(0, blockSize), 4096);
        return c;
    }
};

// State carried between blocks (audio thread only).
struct VoiceInputStageState
{
    int busLiveCountdown = 0;
    std::uint64_t lastBusHeartbeat = 0;
    int sidechainHold = 0;
    bool busReading = false;
};

}  // namespace tq
