// The native note builder's passes over its finished notes.

#include "analysis/ClassicNoteEdits.h"
#include "analysis/NoteBuilder.h"
#include "analysis/SwellStarts.h"

#include <algorithm>

namespace tq
{
namespace
{

// Begins n at `start` (earlier than its start), its bends kept where they lie in time and the
// first held over the gain.
void startEarlier (ExtractedNote& n, double start)
{
    const double gained = n.startBeat - start, length = n.lengthBeats + gained;
    for (auto& b : n.bends)
        b.position = (b.position * n.lengthBeats + gained) / length;
    if (! n.bends.empty())
    {
        auto lead = n.bends.front();
        lead.position = 0.0;
        n.bends.insert (n.bends.begin(), lead);
    }
    n.startBeat = start;
    n.lengthBeats = length;
}

} // namespace

// A note of 140 ms or less that the next note follows at once (within 30 ms) on the key of one of
// its partials 2 to 8 was that note's start read at a multiple of its period: the next note
// begins there.
void NoteBuilder::joinPartialReadings()
{
    const double bps = tempo / 60.0;
    std::vector<ExtractedNote> out;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& n = notes[i];
        if (i + 1 < notes.size())
        {
            auto& next = notes[i + 1];
            const double gap = (next.startBeat - n.startBeat - n.lengthBeats) / bps;
            if (n.lengthBeats / bps <= 0.14 && gap >= -0.005 && gap <= 0.03 && onAPartialOf (next.pitch, n.pitch))
            {
                startEarlier (next, n.startBeat);
                continue;
            }
        }
        out.push_back (n);
    }
    notes = std::move (out);
}

// A note begun earlier keeps its bends where they lie; the note before, cut there, keeps the
// bends up to its new end.
void NoteBuilder::startAtReleases()
{
    const double bps = tempo / 60.0;
    std::vector<NoteSpan> spans;
    for (const auto& n : notes)
        spans.push_back ({ (n.startBeat - startBeat) / bps, (n.startBeat + n.lengthBeats - startBeat) / bps });
    const auto starts = tq::startsAtReleases (spans, params.input, params.inputCount, rate);
    for (size_t i = 1; i < notes.size(); ++i)
    {
        if (starts[i] >= spans[i].start)
            continue;
        const double start = starts[i] * bps + startBeat;
        startEarlier (notes[i], start);
        auto& p = notes[i - 1];
        if (p.startBeat + p.lengthBeats > start)
        {
            const double kept = start - p.startBeat;
            std::vector<ExtractedBendPoint> bends;
            for (auto b : p.bends)
            {
                b.position = std::min (b.position * p.lengthBeats / kept, 1.0);
                if (bends.empty() || bends.back().position < 1.0)
                    bends.push_back (b);
            }
            p.bends = std::move (bends);
            p.lengthBeats = kept;
        }
    }
}

} // namespace tq
