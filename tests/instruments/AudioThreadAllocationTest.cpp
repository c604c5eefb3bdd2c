// The render paths of the sampler and the SoundFont player must not allocate.

#include "instruments/sampler/BuiltInSampler.h"
#include "instruments/soundfont/SoundFontPlayer.h"
#include "support/AllocationCounter.h"
#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tq
{
namespace
{

// A block of busy MIDI: notes, bends, pressure and controllers on several channels.
std::vector<juce::MidiBuffer> busyBlocks(int count)
{
    // Every block is built before counting starts, because adding events to a MidiBuffer can
    // allocate.
    std::vector<juce::MidiBuffer> blocks(static_cast<std::size_t>(count));
    for (int b = 0; b < count; ++b)
    {
        auto& m = blocks[static_cast<std::size_t>(b)];
        const int ch = 1 + b % 4;
        m.addEvent(juce::MidiMessage::noteOn(ch, 48 + (b * 7) % 36, (juce::uint8) 100), 3);
        // The bend swings by at most 6000 around the centre of 8192, which stays inside the 14-bit
        // range.
        m.addEvent(juce::MidiMessage::pitchWheel(ch, 8192 + static_cast<int>(6000 * std::sin(b * 0.3))), 40);
        m.addEvent(juce::MidiMessage::channelPressureChange(ch, (b * 13) % 128), 60);
        m.addEvent(juce::MidiMessage::controllerEvent(ch, 74, (b * 5) % 128), 70);
        // Even blocks move the sustain pedal, so it changes on channels 1 and 3 only; odd blocks
        // move the pan.
        m.addEvent(juce::MidiMessage::controllerEvent(ch, b % 2 == 0 ? 64 : 10, (b * 31) % 128), 80);
        // Releases the note begun four blocks earlier. Channels repeat every four blocks, so block
        // 4 ends block 0's note 48 on channel 1.
        if (b >= 4)
            m.addEvent(juce::MidiMessage::noteOff(1 + (b - 4) % 4, 48 + ((b - 4) * 7) % 36), 100);
        if (b % 17 == 16)
            m.addEvent(juce::MidiMessage::allSoundOff(ch), 120);
        // Twelve bytes are more than a juce::MidiMessage stores inline, so a renderer that turned
        // this event into one would allocate and be counted.
        const std::uint8_t sysex[] = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7};
        m.addEvent(sysex, sizeof(sysex), 130);
    }
    return blocks;
}

TEST(AudioThreadAllocation, SoundFontPlayerRendersWithoutAllocating)
{
    for (int bends = 0; bends < 3; ++bends)
    {
        SoundFontPlayer player;
        player.prepareToPlay(44100.0, 256);
        juce::String error;
        ASSERT_TRUE(player.loadFile("/usr/share/sounds/sf2/TimGM6mb.sf2", error)) << error;
        player.setBendsMode(bends);
        player.setPitch(1);  // crossfade between recordings while bending
        player.setPressureToVolume(0.5f);
        juce::AudioBuffer<float> buffer(2, 256);
        const auto blocks = busyBlocks(200);
        // Starts after loading, settings and buffers are done, as those may allocate.
        test::AllocationCounter counting;
        for (const auto& midi : blocks)
        {
            // Repeated for each block inside the counted stretch, so this setter must not allocate
            // either.
            player.setPitchBendRange(24);
            player.renderBlock(buffer, midi);
        }
        EXPECT_EQ(counting.count(), 0) << "bends mode " << bends;
    }
}

TEST(AudioThreadAllocation, SamplerRendersWithoutAllocating)
{
    const tq::test::ScratchTempFile temporary(".wav");  // its own file: other test runs may write theirs
    const auto file = temporary.getFile();
    {
        // The scope destroys the writer before the file is loaded, which completes the WAV header
        // and closes the stream.
        juce::AudioBuffer<float> audio(2, 20000);
        for (int i = 0; i < 20000; ++i)
            audio.setSample(0, i, 0.4f * std::sin(i * 0.06f)), audio.setSample(1, i, 0.3f * std::sin(i * 0.05f));
        juce::WavAudioFormat wav;
        // A FileOutputStream appends to an existing file, so any old one is removed first.
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(new juce::FileOutputStream(file), 44100, 2, 16, {}, 0));
        w->writeFromAudioSampleBuffer(audio, 0, 20000);
    }
    BuiltInSampler sampler;
    sampler.prepareToPlay(44100.0);
    ASSERT_TRUE(sampler.loadSample(file.getFullPathName()));
    sampler.setLoopMode(1);
    // The loop lies within the 20000 frames written above.
    sampler.setLoopRange(3000, 15000);
    sampler.setFilterType(8);
    juce::AudioBuffer<float> buffer(2, 256);
    const auto blocks = busyBlocks(200);
    {
        test::AllocationCounter counting;
        for (const auto& midi : blocks)
            sampler.renderBlock(buffer, midi);
        EXPECT_EQ(counting.count(), 0);
    }
    file.deleteFile();
}

}  // namespace
}  // namespace tq
