// The standalone program on its first start, with an output device but no input ("<< none >>"):
// a file loaded in the voice panel plays through the device's callback when its play button is
// pressed, its position moving and its audio reaching the outputs; once it has played and
// printed, FILE again (clicked in the window) opens the chooser and a second file takes its place.

#include "app/StandaloneAudio.h"
#include "editor/core/EditorFixture.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "voice/capture/InputRecorder.h"
#include "voice/capture/TestAudioDevice.h"
#include "voice/files/VoiceFileFixtures.h"
#include "voice/panel/VoicePanelRig.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace tq::test
{
namespace
{

// A thread stands in for the sound device: it pumps silent blocks into the test device, whose
// callback is an AudioProcessorPlayer driving the processor, and keeps the highest output and
// recorder peaks in atomics. Meanwhile the test body, on the message thread, drops files on the
// voice panel, clicks its buttons and polls the file player's state while messages run. Both tests
// wait for the decoded file to become the recorder's source before they press play. The thread
// reads the devices and the processor without a lock, so it starts last in the set-up and is
// joined first in the tear-down.
class VoiceFileNoInput : public EditorTest
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        EditorTest::SetUp();
        devices = std::make_unique<TestDeviceManager> (0, 2, 48000.0);
        ASSERT_NE (devices->device(), nullptr);
        ASSERT_TRUE (devices->device()->getActiveInputChannels().isZero());
        // The lambda returns the address of this fixture's device manager, so it must not outlive
        // `devices`; TearDown clears it before freeing them.
        StandaloneAudio::find = [this]() -> std::optional<StandaloneAudio> { return StandaloneAudio { &devices->manager, nullptr, {} }; };
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        player.setProcessor (processor.get());
        devices->manager.addAudioCallback (&player);
        openEditor();
        editor->showVoiceSettingsDialog();
        audio = std::thread ([this]
        {
            // 256 samples are about 5.3 ms at 48 kHz, while the loop sleeps 2 ms per round, so the
            // file's time can run ahead of the clock.
            const std::vector<float> silence (256, 0.0f);
            while (! stop.load())
            {
                const auto out = devices->device()->pump (silence);
                float peak = 0.0f;
                for (const float v : out)
                    peak = std::max (peak, std::abs (v));
                outputPeak.store (std::max (outputPeak.load(), peak));
                if (processor != nullptr)
                    inputPeak.store (std::max (inputPeak.load(), processor->getInputRecorder().getInputPeak()));
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    // Runs even when SetUp skipped or stopped at a failed assertion, hence the checks for a thread
    // never started and devices never made. The join comes first because the loop uses both the
    // devices and the processor. The player then leaves the device manager and lets go of the
    // processor before the base class tears down.
    void TearDown() override
    {
        stop.store (true);
        if (audio.joinable())
            audio.join();
        editor.reset();
        if (devices != nullptr)
            devices->manager.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        EditorTest::TearDown();
        StandaloneAudio::find = nullptr;
        devices.reset();
    }

    // Each wait has its own limit of 15 seconds.
    static bool settleUntil (const std::function<bool()>& done) { return testvoice::runMessagesUntil (done, 15000); }

    VoiceSettingsComponent& panel() { return *editor->getVoicePanel(); }

    TempFolder dir;
    ForgivingXErrors forgiving;
    std::unique_ptr<TestDeviceManager> devices;
    juce::AudioProcessorPlayer player;
    std::thread audio;
    std::atomic<bool> stop { false };
    std::atomic<float> outputPeak { 0.0f }, inputPeak { 0.0f };
};

TEST_F (VoiceFileNoInput, ALoadedFilePlaysIntoTheOutputsWithoutAnInputDevice)
{
    ASSERT_NE (editor->getVoicePanel(), nullptr);
    // Thirty seconds is far more than the half second of playing checked below, so the tone can't
    // run out first.
    const auto file = testvoice::writtenWav (dir, "voice.wav", 30 * 44100, [] (int i) {
        return 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / 44100.0));
    });
    panel().filesDropped ({ file.getFullPathName() }, 10, 10);
    const auto& filePlayer = *editor->voice.filePlayer;
    // An idle decoder alone proves little, as it is idle before a load too; the name and the
    // source flag tie the state to this file.
    ASSERT_TRUE (settleUntil ([&] {
        return processor->getInputRecorder().isSourceFile() && ! filePlayer.isDecodeBusy()
               && filePlayer.getFileName() == file.getFullPathName();
    }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);  // a few of the panel's ticks first
    // Peaks gathered before the click are dropped, so the checks below measure the playback.
    outputPeak.store (0.0f);
    inputPeak.store (0.0f);

    testpanel::clickThroughWindow (*editor->voiceSettingsWindow, panel().frame.filePlayButton);
    // A position past zero also counts, in case playing has already stopped when the poll looks.
    ASSERT_TRUE (settleUntil ([&] { return filePlayer.isFilePlaying() || filePlayer.getFilePlayPos() > 0; }));

    // The time moves on, the meter rises and the file is heard.
    EXPECT_TRUE (settleUntil ([&] { return filePlayer.getPlayedSeconds() > 0.5; })) << filePlayer.getPlayedSeconds();
    // The pump supplies only silence, so a level here has to come from the file. The tone peaks at
    // 0.5, which leaves both thresholds a wide margin for gain changes.
    EXPECT_GT (inputPeak.load(), 0.1f);
    EXPECT_GT (outputPeak.load(), 0.2f);
}

TEST_F (VoiceFileNoInput, AfterAFileHasPlayedAndPrintedFileAgainLoadsASecondFile)
{
    ASSERT_NE (editor->getVoicePanel(), nullptr);
    // Short enough to play to its end within one wait.
    const auto file = testvoice::writtenWav (dir, "first.wav", 3 * 44100, [] (int i) {
        return 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / 44100.0));
    });
    panel().filesDropped ({ file.getFullPathName() }, 10, 10);
    const auto& filePlayer = *editor->voice.filePlayer;
    ASSERT_TRUE (settleUntil ([&] {
        return processor->getInputRecorder().isSourceFile() && ! filePlayer.isDecodeBusy()
               && filePlayer.getFileName() == file.getFullPathName();
    }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    auto& window = *editor->voiceSettingsWindow;

    // Played to its end, then printed.
    testpanel::clickThroughWindow (window, panel().frame.filePlayButton);
    // Playback must be seen under way first: "not playing" is also true before it starts, and the
    // next wait would then pass at once.
    ASSERT_TRUE (settleUntil ([&] { return filePlayer.getPlayedSeconds() > 1.0; }));
    ASSERT_TRUE (settleUntil ([&] { return ! filePlayer.isFilePlaying(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    ASSERT_TRUE (panel().frame.printToNotesButton.isShowing());
    testpanel::clickThroughWindow (window, panel().frame.printToNotesButton);
    // Either banner ends the wait, since this test needs the print to be over, not to have found
    // notes.
    ASSERT_TRUE (settleUntil ([&] { return editor->roll.canvas.bannerTitle.contains ("printed from")
                                           || editor->roll.canvas.bannerTitle.contains ("Print produced nothing"); }))
        << editor->roll.canvas.bannerTitle;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    // FILE again, where the user clicks it in the window.
    auto& p = panel();
    // Emptied so that a chooser found after the click can only be a new one.
    p.audioFileChooser.reset();
    const auto sw = p.layoutState.sourceSwitchArea;
    // Four pixels inside the switch's right edge, at mid-height: an area spanning x 10 to 110
    // gives x 106. The point is converted from the panel's coordinates to the window's because the
    // click is sent through the window.
    const auto fileHalf = window.getLocalPoint (&p, juce::Point<int> (sw.getRight() - 4, sw.getCentreY())).toFloat();
    testpanel::clickThroughPeer (window, fileHalf);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    ASSERT_NE (editor->getVoicePanel()->audioFileChooser, nullptr) << "FILE again opened no chooser";
    // The chooser is dropped without an answer; the second file goes straight to the panel's
    // loading method instead.
    editor->getVoicePanel()->audioFileChooser.reset();

    // The file the chooser gives is loaded in place of the first.
    const auto second = testvoice::writtenWav (dir, "second.wav", 2 * 44100, [] (int i) {
        return 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 330.0 * i / 44100.0));
    });
    editor->getVoicePanel()->loadDroppedAudioFile (second);
    // The first file is loaded and idle as well, so only the name shows that the second has
    // replaced it.
    EXPECT_TRUE (settleUntil ([&] { return ! filePlayer.isDecodeBusy() && filePlayer.getFileName() == second.getFullPathName(); }))
        << "still " << filePlayer.getFileName() << "; the roll said " << editor->roll.canvas.bannerTitle;
    EXPECT_TRUE (processor->getInputRecorder().isSourceFile());
}

} // namespace
} // namespace tq::test
