#pragma once

// Small helpers the note extractors share.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// `powerAtHz` at each of `count` frequencies, four (or two) read side by side in one pass over
// the stretch: each the same sums as read alone.
inline void powersAtHz (const std::vector<double>& v, double rate, const double* hz, int count, double* out)
{
    constexpr double pi = 3.14159265358979323846;
    const double* x = v.data();
    const size_t n = v.size();
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const double w0 = 2.0 * pi * hz[k] / rate, w1 = 2.0 * pi * hz[k + 1] / rate, w2 = 2.0 * pi * hz[k + 2] / rate,
                     w3 = 2.0 * pi * hz[k + 3] / rate;
        const double cw0 = std::cos (w0), sw0 = std::sin (w0), cw1 = std::cos (w1), sw1 = std::sin (w1), cw2 = std::cos (w2),
                     sw2 = std::sin (w2), cw3 = std::cos (w3), sw3 = std::sin (w3);
        double re0 = 0.0, im0 = 0.0, c0 = 1.0, s0 = 0.0, re1 = 0.0, im1 = 0.0, c1 = 1.0, s1 = 0.0;
        double re2 = 0.0, im2 = 0.0, c2 = 1.0, s2 = 0.0, re3 = 0.0, im3 = 0.0, c3 = 1.0, s3 = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double xi = x[i];
            re0 += xi * c0;
            im0 -= xi * s0;
            re1 += xi * c1;
            im1 -= xi * s1;
            re2 += xi * c2;
            im2 -= xi * s2;
            re3 += xi * c3;
            im3 -= xi * s3;
            const double n0 = c0 * cw0 - s0 * sw0, n1 = c1 * cw1 - s1 * sw1, n2 = c2 * cw2 - s2 * sw2, n3 = c3 * cw3 - s3 * sw3;
            s0 = s0 * cw0 + c0 * sw0;
            s1 = s1 * cw1 + c1 * sw1;
            s2 = s2 * cw2 + c2 * sw2;
            s3 = s3 * cw3 + c3 * sw3;
            c0 = n0;
            c1 = n1;
            c2 = n2;
            c3 = n3;
        }
        out[k] = re0 * re0 + im0 * im0;
        out[k + 1] = re1 * re1 + im1 * im1;
        out[k + 2] = re2 * re2 + im2 * im2;
        out[k + 3] = re3 * re3 + im3 * im3;
    }
    for (; k + 2 <= count; k += 2)
    {
        const double w0 = 2.0 * pi * hz[k] / rate, w1 = 2.0 * pi * hz[k + 1] / rate;
        const double cw0 = std::cos (w0), sw0 = std::sin (w0), cw1 = std::cos (w1), sw1 = std::sin (w1);
        double re0 = 0.0, im0 = 0.0, c0 = 1.0, s0 = 0.0, re1 = 0.0, im1 = 0.0, c1 = 1.0, s1 = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double xi = x[i];
            re0 += xi * c0;
            im0 -= xi * s0;
            re1 += xi * c1;
            im1 -= xi * s1;
            const double n0 = c0 * cw0 - s0 * sw0, n1 = c1 * cw1 - s1 * sw1;
            s0 = s0 * cw0 + c0 * sw0;
            s1 = s1 * cw1 + c1 * sw1;
            c0 = n0;
            c1 = n1;
        }
        out[k] = re0 * re0 + im0 * im0;
        out[k + 1] = re1 * re1 + im1 * im1;
    }
    for (; k < count; ++k)
        out[k] = powerAtHz (v, rate, hz[k]);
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
