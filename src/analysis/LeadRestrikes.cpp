/*
 * Smooths a tone's block levels into a local array, then scans it for a step down to a quieter,
 * steady level. Each block goes through tests in turn: a steady hold before it, a fall at it, a
 * plateau after it and no climb back. A block that passes gives one entry and a jump ahead, so
 * entries come out in time order.
 */
#include "analysis/LeadRestrikes.h"

#include "analysis/ExtractMath.h"

#include <algorithm>
#include <cmath>

namespace tq
{

std::vector<QuieterRestrike> quieterRestrikes (const std::vector<double>& db, double seconds, double begins, double ends, double until)
{
    constexpr double kHeld = 0.15, kHeldTo = 0.02, kHeldSwing = 6.0, kLetGo = 3.0, kFrom = 0.08, kTo = 0.2, kDrop = 4.0, kSounds = 30.0,
                     kFlat = 2.5, kStays = 0.35, kBack = 2.0, kApart = 0.2;
    std::vector<QuieterRestrike> out;
    if (db.empty() || ! (seconds > 0.0) || ends - begins < kHeld || until - begins < kHeld + kTo)
        return out;
    const int size = static_cast<int> (db.size());
    // At least one block, so a coarse block length cannot shrink an offset to zero.
    const auto blocks = [&] (double s) { return std::max (static_cast<int> (std::lround (s / seconds)), 1); };
    const auto blockOf = [&] (double t) { return std::clamp (static_cast<int> (std::floor (t / seconds)), 0, size - 1); };
    const int first = blockOf (begins), last = blockOf (until), inside = blockOf (ends);
    std::vector<double> level (static_cast<size_t> (last - first + 1));
    for (int k = first; k <= last; ++k)
    {
        double power = 0.0;
        int used = 0;
        for (int j = std::max (k - 1, 0); j <= std::min (k + 1, size - 1); ++j, ++used)
            power += std::pow (10.0, db[static_cast<size_t> (j)] / 10.0);
        // Averaged as power, not dB; the 1e-12 floor keeps silence at -120 dB instead of minus
        // infinity.
        level[static_cast<size_t> (k - first)] = 10.0 * std::log10 (std::max (power / used, 1e-12));
    }
    const auto at = [&] (int k) { return level[static_cast<size_t> (std::clamp (k, first, last) - first)]; };
    const auto range = [&] (int a, int b, double& lo, double& hi) {
        lo = 1e9;
        hi = -1e9;
        for (int k = a; k <= b; ++k)
        {
            lo = std::min (lo, at (k));
            hi = std::max (hi, at (k));
        }
    };
    const auto mean = [&] (int a, int b) {
        double sum = 0.0;
        for (int k = a; k <= b; ++k)
            sum += at (k);
        return sum / std::max (b - a + 1, 1);
    };
    for (int k = first + blocks (kHeld); k + blocks (kTo) <= last && k < inside; ++k)
    {
        const int heldFrom = k - blocks (kHeld), heldTo = k - blocks (kHeldTo);
        double lo = 0.0, hi = 0.0;
        range (heldFrom, heldTo, lo, hi);
        if (hi - lo > kHeldSwing)
            continue;
        std::vector<double> held;
        for (int j = heldFrom; j <= heldTo; ++j)
            held.push_back (at (j));
        const double hold = upperMedian (held);
        // Only the crossing itself counts, so later blocks of the same fall do not match against
        // this hold.
        if (! (at (k - 1) >= hold - kLetGo && at (k) < hold - kLetGo))
            continue;
        const int a = k + blocks (kFrom), b = k + blocks (kTo), mid = (a + b) / 2;
        double afterLo = 0.0, afterHi = 0.0;
        range (a, b, afterLo, afterHi);
        const double after = mean (a, b);
        // (against the hold's own trend carried on to there: a decaying tone falls on as it did)
        const int heldMid = (heldFrom + heldTo) / 2;
        // A rising hold counts as flat. With 10 ms blocks and k = 100, the halves' centres lie 7
        // blocks apart; a 0.7 dB fall between them gives -0.1 dB a block, carried 23 blocks to 2.3
        // dB under the hold's mean.
        const double trend = std::min (0.0, (mean (heldMid + 1, heldTo) - mean (heldFrom, heldMid)) / std::max (heldTo - heldMid, 1));
        const double carried = mean (heldFrom, heldTo) + trend * ((a + b) / 2 - (heldFrom + heldTo) / 2);
        if (after > carried - kDrop || afterHi > hold - kDrop + kBack || afterLo < hold - kSounds || afterHi - afterLo > kHeldSwing
            || std::abs (mean (a, mid) - mean (mid + 1, b)) > kFlat)
            continue;
        double stayLo = 0.0, stayHi = 0.0;
        // Near the end of the reading this window is cut at last, so less than 350 ms may be
        // checked.
        range (a, std::min (last, k + blocks (kStays)), stayLo, stayHi);
        if (stayHi > hold - kBack)
            continue;
        // (the new note holds on as long as the level holds within 6 dB of its own)
        int holds = b;
        while (holds < last && at (holds + 1) >= after - kHeldSwing)
            ++holds;
        out.push_back ({ (k + 0.5) * seconds, (holds + 1) * seconds });
        // The loop's own ++k adds one more block to this jump.
        k += blocks (kApart);
    }
    return out;
}

} // namespace tq
