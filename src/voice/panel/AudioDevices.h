#pragma once

// The standalone program's audio device rules, on a device manager and a settings set.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tq
{

// "audioSetup" becomes the manager's state (removed when it has none), "shouldMuteInput" the flag.
void saveDeviceState (juce::AudioDeviceManager& deviceManager, juce::PropertySet& settings, bool muteInput);
// True when the current device has an active input; otherwise inputs 1 and 2 are tried (the
// changed setup stays) and true when that gives an active input.
bool enableFirstTwoInputs (juce::AudioDeviceManager& deviceManager);
// The Audio Settings window's size: 640 x 560 times the UI scale (within 1..2), at most the main
// display's user area less 80 each way.
juce::Rectangle<int> audioSettingsSize (float uiScale, std::optional<juce::Rectangle<int>> mainUserArea);
// The Audio Settings window's colours with the skin's accent.
void applyAudioSetupColours (juce::LookAndFeel& lnf, juce::Colour accent);
// The one look-and-feel every Audio Settings window shares (coloured on first use).
juce::LookAndFeel& audioSetupLookAndFeel();

} // namespace tq
