#include "analysis/ClassicOwnAttacks.h"

#include "analysis/ClassicNoteEdits.h"
#include "analysis/LeadRestrikes.h"
#include "analysis/OwnAttacks.h"

#include <algorithm>

namespace tq
{

void startNotesAtOwnAttacks (std::vector<SketchNote>& notes, const ClassicExtractRequest& q)
{
    constexpr double kGap = 0.15, kKeeps = 0.06;
    if (notes.size() < 2 || q.input == nullptr || q.inputCount <= 0 || ! (q.tempo > 0.0) || ! (q.inputRate > 0.0))
        return;
    const double bps = q.tempo / 60.0;
    const auto secondsOf = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    for (size_t i = 1; i < notes.size(); ++i)
    {
        auto& n = notes[i];
        auto& p = notes[i - 1];
        const double t = secondsOf (n.start), end = secondsOf (n.start + n.length), pEnd = secondsOf (p.start + p.length);
        if (p.pitch == n.pitch || pEnd < t - kGap)
            continue;
        const double at = ownAttackStart (q.input, q.inputCount, q.inputRate, t, end, n.pitch, p.pitch);
        if (at <= t || at > end - kKeeps)
            continue;
        delayNoteStart (n, q.inputStartBeat + at * bps);
        if (pEnd >= t - 0.01 && pEnd < at)
            endNoteLater (p, q.inputStartBeat + at * bps - p.start);
    }
}

void splitAtQuieterRestrikes (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    if (notes.empty() || in.db.empty() || ! (in.seconds > 0.0) || ! (q.tempo > 0.0))
        return;
    const double bps = q.tempo / 60.0;
    const auto seconds = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    std::vector<SketchNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto n = notes[i];
        const double until = i + 1 < notes.size() ? seconds (notes[i + 1].start) : static_cast<double> (in.db.size()) * in.seconds;
        const double ends = seconds (n.start + n.length);
        for (const auto& r : quieterRestrikes (in.db, in.seconds, seconds (n.start), ends, until))
        {
            const double beat = q.inputStartBeat + r.at * bps;
            if (beat <= n.start || beat >= n.start + n.length)
                continue;
            auto rest = n;
            delayNoteStart (rest, beat);
            endNoteAt (n, beat - n.start);
            out.push_back (std::move (n));
            n = std::move (rest);
            // (a new note too quiet for the grid's readings sounds on while its level holds)
            if (const double to = std::min (r.holds, until); to > ends)
                endNoteLater (n, q.inputStartBeat + to * bps - n.start);
        }
        out.push_back (std::move (n));
    }
    std::stable_sort (out.begin(), out.end(), [] (const SketchNote& a, const SketchNote& b) { return a.start < b.start; });
    notes = std::move (out);
}

} // namespace tq
