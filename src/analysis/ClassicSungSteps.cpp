#include "analysis/ClassicSungSteps.h"

#include "analysis/ClassicNoteEdits.h"
#include "analysis/ExtractMath.h"
#include "analysis/KeyChangeStarts.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{
namespace
{

// The curve's value (semitones from the note's key) at `x` (0..1 of its length), read on the
// straight line between its points.
double curveAt (const SketchNote& n, double x)
{
    if (n.points.empty())
        return 0.0;
    if (x <= n.points.front().x)
        return n.points.front().y;
    for (size_t k = 1; k < n.points.size(); ++k)
        if (x <= n.points[k].x)
        {
            const auto& a = n.points[k - 1];
            const auto& b = n.points[k];
            return b.x - a.x > 1e-12 ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
        }
    return n.points.back().y;
}

void shiftKey (SketchNote& n, int key)
{
    const int shift = key - n.pitch;
    n.pitch = key;
    for (auto& pt : n.points)
        pt.y -= shift;
}

} // namespace

void splitSemitoneSteps (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    if (q.input == nullptr || q.inputCount <= 0 || ! (q.inputRate > 0.0) || ! (q.tempo > 0.0))
        return;
    constexpr double kHold = 0.15, kGap = 0.03, kSteady = 1.0 / 3.0, kLeads = 3.0, kEvery = 0.01, kNear = 10.0;
    const double bps = q.tempo / 60.0, rate = q.inputRate;
    const auto hann = hannOf (powerOfTwoBlock (0.093, rate, 256));
    const auto levelOf = [&] (double u, double pitch, double other) {
        return semitoneKeyLevelDb (q.input, q.inputCount, rate, static_cast<std::int64_t> (std::llround (u * rate)), hann, pitch, other);
    };
    // the mean lead of `pitch`'s partials over `other`'s from a to b seconds
    const auto leadOver = [&] (double a, double b, int pitch, int other) {
        double lead = 0.0;
        int reads = 0;
        for (double u = a; u <= b + 1e-9; u += 2.0 * kEvery, ++reads)
            lead += levelOf (u, pitch, other) - levelOf (u, other, pitch);
        return reads > 0 ? lead / reads : 0.0;
    };
    const auto quartiles = [] (std::vector<double> v) {
        std::sort (v.begin(), v.end());
        const auto at = [&] (double f) { return v[static_cast<size_t> (std::lround (f * static_cast<double> (v.size() - 1)))]; };
        return std::array<double, 3> { at (0.25), at (0.5), at (0.75) };
    };
    std::vector<SketchNote> out;
    for (auto n : notes)
    {
        for (;;)
        {
            const double t0 = (n.start - q.inputStartBeat) / bps, length = n.length / bps;
            const int count = static_cast<int> (std::floor (length / kEvery));
            const int hold = static_cast<int> (std::lround (kHold / kEvery)), gap = static_cast<int> (std::lround (kGap / kEvery));
            if (count < 2 * hold + gap)
                break;
            std::vector<double> key;
            for (int k = 0; k < count; ++k)
                key.push_back (n.pitch + curveAt (n, (k + 0.5) / count));
            const auto stretch = [&] (int a, int b) { return std::vector<double> (key.begin() + a, key.begin() + b); };
            int found = -1, from = 0, to = 0;
            double best = 0.0;
            for (int m = hold; m + gap + hold <= count; ++m)
            {
                const auto before = quartiles (stretch (m - hold, m)), after = quartiles (stretch (m + gap, m + gap + hold));
                const double step = std::abs (after[1] - before[1]);
                if (before[2] - before[0] <= kSteady && after[2] - after[0] <= kSteady && step >= 0.7 && step <= 1.3 && step > best)
                {
                    best = step;
                    found = m;
                    from = static_cast<int> (std::lround (before[1]));
                    to = static_cast<int> (std::lround (after[1]));
                }
            }
            if (found < 0 || std::abs (to - from) != 1)
                break;
            const double endBefore = t0 + found * kEvery, startAfter = t0 + (found + gap) * kEvery;
            if (leadOver (endBefore - kHold, endBefore, from, to) < kLeads || leadOver (startAfter, startAfter + kHold, to, from) < kLeads)
                break;
            // where the second key's partials come to outsound the first's, and back from there
            // while they hold within 10 dB of their level there: the climb they took over in
            double over = startAfter;
            for (double u = endBefore; u <= startAfter + 1e-9; u += kEvery)
                if (levelOf (u, to, from) >= levelOf (u, from, to))
                {
                    over = u;
                    break;
                }
            const double there = levelOf (over, to, from);
            double cut = over;
            while (cut - kEvery >= endBefore - kHold && levelOf (cut - kEvery, to, from) >= there - kNear)
                cut -= kEvery;
            const double at = q.inputStartBeat + cut * bps;
            if (! (at > n.start) || ! (at < n.start + n.length))
                break;
            auto rest = n;
            delayNoteStart (rest, at);
            endNoteAt (n, at - n.start);
            shiftKey (n, from);
            shiftKey (rest, to);
            out.push_back (n);
            n = rest;
        }
        out.push_back (n);
    }
    notes = std::move (out);
}

} // namespace tq
