/*
 * Builds the choosers through one helper, so the functions differ only in title and patterns. The
 * returned pointer is the sole owner of the chooser, so the caller has to keep it while an
 * asynchronous dialog is open, or the dialog goes with it.
 */
#include "voice/panel/VoiceFileChoosers.h"

namespace tq
{
namespace
{

std::unique_ptr<tq::ScaledFileChooser> make (const char* title, const juce::File& start, const char* patterns)
{
    return std::make_unique<tq::ScaledFileChooser> (title, start, patterns);
}

} // namespace

std::unique_ptr<tq::ScaledFileChooser> chooseTriggerSampleFile (const juce::File& start)
{
    return make ("Assign sample", start, "*.wav;*.aif;*.aiff;*.mp3;*.flac");
}
std::unique_ptr<tq::ScaledFileChooser> chooseKitSaveFile (const juce::File& start) { return make ("Save kit", start, "*.tqkit"); }
std::unique_ptr<tq::ScaledFileChooser> chooseKitLoadFile (const juce::File& start) { return make ("Load kit", start, "*.tqkit"); }
std::unique_ptr<tq::ScaledFileChooser> chooseCalibrationSaveFile (const juce::File& start)
{
    return make ("Save calibration", start, "*.tvc;*.xml");
}
// Takes *.ogg in addition to the patterns that chooseTriggerSampleFile accepts.
std::unique_ptr<tq::ScaledFileChooser> chooseVoiceAudioFile (const juce::File& start)
{
    return make ("Choose an audio file", start, "*.wav;*.aif;*.aiff;*.mp3;*.flac;*.ogg");
}
std::unique_ptr<tq::ScaledFileChooser> chooseVoicePresetSaveFile (const juce::File& start)
{
    return make ("Save voice preset", start, "*.tvp");
}

} // namespace tq
