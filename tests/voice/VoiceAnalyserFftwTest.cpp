// The analyser's transform runs on the system's FFTW where the build asks for it (a missing
// library would fall back to the framework's slower transform without a word), and every
// operation of dsp::FFT gives the discrete Fourier transform, in place or not.

#include "voice/engine/VoiceAnalyser.h"

#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <complex>
#include <random>
#include <vector>

namespace tq
{
namespace
{

TEST(VoiceAnalyserFftw, TheTransformHoldsFftwOpen)
{
#if TQ_SHARED_FFTW
    // Must exist before the lookup below, since building the analyser is what is expected to load
    // the library.
    VoiceAnalyser analyser;
    // RTLD_NOLOAD only finds a library that is already in the process. Without it dlopen would
    // load the file itself and the test would prove nothing.
    void* handle = dlopen("libfftw3f.so", RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << "libfftw3f.so is not loaded (is libfftw3-dev installed?)";
    // A successful dlopen adds a reference even with RTLD_NOLOAD, so it is given back here.
    if (handle != nullptr)
        dlclose(handle);
#else
    GTEST_SKIP() << "built without the shared FFTW";
#endif
}

using Complex = std::complex<float>;

// Sums the definition directly in double precision, as a reference independent of the FFT. The
// forward direction is unscaled and the inverse is divided by n, the scaling expected of dsp::FFT
// too. The cost grows with n squared, which is fine for these sizes.
std::vector<std::complex<double>> dft(const std::vector<Complex>& x, bool inverse)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    // Taking j * k modulo n keeps the angle within one turn without changing the result, which
    // protects precision: for n = 1024 and j = k = 1023 the product 1046529 becomes 1.
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
            out[k] += std::complex<double>(x[j]) * std::polar(1.0, (inverse ? 2.0 : -2.0) * juce::MathConstants<double>::pi
                                                                     * static_cast<double>(j * k % n) / static_cast<double>(n));
    if (inverse)
        for (auto& v : out)
            v /= static_cast<double>(n);
    return out;
}

TEST(VoiceAnalyserFftw, EveryOperationIsTheDft)
{
    // A fixed seed gives the same input on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Sizes 2, 64 and 1024, from the smallest case up.
    for (int order : { 1, 6, 10 })
    {
        const int n = 1 << order;
        juce::dsp::FFT fft(order);
        std::vector<Complex> x(static_cast<size_t>(n));
        std::vector<Complex> real(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            x[static_cast<size_t>(i)] = { u(rng), u(rng) };
            real[static_cast<size_t>(i)] = { u(rng), 0.0f };
        }
        // Rounding errors grow with the number of terms, so the limit does too: 0.00004 for n = 2
        // and about 0.02 for n = 1024.
        const double tolerance = 2e-5 * n;
        for (bool inverse : { false, true })
        {
            const auto expected = dft(x, inverse);
            // The in-place run overwrites its input, so it gets a copy; x is needed again for the
            // other direction.
            std::vector<Complex> apart(static_cast<size_t>(n)), inPlace = x;
            fft.perform(x.data(), apart.data(), inverse);
            fft.perform(inPlace.data(), inPlace.data(), inverse);
            for (int k = 0; k < n; ++k)
            {
                EXPECT_NEAR(std::abs(std::complex<double>(apart[static_cast<size_t>(k)]) - expected[static_cast<size_t>(k)]), 0.0, tolerance)
                    << "order " << order << " inverse " << inverse << " bin " << k;
                EXPECT_NEAR(std::abs(std::complex<double>(inPlace[static_cast<size_t>(k)]) - expected[static_cast<size_t>(k)]), 0.0, tolerance)
                    << "in place, order " << order << " inverse " << inverse << " bin " << k;
            }
        }

        // Real input: the full spectrum, half of it, the magnitudes, and back.
        const auto spectrum = dft(real, false);
        for (bool ignoreNegative : { false, true })
        {
            // Twice n floats, because the n real inputs at the front are replaced by up to n
            // complex bins stored as pairs.
            std::vector<float> data(static_cast<size_t>(2 * n), 0.0f);
            for (int i = 0; i < n; ++i)
                data[static_cast<size_t>(i)] = real[static_cast<size_t>(i)].real();
            fft.performRealOnlyForwardTransform(data.data(), ignoreNegative);
            // With the negative frequencies ignored, only bins 0 to n / 2 are compared, 33 of them
            // for n = 64.
            for (int k = 0; k < (ignoreNegative ? n / 2 + 1 : n); ++k)
            {
                const std::complex<double> got(data[static_cast<size_t>(2 * k)], data[static_cast<size_t>(2 * k + 1)]);
                EXPECT_NEAR(std::abs(got - spectrum[static_cast<size_t>(k)]), 0.0, tolerance) << "real, order " << order << " bin " << k;
            }
            // The way back is tried only from the full spectrum, and must return the input at its
            // original scale.
            if (! ignoreNegative)
            {
                fft.performRealOnlyInverseTransform(data.data());
                for (int i = 0; i < n; ++i)
                    EXPECT_NEAR(data[static_cast<size_t>(i)], real[static_cast<size_t>(i)].real(), tolerance) << "back, order " << order;
            }
        }
        std::vector<float> magnitudes(static_cast<size_t>(2 * n), 0.0f);
        for (int i = 0; i < n; ++i)
            magnitudes[static_cast<size_t>(i)] = real[static_cast<size_t>(i)].real();
        // Created after the buffer, so that only the transform is counted, and read before the
        // comparisons below can allocate.
        test::AllocationCounter counter;
        fft.performFrequencyOnlyForwardTransform(magnitudes.data(), true);
        EXPECT_EQ(counter.count(), 0) << "order " << order;
        for (int k = 0; k <= n / 2; ++k)
            EXPECT_NEAR(magnitudes[static_cast<size_t>(k)], std::abs(spectrum[static_cast<size_t>(k)]), tolerance) << "order " << order;
    }
}

}  // namespace
}  // namespace tq
