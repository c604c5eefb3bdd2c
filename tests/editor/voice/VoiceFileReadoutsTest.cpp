// The voice panel's audio file played through a real processor's block processing with the
// MONITOR switch off: the tracker follows the file, so the PITCH card names the sung note and
// the VOWEL card gets its measured point, while the tracker's notes stay muted.

#include "editor/core/EditorFixture.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/files/VoiceFileFixtures.h"
#include "voice/panel/VoicePanelRig.h"
#include "voice/panel/VoicePanelText.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace tq::test
{
namespace
{

class VoiceFileReadouts : public EditorTest
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        EditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        processor->getBus (true, 0)->enable (true);  // the side-chain: the recorder is fed by the block
        processor->prepareToPlay (48000.0, 512);
        openEditor();
        editor->showVoiceSettingsDialog();
        audio = std::thread ([this]
        {
            const int channels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, 512);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                buffer.clear();
                midi.clear();
                processor->processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    }

    void TearDown() override
    {
        stop.store (true);
        if (audio.joinable())
            audio.join();
        EditorTest::TearDown();
    }

    static bool settleUntil (const std::function<bool()>& done) { return testvoice::runMessagesUntil (done, 30000); }

    VoiceSettingsComponent& panel() { return *editor->getVoicePanel(); }

    juce::String pitchCardText()
    {
        const auto& tracker = processor->getVoiceTracker();
        return pitchHeaderText (tracker.outputPitchOut.load(), tracker.targetPitchOut.load());
    }

    TempFolder dir;
    ForgivingXErrors forgiving;
    std::thread audio;
    std::atomic<bool> stop { false };
};

TEST_F (VoiceFileReadouts, AFilePlayingWithoutMonitorFillsThePitchAndVowelCards)
{
    ASSERT_NE (editor->getVoicePanel(), nullptr);
    // Twenty seconds of a bright 440 Hz tone (note 69).
    const auto file = testvoice::writtenWav (dir, "tone.wav", 20 * 44100, [] (int i) {
        float v = 0.0f;
        for (int h = 1; h <= 8; ++h)
            v += 0.25f / static_cast<float> (h) * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 440.0 * h * i / 44100.0));
        return v;
    });
    panel().filesDropped ({ file.getFullPathName() }, 10, 10);
    const auto& player = *editor->voice.filePlayer;
    ASSERT_TRUE (settleUntil ([&] {
        return processor->getInputRecorder().isSourceFile() && ! player.isDecodeBusy() && player.getFileName() == file.getFullPathName();
    }));
    ASSERT_FALSE (editor->isVoiceTrackerActive());  // MONITOR is off
    EXPECT_EQ (pitchCardText(), "--");

    testpanel::clickThroughWindow (*editor->voiceSettingsWindow, panel().frame.filePlayButton);
    ASSERT_TRUE (settleUntil ([&] { return player.isFilePlaying(); }));

    EXPECT_TRUE (settleUntil ([&] { return pitchCardText().startsWith ("A5"); })) << pitchCardText();
    // The VOWEL card's measured point: the jaw and tongue inputs the tracker publishes.
    EXPECT_TRUE (settleUntil ([&] {
        const auto& t = processor->getVoiceTracker();
        return t.routeInput[kRouteJaw].load() > 0.0f || t.routeInput[kRouteTongue].load() > 0.0f;
    }));
    // Following the file turns neither MONITOR on nor the tracker's notes.
    EXPECT_FALSE (editor->isVoiceTrackerActive());
    EXPECT_FALSE (editor->getVoicePanelState().monitorOn);
    EXPECT_TRUE (processor->getVoiceTracker().muteLiveNotes.load());
    EXPECT_TRUE (processor->getVoiceTracker().muteLiveExpression.load());

    // Back to the microphone: the tracker stops following.
    panel().setSourceIsFile (false);
    panel().timerCallback();
    EXPECT_FALSE (processor->getInputRecorder().isSourceFile());
    EXPECT_FALSE (editor->voice.frameConsumerInstalled);
}

} // namespace
} // namespace tq::test
