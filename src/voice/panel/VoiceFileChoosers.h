#pragma once

// The voice features' file choosers: each factory returns a new chooser with its title and
// patterns; the caller launches it and handles the result.

#include "app/FileChoosers.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq
{

std::unique_ptr<tq::ScaledFileChooser> chooseTriggerSampleFile (const juce::File& start);
std::unique_ptr<tq::ScaledFileChooser> chooseKitSaveFile (const juce::File& start);
std::unique_ptr<tq::ScaledFileChooser> chooseKitLoadFile (const juce::File& start);
std::unique_ptr<tq::ScaledFileChooser> chooseCalibrationSaveFile (const juce::File& start);
std::unique_ptr<tq::ScaledFileChooser> chooseVoiceAudioFile (const juce::File& start);
std::unique_ptr<tq::ScaledFileChooser> chooseVoicePresetSaveFile (const juce::File& start);

} // namespace tq
