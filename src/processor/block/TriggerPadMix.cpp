/*
 * Renders the pad voices into the block under one lock hold, after freeing those that point at
 * replaced samples.
 */
#include "processor/block/TriggerPadMix.h"

namespace tq
{

bool mixTriggerPads(TriggerPads& pads, TriggerSampleVoices& voices, juce::AudioBuffer<float>& buffer) noexcept
{
    if (!pads.lock.tryEnter())
        return false;
    // The exchange empties the mask as it reads it: bits 0b101 free voices on slots 0 and 2 once.
    if (const auto cleared = pads.clearedSlots.exchange(0, std::memory_order_acquire); cleared != 0)
        for (auto& v : voices)
            if (v.sampleIndex >= 0 && (cleared & (1u << v.sampleIndex)) != 0)
                v.sampleIndex = -1;
    std::array<const juce::AudioBuffer<float>*, TriggerPads::kNumPads> samples{};
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = &pads.samples[i];
    renderTriggerSampleVoices(voices, samples.data(), TriggerPads::kNumPads, buffer, 0, buffer.getNumSamples());
    pads.lock.exit();
    return true;
}

}  // namespace tq
