// The roll's Tuning Snap calls: each forwards to the installed snapper while Tuning Snap is on.

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{

void PianoRollEditor::snapNoteToTuning (int noteId)
{
    // As in each call below, this test comes before `tuningSnapper` is dereferenced, so with the
    // snap off the pointer isn't touched.
    if (tuningSnapActive())
        tuningSnapper->snapNote (noteId);
}

void PianoRollEditor::snapNotesToTuning (const std::set<int>& noteIds)
{
    // An empty set ends here, without a call into the snapper.
    if (tuningSnapActive() && ! noteIds.empty())
        tuningSnapper->snapNotes (noteIds);
}

void PianoRollEditor::snapDraggedNotesToTuning()
{
    if (tuningSnapActive())
        tuningSnapper->snapDraggedNotes();
}

void PianoRollEditor::snapOverlappingNotesToTuning (double start, double end, const std::set<int>& skip)
{
    // The range needs a positive length: start 4 with end 4, or a reversed pair, snaps nothing.
    if (tuningSnapActive() && end > start)
        tuningSnapper->snapOverlappingNotes (start, end, skip);
}

void PianoRollEditor::snapPitchPointToTuning (int noteId, int pointIndex)
{
    // A negative index such as -1 stops here; the upper end isn't checked against the note's
    // points.
    if (tuningSnapActive() && pointIndex >= 0)
        tuningSnapper->snapPitchPoint (noteId, pointIndex);
}

void PianoRollEditor::snapDraggedPointToTuning()
{
    if (tuningSnapActive())
        tuningSnapper->snapDraggedPoint();
}

void PianoRollEditor::snapPointsToTuning (const std::set<std::pair<int, int>>& points)
{
    if (tuningSnapActive() && ! points.empty())
        tuningSnapper->snapPoints (points);
}

} // namespace tq
