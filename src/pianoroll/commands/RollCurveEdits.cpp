// Curve point list edits, the expression list editor that applies them to a note, the Join
// Points result and the completion of a background note extraction.

#include "pianoroll/commands/RollCurveEdits.h"

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{

namespace
{

// An exact comparison is enough, as the edits below flatten a handle by assigning 0.0 itself.
bool isFlat (double x, double y) { return x == 0.0 && y == 0.0; }

bool validIndex (const CCPointList& points, int i) { return i >= 0 && i < static_cast<int> (points.size()); }

} // namespace

void straightenCurveSegment (CCPointList& points, int segment)
{
    // A segment needs both of its points: with 4 points, segments 0 to 2 exist and 3 does nothing.
    if (! validIndex (points, segment) || ! validIndex (points, segment + 1))
        return;
    auto& a = points[(size_t) segment];
    auto& b = points[(size_t) segment + 1];
    a.hox = a.hoy = 0.0;
    b.hix = b.hiy = 0.0;
    // Only the two handles facing each other were flattened. A point whose far handle remains now
    // has unequal handles, so it has to be marked broken.
    a.broken = ! isFlat (a.hix, a.hiy);
    b.broken = ! isFlat (b.hox, b.hoy);
}

void clearCurveHandle (CCPointList& points, int index, bool inHandle)
{
    if (! validIndex (points, index))
        return;
    auto& p = points[(size_t) index];
    if (inHandle)
        p.hix = p.hiy = 0.0;
    else
        p.hox = p.hoy = 0.0;
    // Has to follow the clearing above, since it asks whether any handle is left.
    p.broken = p.hasHandles();
}

bool toggleCurveHandlesLinked (CCPointList& points, int index, bool inHandle, bool& wasBroken)
{
    if (! validIndex (points, index))
        return false;
    auto& p = points[(size_t) index];
    // Written only once the index is known to be valid; on a false return the caller's value is
    // unchanged.
    wasBroken = p.broken;
    if (p.broken)
    {
        // Mirroring negates both values: a pressed in-handle of (-0.1, 0.2) gives an out-handle of
        // (0.1, -0.2). The clamp comes after it because the mirrored handle may reach beyond the
        // allowed range.
        if (inHandle)
            p.hox = -p.hix, p.hoy = -p.hiy;
        else
            p.hix = -p.hox, p.hiy = -p.hoy;
        clampBezierHandles (p);
    }
    p.broken = ! p.broken;
    return true;
}

// Other results, including the 0 of a dismissed menu, do nothing.
void onJoinPointsMenuResult (PianoRollEditor& roll, int result)
{
    if (result == 1 && roll.commandHooks.joinSelectedPoints)
        roll.commandHooks.joinSelectedPoints();
}

// Runs `edit` on a copy of the list and hands the result to writeExpressionList, so the stored
// note is not changed while the edit runs. Lanes 1 and 2 map to types 0 and 1, any other lane to
// type 2.
void PianoRollEditor::editExpressionPoints (int noteId, int lane, const std::function<void (CCPointList&)>& edit)
{
    if (sequence == nullptr || ! edit)
        return;
    const auto* note = sequence->findNote (noteId);
    if (note == nullptr)
        return;
    const int type = lane == 1 ? 0 : lane == 2 ? 1 : 2;
    auto list = note->expressionList (type);
    edit (list);
    writeExpressionList (noteId, type, list);
}

// The returned function may run long after this call, so it holds a safe pointer and checks it
// first. An empty result returns before pushUndo and leaves no undo step; otherwise one step
// covers all the notes.
std::function<void (std::vector<NoteData>)> PianoRollEditor::makeExtractionCompletion()
{
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    return [safe] (std::vector<NoteData> notes)
    {
        auto* roll = safe.getComponent();
        if (roll == nullptr || roll->sequence == nullptr || notes.empty())
            return;
        roll->sequence->pushUndo();
        roll->selectedNoteIds.clear();
        for (auto& note : notes)
        {
            // Moving empties the notes but not the vector, so its size still gives the right count
            // for the tip below.
            const int id = roll->sequence->addNoteCopy (std::move (note));
            roll->polishNoteCurve (id, true, false);
            roll->selectedNoteIds.insert (id);
        }
        roll->refreshNoteCache();
        roll->repaint();
        roll->showHeaderTip (juce::String (static_cast<int> (notes.size())) + " notes extracted",
                             "Cleaned like a voice take - undo to revert");
    };
}

} // namespace tq
