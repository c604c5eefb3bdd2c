/*
 * Measures a dip in a tone by following the level of each low harmonic through it, then judges
 * whether the dip is beating. partialTroughs fills a PartialTroughs with three figures: how far
 * the sum sinks, how far apart the harmonics sink, and how well the steadiest one holds.
 * partialsBeat turns those figures and a BetweenPartials reading into a yes or no, and beatsAt
 * runs both for one cut. The onset flag comes from the caller, and onsetNear answers that kind of
 * question from a list of onset times.
 */
#include "analysis/PartialBeats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{
namespace
{

constexpr double kStep = 0.005, kTopBefore = 0.15, kTopAfter = 0.1, kTroughBefore = 0.08, kTroughAfter = 0.05, kOwnTrough = 0.05;
constexpr int kPartials = 6;
constexpr double kStrong = 15.0, kSinks = 8.0;

} // namespace

PartialTroughs partialTroughs (const float* input, std::int64_t count, double rate, double hz, double cut)
{
    PartialTroughs out;
    if (input == nullptr || count <= 0 || ! (rate > 0.0) || ! (hz > 0.0))
        return out;
    // At 48 kHz the limit is 21600 Hz, so a 5000 Hz tone is read with four partials and one above
    // 10800 Hz is turned down.
    const int partials = std::min (kPartials, static_cast<int> (std::floor (0.45 * rate / hz)));
    if (partials < 2)
        return out;
    // The clamp gives up the eight periods at both ends: below about 133 Hz the window stays at 60
    // ms, above 800 Hz at 10 ms. A 440 Hz tone gets about 18 ms.
    const int size = static_cast<int> (std::lround (std::clamp (8.0 / hz, 0.01, 0.06) * rate));
    std::vector<double> window (static_cast<size_t> (size)), coefficients;
    for (int i = 0; i < size; ++i)
        window[static_cast<size_t> (i)] = 0.5 - 0.5 * std::cos (2.0 * M_PI * (i + 0.5) / size);
    for (int k = 1; k <= partials; ++k)
        coefficients.push_back (2.0 * std::cos (2.0 * M_PI * k * hz / rate));
    const double from = cut - kTopBefore;
    const int frames = static_cast<int> (std::lround ((kTopBefore + kTopAfter) / kStep)) + 1;
    // level[k][f] (dB) of partial k at frame f; sum[f] the partials' power
    std::vector<std::vector<double>> level (static_cast<size_t> (partials), std::vector<double> (static_cast<size_t> (frames)));
    std::vector<double> sum (static_cast<size_t> (frames)), windowed (static_cast<size_t> (size));
    for (int f = 0; f < frames; ++f)
    {
        // The window is centred on its frame, so a single frame reaching past either end of the
        // input leaves the whole result invalid.
        const auto first = static_cast<std::int64_t> (std::llround ((from + f * kStep) * rate)) - size / 2;
        if (first < 0 || first + size > count)
            return out;
        for (int i = 0; i < size; ++i)
            windowed[static_cast<size_t> (i)] = window[static_cast<size_t> (i)] * static_cast<double> (input[first + i]);
        double total = 0.0;
        for (int k = 0; k < partials; ++k)
        {
            // Goertzel recursion: it yields the power at one frequency without a full transform.
            // The window's gain is not divided out, as only differences between levels are used
            // later.
            const double c = coefficients[static_cast<size_t> (k)];
            double s1 = 0.0, s2 = 0.0;
            for (int i = 0; i < size; ++i)
            {
                const double s0 = windowed[static_cast<size_t> (i)] + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            // Rounding can push this slightly below zero, which the logarithm must not see.
            const double power = std::max (s1 * s1 + s2 * s2 - c * s1 * s2, 0.0);
            total += power;
            level[static_cast<size_t> (k)][static_cast<size_t> (f)] = 10.0 * std::log10 (power + 1e-20);
        }
        sum[static_cast<size_t> (f)] = 10.0 * std::log10 (total + 1e-20);
    }
    const auto frameAt = [&] (double t) { return std::clamp (static_cast<int> (std::lround ((t - from) / kStep)), 0, frames - 1); };
    int trough = frameAt (cut - kTroughBefore);
    for (int f = trough; f <= frameAt (cut + kTroughAfter); ++f)
        if (sum[static_cast<size_t> (f)] < sum[static_cast<size_t> (trough)])
            trough = f;
    std::vector<double> tops;
    for (const auto& l : level)
        tops.push_back (*std::max_element (l.begin(), l.end()));
    const double strongest = *std::max_element (tops.begin(), tops.end());
    out.depth = *std::max_element (sum.begin(), sum.end()) - sum[static_cast<size_t> (trough)];
    // A placeholder that is sure to be replaced, as the strongest partial always passes the test
    // below.
    out.held = 1e9;
    // (each strong partial's own trough near the sum's, where it sinks; the two that sink most)
    double deepest = -1.0, second = -1.0;
    int deepestAt = trough, secondAt = trough;
    const int near = static_cast<int> (std::lround (kOwnTrough / kStep));
    for (int k = 0; k < partials; ++k)
    {
        if (tops[static_cast<size_t> (k)] < strongest - kStrong)
            continue;
        const auto& l = level[static_cast<size_t> (k)];
        out.held = std::min (out.held, tops[static_cast<size_t> (k)] - l[static_cast<size_t> (trough)]);
        int at = std::max (trough - near, 0);
        for (int f = at; f <= std::min (trough + near, frames - 1); ++f)
            if (l[static_cast<size_t> (f)] < l[static_cast<size_t> (at)])
                at = f;
        const double sinks = tops[static_cast<size_t> (k)] - l[static_cast<size_t> (at)];
        // This comes after held is updated, so a partial that hardly sinks still counts as holding
        // but has no say in the spread.
        if (sinks < kSinks)
            continue;
        // The former deepest moves down to second: sinks of 9, 14 and 11 dB in turn end as 14 and
        // 11.
        if (sinks > deepest)
        {
            second = deepest;
            secondAt = deepestAt;
            deepest = sinks;
            deepestAt = at;
        }
        else if (sinks > second)
        {
            second = sinks;
            secondAt = at;
        }
    }
    // Troughs nine frames apart give 45 ms. With fewer than two sinking partials the spread is 0,
    // which leaves a beat to be shown by held alone.
    out.spread = second >= 0.0 ? std::abs (deepestAt - secondAt) * kStep : 0.0;
    out.valid = true;
    return out;
}

bool partialsBeat (const PartialTroughs& t, bool onset, const BetweenPartials::Reading& between)
{
    return t.valid && t.depth >= 3.0 && ((t.held <= 4.5 && t.spread >= 0.04) || (t.held <= 2.0 && ! onset)) && between.valid && between.clear >= 36.0
        && between.rise < 6.0 && ! between.struck();
}

bool beatsAt (const float* input, std::int64_t count, double rate, double hz, double cut, bool onset, const BetweenPartials::Reading& between)
{
    // Testing the cheap reading first spares the filtering of 51 frames for each partial.
    return between.valid && between.clear >= 36.0 && partialsBeat (partialTroughs (input, count, rate, hz, cut), onset, between);
}

bool onsetNear (const std::vector<double>& onsets, double cut)
{
    return std::any_of (onsets.begin(), onsets.end(), [&] (double o) { return o >= cut - 0.08 && o <= cut + 0.03; });
}

} // namespace tq
