#pragma once

// The standalone program's audio device side as the editor reaches it: the holder's device
// manager, its settings file and its mute-input value. The standalone program installs the
// finder; in the plug-in builds (and without a window) there is none.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <optional>

namespace tq
{

struct StandaloneAudio
{
    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::PropertySet* settings = nullptr;  // may be null
    juce::Value muteInput;

    // The process's holder, or none.
    static std::function<std::optional<StandaloneAudio>()> find;
};

} // namespace tq
