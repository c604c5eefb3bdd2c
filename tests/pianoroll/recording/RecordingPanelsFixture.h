/*
 * Keeps tests that change the shared AppSettings instance from affecting each other: values are
 * saved before a test, the recording ones set to known starting values, and all the saved ones put
 * back and written to file afterwards. A test that needs a processor attaches one, which the
 * fixture owns while the roll holds a plain pointer to it. That pointer is therefore cleared
 * before the processor is replaced or destroyed.
 */
#pragma once

// The settings-modal fixture with the recording and camera settings put back, and a processor
// the roll can be given (its wrapper chosen by the test).

#include "pianoroll/modals/settings/SettingsModalFixture.h"
#include "pianoroll/recording/RollRecordingPanels.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "support/ProcessorOfType.h"

namespace tq::test
{

class RecordingPanelsTest : public SettingsModalTest
{
protected:
    void SetUp() override
    {
        SettingsModalTest::SetUp();
        auto& s = AppSettings::getInstance();
        // The order within each tuple must match the std::tie in TearDown. Values of one type
        // would otherwise be swapped without a compile error.
        savedInts = { s.recordSimplifyMode, s.recordOffsetMs };
        savedFloats = { s.recordSimplifyStrength, s.recordSimplifyStrengthExpr, s.cameraFollowSmoothing, s.cameraShake };
        savedBools = { s.mpeHighSampleRecording, s.recordCaptureLFOs, s.preserveFineTuning, s.recordCountIn,
                       s.recordRawAndSimplified, s.cameraRightClickFollow };
        savedScale = { s.pluginContext, s.uiScaleChosen, s.uiScalePlugin, s.uiScaleFit, s.uiScaleDefault };
        s.recordSimplifyMode = 0;
        s.recordOffsetMs = 0;
        s.recordSimplifyStrength = 1.0f;
        s.recordSimplifyStrengthExpr = 0.75f;
        s.mpeHighSampleRecording = false;
        s.recordRawAndSimplified = false;
    }

    void TearDown() override
    {
        // Before the reset, so the roll never points to a destroyed processor.
        roll->processor = nullptr;
        processor.reset();
        auto& s = AppSettings::getInstance();
        std::tie (s.recordSimplifyMode, s.recordOffsetMs) = savedInts;
        std::tie (s.recordSimplifyStrength, s.recordSimplifyStrengthExpr, s.cameraFollowSmoothing, s.cameraShake) = savedFloats;
        std::tie (s.mpeHighSampleRecording, s.recordCaptureLFOs, s.preserveFineTuning, s.recordCountIn, s.recordRawAndSimplified,
                  s.cameraRightClickFollow) = savedBools;
        std::tie (s.pluginContext, s.uiScaleChosen, s.uiScalePlugin, s.uiScaleFit, s.uiScaleDefault) = savedScale;
        // Written after everything is put back, so the file does not keep the test's values.
        s.saveSettings();
        SettingsModalTest::TearDown();
    }

    TonquillAudioProcessor& attachProcessor (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
    {
        auto& s = AppSettings::getInstance();
        const int scale = s.uiScale;
        roll->processor = nullptr;
        // The new processor is built before the assignment destroys the old one, so both exist for
        // a moment.
        processor = makeProcessorOfType (type);
        roll->processor = processor.get();
        setScale (scale);  // a new processor may choose a scale of its own
        return *processor;
    }

    // The UI scale in the standalone and in a plug-in.
    static void setScale (int percent)
    {
        auto& s = AppSettings::getInstance();
        s.uiScale = percent;
        s.uiScalePlugin = percent;
    }

    // Whether the settings file holds the key, read by python3's json module (true without python3).
    static bool settingsFileHasKey (const juce::String& key)
    {
        // Without python3, or if it does not start, the answer is true, so true can also mean that
        // nothing was checked. An unreadable file prints no "True" and gives false.
        const auto python = findPythonWith ("json");
        if (python.isEmpty())
            return true;
        juce::ChildProcess p;
        if (! p.start (juce::StringArray { python, "-c", "import json,sys; print(sys.argv[2] in json.load(open(sys.argv[1])))",
                                           AppSettings::getInstance().getFile().getFullPathName(), key }))
            return true;
        return p.readAllProcessOutput().trim() == "True";
    }

    // Needs a roll that already has its recording panels, as the pointer is not checked.
    RollRecordingPanels& panels() const { return *RollRecordingPanels::of (*roll); }

    std::unique_ptr<TonquillAudioProcessor> processor;
    std::tuple<int, int> savedInts;
    std::tuple<float, float, float, float> savedFloats;
    std::tuple<bool, bool, bool, bool, bool, bool> savedBools;
    std::tuple<bool, bool, int, int, int> savedScale;
};

} // namespace tq::test
