#pragma once

// Inert stand-ins of the four hosted effect slots and of the MIDI-generator slot: no plug-in
// is ever loaded, but their prepare and release state follows the processor's calls.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace tq
{

// Takes a spin flag: one exchange, 20 more tries, then tries with a zero-length sleep.
inline void acquireSpinFlag(std::atomic<bool>& flag) noexcept
{
    for (int i = 0; i < 21; ++i)
        if (!flag.exchange(true, std::memory_order_acquire))
            return;
    while (flag.exchange(true, std::memory_order_acquire))
        juce::Thread::sleep(0);
}

inline void releaseSpinFlag(std::atomic<bool>& flag) noexcept { flag.store(false, std::memory_order_release); }

class FxChain
{
public:
    static constexpr int kNumSlots = 4;

    void prepare(double rate, int blockSize)
    {
        sampleRate = rate;
        this->blockSize = juce::jmax(16, blockSize);
        acquireSpinFlag(slotLock);
        prepared = true;
        releaseSpinFlag(slotLock);
    }

    // Releases each loaded slot and clears the prepared flag, under the slot lock.
    void releaseSlots()
    {
        acquireSpinFlag(slotLock);
        prepared = false;
        releaseSpinFlag(slotLock);
    }

    bool hasActiveSlot() const noexcept { return false; }
    bool wantsMidi() const noexcept { return false; }
    int getLatencySamples() const noexcept { return 0; }

    // A mapped effect parameter; dropped while the slots change. False when nothing was set.
    bool trySetSlotParameter(int slot, int index, float value) noexcept
    {
        if (slotLock.exchange(true, std::memory_order_acquire))
            return false;
        juce::ignoreUnused(slot, index, value);
        releaseSpinFlag(slotLock);
        return false;
    }

    void setSlotMix(int slot, float value) noexcept
    {
        if (slot >= 0 && slot < kNumSlots)
            mix[static_cast<size_t>(slot)].exchange(juce::jlimit(0.0f, 1.0f, value));
    }
    float getSlotMix(int slot) const noexcept { return mix[static_cast<size_t>(slot)].load(); }

    void processSlotsLocked(juce::AudioBuffer<float>&, juce::AudioPlayHead*, juce::MidiBuffer*) noexcept {}

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    bool isPrepared() const noexcept { return prepared; }

    std::atomic<bool> slotLock{ false };

private:
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool prepared = false;
    std::array<std::atomic<float>, kNumSlots> mix{ { 1.0f, 1.0f, 1.0f, 1.0f } };
};

struct MidiGeneratorSlot
{
    std::atomic<bool> lock{ false };
    std::unique_ptr<juce::AudioPluginInstance> instance;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool prepared = false;
    juce::AudioBuffer<float> scratch;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    ~MidiGeneratorSlot() { alive->store(false); }

    int process(juce::MidiBuffer&, juce::AudioPlayHead*, int) noexcept { return 0; }
};

}  // namespace tq
