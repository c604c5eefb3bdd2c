/*
 * Tells a dip that belongs to a tone's own beating from a new strike, by reading partial levels
 * straight from the samples. Levels become troughs, and the troughs are judged in two ways: by
 * even spacing around the dip in the summed level, or by how well a grid of beat and start time
 * explains the troughs of the single partials. heldBeatAt first rejects dips in which the partials
 * sink together, then tries the spacing, and searches for a grid only when that fails. Times are
 * in seconds, and frame i of a level lies at its first time plus i steps of 5 ms.
 */
#include "analysis/HeldBeats.h"

#include "analysis/PartialBeats.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr double kStep = 0.005, kPastAttack = 0.03, kNear = 0.05;
constexpr int kPartials = 6;
constexpr double kTroughReach = 0.02;
constexpr double kGridSinks = 3.0, kGridStrong = 20.0, kGridShortest = 0.15, kGridLongest = 3.0, kGridStartReach = 0.03, kGridFastest = 0.04,
                 kGridNear = 0.012, kGridShare = 0.12, kGridFits = 0.75, kGridLoud = 10.0, kRingReach = 30.0, kPartialHolds = 12.0, kApart = 0.04;
constexpr int kGridSide = 2;
constexpr double kShortestBeat = 0.06, kLongestBeat = 0.6, kInStep = 0.2, kLouder = 1.5, kDeeper = 6.0;

// The first and last frames stand in for their missing neighbour, so the length and the frame
// indices stay those of the input.
std::vector<double> smoothed (const std::vector<double>& x)
{
    std::vector<double> out (x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        const size_t a = i > 0 ? i - 1 : i, b = i + 1 < x.size() ? i + 1 : i;
        out[i] = (x[a] + x[i] + x[b]) / 3.0;
    }
    return out;
}

// Both ends count and are clipped to the curve; an empty range gives -1e9.
double topBetween (const std::vector<double>& s, int a, int b)
{
    double top = -1e9;
    for (int j = std::max (a, 0); j <= std::min (b, static_cast<int> (s.size()) - 1); ++j)
        top = std::max (top, s[static_cast<size_t> (j)]);
    return top;
}

// How far trough i of `troughs` lies under the lower of the tops between it and its neighbours.
double sinks (const std::vector<double>& s, const std::vector<int>& troughs, size_t i)
{
    const int t = troughs[i];
    const int before = i > 0 ? troughs[i - 1] : 0;
    // The outermost troughs are measured against the ends of the level. A trough on the very first
    // or last frame has only itself on that side, so it sinks 0 dB and falls to any positive
    // prominence.
    const int after = i + 1 < troughs.size() ? troughs[i + 1] : static_cast<int> (s.size()) - 1;
    return std::min (topBetween (s, before, t), topBetween (s, t, after)) - s[static_cast<size_t> (t)];
}

} // namespace

std::vector<double> partialLevels (const float* input, std::int64_t count, double rate, double hz, double from, double to, int only)
{
    std::vector<double> out;
    if (input == nullptr || count <= 0 || ! (rate > 0.0) || ! (hz > 0.0) || ! (to > from))
        return out;
    // At 48 kHz a tone of 4000 Hz keeps floor (21600 / 4000) = 5 partials. Asking for a single
    // partial above the limit gives an empty level, which partialTroughList takes as the end of
    // the partials.
    const int partials = std::min (kPartials, static_cast<int> (std::floor (0.45 * rate / hz)));
    if (partials < 2 || only > partials)
        return out;
    // At 440 Hz eight periods last 18.2 ms, or 873 samples at 48 kHz. The 60 ms limit takes over
    // below about 133 Hz and the 10 ms limit above 800 Hz.
    const int size = static_cast<int> (std::lround (std::clamp (8.0 / hz, 0.01, 0.06) * rate));
    std::vector<double> window (static_cast<size_t> (size)), coefficients, windowed (static_cast<size_t> (size));
    for (int i = 0; i < size; ++i)
        window[static_cast<size_t> (i)] = 0.5 - 0.5 * std::cos (2.0 * M_PI * (i + 0.5) / size);
    for (int k = 1; k <= partials; ++k)
        if (only == 0 || only == k)
            coefficients.push_back (2.0 * std::cos (2.0 * M_PI * k * hz / rate));
    for (double t = from; t <= to + 1e-9; t += kStep)
    {
        const auto first = static_cast<std::int64_t> (std::llround (t * rate)) - size / 2;
        // Stopping, not skipping, keeps the frames contiguous: callers turn an index back into a
        // time, and a gap would shift every later frame. If the first window already starts before
        // the input, the result is empty.
        if (first < 0 || first + size > count)
            break;
        for (int i = 0; i < size; ++i)
            windowed[static_cast<size_t> (i)] = window[static_cast<size_t> (i)] * static_cast<double> (input[first + i]);
        double total = 0.0;
        for (const double c : coefficients)
        {
            // Goertzel's recurrence gives the power at one frequency without a transform. Powers
            // are added, so the phases between partials don't matter, and the clamp removes a
            // slightly negative result from rounding.
            double s1 = 0.0, s2 = 0.0;
            for (const double w : windowed)
            {
                const double s0 = w + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            total += std::max (s1 * s1 + s2 * s2 - c * s1 * s2, 0.0);
        }
        // The small offset keeps the logarithm finite: silence reads -200 dB.
        out.push_back (10.0 * std::log10 (total + 1e-20));
    }
    return out;
}

std::vector<int> levelTroughs (const std::vector<double>& level, double step, double prominence)
{
    std::vector<int> troughs;
    if (level.size() < 3 || ! (step > 0.0))
        return troughs;
    const auto s = smoothed (level);
    const int n = static_cast<int> (s.size()), reach = std::max (static_cast<int> (std::lround (kTroughReach / step)), 1);
    for (int j = 0; j < n; ++j)
    {
        bool lowest = true;
        // Earlier frames must be strictly higher while later ones may be equal, so a flat bottom
        // yields one trough, at its first frame.
        for (int k = std::max (j - reach, 0); k <= std::min (j + reach, n - 1) && lowest; ++k)
            lowest = k == j || s[static_cast<size_t> (k)] > s[static_cast<size_t> (j)] || (k > j && s[static_cast<size_t> (k)] >= s[static_cast<size_t> (j)]);
        if (lowest)
            troughs.push_back (j);
    }
    // (the shallowest first, each dropped one's neighbours read again)
    for (;;)
    {
        // Only one trough goes per pass, because removing it joins the stretches on both sides and
        // can raise the tops its neighbours are measured from. Dropping all the shallow ones at
        // once could lose a deep dip that a small ripple had split in two. One that sinks by
        // exactly the prominence stays.
        size_t shallowest = troughs.size();
        double least = prominence;
        for (size_t i = 0; i < troughs.size(); ++i)
            if (const double d = sinks (s, troughs, i); d < least)
            {
                least = d;
                shallowest = i;
            }
        if (shallowest == troughs.size())
            break;
        troughs.erase (troughs.begin() + static_cast<std::ptrdiff_t> (shallowest));
    }
    return troughs;
}

bool beatTroughAt (const float* input, std::int64_t count, double rate, double hz, double begins, double cut, double ends)
{
    const double from = begins + kPastAttack;
    const auto level = partialLevels (input, count, rate, hz, from, ends);
    const auto troughs = levelTroughs (level, kStep);
    // Three gaps are needed below, and they take four troughs.
    if (troughs.size() < 4)
        return false;
    const auto timeOf = [&] (size_t i) { return from + troughs[i] * kStep; };
    size_t c = 0;
    for (size_t i = 1; i < troughs.size(); ++i)
        if (std::abs (timeOf (i) - cut) < std::abs (timeOf (c) - cut))
            c = i;
    if (std::abs (timeOf (c) - cut) > kNear || c == 0 || c + 1 >= troughs.size())
        return false;
    std::vector<double> gaps { timeOf (c) - timeOf (c - 1), timeOf (c + 1) - timeOf (c) };
    if (c >= 2)
        gaps.push_back (timeOf (c - 1) - timeOf (c - 2));
    if (c + 2 < troughs.size())
        gaps.push_back (timeOf (c + 2) - timeOf (c + 1));
    if (gaps.size() < 3)
        return false;
    auto sorted = gaps;
    std::sort (sorted.begin(), sorted.end());
    // With four gaps this is the upper of the middle two: 0.19, 0.20, 0.21 and 0.30 give 0.21, and
    // 0.30 then fails, being 0.09 away where 0.042 is allowed.
    const double beat = sorted[sorted.size() / 2];
    if (beat < kShortestBeat || beat > kLongestBeat)
        return false;
    for (const double g : gaps)
        if (std::abs (g - beat) > kInStep * beat)
            return false;
    // levelTroughs smooths its own copy, so the level is smoothed again here to measure on the
    // curve the trough indices were found on.
    const auto s = smoothed (level);
    if (topBetween (s, troughs[c], troughs[c + 1]) > topBetween (s, troughs[c - 1], troughs[c]) + kLouder)
        return false;
    return sinks (s, troughs, c) <= std::max (sinks (s, troughs, c - 1), sinks (s, troughs, c + 1)) + kDeeper;
}

namespace
{

// One trough of partial k at time `at`. The top is an absolute level while the list is gathered
// and is made relative to the strongest partial before the list is returned, so callers see 0 or
// less.
struct Trough
{
    int k;
    double at, top;  // the partial's top (dB) over the tone
};

// The troughs of the strong partials (within 20 dB of the strongest) of a tone of `hz` from 30 ms
// after `begins` to `ends`, and the time of the last level read.
std::vector<Trough> partialTroughList (const float* input, std::int64_t count, double rate, double hz, double begins, double ends, double* last)
{
    const double from = begins + kPastAttack;
    std::vector<Trough> troughs;
    std::vector<double> tops;
    // (the ring read while the partials' sum lies within 30 dB of its top, not in a release's tail)
    const auto sum = partialLevels (input, count, rate, hz, from, ends);
    // `last` is not written on this path; callers use it only when the list has troughs.
    if (sum.size() < 3)
        return {};
    const double loudest = *std::max_element (sum.begin(), sum.end());
    int alive = static_cast<int> (sum.size()) - 1;
    // Stops at the loudest frame at the latest, since that one is always within reach.
    while (alive > 0 && sum[static_cast<size_t> (alive)] < loudest - kRingReach)
        --alive;
    ends = std::min (ends, from + alive * kStep);
    *last = ends;
    for (int k = 1; k <= kPartials; ++k)
    {
        const auto level = partialLevels (input, count, rate, hz, from, ends, k);
        if (level.size() < 3)
            break;
        tops.push_back (*std::max_element (level.begin(), level.end()));
        for (const int t : levelTroughs (level, kStep, kGridSinks))
            troughs.push_back ({ k, from + t * kStep, tops.back() });
    }
    if (tops.size() < 2)
        return {};
    const double strongest = *std::max_element (tops.begin(), tops.end());
    // This must come before the tops are made relative, as it compares absolute levels.
    troughs.erase (std::remove_if (troughs.begin(), troughs.end(), [&] (const Trough& t) { return t.top < strongest - kGridStrong; }), troughs.end());
    for (auto& t : troughs)
        t.top -= strongest;  // (the top under the strongest partial's)
    return troughs;
}

bool onGrid (double at, int k, double beat, double start)
{
    // m is the nearest trough number. With beat 0.6, k 2 and start 1.0 the period is 0.3 and
    // troughs fall at 1.15 and 1.45; one at 1.47 is 0.02 off, within 0.12 * 0.3 = 0.036. Below a
    // period of 0.1 the fixed 12 ms is the wider tolerance.
    const double period = beat / k, m = std::round ((at - start) / period - 0.5);
    return std::abs (at - start - (m + 0.5) * period) <= std::max (kGridNear, kGridShare * period);
}

// The grid's fit to the troughs from `a` to `b` (seconds): twice the troughs on it over the troughs
// measured and predicted there, of the partials whose beat is slow enough to read.
BeatGrid scoreGrid (const std::vector<Trough>& troughs, int partials, double beat, double start, double a, double b)
{
    BeatGrid g { false, beat, start, 0.0, 0, 0, 0 };
    // Indexed by partial number from 1, so `partials` must be no less than the largest k in the
    // list.
    std::vector<bool> strong (static_cast<size_t> (partials + 1), false);
    for (const auto& t : troughs)
    {
        // Marked before the range test: a partial with troughs elsewhere in the ring still
        // predicts some between a and b, and their absence lowers the fit.
        strong[static_cast<size_t> (t.k)] = true;
        if (t.at < a || t.at > b || beat / t.k < kGridFastest)
            continue;
        ++g.measured;
        g.matched += onGrid (t.at, t.k, beat, start) ? 1 : 0;
    }
    for (int k = 1; k <= partials; ++k)
    {
        const double period = beat / k;
        if (! strong[static_cast<size_t> (k)] || period < kGridFastest)
            continue;
        for (double u = start + 0.5 * period; u <= b; u += period)
            g.predicted += u >= a ? 1 : 0;
    }
    g.valid = g.measured > 0 && g.predicted > 0;
    // Missing and surplus troughs both cost: 6 matched of 7 measured and 8 predicted give 12 / 15
    // = 0.8. A short beat can't win just by having a grid line near everything, as its many
    // predictions count against it.
    g.fit = g.valid ? 2.0 * g.matched / static_cast<double> (g.measured + g.predicted) : 0.0;
    return g;
}

BeatGrid bestGrid (const std::vector<Trough>& troughs, double begins, double from, double last)
{
    BeatGrid best;
    // An exhaustive search: about 300 beats, each 1 % longer than the last, times 25 starts 2.5 ms
    // apart. Only a strictly better fit replaces the best, so among equals the shortest beat
    // stays. With no match at all the grid returned is the default, invalid one.
    for (double beat = kGridShortest; beat <= kGridLongest; beat *= 1.01)
        for (double start = begins - kGridStartReach; start <= begins + kGridStartReach + 1e-9; start += kStep / 2.0)
            if (const auto g = scoreGrid (troughs, kPartials, beat, start, from + kGridNear, last - kGridNear); g.fit > best.fit)
                best = g;
    return best;
}

} // namespace

BeatGrid beatGrid (const float* input, std::int64_t count, double rate, double hz, double begins, double ends)
{
    double last = 0.0;
    const auto troughs = partialTroughList (input, count, rate, hz, begins, ends, &last);
    return troughs.empty() ? BeatGrid {} : bestGrid (troughs, begins, begins + kPastAttack, last);
}

bool heldBeatAt (const float* input, std::int64_t count, double rate, double hz, double begins, double cut, double ends)
{
    // (a key let go sinks every partial at once; in a beat's trough one of them holds, or they sink
    // at moments of their own)
    if (const auto t = partialTroughs (input, count, rate, hz, cut); ! t.valid || (t.held > kPartialHolds && t.spread < kApart))
        return false;
    // Even spacing is enough by itself; the grid search below covers partials that sink at
    // different moments, whose sum may show no clear troughs.
    if (beatTroughAt (input, count, rate, hz, begins, cut, ends))
        return true;
    double last = 0.0;
    const auto troughs = partialTroughList (input, count, rate, hz, begins, ends, &last);
    if (troughs.empty())
        return false;
    const auto grid = bestGrid (troughs, begins, begins + kPastAttack, last);
    if (! grid.valid || grid.fit < kGridFits)
        return false;
    // (the beat read before the cut and after it alike: a key struck again starts a beat of its own)
    const auto before = scoreGrid (troughs, kPartials, grid.beat, grid.start, begins + kPastAttack + kGridNear, cut - kNear);
    // Both sides are scored with the beat and start found over the whole ring, not fitted again,
    // so a change of phase at the cut shows as a poor fit on one side. The 50 ms around the cut
    // count for neither.
    const auto after = scoreGrid (troughs, kPartials, grid.beat, grid.start, cut + kNear, last - kGridNear);
    if (before.matched < kGridSide || after.matched < kGridSide || before.fit < kGridFits || after.fit < kGridFits)
        return false;
    // (the dip is one of the grid's troughs in a loud partial)
    return std::any_of (troughs.begin(), troughs.end(), [&] (const Trough& t) {
        // Tops are relative to the strongest partial, hence the negative limit.
        return t.top >= -kGridLoud && std::abs (t.at - cut) <= kNear && onGrid (t.at, t.k, grid.beat, grid.start);
    });
}

} // namespace tq
