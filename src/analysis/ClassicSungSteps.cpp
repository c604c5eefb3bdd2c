/*
 * Splits a note at each semitone step found in it and keys the two pieces apart. The piece before
 * a cut is put out and the rest goes round the loop again, so a note with several steps falls into
 * several pieces. Without usable input, rate or tempo the notes stay as they are.
 */
#include "analysis/ClassicSungSteps.h"

#include "analysis/ClassicNoteEdits.h"
#include "analysis/KeyChangeStarts.h"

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
    const double bps = q.tempo / 60.0;
    std::vector<SketchNote> out;
    for (auto n : notes)
    {
        for (;;)
        {
            const auto step = semitoneStepIn (q.input, q.inputCount, q.inputRate, (n.start - q.inputStartBeat) / bps, n.length / bps,
                                              [&] (double x) { return n.pitch + curveAt (n, x); }, 1.0 / 3.0);
            if (! step.found)
                break;
            const double at = q.inputStartBeat + step.cut * bps;
            // Both pieces need some length, and a cut at the note's very start could send the same
            // note round the loop for ever.
            if (! (at > n.start) || ! (at < n.start + n.length))
                break;
            auto rest = n;
            delayNoteStart (rest, at);
            endNoteAt (n, at - n.start);
            shiftKey (n, step.from);
            shiftKey (rest, step.to);
            out.push_back (n);
            n = rest;
        }
        out.push_back (n);
    }
    notes = std::move (out);
}

} // namespace tq
