#pragma once

// One of the 128 neutral host parameters ("mappedParam0".."mappedParam127", "Param 1".."Param
// 128") that the user binds to a parameter of the hosted instrument, of a hosted effect, to
// an effect slot's mix or to a built-in synth control. Every value change is handed to the
// change callback, which the processor sets at construction and clears before teardown.
//
// Threads: the host sets values from any thread; mappings and names change on the message
// thread. The mapping indexes are atomics; the names sit behind a short spin lock, so a host
// thread asking for the name gets the old or the new one whole.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace tq
{

class MappableParameter : public juce::AudioParameterFloat
{
public:
    using ChangeCallback = std::function<void(int slot, float value)>;

    static constexpr int kUnmapped = -1;
    static constexpr int kMixTarget = -2;

    MappableParameter(int slotIndex, ChangeCallback callback);
    ~MappableParameter() override;

    juce::String getName(int maximumStringLength) const override;

    // From now on value changes reach nothing.
    void clearChangeCallback() noexcept { callbackCleared.store(true); }

    // Sets the value and tells the host, without sending it on to the mapped target.
    void setValueNotifyingHostWithoutForwarding(float newValue);

    void setMapping(int targetIndex, const juce::String& targetName, int targetSlot);
    void clearMapping();
    bool isMapped() const noexcept { return targetIndex.load() >= 0; }

    int getSlotIndex() const noexcept { return slotIndex; }
    int getTargetIndex() const noexcept { return targetIndex.load(); }
    int getTargetSlot() const noexcept { return targetSlot.load(); }
    juce::String getTargetName() const;
    juce::String getDisplayName() const;

    static juce::String defaultName(int slotIndex) { return "Param " + juce::String(slotIndex + 1); }

protected:
    void valueChanged(float newValue) override;

private:
    const ChangeCallback onValueChanged;
    std::atomic<bool> callbackCleared{ false };
    std::atomic<bool> forwardingSuspended{ false };
    const int slotIndex;
    std::atomic<int> targetIndex{ kUnmapped };
    std::atomic<int> targetSlot{ -1 };

    mutable juce::SpinLock nameLock;
    juce::String targetName;
    juce::String displayName;
};

}  // namespace tq
