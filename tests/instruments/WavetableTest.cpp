/*
 * Checks wavetables mostly through their spectrum: a frame goes through the FFT into harmonic
 * amplitudes, which are compared with what the waveform's formula predicts. Raw frames are read
 * for the ideal shape with its sharp edges, levels for normalisation and for the harmonic limit
 * that falls as the level number rises. The two parameterised suites take their numbers from the
 * case tables below them, so another shape or recipe needs just another row.
 */
#include "instruments/synth/Wavetable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace tq
{
namespace
{

constexpr int N = Wavetable::frameSize;
constexpr double pi = 3.14159265358979323846;

// Amplitude of every harmonic 0..N/2 of one 2048-sample frame.
std::vector<double> harmonics(const float* frame)
{
    std::vector<std::complex<double>> x(N);
    for (int n = 0; n < N; ++n)
        x[size_t(n)] = frame[n];
    fftInPlace(x, false);
    std::vector<double> a(N / 2 + 1);
    // The transform of a real signal splits a harmonic between bin h and its mirror image, hence
    // the factor 2; bins 0 and N / 2 have no mirror. A unit sine at harmonic 3 gives a magnitude
    // of 1024 in bin 3, and 2 * 1024 / 2048 = 1.
    for (int h = 0; h <= N / 2; ++h)
        a[size_t(h)] = (h == 0 || h == N / 2 ? 1.0 : 2.0) * std::abs(x[size_t(h)]) / N;
    return a;
}

double peakOf(const float* frame)
{
    double p = 0.0;
    for (int n = 0; n < N; ++n)
        p = std::max(p, double(std::abs(frame[n])));
    return p;
}

TEST(Wavetable, NewTableHasOneSilentFrameAndNoRaw)
{
    const Wavetable t;
    EXPECT_EQ(t.getNumFrames(), 1);
    EXPECT_TRUE(t.getRaw().empty());
    EXPECT_EQ(peakOf(t.getLevel(0, 0)), 0.0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.getLevel(0, 3)) % 32, 0u);
}

struct ShapeCase
{
    int index;
    const char* name;
    int sample;           // index into level 0
    double expected;      // value there (after normalisation)
    double rawAt;         // x of a raw spot check
    double rawExpected;
};

class BasicShapes : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(BasicShapes, SpotValuesAndBandLimits)
{
    const auto c = GetParam();
    const auto t = Wavetable::basicShape(c.index);
    EXPECT_EQ(t->getName(), c.name);
    EXPECT_NEAR(peakOf(t->getLevel(0, 0)), 1.0, 1e-6);
    // A negative sample index skips this check. Square and Pulse use it and are checked by their
    // raw value instead.
    if (c.sample >= 0)
    {
        EXPECT_NEAR(t->getLevel(0, 0)[c.sample], c.expected, 1e-3);
    }
    // Raw frames are indexed by phase: 0.25 * 2048 is sample 512, where the saw has risen to 0.5.
    EXPECT_NEAR(t->getRaw()[size_t(c.rawAt * N)], c.rawExpected, 1e-6);

    for (int L = 0; L < Wavetable::numLevels; ++L)
    {
        const auto a = harmonics(t->getLevel(0, L));
        EXPECT_NEAR(a[0], 0.0, 1e-5) << "DC in level " << L;
        // ASSERT ends the case at the first stray harmonic, so a badly filtered level does not
        // report hundreds of them.
        for (int h = Wavetable::harmonicsInLevel(L) + 1; h <= N / 2; ++h)
            ASSERT_NEAR(a[size_t(h)], 0.0, 1e-5) << c.name << " level " << L << " harmonic " << h;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BasicShapes,
                         ::testing::Values(ShapeCase{ 0, "Sine", 512, 1.0, 0.25, 1.0 },
                                           ShapeCase{ 1, "Saw", 0, 0.0, 0.25, 0.5 },
                                           ShapeCase{ 2, "Triangle", 512, 1.0, 0.5, 0.0 },
                                           ShapeCase{ 3, "Square", -1, 0.0, 0.75, -1.0 },
                                           ShapeCase{ 4, "Pulse", -1, 0.0, 0.5, -1.0 / 3.0 }));

TEST(Wavetable, SawLevelSevenHoldsHarmonicsOneAndTwo)
{
    const auto t = Wavetable::basicShape(1);
    const auto a = harmonics(t->getLevel(0, 7));
    // Harmonic 1 must be clearly present first, since the next line divides by it. A saw's
    // harmonics fall as 1 / h, so the second is half the first whatever the level's scaling.
    EXPECT_GT(a[1], 0.1);
    EXPECT_NEAR(a[2] / a[1], 0.5, 1e-4);
    EXPECT_NEAR(a[3], 0.0, 1e-6);
}

TEST(Wavetable, FromFramesIgnoresPartialFrameAndKeepsSilence)
{
    // 5000 samples are two frames of 2048 and 904 left over, which must be dropped. The sine
    // restarts with each frame and makes three cycles in it, so all its amplitude is in harmonic
    // 3.
    std::vector<float> samples(5000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(2.0 * pi * double(i % N) / N * 3.0));
    const auto t = Wavetable::fromFrames(samples.data(), samples.size(), "User");
    EXPECT_EQ(t->getNumFrames(), 2);
    EXPECT_EQ(t->getName(), "User");
    EXPECT_EQ(t->getRaw().size(), size_t(2 * N));
    const auto a = harmonics(t->getLevel(1, 0));
    EXPECT_NEAR(a[3], 1.0, 1e-4);

    // A constant frame is nothing but DC. With that removed no signal is left to normalise, and
    // the levels must be exactly zero.
    std::vector<float> dc(N, 0.5f);
    const auto silent = Wavetable::fromFrames(dc.data(), dc.size(), "DC");
    for (int L = 0; L < Wavetable::numLevels; ++L)
        EXPECT_EQ(peakOf(silent->getLevel(0, L)), 0.0);
}

TEST(Wavetable, LevelForIncrementKeepsHarmonicsBelowNyquist)
{
    // At an increment of 0.5 / h cycles per sample, harmonic h lands exactly on Nyquist. 0.5 / 256
    // still gets level 0 and the slightly larger 0.5 / 255 gets level 1, so reaching Nyquist is
    // allowed and passing it is not. At 0.2 the two harmonics of level 7 reach 0.4. Zero and
    // negative increments take level 0.
    struct C { double inc; int level; } cases[] = {
        { 0.0, 0 }, { -1.0, 0 }, { 0.5 / 256.0, 0 }, { 0.5 / 255.0, 1 }, { 0.5 / 128.0, 1 },
        { 0.5 / 64.0, 2 }, { 0.5 / 32.0, 3 }, { 0.5 / 16.0, 4 }, { 0.5 / 8.0, 5 }, { 0.5 / 4.0, 6 }, { 0.2, 7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Wavetable::levelForIncrement(c.inc), c.level) << c.inc;
}

TEST(Wavetable, CubicReadHitsSamplesAndClampsLevel)
{
    const auto t = Wavetable::basicShape(0);
    EXPECT_NEAR(t->sampleAt(0.25, 0), 1.0, 1e-6);
    // Levels are clamped to 0..7, so 42 must give the very value of level 7; the tolerance of 0
    // allows no difference.
    EXPECT_NEAR(t->sampleAt(0.25, 42), t->sampleAt(0.25, 7), 0.0);
    EXPECT_NEAR(t->sampleAt(0.1, -5), std::sin(2.0 * pi * 0.1), 1e-5);
    // The phase wraps, so 1.1 reads the same point as 0.1.
    EXPECT_NEAR(t->sampleAt(1.1, 0), std::sin(2.0 * pi * 0.1), 1e-5);
}

TEST(Wavetable, ShapeNames)
{
    EXPECT_EQ(oscShapeName(0), "Sine");
    EXPECT_EQ(oscShapeName(4), "Pulse");
    EXPECT_EQ(oscShapeName(7), "?");
    EXPECT_EQ(oscShapeName(-1), "?");
}

// Factory recipes: harmonic content of chosen frames (relative to harmonic 1).
struct FactoryCase
{
    int kind;
    const char* name;
    int frame;
    std::vector<std::pair<int, double>> ratios;  // harmonic, amplitude / amplitude of harmonic 1
};

class FactoryTables : public ::testing::TestWithParam<FactoryCase>
{
};

TEST_P(FactoryTables, RecipeSpotValues)
{
    const auto c = GetParam();
    const auto t = buildFactoryWavetable(c.kind);
    EXPECT_EQ(t->getName(), c.name);
    EXPECT_EQ(t->getNumFrames(), 64);

    // The peak is taken over all 64 frames together: one frame has to reach 1, the others may be
    // quieter.
    double peak = 0.0;
    for (int f = 0; f < 64; ++f)
        peak = std::max(peak, peakOf(t->getLevel(f, 0)));
    EXPECT_NEAR(peak, 1.0, 1e-6);

    const auto a = harmonics(t->getLevel(c.frame, 0));
    // The scale of a single frame is not known here, so amplitudes are compared relative to
    // harmonic 1.
    for (const auto& [h, r] : c.ratios)
        EXPECT_NEAR(a[size_t(h)] / a[1], r, 2e-3) << c.name << " frame " << c.frame << " h" << h;
    // Level 5 ends at harmonic 8, so harmonic 9 is the first that has to be gone.
    EXPECT_NEAR(harmonics(t->getLevel(c.frame, 5))[9], 0.0, 1e-6);
}

// The ratios follow from the shapes: 1 / h for a saw, the same without even harmonics for a
// square, and 1 / h² for a triangle, hence 1 / 9 at harmonic 3. Tilt goes from 1 / h² in frame 0
// to 1 / sqrt(h) in frame 63, where harmonic 4 has 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, FactoryTables,
    ::testing::Values(
        FactoryCase{ 0, "Shape Morph", 0, { { 2, 0.0 }, { 3, 0.0 } } },
        FactoryCase{ 0, "Shape Morph", 21, { { 2, 0.0 }, { 3, 1.0 / 9.0 } } },
        FactoryCase{ 1, "Pulse Width", 0, { { 2, 0.0 }, { 3, 1.0 / 3.0 } } },
        FactoryCase{ 2, "Harmonic Build", 0, { { 2, 0.0 } } },
        FactoryCase{ 2, "Harmonic Build", 63, { { 2, 0.5 }, { 200, 1.0 / 200.0 } } },
        FactoryCase{ 3, "Sync Sweep", 0, { { 2, 0.5 }, { 5, 0.2 } } },
        FactoryCase{ 8, "Odd to Even", 0, { { 2, 0.0 }, { 3, 1.0 / 3.0 } } },
        FactoryCase{ 8, "Odd to Even", 63, { { 2, 0.5 }, { 3, 0.0 }, { 4, 0.25 } } },
        FactoryCase{ 9, "Shape Steps", 63, { { 3, 1.0 / 3.0 }, { 2, 0.0 } } },
        FactoryCase{ 11, "Drawbars", 0, { { 2, 0.0 }, { 8, 0.0 } } },
        FactoryCase{ 11, "Drawbars", 63, { { 2, 1.0 }, { 3, 1.0 }, { 5, 0.0 }, { 6, 1.0 }, { 8, 1.0 } } },
        FactoryCase{ 13, "Soft Clip", 0, { { 2, 0.0 } } },
        FactoryCase{ 15, "Tilt", 0, { { 2, 0.25 }, { 4, 1.0 / 16.0 } } },
        FactoryCase{ 15, "Tilt", 63, { { 4, 0.5 } } },
        FactoryCase{ 17, "Rectify", 0, { { 2, 0.0 }, { 3, 0.0 } } }));

TEST(FactoryTables, VowelWeightsFollowTheFirstFormant)
{
    // Frame 0 is vowel 0: harmonic 7 (770 Hz) sits next to the 800 Hz formant.
    const auto t = buildFactoryWavetable(6);
    const auto a = harmonics(t->getLevel(0, 0));
    // Sums three resonance curves at the harmonic's frequency and divides by h. For h = 7 the
    // first term has z = (770 - 800) / 90 = -1 / 3 and so adds 1 / (1 + 1 / 9) = 0.9.
    auto expected = [](int h) {
        const double F[3] = { 800, 1150, 2900 }, w[3] = { 1, 0.6, 0.3 }, B[3] = { 90, 130, 170 };
        double s = 0;
        for (int k = 0; k < 3; ++k)
        {
            const double z = (110.0 * h - F[k]) / B[k];
            s += w[k] / (1 + z * z);
        }
        return s / h;
    };
    EXPECT_NEAR(a[7] / a[1], expected(7) / expected(1), 1e-3);
    EXPECT_NEAR(a[10] / a[1], expected(10) / expected(1), 1e-3);
}

TEST(FactoryTables, KindIsClampedAndShapeStepsKeepsIdealRawShapes)
{
    EXPECT_EQ(buildFactoryWavetable(25)->getName(), "Rectify");
    EXPECT_EQ(buildFactoryWavetable(-3)->getName(), "Shape Morph");

    // Raw frames lie one after another, so frame f starts at f * N. Frames 0, 16, 32 and 48 each
    // show another shape, read at a quarter or three quarters of the cycle.
    const auto t = buildFactoryWavetable(9);
    const auto& raw = t->getRaw();
    ASSERT_EQ(raw.size(), size_t(64 * N));
    EXPECT_NEAR(raw[512], 1.0, 1e-6);                           // sine
    EXPECT_NEAR(raw[size_t(16 * N + 512)], 1.0, 1e-6);          // triangle at x = 0.25
    EXPECT_NEAR(raw[size_t(32 * N + 512)], 0.5, 1e-6);          // saw at x = 0.25
    EXPECT_NEAR(raw[size_t(48 * N + 1536)], -1.0, 1e-6);        // square
}

// Relative RMS distance between a raw frame and a reference shape, after the best scaling.
double shapeDistance(const float* raw, double (*shape)(double x, double q), double q)
{
    double dot = 0, ref2 = 0;
    for (int n = 0; n < N; ++n)
    {
        const double r = shape(double(n) / N, q);
        dot += raw[n] * r;
        ref2 += r * r;
    }
    // This is the least squares factor: a raw frame twice as loud as the shape gives 2 and leaves
    // no error. Dividing by it again below makes the result independent of loudness.
    const double scale = dot / ref2;
    double err = 0;
    for (int n = 0; n < N; ++n)
    {
        const double e = raw[n] - scale * shape(double(n) / N, q);
        err += e * e;
    }
    return std::sqrt(err / (ref2 * scale * scale));
}

TEST(FactoryTables, BitStepsQuantisesFrameZeroToSixtyFourAndFrameSixtyThreeToThree)
{
    const auto t = buildFactoryWavetable(7);
    // With q = 3 the sine is rounded to the seven values from -1 to 1 in thirds. The lambda
    // captures nothing, which lets it convert to the plain function pointer that shapeDistance
    // takes.
    auto stepped = [](double x, double q) { return std::round(q * std::sin(2.0 * pi * x)) / q; };
    const float* first = t->getRaw().data();
    const float* last = t->getRaw().data() + size_t(63) * N;
    EXPECT_LT(shapeDistance(first, stepped, 64.0), 0.05);
    EXPECT_LT(shapeDistance(last, stepped, 3.0), 0.05);
    // The counter-check: the coarse frame must be far from the 64-step shape, which shows that the
    // measure can tell the two apart.
    EXPECT_GT(shapeDistance(last, stepped, 64.0), 0.1);
}

}  // namespace
}  // namespace tq
