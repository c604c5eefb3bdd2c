#include "analysis/SwellStarts.h"

#include "analysis/ExtractMath.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// The envelope averaged over `radius` blocks either side.
std::vector<double> smoothed (const std::vector<double>& db, int radius)
{
    const int count = static_cast<int> (db.size());
    std::vector<double> out (db.size());
    for (int k = 0; k < count; ++k)
    {
        double sum = 0.0;
        int used = 0;
        for (int j = std::max (k - radius, 0); j <= std::min (k + radius, count - 1); ++j, ++used)
            sum += db[static_cast<size_t> (j)];
        out[static_cast<size_t> (k)] = sum / used;
    }
    return out;
}

int blocksFor (double t, double seconds) noexcept
{
    return std::max (static_cast<int> (std::lround (t / seconds)), 1);
}

// Whether the level swells out of a deep trough by half its depth or more by block `until`: a
// detached note's release fell on alone and the new note swells out of the trough toward its
// own loudest. A quieter note played at once already holds at its level under the release when
// the release has fallen, and climbs less.
bool climbsBack (const std::vector<double>& l, int trough, int until, double depth)
{
    double back = l[static_cast<size_t> (trough)];
    for (int k = trough; k <= std::min (until, static_cast<int> (l.size()) - 1); ++k)
        back = std::max (back, l[static_cast<size_t> (k)]);
    return back - l[static_cast<size_t> (trough)] >= 0.5 * depth;
}

} // namespace

double attackSwellSeconds (const std::vector<double>& db, double seconds)
{
    const int count = static_cast<int> (db.size());
    if (count < 2 || ! (seconds > 0.0))
        return -1.0;
    const auto l = smoothed (db, std::max (blocksFor (0.015, seconds) - 1, 1));
    const int before = blocksFor (0.05, seconds), hold = blocksFor (0.3, seconds);
    std::vector<double> swells;
    for (int k = before; k + hold < count; ++k)
    {
        const double level = db[static_cast<size_t> (k)];
        double quietest = level;
        for (int j = k - before; j < k; ++j)
            quietest = std::min (quietest, db[static_cast<size_t> (j)]);
        if (level < quietest + 30.0)
            continue;
        bool sounds = true, fell = false;
        double loudest = -1e9;
        for (int j = k; j < k + hold; ++j)
        {
            sounds = sounds && db[static_cast<size_t> (j)] > level - 30.0;
            // (the attack's own loudest: once it has fallen 6 dB from it, it dies away or was let
            // go, and a rise after that is the next note's)
            fell = fell || l[static_cast<size_t> (j)] < loudest - 6.0;
            if (! fell)
                loudest = std::max (loudest, l[static_cast<size_t> (j)]);
        }
        if (sounds)
        {
            int j = k;
            while (l[static_cast<size_t> (j)] < loudest - 6.0)
                ++j;
            swells.push_back ((j - k) * seconds);
        }
        k += hold;
    }
    return swells.empty() ? -1.0 : upperMedian (swells);
}

std::vector<double> startsAtReleases (const std::vector<NoteSpan>& notes, const std::vector<double>& db, double seconds)
{
    std::vector<double> starts;
    for (const auto& note : notes)
        starts.push_back (note.start);
    if (db.empty() || ! (seconds > 0.0) || notes.size() < 2)
        return starts;
    const double swell = attackSwellSeconds (db, seconds);
    // (a sound whose attacks come within 6 dB of their level in under 50 ms shows a new key at
    // its attack)
    if (swell < 0.5 * kSlowSwell)
        return starts;
    const bool slow = swell >= kSlowSwell;
    const int count = static_cast<int> (db.size());
    const auto l = smoothed (db, 2);
    const auto blockAt = [&] (double t) { return std::clamp (static_cast<int> (std::floor (t / seconds)), 0, count - 1); };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        const double t = notes[i].start, earliest = notes[i - 1].start + 0.06;
        if (earliest > t - 0.03)
            continue;
        int trough = blockAt (t - 0.05);
        for (int k = trough; k <= blockAt (std::min (t + 0.15, notes[i].end)); ++k)
            if (l[static_cast<size_t> (k)] < l[static_cast<size_t> (trough)])
                trough = k;
        const int limit = std::max (blockAt (earliest), trough - blocksFor (0.25, seconds));
        int top = trough;
        for (int k = trough; k >= limit; --k)
            if (l[static_cast<size_t> (k)] > l[static_cast<size_t> (top)])
                top = k;
        const double depth = l[static_cast<size_t> (top)] - l[static_cast<size_t> (trough)];
        // (out of a deep dip the level climbs back after a detached note however its attacks
        // swell; a shallow one is a key change only where they swell slowly)
        const bool deep = depth > 12.0;
        if (depth < 5.0 || (! deep && ! slow))
            continue;
        if (deep && (notes[i].key == notes[i - 1].key || climbsBack (l, trough, blockAt (std::min (trough * seconds + 0.5, notes[i].end)), depth)))
            continue;
        int fall = trough;
        while (fall > top && l[static_cast<size_t> (fall - 1)] < l[static_cast<size_t> (top)] - 1.5)
            --fall;
        const double at = fall * seconds;
        if (at <= t - 0.03 && at >= earliest)
            starts[i] = at;
    }
    return starts;
}

} // namespace tq
