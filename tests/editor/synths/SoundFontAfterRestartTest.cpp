// The SoundFont player after a restart of the standalone program: the state the quit saved goes
// into a new processor, a new editor opens on it on the synth page, and the same bars sound as
// loud as before, with the SoundFont panel shown rather than the synth browser.

#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "instruments/panels/BuiltInPanelsHost.h"
#include "processor/block/BlockDriver.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

const char* const kFluidFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kMasterDb = -11.1;

int churchOrgan (const SoundFontPlayer& player)
{
    if (const auto* font = player.getFont())
        for (int i = 0; i < static_cast<int> (font->presets.size()); ++i)
            if (font->presets[static_cast<std::size_t> (i)].bank == 0 && font->presets[static_cast<std::size_t> (i)].preset == 19)
                return i;
    return -1;
}

std::vector<NoteData> twoBars()
{
    std::vector<NoteData> notes;
    int id = 1;
    for (int bar = 0; bar < 2; ++bar)
        for (const int pitch : { 48, 55, 60, 64 })
            notes.push_back (test::plainNote (pitch + bar * 5, bar * 4.0, 3.5, id++));
    return notes;
}

// Bars 1 and 2 at 120 bpm through block processing, from the start; RMS of both channels in dB.
double renderTwoBars (TonquillAudioProcessor& p)
{
    test::DriverPlayHead host;
    p.setPlayHead (&host);
    juce::AudioBuffer<float> audio (2, kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    host.playing = true;
    double sum = 0;
    std::int64_t count = 0;
    const auto total = static_cast<std::int64_t> (8 * kRate / 2);
    for (std::int64_t done = 0; done < total; done += kBlock)
    {
        audio.clear();
        midi.clear();
        p.processBlock (audio, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                sum += static_cast<double> (audio.getSample (ch, i)) * audio.getSample (ch, i);
        count += 2 * kBlock;
        host.ppq += kBlock / kRate * host.bpm / 60.0;
    }
    p.setPlayHead (nullptr);
    const double rms = std::sqrt (sum / static_cast<double> (count));
    return rms > 0 ? 20.0 * std::log10 (rms) : -200.0;
}

class SoundFontAfterRestart : public test::EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        TQ_SKIP_WITHOUT_DISPLAY();
        if (! juce::File (kFluidFont).existsAsFile())
            GTEST_SKIP() << "fluid-soundfont-gm comes with scripts/setup.sh";
        AppSettings::getInstance().showSynthQuickStart = false;
    }
};

TEST_F (SoundFontAfterRestart, SoundsAsLoudAndShowsTheSoundFontPanel)
{
    // The first session: the SoundFont player chosen on the synth page, Church Organ, master -11.1 dB.
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    processor->prepareToPlay (kRate, kBlock);
    {
        auto& e = openEditor();
        e.stopTicking();
        e.setSize (1200, 800);
        e.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
        e.selectBuiltInInstrument (2, true);
        juce::String error;
        ASSERT_TRUE (processor->soundFontPlayer.loadFile (kFluidFont, error)) << error;
    }
    const int organ = churchOrgan (processor->soundFontPlayer);
    ASSERT_GE (organ, 0);
    processor->soundFontPlayer.setPresetIndex (organ);
    processor->fxChain.masterGain.store (juce::Decibels::decibelsToGain (static_cast<float> (kMasterDb)));
    processor->mainSequence.setNotes (twoBars());
    const double before = renderTwoBars (*processor);
    ASSERT_GT (before, -60.0) << "the organ sounds";

    // The quit: the editor goes, the state is saved; the start: a new processor takes it before
    // its audio starts, then a new editor opens.
    editor.reset();
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    processor->releaseResources();
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    processor->prepareToPlay (kRate, kBlock);
    auto& e = openEditor();
    e.stopTicking();
    e.setSize (1200, 800);

    EXPECT_EQ (processor->getBuiltInKind(), BuiltInInstrumentType::soundFont);
    EXPECT_EQ (processor->soundFontPlayer.getPresetIndex(), organ);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (processor->fxChain.masterGain.load()), kMasterDb, 0.01);
    const double after = renderTwoBars (*processor);
    EXPECT_NEAR (after, before, 0.5) << "before the quit " << before << " dB RMS, after the restart " << after << " dB RMS";

    // The editor opened on the synth page, where the SoundFont player was.
    ASSERT_EQ (e.activeTab, TonquillAudioProcessorEditor::Tab::Synth);
    auto* shell = dynamic_cast<BuiltInPanelsHost*> (e.builtInShell);
    ASSERT_NE (shell, nullptr);
    EXPECT_TRUE (shell->isVisible()) << "the built-in instrument's panel shows";
    EXPECT_EQ (shell->getSelectedTab(), 2) << "on the SoundFont tab";
    EXPECT_FALSE (e.hostedPluginEditor->isVisible()) << "not the synth browser";
}

}  // namespace
}  // namespace tq
