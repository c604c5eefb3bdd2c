/*
 * Builds NoteData from sketched notes by copying pitch, timing, velocity and curve points. The
 * list form runs the single-note form on each element, so output order and count match the input.
 */
#include "analysis/SketchNoteConversion.h"

namespace tq
{

NoteData sketchNoteToNoteData (const SketchNote& s)
{
    NoteData n;
    n.nn = s.pitch;
    n.start = s.start;
    n.len = s.length;
    n.vel = s.velocity;
    n.ghosted = false;
    // The test is strict: 0.09 gets the low-confidence colours, 0.1 keeps the note's default ones.
    if (s.confidence < 0.1)
    {
        n.customCol = true;
        n.colA = kLowConfidenceColourA;
        n.colB = kLowConfidenceColourB;
    }
    for (const auto& p : s.points)
    {
        PitchPoint q;
        q.t = p.x;
        q.p = p.y;
        // A point without handles keeps the handle values PitchPoint starts with.
        if (p.hasHandles)
        {
            q.hix = p.inDx;
            q.hiy = p.inDy;
            q.hox = p.outDx;
            q.hoy = p.outDy;
        }
        n.PP.push_back (q);
    }
    n.ensureDefaultPressurePoints();
    n.ensureDefaultSlidePoints();
    n.ensureDefaultPanPoints();
    return n;
}

std::vector<NoteData> sketchNotesToNoteData (const std::vector<SketchNote>& notes)
{
    std::vector<NoteData> out;
    out.reserve (notes.size());
    for (const auto& s : notes)
        out.push_back (sketchNoteToNoteData (s));
    return out;
}

} // namespace tq
