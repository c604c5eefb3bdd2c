// The aligned real transform against the framework's: the same spectrum and the same way back
// (scaled by 1 / size) within float rounding, at the native analysis's sizes.

#include "analysis/AlignedRealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace tq
{
namespace
{

TEST (AlignedRealFft, ReadsTheSpectrumAndTheWayBackAsTheFrameworksTransform)
{
    std::mt19937 random (175);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    for (const int order : { 9, 12, 14, 15 })
    {
        const int size = 1 << order;
        SCOPED_TRACE (size);
        AlignedRealFft aligned (size);
        ASSERT_TRUE (aligned.valid());
        juce::dsp::FFT framework (order);
        // (half the window padded with zeros, as the analysis pads its windows)
        std::vector<float> x (static_cast<size_t> (size), 0.0f), theirs (2 * static_cast<size_t> (size), 0.0f);
        for (int i = 0; i < size / 2; ++i)
            x[static_cast<size_t> (i)] = noise (random);
        std::copy (x.begin(), x.end(), aligned.data());
        std::fill (aligned.data() + size, aligned.data() + size + 2, 0.0f);
        std::copy (x.begin(), x.end(), theirs.begin());
        aligned.forward();
        framework.performRealOnlyForwardTransform (theirs.data(), true);
        double largest = 0.0;
        for (int k = 0; k < size + 2; ++k)
            largest = std::max (largest, static_cast<double> (std::abs (theirs[static_cast<size_t> (k)])));
        for (int k = 0; k < size + 2; ++k)
            ASSERT_NEAR (aligned.data()[k], theirs[static_cast<size_t> (k)], 1e-5 * largest) << "bin value " << k;

        aligned.inverse();
        for (int i = 0; i < size; ++i)
            ASSERT_NEAR (aligned.data()[i], x[static_cast<size_t> (i)], 1e-5) << "sample " << i;
    }
}

} // namespace
} // namespace tq
