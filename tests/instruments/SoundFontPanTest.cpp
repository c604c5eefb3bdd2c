// Controller 10 through the SoundFont player on presets of the Debian fonts: hard left and hard
// right mirror each other whatever the preset's own zone pan, and the centre keeps the preset's
// balance as the reference synthesizer (FluidSynth) renders it.

#include "instruments/soundfont/SoundFontPlayer.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdio>

namespace tq
{
namespace
{

constexpr double rate = 44100.0;
constexpr int block = 512;
constexpr double hardDb = 40.0;  // a side this far under the other counts as silent

struct Balance
{
    // Also the result when a font fails to load or the reference does not run; -200 dB then fails
    // the -80 dB checks instead of passing as a perfect balance.
    double leftDb = -200, rightDb = -200;
    // Positive when the left side is louder, in dB.
    double leftOverRight() const { return leftDb - rightDb; }
};

double rmsDb(const float* x, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    // The floor of 1e-20 turns silence into -200 dB instead of minus infinity, and the divisor of
    // at least 1 lets an empty range give the same.
    return 10.0 * std::log10(std::max(sum / std::max(n, 1), 1e-20));
}

// Key `note` held for 600 ms on channel 1 with controller 10 at `pan` before it; the levels of
// both sides from 100 to 600 ms.
Balance play(const char* font, int program, int note, int pan)
{
    SoundFontPlayer player;
    player.prepareToPlay(rate, block);
    juce::String error;
    if (!player.loadFile(font, error))
        return {};
    const auto& presets = player.getFont()->presets;
    // Looks for the program in bank 0. The whole list is walked, so of several matches the last
    // one stays selected.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].bank == 0 && presets[i].preset == program)
            player.setPresetIndex(static_cast<int>(i));
    // 26460 frames in all, measured from frame 4410 on, which leaves out the attack.
    const int total = static_cast<int>(0.6 * rate), from = static_cast<int>(0.1 * rate);
    juce::AudioBuffer<float> all(2, total);
    juce::AudioBuffer<float> buffer(2, block);
    for (int start = 0; start < total; start += block)
    {
        // 51 full blocks cover 26112 frames, and the last one has 348.
        const int n = std::min(block, total - start);
        juce::MidiBuffer midi;
        if (start == 0)
        {
            // The pan goes in one sample before the note, so the note starts with the controller
            // already set.
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 10, pan), 0);
            midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(110)), 1);
        }
        // Shrinks the buffer for the short last block; the final argument keeps the memory already
        // allocated.
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        player.renderBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            all.copyFrom(c, start, buffer, c, 0, n);
    }
    return { rmsDb(all.getReadPointer(0, from), total - from), rmsDb(all.getReadPointer(1, from), total - from) };
}

// The same note through FluidSynth with controller 10 at 64 (reverb and chorus off).
Balance playReference(const char* font, int program, int note)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 0);  // a tick a millisecond
    track.addEvent(juce::MidiMessage::programChange(1, program), 0);
    track.addEvent(juce::MidiMessage::controllerEvent(1, 10, 64), 0);
    track.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(110)), 0);
    // At 700 ms, after the measured range ends at 600 ms, so the release never enters the level.
    track.addEvent(juce::MidiMessage::noteOff(1, note), 700);
    track.addEvent(juce::MidiMessage::endOfTrack(), 800);
    juce::MidiFile file;
    // 1000 ticks to a quarter note of 1,000,000 microseconds make one tick last 1 ms, so the event
    // times above are milliseconds.
    file.setTicksPerQuarterNote(1000);
    file.addTrack(track);
    // The random part of the name keeps test processes running at the same time out of each
    // other's files.
    const auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("tq_pan_" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    dir.createDirectory();
    const auto midi = dir.getChildFile("pan.mid"), raw = dir.getChildFile("pan.raw");
    {
        // The inner scope closes the stream, so the MIDI file is completely written before the
        // other process reads it.
        juce::FileOutputStream os(midi);
        file.writeTo(os);
    }
    juce::ChildProcess proc;
    // Renders straight to a file as raw interleaved 32-bit floats, without a shell or MIDI input,
    // at the same sample rate as the player.
    const juce::StringArray args{ "fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "1", "-r", "44100", "-O", "float",
                                  "-E", "little", "-T", "raw", "-F", raw.getFullPathName(), font, midi.getFullPathName() };
    Balance b;
    juce::MemoryBlock data;
    // Flag 0 captures none of the process's output, so no pipe can fill up and block it. After two
    // minutes, or on a failed start or read, the balance keeps its silent default.
    if (proc.start(args, 0) && proc.waitForProcessToFinish(120000) && raw.loadFileAsData(data))
    {
        const auto* f = static_cast<const float*>(data.getData());
        // Two floats of 4 bytes make one stereo frame.
        const int frames = static_cast<int>(data.getSize() / 8);
        // Same range as in play(), cut to the frames present. A file shorter than 100 ms leaves
        // both lists empty, which counts as silence.
        const int from = static_cast<int>(0.1 * rate), to = std::min(frames, static_cast<int>(0.6 * rate));
        std::vector<float> left, right;
        for (int i = from; i < to; ++i)
            left.push_back(f[2 * i]), right.push_back(f[2 * i + 1]);
        b = { rmsDb(left.data(), static_cast<int>(left.size())), rmsDb(right.data(), static_cast<int>(right.size())) };
    }
    dir.deleteRecursively();
    return b;
}

struct PanCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* font;
    int program;
    int note;
};

class SoundFontPan : public ::testing::TestWithParam<PanCase>
{
};

TEST_P(SoundFontPan, HardLeftAndHardRightMirrorAndTheCentreKeepsThePresetsBalance)
{
    const auto& c = GetParam();
    if (!juce::File(c.font).existsAsFile() || !juce::File("/usr/bin/fluidsynth").existsAsFile())
        GTEST_SKIP() << "fluidsynth and the Debian SoundFonts come with scripts/setup.sh";
    const Balance left = play(c.font, c.program, c.note, 0);
    const Balance centre = play(c.font, c.program, c.note, 64);
    const Balance right = play(c.font, c.program, c.note, 127);
    const Balance reference = playReference(c.font, c.program, c.note);
    std::printf("[pan] %-16s CC10 0: L %.1f R %.1f | 64: L %.1f R %.1f (fluidsynth %.1f / %.1f) | 127: L %.1f R %.1f dB\n",
                c.name, left.leftDb, left.rightDb, centre.leftDb, centre.rightDb, reference.leftDb, reference.rightDb,
                right.leftDb, right.rightDb);
    ASSERT_GT(reference.leftDb, -80.0) << "fluidsynth rendered the note";
    ASSERT_GT(centre.leftDb, -80.0) << "the preset sounds";

    // The right spread is negated so that both count how far the quiet side lies below the loud
    // one: L -60 and R -20 with hard right gives 40.
    const double leftSpread = left.leftOverRight(), rightSpread = -right.leftOverRight();
    // When both quiet sides are at least 40 dB down, their exact depth does not matter: 45 and 200
    // pass. If either is less, for example 25 against 28, the two must agree within 1 dB.
    if (leftSpread < hardDb || rightSpread < hardDb)
    {
        EXPECT_NEAR(leftSpread, rightSpread, 1.0) << "hard left and hard right do not mirror";
    }
    // The loud side of each hard pan is as loud as the other's.
    EXPECT_NEAR(left.leftDb, right.rightDb, 1.0);
    // Compares left-to-right differences rather than levels, so a different overall gain in the
    // two synthesizers has no effect.
    EXPECT_NEAR(centre.leftOverRight(), reference.leftOverRight(), 1.0) << "the centre is not the preset's balance";
}

INSTANTIATE_TEST_SUITE_P(
    DebianFonts, SoundFontPan,
    ::testing::Values(PanCase{ "TimPiano60", "/usr/share/sounds/sf2/TimGM6mb.sf2", 0, 60 },
                      PanCase{ "TimOrgan57", "/usr/share/sounds/sf2/TimGM6mb.sf2", 19, 57 },
                      PanCase{ "TimViolin69", "/usr/share/sounds/sf2/TimGM6mb.sf2", 40, 69 },
                      PanCase{ "TimTrumpet67", "/usr/share/sounds/sf2/TimGM6mb.sf2", 56, 67 },
                      PanCase{ "FluidPiano60", "/usr/share/sounds/sf2/FluidR3_GM.sf2", 0, 60 },
                      PanCase{ "FluidOrgan57", "/usr/share/sounds/sf2/FluidR3_GM.sf2", 19, 57 },
                      PanCase{ "FluidNylon52", "/usr/share/sounds/sf2/FluidR3_GM.sf2", 24, 52 },
                      PanCase{ "FluidFlute72", "/usr/share/sounds/sf2/FluidR3_GM.sf2", 73, 72 }),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tq
