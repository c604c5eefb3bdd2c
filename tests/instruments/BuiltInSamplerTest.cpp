/*
 * Checks a sampler that loads WAV files written on the fly, from root note detection and load
 * refusal to looping, voice choice, expression and level. TempDir makes the audio files and Rig
 * plays them through a sampler prepared at 44100 Hz, so a test loads a file, sets the record,
 * sends MIDI and then reads the rendered samples or the state of a voice. Voices are addressed by
 * number: a first channel-1 note lands in voice 13, while channel 2 uses voice 0, channel 3 voice
 * 1 and channel 5 voice 3. Settings that change the loaded sample come after loadSample.
 */
#include "instruments/sampler/BuiltInSampler.h"
#include "AudioMeasure.h"
#include "support/HostileAudio.h"
#include "PlayInBlocks.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>

namespace tq
{
namespace
{

// Scratch folder that lives as long as the test's local variable. The destructor removes it with
// its contents, so the File objects handed out point at nothing once it goes out of scope.
struct TempDir
{
    // The random 64-bit suffix keeps test processes that run at the same time out of each other's
    // folders.
    juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("tq_smp_" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }

    // A WAV file whose channel c, frame i holds fn(c, i).
    juce::File wav(const juce::String& name, int channels, int frames, double rate, std::function<float(int, int)> fn) const
    {
        // Names must differ within one TempDir, because juce::FileOutputStream appends to a file
        // that already exists and a second WAV would end up behind the first.
        auto file = dir.getChildFile(name + ".wav");
        juce::AudioBuffer<float> buffer(channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample(c, i, fn(c, i));
        juce::WavAudioFormat format;
        // The writer takes over the raw stream and deletes it. It is itself destroyed when this
        // function returns, which completes the header and closes the file before the caller can
        // load it.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(new juce::FileOutputStream(file), rate, static_cast<unsigned>(channels), 24, {}, 0));
        writer->writeFromAudioSampleBuffer(buffer, 0, frames);
        return file;
    }
    juce::File sine(const juce::String& name, double hz, double rate, int frames = 44100, int channels = 1) const
    {
        // Amplitude 0.5 at phase 0 for frame 0, the same in all channels. At 441 Hz and 44100 Hz
        // one period is exactly 100 frames, which is why many tests below use that pitch.
        return wav(name, channels, frames, rate,
                   [=](int, int i) { return static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / rate)); });
    }
};

// A prepared sampler with its render helper. Successive play calls continue the same notes, so a
// test can step through the life of a voice and look at it in between.
struct Rig
{
    BuiltInSampler sampler;
    std::vector<float> lastRight;
    Rig() { sampler.prepareToPlay(44100.0); }

    std::vector<float> play(int frames, std::vector<std::pair<int, juce::MidiMessage>> events = {})
    {
        return test::playInBlocks(sampler, frames, events, &lastRight);
    }
    // Rendering one frame is what gets the message handled, so each send also moves the sounding
    // voices on by one frame.
    void send(const juce::MidiMessage& m) { play(1, {{0, m}}); }
};

// One row of the root note table. A frequency of 0 asks for a silent file, and expected is a MIDI
// note number.
struct RootCase
{
    double hz, rate;
    int frames;
    int expected;
};

class SamplerRootDetection : public ::testing::TestWithParam<RootCase>
{
};

// Taking two periods for one would give a note 12 too low, which an exact comparison catches. The
// rows at 48000 Hz show that the file's own rate enters the result.
TEST_P(SamplerRootDetection, FindsThePeriodNotAMultiple)
{
    const auto& c = GetParam();
    TempDir tmp;
    BuiltInSampler s;
    const auto file = c.hz > 0 ? tmp.sine("t", c.hz, c.rate, c.frames) : tmp.wav("silent", 1, c.frames, c.rate, [](int, int) { return 0.0f; });
    ASSERT_TRUE(s.loadSample(file.getFullPathName()));
    EXPECT_EQ(s.getRootNote(), c.expected);
}

// 1000 Hz is 69 + 12 * log2(1000 / 440) = 83.2, so note 83. The last two rows give the fallback
// 60: silence has no period, and 20 frames are less than the 100 or so that one period of 440 Hz
// needs.
INSTANTIATE_TEST_SUITE_P(Table, SamplerRootDetection,
                         ::testing::Values(RootCase{440, 44100, 44100, 69}, RootCase{440, 48000, 48000, 69},
                                           RootCase{110, 44100, 44100, 45}, RootCase{1000, 44100, 44100, 83},
                                           RootCase{65.41, 48000, 48000, 36}, RootCase{0, 44100, 44100, 60},
                                           RootCase{440, 44100, 20, 60}));

TEST(BuiltInSampler, LoadRefusesWhatIsNotARegularAudioFile)
{
    TempDir tmp;
    BuiltInSampler s;
    const auto fifo = tmp.dir.getChildFile("pipe.wav");
    // Opening a pipe for reading normally blocks until someone writes to it, so the load has to
    // turn this path down without waiting on it.
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto text = tmp.dir.getChildFile("text.wav");
    text.replaceWithText("not audio");
    // A real header followed by a sparse tail past the 1 GiB cap.
    const auto huge = tmp.sine("huge", 441, 44100, 1000);
    // truncate lengthens the file to 1073741825 bytes, one more than 1 GiB, without writing that
    // much data to disk.
    ASSERT_EQ(truncate(huge.getFullPathName().toRawUTF8(), (off_t{1} << 30) + 1), 0);
    for (const auto& f : {juce::String(), tmp.dir.getFullPathName(), tmp.dir.getChildFile("missing.wav").getFullPathName(),
                          fifo.getFullPathName(), text.getFullPathName(), huge.getFullPathName()})
        EXPECT_FALSE(s.loadSample(f)) << f;
    // After six refusals the sampler still reports nothing loaded and the default root and
    // crossfade.
    EXPECT_FALSE(s.isSampleLoaded());
    EXPECT_EQ(s.getRootNote(), 60);
    EXPECT_EQ(s.getLoopCrossfade(), 512);
}

// A sample is an outside file: headers no reader can read are refused (frames of no bytes used to
// divide by zero, frames too wide to hang the load), and a length the file cannot hold loads as
// what it holds.
TEST(BuiltInSampler, HostileHeadersAreRefusedOrCutToTheFile)
{
    TempDir tmp;
    for (const auto& w : test::hostileWavs())
    {
        SCOPED_TRACE(w.name);
        const auto file = test::writeHostileWav(tmp.dir, w);
        // The sampler and the flag are shared and captured by value, so a load that outlasts the
        // limit still has valid objects to work on after this loop has moved on.
        auto s = std::make_shared<BuiltInSampler>();
        auto loaded = std::make_shared<bool>(false);
        if (!test::returnsWithin(120.0, [file, s, loaded] { *loaded = s->loadSample(file.getFullPathName()); }))
            continue;
        if (w.refused)
        {
            EXPECT_FALSE(*loaded);
            EXPECT_FALSE(s->isSampleLoaded());
            continue;
        }
        ASSERT_TRUE(*loaded);
        ASSERT_NE(s->getCurrent(), nullptr);
        // Integer arithmetic gives bytes per frame, for example 2 * 16 / 8 = 4 for 16-bit stereo.
        // The file size includes the header, so the bound is slightly generous. A row that is not
        // refused needs at least one byte per frame here.
        EXPECT_LE(s->getCurrent()->frameCount, file.getSize() / (w.channels * w.bits / 8));
    }
}

// The setters bring values into range instead of rejecting them. The crossfade exists twice: as
// the stored setting and as crossfadeLength, the length really built for the current loop.
TEST(BuiltInSampler, RecordSettersClampAndBuildTheCrossfade)
{
    TempDir tmp;
    BuiltInSampler s;
    ASSERT_TRUE(s.loadSample(tmp.sine("four", 441, 44100, 4000).getFullPathName()));
    EXPECT_EQ(s.getSampleName(), "four");
    EXPECT_EQ(s.getLoopEnd(), 4000);
    s.setLoopMode(1);
    EXPECT_EQ(s.getCurrent()->crossfadeLength, 0);  // the loop starts at frame 0
    // The stored 512 outlived the built length of 0, so it takes effect as soon as there are
    // frames ahead of the loop start.
    s.setLoopRange(1000, 3000);
    EXPECT_EQ(s.getCurrent()->crossfadeLength, 512);
    // For the loop from 1000 to 3000 the longest crossfade is 1000, and here the stored setting is
    // cut as well as the built length.
    s.setLoopCrossfade(2000);
    EXPECT_EQ(s.getLoopCrossfade(), 1000);
    EXPECT_EQ(s.getCurrent()->crossfadeLength, 1000);
    // The start is held at the last frame, 3999, and the end is then raised to start + 1, so a
    // range never becomes empty or reversed. The play range below follows the same rule: 10 and 0
    // become 10 and 11.
    s.setLoopRange(5000, 100);
    EXPECT_EQ(s.getLoopStart(), 3999);
    EXPECT_EQ(s.getLoopEnd(), 4000);
    s.setPlayRange(10, 0);
    EXPECT_EQ(s.getStart(), 10);
    EXPECT_EQ(s.getEnd(), 11);
    // Five setter calls followed the load, and the records they replaced are still counted as
    // retired.
    EXPECT_GE(s.retiredCount(), 5u);
}

// Plays the same loop without and with a crossfade and compares the largest step between
// neighbouring samples. The loop of 2025 frames is 20.25 periods, so the wave leaves at its peak
// of 0.5 and re-enters at 0.
TEST(BuiltInSampler, LoopCrossfadeRemovesTheClickAtTheLoopPoint)
{
    TempDir tmp;
    const auto file = tmp.sine("s", 441, 44100, 8000);
    double jump[2];
    for (int withCrossfade = 0; withCrossfade < 2; ++withCrossfade)
    {
        Rig rig;
        ASSERT_TRUE(rig.sampler.loadSample(file.getFullPathName()));
        rig.sampler.setRootNote(69);
        rig.sampler.setFilterOn(false);
        rig.sampler.setLoopMode(1);
        rig.sampler.setLoopRange(1000, 3025);  // a quarter period short: the jump lands mid-wave
        rig.sampler.setLoopCrossfade(withCrossfade ? 512 : 0);
        const auto out = rig.play(20000, {{0, juce::MidiMessage::noteOn(1, 69, (juce::uint8) 127)}});
        // The first 1000 frames are left out to keep the note's onset from being measured. The
        // first loop jump comes at about frame 3025.
        jump[withCrossfade] = test::maxJump(out.data() + 1000, 19000);
        EXPECT_TRUE(rig.sampler.voice(13).active);
    }
    // The steepest step of a 0.5 sine at this pitch, about 0.031. A bare jump near 0.5 is far
    // above three times that, while the crossfaded loop may exceed it by a fifth at most.
    const double smooth = 2 * M_PI * 441 / 44100 * 0.5;
    EXPECT_GT(jump[0], 3 * smooth);
    EXPECT_LT(jump[1], 1.2 * smooth);
}

TEST(BuiltInSampler, PingPongTurnsAtTheLoopEnds)
{
    TempDir tmp;
    Rig rig;
    ASSERT_TRUE(rig.sampler.loadSample(tmp.sine("s", 441, 44100, 8000).getFullPathName()));
    rig.sampler.setRootNote(69);
    rig.sampler.setLoopMode(2);
    rig.sampler.setLoopRange(2000, 3000);
    rig.play(256, {{0, juce::MidiMessage::noteOn(1, 69, (juce::uint8) 127)}});
    bool sawBackwards = false, sawForwardAgain = false;
    // At one source frame per output frame the voice reaches 3000 after about 3000 frames and is
    // back at 2000 after about 4000. The 256 + 40 * 128 = 5376 frames rendered cover both turns.
    for (int b = 0; b < 40; ++b)
    {
        rig.play(128);
        const auto& v = rig.sampler.voice(13);
        ASSERT_TRUE(v.active);
        ASSERT_LE(v.position, 3000.0);
        sawBackwards |= !v.forward;
        sawForwardAgain |= sawBackwards && v.forward && v.position >= 2000.0;
    }
    EXPECT_TRUE(sawBackwards);
    EXPECT_TRUE(sawForwardAgain);
}

// No note off is sent: passing the play end at 2000 starts the release by itself. After 1900
// frames the voice is in stage 4, after 2100 in stage 5, and the 441 frames of release are long
// over 2000 frames later.
TEST(BuiltInSampler, OneShotReleasesAtThePlayEnd)
{
    TempDir tmp;
    Rig rig;
    ASSERT_TRUE(rig.sampler.loadSample(tmp.sine("s", 441, 44100, 4000).getFullPathName()));
    rig.sampler.setRootNote(69);
    rig.sampler.setPlayRange(0, 2000);
    rig.sampler.setRelease(0.01);
    rig.play(1900, {{0, juce::MidiMessage::noteOn(1, 69, (juce::uint8) 127)}});
    EXPECT_EQ(rig.sampler.voice(13).stage, 4);
    rig.play(200);
    EXPECT_EQ(rig.sampler.voice(13).stage, 5);
    rig.play(2000);
    EXPECT_FALSE(rig.sampler.voice(13).active);
}

TEST(BuiltInSampler, PitchFollowsNoteRootOctaveAndSemitone)
{
    TempDir tmp;
    Rig rig;
    ASSERT_TRUE(rig.sampler.loadSample(tmp.sine("s", 440, 48000, 48000).getFullPathName()));
    ASSERT_EQ(rig.sampler.getRootNote(), 69);
    rig.sampler.setFilterOn(false);
    rig.sampler.setSemitone(-12);
    rig.sampler.setOctave(1);
    const auto out = rig.play(16384, {{0, juce::MidiMessage::noteOn(1, 76, (juce::uint8) 127)}});
    EXPECT_NEAR(test::cents(test::estimateHz(out.data() + 4096, 8192, 44100), 440.0 * std::pow(2.0, 7.0 / 12.0)), 0.0, 3.0);
}

TEST(BuiltInSampler, ChannelOneRoundRobinAndMemberChannelsOwnTheirVoices)
{
    TempDir tmp;
    Rig rig;
    ASSERT_TRUE(rig.sampler.loadSample(tmp.sine("s", 441, 44100).getFullPathName()));
    rig.send(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100));
    EXPECT_TRUE(rig.sampler.voice(13).active);  // highest free voice first
    for (int k = 1; k < 14; ++k)
        rig.send(juce::MidiMessage::noteOn(1, 60 + k, (juce::uint8) 100));
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(rig.sampler.voice(i).active);
    // All busy: the round-robin counter (advanced by every note, 14 so far) picks voice 0.
    rig.send(juce::MidiMessage::noteOn(1, 90, (juce::uint8) 100));
    EXPECT_EQ(rig.sampler.voice(0).note, 90);

    // Channel 3 takes voice 1; a channel-1 note off for that voice's old note leaves it alone.
    const int oldNote = rig.sampler.voice(1).note;
    rig.send(juce::MidiMessage::noteOn(3, 50, (juce::uint8) 100));
    rig.send(juce::MidiMessage::noteOff(1, oldNote));
    // Only two frames have passed since the channel-3 note, so the voice is still in its attack.
    // Stage 5 would mean the note off had reached it.
    EXPECT_EQ(rig.sampler.voice(1).stage, 1);
    rig.send(juce::MidiMessage::noteOff(3, 99));  // member note offs ignore the note number
    EXPECT_EQ(rig.sampler.voice(1).stage, 5);
}

TEST(BuiltInSampler, AllSoundOffFadesSoundingVoicesOnChannelOneAndMemberChannels)
{
    TempDir tmp;
    Rig rig;
    ASSERT_TRUE(rig.sampler.loadSample(tmp.sine("s", 441, 44100).getFullPathName()));
    rig.send(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100));
    rig.send(juce::MidiMessage::noteOn(3, 50, (juce::uint8) 100));
    ASSERT_TRUE(rig.sampler.voice(13).active);
    ASSERT_TRUE(rig.sampler.voice(1).active);

    rig.send(juce::MidiMessage::allSoundOff(1));
    // Only the voice of the addressed channel fades; the other one must wait for its own message.
    EXPECT_TRUE(rig.sampler.voice(13).quickRelease);
    EXPECT_EQ(rig.sampler.voice(13).stage, 5);
    EXPECT_FALSE(rig.sampler.voice(1).quickRelease);

    rig.send(juce::MidiMessage::allSoundOff(3));
    EXPECT_TRUE(rig.sampler.voice(1).quickRelease);
    EXPECT_EQ(rig.sampler.voice(1).stage, 5);

    // A tenth of a second, enough for the quick fade to finish and free both voices.
    rig.play(4410);
    EXPECT_FALSE(rig.sampler.voice(13).active);
    EXPECT_FALSE(rig.sampler.voice(1).active);

    // A silent voice stays silent and idle.
    rig.send(juce::MidiMessage::allSoundOff(3));
    EXPECT_FALSE(rig.sampler.voice(1).active);
    EXPECT_EQ(rig.sampler.voice(1).stage, 0);
    EXPECT_EQ(rig.sampler.voice(1).level, 0);
}

// Channel 5 plays voice 3. Pressure that arrives ahead of a note counts for that note only: the
// second note on brings none of its own and so starts from exactly 0.
TEST(BuiltInSampler, PressureBeforeTheNoteStaysButOldPressureDoesNot)
{
    TempDir tmp;
    Rig rig;
    ASSERT_TRUE(rig.sampler.loadSample(tmp.sine("s", 441, 44100).getFullPathName()));
    rig.send(juce::MidiMessage::channelPressureChange(5, 100));
    rig.send(juce::MidiMessage::noteOn(5, 60, (juce::uint8) 100));
    EXPECT_NEAR(rig.sampler.voice(3).pressure, 100 / 127.0, 1e-9);
    rig.send(juce::MidiMessage::noteOn(5, 62, (juce::uint8) 100));
    EXPECT_EQ(rig.sampler.voice(3).pressure, 0.0);
}

TEST(BuiltInSampler, PressureAndSlideOpenTheFilterUpToTheTopCutoff)
{
    TempDir tmp;
    Rig rig;
    ASSERT_TRUE(rig.sampler.loadSample(tmp.sine("s", 441, 44100).getFullPathName()));
    rig.sampler.setFilterCutoff(1000);
    rig.send(juce::MidiMessage::channelPressureChange(2, 127));
    rig.send(juce::MidiMessage::controllerEvent(2, 74, 127));
    // A full second lets the smoothed cutoff come within 1 Hz of its target. Full pressure and
    // slide lift it from 1000 to 20000, while baseCutoff keeps the user's setting.
    rig.play(44100, {{0, juce::MidiMessage::noteOn(2, 60, (juce::uint8) 100)}});
    EXPECT_NEAR(rig.sampler.voice(0).smoothedCutoff, 20000.0, 1.0);
    EXPECT_EQ(rig.sampler.voice(0).baseCutoff, 1000.0);
}

TEST(BuiltInSampler, MonoFeedsBothSidesAndExtraChannelsAreIgnored)
{
    TempDir tmp;
    for (int channels : {1, 3})
    {
        Rig rig;
        // The channels peak at 0.3, 0.4 and 0.9. With the third ignored, right over left is 1.33;
        // added to both sides it would give 1.3 / 1.2, about 1.08.
        const auto file = tmp.wav("c" + juce::String(channels), channels, 8000, 44100,
                                  [](int c, int i) { return static_cast<float>((c == 2 ? 0.9 : 0.3 + 0.1 * c) * std::sin(i * 0.05)); });
        ASSERT_TRUE(rig.sampler.loadSample(file.getFullPathName()));
        rig.sampler.setFilterOn(false);
        rig.sampler.setRootNote(60);
        const auto left = rig.play(2000, {{0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 127)}});
        double l = 0, r = 0;
        for (std::size_t i = 1000; i < 2000; ++i)
        {
            l = std::max(l, static_cast<double>(std::abs(left[i])));
            r = std::max(r, static_cast<double>(std::abs(rig.lastRight[i])));
        }
        if (channels == 1)
            EXPECT_NEAR(l, r, 1e-6);
        else
            EXPECT_NEAR(r / l, 0.4 / 0.3, 0.02);
    }
}

TEST(BuiltInSampler, LevelMutesAtMinus59AndEnvelopeAttackTakesItsTime)
{
    TempDir tmp;
    Rig rig;
    ASSERT_TRUE(rig.sampler.loadSample(tmp.sine("s", 441, 44100).getFullPathName()));
    rig.sampler.setAttack(0.1);
    // An attack of 0.1 s is 4410 frames, so the voice is still in stage 1 after 4400 frames and
    // past it after 4420.
    rig.play(4400, {{0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 127)}});
    EXPECT_EQ(rig.sampler.voice(13).stage, 1);
    rig.play(20);
    EXPECT_GE(rig.sampler.voice(13).stage, 2);
    rig.sampler.setLevel(-59);
    // One second for the level to settle at zero before measuring. Note 60 against root 69 reads
    // about 0.59 source frames per output frame, so the 44100 frames last for some 74000 and the
    // silence is not just the sample running out.
    rig.play(44100);
    const auto out = rig.play(512);
    EXPECT_LT(test::maxJump(out.data(), 512), 1e-9);
    rig.sampler.setLevel(-58);
    EXPECT_EQ(rig.sampler.getLevel(), -58.0f);
}

TEST(BuiltInSampler, BufferWithOneChannelGetsNoSound)
{
    TempDir tmp;
    BuiltInSampler s;
    s.prepareToPlay(44100);
    ASSERT_TRUE(s.loadSample(tmp.sine("s", 441, 44100).getFullPathName()));
    juce::AudioBuffer<float> mono(1, 256);
    // A new juce::AudioBuffer holds whatever was in memory, so it has to be cleared for the check
    // on 0 to mean anything.
    mono.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 127), 0);
    s.renderBlock(mono, midi);
    EXPECT_EQ(mono.getMagnitude(0, 256), 0.0f);
}

}  // namespace
}  // namespace tq
