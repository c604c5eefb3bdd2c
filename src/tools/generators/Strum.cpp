/*
 * Delays the selected notes of a chord so that they start one after another. The selected notes
 * are copied into entries, sorted by start and cut into groups wherever the gap between neighbours
 * exceeds chordThreshold. Each group of two or more is then ordered by pitch, or left in start
 * order for random delays, and its notes are written back by id through the sequence. Nothing in
 * the note list itself is changed here.
 */
#include "tools/generators/Strum.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace tq
{
namespace
{

struct StrumEntry
{
    int id = -1;
    int pitch = 0;
    double start = 0.0, length = 0.0;
};

// Starts closer than this belong to one chord: a share of the median start gap, at most 0.18.
double chordThreshold (const std::vector<StrumEntry>& sorted)
{
    // Needs at least two entries, otherwise there is no gap to take the median from. A median of
    // 0.03 gives 0.105, 0.5 is capped to 0.18, and 0.004 gives 0.014, which is raised to 0.02.
    std::vector<double> gaps;
    for (size_t i = 1; i < sorted.size(); ++i)
        gaps.push_back (sorted[i].start - sorted[i - 1].start);
    std::sort (gaps.begin(), gaps.end());
    const double m = gaps[gaps.size() / 2];
    const double threshold = m <= 1.0e-6 ? 0.18 : std::min (3.5 * m, 0.18);
    return std::max (threshold, 0.02);
}

} // namespace

void strumSelectedNotes (NoteSequence& sequence, const NoteList& notes, const std::set<int>& selected,
                         double amount, int direction, bool keepEnd, const CCPointList& curve, int seed)
{
    // Written as a negated comparison so that a NaN amount also returns.
    if (selected.empty() || ! (amount >= 0.001))
        return;
    std::vector<StrumEntry> entries;
    for (const auto& n : notes)
        if (selected.count (n.id) != 0)
            entries.push_back ({ n.id, n.nn, n.start, n.len });
    if (entries.size() < 2)
        return;
    std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });

    const double threshold = chordThreshold (entries);
    std::vector<std::vector<StrumEntry>> groups { { entries.front() } };
    for (size_t i = 1; i < entries.size(); ++i)
    {
        // The gap is measured from the previous note, not from the group's first, so a chain of
        // close starts can span more than the threshold.
        if (entries[i].start - entries[i - 1].start > threshold)
            groups.emplace_back();
        groups.back().push_back (entries[i]);
    }

    for (auto& group : groups)
    {
        if (group.size() < 2)
            continue;
        if (direction == 0)
            std::stable_sort (group.begin(), group.end(), [] (const auto& a, const auto& b) { return a.pitch < b.pitch; });
        else if (direction == 1)
            std::stable_sort (group.begin(), group.end(), [] (const auto& a, const auto& b) { return a.pitch > b.pitch; });
        // The chord's start in thousandths of a beat is mixed into the seed, so chords at
        // different times draw different delays while a repeated call with the same input draws
        // the same ones.
        const auto key = static_cast<std::uint32_t> (seed) + static_cast<std::uint32_t> (static_cast<std::int64_t> (group.front().start * 1000.0));
        std::mt19937 rng (key);
        const double n = static_cast<double> (group.size());
        for (size_t i = 0; i < group.size(); ++i)
        {
            double delay = 0.0;
            if (direction != 0 && direction != 1)
            {
                const std::uint32_t w1 = rng(), w2 = rng();
                // Joins 32 and 21 random bits into a 53-bit integer and divides by 2^53, giving 0
                // <= u < 1 at full double precision.
                const double u = (static_cast<double> (w2) * 2097152.0 + static_cast<double> (w1 >> 11)) / 9007199254740992.0;
                delay = u * amount;
            }
            else
            {
                // Groups of one were skipped above, so the divisor is at least 1. Three notes get
                // 0, 0.5 and 1.
                double x = static_cast<double> (i) / (n - 1.0);
                if (! curve.empty())
                    x = std::clamp (evaluatePitchCurve (curve, x) + 1.0, 0.0, 1.0);
                delay = x * amount;
            }
            const auto& e = group[i];
            // With keepEnd a length of 0.25 delayed by 0.1 becomes 0.15. When the floor of 0.03125
            // applies, the end does move.
            const double length = keepEnd ? std::max (e.length - delay, 0.03125) : e.length;
            sequence.setNoteTimeRange (e.id, e.start + delay, length);
        }
    }
}

} // namespace tq
