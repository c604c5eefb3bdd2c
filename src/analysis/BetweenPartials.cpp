#include "analysis/BetweenPartials.h"

#include "analysis/ExtractMath.h"
#include "analysis/LanePowers.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace tq
{
namespace
{

constexpr double kStep = 0.005, kBefore = 0.3, kAfter = 0.2, kPeakBefore = 0.08, kPeakAfter = 0.05, kAround = 0.25;
constexpr int kMostPartials = 10;
// (read against a floor 50 dB under the partials: a tone made without noise between its partials
// alike)
constexpr double kFloor = 50.0;
// (a burst stands over the level between the partials at its highest elsewhere: a tone whose
// noise there swings from moment to moment, as an aliased waveform's does, bursts nowhere)
constexpr double kHigh = 0.9;

// The level `share` of v lies under (v not empty).
double levelOver (std::vector<double> v, double share)
{
    const auto k = static_cast<size_t> (std::lround (share * static_cast<double> (v.size() - 1)));
    std::nth_element (v.begin(), v.begin() + static_cast<std::ptrdiff_t> (k), v.end());
    return v[k];
}

// The times of `found` (in order) each `gap` or more after the one kept before it, the first
// `gap` or more after `begins`.
std::vector<double> spacedApart (const std::vector<double>& found, double begins, double gap)
{
    std::vector<double> out;
    double last = begins;
    for (const double t : found)
        if (t - last >= gap)
        {
            out.push_back (t);
            last = t;
        }
    return out;
}

} // namespace

// A frame's readings depend on the tone and the first sample of its window alone: kept by those,
// a frame read again on any grid gets what it got before. A tone's window and coefficients are
// made once.
struct BetweenPartialsCache
{
    struct Tone
    {
        int size = 0;
        std::vector<double> window, coefficients;
        std::unordered_map<std::int64_t, std::pair<double, double>> frames;  // dB on the partials, between them
    };
    std::mutex lock;
    std::unordered_map<std::uint64_t, Tone> tones;
    size_t kept = 0;
};

namespace
{

// (bounded: past this many frames the readings kept are let go)
constexpr size_t kMostKept = 1u << 20;

thread_local BetweenPartials::Scope* innermost = nullptr;

std::uint64_t bitsOf (double v)
{
    std::uint64_t b = 0;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

} // namespace

BetweenPartials::Scope::Scope (const float* in, std::int64_t n, double r)
    : input (in), count (n), rate (r), cache (std::make_shared<BetweenPartialsCache>()), outer (innermost)
{
    innermost = this;
}

BetweenPartials::Scope::~Scope() { innermost = outer; }

BetweenPartials::BetweenPartials (const float* in, std::int64_t n, double r) : input (in), count (n), rate (r)
{
    for (auto* s = innermost; s != nullptr && cache == nullptr; s = s->outer)
        if (s->input == in && s->count == n && bitsOf (s->rate) == bitsOf (r))
            cache = s->cache;
    if (cache == nullptr)
        cache = std::make_shared<BetweenPartialsCache>();
}

BetweenPartials::Frames BetweenPartials::frames (double hz, double from, double to) const
{
    Frames out;
    if (input == nullptr || count <= 0 || ! (rate > 0.0) || ! (hz > 0.0) || ! (to > from))
        return out;
    const int partials = std::min (kMostPartials, static_cast<int> (std::floor (0.45 * rate / hz - 0.5)));
    if (partials < 2)
        return out;
    auto& c = *cache;
    std::unique_lock<std::mutex> held (c.lock);
    auto& tone = c.tones[bitsOf (hz)];
    if (tone.size == 0)
    {
        const int size = static_cast<int> (std::lround (std::clamp (8.0 / hz, 0.01, 0.06) * rate));
        tone.window.resize (static_cast<size_t> (size));
        for (int i = 0; i < size; ++i)
            tone.window[static_cast<size_t> (i)] = 0.5 - 0.5 * std::cos (2.0 * M_PI * (i + 0.5) / size);
        // (partials and the midpoints between them by turns, each read by Goertzel's recurrence)
        for (int k = 1; k <= partials; ++k)
            for (const double at : { k + 0.0, k + 0.5 })
                tone.coefficients.push_back (2.0 * std::cos (2.0 * M_PI * at * hz / rate));
        tone.size = size;
    }
    const int size = tone.size;
    std::vector<double> windowed (static_cast<size_t> (size));
    const int last = static_cast<int> (std::lround ((to - from) / kStep));
    for (int f = 0; f <= last; ++f)
    {
        const double t = from + f * kStep;
        const auto first = static_cast<std::int64_t> (std::llround (t * rate)) - size / 2;
        if (first < 0 || first + size > count)
            continue;
        const auto found = tone.frames.find (first);
        if (found != tone.frames.end())
        {
            out.at.push_back (t);
            out.on.push_back (found->second.first);
            out.off.push_back (found->second.second);
            continue;
        }
        held.unlock();
        const float* x = input + first;
        double* w = windowed.data();
        for (int i = 0; i < size; ++i)
            w[i] = tone.window[static_cast<size_t> (i)] * static_cast<double> (x[i]);
        // (recurrences side by side, each on its own as before: the same sums, sooner)
        const auto& cs = tone.coefficients;
        double power[4 * kMostPartials];
        lanes::goertzelPowers (w, size, cs.data(), static_cast<int> (cs.size()), power);
        double on = 0.0, off = 0.0;
        for (size_t j = 0; j < cs.size(); ++j)
            (j % 2 == 0 ? on : off) += std::max (power[j], 0.0);
        const double onDb = 10.0 * std::log10 (on + 1e-20), offDb = 10.0 * std::log10 (off + 1e-20);
        held.lock();
        if (c.kept >= kMostKept)
        {
            for (auto& [bits, kept] : c.tones)
                kept.frames.clear();
            c.kept = 0;
        }
        if (tone.frames.emplace (first, std::make_pair (onDb, offDb)).second)
            ++c.kept;
        out.at.push_back (t);
        out.on.push_back (onDb);
        out.off.push_back (offDb);
    }
    return out;
}

BetweenPartials::Reading BetweenPartials::around (double hz, double cut, double after) const
{
    Reading out;
    const auto f = frames (hz, cut - kBefore, cut + kAfter);
    double peak = -1e9;
    const double from = std::max (cut - kPeakBefore, after);
    for (size_t k = 0; k < f.at.size(); ++k)
        if (f.at[k] >= from && f.at[k] <= cut + kPeakAfter)
            peak = std::max (peak, f.off[k]);
    // (most of the span read: a cut near either end of the input reads too little of it)
    if (peak < -1e8 || f.at.size() < static_cast<size_t> ((kBefore + kAfter) / kStep / 2))
        return out;
    const double held = upperMedian (f.on), usual = upperMedian (f.off);
    out.valid = true;
    out.stands = peak - std::max (levelOver (f.off, kHigh), held - kFloor);
    out.under = held - peak;
    out.rise = peak - std::max (usual, held - kFloor);
    out.clear = held - usual;
    return out;
}

std::vector<double> BetweenPartials::bursts (double hz, double from, double to, double rise) const
{
    return burstsWhere (hz, from, to, rise, nullptr);
}

std::vector<double> BetweenPartials::burstsWhere (double hz, double from, double to, double rise,
                                                  const std::function<bool (double)>& candidate) const
{
    return peaksWhere (hz, from, to, candidate, [rise] (const Frames& f, int k, int a, int b) {
        const std::vector<double> off (f.off.begin() + a, f.off.begin() + b + 1), on (f.on.begin() + a, f.on.begin() + b + 1);
        const double held = upperMedian (on), peak = f.off[static_cast<size_t> (k)];
        return peak - std::max (levelOver (off, kHigh), held - kFloor) >= rise && peak >= held - 32.0;
    });
}

std::vector<double> BetweenPartials::peaksWhere (double hz, double from, double to, const std::function<bool (double)>& candidate,
                                                 const std::function<bool (const Frames&, int, int, int)>& accept) const
{
    std::vector<double> out;
    if (! (to >= from))
        return out;
    // The frames' grid from `from - kAround`; each candidate frame reads the frames within
    // kAround of it, so only the stretches around candidates are read (runs of them merged).
    const double origin = from - kAround;
    const int side = static_cast<int> (std::lround (kAround / kStep)), near = 4;
    const int total = static_cast<int> (std::lround ((to + kAround - origin) / kStep));
    std::vector<std::pair<int, int>> stretches;
    for (int m = 0; m <= total; ++m)
    {
        const double t = origin + m * kStep;
        if (t < from || t > to || (candidate && ! candidate (t)))
            continue;
        const int lo = std::max (m - side, 0), hi = std::min (m + side, total);
        if (! stretches.empty() && lo <= stretches.back().second + 1)
            stretches.back().second = hi;
        else
            stretches.emplace_back (lo, hi);
    }
    for (const auto& [lo, hi] : stretches)
    {
        const auto f = frames (hz, origin + lo * kStep, origin + hi * kStep);
        const int n = static_cast<int> (f.at.size());
        for (int k = 0; k < n; ++k)
        {
            const double t = f.at[static_cast<size_t> (k)];
            if (t < from || t > to || (candidate && ! candidate (t)))
                continue;
            const int a = std::max (k - side, 0), b = std::min (k + side, n - 1);
            bool highest = true;
            for (int j = std::max (k - near, 0); j <= std::min (k + near, n - 1) && highest; ++j)
                highest = j == k || f.off[static_cast<size_t> (j)] < f.off[static_cast<size_t> (k)] || (j > k && f.off[static_cast<size_t> (j)] == f.off[static_cast<size_t> (k)]);
            if (! highest || b - a < side)
                continue;
            if (accept (f, k, a, b))
                out.push_back (t);
        }
    }
    return out;
}

std::vector<double> BetweenPartials::strikesInDecay (const std::vector<double>& db, double seconds, double hz, double begins, double ends) const
{
    constexpr double kRise = 10.0, kEnds = 0.1, kLetGo = 1.5, kDecay = 3.0;
    std::vector<double> out;
    if (db.empty() || ! (seconds > 0.0))
        return out;
    const auto letGo = [&] (double t) { return letGoBefore (db, seconds, t, 0.0) >= kLetGo; };
    const int near = static_cast<int> (std::lround (0.06 / kStep)), close = static_cast<int> (std::lround (0.01 / kStep)),
              early = static_cast<int> (std::lround (0.25 / kStep)), late = static_cast<int> (std::lround (0.2 / kStep));
    const auto found = peaksWhere (hz, begins + kEnds, ends - kEnds, letGo, [&] (const Frames& f, int k, int a, int b) {
        if (k - early < a)
            return false;
        const auto mean = [] (const std::vector<double>& v, int from, int to) {
            double sum = 0.0;
            for (int j = from; j <= to; ++j)
                sum += v[static_cast<size_t> (j)];
            return sum / (to - from + 1);
        };
        // (the partials sank since: a decaying tone, or one let go)
        if (mean (f.on, k - early, k - late) - mean (f.on, k - near, k - close) < kDecay)
            return false;
        const std::vector<double> before (f.off.begin() + k - near, f.off.begin() + k - close + 1), on (f.on.begin() + a, f.on.begin() + b + 1);
        const double held = upperMedian (on), peak = f.off[static_cast<size_t> (k)];
        return peak - std::max (levelOver (before, kHigh), held - kFloor) >= kRise && peak >= held - 32.0;
    });
    return spacedApart (found, begins, kEnds);
}

std::vector<double> BetweenPartials::strikesInRelease (const std::vector<double>& db, double seconds, double hz, double begins,
                                                       double ends) const
{
    constexpr double kFromStart = 0.1, kFromEnd = 0.05, kLetGo = 1.5, kBalance = 7.0, kFalling = 1.0, kUnder = 36.0, kPasses = 3.0,
                     kClimbs = 3.0, kAgain = 3.0, kDecayed = 1.0;
    std::vector<double> out;
    if (db.empty() || ! (seconds > 0.0) || ! (hz > 0.0))
        return out;
    const auto letGo = [&] (double t) { return letGoBefore (db, seconds, t, 0.0) >= kLetGo; };
    // (the frames before are those whose windows end before the peak's begins)
    const int clear = static_cast<int> (std::ceil (std::clamp (8.0 / hz, 0.01, 0.06) / kStep)) + 1;
    const int before = static_cast<int> (std::lround (0.15 / kStep)), fall = static_cast<int> (std::lround (0.03 / kStep));
    const int soon = static_cast<int> (std::lround (0.01 / kStep)), after = static_cast<int> (std::lround (0.08 / kStep)),
              near = static_cast<int> (std::lround (0.06 / kStep));
    const auto found = peaksWhere (hz, begins + kFromStart, ends - kFromEnd, letGo, [&] (const Frames& f, int k, int a, int b) {
        if (k - clear - a < before)
            return false;
        const auto at = [] (const std::vector<double>& v, int j) { return v[static_cast<size_t> (j)]; };
        // (the partials fall as the burst comes: the old tone let go; and it decayed before, as a
        // struck tone does, where a held one's level holds or swings)
        if (at (f.on, k - fall) - at (f.on, k) < kFalling || at (f.on, a) - at (f.on, k - clear) < kDecayed)
            return false;
        std::vector<double> balance, between;
        for (int j = a; j <= k - clear; ++j)
        {
            balance.push_back (at (f.off, j) - at (f.on, j));
            if (j >= k - clear - near)
                between.push_back (at (f.off, j));
        }
        const std::vector<double> on (f.on.begin() + a, f.on.begin() + b + 1);
        const double held = upperMedian (on), peak = at (f.off, k), stands = peak - at (f.on, k);
        // (over that balance at its highest too: a loop's click or a tremolo's breath bursts again
        // and again; and the level between the partials climbs itself: where two voices beat, the
        // partials sink under a level between them that holds)
        if (stands - levelOver (balance, kHigh) < kBalance || stands - *std::max_element (balance.begin(), balance.end()) < kAgain
            || peak - levelOver (between, kHigh) < kClimbs || peak < held - kUnder || k + after > b)
            return false;
        // (a burst passes, the new stroke's tone on the old one's partials; another key's tone
        // stays between them)
        double back = 1e9;
        for (int j = k + soon; j <= k + after; ++j)
            back = std::min (back, at (f.off, j) - at (f.on, j));
        return back <= stands - kPasses;
    });
    return spacedApart (found, begins, kFromStart);
}

std::vector<double> BetweenPartials::strokes (const std::vector<double>& db, double seconds, double hz, double begins, double ends) const
{
    constexpr double kRise = 12.0, kEnds = 0.1, kLetGo = 1.5;
    std::vector<double> out;
    if (db.empty() || ! (seconds > 0.0))
        return out;
    // (only where the level let go: the costly reading between the partials is made there alone)
    const auto letGo = [&] (double t) { return letGoBefore (db, seconds, t, 0.0) >= kLetGo; };
    return spacedApart (burstsWhere (hz, begins + kEnds, ends - kEnds, kRise, letGo), begins, kEnds);
}

std::vector<double> BetweenPartials::strokesAndStrikes (const std::vector<double>& db, double seconds, double hz, double begins,
                                                        double ends) const
{
    constexpr double kApart = 0.1;
    auto all = strokes (db, seconds, hz, begins, ends);
    const auto more = strikesInDecay (db, seconds, hz, begins, ends);
    all.insert (all.end(), more.begin(), more.end());
    std::sort (all.begin(), all.end());
    std::vector<double> out;
    for (const double t : all)
        if (out.empty() || t - out.back() >= kApart)
            out.push_back (t);
    return out;
}

} // namespace tq
