#pragma once

// The standalone program's first device at a start.

#include <juce_audio_devices/juce_audio_devices.h>

namespace tq
{

// At a start: when no device is open and the saved setup names none (it was saved while there was
// no device), the system's default device is opened with the given channels and kept as the
// chosen one. True when a device is open afterwards.
bool openDefaultDeviceWhenNoneNamed (juce::AudioDeviceManager& deviceManager, int inputs, int outputs);

} // namespace tq
