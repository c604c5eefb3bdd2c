// Renders the same short MIDI file with the same SoundFont through the player and through the
// reference command-line synthesizer (FluidSynth), then compares the pitch of the note and its
// level envelope (not the samples).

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

// Must agree with the "-r" argument in renderReference, or the pitches and times of the two
// renderings no longer compare.
constexpr double rate = 44100.0;
// Keep these multiples of 10: measure() turns them into indices of 10 ms windows by integer
// division.
constexpr int noteOnMs = 100, noteOffMs = 1100, endMs = 2000;

struct RefCase
{
    const char* name;
    const char* font;
    int program;
    int note;
};

juce::MidiFile makeMidi(const RefCase& c)
{
    // 1000 ticks a quarter at 60 bpm: one tick is one millisecond.
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 0);
    track.addEvent(juce::MidiMessage::programChange(1, c.program), 0);
    track.addEvent(juce::MidiMessage::noteOn(1, c.note, (juce::uint8) 127), noteOnMs);
    track.addEvent(juce::MidiMessage::noteOff(1, c.note), noteOffMs);
    track.addEvent(juce::MidiMessage::endOfTrack(), endMs);
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote(1000);
    file.addTrack(track);
    return file;
}

// Returns the left channel, or an empty vector when the program can't be started, runs longer than
// two minutes or reports an error. Reverb and chorus are off so that the bare voices are compared.
std::vector<float> renderReference(const RefCase& c, const juce::File& midi, const juce::File& out)
{
    juce::ChildProcess proc;
    const juce::StringArray args{"fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "1",
                                 "-r", "44100", "-O", "float", "-E", "little", "-T", "raw",
                                 "-F", out.getFullPathName(), c.font, midi.getFullPathName()};
    if (!proc.start(args, 0) || !proc.waitForProcessToFinish(120000) || proc.getExitCode() != 0)
        return {};
    juce::MemoryBlock data;
    out.loadFileAsData(data);
    const auto* f = static_cast<const float*>(data.getData());
    // The raw file has no header, and a frame is two 4-byte floats, left then right, hence 8
    // bytes. Two seconds are 705600 bytes and give 88200 samples.
    std::vector<float> left(data.getSize() / 8);
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = f[2 * i];
    return left;
}

std::vector<float> renderOurs(const RefCase& c, const juce::MidiFile& file)
{
    SoundFontPlayer player;
    player.prepareToPlay(rate, 512);
    juce::String error;
    if (!player.loadFile(c.font, error))
        return {};
    const auto& presets = player.getFont()->presets;
    // setPresetIndex wants the position in the font's preset list, not the program number, so the
    // list is searched for bank 0 and the wanted program. With no match the index stays as loading
    // left it.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].bank == 0 && presets[i].preset == c.program)
            player.setPresetIndex(static_cast<int>(i));
    // Works on a copy because the conversion rewrites the timestamps in place. Afterwards they are
    // in seconds: the note on at 0.1 s becomes sample 4410, which is offset 314 in the block that
    // starts at 4096.
    juce::MidiFile timed = file;
    timed.convertTimestampTicksToSeconds();
    const auto* track = timed.getTrack(0);
    const int total = static_cast<int>(endMs * rate / 1000);
    std::vector<float> left;
    juce::AudioBuffer<float> buffer(2, 512);
    for (int start = 0; start < total; start += 512)
    {
        const int n = std::min(512, total - start);
        juce::MidiBuffer midi;
        for (const auto* e : *track)
        {
            const int at = static_cast<int>(std::lround(e->message.getTimeStamp() * rate));
            // The range includes its start and excludes its end, so an event on a block border
            // lands in exactly one block. Meta events such as the tempo have done their work in
            // the conversion.
            if (at >= start && at < start + n && !e->message.isMetaEvent())
                midi.addEvent(e->message, at - start);
        }
        buffer.setSize(2, n, false, false, true);
        player.renderBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
    }
    return left;
}

struct Envelope
{
    double attackMs = 0;        // note on to -3 dB of the peak
    double at500 = 0;           // dB relative to the peak, 500 ms after note on
    double atOff = 0;           // just before note off
    double releaseMs = 0;       // note off to -40 dB below the level at note off
};

Envelope measure(const std::vector<float>& x)
{
    const int w = static_cast<int>(rate / 100);  // 10 ms windows
    const auto rms = test::rmsContour(x, w);
    double peak = 0;
    for (double v : rms)
        peak = std::max(peak, v);
    // Levels are relative to the rendering's own peak, so a difference in overall gain drops out.
    // Indices past the end read the last window, which requires at least one window; the test
    // checks the length before measuring.
    auto db = [&](std::size_t i) { return test::toDb(rms[std::min(i, rms.size() - 1)] / peak); };
    Envelope e;
    const std::size_t on = noteOnMs / 10, off = noteOffMs / 10;
    for (std::size_t i = on; i < rms.size(); ++i)
        if (db(i) > -3.0)
        {
            e.attackMs = (i - on) * 10.0;
            break;
        }
    e.at500 = db(on + 50);
    e.atOff = db(off - 1);
    // Stays -1 if the level never falls 40 dB below the one at note off. With atOff at -6 dB, the
    // first window under -46 dB ends the search.
    e.releaseMs = -1;
    for (std::size_t i = off; i < rms.size(); ++i)
        if (db(i) < e.atOff - 40.0)
        {
            e.releaseMs = (i - off) * 10.0;
            break;
        }
    return e;
}

class FluidSynthReference : public ::testing::TestWithParam<RefCase>
{
};

TEST_P(FluidSynthReference, PitchAndLevelEnvelopeMatch)
{
    const auto& c = GetParam();
    if (!juce::File(c.font).existsAsFile() || !juce::File("/usr/bin/fluidsynth").existsAsFile())
        GTEST_SKIP() << "fluidsynth and the Debian SoundFonts come with scripts/setup.sh";
    const auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("tq_ref_" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    dir.createDirectory();
    const auto midiFile = dir.getChildFile("ref.mid");
    const auto midi = makeMidi(c);
    {
        // The inner scope closes the stream, so the file is complete on disk before the other
        // program reads it.
        juce::FileOutputStream os(midiFile);
        ASSERT_TRUE(midi.writeTo(os));
    }
    const auto theirs = renderReference(c, midiFile, dir.getChildFile("ref.raw"));
    const auto ours = renderOurs(c, midi);
    // Cleaning up comes before the length checks, since a failed ASSERT leaves the function at
    // once.
    dir.deleteRecursively();
    ASSERT_GT(theirs.size(), static_cast<std::size_t>(rate));
    ASSERT_GT(ours.size(), static_cast<std::size_t>(rate));

    // Starts 200 ms after note on, at sample 13230. The 8192 samples end near 486 ms, long before
    // note off at 1100 ms.
    const int from = static_cast<int>((noteOnMs + 200) * rate / 1000);
    const double hzOurs = test::estimateHz(ours.data() + from, 8192, rate);
    const double hzTheirs = test::estimateHz(theirs.data() + from, 8192, rate);
    const double expectedHz = 440.0 * std::pow(2.0, (c.note - 69) / 12.0);
    const Envelope eo = measure(ours), et = measure(theirs);
    std::printf("[reference] %-14s pitch ours %.2f Hz, fluidsynth %.2f Hz (%+.1f cents; equal temperament %.2f Hz)\n"
                "[reference] %-14s attack ms %.0f/%.0f, level at 500 ms %.1f/%.1f dB, before note off %.1f/%.1f dB,"
                " release to -40 dB %.0f/%.0f ms (ours/fluidsynth)\n",
                c.name, hzOurs, hzTheirs, test::cents(hzOurs, hzTheirs), expectedHz, c.name, eo.attackMs, et.attackMs,
                eo.at500, et.at500, eo.atOff, et.atOff, eo.releaseMs, et.releaseMs);

    EXPECT_NEAR(test::cents(hzOurs, hzTheirs), 0.0, 5.0);
    EXPECT_NEAR(eo.attackMs, et.attackMs, 40.0);  // tremolo presets wobble around the -3 dB mark
    EXPECT_NEAR(eo.at500, et.at500, 3.0);
    EXPECT_NEAR(eo.atOff, et.atOff, 3.0);
    // Long releases get a proportional tolerance: a reference of 400 ms allows 100 ms, one of 100
    // ms still allows 60.
    EXPECT_NEAR(eo.releaseMs, et.releaseMs, std::max(60.0, 0.25 * et.releaseMs));
}

INSTANTIATE_TEST_SUITE_P(DebianFonts, FluidSynthReference,
                         ::testing::Values(RefCase{"TimPiano60", "/usr/share/sounds/sf2/TimGM6mb.sf2", 0, 60},
                                           RefCase{"TimViolin69", "/usr/share/sounds/sf2/TimGM6mb.sf2", 40, 69},
                                           RefCase{"TimOrgan57", "/usr/share/sounds/sf2/TimGM6mb.sf2", 19, 57},
                                           RefCase{"FluidFlute72", "/usr/share/sounds/sf2/FluidR3_GM.sf2", 73, 72}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tq
