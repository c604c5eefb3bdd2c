#include "analysis/LoopSwells.h"

#include "analysis/ClassicInputLevels.h"
#include "analysis/ExtractMath.h"
#include "analysis/SoundPassages.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Seconds a note on the key may follow the note before and still sit in its dip (a long window
// ends a note early in it), and a reference's start clear of its key's note before.
constexpr double kJoinGap = 0.15, kOwnStartGap = 0.15;
// The stretch read: from `kBefore` before the cut (no sooner than `kSettled` into the tone) to
// `kAfter` after it; the dip's course from `kDip` before the cut, its trough up to `kTroughAfter`
// after it.
constexpr double kBefore = 0.2, kAfter = 0.15, kSettled = 0.1, kDip = 0.08, kTroughAfter = 0.03;
// dB the dip sinks at least, dB its course may stray from the reference's at most (and a sixth
// of its depth), and seconds either start may lie off the sample's.
constexpr double kDipDepth = 6.0, kStray = 1.0, kShift = 0.03;
constexpr int kKeyReach = 12;

// The level at t seconds, read on the straight line between blocks' centres.
double levelAt (const std::vector<double>& db, double seconds, double t)
{
    const double x = t / seconds - 0.5;
    const auto last = static_cast<double> (db.size() - 1);
    if (x <= 0.0)
        return db.front();
    if (x >= last)
        return db.back();
    const auto k = static_cast<size_t> (x);
    const double f = x - static_cast<double> (k);
    return db[k] + (db[k + 1] - db[k]) * f;
}

} // namespace

std::vector<char> loopDipStarts (const std::vector<KeyedSpan>& notes, const InputLevels& in)
{
    const auto& db = in.db;
    const double seconds = in.seconds;
    std::vector<char> out (notes.size(), 0);
    if (notes.size() < 2 || db.size() < 2 || ! (seconds > 0.0))
        return out;
    const size_t count = notes.size();
    // the note before on its key that note i follows within `kJoinGap`, none begun between
    std::vector<int> before (count, -1);
    // where a note's own start stays clear of other notes' starts
    std::vector<double> clearUntil (count, 0.0);
    std::vector<char> ownStart (count, 1);
    for (size_t i = 0; i < count; ++i)
    {
        clearUntil[i] = i + 1 < count ? notes[i + 1].start : notes[i].end;
        for (size_t j = i; j-- > 0;)
        {
            if (notes[j].key != notes[i].key)
            {
                if (notes[j].end > notes[i].start - kJoinGap)
                    break;
                continue;
            }
            const double gap = notes[i].start - notes[j].end;
            if (gap <= kOwnStartGap)
                ownStart[i] = 0;
            if (gap <= kJoinGap && j + 1 == i)
                before[i] = static_cast<int> (j);
            break;
        }
        // (a reference runs on through its key's pieces: the level is read, not the notes)
        for (size_t j = i + 1; j < count && notes[j].key == notes[i].key && notes[j].start - notes[j - 1].end <= kJoinGap; ++j)
            clearUntil[i] = j + 1 < count ? notes[j + 1].start : notes[j].end;
    }
    std::vector<int> passages (count);
    for (size_t i = 0; i < count; ++i)
        passages[i] = passageAt (in.passages, static_cast<int> (notes[i].start / seconds));
    std::vector<double> from (count);
    for (size_t i = 0; i < count; ++i)
    {
        from[i] = notes[i].start;
        if (before[i] < 0)
            continue;
        const auto p = static_cast<size_t> (before[i]);
        const double s = from[p], c = notes[i].start, d = c - s;
        const double u0 = std::max (d - kBefore, kSettled), u1 = d + std::min (kAfter, notes[i].end - c);
        if (u0 >= d - 0.05 || u1 <= d + 0.05)
            continue;
        std::vector<double> mine;
        for (double u = u0; u <= u1 + 1e-9; u += seconds)
            mine.push_back (levelAt (db, seconds, s + u));
        const double top = *std::max_element (mine.begin(), mine.end());
        double trough = 1e9;
        for (double u = d - kDip; u <= d + kTroughAfter + 1e-9; u += seconds)
            trough = std::min (trough, levelAt (db, seconds, s + u));
        const double depth = top - trough;
        if (depth < kDipDepth || top < -100.0)
            continue;
        double best = 1e9;
        for (size_t r = 0; r < count; ++r)
        {
            // (another sound's notes in a recording of several in turn are no reference)
            if (! ownStart[r] || r == i || r == p || std::abs (notes[r].key - notes[i].key) > kKeyReach
                || passages[r] != passages[i])
                continue;
            if (notes[r].key == notes[i].key && std::abs (notes[r].start - s) < 1e-9)
                continue;
            const double f = std::pow (2.0, (notes[i].key - notes[r].key) / 12.0);
            // (either start read up to `kShift` off where the sample began)
            for (double shift = -kShift; shift <= kShift + 1e-9; shift += seconds)
            {
                const double at = notes[r].start + shift;
                if (at + f * u1 > clearUntil[r] || (at <= s + u1 && at + f * u1 >= s))
                    continue;
                std::vector<double> diff;
                size_t k = 0;
                for (double u = u0; u <= u1 + 1e-9 && k < mine.size(); u += seconds, ++k)
                    diff.push_back (mine[k] - levelAt (db, seconds, at + f * u));
                // (the level's offset read over the whole stretch, its course over the dip)
                const double mid = upperMedian (diff);
                double sum = 0.0;
                int n = 0;
                for (size_t j = 0; j < diff.size(); ++j)
                    if (u0 + static_cast<double> (j) * seconds >= d - kDip)
                    {
                        sum += (diff[j] - mid) * (diff[j] - mid);
                        ++n;
                    }
                if (n > 0)
                    best = std::min (best, std::sqrt (sum / static_cast<double> (n)));
            }
        }
        if (best <= std::min (kStray, depth / 6.0))
        {
            out[i] = 1;
            from[i] = s;
        }
    }
    return out;
}

} // namespace tq
