#include "analysis/ClassicRestrike.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// The middle of the blocks around t whose smoothed level lies within 3 dB of t's.
int bottomMiddle (const RestrikeLevels& l, int t)
{
    int a = t, b = t;
    while (a > l.first && l.smooth (a - 1) <= l.smooth (t) + 3.0)
        --a;
    while (b + 1 < l.size() && l.smooth (b + 1) <= l.smooth (t) + 3.0)
        ++b;
    return (a + b) / 2;
}

// How deep the smoothed level of blocks [from, to] dipped and came back half way on its own
// (dB under the loudest before the dip).
double ownSwing (const RestrikeLevels& l, int from, int to)
{
    double swing = 0.0, reached = -1e9, low = 1e9;
    for (int j = std::max (from, l.first); j <= to; ++j)
    {
        const double v = l.smooth (j);
        if (v > reached && low >= reached)
            reached = low = v;
        low = std::min (low, v);
        if (reached - low > 0.0 && v >= low + 0.5 * (reached - low))
        {
            swing = std::max (swing, reached - low);
            reached = low = v;
        }
    }
    return swing;
}

} // namespace

int reblownTrough (const RestrikeLevels& l)
{
    if (! l.valid())
        return -1;
    const int t = l.lowestSmoothed (l.rise - l.blocks (0.02), l.rise);
    int peak = -1;
    for (int j = std::max (t - l.blocks (0.08), l.first); j < t; ++j)
        if (peak < 0 || l.smooth (j) > l.smooth (peak))
            peak = j;
    if (peak < 0)
        return -1;
    const double top = l.smooth (peak), depth = top - l.smooth (t);
    const int from = std::max (peak - l.blocks (0.25), l.first);
    if (depth < 5.0 || peak - from < l.blocks (0.1))
        return -1;
    double reached = -1e9;
    for (int j = from; j <= peak; ++j)
    {
        reached = std::max (reached, l.smooth (j));
        if (reached - l.smooth (j) > std::max (3.0, depth - 3.0))
            return -1;
    }
    const double middle = top - 0.5 * depth;
    int a = t, b = t;
    while (a > l.first && l.smooth (a - 1) <= middle)
        --a;
    while (b + 1 < l.size() && l.smooth (b + 1) <= middle)
        ++b;
    if ((b - a + 1) * l.seconds < (depth >= 15.0 ? 0.025 : 0.035) - 1e-9)
        return -1;
    if (t + l.blocks (0.2) >= l.size())
        return -1;
    double back = -1e9;
    for (int j = t + 1; j <= t + l.blocks (0.2); ++j)
    {
        back = std::max (back, l.smooth (j));
        if (back - l.smooth (j) > std::max (3.0, depth - 3.0))
            return -1;
        if (j == t + l.blocks (0.15) && back < l.smooth (t) + 5.0)
            return -1;
    }
    return back >= l.smooth (t) + 5.0 ? t : -1;
}

int otherLevelTrough (const RestrikeLevels& l)
{
    constexpr double kKept = 1.5, kSettled = 2.0, kApart = 2.5, kDepth = 2.0, kOwn = 4.0, kMoves = 0.05;
    if (! l.valid())
        return -1;
    const int t = l.lowestSmoothed (l.rise - l.blocks (0.03), l.rise);
    const int from = t - l.blocks (0.2), to = t - l.blocks (0.06), after = t + l.blocks (0.06), until = t + l.blocks (0.14);
    if (from < l.first || to <= from + 2 || until + 2 >= l.size())
        return -1;
    const double before = upperMedian (l.levels (from, to)), then = upperMedian (l.levels (after, until));
    const double own = l.medianSpread (from, to), depth = std::min (before, then) - l.smooth (t);
    if (own > kKept || l.medianSpread (after, until) > kSettled || std::abs (then - before) < kApart || depth < std::max (kDepth, kOwn * own))
        return -1;
    const auto [a, b] = l.smoothSpanUnder (t, std::min (before, then) - 0.5 * depth);
    const double width = (b - a + 1) * l.seconds;
    if (width < 0.01 - 1e-9 || width > 0.06 + 1e-9)
        return -1;
    // (the old tone's release and the new one's attack: each within 50 ms)
    int fell = t, back = t;
    while (fell > from && l.smooth (fell) < before - 1.0)
        --fell;
    while (back < after && l.smooth (back) < then - 2.0)
        ++back;
    return (t - fell) * l.seconds <= kMoves + 1e-9 && (back - t) * l.seconds <= kMoves + 1e-9 ? t : -1;
}

int evenToneDipTrough (const RestrikeLevels& l)
{
    if (! l.valid())
        return -1;
    const int t = l.troughNearRise();
    const int from = t - l.blocks (0.2), to = t - l.blocks (0.06);
    if (from < l.first || to <= from + 4 || t + l.blocks (0.12) >= l.size())
        return -1;
    // how far the tone strays from its own line (its `median5` against a straight fit)
    const int n = to - from + 1;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    std::vector<double> m;
    for (int j = from; j <= to; ++j)
    {
        const double x = j - from, y = l.median5 (j);
        m.push_back (y);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / std::max (n * sxx - sx * sx, 1e-9), offset = (sy - slope * sx) / n;
    double lo = 1e9, hi = -1e9;
    for (int k = 0; k < n; ++k)
    {
        lo = std::min (lo, m[static_cast<size_t> (k)] - (offset + slope * k));
        hi = std::max (hi, m[static_cast<size_t> (k)] - (offset + slope * k));
    }
    const double own = hi - lo, steady = upperMedian (l.levels (from, to)), depth = steady - l.smooth (t);
    if (own > 3.0 || depth < std::max (8.0, 5.0 * own))
        return -1;
    const auto [a, b] = l.smoothSpanUnder (t, steady - 0.5 * depth);
    const double width = (b - a + 1) * l.seconds;
    if (width < 0.015 - 1e-9 || width > 0.06 + 1e-9)
        return -1;
    int back = t;
    while (back < t + l.blocks (0.05) && l.smooth (back) < steady - 3.0)
        ++back;
    if (l.smooth (back) < steady - 3.0)
        return -1;
    return upperMedian (l.levels (t + l.blocks (0.05), t + l.blocks (0.12))) >= steady - 2.5 ? t : -1;
}

std::vector<std::pair<int, int>> reblownReturns (const std::vector<double>& db, double seconds)
{
    return troughReturns (db, seconds, nullptr, [] (const RestrikeLevels& l) { return reblownTrough (l) == l.rise; });
}

std::vector<std::pair<int, int>> evenToneDipReturns (const std::vector<double>& db, double seconds)
{
    return troughReturns (db, seconds, nullptr, [] (const RestrikeLevels& l) { return evenToneDipTrough (l) == l.rise; });
}

// [begin, end) pieces of a run of a track split where its key is played again after a gap: at
// an onset of the frame levels (`novelty`, per frame) that follows frames the track bridged
// without a reading (`strength` 0) for two frames and 15 ms or more, each piece at least a
// note long. (A rise inside the sounding line tells nothing: a frame's top level swings by tens
// of dB as a pitch moves across the rows.)
std::vector<std::pair<int, int>> replayedPieces (const std::vector<double>& novelty, const std::vector<float>& strength,
                                                 double hop, int minNoteFrames, int first, int from, int to)
{
    constexpr double kOnsetStrength = 1.5;
    const int frames = static_cast<int> (novelty.size());
    std::vector<std::pair<int, int>> out;
    int begin = from, bridged = 0;
    for (int k = from; k < to; ++k)
    {
        const int t = first + k;
        if (t >= frames)
            break;
        const bool gap = bridged >= 2 && bridged * hop >= 0.015 - 1e-9;
        bridged = strength[static_cast<size_t> (k)] > 0.0f ? 0 : bridged + 1;
        if (! gap || novelty[static_cast<size_t> (t)] <= kOnsetStrength)
            continue;
        if (k - begin >= minNoteFrames && to - k >= minNoteFrames)
        {
            out.emplace_back (begin, k);
            begin = k;
        }
    }
    out.emplace_back (begin, to);
    return out;
}

namespace
{
// A held tone bowed again more quietly, its release falling into the new stroke: the level fell
// from where it held (`median5` within 5 dB over the 150 to 20 ms before it fell 3 dB under the
// loudest of the 150 ms before the trough `low`), climbed 5 dB or more out of the trough, and the
// new stroke holds 3 dB or more under the old level, `median5` within 6 dB over the 100 to 300 ms
// after the trough, before `to`. Gives the block where the level fell (the new stroke's start), or -1.
int quieterStroke (const std::vector<double>& db, double seconds, int low, int to)
{
    const auto blocks = [&] (double s) { return static_cast<int> (std::lround (s / seconds)); };
    const RestrikeLevels l { db, seconds, 0, 1, 1 };
    double top = -1e9;
    for (int j = std::max (low - blocks (0.15), 0); j <= low; ++j)
        top = std::max (top, l.smooth (j));
    int fell = low;
    while (fell > std::max (low - blocks (0.15), 1) && l.smooth (fell - 1) < top - 3.0)
        --fell;
    const int a = fell - blocks (0.15), b = fell - blocks (0.02), c = low + blocks (0.1), e = low + blocks (0.3);
    if (a < 2 || e >= std::min (to, l.size() - 2))
        return -1;
    const double was = upperMedian (l.levels (a, b)), now = upperMedian (l.levels (c, e));
    if (l.medianSpread (a, b) > 5.0 || now > was - 3.0 || now < l.smooth (low) + 5.0 || l.medianSpread (c, e) > 6.0)
        return -1;
    return fell;
}

// The level over the blocks within 15 ms either side of j (dB of their mean power).
double levelAround (const std::vector<double>& db, double seconds, int j)
{
    const int half = std::max (static_cast<int> (std::lround (0.015 / seconds)), 1), n = static_cast<int> (db.size());
    double sum = 0.0;
    int count = 0;
    for (int k = std::max (j - half, 0); k <= std::min (j + half, n - 1); ++k, ++count)
        sum += std::pow (10.0, db[static_cast<size_t> (k)] / 10.0);
    return count > 0 && sum > 0.0 ? 10.0 * std::log10 (sum / count) : -120.0;
}

// A held tone let go and bowed again more quietly at once, the old stroke's release falling into
// the new one with no dip to climb back from: from where it held (`median5` within 5 dB over the
// 175 to 60 ms before `t`, its 30 ms means within 6 dB and no more than 4 dB over that over the
// 300 to 60 ms before t) the level (30 ms means) falls as a release does, 8 dB or more within
// 120 ms of t, to a trough within 250 ms of t, and the new stroke then holds over the 80 to 240 ms
// after the trough 4 to 20 dB under the old level, 2.5 dB or more over the trough, within 5 dB,
// and its last 80 ms no more than 1.5 dB under its first. A tone let go with no new stroke falls
// on (its reverberation too), a beat or a tremolo comes back to its level, a fade falls slowly.
// Gives the block where the level went 3 dB under the old level, or -1.
int strokeUnderRelease (const std::vector<double>& db, double seconds, int t, int to)
{
    const auto blocks = [&] (double s) { return static_cast<int> (std::lround (s / seconds)); };
    const RestrikeLevels l { db, seconds, 0, 1, 1 };
    const int a = t - blocks (0.175), b = t - blocks (0.06);
    if (a < 2 || t + blocks (0.25) >= l.size())
        return -1;
    const double was = upperMedian (l.levels (a, b));
    if (l.medianSpread (a, b) > 5.0)
        return -1;
    const auto around = [&] (int j) { return levelAround (db, seconds, j); };
    // (a tone that swung on its own before, or stood higher, beats or dies away: a piano's ring)
    double top = -1e9, bottom = 1e9;
    for (int j = std::max (t - blocks (0.3), 2); j <= b; j += std::max (blocks (0.01), 1))
    {
        top = std::max (top, around (j));
        bottom = std::min (bottom, around (j));
    }
    if (top - bottom > 6.0 || top > was + 4.0)
        return -1;
    bool fast = false;
    for (int j = t; j <= t + blocks (0.12) && ! fast; ++j)
        fast = around (j) <= was - 8.0;
    if (! fast)
        return -1;
    int low = t;
    for (int j = t; j <= t + blocks (0.25); ++j)
        if (around (j) < around (low))
            low = j;
    const int c = low + blocks (0.08), e = low + blocks (0.24), step = std::max (blocks (0.01), 1);
    if (e >= std::min (to, l.size() - 2))
        return -1;
    std::vector<double> held, first, last;
    for (int j = c; j <= e; j += step)
    {
        held.push_back (around (j));
        if (j < c + blocks (0.08))
            first.push_back (around (j));
        if (j > e - blocks (0.08))
            last.push_back (around (j));
    }
    const double now = upperMedian (held);
    const auto [lo, hi] = std::minmax_element (held.begin(), held.end());
    if (now > was - 4.0 || now < was - 20.0 || now < around (low) + 2.5 || *hi - *lo > 5.0 || upperMedian (last) < upperMedian (first) - 1.5)
        return -1;
    int fell = t;
    while (fell > b && l.smooth (fell - 1) < was - 3.0)
        --fell;
    while (fell < low && l.smooth (fell) >= was - 3.0)
        ++fell;
    return fell;
}
} // namespace

std::vector<int> rebowedStarts (const std::vector<double>& db, double seconds, PartialDrift& drift, double hz, int from, int to)
{
    std::vector<int> out;
    if (! (seconds > 0.0))
        return out;
    const auto blocks = [&] (double s) { return static_cast<int> (std::lround (s / seconds)); };
    const int n = static_cast<int> (db.size());
    from = std::max (from, 0);
    to = std::min (to, n);
    const auto level = [&] (int a, int b, bool highest) {
        double v = highest ? -1e9 : 1e9;
        for (int j = std::max (a, 0); j <= std::min (b, n - 1); ++j)
            v = highest ? std::max (v, db[static_cast<size_t> (j)]) : std::min (v, db[static_cast<size_t> (j)]);
        return v;
    };
    const int edge = blocks (0.15), nearFrom = blocks (0.15), nearTo = blocks (0.35);
    for (int t = from + edge; t < to - edge; ++t)
    {
        // the level sank and came back
        const double was = level (t - blocks (0.175), t - blocks (0.06), true);
        if (level (t - blocks (0.06), t + blocks (0.012), false) > was - 3.0)
            continue;
        // (a quieter stroke whose level only stops the release's fall, read from the level alone)
        const int under = strokeUnderRelease (db, seconds, t, to);
        int low = t - blocks (0.06);
        for (int j = low; j <= std::min (t + blocks (0.2), n - 1); ++j)
            if (db[static_cast<size_t> (j)] < db[static_cast<size_t> (low)])
                low = j;
        // (its trough lies later: a release falling on)
        const bool near = low <= t + blocks (0.06);
        if (! near && under < from + edge)
            continue;
        const double back = level (low, low + blocks (0.26), true);
        const bool again = near && back >= db[static_cast<size_t> (low)] + 3.0 && std::abs (back - was) <= 3.0;
        const int fell = again || ! near ? -1 : quieterStroke (db, seconds, low, to);
        if (! again && fell < from + edge && under < from + edge)
            continue;
        // the partials drift apart there as nowhere else in the note
        const auto apart = [&] {
            const double d = drift.at (t, hz);
            if (d < 10.0 || drift.at (t - 1, hz) > d || drift.at (t + 1, hz) > d)
                return false;
            double own = 0.0;
            for (int j = std::max (t - nearTo, from); j <= t - nearFrom; ++j)
                own = std::max (own, drift.at (j, hz));
            // (a quieter stroke's own drift is read clear of the next note's start)
            for (int j = t + nearFrom; j <= std::min (t + nearTo, again ? to - 1 : to - blocks (0.1)); ++j)
                own = std::max (own, drift.at (j, hz));
            return d >= 1.6 * own;
        };
        const bool drifts = (again || fell >= from + edge) && apart();
        if (! drifts && under < from + edge)
            continue;
        // (a tone on the key's even partials alone after it is a leap an octave up)
        if (drift.oddShare (t + blocks (0.15), hz) < 0.1)
            continue;
        const int start = ! drifts ? under : again ? std::min (t - blocks (0.03), low) : fell;
        if (out.empty() || start - out.back() > edge)
            out.push_back (start);
    }
    return out;
}

bool apartOnlyInTheTrough (const std::vector<double>& db, double seconds, PartialDrift& drift, double hz, int stroke)
{
    const int n = static_cast<int> (db.size());
    if (! (seconds > 0.0) || stroke < 0 || stroke >= n)
        return false;
    const auto blocks = [&] (double s) { return static_cast<int> (std::lround (s / seconds)); };
    int peak = stroke;
    for (int j = stroke; j <= std::min (stroke + blocks (0.1), n - 1); ++j)
        if (drift.at (j, hz) > drift.at (peak, hz))
            peak = j;
    const double d = drift.at (peak, hz);
    if (d <= 0.0)
        return false;
    double was = -1e9, low = 1e9;
    for (int j = std::max (peak - blocks (0.175), 0); j <= peak - blocks (0.06); ++j)
        was = std::max (was, db[static_cast<size_t> (j)]);
    for (int j = std::max (peak - blocks (0.06), 0); j <= std::min (peak + blocks (0.06), n - 1); ++j)
        low = std::min (low, db[static_cast<size_t> (j)]);
    if (! (was > low))
        return false;
    // (over the 350 ms either side of the peak at most)
    const double middle = 0.5 * (was + low);
    const int reach = blocks (0.35);
    for (int j = peak; j >= std::max (peak - reach, 0) && drift.at (j, hz) >= 0.5 * d; --j)
        if (db[static_cast<size_t> (j)] >= middle)
            return false;
    for (int j = peak + 1; j <= std::min (peak + reach, n - 1) && drift.at (j, hz) >= 0.5 * d; ++j)
        if (db[static_cast<size_t> (j)] >= middle)
            return false;
    return true;
}

RestrikeLevels::Struck classicStruckAgain (const RestrikeLevels& levels, bool strongOnset, int attackStart, int* startBlock,
                                          bool dipsBetweenNotes, bool dipsInsideAttacks)
{
    auto struck = levels.struckAgain (strongOnset);
    int start = attackStart;
    if (struck == RestrikeLevels::Struck::byDip)
    {
        const int wide = levels.dipStart() >= 0 ? levels.trough() : levels.wideDipTrough();
        start = bottomMiddle (levels, wide >= 0 ? wide : levels.heldDipTrough());
    }
    else if (struck == RestrikeLevels::Struck::no)
    {
        int t = reblownTrough (levels);
        // (a tone that dipped as deep on its own since its attack swings: a horn's held note)
        if (t >= 0)
        {
            double top = -1e9;
            for (int j = std::max (t - levels.blocks (0.08), levels.first); j < t; ++j)
                top = std::max (top, levels.smooth (j));
            if (ownSwing (levels, levels.first + levels.blocks (0.06), t - levels.blocks (0.08)) >= top - levels.smooth (t) - 1.5)
                t = -1;
        }
        if (t < 0 && dipsBetweenNotes)
            t = evenToneDipTrough (levels);
        if (t < 0)
            t = otherLevelTrough (levels);
        if (t >= 0)
        {
            struck = RestrikeLevels::Struck::byDip;
            start = bottomMiddle (levels, t);
        }
    }
    // (a sound whose attacks dip inside themselves: the dip before the attack's own is where it was tongued)
    if (dipsInsideAttacks)
    {
        const int dip = reattackDip (levels);
        if (dip >= 0)
        {
            struck = RestrikeLevels::Struck::byDip;
            start = dip;
        }
    }
    if (startBlock != nullptr)
        *startBlock = start;
    return struck;
}

} // namespace tq
