// The Kick pad taught from a drum file that plays in the voice panel of a plug-in, through the
// processor's blocks; then PRINT gives the file's kicks as notes, and a take recorded while the
// host records and the file plays places them too.

#include "editor/core/EditorFixture.h"
#include "processor/block/BlockDriver.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"
#include "voice/VoiceSignals.h"
#include "voice/capture/CaptureWaits.h"
#include "voice/files/VoiceFileFixtures.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/triggers/TriggersPage.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tq
{
namespace
{

constexpr int kKicks = 12;
constexpr double kKickSpacing = 0.5;  // seconds

class VoiceDrumPads : public test::SteppedEditorTest
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        test::SteppedEditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        processor->getBus (true, 0)->enable (true);  // a silent side-chain: the chain reads the file
        processor->setPlayHead (&host);
        processor->prepareToPlay (48000.0, 512);
        openSteppedEditor();
        editor->showVoiceSettingsDialog();
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->voiceSettingsWindow.reset();
        if (processor != nullptr)
            processor->setPlayHead (nullptr);
        test::SteppedEditorTest::TearDown();
    }

    // Twelve kicks (sox, repeatable noise), louder and softer, half a second apart.
    juce::File writeDrums()
    {
        const auto raw = dir.child ("kick.f32");
        test::runTool ({ "sox", "-R", "-V1", "-n", "-r", "44100", "-c", "1", "-b", "32", "-e", "floating-point", "-t", "raw",
                         raw.getFullPathName(), "synth", "0.2", "sine", "150:45", "synth", "0.2", "brownnoise", "mix", "lowpass", "400",
                         "fade", "0", "0.2", "0.15", "vol", "0.8" });
        const auto kick = testvoice::readRawFloats (raw);
        EXPECT_FALSE (kick.empty());
        const int spacing = static_cast<int> (kKickSpacing * 44100.0);
        std::vector<float> drums (static_cast<size_t> (spacing * (kKicks + 1)), 0.0f);
        for (int k = 0; k < kKicks; ++k)
        {
            const float gain = 0.35f + 0.06f * static_cast<float> (k);
            for (size_t i = 0; i < kick.size(); ++i)
                drums[static_cast<size_t> (spacing / 2 + k * spacing) + i] = gain * kick[i];
        }
        return testvoice::writtenWav (dir, "drums.wav", static_cast<int> (drums.size()),
                                      [&] (int i) { return drums[static_cast<size_t> (i)]; });
    }

    // Blocks through the processor while the file plays, with the editor's and the panel's ticks
    // every few blocks once the analysis caught up; the host's play head moves while it plays.
    void playFile (int extraBlocks = 40)
    {
        const auto& player = *editor->voice.filePlayer;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        int after = 0;
        for (int b = 0; b < 4000 && after < extraBlocks; ++b)
        {
            if (! player.isFilePlaying())
                ++after;
            buffer.clear();
            midi.clear();
            processor->processBlock (buffer, midi);
            if (host.playing)
                host.ppq += 512.0 / 24000.0;
            if (b % 8 == 7)
            {
                test::waitForAnalysis (processor->getInputRecorder());
                clock.advance (32.0);
                editor->runTick();
                panel().timerCallback();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
        }
    }

    VoiceSettingsComponent& panel() { return *editor->getVoicePanel(); }
    juce::String tipTitle() const { return editor->roll.canvas.bannerTitle; }

    int kickNotes() const
    {
        int n = 0;
        for (const auto& note : processor->mainSequence.getNotes())
            n += note.nn == 36 ? 1 : 0;
        return n;
    }

    test::ForgivingXErrors forgiving;
    test::DriverPlayHead host;
    test::TempFolder dir;
};

TEST_F (VoiceDrumPads, APadTaughtFromAFilePrintsAndRecordsItsHits)
{
    ASSERT_NE (editor->getVoicePanel(), nullptr);
    const auto drums = writeDrums();
    panel().setVoiceTab (VoiceSettingsComponent::tabTrig);
    panel().trig.triggersActiveToggle.setToggleState (true, juce::sendNotificationSync);
    panel().filesDropped ({ drums.getFullPathName() }, 10, 10);
    const auto& player = *editor->voice.filePlayer;
    ASSERT_TRUE (test::settleUntil ([&] { return player.getFileName() == drums.getFullPathName() && ! player.isDecodeBusy(); }, 30000));
    ASSERT_TRUE (test::settleUntil ([&] { return editor->getVoicePanelState().messageTitle == "Range set from file" || ! player.isDecodeBusy(); }, 30000));

    // Teaching: capture armed, the file played once.
    panel().triggersPage->setCaptureArmed (true);
    panel().frame.filePlayButton.triggerClick();
    ASSERT_TRUE (test::settleUntil ([&] { return player.isFilePlaying(); }, 10000));
    playFile();
    ASSERT_EQ (panel().triggers[0].takeCount, kKicks);
    ASSERT_FALSE (panel().captureArmed);
    ASSERT_TRUE (processor->getVoiceTracker().bank.triggersLive.load());

    // PRINT: every kick of the file becomes a note of the pad.
    processor->hostPosition = 4.0;
    panel().frame.printToNotesButton.triggerClick();
    ASSERT_TRUE (test::settleUntil ([&] { return tipTitle().contains ("note(s) printed from drums.wav"); }, 60000)) << tipTitle();
    EXPECT_EQ (kickNotes(), kKicks) << tipTitle();
    std::cout << "PRINT: " << kKicks << " kicks in the file, " << kickNotes() << " kick notes printed (" << tipTitle() << ")" << std::endl;
    // The count says every note printed: the kicks, and what the pitch print heard in their sweeps.
    EXPECT_TRUE (tipTitle().startsWith (juce::String (processor->mainSequence.getNumNotes()) + " note(s)")) << tipTitle();
    double first = 1e9;
    for (const auto& n : processor->mainSequence.getNotes())
        if (n.nn == 36)
            first = std::min (first, n.start);
    EXPECT_NEAR (first, 4.0 + kKickSpacing, 0.1);  // the first kick half a second in, at 120 BPM
    processor->mainSequence.clear();

    // A take while the host records: the file plays from its start and its kicks land as notes.
    editor->setVoiceInputOn (true, false);
    editor->setVoiceRecordArmed (true);
    host.ppq = 16.0;
    host.playing = host.recording = true;
    editor->voice.filePlayer->seekFileSample (0);
    panel().frame.filePlayButton.triggerClick();
    ASSERT_TRUE (test::settleUntil ([&] { return player.isFilePlaying(); }, 10000));
    playFile (10);
    host.playing = host.recording = false;
    playFile (10);
    EXPECT_FALSE (processor->getInputRecorder().isFrameLogging());
    EXPECT_EQ (kickNotes(), kKicks);
    std::cout << "take: " << kKicks << " kicks played, " << kickNotes() << " kick notes placed" << std::endl;
    for (const auto& n : processor->mainSequence.getNotes())
    {
        if (n.nn == 36)
        {
            EXPECT_GE (n.start, 16.0);
        }
    }
}

} // namespace
} // namespace tq
