#include "analysis/SwellJoins.h"

#include "analysis/ExtractMath.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

struct Rise
{
    int trough = -1;  // where the level leaves the trough
    double seconds = -1.0;  // from there to within 3 dB of its top
    double depth = 0.0, top = -1e9;  // dB from the trough to the top, and the top
    int reach = -1;  // the first block within 3 dB of the top
};

// The rise out of the lowest block of [from, to]: from where the level last lay within 3 dB of it
// until it comes within 3 dB of its top over the 250 ms after that block (up to `until`); no rise
// when the blocks lie outside or the level does not climb 3 dB.
Rise riseOutOf (const std::vector<double>& db, double seconds, double from, double to, double until)
{
    const auto blocks = static_cast<int> (db.size());
    const auto blockAt = [&] (double t) { return std::clamp (static_cast<int> (std::floor (t / seconds)), 0, blocks - 1); };
    const int a = blockAt (from), b = blockAt (to);
    if (blocks == 0 || b <= a)
        return {};
    int trough = a;
    for (int k = a; k <= b; ++k)
        if (db[static_cast<size_t> (k)] < db[static_cast<size_t> (trough)])
            trough = k;
    const int last = std::min (blockAt (std::min (until, (trough + 0.5) * seconds + 0.25)), blocks - 1);
    if (last <= trough)
        return {};
    double top = -1e9;
    for (int k = trough; k <= last; ++k)
        top = std::max (top, db[static_cast<size_t> (k)]);
    // (read against a floor 60 dB under the top: a silence of exact zeros or of dither alike)
    const double low = std::max (db[static_cast<size_t> (trough)], top - 60.0);
    if (top < low + 3.0)
        return {};
    int reach = trough;
    while (reach < last && db[static_cast<size_t> (reach)] < top - 3.0)
        ++reach;
    int leaves = trough;
    for (int k = trough; k < reach; ++k)
        if (db[static_cast<size_t> (k)] < low + 3.0)
            leaves = k;
    return { leaves, (reach - leaves) * seconds, top - low, top, reach };
}

// How long the level took to sink into the trough (the lowest block of [from, to]): from the last
// block within 3 dB of its top over the 250 ms before the trough to the first one after that
// within 3 dB of the trough. Negative when the blocks lie outside.
double fallTime (const std::vector<double>& db, double seconds, double from, double to)
{
    const auto blocks = static_cast<int> (db.size());
    const auto blockAt = [&] (double t) { return std::clamp (static_cast<int> (std::floor (t / seconds)), 0, blocks - 1); };
    const int a = blockAt (from), b = blockAt (to);
    if (blocks == 0 || b <= a)
        return -1.0;
    int trough = a;
    for (int k = a; k <= b; ++k)
        if (db[static_cast<size_t> (k)] < db[static_cast<size_t> (trough)])
            trough = k;
    const int first = std::max (trough - static_cast<int> (std::lround (0.25 / seconds)), 0);
    double top = -1e9;
    for (int k = first; k <= trough; ++k)
        top = std::max (top, db[static_cast<size_t> (k)]);
    int falls = trough;
    while (falls > first && db[static_cast<size_t> (falls)] < top - 3.0)
        --falls;
    int sunk = falls;
    while (sunk < trough && db[static_cast<size_t> (sunk)] >= db[static_cast<size_t> (trough)] + 3.0)
        ++sunk;
    return (sunk - falls) * seconds;
}

// How much darker the tone speaks over the 60 ms from the trough than it held over the 180 to 80 ms
// before it: the input's high partials (`bright`, the same blocks' `brightLevelDb`) against its
// level, their medians.
double darkerAfter (const std::vector<double>& db, const std::vector<double>& bright, double seconds, int trough)
{
    const auto blocks = static_cast<int> (db.size());
    const auto ofBlocks = [&] (double t) { return static_cast<int> (std::lround (t / seconds)); };
    std::vector<double> before, after;
    for (int k = std::max (trough - ofBlocks (0.18), 0); k <= trough - ofBlocks (0.08); ++k)
        before.push_back (bright[static_cast<size_t> (k)] - db[static_cast<size_t> (k)]);
    for (int k = trough; k < std::min (trough + ofBlocks (0.06), blocks); ++k)
        after.push_back (bright[static_cast<size_t> (k)] - db[static_cast<size_t> (k)]);
    return before.empty() || after.empty() ? 0.0 : upperMedian (before) - upperMedian (after);
}

} // namespace

double attackRiseSeconds (const std::vector<double>& db, double seconds, double start, double until)
{
    if (db.empty() || ! (seconds > 0.0))
        return -1.0;
    const auto rise = riseOutOf (db, seconds, start - 0.05, start + 0.03, until);
    if (rise.trough < 0 || rise.depth < kAttackDepth)
        return -1.0;
    // (out of a quiet that lasted: no dip inside a sounding tone)
    const auto blocks = static_cast<int> (db.size());
    const int from = std::max (static_cast<int> (std::floor ((start - 0.3) / seconds)), 0);
    const int to = std::min (static_cast<int> (std::floor ((start - 0.06) / seconds)), blocks - 1);
    double before = -1e9;
    for (int k = from; k <= to; ++k)
        before = std::max (before, db[static_cast<size_t> (k)]);
    if (before > rise.top - kAttackDepth)
        return -1.0;
    // (from where it last lay `kAttackDepth` under its top: however quiet the quiet was)
    int leaves = rise.trough;
    for (int k = rise.trough; k < rise.reach; ++k)
        if (db[static_cast<size_t> (k)] < rise.top - kAttackDepth)
            leaves = k;
    return (rise.reach - leaves) * seconds;
}

std::vector<std::pair<double, double>> attackRises (const std::vector<double>& db, double seconds, const std::vector<double>& onsets)
{
    std::vector<std::pair<double, double>> out;
    for (const double t : onsets)
        if (const double rise = attackRiseSeconds (db, seconds, t, t + 0.3); rise >= 0.0)
            out.emplace_back (t, rise);
    return out;
}

double attackAround (const std::vector<std::pair<double, double>>& rises, double t)
{
    std::vector<double> near;
    for (const auto& [at, rise] : rises)
        if (std::abs (at - t) <= kAttacksReach)
            near.push_back (rise);
    if (near.empty())
    {
        // (none near: the nearest one's)
        double best = 1e18;
        for (const auto& [at, rise] : rises)
            if (std::abs (at - t) < best)
            {
                best = std::abs (at - t);
                near.assign (1, rise);
            }
    }
    return near.empty() ? -1.0 : upperMedian (near);
}

bool comesBackWithoutAttack (const std::vector<double>& db, const std::vector<double>& bright, double seconds, double attack, double cut,
                             double end, double margin)
{
    if (db.empty() || bright.size() != db.size() || ! (seconds > 0.0) || attack < 0.0)
        return false;
    // (a cut read a column late still has the dip it was read on behind it)
    const auto back = riseOutOf (db, seconds, cut - 0.08, cut + 0.03, end);
    const double slow = std::max (2.0 * attack, attack + 0.04) + margin;
    return back.trough >= 0 && back.seconds > slow && fallTime (db, seconds, cut - 0.08, cut + 0.03) > slow
        && darkerAfter (db, bright, seconds, back.trough) < kSwellDarker;
}

double beatSooner (double attack)
{
    return attack <= 0.02 ? 0.02 : 0.0;
}

std::vector<double> smoothedLevels (const std::vector<double>& db)
{
    std::vector<double> out (db.size());
    for (size_t k = 0; k < db.size(); ++k)
    {
        const size_t a = k > 0 ? k - 1 : k, b = std::min (k + 1, db.size() - 1);
        double sum = 0.0;
        for (size_t j = a; j <= b; ++j)
            sum += db[j];
        out[k] = sum / static_cast<double> (b - a + 1);
    }
    return out;
}

bool struckInTheClimb (const std::vector<double>& db, double seconds, const std::vector<double>& attacks, double cut, double end)
{
    if (db.empty() || ! (seconds > 0.0))
        return false;
    const auto back = riseOutOf (db, seconds, cut - 0.08, cut + 0.03, end);
    if (back.trough < 0)
        return false;
    const double left = back.trough * seconds + 0.02, top = (back.reach + 1) * seconds;
    return std::any_of (attacks.begin(), attacks.end(), [&] (double t) { return t >= left && t < top; });
}

} // namespace tq
