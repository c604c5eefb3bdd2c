#pragma once

// The voice features' file choosers: each factory returns a new chooser with its title and
// patterns; the caller launches it and handles the result.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq
{

std::unique_ptr<juce::FileChooser> chooseTriggerSampleFile (const juce::File& start);
std::unique_ptr<juce::FileChooser> chooseKitSaveFile (const juce::File& start);
std::unique_ptr<juce::FileChooser> chooseKitLoadFile (const juce::File& start);
std::unique_ptr<juce::FileChooser> chooseCalibrationSaveFile (const juce::File& start);
std::unique_ptr<juce::FileChooser> chooseVoiceAudioFile (const juce::File& start);
std::unique_ptr<juce::FileChooser> chooseVoicePresetSaveFile (const juce::File& start);

} // namespace tq
