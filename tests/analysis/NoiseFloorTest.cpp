// The noise floor a recording's own quietest stretches show, or where it never pauses the floor
// between its partials: found under steady white noise, at the noise's level whatever plays over
// it, and not in silence, in a clean held tone or under noise too faint to matter.

#include "analysis/NoiseFloor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0;
constexpr int kWindow = 4096, kHop = 512, kFft = 8192;

struct Case
{
    const char* name;
    double noiseRms;  // white noise under everything
    double toneLevel;  // a 440 Hz tone with partials
    double toneFrom, toneTo;  // seconds it sounds
    bool found;
    double withinDb = 1.0;  // of the noise's power, in every band (a band holding a partial
                            // held from end to end reads its leakage too)
};

std::vector<float> make (const Case& c, double seconds = 4.0)
{
    std::mt19937 random (175);
    std::normal_distribution<double> gauss (0.0, 1.0);
    std::vector<float> x (static_cast<size_t> (seconds * kRate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = static_cast<double> (i) / kRate;
        double v = c.noiseRms * gauss (random);
        if (t >= c.toneFrom && t < c.toneTo)
            for (int h = 1; h <= 6; ++h)
                v += c.toneLevel / h * std::sin (2.0 * M_PI * 440.0 * h * t);
        x[i] = static_cast<float> (v);
    }
    return x;
}

TEST (NoiseFloor, FoundUnderSteadyNoiseAtItsLevelAndNotInSilenceOrAHeldTone)
{
    const std::vector<Case> cases {
        { "white noise alone", 0.01, 0.0, 0.0, 0.0, true },
        { "a tone over white noise, with stretches of the noise alone", 0.01, 0.3, 0.5, 3.0, true },
        { "a tone over white noise from end to end (read between its partials)", 0.01, 0.3, 0.0, 4.0, true, 2.5 },
        { "a tone over white noise 10 dB under it from end to end", 0.08, 0.3, 0.0, 4.0, true, 1.5 },
        { "a tone over white noise 54 dB under it from end to end (too faint to matter)", 0.0005, 0.3, 0.0, 4.0, false },
        { "a tone in digital silence", 0.0, 0.3, 0.5, 3.0, false },
        { "a tone held from end to end", 0.0, 0.3, 0.0, 4.0, false },
        { "silence", 0.0, 0.0, 0.0, 0.0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto x = make (c);
        const auto floor = measureNoiseFloor (x.data(), static_cast<std::int64_t> (x.size()), kWindow, kHop, kFft, kRate);
        ASSERT_EQ (floor.present(), c.found);
        if (! c.found)
            continue;
        // white noise reads window x its power in every bin of an unscaled transform
        const double expected = kWindow * c.noiseRms * c.noiseRms;
        for (const double hz : { 200.0, 440.0, 1000.0, 3000.0, 8000.0 })
        {
            const auto bin = static_cast<size_t> (hz * kFft / kRate);
            EXPECT_NEAR (10.0 * std::log10 (floor.power[bin] / expected), 0.0, c.withinDb) << hz << " Hz";
        }
        EXPECT_NEAR (10.0 * std::log10 (floor.meanSquare / (c.noiseRms * c.noiseRms)), 0.0, 1.0);
        // the same floor through the short window reads its length's share
        const auto shorter = floor.resized (kWindow / 4, kFft / 4);
        EXPECT_NEAR (shorter.power[static_cast<size_t> (1000.0 * kFft / 4 / kRate)] / floor.power[static_cast<size_t> (1000.0 * kFft / kRate)], 0.25, 0.05);
    }
}

} // namespace
} // namespace tq
