/*
 * Forwards value changes to the callback unless it has been cleared or forwarding is suspended,
 * and keeps the mapping that the value is meant for. The base class holds a fixed default name,
 * while getName answers with the current display name.
 */
#include "processor/plugins/MappableParameter.h"

namespace tq
{

MappableParameter::MappableParameter(int slot, ChangeCallback callback)
    : juce::AudioParameterFloat(juce::ParameterID("mappedParam" + juce::String(slot), 1),
                                defaultName(slot), juce::NormalisableRange<float>(0.0f, 1.0f, 0.0001f), 0.0f),
      onValueChanged(std::move(callback)),
      slotIndex(slot),
      displayName(defaultName(slot))
{
}

MappableParameter::~MappableParameter() = default;

juce::String MappableParameter::getName(int maximumStringLength) const
{
    return getDisplayName().substring(0, maximumStringLength);
}

void MappableParameter::valueChanged(float newValue)
{
    if (onValueChanged && !callbackCleared.load() && !forwardingSuspended.load())
        onValueChanged(slotIndex, newValue);
}

void MappableParameter::setValueNotifyingHostWithoutForwarding(float newValue)
{
    // setValueNotifyingHost reaches valueChanged before it returns, so the flag has to be up for
    // the whole call.
    forwardingSuspended.store(true);
    setValueNotifyingHost(newValue);
    forwardingSuspended.store(false);
}

void MappableParameter::setMapping(int newTargetIndex, const juce::String& newTargetName, int newTargetSlot)
{
    // The slot goes first, so a reader that sees the new index and then loads the slot does not
    // get the previous mapping's slot.
    targetSlot.store(newTargetSlot);
    targetIndex.store(newTargetIndex);
    const juce::SpinLock::ScopedLockType lock(nameLock);
    targetName = newTargetName;
    displayName = newTargetName.isNotEmpty() ? newTargetName : defaultName(slotIndex);
}

void MappableParameter::clearMapping()
{
    // The index goes first here, so isMapped() is already false when the slot becomes -1.
    targetIndex.store(kUnmapped);
    targetSlot.store(-1);
    const juce::SpinLock::ScopedLockType lock(nameLock);
    targetName = {};
    displayName = defaultName(slotIndex);
}

juce::String MappableParameter::getTargetName() const
{
    const juce::SpinLock::ScopedLockType lock(nameLock);
    return targetName;
}

juce::String MappableParameter::getDisplayName() const
{
    const juce::SpinLock::ScopedLockType lock(nameLock);
    return displayName;
}

}  // namespace tq
