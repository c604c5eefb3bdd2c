/*
 * Feeds sines, impulses, steps and square waves to the filter and compares the output with
 * formulas computed here. The table of responses runs through one parameterised test, which
 * measures the gain of a settled sine and holds it against an analog prototype, and in some rows
 * against a fixed figure as well. The remaining tests look at what a gain curve can't show:
 * clamping, comb delays, drive, channel state, block processing and stability. Each builds its own
 * filters, so no state passes between tests, and all but the unprepared comb test call prepare()
 * first.
 */
#include "instruments/MultimodeFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace tq
{
namespace
{

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;

// Steady-state gain in dB of a sine through the filter (left channel).
double measuredGainDb(MultimodeFilter& f, double hz)
{
    // One second is rendered and only its second half measured, so the start-up transient has died
    // away. Half a second holds whole cycles of any even frequency, as those used here are, so no
    // partial cycle skews the sums.
    const int total = 48000;
    const int window = 24000;
    double in2 = 0.0, out2 = 0.0;
    for (int n = 0; n < total; ++n)
    {
        const float x = static_cast<float>(0.25 * std::sin(2.0 * pi * hz * n / rate));
        const float y = f.processSample(x, 0);
        if (n >= total - window)
        {
            in2 += double(x) * x;
            out2 += double(y) * y;
        }
    }
    // The sums are energies, hence 10 and not 20. Phase shift and input level drop out of the
    // ratio.
    return 10.0 * std::log10(out2 / in2);
}

// Gain of the bilinear-transformed analog prototype with damping k at digital frequency hz.
double analogGainDb(int type, double cutoff, double resonance, double hz)
{
    // Damping is the inverse of quality: resonance 0 gives k = 2 (quality 0.5), resonance 1 gives
    // k = 0.032 (quality about 31.5).
    const double k = 2.0 / std::pow(10.0, 1.8 * resonance);
    // The bilinear transform bends the frequency axis by tan(), so both frequencies are warped
    // before dividing. At the cutoff w is exactly 1, s * s is -1 and den(k) shrinks to k * s,
    // which makes the low-pass gain 1 / k.
    const double w = std::tan(pi * hz / rate) / std::tan(pi * cutoff / rate);
    const std::complex<double> s(0.0, w);
    auto den = [&](double d) { return s * s + d * s + 1.0; };
    std::complex<double> h;
    switch (type)
    {
        case 0: h = 1.0 / den(k); break;
        // Resonance acts on one of the two stages only. The other keeps damping 2, as in case 5,
        // while case 6 uses k in both.
        case 1: h = (1.0 / den(2.0)) * (1.0 / den(k)); break;
        case 2: h = s * s / den(k); break;
        case 3: h = k * s / den(k); break;
        // The numerator is zero at the cutoff and the result there is minus infinity, so the table
        // tests this type off centre and the centre has a test of its own.
        case 4: h = (s * s + 1.0) / den(k); break;
        case 5: h = (s * s / den(2.0)) * (s * s / den(k)); break;
        case 6: h = (k * s / den(k)) * (k * s / den(k)); break;
        // At the cutoff k * s / den(k) is 1, so the peak is 1 + 2.98 = 3.98, or 12 dB, whatever
        // the resonance.
        case 7: h = 1.0 + 2.98 * k * s / den(k); break;
        default: h = 1.0;
    }
    return 20.0 * std::log10(std::abs(h));
}

struct ResponseCase
{
    int type;
    double cutoff, resonance, hz;
    double expectedDb;  // NAN: compare with the analog prototype only
};

class FilterResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P(FilterResponse, MatchesPrototypeAtFrequency)
{
    const auto c = GetParam();
    MultimodeFilter f;
    f.prepare(rate);
    f.enabled = true;
    f.type = c.type;
    f.resonance = c.resonance;
    f.setCutoff(c.cutoff);
    const double got = measuredGainDb(f, c.hz);
    const double analog = analogGainDb(c.type, c.cutoff, c.resonance, c.hz);
    EXPECT_NEAR(got, analog, 0.25) << MultimodeFilter::typeLabel(c.type) << " at " << c.hz;
    // NAN differs from everything, itself included, so isnan() is needed to spot it.
    if (! std::isnan(c.expectedDb))
    {
        EXPECT_NEAR(got, c.expectedDb, 0.3) << MultimodeFilter::typeLabel(c.type) << " at " << c.hz;
    }
}

// The row with a formula is the gain 1 / k at resonance 0.5: 10^0.9 / 2 = 3.97, or about 12 dB.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterResponse,
    ::testing::Values(
        // Quality 0.5 at resonance 0: one stage is -6 dB at the cutoff, two are -12 dB.
        ResponseCase{ 0, 1000, 0.0, 1000, -6.02 },
        ResponseCase{ 0, 1000, 0.0, 100, -0.04 },
        ResponseCase{ 0, 1000, 0.0, 10000, NAN },
        ResponseCase{ 1, 1000, 0.0, 1000, -12.04 },
        ResponseCase{ 1, 1000, 0.0, 4000, NAN },
        ResponseCase{ 2, 1000, 0.0, 1000, -6.02 },
        ResponseCase{ 2, 1000, 0.0, 100, NAN },
        ResponseCase{ 3, 1000, 0.0, 1000, 0.0 },
        ResponseCase{ 3, 1000, 0.5, 1000, 0.0 },
        ResponseCase{ 3, 1000, 0.5, 2000, NAN },
        ResponseCase{ 4, 1000, 0.0, 3000, NAN },
        ResponseCase{ 5, 1000, 0.0, 1000, -12.04 },
        ResponseCase{ 5, 1000, 0.3, 300, NAN },
        ResponseCase{ 6, 2000, 0.0, 2000, 0.0 },
        ResponseCase{ 7, 1000, 0.0, 1000, 12.0 },
        ResponseCase{ 0, 1000, 0.5, 1000, 20.0 * std::log10(std::pow(10.0, 0.9) / 2.0) },
        ResponseCase{ 0, 5000, 1.0, 2500, NAN }));

TEST(MultimodeFilter, NotchRemovesItsCentre)
{
    MultimodeFilter f;
    f.prepare(rate);
    f.enabled = true;
    f.type = MultimodeFilter::notch;
    f.setCutoff(1000);
    EXPECT_LT(measuredGainDb(f, 1000), -40.0);
}

TEST(MultimodeFilter, CutoffIsClampedAndOnlyChangesMarkDirty)
{
    MultimodeFilter f;
    f.prepare(rate);
    f.setCutoff(5);
    EXPECT_EQ(f.getCutoff(), 20.0);
    f.setCutoff(30000);
    EXPECT_EQ(f.getCutoff(), 20000.0);

    f.enabled = true;
    // Processing a sample clears the mark left by the setters. Setting the value already in force
    // must then leave it clear.
    f.processSample(0.1f, 0);
    EXPECT_FALSE(f.isDirty());
    f.setCutoff(20000);
    EXPECT_FALSE(f.isDirty());
    f.setCutoff(1000);
    EXPECT_TRUE(f.isDirty());
}

TEST(MultimodeFilter, CombLinesAndDelays)
{
    MultimodeFilter f;
    f.prepare(rate);
    // The longest delay belongs to the lowest cutoff: 48000 / 20 = 2400 samples, which leaves 8 to
    // spare.
    EXPECT_EQ(f.getCombLineLength(), 2408);
    f.enabled = true;
    f.type = MultimodeFilter::combPlus;

    // At 20 Hz the first echo comes 2400 samples after the impulse.
    f.setCutoff(20);
    std::vector<float> out(2500);
    for (int n = 0; n < 2500; ++n)
        out[size_t(n)] = f.processSample(n == 0 ? 1.0f : 0.0f, 0);
    // Feedback with the resonance left at its default. The input is scaled by 1 - fb = 0.75, so
    // the first echo is 0.75 * 0.25 = 0.1875.
    const double fb = 0.25;
    EXPECT_NEAR(out[0], 1.0 - fb, 1e-6);
    // Silence on both sides of the echo shows that a whole-number delay isn't smeared over its
    // neighbours.
    EXPECT_NEAR(out[2399], 0.0, 1e-6);
    EXPECT_NEAR(out[2400], (1.0 - fb) * fb, 1e-6);
    EXPECT_NEAR(out[2401], 0.0, 1e-6);

    // At 20000 Hz the delay is 2.4 samples: the echo is split over samples 2 and 3.
    MultimodeFilter g;
    g.prepare(rate);
    g.enabled = true;
    g.type = MultimodeFilter::combMinus;
    g.setCutoff(20000);
    float y[4];
    for (int n = 0; n < 4; ++n)
        y[n] = g.processSample(n == 0 ? 1.0f : 0.0f, 1);
    // Linear interpolation gives the nearer sample 0.6 and the next 0.4, here -0.1125 and -0.075.
    // The sign comes from the minus comb.
    EXPECT_NEAR(y[2], (1.0 - fb) * -fb * 0.6, 1e-6);
    EXPECT_NEAR(y[3], (1.0 - fb) * -fb * 0.4, 1e-6);
}

TEST(MultimodeFilter, UnpreparedCombPassesInput)
{
    MultimodeFilter f;
    f.enabled = true;
    f.type = MultimodeFilter::combPlus;
    // Exactly the input, without even the 0.75 scaling a prepared comb applies.
    EXPECT_EQ(f.processSample(0.3f, 0), 0.3f);
    EXPECT_EQ(f.processSample(-0.7f, 1), -0.7f);
}

TEST(MultimodeFilter, DriveShapesAndUnknownTypesPassDrivenInput)
{
    for (int type : { 10, -1 })
    {
        MultimodeFilter f;
        f.prepare(rate);
        f.enabled = true;
        f.type = type;
        EXPECT_EQ(f.processSample(0.3f, 0), 0.3f);  // drive 0: exact bypass
        f.setDrive(1.0);
        // Full drive multiplies by 5 before tanh(), and dividing by tanh(5) maps an input of 1
        // back to 1.
        EXPECT_NEAR(f.processSample(0.3f, 0), std::tanh(1.5) / std::tanh(5.0), 1e-6);
        f.setDrive(0.5);
        const double k = 3.0;
        // Half drive has a factor of 3 and mixes shaped and dry signal equally: 0.5 * 0.72 + 0.5 *
        // 0.3 = 0.51.
        EXPECT_NEAR(f.processSample(0.3f, 0), std::tanh(0.3 * k) / std::tanh(k) * 0.5 + 0.5 * 0.3, 1e-6);
    }
}

TEST(MultimodeFilter, DisabledFilterReturnsInputAndChannelsAreIndependent)
{
    MultimodeFilter f;
    f.prepare(rate);
    f.type = MultimodeFilter::lowPass12;
    f.setCutoff(100);
    EXPECT_EQ(f.processSample(0.5f, 0), 0.5f);

    f.enabled = true;
    for (int n = 0; n < 100; ++n)
        f.processSample(1.0f, 0);
    // The right channel has seen nothing yet: its first output is that of a fresh filter.
    MultimodeFilter fresh;
    // The type is not set here, so the comparison also relies on the default filtering like
    // lowPass12.
    fresh.prepare(rate);
    fresh.enabled = true;
    fresh.setCutoff(100);
    EXPECT_EQ(f.processSample(1.0f, 1), fresh.processSample(1.0f, 0));
}

TEST(MultimodeFilter, BlockProcessingMatchesSampleProcessing)
{
    // Runs one step beyond the valid types at either end, so the fallback for unknown types is
    // compared too.
    for (int type = -1; type <= MultimodeFilter::numTypes; ++type)
        for (double drive : { 0.0, 0.6 })
        {
            MultimodeFilter a, b;
            for (auto* f : { &a, &b })
            {
                f->prepare(rate);
                f->enabled = true;
                f->type = type;
                f->resonance = 0.6;
                f->setCutoff(700);
                f->setDrive(drive);
            }
            std::vector<float> l(300), r(300);
            for (size_t n = 0; n < l.size(); ++n)
            {
                l[n] = float(std::sin(0.05 * double(n)));
                r[n] = float(std::cos(0.11 * double(n)));
            }
            // Copied first because processBlock() overwrites its buffers.
            auto l2 = l, r2 = r;
            a.processBlock(l.data(), r.data(), 300);
            for (size_t n = 0; n < l2.size(); ++n)
            {
                l2[n] = b.processSample(l2[n], 0);
                r2[n] = b.processSample(r2[n], 1);
            }
            for (size_t n = 0; n < l.size(); ++n)
            {
                // Equality is exact, so both paths must do the same float operations in the same
                // order; a rearranged block loop can fail here while sounding the same.
                ASSERT_EQ(l[n], l2[n]) << type << " " << drive << " " << n;
                ASSERT_EQ(r[n], r2[n]) << type << " " << drive << " " << n;
            }
        }
}

TEST(MultimodeFilter, StaysFiniteAtFullResonanceWithLoudInput)
{
    for (int type = 0; type < MultimodeFilter::numTypes; ++type)
    {
        MultimodeFilter f;
        f.prepare(rate);
        f.enabled = true;
        f.type = type;
        f.resonance = 1.0;
        f.setCutoff(8000);
        f.setDrive(0.7);
        for (int n = 0; n < 20000; ++n)
        {
            // A square wave of 48 samples up and 49 down, dealt to the two channels in turn.
            // isfinite() rejects both infinity and NaN.
            const float y = f.processSample(n % 97 < 48 ? 4.0f : -4.0f, n & 1);
            ASSERT_TRUE(std::isfinite(y)) << type;
        }
    }
}

}  // namespace
}  // namespace tq
