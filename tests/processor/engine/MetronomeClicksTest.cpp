/*
 * Checks the synthesized clicks sample by sample against a level envelope, and the embedded clicks
 * by length, rate and peak. The parameterized test builds both synth clicks at several sample
 * rates and derives their pitch from the number of sign changes. Separate tests cover buffer reuse
 * and the state after loadClickSounds().
 */
#include "processor/engine/MetronomeClicks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace tq;

// Lengths are in samples and follow 0.15 s in total, 3 ms fade-in and 30 ms fade-out: 48000 Hz
// gives 7200, 144 and 1440.
struct ClickCase
{
    double rate;
    int length, fadeIn, fadeOut;
};

class MetronomeClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P (MetronomeClickTest, LengthFadesPeakAndPitch)
{
    const auto c = GetParam();
    // A rate of zero or below must give the same click as 44100 Hz.
    const double rate = c.rate > 0.0 ? c.rate : 44100.0;
    MetronomeClicks clicks;
    clicks.buildSynthClicks (c.rate);

    for (const auto& [buffer, frequency] : { std::pair { &clicks.synthClickHigh, 659.26 }, std::pair { &clicks.synthClickLow, 440.0 } })
    {
        ASSERT_EQ (buffer->getNumChannels(), 1);
        ASSERT_EQ (buffer->getNumSamples(), c.length);
        const float* x = buffer->getReadPointer (0);

        float peak = 0.0f;
        int crossings = 0;
        for (int i = 0; i < c.length; ++i)
        {
            // The bound is linear in both fades: with a fade-in of 132 samples, sample 66 may
            // reach at most 0.275.
            const float bound = i < c.fadeIn ? 0.55f * static_cast<float> (i) / static_cast<float> (c.fadeIn)
                              : i > c.length - c.fadeOut ? 0.55f * static_cast<float> (c.length - i) / static_cast<float> (c.fadeOut)
                              : 0.55f;
            ASSERT_LE (std::abs (x[i]), bound + 1e-6f) << i;
            peak = std::max (peak, std::abs (x[i]));
            // A sine changes sign twice per cycle, so 440 Hz over 0.15 s gives about 132
            // crossings.
            if (i > 0 && (x[i - 1] < 0.0f) != (x[i] < 0.0f))
                ++crossings;
        }
        EXPECT_NEAR (peak, 0.55f, 0.002f);
        EXPECT_EQ (x[0], 0.0f);
        // the fades reach the full level where they end
        EXPECT_NEAR (std::abs (x[c.length - c.fadeOut]), 0.55f * std::abs (std::sin (juce::MathConstants<double>::twoPi * frequency * (c.length - c.fadeOut) / rate)), 1e-4);
        EXPECT_NEAR (crossings, 2.0 * frequency * c.length / rate, 2.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, MetronomeClickTest,
                          ::testing::Values (ClickCase { 44100.0, 6615, 132, 1323 },
                                             ClickCase { 48000.0, 7200, 144, 1440 },
                                             ClickCase { 0.0, 6615, 132, 1323 },
                                             ClickCase { -1.0, 6615, 132, 1323 }));

TEST (MetronomeClicks, BufferIsKeptWhenTheLengthStaysTheSame)
{
    juce::AudioBuffer<float> buffer;
    MetronomeClicks::buildClickSample (buffer, 440.0, 48000.0);
    const float* before = buffer.getReadPointer (0);
    // Only the frequency changes, so the length stays equal and the storage must not be
    // reallocated.
    MetronomeClicks::buildClickSample (buffer, 659.26, 48000.0);
    EXPECT_EQ (buffer.getReadPointer (0), before);
    MetronomeClicks::buildClickSample (buffer, 440.0, 96000.0);
    EXPECT_EQ (buffer.getNumSamples(), 14400);
}

TEST (MetronomeClicks, EmbeddedClicksDecode)
{
    MetronomeClicks clicks;
    clicks.loadClickSounds();
    // The synth clicks exist as well after loadClickSounds(), at their 44100 Hz length.
    EXPECT_EQ (clicks.synthClickHigh.getNumSamples(), 6615);
    EXPECT_EQ (clicks.wavClickRate, 44100.0);
    for (const auto* b : { &clicks.wavClickA, &clicks.wavClickB })
    {
        ASSERT_EQ (b->getNumChannels(), 1);
        EXPECT_EQ (b->getNumSamples(), (9216 - 44) / 2);
        const auto range = b->findMinMax (0, 0, b->getNumSamples());
        EXPECT_GT (range.getEnd(), 0.3f);
        EXPECT_LE (range.getEnd(), 1.0f);
    }
}

} // namespace
