#pragma once

// Whether a rise in a sounding tone's level is its key struck again, read from a short-block
// level envelope (dB per block of a few milliseconds) that a long analysis window cannot smear.
// Both note extractors ask it about an onset inside a note that stays on its key.

#include "analysis/ExtractMath.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tq
{

// The largest block of a power of two samples, `smallest` or more, that lasts `seconds` or less
// at `rate` (`smallest` when even that is longer).
inline int powerOfTwoBlock (double seconds, double rate, int smallest = 64)
{
    int block = smallest;
    while (block * 2 <= seconds * rate)
        block *= 2;
    return block;
}

// How far a tone let go before t (seconds): the upper median of the short-block levels `db`
// (blocks of `seconds`) whose middles lie 150 to 50 ms before t over the least of those from 50 ms
// before t to `until` after it; 0 when none lies before.
inline double letGoBefore (const std::vector<double>& db, double seconds, double t, double until)
{
    std::vector<double> held;
    double low = 1e9;
    const auto blocks = static_cast<std::int64_t> (db.size());
    for (auto k = std::max<std::int64_t> (static_cast<std::int64_t> ((t - 0.15) / seconds) - 1, 0);
         k < std::min<std::int64_t> (static_cast<std::int64_t> ((t + until) / seconds) + 2, blocks); ++k)
    {
        const double u = (static_cast<double> (k) + 0.5) * seconds;
        if (u >= t - 0.15 && u < t - 0.05)
            held.push_back (db[static_cast<size_t> (k)]);
        if (u >= t - 0.05 && u <= t + until)
            low = std::min (low, db[static_cast<size_t> (k)]);
    }
    return held.empty() ? 0.0 : upperMedian (held) - low;
}

// The level of each block of `block` samples of x, in dB (-120 for silence).
inline std::vector<double> blockLevelsDb (const float* x, std::int64_t n, int block)
{
    std::vector<double> out;
    if (x == nullptr || n <= 0 || block < 1)
        return out;
    out.reserve (static_cast<size_t> (n / block + 1));
    for (std::int64_t from = 0; from < n; from += block)
    {
        const std::int64_t to = std::min (from + block, n);
        double s = 0.0;
        for (std::int64_t i = from; i < to; ++i)
            s += static_cast<double> (x[i]) * static_cast<double> (x[i]);
        const double rms = std::sqrt (s / static_cast<double> (to - from));
        out.push_back (rms > 1e-6 ? 20.0 * std::log10 (rms) : -120.0);
    }
    return out;
}

// The level of the input's first difference over [from, from + block) (samples outside the
// input count as silence), in dB: the input weighted toward its high partials, where a struck or
// plucked attack's noise stands out.
inline double brightLevelDb (const float* x, std::int64_t n, std::int64_t from, int block)
{
    double s = 0.0;
    for (std::int64_t i = std::max<std::int64_t> (from, 1); i < std::min<std::int64_t> (from + block, n); ++i)
    {
        const double d = static_cast<double> (x[i]) - static_cast<double> (x[i - 1]);
        s += d * d;
    }
    const double rms = block > 0 ? std::sqrt (s / block) : 0.0;
    return rms > 1e-6 ? 20.0 * std::log10 (rms) : -120.0;
}

// `brightLevelDb` of each block of `block` samples of x.
inline std::vector<double> brightLevelsDb (const float* x, std::int64_t n, int block)
{
    std::vector<double> out;
    if (x == nullptr || n <= 0 || block < 1)
        return out;
    for (std::int64_t from = 0; from < n; from += block)
        out.push_back (brightLevelDb (x, n, from, static_cast<int> (std::min<std::int64_t> (block, n - from))));
    return out;
}

// Levels of a sounding tone, one per block (dB), read for the tone struck again on its key.
// `first` is the tone's first block, `rise` the first block of a rise and `at` its steepest step.
struct RestrikeLevels
{
    const std::vector<double>& db;
    double seconds;  // a block's length
    int first, rise, at;
    const std::vector<double>* bright = nullptr;  // the same blocks' `brightLevelsDb`, when known

    bool valid() const noexcept { return first >= 0 && rise > first && at >= rise && at < size() && seconds > 0.0; }
    int size() const noexcept { return static_cast<int> (db.size()); }
    int blocks (double s) const noexcept { return std::max (static_cast<int> (std::lround (s / seconds)), 1); }
    double level (int j) const noexcept { return db[static_cast<size_t> (std::clamp (j, 0, size() - 1))]; }

    // The quietest block of the rise's approach (the two blocks before it and the rise itself).
    int trough() const noexcept
    {
        int t = rise;
        for (int j = std::max (rise - 2, first); j <= at; ++j)
            if (level (j) < level (t))
                t = j;
        return t;
    }

    // Seconds the level stays at or under `floor` around block t, in one run.
    double underFor (int t, double floor) const noexcept
    {
        if (level (t) > floor)
            return 0.0;
        int lo = t, hi = t;
        while (lo > first && level (lo - 1) <= floor)
            --lo;
        while (hi + 1 < size() && level (hi + 1) <= floor)
            ++hi;
        return (hi - lo + 1) * seconds;
    }

    // A decaying tone struck again comes back louder than it sounded just before: the level
    // had fallen 3 dB or more from the tone's loudest, 100 ms or more before the rise began,
    // the attack climbs 6 dB or more within 11 ms and stands 3 dB or more above the loudest
    // block of the 100 ms before the rise. A swell after a soft start, or within an attack, has
    // not fallen from a peak that long before; a vowel's notch or a tremolo's swing comes back
    // to no more than its level, and a slow swell climbs slowly.
    bool louderAgain() const
    {
        if (! valid())
            return false;
        double loudest = -1e9, recent = -1e9;
        int peak = first;
        for (int j = first; j < rise; ++j)
        {
            if (level (j) > loudest)
            {
                loudest = level (j);
                peak = j;
            }
            if (j >= rise - blocks (0.1))
                recent = std::max (recent, level (j));
        }
        std::vector<double> ahead;
        for (int j = at; j < std::min (at + std::max (blocks (0.04), 2), size()); ++j)
            ahead.push_back (level (j));
        double climb = 0.0;
        for (int j = rise; j <= at; ++j)
            climb = std::max (climb, level (j + blocks (0.011)) - level (j));
        return rise - peak >= blocks (0.1) && loudest - level (rise) >= 3.0
               && ((climb >= 6.0 && upperMedian (ahead) >= recent + 3.0) || (climb >= 8.0 && upperMedian (ahead) >= recent + 1.0));
    }

    // A key struck again while its tone still sounds brings its attack's noise: the bright level
    // climbs 12 dB or more within 15 ms of the rise, and stands 6 dB or more higher against the
    // level than over the 100 ms before it. A held tone whose level dips and comes back keeps
    // the balance of its partials, and a vowel's change of phoneme moves it less.
    bool brighterAttack() const
    {
        if (! valid() || bright == nullptr || bright->size() != db.size())
            return false;
        const auto b = [&] (int j) { return (*bright)[static_cast<size_t> (std::clamp (j, 0, size() - 1))]; };
        const int reach = blocks (0.015);
        double low = 1e9;
        for (int j = std::max (rise - reach, first); j <= at; ++j)
            low = std::min (low, b (j));
        int peak = at;
        for (int j = at; j <= std::min (at + reach, size() - 1); ++j)
            if (b (j) > b (peak))
                peak = j;
        std::vector<double> before;
        for (int j = std::max (rise - blocks (0.1), first); j < rise; ++j)
            before.push_back (b (j) - level (j));
        if (before.size() < 3)
            return false;
        return b (peak) - low >= 12.0 && b (peak) - level (peak) >= upperMedian (before) + 6.0;
    }

    // A tone let go and played again sank before the rise 20 dB under its loudest for 20 ms or
    // more (a gap of near silence), or 10 dB under for 60 ms or more. The notches between the
    // phonemes of one held vowel, or the dip between two of its breaths, are shorter.
    bool sankBefore() const
    {
        if (! valid())
            return false;
        double loudest = -1e9;
        for (int j = first; j < rise; ++j)
            loudest = std::max (loudest, level (j));
        const int t = trough();
        return underFor (t, loudest - 20.0) >= 0.02 - 1e-9 || underFor (t, loudest - 10.0) >= 0.06 - 1e-9;
    }

    // A held tone let go and sounded again on its key (a flute re-tongued, a key played again
    // while its tone still rings): the level held steady for the 200 ms before the dip (within
    // 6 dB, three blocks smoothed), sank 7 dB or more under it and stayed 6 dB under for 35 ms
    // or more, and the 100 ms from the steepest step of the rise come back to within 4.5 dB of
    // it. A tremolo's swing is not steady before its trough, the dip between two syllables of a
    // held vowel is shorter, and a tone dying away does not come back. The new note starts
    // where the level went 6 dB under (`dipStart`).
    bool dipsAndReturns() const { return dipStart() >= 0; }

    // The level of block j smoothed over three blocks.
    double smooth (int j) const noexcept { return (level (j - 1) + level (j) + level (j + 1)) / 3.0; }

    // The block of the lowest smoothed level from `from` (or the first) to the steepest step;
    // `prefer` where it ties.
    int lowestSmoothed (int from, int prefer) const noexcept
    {
        int t = prefer;
        for (int j = std::max (from, first); j <= at; ++j)
            if (smooth (j) < smooth (t))
                t = j;
        return t;
    }

    // The levels of blocks [from, to].
    std::vector<double> levels (int from, int to) const
    {
        std::vector<double> out;
        for (int j = from; j <= to; ++j)
            out.push_back (level (j));
        return out;
    }

    // How far the smoothed level moves over blocks [from, to] (dB).
    double smoothSpread (int from, int to) const noexcept
    {
        double lo = 1e9, hi = -1e9;
        for (int j = from; j <= to; ++j)
        {
            lo = std::min (lo, smooth (j));
            hi = std::max (hi, smooth (j));
        }
        return hi - lo;
    }

    // The median of blocks [j - 2, j + 2]: a tone's level without its one-block notches.
    double median5 (int j) const
    {
        double v[5];
        for (int k = 0; k < 5; ++k)
            v[k] = level (j - 2 + k);
        std::nth_element (v, v + 2, v + 5);
        return v[2];
    }

    // How far `median5` moves over blocks [from, to] (dB).
    double medianSpread (int from, int to) const
    {
        double lo = 1e9, hi = -1e9;
        for (int j = from; j <= to; ++j)
        {
            lo = std::min (lo, median5 (j));
            hi = std::max (hi, median5 (j));
        }
        return hi - lo;
    }

    // The smoothed level's lowest block from two before the rise to the onset.
    int troughNearRise() const
    {
        int t = rise;
        for (int j = std::max (rise - 2, first); j <= at; ++j)
            if (smooth (j) < smooth (t))
                t = j;
        return t;
    }

    // The blocks around `t` where the smoothed level lies at or under `level`.
    std::pair<int, int> smoothSpanUnder (int t, double level) const
    {
        int a = t, b = t;
        while (a > first && smooth (a - 1) <= level)
            --a;
        while (b + 1 < size() && smooth (b + 1) <= level)
            ++b;
        return { a, b };
    }

    // A steady tone let go and blown or bowed again on its key often only sinks 5 dB or more
    // while the new note speaks and comes back slowly: the level held within 4 dB (smoothed)
    // from 200 to 60 ms before the trough, it sank 5 dB or more, lay under the middle of that depth
    // for 35 ms or more (smoothed and not), and came back within 250 ms of the trough to within 4.5 dB of its level
    // or 6 dB over the trough. A held note's short dip (a V of 50 ms) lies under its middle half as long, and a
    // tremolo's trough follows a level that swings. Gives the trough, or -1.
    int wideDipTrough() const
    {
        if (! valid())
            return -1;
        const int t = troughNearRise();
        const int from = t - blocks (0.2), to = t - blocks (0.06);
        if (from < first || to <= from + 2)
            return -1;
        const double steady = upperMedian (levels (from, to)), depth = steady - smooth (t);
        if (smoothSpread (from, to) > 4.0 || depth < 5.0)
            return -1;
        const double middle = steady - 0.5 * depth;
        const auto [a, b] = smoothSpanUnder (t, middle);
        int ra = t, rb = t;
        while (ra > first && level (ra - 1) <= middle)
            --ra;
        while (rb + 1 < size() && level (rb + 1) <= middle)
            ++rb;
        if ((b - a + 1) * seconds < 0.035 - 1e-9 || (rb - ra + 1) * seconds < 0.035 - 1e-9)
            return -1;
        double back = -1e9;
        for (int j = t; j < std::min (t + blocks (0.25), size()); ++j)
            back = std::max (back, smooth (j));
        return back >= std::min (steady - 4.5, smooth (t) + 6.0) ? t : -1;
    }

    // A steady tone let go and played again at once on its key, the new note speaking at the
    // old one's level (a trumpet or a saxophone tongued again, an organ key struck again), read
    // against how evenly the tone itself held: the level held from 200 to 60 ms before the
    // trough, the trough lies under it by twice what the tone moved there (`median5`: a low
    // tone's one-block notches are none) and by 3.5 dB or more, the dip's half-depth lasts 10 to
    // 60 ms, the level is back within 3 dB of what it held 50 ms after the trough and stays
    // within 2.5 dB of it over the 30 to 100 ms after, and it climbs back faster than it fell
    // (the new note's attack after the old one's release: within 12 ms, or 20 ms out of a dip of
    // 8 dB and four times what the tone moved or more, in 70 % of the time, or 25 % steeper over
    // 10 ms). An uneven tone needs a deeper dip, a fading tone or a slow swell does not come
    // back that soon, a held tone's notch falls and comes back alike, and a vowel's notch
    // follows a level that swung.
    // Gives the trough, or -1. `deepSoon` (native scan) lets a dip of 10 dB and five times what
    // the tone moved or more come back in that long.
    int heldDipTrough (double deepSoon = 0.0) const
    {
        if (! valid())
            return -1;
        const int t = troughNearRise();
        const int from = t - blocks (0.2), to = t - blocks (0.06);
        if (from < first || to <= from + 2 || t + blocks (0.1) >= size())
            return -1;
        const double steady = upperMedian (levels (from, to)), own = medianSpread (from, to), depth = steady - smooth (t);
        if (smoothSpread (from, to) > 5.0 + own || own > 5.0 || depth < std::max (3.5, 2.0 * own))
            return -1;
        // (a low tone's blocks swing with its waveform, and their smoothed level with them: a
        // trough no lower than that level falls to while the tone held before it, or over the 30
        // to 100 ms after it, is the tone's own swing)
        double swingLow = 1e9;
        for (int j = from; j <= to; ++j)
            swingLow = std::min (swingLow, smooth (j));
        for (int j = t + blocks (0.03); j < t + blocks (0.1); ++j)
            swingLow = std::min (swingLow, smooth (j));
        if (smooth (t) >= swingLow)
            return -1;
        const double middle = steady - 0.5 * depth;
        const auto [a, b] = smoothSpanUnder (t, middle);
        const double width = (b - a + 1) * seconds;
        if (width < 0.01 - 1e-9 || width > 0.06 + 1e-9)
            return -1;
        int back = t, fell = t;
        while (back < t + blocks (0.05) && smooth (back) < steady - 3.0)
            ++back;
        while (fell > from && smooth (fell) < steady - 3.0)
            --fell;
        if (smooth (back) < steady - 3.0)
            return -1;
        const int w = blocks (0.01);
        double climb = 0.0, drop = 0.0;
        for (int j = t; j <= t + blocks (0.05); ++j)
            climb = std::max (climb, smooth (j + w) - smooth (j));
        for (int j = std::max (t - blocks (0.1), first); j + w <= t; ++j)
            drop = std::max (drop, smooth (j) - smooth (j + w));
        // (a dip deep against how evenly the tone held may come back in 20 ms: a low tone let go
        // falls faster than the next one speaks)
        const double soon = deepSoon > 0.0 && depth >= std::max (10.0, 5.0 * own) ? deepSoon
                          : depth >= std::max (8.0, 4.0 * own)                   ? 0.02
                                                                                 : 0.012;
        if ((back - t) * seconds > std::max (0.7 * (t - fell) * seconds, soon) + 1e-9 && climb < 1.25 * drop)
            return -1;
        return upperMedian (levels (t + blocks (0.03), t + blocks (0.1) - 1)) >= steady - 2.5 ? t : -1;
    }

    int dipStart() const
    {
        if (! valid())
            return -1;
        const int t = trough();
        const int from = t - blocks (0.28), to = t - blocks (0.08);
        if (from < first || to <= from + 2)
            return -1;
        const double steady = upperMedian (levels (from, to));
        std::vector<double> back;
        for (int j = at; j < std::min (at + blocks (0.1), size()); ++j)
            back.push_back (level (j));
        if (smoothSpread (from, to) > 6.0 || steady - level (t) < 7.0 || underFor (t, steady - 6.0) < 0.035 - 1e-9
            || upperMedian (back) < steady - 4.5)
            return -1;
        int start = t;
        while (start > first && level (start - 1) <= steady - 6.0)
            --start;
        return start;
    }

    enum class Struck
    {
        no,
        byAttack,  // the new note starts with the rise
        byDip      // the new note starts at `dipStart`
    };

    // Whether the rise is the key struck again: any of the above for an onset over the
    // detector's threshold; for a weaker one (a blown or quietly struck attack), an attack
    // louder than the tone before it or a dip the tone comes back from, as a rise out of a tone
    // that sank for a while says nothing when its onset is weak.
    Struck struckAgain (bool strongOnset) const
    {
        if (louderAgain() || brighterAttack() || (strongOnset && sankBefore()))
            return Struck::byAttack;
        return dipsAndReturns() || wideDipTrough() >= 0 || heldDipTrough() >= 0 ? Struck::byDip : Struck::no;
    }

    // Where the new note starts when struck `byDip`: for a wide dip, the middle of its bottom
    // (the blocks within 3 dB of the trough), where the new note speaks.
    int dipNoteStart() const
    {
        const int d = dipStart();
        const int t = d >= 0 ? -1 : wideDipTrough();
        if (t < 0)
            return d >= 0 ? d : heldDipTrough();
        int a = t, b = t;
        while (a > first && smooth (a - 1) <= smooth (t) + 3.0)
            --a;
        while (b + 1 < size() && smooth (b + 1) <= smooth (t) + 3.0)
            ++b;
        return (a + b) / 2;
    }
};

// A tone tongued again whose attack dips inside itself (a horn's): the attack's first peak, the
// latest from 100 ms up to 10 ms before the rise whose level falls 5 dB within 12 ms (a held
// tone's swing sinks slowly) and 6 dB or more by the rise, comes within 2 dB of where the tone
// held over the 150 to 20 ms before the tonguing; the tonguing, the lowest block of the 50 ms
// before the peak, lies 2 dB or more under it and 3 dB or more over the attack's own dip, and the
// level climbs 5 dB out of that dip within 100 ms. Gives the tonguing (where the note starts), or -1.
inline int reattackDip (const RestrikeLevels& l)
{
    if (! l.valid())
        return -1;
    // the attack's peak: the latest from 100 ms before the rise whose level falls 5 dB within 12 ms of
    // its last block within 1 dB of it (a held tone's swing sinks slowly) and 6 dB by the rise
    for (int peak = l.rise - l.blocks (0.01); peak >= std::max (l.rise - l.blocks (0.1), l.first + 2); --peak)
    {
        if (l.smooth (peak) < l.smooth (peak - 1) || l.smooth (peak) < l.smooth (peak + 1))
            continue;
        const int t = l.lowestSmoothed (peak + 1, l.rise);
        int last = peak;
        for (int j = peak; j < t; ++j)
            if (l.smooth (j) >= l.smooth (peak) - 1.0)
                last = j;
        int fallen = last;
        while (fallen < t && l.smooth (fallen) > l.smooth (peak) - 5.0)
            ++fallen;
        if ((fallen - last) * l.seconds > 0.012 + 1e-9 || l.smooth (peak) - l.smooth (t) < 6.0)
            continue;
        int dip = -1;
        for (int j = std::max (peak - l.blocks (0.05), l.first); j < peak - 1; ++j)
            if (dip < 0 || l.smooth (j) < l.smooth (dip))
                dip = j;
        if (dip < 0 || l.smooth (peak) - l.smooth (dip) < 2.0 || l.smooth (dip) - l.smooth (t) < 3.0)
            continue;
        const int from = dip - l.blocks (0.15), to = dip - l.blocks (0.02);
        if (from < l.first || to <= from + 4 || t + l.blocks (0.1) >= l.size())
            continue;
        // (the attack comes back to where the tone held before it was tongued)
        if (l.smooth (peak) < upperMedian (l.levels (from, to)) - 2.0)
            continue;
        for (int j = t + 1; j <= t + l.blocks (0.1); ++j)
            if (l.smooth (j) >= l.smooth (t) + 5.0)
                return dip;
    }
    return -1;
}

// Whether an attack out of silence (its peak within 60 ms of the steepest step 30 dB or more over
// the rise) dips 6 dB or more under that peak 10 to 50 ms after it and climbs back within 3 dB of
// it within 100 ms.
inline bool attackDipsInside (const RestrikeLevels& l)
{
    if (! l.valid())
        return false;
    int peak = l.at;
    for (int j = l.at; j < std::min (l.at + l.blocks (0.06), l.size()); ++j)
        if (l.smooth (j) > l.smooth (peak))
            peak = j;
    if (l.smooth (peak) - l.smooth (l.rise) < 30.0 || peak + l.blocks (0.15) >= l.size())
        return false;
    int t = peak + l.blocks (0.01);
    for (int j = t; j <= peak + l.blocks (0.05); ++j)
        if (l.smooth (j) < l.smooth (t))
            t = j;
    if (l.smooth (peak) - l.smooth (t) < 6.0)
        return false;
    for (int j = t + 1; j <= t + l.blocks (0.1); ++j)
        if (l.smooth (j) >= l.smooth (peak) - 3.0)
            return true;
    return false;
}

// Whether a sound's attacks out of silence dip inside themselves (`attackDipsInside`): half or
// more of its strong attacks (`rises`: each one's first block and steepest step) that rise out
// of a level 20 dB or more under their steepest step do, and one or more does.
inline bool attacksDipInside (const std::vector<double>& db, double seconds, const std::vector<std::pair<int, int>>& rises)
{
    int attacks = 0, dipping = 0;
    for (const auto& [rise, at] : rises)
    {
        const RestrikeLevels l { db, seconds, std::max (rise - 1, 0), rise, at, nullptr };
        const bool quiet = l.valid() && l.smooth (rise) < l.smooth (at) - 20.0;
        attacks += quiet ? 1 : 0;
        dipping += quiet && attackDipsInside (l) ? 1 : 0;
    }
    return dipping > 0 && dipping * 2 >= attacks;
}

// Whether a level envelope (dB per block of `seconds`) sinks `depth` dB or more, its one-block
// notches aside (`RestrikeLevels::median5`), under its loudest of the first three blocks from
// `from` somewhere before `to` (seconds).
inline bool sinksAfter (const std::vector<double>& db, double seconds, double from, double to, double depth)
{
    if (db.empty() || ! (seconds > 0.0))
        return false;
    const RestrikeLevels levels { db, seconds, 0, 1, 1 };
    const int a = std::clamp (static_cast<int> (from / seconds), 0, levels.size() - 1);
    const int b = std::clamp (static_cast<int> (to / seconds), a, levels.size() - 1);
    double top = -120.0;
    for (int k = a; k <= std::min (a + 2, b); ++k)
        top = std::max (top, levels.median5 (k));
    for (int k = a; k <= b; ++k)
        if (levels.median5 (k) < top - depth)
            return true;
    return false;
}

// The troughs of a level envelope that `isTrough` (given the levels from 300 ms before a block
// that is the lowest within 40 ms either side, that block as the rise) reads as a note let go
// and sounded again on its key, each with the block where the level has come back 2.5 dB.
template <typename IsTrough>
std::vector<std::pair<int, int>> troughReturns (const std::vector<double>& db, double seconds, const std::vector<double>* bright, IsTrough isTrough)
{
    std::vector<std::pair<int, int>> out;
    if (! (seconds > 0.0))
        return out;
    const int n = static_cast<int> (db.size());
    const RestrikeLevels all { db, seconds, 0, 1, 1, bright };
    const int reach = all.blocks (0.04), lead = static_cast<int> (std::lround (0.3 / seconds));
    for (int t = lead; t + 1 < n; ++t)
    {
        bool lowest = true;
        for (int j = t - reach; j <= t + reach && lowest; ++j)
            lowest = j == t || all.smooth (j) > all.smooth (t) || (j > t && all.smooth (j) >= all.smooth (t));
        if (! lowest || ! isTrough (RestrikeLevels { db, seconds, t - lead, t, t, bright }))
            continue;
        int back = t;
        while (back + 1 < n && all.smooth (back) < all.smooth (t) + 2.5)
            ++back;
        out.emplace_back (t, back);
        t += reach;
    }
    return out;
}

// The troughs a note let go and sounded again on its key leaves (`RestrikeLevels::wideDipTrough`,
// `RestrikeLevels::heldDipTrough`): an onset detector, which compares a few blocks with the few
// before, misses a slow return or a short dip.
inline std::vector<std::pair<int, int>> dipReturns (const std::vector<double>& db, double seconds)
{
    return troughReturns (db, seconds, nullptr,
                          [] (const RestrikeLevels& l) { return l.wideDipTrough() == l.rise || l.heldDipTrough() == l.rise; });
}

} // namespace tq
