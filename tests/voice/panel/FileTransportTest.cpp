// The file transport's buttons: play and pause of the file source, and the monitor switch.

#include "voice/panel/BehaviourRig.h"
#include "voice/panel/RoutesPage.h"
#include "voice/VoiceSignals.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Calls the page's actions directly rather than through the buttons, so every effect is there as
// soon as the call returns. No source is chosen, so the panel is on the live one.
TEST (FileTransport, PausingReleasesThePreviewNoteAndTheMuteStaysInThePlayer)
{
    juce::ScopedJuceInitialiser_GUI gui;
    test::TempFolder dir;
    const auto wav = dir.child ("tone.wav");
    // Half a second of a 220 Hz mono sine, made by the sox command line tool, which has to be
    // installed where the tests run.
    testvoice::runTool ({ "sox", "-V1", "-n", "-r", "48000", "-c", "1", wav.getFullPathName(), "synth", "0.5", "sine", "220" });
    testpanel::BehaviourHost host;
    juce::String message;
    ASSERT_TRUE (decodeVoiceAudioFile (host.player, wav, 48000.0, message)) << message;
    VoiceSettingsComponent panel (host);
    auto& actions = panel.routesPage->takeActions;

    actions.toggleFilePlayback();
    EXPECT_TRUE (host.player.isFilePlaying());
    EXPECT_EQ (host.previewStops, 0);  // starting sends nothing
    actions.toggleFilePlayback();
    EXPECT_FALSE (host.player.isFilePlaying());
    // Only the pause adds a stop: the count goes from 0 after starting to 1 here.
    EXPECT_EQ (host.previewStops, 1);

    // With the live source the switch is the mic monitor; the file's mute is left as it was.
    host.player.setFileMonitorMuted (true);
    // The test compares with the value before the call, so it does not depend on whether the
    // monitor starts on or off.
    const bool micBefore = host.recorder.liveMonitorOn.load();
    actions.toggleSourceMonitor();
    EXPECT_NE (host.recorder.liveMonitorOn.load(), micBefore);
    EXPECT_TRUE (host.player.isFileMonitorMuted());
    EXPECT_TRUE (panel.frame.fileMonitorButton.getTooltip().startsWith ("Hear your own processed mic"));
}

TEST (FileTransport, WithoutAnAudioDevicePlaySaysSoAndStaysOnPlay)
{
    juce::ScopedJuceInitialiser_GUI gui;
    test::TempFolder dir;
    const auto wav = dir.child ("tone.wav");
    testvoice::runTool ({ "sox", "-V1", "-n", "-r", "48000", "-c", "1", wav.getFullPathName(), "synth", "0.5", "sine", "220" });
    testpanel::BehaviourHost host;
    // It is never initialised, so it has no current device. The host gets it before the panel is
    // built.
    juce::AudioDeviceManager noDevice;  // the standalone's manager when no device could be opened
    host.deviceManager = &noDevice;
    juce::String message;
    ASSERT_TRUE (decodeVoiceAudioFile (host.player, wav, 48000.0, message)) << message;
    VoiceSettingsComponent panel (host);
    panel.setSourceIsFile (true);

    host.tips.clear();
    // triggerClick only posts a message, so the click is handled in the dispatch loop that follows
    // and not on this line.
    panel.frame.filePlayButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (host.player.isFilePlaying()) << "nothing would move the file's clock";
    // Stops the test here, since back() on an empty container is undefined.
    ASSERT_FALSE (host.tips.empty());
    EXPECT_EQ (host.tips.back().title, "No audio device");
    EXPECT_TRUE (host.tips.back().text.contains ("Audio Settings"));
}

TEST (FileTransport, PlayAtTheFilesEndStartsAgainFromTheStart)
{
    juce::ScopedJuceInitialiser_GUI gui;
    test::TempFolder dir;
    const auto wav = dir.child ("short.wav");
    testvoice::runTool ({ "sox", "-V1", "-n", "-r", "48000", "-c", "1", wav.getFullPathName(), "synth", "0.3", "sine", "220" });
    testpanel::BehaviourHost host;
    juce::String message;
    ASSERT_TRUE (decodeVoiceAudioFile (host.player, wav, 48000.0, message)) << message;
    VoiceSettingsComponent panel (host);
    panel.setSourceIsFile (true);
    auto& play = panel.frame.filePlayButton;
    ASSERT_TRUE (play.onClick != nullptr);

    // Played through to its end, as the input chain reads it.
    play.onClick();
    std::vector<float> block (512);
    // 0.3 s at 48000 Hz is 14400 samples, or 29 blocks of 512 with the last one partly filled. The
    // limit of 100 keeps the test from hanging if playback never ends.
    for (int i = 0; i < 100 && host.player.isFilePlaying(); ++i)
        host.player.readFileBlock (block.data(), 512);
    ASSERT_FALSE (host.player.isFilePlaying());
    // No message loop runs here, so the timer is called by hand to refresh the label.
    panel.timerCallback();
    EXPECT_TRUE (panel.frame.fileNameLabel.getText().startsWith ("0:00.3 / 0:00.3")) << panel.frame.fileNameLabel.getText();

    play.onClick();
    EXPECT_TRUE (host.player.isFilePlaying());
    // One block is 512 / 48000 = 0.01 s, so the position has moved but still reads 0:00.0, which
    // shows that playing began at the start.
    EXPECT_GT (host.player.readFileBlock (block.data(), 512), 0);
    panel.timerCallback();
    EXPECT_TRUE (panel.frame.fileNameLabel.getText().startsWith ("0:00.0 / 0:00.3")) << panel.frame.fileNameLabel.getText();
}

} // namespace
} // namespace tq
