// Several frequencies read side by side in one pass give each exactly what it gives read alone
// (the scans' notes depend on these readings to the last bit).

#include "analysis/ExtractMath.h"
#include "analysis/LanePowers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace tq
{
namespace
{

TEST (PowersAtHz, EachFrequencyReadsWhatItReadsAlone)
{
    constexpr double kRate = 44100.0;
    std::mt19937 random (5);
    std::normal_distribution<double> noise (0.0, 0.01);
    const std::vector<std::vector<double>> lists {
        {}, { 440.0 }, { 440.0, 880.0 }, { 261.6, 523.3, 784.9 }, { 110.0, 220.0, 330.0, 440.0 },
        { 98.0, 196.0, 294.0, 392.0, 490.0 }, { 1000.0, 1000.0, 15000.0, 21000.0, 30.0, 7.5 },
        { 110.0, 220.0, 330.0, 440.0, 550.0, 660.0, 770.0 }, { 82.4, 164.8, 247.2, 329.6, 412.0, 494.4, 576.8, 659.2, 741.6 },
    };
    // (past the most read in one call of the lanes)
    std::vector<double> many;
    for (int k = 1; k <= 19; ++k)
        many.push_back (55.0 * k);
    auto all = lists;
    all.push_back (many);
    // (without a scope, then in one: lengths rising and falling, the rotations kept grown and
    // read again)
    const std::vector<size_t> lengths { 0, 1, 1023, 2048, 1023, 4096, 2048 };
    std::unique_ptr<RotationsScope> scope;
    for (size_t round = 0; round < 2 * lengths.size(); ++round)
    {
        const size_t length = lengths[round % lengths.size()];
        if (round == lengths.size())
            scope = std::make_unique<RotationsScope>();
        std::vector<double> v (length);
        const auto hann = hannOf (static_cast<int> (length));
        for (size_t i = 0; i < length; ++i)
            v[i] = hann[i] * (std::sin (2.0 * M_PI * 220.0 * static_cast<double> (i) / kRate) + noise (random));
        for (const auto& hz : all)
        {
            SCOPED_TRACE (testing::Message() << length << " samples, " << hz.size() << " frequencies" << (scope ? ", in a scope" : ""));
            std::vector<double> out (hz.size(), -1.0);
            powersAtHz (v, kRate, hz.data(), static_cast<int> (hz.size()), out.data());
            for (size_t k = 0; k < hz.size(); ++k)
                EXPECT_EQ (out[k], powerAtHz (v, kRate, hz[k])) << hz[k] << " Hz";
        }
    }
}

// Goertzel's recurrence run at several coefficients side by side gives each the sums it gives
// run alone, for every count of coefficients (one pass or several, in pairs or in quads, an odd
// one out) and length.
TEST (PowersAtHz, GoertzelLanesReadWhatEachReadsAlone)
{
    constexpr double kRate = 44100.0;
    const auto alone = [] (const std::vector<double>& x, double c) {
        double s1 = 0.0, s2 = 0.0;
        for (const double v : x)
        {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    std::mt19937 random (11);
    std::normal_distribution<double> noise (0.0, 0.01);
    for (const int length : { 0, 1, 441, 2646 })
    {
        std::vector<double> x (static_cast<size_t> (length));
        const auto hann = hannOf (length);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = hann[i] * (0.3 * std::sin (2.0 * M_PI * 196.0 * static_cast<double> (i) / kRate) + noise (random));
        for (int count = 0; count <= 45; ++count)
        {
            SCOPED_TRACE (testing::Message() << length << " samples, " << count << " coefficients");
            std::vector<double> cs, power (static_cast<size_t> (count), -1.0);
            for (int k = 0; k < count; ++k)
                cs.push_back (2.0 * std::cos (2.0 * M_PI * (1.0 + 0.5 * k) * 196.0 / kRate));
            lanes::goertzelPowers (x.data(), length, cs.data(), count, power.data());
            for (int k = 0; k < count; ++k)
                EXPECT_EQ (power[static_cast<size_t> (k)], alone (x, cs[static_cast<size_t> (k)])) << k;
        }
    }
}

} // namespace
} // namespace tq
