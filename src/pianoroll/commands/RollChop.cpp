// Chopping: the repeat that cuts each selected note into new notes with the last chop
// settings, the live chop preview of the Chop dialog, its close, and the thinning of baked
// expression curves.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"
#include "pianoroll/commands/RollPointReduction.h"
#include "tools/generators/ChopPattern.h"

namespace tq
{
namespace
{

// A new note cut from the source between note fractions a and b (b > a); its pitch curve
// is the source's curve there, resampled onto the piece.
NoteData chopPiece (const NoteData& source, double a, double b, int velocity)
{
    // Only the fields copied here carry over; the new note gets no chop settings, and its id comes
    // later from addNoteCopy. With a source at start 8 and len 4, a = 0.25 and b = 0.5 give start
    // 9 and len 1.
    NoteData n;
    n.nn = source.nn;
    n.mp = source.mp;
    n.start = source.start + a * source.len;
    n.len = (b - a) * source.len;
    n.vel = velocity;
    n.ghosted = source.ghosted;
    n.customCol = source.customCol;
    n.colA = source.colA;
    n.colB = source.colB;
    n.ptColSet = source.ptColSet;
    n.ptCol = source.ptCol;
    n.lineW = source.lineW;
    if (! source.PP.empty())
    {
        const auto at = [] (double t, double v)
        {
            PitchPoint p;
            p.t = t;
            p.p = v;
            return p;
        };
        // Points at exactly 0 and 1 pin the piece to the source's pitch at both cuts. Source
        // points within 0.001 of a cut are dropped so they don't crowd these two; the others are
        // rescaled: for a piece from 0.25 to 0.75, a point at 0.35 lands at 0.2.
        n.PP.push_back (at (0.0, evaluatePitchCurve (source.PP, a)));
        for (const auto& p : source.PP)
            if (p.t > a + 0.001 && p.t < b - 0.001)
                n.PP.push_back (at (std::clamp ((p.t - a) / (b - a), 0.0, 1.0), p.p));
        n.PP.push_back (at (1.0, evaluatePitchCurve (source.PP, b)));
    }
    return n;
}

} // namespace

// Replaces each selected note with slices built from the five values rememberChopSettings stored.
// Until the dialog has been applied or baked once there is nothing to repeat, so the command opens
// the dialog instead.
void PianoRollEditor::chopSelection()
{
    if (selectedNoteIds.empty() || sequence == nullptr)
        return;
    if (! noteCommands.chopRemembered)
    {
        if (commandHooks.openChopForSegment)
            commandHooks.openChopForSegment (-1, -1, -1);
        return;
    }
    // The selection's points and the source notes are read from the cache below, so it has to
    // match the sequence first.
    refreshNoteCache();
    const auto& chop = noteCommands.lastChop;
    ChopSettings pattern;
    // Slice count and speed curve alone shape the repeat; the other pattern settings keep their
    // defaults and no rhythms are passed. A curve with fewer than two points leaves the default
    // speed curve in place.
    pattern.slices = chop.slices;
    if (chop.CSP.size() >= 2)
        pattern.speedCurve = chop.CSP;
    const auto bounds = buildChopPattern (pattern, {});
    if (bounds.size() < 2)
        return;  // nothing to cut: no undo step

    // The part of the note to cut, as fractions of its length. It narrows only when exactly one
    // note is selected and at least two of its points are: the lowest and highest selected index
    // then set the range, and the notes' outer parts stay whole.
    double lo = 0.0, hi = 1.0;
    if (selectedNoteIds.size() == 1)
    {
        const int id = *selectedNoteIds.begin();
        int first = -1, last = -1;
        for (const auto& [note, index] : selectedPoints)
            if (note == id)
            {
                first = first < 0 ? index : std::min (first, index);
                last = std::max (last, index);
            }
        const auto* n = findCachedNote (id);
        if (n != nullptr && first >= 0 && last > first && static_cast<int> (n->PP.size()) > last
            && n->PP[static_cast<size_t> (first)].t < n->PP[static_cast<size_t> (last)].t)
        {
            lo = n->PP[static_cast<size_t> (first)].t;
            hi = n->PP[static_cast<size_t> (last)].t;
        }
    }

    // Copies, because the loop below removes each source from the sequence before it cuts the
    // pieces from it.
    std::vector<NoteData> sources;
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0)
            sources.push_back (n);
    // Pushed once, ahead of the first removal, so a single undo brings back every source note.
    sequence->pushUndo();
    std::set<int> made;
    {
        SequenceEditScope scope (*sequence);
        for (const auto& source : sources)
        {
            sequence->removeNoteById (source.id);
            const auto add = [this, &made] (const NoteData& n) { made.insert (sequence->addNoteCopy (n)); };
            if (lo > 0.001)
                add (chopPiece (source, 0.0, lo, source.vel));
            for (size_t i = 0; i + 1 < bounds.size(); ++i)
            {
                // A slice runs from u to v within lo..hi, and the gap shortens it from its end.
                // With lo 0.25, hi 0.75, u 0.5, v 1 and gap 0.2, from is 0.5, the slice is 0.25
                // long and f is 0.2, so the piece spans 0.5 to 0.7.
                const double u = bounds[i], v = bounds[i + 1], mid = (u + v) * 0.5;
                double gap = chop.gap;
                if (chop.CGP.size() > 1)
                    gap *= std::clamp (evaluatePointCurveAt (chop.CGP, mid), 0.0, 1.0);
                const double from = lo + u * (hi - lo);
                // The floor of 0.001 keeps b > a for chopPiece even when the gap is 1.
                const double f = std::max (0.001, (1.0 - gap) * (lo + v * (hi - lo) - from));
                int velocity = source.vel;
                // The curve scales the source's velocity at the middle of the slice: 100 at 0.5
                // gives 50. The lower bound of 1 means a curve value of 0 still leaves a note with
                // velocity 1.
                if (! chop.CVP.empty())
                    velocity = std::clamp (static_cast<int> (std::lround (source.vel * std::clamp (evaluatePointCurveAt (chop.CVP, mid), 0.0, 1.0))), 1, 127);
                add (chopPiece (source, from, from + f, velocity));
            }
            if (hi < 0.999)
                add (chopPiece (source, hi, 1.0, source.vel));
        }
    }
    selectedNoteIds = made;
    // The set is ordered, so the focus goes to the lowest new id.
    focusedNoteId = made.empty() ? -1 : *made.begin();
    refreshNoteCache();
    repaint();
}

// Writes the dialog's chop into the stored notes without cutting them. chopOriginals keeps each
// note as it was before, which is what cancelChopDialog later restores from.
void PianoRollEditor::writeChopPreview (const NoteChop& chop, bool skipAlreadyChopped)
{
    auto& nc = noteCommands;
    if (nc.chopOriginals.empty() || sequence == nullptr)
        return;
    for (const auto& original : nc.chopOriginals)
    {
        if (skipAlreadyChopped && original.chop)
            continue;
        const auto* stored = sequence->findNote (original.id);
        if (stored == nullptr)
            continue;
        // Starts from the note as stored now, not from the original, so only its chop changes
        // here.
        auto note = *stored;
        note.chop = true;
        note.chopSettings = chop;
        sequence->replaceNote (original.id, note);
        sequence->copyShapeToGroup (original.id);
    }
    refreshNoteCache();
    repaint();
}

// Empties the originals before the dialog goes, so a later writeChopPreview finds nothing to
// write. The hook leads to deleteOpenChopDialog.
void PianoRollEditor::closeChopDialog()
{
    noteCommands.chopOriginals.clear();
    noteCommands.chopWorkingSet.clear();
    if (noteCommands.hooks.deleteChopDialog)
        noteCommands.hooks.deleteChopDialog();
    refreshNoteCache();
    repaint();
}

// Thins one list of a baked note. Lists of up to 16 points stay as they are, and a result that is
// no shorter is not written back.
void PianoRollEditor::thinExpressionList (int noteId, const CCPointList& list, int kind)
{
    if (list.size() <= 16 || sequence == nullptr)
        return;
    const auto kept = thinByVerticalDeviation (list, 0.01);
    if (kept.size() >= list.size())
        return;
    if (kind == 0)
        sequence->setNotePressurePoints (noteId, kept);
    else if (kind == 1)
        sequence->setNoteSlidePoints (noteId, kept);
    else
        sequence->setNotePanPoints (noteId, kept);
}

} // namespace tq
