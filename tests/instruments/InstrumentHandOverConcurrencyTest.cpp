// The message thread replaces fonts, samples and settings while an audio thread renders:
// retired engines and records must outlive every block that can still read them.

#include "instruments/sampler/BuiltInSampler.h"
#include "instruments/soundfont/SoundFontPlayer.h"
#include "Sf2Builder.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace tq
{
namespace
{

using B = test::Sf2Builder;

// Body of the audio thread in both tests. The block counter is the only way back to the message
// thread, which reads it to learn that rendering has moved on.
template <typename Instrument>
void renderUntilStopped(Instrument& instrument, std::atomic<bool>& stop, std::atomic<int>& blocks)
{
    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer on, off;
    on.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100), 0);
    on.addEvent(juce::MidiMessage::pitchWheel(1, 12000), 10);
    off.addEvent(juce::MidiMessage::noteOff(1, 64), 0);
    for (int b = 0; !stop.load(); ++b)
    {
        // Of every eight blocks the first starts the note and the sixth ends it (8 and 13, say).
        // The others carry no events, so hand-overs fall on sounding, released and silent voices
        // alike.
        instrument.renderBlock(buffer, b % 8 == 0 ? on : (b % 8 == 5 ? off : juce::MidiBuffer()));
        // Counted after rendering, so a rise in the count stands for a finished block.
        blocks.fetch_add(1);
    }
}

TEST(InstrumentHandOverConcurrency, SoundFontsAreReplacedWhileRendering)
{
    B b;
    b.samples.push_back(B::sine("s", 441, 4000, 69));
    b.instruments.push_back({"i", {B::Zone{{B::gen(54, 1), B::gen(53, 0)}}}});
    b.presets.push_back({"p", 0, 0, {B::Zone{{B::gen(41, 0)}}}});
    // A file of its own: test runs of other builds may write theirs at the same time.
    const tq::test::ScratchTempFile temporary(".sf2");
    const auto file = temporary.getFile();
    const auto bytes = b.build();
    file.replaceWithData(bytes.data(), bytes.size());

    SoundFontPlayer player;
    player.prepareToPlay(44100, 128);
    juce::String error;
    // Checked before the thread starts: a failing ASSERT returns at once, and destroying a
    // std::thread that is still joinable terminates the process.
    ASSERT_TRUE(player.loadFile(file.getFullPathName(), error));
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] { renderUntilStopped(player, stop, blocks); });
    for (int i = 0; i < 60; ++i)
    {
        // Unloads at 3, 10, 17 and so on up to 59, so the settings below are also applied with no
        // font loaded, and the test ends in that state.
        if (i % 7 == 3)
        {
            player.unload();
        }
        else
        {
            EXPECT_TRUE(player.loadFile(file.getFullPathName(), error));
        }
        player.setBendsMode(i % 3);
        player.setPitch(i % 2);
        player.setPresetIndex(0);
        player.purgeRetired();
        // The first of these three blocks may have begun before the changes. The other two surely
        // start after them.
        const int until = blocks.load() + 3;
        while (blocks.load() < until)
            std::this_thread::yield();
    }
    // Must come before join(), which would otherwise wait forever. The thread holds references to
    // locals, so it has to end before they do.
    stop = true;
    audio.join();
    file.deleteFile();
}

TEST(InstrumentHandOverConcurrency, SampleRecordsAndSettingsAreReplacedWhileRendering)
{
    const tq::test::ScratchTempFile temporary(".wav");  // its own file: other test runs may write theirs
    const auto file = temporary.getFile();
    {
        juce::AudioBuffer<float> audio(1, 8000);
        for (int i = 0; i < 8000; ++i)
            audio.setSample(0, i, 0.5f * std::sin(i * 0.0628f));
        juce::WavAudioFormat wav;
        // FileOutputStream appends to a file that exists, so the old one has to go first.
        file.deleteFile();
        // The writer owns the stream. Leaving this scope destroys it, which completes the WAV
        // header and closes the file before loadSample() reads it.
        std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(new juce::FileOutputStream(file), 44100, 1, 16, {}, 0));
        w->writeFromAudioSampleBuffer(audio, 0, 8000);
    }
    BuiltInSampler sampler;
    sampler.prepareToPlay(44100);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] { renderUntilStopped(sampler, stop, blocks); });
    for (int i = 0; i < 100; ++i)
    {
        if (i % 10 == 0)
        {
            EXPECT_TRUE(sampler.loadSample(file.getFullPathName()));
        }
        if (i % 10 == 9)
            sampler.unloadSample();
        sampler.setLoopMode(i % 3);
        // The loop window slides past the 8000 frames of the sample: from i = 51 its end lies
        // beyond them (8100), and from i = 80 its start does too.
        sampler.setLoopRange(100 * i, 100 * i + 3000);
        sampler.setLoopCrossfade(i * 10);
        sampler.setFilterCutoff(200.0 + 100 * i);
        sampler.setAttack(0.001 * i);
        const int until = blocks.load() + 2;
        while (blocks.load() < until)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();
    file.deleteFile();
}

}  // namespace
}  // namespace tq
