// Moving the selection in time with the arrow keys: whole notes, or selected pitch points
// (moving a note's first or last point moves that end of the note).

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{
namespace
{

// In beats, 0.015625. It is the floor for a note whose one end is nudged onto or past the other,
// and it keeps the division by the new length below away from zero.
constexpr double kShortestNudgedNote = 1.0 / 64.0;

} // namespace

// Selected points and segments win over notes: while any are selected, whole notes are not moved.
// False means that nothing was tried: no distance, nothing chosen, or a note that would start
// before beat 0.
bool PianoRollEditor::moveSelectionInTime (double delta)
{
    if (std::abs (delta) < 1.0e-9)
        return false;

    if (! selectedPoints.empty() || ! selectedSegments.empty())
    {
        std::map<int, std::set<int>> perNote;
        for (const auto& [id, index] : selectedPoints)
            perNote[id].insert (index);
        for (const auto& [id, index] : selectedSegments)
        {
            // Segment i runs from point i to point i + 1, so both of its ends move. The set drops
            // shared ends: segments 1 and 2 give points 1, 2 and 3, each moved once.
            perNote[id].insert (index);
            perNote[id].insert (index + 1);
        }
        refreshNoteCache();
        sequence->pushUndo();
        for (const auto& [id, indices] : perNote)
        {
            const auto cachedNote = std::find_if (noteCache.begin(), noteCache.end(), [id = id] (const NoteData& n) { return n.id == id; });
            if (cachedNote == noteCache.end() || cachedNote->PP.size() <= 1)
                continue;
            // A copy of the note as it was before the edits; every time below is worked out from
            // it.
            const NoteData note = *cachedNote;
            const int last = static_cast<int> (note.PP.size()) - 1;
            std::set<int> valid;
            for (const int i : indices)
                if (i >= 0 && i <= last)
                    valid.insert (i);
            const double s = note.start, l = note.len, e = s + l;
            const bool first = valid.count (0) != 0, lastSelected = valid.count (last) != 0;
            const auto absoluteTime = [&] (int i)
            {
                // The beat where a point ends up. Selected points shift by delta; the others keep
                // their place in the song even though the note's start or length changes around
                // them.
                return s + l * note.PP[static_cast<size_t> (i)].t + (valid.count (i) != 0 ? delta : 0.0);
            };

            std::vector<PitchPointMove> moves;
            if (first && lastSelected)
            {
                // With both ends selected the whole note slides. Point times are fractions of the
                // length, which stays the same, so no point moves are needed and unselected inner
                // points travel along.
                sequence->setNoteTimeRange (id, std::max (s + delta, 0.0), l);
            }
            else if (first || lastSelected)
            {
                const double newStart = first ? std::max (s + delta, 0.0) : s;
                // The opposite end stays where it is unless the shortest length applies. A note
                // from 4 to 5 nudged by 0.125 becomes start 4.125 and length 0.875 by its first
                // point, or start 4 and length 1.125 by its last.
                const double newLength = first ? std::max (e - newStart, kShortestNudgedNote)
                                               : std::max (e + delta, s + kShortestNudgedNote) - s;
                sequence->setNoteTimeRange (id, newStart, newLength);
                for (int i = 0; i <= last; ++i)
                {
                    // Fractions are worked out again for the new range: in the first case above, a
                    // point at beat 4.5 goes from t = 0.5 to 0.375 / 0.875, about 0.43. Points the
                    // moved end has passed pile up on that end.
                    double t = std::clamp ((absoluteTime (i) - newStart) / newLength, 0.0, 1.0);
                    if (first && i == 0)
                        t = 0.0;
                    // The moved end point is pinned to the edge, which matters when it did not lie
                    // exactly there or when the shortest length has held the end back.
                    if (! first && i == last)
                        t = 1.0;
                    moves.push_back ({ note.PP[static_cast<size_t> (i)].p, t, i });
                }
            }
            else
            {
                // Only inner points move, so the note keeps its range and delta turns into a
                // fraction of the length: 0.125 beat in a note of 2 beats adds 0.0625 to t.
                for (const int i : valid)
                    moves.push_back ({ note.PP[static_cast<size_t> (i)].p,
                                       std::clamp (note.PP[static_cast<size_t> (i)].t + delta / std::max (l, 1.0e-9), 0.0, 1.0), i });
            }
            if (! moves.empty())
                sequence->applyPitchPointEdit (id, moves);
            if (inputHooks.reanchorLfoSegments)
                inputHooks.reanchorLfoSegments (id);
            sequence->copyShapeToGroup (id);
        }
        refreshNoteCache();
        if (inputHooks.updateLfoGeneratorPreview)
            inputHooks.updateLfoGeneratorPreview();
        repaint();
        return true;
    }

    std::set<int> ids = selectedNoteIds;
    if (focusedNoteId >= 0)
        ids.insert (focusedNoteId);
    if (ids.empty())
        return false;

    std::vector<NoteData> moving;
    for (const auto& n : noteCache)
        if (ids.count (n.id) != 0)
            moving.push_back (n);
    // All or nothing, so the notes keep their spacing: one note at beat 0 stops a move to the left
    // for the whole selection. The test comes before the undo step, so a refused move leaves none
    // behind.
    if (std::any_of (moving.begin(), moving.end(), [delta] (const NoteData& n) { return n.start + delta < 0.0; }))
        return false;

    sequence->pushUndo();
    double earliest = 0.0, latest = 0.0;
    {
        SequenceEditScope scope (*sequence);
        for (size_t i = 0; i < moving.size(); ++i)
        {
            const auto& n = moving[i];
            earliest = i == 0 ? n.start : std::min (earliest, n.start);
            latest = i == 0 ? n.getEnd() : std::max (latest, n.getEnd());
            sequence->setNoteTimeRange (n.id, n.start + delta, n.len);
            sequence->copyShapeToGroup (n.id);
        }
    }
    if (inputHooks.snapNotesToTuning)
        inputHooks.snapNotesToTuning (ids);
    if (inputHooks.snapOverlappingNotesToTuning && ! moving.empty())
        inputHooks.snapOverlappingNotesToTuning (earliest, latest);
    refreshNoteCache();
    repaint();
    return true;
}

} // namespace tq
