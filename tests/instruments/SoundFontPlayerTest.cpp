/*
 * Checks how SoundFontPlayer loads and swaps fonts and how it turns MIDI into voices and channel
 * state. Apart from one installed font, the notes come from a tiny font that sineFont builds in
 * memory, TempDir puts on disk and loadFile reads. Rig then plays MIDI in short blocks, and the
 * tests look at the returned audio or at the engine behind getFont(). BendRig adds a fixed bend
 * range and a bend mode. In the bend tests each step starts from the state the previous one left,
 * so their order matters.
 */
#include "instruments/soundfont/SoundFontPlayer.h"
#include "AudioMeasure.h"
#include "PlayInBlocks.h"
#include "Sf2Builder.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace tq
{
namespace
{

using B = test::Sf2Builder;

const char* const timPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Takes instGens by value because it appends to the list. SoundFont 2 wants the sample link
// (generator 53) last in an instrument zone, so the caller's generators and the loop mode (54) go
// in front of it. The preset zone then points to instrument 0 by index.
B sineFont(std::vector<B::Gen> instGens = {})
{
    B b;
    b.samples.push_back(B::sine("s", 441, 4000, 69));
    instGens.push_back(B::gen(54, 1));
    instGens.push_back(B::gen(53, 0));
    b.instruments.push_back({"i", {B::Zone{instGens}}});
    b.presets.push_back({"p", 0, 0, {B::Zone{{B::gen(41, 0)}}}});
    return b;
}

struct TempDir
{
    juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("tq_sf_" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
    juce::File write(const juce::String& name, const std::vector<std::uint8_t>& bytes) const
    {
        auto f = dir.getChildFile(name);
        f.replaceWithData(bytes.data(), bytes.size());
        return f;
    }
};

// Plays MIDI into the player in blocks of 256 and returns the left channel.
struct Rig
{
    SoundFontPlayer player;
    Rig() { player.prepareToPlay(44100.0, 256); }

    std::vector<float> play(int frames, std::vector<std::pair<int, juce::MidiMessage>> events = {})
    {
        return test::playInBlocks(player, frames, events);
    }
    // Renders a single frame with the message at its start, so the engine has handled it when the
    // caller inspects voices or channels, and hardly any time passes between messages.
    void send(const juce::MidiMessage& m) { play(1, {{0, m}}); }

    // Needs a loaded font, since the pointer is dereferenced as it is. Fetch the engine anew after
    // a load, which puts another one in its place.
    const SoundFontEngine& engine() const { return *player.getFont(); }
    std::vector<int> soundingKeys() const
    {
        // A released voice drops out of this list even if it is still in use while it ends. Two
        // voices on one key give that key twice, and sorting makes the result independent of voice
        // order.
        std::vector<int> keys;
        for (const auto& v : engine().voices)
            if (v.inUse() && v.sounding())
                keys.push_back(v.playingKey);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

// ---------------------------------------------------------------------------------------------
// Loading

TEST(SoundFontPlayerLoad, ErrorsNameTheProblem)
{
    TempDir tmp;
    const auto garbage = tmp.write("garbage.sf2", std::vector<std::uint8_t>(1000, 7));
    const auto empty = tmp.dir.getChildFile("empty.sf2");
    ASSERT_TRUE(empty.create());
    B noPresets = sineFont();
    noPresets.presets.clear();
    const auto none = tmp.write("none.sf2", noPresets.build());
    // Opening a FIFO for reading normally blocks until a writer appears, so the player has to
    // judge by file type; a load that opened it first would hang the test.
    const auto fifo = tmp.dir.getChildFile("fifo.sf2");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = tmp.dir.getChildFile("huge.sf2");
    ASSERT_TRUE(huge.create());
    // Sets the size to 1,073,741,825 bytes, one past the limit, without writing any data, so the
    // file takes almost no disk space.
    ASSERT_EQ(truncate(huge.getFullPathName().toRawUTF8(), (off_t{1} << 30) + 1), 0);

    // Messages are compared in full, so a changed wording fails here. A device such as
    // /dev/urandom never reaches an end, so its type must be checked before its contents are read.
    const std::pair<juce::String, const char*> cases[] = {
        {"", "not found"},
        {"relative.sf2", "not found"},
        {tmp.dir.getChildFile("missing.sf2").getFullPathName(), "not found"},
        {tmp.dir.getFullPathName(), "not a regular file"},
        {fifo.getFullPathName(), "not a regular file"},
        {test::makeLinkToZeroDevice(tmp.dir, "zero.sf2").getFullPathName(), "not a regular file"},
        {test::makeLinkTo(tmp.dir, "random.sf2", "/dev/urandom").getFullPathName(), "not a regular file"},
        {empty.getFullPathName(), "empty file"},
        {huge.getFullPathName(), "larger than 1 GB"},
        {garbage.getFullPathName(), "not a SoundFont 2 file (.sf2; compressed .sf3 is not supported)"},
        {none.getFullPathName(), "the font has no presets"},
    };
    SoundFontPlayer player;
    for (const auto& [path, message] : cases)
    {
        juce::String error;
        EXPECT_FALSE(player.loadFile(path, error)) << path;
        EXPECT_EQ(error, message) << path;
    }
    EXPECT_FALSE(player.isFontLoaded());
}

TEST(SoundFontPlayerLoad, LoadsNamesAndReplacesFonts)
{
    TempDir tmp;
    const auto file = tmp.write("Tiny Font.sf2", sineFont().build());
    Rig rig;
    // The stored path and preset 5 are set first to show that a successful load clears the one and
    // returns the other to 0.
    rig.player.setFilePath(file.getFullPathName());
    rig.player.setPresetIndex(5);
    juce::String error;
    ASSERT_TRUE(rig.player.loadFile(file.getFullPathName(), error)) << error;
    EXPECT_EQ(rig.player.getFontName(), "Tiny Font");
    EXPECT_EQ(rig.player.getLoadedFilePath(), file.getFullPathName());
    EXPECT_TRUE(rig.player.getFilePath().isEmpty());
    EXPECT_EQ(rig.player.getPresetIndex(), 0);
    EXPECT_EQ(rig.player.getFont()->voices.size(), 256u);

    // A failed load keeps the font that plays.
    const SoundFontEngine* first = rig.player.getFont();
    EXPECT_FALSE(rig.player.loadFile(tmp.dir.getChildFile("nope").getFullPathName(), error));
    EXPECT_EQ(rig.player.getFont(), first);

    // A second load retires the first engine until two blocks have started.
    ASSERT_TRUE(rig.player.loadFile(file.getFullPathName(), error));
    // Comparing addresses is meaningful because the first engine still exists as the retired one;
    // after a delete, the new engine could have landed at the same address.
    EXPECT_NE(rig.player.getFont(), first);
    EXPECT_EQ(rig.player.retiredCount(), 1u);
    // After one block the count stays at 1 for lack of a second block. After two it still stays at
    // 1, because offlineRenderBusy is set. Only with both conditions met does purgeRetired bring
    // it to 0.
    rig.play(256);
    rig.player.purgeRetired();
    EXPECT_EQ(rig.player.retiredCount(), 1u);
    rig.play(256);
    rig.player.offlineRenderBusy = 1;
    rig.player.purgeRetired();
    EXPECT_EQ(rig.player.retiredCount(), 1u);
    rig.player.offlineRenderBusy = 0;
    rig.player.purgeRetired();
    EXPECT_EQ(rig.player.retiredCount(), 0u);
    rig.player.unload();
    EXPECT_FALSE(rig.player.isFontLoaded());
    EXPECT_EQ(rig.player.getPresetCount(), 0);
}

TEST(SoundFontPlayerLoad, SettersClamp)
{
    SoundFontPlayer p;
    p.setLevel(20);
    EXPECT_EQ(p.getLevel(), 12.0f);
    p.setLevel(-50);
    EXPECT_EQ(p.getLevel(), -36.0f);
    p.setCrossfadeMs(2);
    EXPECT_EQ(p.getCrossfadeMs(), 50.0f);
    p.setBendRange(200);
    EXPECT_EQ(p.getBendRange(), 96.0);
    p.setBendsMode(7);
    EXPECT_EQ(p.getBendsMode(), 2);
    p.setPresetIndex(-3);
    EXPECT_EQ(p.getPresetIndex(), 0);
    p.setPresetIndex(40);
    EXPECT_EQ(p.getPresetIndex(), 40);  // no font: only negatives are raised
}

// ---------------------------------------------------------------------------------------------
// Playing

TEST(SoundFontPlayerPlay, KnownPresetNotePlaysAtItsPitch)
{
    Rig rig;
    juce::String error;
    ASSERT_TRUE(rig.player.loadFile(timPath, error)) << error;
    ASSERT_STREQ(rig.engine().presets[0].name, "Piano 1");
    for (const auto& [note, hz] : {std::pair{69, 440.0}, std::pair{57, 220.0}})
    {
        // The pitch is measured over frames 4410 to 12601: late enough to leave out the attack,
        // and well before the notes are released at frame 20000.
        const auto out = rig.play(22050, {{0, juce::MidiMessage::noteOn(1, note, (juce::uint8) 100)},
                                          {20000, juce::MidiMessage::allNotesOff(1)}});
        const double measured = test::estimateHz(out.data() + 4410, 8192, 44100);
        EXPECT_NEAR(test::cents(measured, hz), 0.0, 10.0) << note << ": " << measured << " Hz";
        rig.play(44100);
    }
}

// The font file is gone once the constructor returns, as tmp is a local, and the tests play from
// what loadFile took in. Automatic range is switched off so that the 12 semitones assumed by
// bendTo are in force.
struct BendRig : Rig
{
    explicit BendRig(int mode)
    {
        TempDir tmp;
        juce::String error;
        EXPECT_TRUE(player.loadFile(tmp.write("s.sf2", sineFont().build()).getFullPathName(), error));
        player.setBendAuto(false);
        player.setBendRange(12);
        player.setBendsMode(mode);
    }
    // Wheel value for a bend in semitones at range 12.
    static juce::MidiMessage bendTo(double semitones)
    {
        // The centre is 8192 and 12 semitones span another 8192 steps, so 1.0 gives 8192 + 682.67,
        // rounded to 8875. Keep semitones below 12: 16384 no longer fits the 14-bit wheel.
        return juce::MidiMessage::pitchWheel(1, static_cast<int>(std::lround(8192 + semitones / 12.0 * 8192)));
    }
};

TEST(SoundFontPlayerBends, GlissandoRestrikesWholeSemitonesWithHysteresis)
{
    BendRig rig(1);
    rig.send(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100));
    // The key changes once the bend is between 0.6 and 0.7 semitones away from the step in force.
    // Going up, 0.6 stays on 60 and 0.7 strikes 61. Coming down from 62, 1.4 is 0.6 away and
    // stays, while 1.3 is 0.7 away and drops to 61. Without this margin a bend hovering around a
    // half step would keep striking new notes.
    const std::pair<double, int> path[] = {{0.6, 60}, {0.7, 61}, {1.6, 61}, {1.7, 62}, {2.0, 62},
                                           {1.4, 62}, {1.3, 61}, {0.0, 60}};
    for (const auto& [bend, key] : path)
    {
        rig.send(BendRig::bendTo(bend));
        EXPECT_EQ(rig.soundingKeys(), std::vector<int>{key}) << bend;
        // The wheel stays centred, otherwise the bend would count twice: in the new key and in its
        // pitch.
        EXPECT_EQ(rig.engine().channels[0].pitchWheel, 8192);
    }
}

TEST(SoundFontPlayerBends, FrettedMovesTheWheelInSemitonesWithoutNewAttacks)
{
    BendRig rig(2);
    rig.send(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100));
    // The switching points match glissando mode, but key 60 sounds on and the wheel jumps instead:
    // step 1 is 8875 and step 2 is 9557.
    for (const auto& [bend, step] : {std::pair{0.6, 0}, std::pair{0.7, 1}, std::pair{1.7, 2}, std::pair{1.3, 1}})
    {
        rig.send(BendRig::bendTo(bend));
        EXPECT_EQ(rig.soundingKeys(), std::vector<int>{60});
        EXPECT_EQ(rig.engine().channels[0].pitchWheel, 8192 + std::lround(step / 12.0 * 8192)) << bend;
    }
}

TEST(SoundFontPlayerBends, SmoothFollowsTheBendExactly)
{
    BendRig rig(0);
    rig.send(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100));
    rig.send(BendRig::bendTo(0.3));
    EXPECT_EQ(rig.engine().channels[0].pitchWheel, 8192 + std::lround(0.3 / 12.0 * 8192));
    // Key 60 is 6000 cents and the bend adds 30. The wheel value rounds to 8397, which is 30.03
    // cents, so rounding stays inside the tolerance.
    EXPECT_NEAR(rig.engine().voices[0].pitchInputTimecents, 6030.0, 0.2);
}

TEST(SoundFontPlayerBends, GlissandoNoteOffsReleaseTheKeysActuallyStruck)
{
    // A ninth held note displaces the first from the held slots; its note off must still
    // release the key it sounds on, and so must every re-struck note.
    BendRig rig(1);
    for (int k = 0; k < 9; ++k)
        rig.send(juce::MidiMessage::noteOn(1, 60 + k, (juce::uint8) 100));
    rig.send(BendRig::bendTo(1.0));
    EXPECT_EQ(rig.soundingKeys().size(), 9u);
    for (int k = 0; k < 9; ++k)
        rig.send(juce::MidiMessage::noteOff(1, 60 + k));
    EXPECT_TRUE(rig.soundingKeys().empty());
    rig.play(44100);
    EXPECT_EQ(rig.engine().activeVoiceCount(), 0);
}

TEST(SoundFontPlayerBends, RangeFollowsTheOutputModeUnlessManual)
{
    TempDir tmp;
    Rig rig;
    juce::String error;
    ASSERT_TRUE(rig.player.loadFile(tmp.write("s.sf2", sineFont().build()).getFullPathName(), error));
    rig.player.setPitchBendRange(24);
    rig.player.setPitchWheelModeBendRange(7, true);
    rig.play(256);
    EXPECT_EQ(rig.engine().channels[0].pitchRange, 7.0f);
    EXPECT_EQ(rig.engine().channels[1].pitchRange, 24.0f);
    rig.player.setBendAuto(false);
    rig.player.setBendRange(3);
    rig.play(256);
    EXPECT_EQ(rig.engine().channels[0].pitchRange, 3.0f);
    EXPECT_EQ(rig.engine().channels[15].pitchRange, 3.0f);
}

TEST(SoundFontPlayerPlay, PressureToVolumeAndControllers)
{
    TempDir tmp;
    Rig rig;
    juce::String error;
    ASSERT_TRUE(rig.player.loadFile(tmp.write("s.sf2", sineFont().build()).getFullPathName(), error));
    rig.player.setPressureToVolume(0.5f);
    // MIDI channels count from 1 and the engine's from 0, so channel 2 is channels[1]. At an
    // amount of 0.5, zero pressure leaves half the gain, about -6 dB.
    rig.send(juce::MidiMessage::channelPressureChange(2, 0));
    EXPECT_NEAR(rig.engine().channels[1].gainDb, 20 * std::log10(0.5f), 1e-4f);
    rig.send(juce::MidiMessage::controllerEvent(2, 7, 64));
    // Volume acts as the square of the controller value and multiplies with the pressure gain:
    // 0.504 squared times 0.5 is 0.127, about -17.9 dB.
    const float v = 64 / 127.0f;
    EXPECT_NEAR(rig.engine().channels[1].gainDb, 20 * std::log10(0.5f * v * v), 1e-4f);

    // Sustain pedal through the player, then all notes off.
    rig.send(juce::MidiMessage::noteOn(3, 60, (juce::uint8) 100));
    rig.send(juce::MidiMessage::controllerEvent(3, 64, 127));
    rig.send(juce::MidiMessage::noteOff(3, 60));
    EXPECT_EQ(rig.soundingKeys(), std::vector<int>{60});
    rig.send(juce::MidiMessage::controllerEvent(3, 64, 0));
    EXPECT_TRUE(rig.soundingKeys().empty());
}

TEST(SoundFontPlayerPlay, OutputLevelSmoothsAndClips)
{
    TempDir tmp;
    Rig rig;
    juce::String error;
    ASSERT_TRUE(rig.player.loadFile(tmp.write("s.sf2", sineFont().build()).getFullPathName(), error));
    rig.player.setLevel(12);
    std::vector<float> out = rig.play(44100, {{0, juce::MidiMessage::noteOn(1, 69, (juce::uint8) 127)},
                                              {0, juce::MidiMessage::noteOn(1, 70, (juce::uint8) 127)},
                                              {0, juce::MidiMessage::noteOn(1, 71, (juce::uint8) 127)}});
    double peak = 0;
    for (float x : out)
        peak = std::max(peak, static_cast<double>(std::abs(x)));
    // The lower bound is needed too, because a quiet output would stay under 1.0 without ever
    // coming near the limit.
    EXPECT_GT(peak, 0.8);
    EXPECT_LE(peak, 1.0);
}

TEST(SoundFontPlayerPlay, ResetForRenderSilencesAndRestoresChannels)
{
    TempDir tmp;
    Rig rig;
    juce::String error;
    ASSERT_TRUE(rig.player.loadFile(tmp.write("s.sf2", sineFont().build()).getFullPathName(), error));
    rig.play(512, {{0, juce::MidiMessage::noteOn(1, 69, (juce::uint8) 100)}, {0, juce::MidiMessage::controllerEvent(1, 7, 10)}});
    rig.player.resetForRender();
    EXPECT_EQ(rig.engine().activeVoiceCount(), 0);
    rig.play(256);
    // Controller 7 at 10 would put the channel at about -44 dB, so 0 dB shows that the reset undid
    // it.
    EXPECT_EQ(rig.engine().channels[0].gainDb, 0.0f);
}

}  // namespace
}  // namespace tq
