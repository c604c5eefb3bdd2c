#include "analysis/AttackRecurrence.h"

#include "analysis/ExtractMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kPartials = 4;
constexpr double kHop = 0.005;

} // namespace

AttackRecurrence::AttackRecurrence (const float* in, std::int64_t n, double r) : input (in), count (n), rate (r)
{
    size = 1 << std::max (fftOrderFor (static_cast<int> (std::lround (0.023 * std::max (rate, 1.0)))), 8);
    window.resize (static_cast<size_t> (size));
    for (int i = 0; i < size; ++i)
        window[static_cast<size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * kPi * i / size));
    fft = std::make_unique<juce::dsp::FFT> (fftOrderFor (size));
}

AttackRecurrence::~AttackRecurrence() = default;

// Each partial's level in dB against their mean, in the window centred on t; empty outside the
// input or where a partial lies past the window's range.
std::vector<double> AttackRecurrence::balanceAt (double t, double hz)
{
    const auto start = static_cast<std::int64_t> (std::llround (t * rate)) - size / 2;
    if (input == nullptr || start < 0 || start + size > count || ! (hz > 0.0))
        return {};
    buffer.assign (static_cast<size_t> (2 * size), 0.0f);
    for (int i = 0; i < size; ++i)
        buffer[static_cast<size_t> (i)] = input[start + i] * window[static_cast<size_t> (i)];
    fft->performRealOnlyForwardTransform (buffer.data(), true);
    std::vector<double> out;
    double mean = 0.0;
    for (int h = 1; h <= kPartials; ++h)
    {
        // the loudest bin within 40 cents of the partial, and the bin nearest it
        const double binHz = rate / size, f = h * hz;
        const int lo = static_cast<int> (std::floor (f * std::pow (2.0, -0.4 / 12.0) / binHz));
        const int hi = static_cast<int> (std::ceil (f * std::pow (2.0, 0.4 / 12.0) / binHz));
        if (lo < 1 || hi >= size / 2)
            return {};
        double power = 0.0;
        for (int j = lo; j <= hi; ++j)
            power = std::max (power, static_cast<double> (buffer[static_cast<size_t> (2 * j)]) * buffer[static_cast<size_t> (2 * j)]
                                         + static_cast<double> (buffer[static_cast<size_t> (2 * j + 1)]) * buffer[static_cast<size_t> (2 * j + 1)]);
        out.push_back (10.0 * std::log10 (power + 1e-20));
        mean += out.back();
    }
    for (auto& v : out)
        v -= mean / kPartials;
    return out;
}

double AttackRecurrence::find (double begins, double ends, double hz)
{
    constexpr double kEarly = 0.03, kLate = 0.05, kFrom = 0.05, kSpan = 0.15, kEdge = 0.2, kAfter = 0.25;
    if (! (ends - begins >= 2.0 * kEdge + 0.05))
        return -1.0;
    // the balances every hop from 30 ms before the start to the end
    const double first = begins - kEarly;
    std::vector<std::vector<double>> b;
    for (double t = first; t <= ends + 1e-9; t += kHop)
        b.push_back (balanceAt (t, hz));
    const auto index = [&] (double t) { return static_cast<int> (std::lround ((t - first) / kHop)); };
    const int n = static_cast<int> (b.size()), span = static_cast<int> (std::lround (kSpan / kHop));
    const int from = static_cast<int> (std::lround (kFrom / kHop));
    // the mean distance between the stretches from frames i and j, or -1 where one is missing
    const auto distance = [&] (int i, int j) {
        double d = 0.0;
        int used = 0;
        for (int k = from; k <= from + span; ++k)
        {
            if (i + k >= n || j + k >= n)
                return -1.0;
            const auto &x = b[static_cast<size_t> (i + k)], &y = b[static_cast<size_t> (j + k)];
            if (x.empty() || y.empty())
                return -1.0;
            for (size_t p = 0; p < x.size(); ++p)
                d += std::abs (x[p] - y[p]);
            used += static_cast<int> (x.size());
        }
        return used > 0 ? d / used : -1.0;
    };
    const int attackFrom = 0, attackTo = index (begins + kLate);
    std::vector<std::pair<double, double>> near;  // moment, nearest distance to the attack
    for (double t = begins + kEdge; t <= ends - kEdge + 1e-9; t += kHop)
    {
        double best = -1.0;
        int bestAt = 0;
        for (int a = attackFrom; a <= attackTo; ++a)
            if (const double d = distance (index (t), a); d >= 0.0 && (best < 0.0 || d < best))
            {
                best = d;
                bestAt = a;
            }
        if (best >= 0.0)
            near.emplace_back (begins + (index (t) - bestAt) * kHop, best);
    }
    if (near.size() < 3)
        return -1.0;
    std::vector<double> ds;
    for (const auto& [at, d] : near)
        ds.push_back (d);
    const double usual = upperMedian (ds);
    if (usual < 1.0)
        return -1.0;
    // (a tone whose balance comes back again and again, a loop's or a steady vibrato's, comes
    // about as near its attack at more than one moment: no attack of its own sounds again there)
    size_t best = near.size();
    for (size_t k = 0; k < near.size(); ++k)
        if (near[k].second <= 0.5 * usual && (best == near.size() || near[k].second < near[best].second))
            best = k;
    if (best == near.size() || near[best].first < begins + kAfter)
        return -1.0;
    const double alike = 0.5 * (near[best].second + 0.5 * usual);
    for (const auto& [at, d] : near)
        if (d <= alike && std::abs (at - near[best].first) > 0.1)
            return -1.0;
    return near[best].first;
}

} // namespace tq
