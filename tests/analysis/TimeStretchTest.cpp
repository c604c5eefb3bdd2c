// The tempo stretch: output length of the ratio, pitch kept (beside aubiopitch), the plain copy
// for inputs it leaves alone, and cancelling.

#include "analysis/TimeStretch.h"

#include "support/ScanAudio.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (TimeStretch, KeepsThePitchAtTheRatiosLength)
{
    test::TempFolder dir ("tq-wsola-");
    const double rate = 44100.0;
    const auto input = test::sineSamples (330.0, rate, 88200);
    const auto in = dir.child ("in.wav");
    ASSERT_TRUE (test::writeScanWav (in, rate, { input }));
    // The input is measured by the same tool as the outputs, so a bias of that tool cancels out.
    // The second check below compares with the true pitch of 330 Hz, about 64.02.
    const double inputPitch = test::medianOf (test::aubioPitches (in));

    for (const double ratio : { 140.0 / 120.0, 0.75, 1.6 })
    {
        const auto out = timeStretchWsola (input, ratio, nullptr);
        // The ratio is output over input length: 0.75 makes 66150 samples out of 88200, and 1.6
        // makes 141120.
        ASSERT_EQ (out.size(), static_cast<size_t> (std::llround (input.size() * ratio))) << ratio;
        const auto file = dir.child ("out-" + juce::String (ratio, 3) + ".wav");
        ASSERT_TRUE (test::writeScanWav (file, rate, { out }));
        const double pitch = test::medianOf (test::aubioPitches (file));
        EXPECT_NEAR (pitch, inputPitch, 0.2) << ratio;
        EXPECT_NEAR (pitch, 12.0 * std::log2 (330.0 / 440.0) + 69.0, 0.2) << ratio;

        // steady level in the middle: no dropouts where frames join
        float low = 1.0f;
        // Windows of 512 samples overlap by half and hold nearly four periods of the tone, so each
        // should reach its full peak. The lowest peak shows a gap anywhere but in the 4096 samples
        // left out at either end.
        for (size_t i = 4096; i + 4096 < out.size(); i += 256)
        {
            float peak = 0.0f;
            for (size_t j = i; j < i + 512; ++j)
                peak = std::max (peak, std::abs (out[j]));
            low = std::min (low, peak);
        }
        EXPECT_GT (low, 0.4f) << ratio;
    }
}

TEST (TimeStretch, LeavesInputsOutsideItsRangeAlone)
{
    struct Case { int n; double ratio; };
    // One input is a sample short of 8192, two ratios lie beyond either end of the range, and the
    // last would give 20000 * 0.1 = 2000 samples.
    const Case cases[] = { { 8191, 2.0 }, { 20000, 0.05 }, { 20000, 20.5 }, { 20000, 0.1 } };  // last: output < 2048
    for (const auto& c : cases)
    {
        const auto input = test::sineSamples (440.0, 44100.0, c.n);
        EXPECT_EQ (timeStretchWsola (input, c.ratio, nullptr), input) << c.n << " " << c.ratio;
    }
}

TEST (TimeStretch, ACancelledStretchGivesNothing)
{
    const auto input = test::sineSamples (440.0, 44100.0, 441000);
    const std::atomic<bool> cancel { true };
    // Empty tells a cancel apart from an input left alone, which comes back as an equal copy.
    EXPECT_TRUE (timeStretchWsola (input, 1.5, &cancel).empty());
}

} // namespace
} // namespace tq
