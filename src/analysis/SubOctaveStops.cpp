#include "analysis/SubOctaveStops.h"

#include "analysis/ExtractMath.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{
namespace
{

double dbOf (double power) { return 10.0 * std::log10 (power + 1e-30); }

} // namespace

bool soundsAnOctaveOver (const float* x, std::int64_t n, double rate, double from, double to, int key)
{
    constexpr double kEvenOver = 12.0, kStopUnder = 6.0, kStopOver = 5.0, kLowest = 10.0, kHolds = 6.0;
    if (x == nullptr || n <= 0 || ! (rate > 0.0))
        return false;
    const double a = from + 0.08, b = to - 0.05;
    if (b < a)
        return false;
    const int window = powerOfTwoBlock (0.093, rate, 256);
    const double hz = 440.0 * std::pow (2.0, (key - 69.0) / 12.0);
    // each partial's median over five windows (power[0]: an octave under the reading): the note
    // before may ring on into the first
    constexpr int kReads = 5;
    const auto hann = hannOf (window);
    std::vector<std::vector<double>> windows (kReads, std::vector<double> (static_cast<size_t> (window)));
    std::vector<double> power (9, 0.0);
    std::vector<std::vector<double>> reads (9);
    double loudest = 0.0, quietest = 1e300;
    for (int r = 0; r < kReads; ++r)
    {
        auto& v = windows[static_cast<size_t> (r)];
        const double t = a + (b - a) * r / (kReads - 1);
        const std::int64_t first = static_cast<std::int64_t> (std::llround (t * rate)) - window / 2;
        for (int i = 0; i < window; ++i)
        {
            const std::int64_t k = first + i;
            v[static_cast<size_t> (i)] = k >= 0 && k < n ? x[k] * hann[static_cast<size_t> (i)] : 0.0;
        }
        // (over the first half: a note read on into its release dies away at its end)
        if (r <= kReads / 2)
        {
            double e = 0.0;
            for (const double s : v)
                e += s * s;
            loudest = std::max (loudest, e);
            quietest = std::min (quietest, e);
        }
    }
    // (a held tone: a struck or plucked one dies away, and its partials with it)
    if (dbOf (quietest) < dbOf (loudest) - kHolds)
        return false;
    double hzs[9];
    int partials = 0;
    for (int h = 0; h <= 8; ++h)
        if (h * hz < 0.45 * rate)
            hzs[partials++] = h > 0 ? h * hz : 0.5 * hz;
    double read[9];
    for (const auto& v : windows)
    {
        powersAtHz (v, rate, hzs, partials, read);
        for (int h = 0; h < partials; ++h)
            reads[static_cast<size_t> (h)].push_back (read[h]);
    }
    for (size_t h = 0; h < reads.size(); ++h)
        if (! reads[h].empty())
        {
            power[h] = upperMedian (reads[h]);
        }
    double odd = 0.0, even = 0.0;
    int odds = 0, evens = 0;
    for (int h = 2; h <= 8; ++h)
        if (h * hz < 0.45 * rate)
        {
            (h % 2 == 0 ? even : odd) += power[static_cast<size_t> (h)];
            ++(h % 2 == 0 ? evens : odds);
        }
    if (odds < 2 || evens < 2)
        return false;
    // (each odd partial 10 dB or more under both its neighbours, all but one of them: a strong
    // formant or resonance on one even partial lifts their mean alone)
    constexpr double kUnder = 10.0;
    int combs = 0, holes = 0;
    for (int h = 3; h <= 7; h += 2)
        if ((h + 1) * hz < 0.45 * rate)
        {
            ++combs;
            const double p = dbOf (power[static_cast<size_t> (h)]);
            holes += p <= std::min (dbOf (power[static_cast<size_t> (h - 1)]), dbOf (power[static_cast<size_t> (h + 1)])) - kUnder ? 1 : 0;
        }
    if (combs < 2 || holes < combs - 1)
        return false;
    // (the stop as loud as the key's own fundamental: an organ's octave stops make a key's octave
    // outsound it, with no partial between)
    const double keyOverStop = dbOf (power[2]) - dbOf (power[1]);
    // (and the reading the lowest tone sounding: a reading of the key's octave has the key under it)
    return dbOf (even / evens) >= dbOf (odd / odds) + kEvenOver && keyOverStop <= kStopUnder && keyOverStop >= -kStopOver
           && dbOf (power[0]) <= dbOf (power[1]) - kLowest;
}

} // namespace tq
