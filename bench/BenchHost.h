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

// Sizes the block buffers and runs 16 blocks, the host advancing with them, so that the
// processor has settled; returns the beats a block advances.
template <typename Processor>
double settleBlocks(Processor& p, HostPlayHead& host, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi,
                    int blockSize, double rate)
{
    audio.setSize(2, blockSize);
    midi.ensureSize(1 << 16);
    const double beatsPerBlock = blockSize / rate * 2.0;
    for (int i = 0; i < 16; ++i, host.ppq += beatsPerBlock)
    {
        midi.clear();
        p.processBlock(audio, midi);
    }
    return beatsPerBlock;
}

}  // namespace tq::bench
