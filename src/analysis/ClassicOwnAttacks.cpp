#include "analysis/ClassicOwnAttacks.h"

#include "analysis/ClassicNoteEdits.h"
#include "analysis/LeadStarts.h"
#include "analysis/OwnAttacks.h"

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
        double at = ownAttackStart (q.input, q.inputCount, q.inputRate, t, end, n.pitch, p.pitch);
        if (at <= t)
            at = resolvedAttackStart (q.input, q.inputCount, q.inputRate, t, end, n.pitch, p.pitch);
        if (at <= t || at > end - kKeeps)
            continue;
        delayNoteStart (n, q.inputStartBeat + at * bps);
        if (pEnd >= t - 0.01 && pEnd < at)
            endNoteLater (p, q.inputStartBeat + at * bps - p.start);
    }
}

} // namespace tq
