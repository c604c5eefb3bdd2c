/*
 * Checks the voice analyser's framing, lag bounds, levels and vowel template slots against values
 * that can be worked out by hand. Most tests set public tuning fields, then call analyse(), which
 * runs prepare() and pushes the whole signal, so those fields have to survive prepare(). A frame
 * spans 1024 samples and starts one hop after the previous one, so signal length fixes the frame
 * count. The allocation test feeds single samples instead, and the template test pushes no audio
 * at all.
 */
#include "voice/engine/VoiceAnalyser.h"

#include "support/AllocationCounter.h"
#include "voice/VoiceSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tq
{
namespace
{

using namespace testvoice;
using Frame = PitchTracker::Frame;

std::vector<float> sine(double rate, double hz, int n, float level = 0.3f)
{
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = level * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    return s;
}

// The hop requested from prepare() and the one in effect afterwards. The last two suite values pin
// the limits: 2000 comes down to 1024 and 10 goes up to 64.
struct HopCase
{
    int asked, used;
};

class VoiceAnalyserFraming : public ::testing::TestWithParam<HopCase>
{
};

TEST_P(VoiceAnalyserFraming, FirstFrameWithThe1024thSampleThenEveryHop)
{
    VoiceAnalyser a;
    a.prepare(44100.0, GetParam().asked);
    EXPECT_EQ(a.getHop(), GetParam().used);
    std::vector<Frame> frames;
    const std::vector<float> s(1023, 0.1f);
    a.pushSamples(s.data(), 1023, frames);
    EXPECT_TRUE(frames.empty());
    const float one = 0.1f;
    a.pushSamples(&one, 1, frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].samplePos, 0);
    // Three hops of input complete exactly three more frames, at one, two and three hops. For a
    // hop of 128 that is 384 samples and positions 128, 256 and 384.
    const std::vector<float> more(static_cast<size_t>(3 * GetParam().used), 0.1f);
    a.pushSamples(more.data(), static_cast<int>(more.size()), frames);
    ASSERT_EQ(frames.size(), 4u);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(frames[static_cast<size_t>(i)].samplePos, static_cast<std::int64_t>(i) * GetParam().used);
}

INSTANTIATE_TEST_SUITE_P(Hops, VoiceAnalyserFraming,
                         ::testing::Values(HopCase { 256, 256 }, HopCase { 128, 128 }, HopCase { 2000, 1024 }, HopCase { 10, 64 }));

TEST(VoiceAnalyser, PrepareRestartsTheFeed)
{
    VoiceAnalyser a;
    const auto s = sine(48000.0, 220.0, 3000);
    auto frames = analyse(a, s, 48000.0);
    ASSERT_FALSE(frames.empty());
    // The first run leaves 184 samples beyond its last hop. Had prepare() kept the old window,
    // these 1024 zeros would complete several frames at later positions, not a single one at 0.
    frames = analyse(a, std::vector<float>(1024, 0.0f), 48000.0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].samplePos, 0);
}

TEST(VoiceAnalyser, LagBoundsFollowTheRate)
{
    struct Case
    {
        double rate;
        int minLag, maxLag;
    };
    // The expected bounds fit rate / 1000 and rate / 70, with the long lag capped at 512: 22050 /
    // 70 gives 315, while 48000 / 70 would be 685. At 1500 Hz the short lag is 2.
    for (const Case c : { Case { 44100.0, 44, 512 }, Case { 48000.0, 48, 512 }, Case { 22050.0, 22, 315 }, Case { 8000.0, 8, 114 },
                          Case { 1500.0, 2, 21 } })
    {
        VoiceAnalyser a;
        a.prepare(c.rate, 256);
        EXPECT_EQ(a.getMinLag(), c.minLag) << c.rate;
        EXPECT_EQ(a.getMaxLag(), c.maxLag) << c.rate;
        // Every rate analyses: a tone with its period halfway between the bounds is found.
        const double hz = c.rate / ((c.minLag + c.maxLag) / 2.0 + 0.3);
        const auto frames = analyse(a, sine(c.rate, hz, 4096), c.rate);
        // (4096 - 1024) / 256 + 1 = 13 frames. The extra 0.3 in the period demands a lag finer
        // than whole samples: at 8000 Hz the period is 61.3, and answering 61 would be about 0.085
        // semitones off, over the tolerance.
        ASSERT_EQ(frames.size(), 13u);
        EXPECT_NEAR(frames.back().pitch, hzToMidi(hz), 0.05) << c.rate;
    }
}

TEST(VoiceAnalyser, SilenceKeepsEveryDefault)
{
    VoiceAnalyser a;
    a.levelWindow = 100;
    a.lateShapeEnabled = true;
    const auto frames = analyse(a, std::vector<float>(4096, 0.0f), 44100.0);
    ASSERT_EQ(frames.size(), 13u);
    for (const auto& f : frames)
    {
        EXPECT_EQ(f.rms, 0.0f);
        EXPECT_EQ(f.pitch, 0.0f);
        EXPECT_EQ(f.clarity, 0.0f);
        EXPECT_EQ(f.jaw, -1.0f);
        EXPECT_EQ(f.tongue, -1.0f);
        EXPECT_EQ(f.reso, -1.0f);
        EXPECT_EQ(f.f1Hz, -1.0f);
        EXPECT_EQ(f.f2Hz, -1.0f);
        EXPECT_EQ(f.vowel, -1);
        EXPECT_EQ(f.lateCentroid, 0.5f);
        EXPECT_FALSE(f.shapeValid);
        // With all samples equal the peak stays at the oldest sample of the level window, counted
        // from the frame's start: 924 here.
        EXPECT_EQ(f.peakIndex, 1024 - 100);
    }
    EXPECT_GE(a.getUnpitchedRun(), 13);
}

TEST(VoiceAnalyser, NonFiniteSamplesCountAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto s = sine(44100.0, 220.0, 6000);
    auto broken = s;
    for (size_t i = 3000; i < 3200; ++i)
        broken[i] = (i % 2) ? nan : -inf;
    auto zeroed = s;
    std::fill(zeroed.begin() + 3000, zeroed.begin() + 3200, 0.0f);
    VoiceAnalyser a, b;
    const auto fa = analyse(a, broken, 44100.0), fb = analyse(b, zeroed, 44100.0);
    ASSERT_EQ(fa.size(), fb.size());
    for (size_t i = 0; i < fa.size(); ++i)
    {
        // Comparing bytes is stricter than comparing fields, but it would also accept the same NaN
        // on both sides, hence the separate finite check.
        EXPECT_EQ(std::memcmp(&fa[i], &fb[i], sizeof(Frame)), 0) << "frame " << i;
        EXPECT_TRUE(std::isfinite(fa[i].rms) && std::isfinite(fa[i].pitch) && std::isfinite(fa[i].brightness));
    }
}

struct LevelCase
{
    int levelWindow;
    int measured;
};

TEST(VoiceAnalyser, LevelWindowIsClamped)
{
    for (const LevelCase c : { LevelCase { 10, 16 }, LevelCase { 5000, 1024 }, LevelCase { 300, 300 } })
    {
        // The newest `measured` samples are 0.5, the ones before 0.1: rms and peak show the span.
        VoiceAnalyser a;
        a.levelWindow = c.levelWindow;
        std::vector<float> s(1024, 0.1f);
        std::fill(s.end() - c.measured, s.end(), 0.5f);
        // The largest magnitude sits on the oldest measured sample, and is negative to show that
        // peak is an absolute value. A window one sample too short would miss it and report 0.5; a
        // longer one would pull 0.1 samples into the rms.
        s[static_cast<size_t>(1024 - c.measured)] = -0.6f;
        const auto frames = analyse(a, s, 44100.0);
        ASSERT_EQ(frames.size(), 1u);
        const double expected = std::sqrt(((c.measured - 1) * 0.25 + 0.36) / c.measured);
        EXPECT_NEAR(frames[0].rms, expected, 1e-5) << c.levelWindow;
        EXPECT_FLOAT_EQ(frames[0].peak, 0.6f);
        EXPECT_EQ(frames[0].peakIndex, 1024 - c.measured);
    }
}

struct ClipCase
{
    float threshold, level, clip;
};

TEST(VoiceAnalyser, ClipAmountOverTheClampedThreshold)
{
    // Clip is (level - threshold) / (1 - threshold), held to 0..1: 0.15 / 0.3 = 0.5 in the first
    // case. The next two reach 0.5 only if the threshold is clamped to 0.02 and 0.99.
    for (const ClipCase c : { ClipCase { 0.7f, 0.85f, 0.5f }, ClipCase { 0.0f, 0.51f, 0.5f },
                              ClipCase { 1.5f, 0.995f, 0.5f }, ClipCase { 0.7f, 0.6f, 0.0f }, ClipCase { 0.5f, 1.7f, 1.0f } })
    {
        VoiceAnalyser a;
        a.clipThreshold = c.threshold;
        std::vector<float> s(1024, c.level);
        for (size_t i = 0; i < s.size(); i += 2)
            s[i] = -c.level;
        const auto frames = analyse(a, s, 44100.0);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_NEAR(frames[0].clip, c.clip, 1e-4) << c.threshold << " " << c.level;
    }
}

TEST(VoiceAnalyser, HighSpectrumIsUnvoicedButStillPitchAnalysed)
{
    // A 7 kHz tone: noise share near 1, so no envelope fields; the pitch stage still runs.
    VoiceAnalyser a;
    const auto frames = analyse(a, sine(44100.0, 7000.0, 8192), 44100.0);
    ASSERT_FALSE(frames.empty());
    for (const auto& f : frames)
    {
        EXPECT_GE(f.noise, 0.5f);
        EXPECT_FALSE(f.shapeValid);
        EXPECT_EQ(f.f1Hz, -1.0f);
        EXPECT_EQ(f.reso, -1.0f);
    }
    // Only 29 frames were analysed, so 999 is no tally of them; it is what the run reads when no
    // frame was voiced.
    EXPECT_EQ(a.getVoicedRun(), 999);
}

TEST(VoiceAnalyser, BrightnessFollowsTheCentroid)
{
    struct Case
    {
        double hz;
        float brightness;
    };
    // Brightness is log(hz / 450) / log(1500 / 450) held to 0..1, so 300 Hz gives 0, 2000 Hz gives
    // 1 and 800 Hz about 0.48.
    for (const Case c : { Case { 300.0, 0.0f }, Case { 2000.0, 1.0f }, Case { 800.0, float(std::log(800.0 / 450.0) / std::log(1500.0 / 450.0)) } })
    {
        VoiceAnalyser a;
        const auto frames = analyse(a, sine(44100.0, c.hz, 4096), 44100.0);
        EXPECT_NEAR(frames.back().brightness, c.brightness, 0.03) << c.hz;
    }
}

TEST(VoiceAnalyser, FramesAllocateNothingAfterPrepare)
{
    VoiceAnalyser a;
    a.lateShapeEnabled = true;
    a.decimation = 4;
    VowelTemplateTable t;
    t.count = 1;
    t.shape[0][0] = 1.0f;
    a.setVowelTemplates(t);
    a.prepare(48000.0, 128);
    const auto voice = resonatorVowel(48000.0, 180.0, { { 700.0, 80.0 }, { 1200.0, 100.0 } }, 1.0);
    Frame f;
    int frames = 0;
    // The counter starts after the signal is built, and pushSample() fills one reused Frame, so no
    // growing vector of frames adds allocations of the test's own.
    test::AllocationCounter counter;
    for (float x : voice)
        frames += a.pushSample(x, f) ? 1 : 0;
    EXPECT_EQ(counter.count(), 0);
    // One second makes (48000 - 1024) / 128 + 1 = 368 frames, the last completed by the final
    // sample, so f holds that frame.
    EXPECT_GT(frames, 300);
    EXPECT_GT(f.pitch, 0.0f);
}

TEST(VoiceAnalyser, TemplatesFlipBetweenTwoSlots)
{
    VoiceAnalyser a;
    EXPECT_EQ(a.activeTemplateSlot(), -1);
    VowelTemplateTable t;
    t.count = 2;
    t.vowel[1] = 4;
    t.jaw[1] = 0.25f;
    a.setVowelTemplates(t);
    EXPECT_EQ(a.activeTemplateSlot(), 0);
    // Changing one value between calls shows that the active slot carries the new table. Non-empty
    // tables alternate 0, 1, 0; an empty one leaves no slot active, which reads as -1 with a count
    // of 0.
    t.jaw[1] = 0.75f;
    a.setVowelTemplates(t);
    EXPECT_EQ(a.activeTemplateSlot(), 1);
    EXPECT_EQ(a.vowelTemplates().count, 2);
    EXPECT_EQ(a.vowelTemplates().vowel[1], 4);
    EXPECT_EQ(a.vowelTemplates().jaw[1], 0.75f);
    a.setVowelTemplates(t);
    EXPECT_EQ(a.activeTemplateSlot(), 0);
    a.setVowelTemplates(VowelTemplateTable {});
    EXPECT_EQ(a.activeTemplateSlot(), -1);
    EXPECT_EQ(a.vowelTemplates().count, 0);
    t.count = 99;  // more than the table holds reads as a full table
    a.setVowelTemplates(t);
    EXPECT_EQ(a.vowelTemplates().count, VowelTemplateTable::kMaxTemplates);
}

}  // namespace
}  // namespace tq
