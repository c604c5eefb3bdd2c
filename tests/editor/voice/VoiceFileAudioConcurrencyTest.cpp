// The voice panel's audio file playing through a real processor's audio callback on a thread of
// its own while, on the message thread, the file is replaced, the sketch is cleared (New
// Workspace) and the editor is closed: the callback never reads samples or a file hook that
// went away.

#include "editor/core/EditorFixture.h"
#include "editor/core/EditorMenuCapture.h"
#include "editor/header/EditorHeaderActions.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "ui/ConfirmDialog.h"
#include "voice/capture/InputRecorder.h"
#include "voice/files/VoiceFileFixtures.h"
#include "voice/panel/VoicePanelRig.h"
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

class VoiceFileAudioConcurrency : public EditorTest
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
        menus.attach (*editor);
    }

    void TearDown() override
    {
        stopAudio();
        EditorTest::TearDown();
    }

    // The audio callback: silent blocks at a steady pace, as a device calls them.
    void startAudio()
    {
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
                blocks.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    }

    void stopAudio()
    {
        stop.store (true);
        if (audio.joinable())
            audio.join();
    }

    // Runs messages until done holds; false after two minutes (a loaded machine decodes slowly).
    static bool settleUntil (const std::function<bool()>& done) { return testvoice::runMessagesUntil (done, 120000); }

    // Messages run until the callback has run `count` more blocks.
    bool blocksPass (int count)
    {
        const auto target = blocks.load() + count;
        return settleUntil ([&] { return blocks.load() >= target; });
    }

    // Messages run until the recorder has taken another tenth of a second from the file.
    bool fileSounds()
    {
        auto& recorder = processor->getInputRecorder();
        const auto target = recorder.getProcessedSamples() + 4800;
        return settleUntil ([&] { return recorder.getProcessedSamples() >= target; });
    }

    VoiceSettingsComponent& panel() { return *editor->getVoicePanel(); }

    // Drops the file on the panel and waits until it is the recorder's source, then presses Play.
    void dropAndPlay (const juce::File& file)
    {
        panel().filesDropped ({ file.getFullPathName() }, 10, 10);
        const auto& player = *editor->voice.filePlayer;
        ASSERT_TRUE (settleUntil ([&] {
            return processor->getInputRecorder().isSourceFile() && ! player.isDecodeBusy()
                   && player.getFileName() == file.getFullPathName();
        })) << editor->roll.canvas.bannerTitle;
        testpanel::clickThroughWindow (*editor->voiceSettingsWindow, panel().frame.filePlayButton);
        ASSERT_TRUE (settleUntil ([&] { return editor->voice.filePlayer->isFilePlaying(); }));
    }

    // Sixty seconds of a tone, longer than the test plays it.
    juce::File toneFile (const juce::String& name, double hz)
    {
        return testvoice::writtenWav (dir, name, 60 * 44100, [hz] (int i) {
            return 0.3f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));
        });
    }

    TempFolder dir;
    EditorMenuCapture menus;
    ForgivingXErrors forgiving;
    std::thread audio;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
};

TEST_F (VoiceFileAudioConcurrency, TheFilePlaysOnWhileItIsReplacedTheSketchClearedAndTheEditorClosed)
{
    const auto first = toneFile ("first.wav", 440.0);
    const auto second = toneFile ("second.wav", 330.0);
    editor->showVoiceSettingsDialog();
    ASSERT_NE (editor->getVoicePanel(), nullptr);
    startAudio();

    dropAndPlay (first);
    ASSERT_TRUE (fileSounds());

    // Another file dropped while the first one plays.
    dropAndPlay (second);
    ASSERT_TRUE (fileSounds());
    EXPECT_TRUE (editor->voice.filePlayer->getFileName().endsWith ("second.wav"));

    // File > New Workspace, confirmed.
    editor->fileButton.onClick();
    menus.answer (fileNewWorkspace);
    auto* question = dynamic_cast<ConfirmDialog*> (editor->confirmDialog.get());
    ASSERT_NE (question, nullptr);
    question->onResult (true);
    ASSERT_TRUE (blocksPass (20));
    if (! editor->voice.filePlayer->isFilePlaying())
        testpanel::clickThroughWindow (*editor->voiceSettingsWindow, panel().frame.filePlayButton);
    ASSERT_TRUE (fileSounds());

    // The editor closes while the file plays; the callback goes on.
    editor.reset();
    EXPECT_FALSE (processor->getInputRecorder().isSourceFile());
    ASSERT_TRUE (blocksPass (50));

    // A new editor starts from the microphone, and the callback still runs.
    openEditor();
    EXPECT_FALSE (processor->getInputRecorder().isSourceFile());
    ASSERT_TRUE (blocksPass (20));
    stopAudio();
}

} // namespace
} // namespace tq::test
