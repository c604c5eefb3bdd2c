#pragma once

// A host play head for the processor benchmarks.

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq::bench
{

// A host that plays at 120 bpm from `ppq`.
class HostPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setPpqPosition(ppq);
        info.setBpm(120.0);
        info.setIsPlaying(true);
        return info;
    }
    double ppq = 0.0;
};

}  // namespace tq::bench
