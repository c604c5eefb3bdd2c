#include "analysis/ClassicReleaseStrikes.h"

#include "analysis/BetweenPartials.h"
#include "analysis/ClassicNoteEdits.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// (ClassicNoteEdits.cpp) The note begun later at `start` (beats, inside it), its curve from there on.
void startNoteLater (SketchNote& n, double start);

bool beginsAtReleaseStrike (const SketchNote& n, const InputLevels& in, const ClassicExtractRequest& q)
{
    if (q.input == nullptr || in.db.empty() || ! (in.seconds > 0.0) || ! (q.tempo > 0.0))
        return false;
    const BetweenPartials between (q.input, q.inputCount, q.inputRate);
    const double t = (n.start - q.inputStartBeat) * 60.0 / q.tempo, hz = 440.0 * std::pow (2.0, (n.pitch - 69.0) / 12.0);
    // (read from 120 ms before t to 70 ms after it: it looks from 20 ms before t to 20 ms after)
    return ! between.strikesInRelease (in.db, in.seconds, hz, t - 0.12, t + 0.07).empty();
}

void splitAtReleaseStrikes (std::vector<SketchNote>& notes, const InputLevels& in, const ClassicExtractRequest& q)
{
    if (notes.empty() || q.input == nullptr || in.db.empty() || ! (in.seconds > 0.0) || ! (q.tempo > 0.0))
        return;
    const BetweenPartials between (q.input, q.inputCount, q.inputRate);
    const double bps = q.tempo / 60.0;
    const auto seconds = [&] (double beat) { return (beat - q.inputStartBeat) / bps; };
    std::vector<SketchNote> out;
    for (auto n : notes)
    {
        const double hz = 440.0 * std::pow (2.0, (n.pitch - 69.0) / 12.0);
        for (const double t : between.strikesInRelease (in.db, in.seconds, hz, seconds (n.start), seconds (n.start + n.length)))
        {
            const double beat = q.inputStartBeat + t * bps;
            auto rest = n;
            startNoteLater (rest, beat);
            endNoteAt (n, beat - n.start);
            out.push_back (std::move (n));
            n = std::move (rest);
        }
        out.push_back (std::move (n));
    }
    std::stable_sort (out.begin(), out.end(), [] (const SketchNote& a, const SketchNote& b) { return a.start < b.start; });
    notes = std::move (out);
}

} // namespace tq
