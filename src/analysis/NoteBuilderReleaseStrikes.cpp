// The native note builder's notes struck again quietly under their release: the new stroke's
// hammer noise stands between the old tone's partials as they fall (`BetweenPartials::
// strikesInRelease`). The walk reads such a stroke as the old note's fading tail, or ends the old
// note at or before it, and so reads none of the new one.

#include "analysis/BetweenPartials.h"
#include "analysis/ClassicInputLevels.h"
#include "analysis/NoteBuilder.h"
#include "analysis/NoteBuilderEdits.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

double blockDb (const InputLevels& in, double t)
{
    const auto k = static_cast<std::int64_t> (t / in.seconds);
    if (k < 0 || k >= static_cast<std::int64_t> (in.db.size()))
        return -120.0;
    return in.db[static_cast<size_t> (k)];
}

// The highest short-block level from `from` to `to` (seconds).
double highestDb (const InputLevels& in, double from, double to)
{
    double high = -120.0;
    for (double t = from; t < to; t += in.seconds)
        high = std::max (high, blockDb (in, t));
    return high;
}

} // namespace

// A note is two where its key is struck again quietly under its release and it keeps its key
// over the 120 ms either side; the second begins at the strike. The strike is looked for past the
// note's end too, up to the next note's start (at most 250 ms on): there the walk ended the old
// note, and the new one is read from the strike on, until the next note or until its level falls
// as far under its highest as the old note's had fallen where the walk ended it. A strike that
// another key's note follows within 150 ms is left alone: a sung key change's breath and
// consonant stand between the old tone's partials as it falls.
void NoteBuilder::splitAtReleaseStrikes (const InputLevels& in)
{
    if (notes.empty() || params.input == nullptr || params.inputCount <= 0 || in.db.empty() || ! (in.seconds > 0.0) || ! (tempo > 0.0))
        return;
    constexpr double kPast = 0.25, kFromEnd = 0.05, kSide = 0.12, kOtherKey = 0.15, kOwnStart = 0.05, kRead = 0.06;
    const BetweenPartials between (params.input, params.inputCount, rate);
    const double bps = tempo / 60.0, last = static_cast<double> (params.inputCount) / rate;
    const auto seconds = [&] (double beat) { return (beat - startBeat) / bps; };
    std::sort (notes.begin(), notes.end(), [] (const auto& a, const auto& b) { return a.startBeat < b.startBeat; });
    std::vector<ExtractedNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto n = notes[i];
        const double first = seconds (n.startBeat), ends = seconds (n.startBeat + n.lengthBeats);
        // (the next note beginning after this one's start, on any key, and the next on another key)
        double next = last, nextOther = last;
        for (size_t j = i + 1; j < notes.size(); ++j)
        {
            const double s = seconds (notes[j].startBeat);
            if (s <= first)
                continue;
            next = std::min (next, s);
            if (notes[j].pitch != n.pitch)
                nextOther = std::min (nextOther, s);
        }
        const double to = std::max (ends, std::min (ends + kPast, next));
        const double hz = 440.0 * std::pow (2.0, (n.pitch + n.centsOffset / 100.0 - 69.0) / 12.0);
        double begins = first;
        for (const double t : between.strikesInRelease (in.db, in.seconds, hz, first, to))
        {
            if (t < begins || nextOther - t < kOtherKey || std::abs (next - t) < kOwnStart)
                continue;
            const double pieceEnds = seconds (n.startBeat + n.lengthBeats);
            if (t < pieceEnds - kFromEnd)
            {
                if (! keepsItsKeyOver (n, begins, pieceEnds, t, kSide))
                    continue;
                auto rest = cutNoteAt (n, (t - begins) * bps);
                out.push_back (n);
                n = std::move (rest);
                begins = t;
                continue;
            }
            // (past the walk's end: how far the old note fell under its highest before it ended)
            const double fell = highestDb (in, begins, begins + kRead) - highestDb (in, pieceEnds - kRead, pieceEnds);
            const double high = highestDb (in, t, t + kRead);
            double until = t + params.minNoteMs / 1000.0;
            while (until < next && blockDb (in, until) > high - std::max (fell, 0.0))
                until += in.seconds;
            until = std::min (until, next);
            if (t < pieceEnds)
                endNoteAt (n, (t - begins) * bps);
            ExtractedNote struck = n;
            struck.startBeat = t * bps + startBeat;
            struck.lengthBeats = std::max ((until - t) * bps, 0.001);
            struck.bends.clear();
            if (! n.bends.empty())
                struck.bends = { { 0.0, noteCentsAt (n, 1.0), n.bends.back().confidence }, { 1.0, noteCentsAt (n, 1.0), n.bends.back().confidence } };
            struck.velocity = velocityOfAttackDb (high);
            out.push_back (n);
            n = std::move (struck);
            begins = t;
        }
        out.push_back (std::move (n));
    }
    std::sort (out.begin(), out.end(), [] (const auto& a, const auto& b) { return a.startBeat < b.startBeat; });
    notes = std::move (out);
}

} // namespace tq
