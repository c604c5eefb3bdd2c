// Several frequencies read side by side in one pass give each exactly what it gives read alone
// (the scans' notes depend on these readings to the last bit).

#include "analysis/ExtractMath.h"

#include <gtest/gtest.h>

#include <cmath>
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
    };
    for (const size_t length : { size_t { 0 }, size_t { 1 }, size_t { 1023 }, size_t { 2048 } })
    {
        std::vector<double> v (length);
        const auto hann = hannOf (static_cast<int> (length));
        for (size_t i = 0; i < length; ++i)
            v[i] = hann[i] * (std::sin (2.0 * M_PI * 220.0 * static_cast<double> (i) / kRate) + noise (random));
        for (const auto& hz : lists)
        {
            SCOPED_TRACE (testing::Message() << length << " samples, " << hz.size() << " frequencies");
            std::vector<double> out (hz.size(), -1.0);
            powersAtHz (v, kRate, hz.data(), static_cast<int> (hz.size()), out.data());
            for (size_t k = 0; k < hz.size(); ++k)
                EXPECT_EQ (out[k], powerAtHz (v, kRate, hz[k])) << hz[k] << " Hz";
        }
    }
}

} // namespace
} // namespace tq
