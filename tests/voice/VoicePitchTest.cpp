// Pitch, growl and punch of the voice analyser on signals made by sox and espeak-ng, scored
// beside aubiopitch.

#include "voice/engine/VoiceAnalyser.h"

#include "support/ScanAudio.h"
#include "voice/VoiceSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tq
{
namespace
{

using namespace testvoice;
using Frame = PitchTracker::Frame;

// Median pitch of the frames after the first `skip` and how many of them had a pitch.
struct PitchSummary
{
    double median = 0.0, worstCents = 0.0;
    int pitched = 0, total = 0;
};

PitchSummary summarise(const std::vector<Frame>& frames, double expectedMidi, size_t skip = 2)
{
    PitchSummary s;
    std::vector<double> p;
    for (size_t i = skip; i < frames.size(); ++i)
    {
        ++s.total;
        if (frames[i].pitch > 0.0f)
        {
            ++s.pitched;
            p.push_back(frames[i].pitch);
            s.worstCents = std::max(s.worstCents, std::abs(frames[i].pitch - expectedMidi) * 100.0);
        }
    }
    s.median = median(p);
    return s;
}

TEST(VoicePitch, SineAt220HzIsNote57)
{
    // Lag 200.45 after refinement at 44.1 kHz.
    test::TempFolder dir("tq-voicepitch-");
    VoiceAnalyser a;
    const auto frames = analyse(a, soxSignal(dir, 44100.0, { "synth", "0.5", "sine", "220", "vol", "0.5" }), 44100.0);
    ASSERT_GT(frames.size(), 10u);
    const auto s = summarise(frames, hzToMidi(220.0));
    EXPECT_EQ(s.pitched, s.total);
    EXPECT_NEAR(s.median, 57.0, 0.01);
    EXPECT_GT(frames.back().clarity, 0.99f);
    EXPECT_LT(frames.back().growl, 0.05f);
}

struct ToneCase
{
    const char* wave;
    double hz;
    double rate;
    int decimation;
};

class VoicePitchTones : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P(VoicePitchTones, WithinAFewCents)
{
    const auto c = GetParam();
    test::TempFolder dir("tq-voicepitch-");
    const auto signal = soxSignal(dir, c.rate, { "synth", "0.6", c.wave, juce::String(c.hz), "vol", "0.4" });
    ASSERT_GT(signal.size(), 20000u);
    VoiceAnalyser a;
    a.decimation = c.decimation;
    const auto frames = analyse(a, signal, c.rate);
    // The decimated path takes over once 1024 decimated samples are held.
    const size_t skip = c.decimation > 1 ? static_cast<size_t>(1024 * c.decimation / 256) : 2;
    const auto s = summarise(frames, hzToMidi(c.hz), skip);
    EXPECT_EQ(s.pitched, s.total);
    EXPECT_LT(s.worstCents, 5.0) << "median " << s.median;
}

std::vector<ToneCase> toneCases()
{
    std::vector<ToneCase> cases;
    for (const char* wave : { "sine", "sawtooth", "square" })
        for (double hz : { 98.0, 147.0, 220.0, 330.0, 523.25, 784.0 })
        {
            for (double rate : { 44100.0, 48000.0 })
                for (int d : { 1, 4 })
                    cases.push_back({ wave, hz, rate, d });
            // (a 96 kHz file's analysis: pairs averaged, then the low-pass)
            cases.push_back({ wave, hz, 96000.0, 8 });
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SingingRange, VoicePitchTones, ::testing::ValuesIn(toneCases()),
                         [](const auto& info) {
                             const auto& c = info.param;
                             return std::string(c.wave) + "_" + std::to_string(static_cast<int>(c.hz)) + "Hz_"
                                    + std::to_string(static_cast<int>(c.rate)) + "_d" + std::to_string(c.decimation);
                         });

struct LimitCase
{
    double hz;
    int decimation;
    bool pitched;
};

TEST(VoicePitch, LagBoundsLimitTheRange)
{
    // At 44.1 kHz the search covers about 86..1002 Hz, with decimation 4 about 70..1002 Hz; a tone
    // outside is never found at its own pitch (above, at most its period's double is).
    test::TempFolder dir("tq-voicepitch-");
    for (const LimitCase c : { LimitCase { 1150.0, 1, false }, LimitCase { 78.0, 1, false }, LimitCase { 78.0, 4, true },
                               LimitCase { 90.0, 1, true }, LimitCase { 960.0, 1, true } })
    {
        VoiceAnalyser a;
        a.decimation = c.decimation;
        const auto frames = analyse(a, soxSignal(dir, 44100.0, { "synth", "0.6", "sine", juce::String(c.hz) }), 44100.0);
        const auto s = summarise(frames, hzToMidi(c.hz), 20);
        ASSERT_GT(s.total, 0);
        if (c.pitched)
        {
            EXPECT_LT(s.worstCents, 5.0) << c.hz << " d" << c.decimation;
        }
        else
        {
            for (const auto& f : frames)
                EXPECT_GT(std::abs(f.pitch - hzToMidi(c.hz)), 0.5) << c.hz << " d" << c.decimation;
        }
    }
}

TEST(VoicePitch, SweepHasNoOctaveJumps)
{
    test::TempFolder dir("tq-voicepitch-");
    // Live, and decimated as a file's offline analysis runs.
    for (const auto& [rate, decimation] : { std::pair { 44100.0, 1 }, std::pair { 48000.0, 1 }, std::pair { 44100.0, 4 },
                                            std::pair { 48000.0, 4 }, std::pair { 96000.0, 8 } })
    {
        // Exponential sweep 110 -> 880 Hz over 4 s.
        const auto signal = soxSignal(dir, rate, { "synth", "4", "sawtooth", "110/880", "vol", "0.4" });
        VoiceAnalyser a;
        a.decimation = decimation;
        const auto frames = analyse(a, signal, rate);
        ASSERT_GT(frames.size(), 600u);
        int unpitched = 0;
        float previous = 0.0f;
        // The decimated path takes over once 1024 decimated samples are held.
        for (size_t i = decimation > 1 ? static_cast<size_t>(1024 * decimation / 256) : 1; i < frames.size(); ++i)
        {
            const auto& f = frames[i];
            if (f.pitch <= 0.0f)
            {
                ++unpitched;
                continue;
            }
            const double t = (static_cast<double>(f.samplePos) + 512.0) / rate;
            const double expected = hzToMidi(110.0) + 36.0 * t / 4.0;
            EXPECT_NEAR(f.pitch, expected, 0.5) << "t " << t << " d" << decimation;
            if (previous > 0.0f)
            {
                EXPECT_LT(std::abs(f.pitch - previous), 1.0f) << "t " << t << " d" << decimation;
            }
            previous = f.pitch;
        }
        EXPECT_LE(unpitched, 2);
    }
}

TEST(VoicePitch, NoiseIsUnpitched)
{
    test::TempFolder dir("tq-voicepitch-");
    // White noise has no clear period at all; the correlation of pink noise gives the odd weak
    // pitch, below the clarity a held note shows.
    for (const char* colour : { "whitenoise", "pinknoise" })
    {
        VoiceAnalyser a;
        const auto frames = analyse(a, soxSignal(dir, 44100.0, { "synth", "2", colour, "vol", "0.3" }), 44100.0);
        int clear = 0, pitched = 0;
        for (const auto& f : frames)
        {
            pitched += f.pitch > 0.0f ? 1 : 0;
            clear += f.clarity >= 0.9f ? 1 : 0;
        }
        EXPECT_LE(clear * 20, static_cast<int>(frames.size())) << colour << ": " << clear << " of " << frames.size();
        if (std::string(colour) == "whitenoise")
        {
            EXPECT_LE(pitched * 20, static_cast<int>(frames.size())) << pitched << " of " << frames.size();
        }
    }
    // After nine unpitched frames a tone starts fresh: its first frame is not continuous.
    VoiceAnalyser a;
    auto signal = soxSignal(dir, 44100.0, { "synth", "1", "whitenoise", "vol", "0.3" });
    const auto tone = soxSignal(dir, 44100.0, { "synth", "0.5", "sine", "300", "vol", "0.3" });
    signal.insert(signal.end(), tone.begin(), tone.end());
    const auto frames = analyse(a, signal, 44100.0);
    EXPECT_NEAR(frames.back().pitch, hzToMidi(300.0), 0.05);
}

// Frames of a file-style analysis (decimation `d`) whose pitch window lies wholly inside
// [from, to) seconds of the signal.
std::vector<double> pitchesWithin(const std::vector<Frame>& frames, double rate, double from, double to, int d = 4)
{
    std::vector<double> out;
    for (const auto& f : frames)
    {
        const double centre = VoiceAnalyser::pitchCentreOf(f.samplePos, d) / rate;
        if (centre - 0.043 >= from && centre + 0.043 < to)
            out.push_back(f.pitch);
    }
    return out;
}

TEST(VoicePitch, LegatoLeapsLeaveTheCommonPeriod)
{
    // A window holding both notes of a leap correlates best at their common period; once it holds
    // the new note alone the shorter period takes over, up or down, in three registers.
    test::TempFolder dir("tq-voicepitch-");
    struct Leap
    {
        double from, to;
    };
    // (at 48 kHz, and at 96 kHz as a file's analysis runs there)
    for (const auto& [rate, d] : { std::pair { 48000.0, 4 }, std::pair { 96000.0, 8 } })
        for (const auto& leap : { Leap { 65, 69 }, Leap { 62, 69 }, Leap { 65, 72 }, Leap { 45, 49 }, Leap { 52, 45 },
                                  Leap { 57, 69 }, Leap { 69, 57 }, Leap { 67, 70 }, Leap { 76, 67 } })
        {
            const auto signal = soxSignal(dir, rate, { "synth", "0.6", "sine", juce::String(test::midiToHz(leap.from), 3), "vol", "0.5", ":",
                                                       "synth", "0.8", "sine", juce::String(test::midiToHz(leap.to), 3), "vol", "0.5" });
            VoiceAnalyser a;
            a.decimation = d;
            const auto frames = analyse(a, signal, rate, 128);
            const auto after = pitchesWithin(frames, rate, 0.6, 1.4, d);
            ASSERT_GT(after.size(), 100u);
            int off = 0;
            for (double p : after)
                off += std::abs(p - leap.to) > 0.1 ? 1 : 0;
            EXPECT_EQ(off, 0) << leap.from << " -> " << leap.to << " at " << rate << ": median " << median(after);
        }
}

TEST(VoicePitch, ALegatoChangeOverTheLastNotesReleaseReadsTheNewNote)
{
    // An instrument's legato change: the last note rings on under the new one, fading over 0.4 s,
    // in a room's reverb. The 85 ms decimated window then holds both, and their common period (or
    // the new note's double) scores highest for tens of milliseconds; the newest samples hold the
    // new note.
    test::TempFolder dir("tq-voicepitch-");
    struct Change
    {
        double from, to;
    };
    for (const auto& c : { Change { 69, 65 }, Change { 57, 64 }, Change { 62, 71 }, Change { 64, 60 }, Change { 60, 64 },
                           Change { 67, 72 }, Change { 72, 69 } })
    {
        const auto hz = [](double midi) { return juce::String(test::midiToHz(midi), 3); };
        auto dry = soxSignal(dir, 48000.0, { "synth", "1.0", "square", hz(c.from), "vol", "0.3", "fade", "l", "0", "1.0", "0.4" });
        const auto next = soxSignal(dir, 48000.0, { "synth", "0.6", "sine", "100", "vol", "0", ":",
                                                    "synth", "0.8", "square", hz(c.to), "vol", "0.3" });
        dry.resize(next.size(), 0.0f);
        for (size_t i = 0; i < next.size(); ++i)
            dry[i] += next[i];
        const auto raw = dir.child("legato-" + juce::String(c.from) + "-" + juce::String(c.to) + ".f32");
        raw.replaceWithData(dry.data(), dry.size() * sizeof(float));
        const auto wet = dir.child("legato-" + juce::String(c.from) + "-" + juce::String(c.to) + "-wet.f32");
        test::runTool({ "sox", "-V1", "-t", "raw", "-r", "48000", "-e", "floating-point", "-b", "32", "-c", "1",
                        raw.getFullPathName(), "-t", "raw", "-e", "floating-point", "-b", "32", wet.getFullPathName(),
                        "reverb", "50" });
        const auto signal = readRawFloats(wet);
        VoiceAnalyser a;
        a.decimation = 4;
        const auto frames = analyse(a, signal, 48000.0, 128);
        const auto after = pitchesWithin(frames, 48000.0, 0.6, 1.4);
        ASSERT_GT(after.size(), 100u);
        int octaves = 0;
        for (double p : after)
            octaves += std::abs(p - c.to) >= 11.5 ? 1 : 0;
        EXPECT_EQ(octaves, 0) << c.from << " -> " << c.to << " of " << after.size() << ", median " << median(after);
    }
}

TEST(VoicePitch, SteadyStrongSecondHarmonicKeepsItsPeriod)
{
    // A tone whose half period correlates at about 0.95: a fresh start takes the whole period,
    // and continuous frames keep it (a double must reach the fresh-start threshold to win).
    const double rate = 48000.0, hz = test::midiToHz(57.0);
    std::vector<float> signal(static_cast<size_t>(rate));
    const double amps[] = { 0.15, 1.0, 0.1, 0.5 };
    for (size_t i = 0; i < signal.size(); ++i)
    {
        double v = 0.0;
        for (int h = 0; h < 4; ++h)
            v += amps[h] * std::sin(2.0 * juce::MathConstants<double>::pi * (h + 1) * hz * static_cast<double>(i) / rate);
        signal[i] = static_cast<float>(0.2 * v);
    }
    for (int d : { 1, 4 })
    {
        VoiceAnalyser a;
        a.decimation = d;
        const auto frames = analyse(a, signal, rate, 128);
        const auto s = summarise(frames, 57.0);
        EXPECT_EQ(s.pitched, s.total) << d;
        EXPECT_LT(s.worstCents, 5.0) << d << ": median " << s.median;
    }
}

// Pitch of espeak-ng vowels beside aubiopitch's yinfft on the same file.
TEST(VoicePitch, EspeakVowelsAgreeWithAubio)
{
    test::TempFolder dir("tq-voicepitch-");
    AubioComparison c;
    int made = 0;
    for (const char* vowel : { "[[i::::::]]", "[[A::::::]]", "[[u::::::]]", "[[e::::::]]", "[[o::::::]]" })
        for (int espeakPitch : { 10, 50, 90 })
        {
            const juce::File wav = espeakWav(dir, "v" + juce::String(made++) + "-" + juce::String(espeakPitch), vowel, espeakPitch);
            ASSERT_TRUE(wav.existsAsFile());
            const juce::File wav44 = soxResampled(dir, wav, 44100.0);
            VoiceAnalyser a;
            ASSERT_TRUE(c.addAgainst(analyse(a, soxConvert(dir, wav44, 44100.0), 44100.0), wav44, 44100.0));
        }
    ASSERT_GT(c.compared, 300);
    EXPECT_LT(median(c.differences), 0.15) << "semitones";
    EXPECT_LE(c.octaveErrors * 50, c.compared) << c.octaveErrors << " of " << c.compared;
}

TEST(VoicePitch, GrowlRisesWithASubharmonic)
{
    // A saw alone, and with a sine an octave below mixed in: the period doubles, and growl shows it.
    test::TempFolder dir("tq-voicepitch-");
    const auto clean = soxSignal(dir, 44100.0, { "synth", "1.5", "sawtooth", "220", "vol", "0.3" });
    const auto sub = soxSignal(dir, 44100.0, { "synth", "1.5", "sine", "110", "vol", "0.08" });
    auto rough = clean;
    for (size_t i = 0; i < rough.size() && i < sub.size(); ++i)
        rough[i] += sub[i];
    struct Case
    {
        bool subharmonic;
        int decimation;
    };
    for (const Case c : { Case { false, 1 }, Case { true, 1 }, Case { false, 4 }, Case { true, 4 } })
    {
        VoiceAnalyser a;
        a.decimation = c.decimation;
        const auto frames = analyse(a, c.subharmonic ? rough : clean, 44100.0);
        const auto& f = frames.back();
        ASSERT_GT(f.pitch, 0.0f);
        if (c.subharmonic)
        {
            EXPECT_GT(f.growl, 0.4f) << "d" << c.decimation << " pitch " << f.pitch;
        }
        else
        {
            EXPECT_LT(f.growl, 0.05f) << "d" << c.decimation << " pitch " << f.pitch;
        }
    }
}

TEST(VoicePitch, AClapDuringAHumPunchesOnce)
{
    // Onsets start only within the first 56 frames of a steady level: after a pause the hum
    // starts, and the clap comes 0.25 s in. The detector advances on pitched frames only, so
    // whether a clap is caught depends on where the frames fall; it never punches twice.
    test::TempFolder dir("tq-voicepitch-");
    const auto tone = soxSignal(dir, 44100.0, { "synth", "1", "sawtooth", "150", "vol", "0.15" });
    int caught = 0;
    for (int offset : { 0, 64, 128, 192 })
    {
        std::vector<float> hum(8820, 0.0f);
        hum.insert(hum.end(), tone.begin(), tone.end());
        std::mt19937 rng(5);
        std::normal_distribution<float> noise(0.0f, 0.4f);
        const size_t at = 8820 + 11025 + static_cast<size_t>(offset);
        for (size_t i = 0; i < 660; ++i)  // 15 ms of decaying noise
            hum[at + i] += noise(rng) * std::exp(-static_cast<float>(i) / 200.0f);
        VoiceAnalyser a;
        const auto frames = analyse(a, hum, 44100.0);
        int punches = 0;
        for (const auto& f : frames)
            if (f.punch > 0.0f)
            {
                ++punches;
                EXPECT_GT(f.samplePos + 1024, static_cast<std::int64_t>(at));
                EXPECT_LT(f.samplePos, static_cast<std::int64_t>(at + 8 * 256));
                EXPECT_GT(f.punch, 0.3f);
                EXPECT_GT(f.punchCentroidHz, 1000.0f);
            }
        EXPECT_LE(punches, 1) << offset;
        caught += punches;
    }
    EXPECT_GE(caught, 2);
    // A steady hum with no clap never punches.
    VoiceAnalyser a;
    std::vector<float> hum(8820, 0.0f);
    hum.insert(hum.end(), tone.begin(), tone.end());
    for (const auto& f : analyse(a, hum, 44100.0))
        EXPECT_EQ(f.punch, 0.0f);
}

}  // namespace
}  // namespace tq

