#pragma once

// Small helpers the note extractors share.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/LanePowers.h"

namespace tq
{

// The element at index size / 2 of the sorted values (0 for none).
inline double upperMedian (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t> (v.size() / 2);
    std::nth_element (v.begin(), mid, v.end());
    return *mid;
}

// The smallest order whose power of two holds n (0 for n of 1 or less).
// The level (dB) of the quietest twentieth of the frames' hop blocks: a recording's noise, when
// it has some; -120 dB for no frame.
template <typename Frames>
float quietestTwentiethHopDb (const Frames& frames)
{
    std::vector<float> hops;
    hops.reserve (frames.size());
    for (const auto& f : frames)
        hops.push_back (f.hopLevel);
    if (hops.empty())
        return -120.0f;
    const auto nth = hops.begin() + static_cast<std::ptrdiff_t> (hops.size() / 20);
    std::nth_element (hops.begin(), nth, hops.end());
    return *nth;
}

inline int fftOrderFor (int n) noexcept
{
    int order = 0;
    while (order < 30 && (1 << order) < n)
        ++order;
    return order;
}

// A Hann window of `window` samples (sampled at the middles of its steps).
inline std::vector<double> hannOf (int window)
{
    constexpr double pi = 3.14159265358979323846;
    std::vector<double> out (static_cast<size_t> (std::max (window, 0)));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.5 - 0.5 * std::cos (2.0 * pi * (static_cast<double> (i) + 0.5) / static_cast<double> (out.size()));
    return out;
}

// The power at `hz` of a (windowed) stretch of samples at `rate`: one DFT bin, its phase turned
// on by a rotation per sample.
inline double powerAtHz (const std::vector<double>& v, double rate, double hz)
{
    constexpr double pi = 3.14159265358979323846;
    const double w = 2.0 * pi * hz / rate, cw = std::cos (w), sw = std::sin (w);
    double re = 0.0, im = 0.0, c = 1.0, s = 0.0;
    for (const double x : v)
    {
        re += x * c;
        im -= x * s;
        const double nc = c * cw - s * sw;
        s = s * cw + c * sw;
        c = nc;
    }
    return re * re + im * im;
}

// `powerAtHz` at each of `count` frequencies, read side by side in passes over the stretch: each
// the same sums as read alone.
inline void powersAtHz (const std::vector<double>& v, double rate, const double* hz, int count, double* out)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int kMost = 16;
    for (int k = 0; k < count; k += kMost)
    {
        const int n = std::min (kMost, count - k);
        double cw[kMost], sw[kMost];
        for (int l = 0; l < n; ++l)
        {
            const double w = 2.0 * pi * hz[k + l] / rate;
            cw[l] = std::cos (w);
            sw[l] = std::sin (w);
        }
        lanes::rotationPowers (v.data(), static_cast<int> (v.size()), cw, sw, n, out + k);
    }
}

// A cancel flag that may be absent.
inline bool cancelIsSet (const std::atomic<bool>* cancel) noexcept
{
    return cancel != nullptr && cancel->load (std::memory_order_relaxed);
}

// Per frame, how far the energy of the 4 blocks from it (block levels q, linear) rises over the
// quietest such energy of the 8 frames before: (ahead - quietest) / quietest, at least 0; the
// first frame, or one after near silence, 8 when it sounds. An onset's rise holds 0.3 or more.
inline constexpr double kOnsetNovelty = 0.3;
inline std::vector<double> energyNovelty (const std::vector<double>& q, std::int64_t frames)
{
    const auto blocks = static_cast<std::int64_t> (q.size());
    std::vector<double> ahead (static_cast<size_t> (std::max<std::int64_t> (frames, 0))), novelty (ahead.size());
    for (std::int64_t k = 0; k < frames; ++k)
    {
        const std::int64_t end = std::min (k + 4, blocks);
        double s = 0.0;
        for (std::int64_t m = k; m < end; ++m)
            s += q[static_cast<size_t> (m)] * q[static_cast<size_t> (m)];
        ahead[static_cast<size_t> (k)] = end > k ? std::sqrt (s / static_cast<double> (end - k)) : 0.0;
    }
    for (std::int64_t k = 0; k < frames; ++k)
    {
        double quietest = 1e9;
        for (std::int64_t l = std::max<std::int64_t> (k - 8, 0); l < k; ++l)
            quietest = std::min (quietest, ahead[static_cast<size_t> (l)]);
        const double w = ahead[static_cast<size_t> (k)];
        novelty[static_cast<size_t> (k)] = (k > 0 && quietest > 1e-4) ? std::max ((w - quietest) / quietest, 0.0) : (w > 0.003 ? 8.0 : 0.0);
    }
    return novelty;
}

} // namespace tq
