/*
 * Estimates how unevenly a tone's harmonics are tuned by comparing the phases of two spectra taken
 * one block apart. raw does the work for one block and at averages it over three, keeping raw
 * results in a map that holds for one frequency at a time. oddShare takes the other result of raw
 * and bypasses that map, so each call transforms again. The input is held by pointer and must
 * outlive the object.
 */
#include "analysis/PartialDrift.h"
#include "analysis/ExtractMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tq
{
namespace
{

constexpr int kSpread = 8;  // the window is this many blocks long
constexpr double kPi = 3.14159265358979323846;

} // namespace

PartialDrift::PartialDrift (const float* in, std::int64_t n, double r, int b)
    : input (in), count (n), rate (r), block (b), size (1 << fftOrderFor (std::max (b, 1) * kSpread))
{
    window.resize (static_cast<size_t> (size));
    for (int i = 0; i < size; ++i)
        window[static_cast<size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * kPi * i / size));
    // This relies on fftOrderFor giving the same order for size as it gave above, since the
    // buffers are sized from size.
    fft = std::make_unique<juce::dsp::FFT> (fftOrderFor (size));
}

// Defined here because the header only declares juce::dsp::FFT, and unique_ptr needs the complete
// type to delete it.
PartialDrift::~PartialDrift() = default;

double PartialDrift::raw (int k, double hz, double* odd)
{
    if (odd != nullptr)
        *odd = -1.0;
    if (input == nullptr || block <= 0 || ! (hz > 0.0) || ! (rate > 0.0))
        return -1.0;
    // the window centred on block k, and the one a block before it
    const std::int64_t start = static_cast<std::int64_t> (k) * block + block / 2 - size / 2;
    // With a window of exactly eight blocks, block 5 is the first that can be read, so at first
    // succeeds at block 6.
    if (start - block < 0 || start + size > count)
        return -1.0;
    const auto spectrum = [&] (std::int64_t from, std::vector<float>& out) {
        // The transform works in place and needs twice size floats, giving real and imaginary
        // parts in turn.
        out.assign (static_cast<size_t> (2 * size), 0.0f);
        for (int i = 0; i < size; ++i)
            out[static_cast<size_t> (i)] = input[from + i] * window[static_cast<size_t> (i)];
        fft->performRealOnlyForwardTransform (out.data(), true);
    };
    spectrum (start - block, previous);
    spectrum (start, buffer);
    const auto magnitude = [&] (int bin) {
        return std::hypot (buffer[static_cast<size_t> (2 * bin)], buffer[static_cast<size_t> (2 * bin + 1)]);
    };
    const int bins = size / 2;
    double loudest = 0.0;
    for (int j = 1; j < bins - 1; ++j)
        loudest = std::max (loudest, static_cast<double> (magnitude (j)));
    double weights = 0.0, sum = 0.0, onOdd = 0.0, all = 0.0;
    std::vector<std::pair<double, double>> partials;  // cents off the key's harmonic, magnitude
    for (int j = 1; j < bins - 1; ++j)
    {
        const double m = magnitude (j);
        if (m < 0.05 * loudest || m < magnitude (j - 1) || m < magnitude (j + 1))
            continue;
        const double now = std::atan2 (buffer[static_cast<size_t> (2 * j + 1)], buffer[static_cast<size_t> (2 * j)]);
        const double before = std::atan2 (previous[static_cast<size_t> (2 * j + 1)], previous[static_cast<size_t> (2 * j)]);
        const double expected = 2.0 * kPi * j * block / size;
        // The bin's centre predicts the whole turns, and the wrapped remainder corrects them. At
        // 48 kHz with 256-sample blocks and a 2048-sample window, bin 19 expects 2.375 turns; a
        // 440 Hz tone makes 2.347, which gives 440 Hz back.
        const double advance = expected + std::remainder (now - before - expected, 2.0 * kPi);
        const double f = advance / (2.0 * kPi * block) * rate;
        const double h = std::round (f / hz);
        // Peaks off the harmonics count here too, so they lower the odd share.
        all += m;
        if (h < 1.0 || h > 12.0 || std::abs (f / h / hz - 1.0) > 0.03)
            continue;
        if (static_cast<int> (h) % 2 == 1)
            onOdd += m;
        const double cents = 1200.0 * std::log2 (f / h / hz);
        partials.emplace_back (cents, m);
        weights += m;
        sum += m * cents;
    }
    if (odd != nullptr)
        *odd = all > 0.0 ? onOdd / all : 0.0;
    if (partials.size() < 3)
        return -1.0;
    // Taking the mean out cancels a shift common to all partials. Equal partials at 0, 0 and 6
    // cents have mean 2 and drift 2.67, while three at 10 cents drift 0.
    const double mean = sum / weights;
    double spread = 0.0;
    for (const auto& [cents, m] : partials)
        spread += m * std::abs (cents - mean);
    return spread / weights;
}

double PartialDrift::oddShare (int k, double hz)
{
    double odd = -1.0;
    raw (k, hz, &odd);
    return odd;
}

double PartialDrift::at (int k, double hz)
{
    // The map is keyed by block alone, so values read for another frequency must go.
    if (hz != knownHz)
    {
        known.clear();
        knownHz = hz;
    }
    double sum = 0.0;
    for (int j = k - 1; j <= k + 1; ++j)
    {
        auto it = known.find (j);
        // Failed reads are stored as -1 too, and stepping to the next block needs only one new
        // reading.
        if (it == known.end())
            it = known.emplace (j, raw (j, hz)).first;
        const double d = it->second;
        if (d < 0.0)
            return -1.0;
        sum += d;
    }
    return sum / 3.0;
}

} // namespace tq
