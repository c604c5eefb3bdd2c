// The long press on a curve point: after 400 ms of holding still, its bezier handles switch
// between linked and independent. The press arms the record (startEditFlash), the roll's timer
// fires it, and the drag handler cancels it once the pointer moves beyond 3 pixels. Also the
// install step that hands the point actions to the hooks that reach them.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollCurveEdits.h"
#include "pianoroll/lfo/RollLfoUpkeep.h"

#include <algorithm>

namespace tq
{
namespace
{

// The owner is compared first and the size before the dereference, so an empty selection gives
// false without begin() being read. With points 2 and 3 of one owner selected, neither counts as
// the only one.
bool isOnlySelected (const ExpressionPointSelection& s, int owner, int index)
{
    return s.owner == owner && s.indices.size() == 1 && *s.indices.begin() == index;
}

constexpr int kHandleHintMs = 1500;

} // namespace

void PianoRollEditor::installPointActions()
{
    // These lambdas capture the editor by raw pointer, so none of the hooks may be called after it
    // is gone.
    timerHooks.applyEditFlash = [this] { toggleHandlesLinked(); };
    commandHooks.soloMenuText = [this] (int id) { return getSoloMenuText (id); };
    commandHooks.toggleSoloFromMenu = [this] (int id) { toggleSoloFromMenu (id); };
    commandHooks.moveEndPointOfSelection = [this] (juce::Point<float> p) { return moveEndPointOfSelection (p.x, p.y); };
    commandHooks.auditionSelectedNotesAt = [this] (double beat) { auditionSelectedNotesAt (beat); };
    inputHooks.eraseStrokeStep = [this] (float x, float y) {
        // A new hold starts a new stroke path.
        if (! toolHold.eraseStarted)
            pointActions.eraseStroke.active = false;
        // Set after the test above, so later steps of the same hold continue one stroke path
        // instead of starting again.
        toolHold.eraseStarted = true;
        eraseNotesAlongStroke (x, y, toolHold.didErase);
    };
}

// Returns true while the press is still waiting to fire. A move of (2, 2) gives 8, within the
// limit of 9, and keeps waiting; (3, 1) gives 10 and cancels.
bool PianoRollEditor::checkPendingHandleToggleDrag (float x, float y)
{
    if (editFlashKind == 0)
        return false;
    const float dx = x - editFlash.pressX, dy = y - editFlash.pressY;
    const bool still = dx * dx + dy * dy <= 9.0f;
    if (still && ! editFlash.held)
        return true;
    // A still pointer after the press has fired skips this block, so the record survives and the
    // ring stays full.
    if (! still)
    {
        clearEditFlash();
        repaint();
    }
    return false;
}

void PianoRollEditor::toggleHandlesLinked()
{
    const int kind = editFlashKind;
    // Works on a copy, so the target and point stay fixed while the edits and hooks below run.
    const auto f = editFlash;
    if (kind == 0 || f.target < 0 || f.point < 0)
        return;

    if (kind == 1)
    {
        // The selection may have changed since the press; the toggle needs the pressed point to be
        // the only one selected.
        if (selectedPoints.size() != 1 || *selectedPoints.begin() != std::make_pair (f.target, f.point))
            return;
        const auto notes = sequence->getNotes();
        const auto note = std::find_if (notes.begin(), notes.end(), [&f] (const NoteData& n) { return n.id == f.target; });
        if (note == notes.end() || f.point >= static_cast<int> (note->PP.size()))
            return;
        const auto& p = note->PP[static_cast<size_t> (f.point)];
        if (p.broken)
        {
            // Linking keeps the pressed handle and mirrors it onto the other. Here hx, hy is
            // always the resulting in-handle: a pressed out-handle of (0.2, 1) gives (-0.2, -1),
            // and the call below writes the out-handle back as (0.2, 1).
            const double hx = f.inHandle ? p.hix : -p.hox;
            const double hy = f.inHandle ? p.hiy : -p.hoy;
            sequence->setPitchPointBroken (f.target, f.point, false);
            sequence->setPitchPointHandles (f.target, f.point, hx, hy, -hx, -hy);
            showHint ("Handles linked", kHandleHintMs);
        }
        else
        {
            sequence->setPitchPointBroken (f.target, f.point, true);
            // The flag alone does not publish; the unchanged handles do.
            sequence->setPitchPointHandles (f.target, f.point, p.hix, p.hiy, p.hox, p.hoy);
            showHint ("Handles independent", kHandleHintMs);
        }
        refreshNoteCache();
        const auto& gen = pointMarks.lfoGenerator;
        // Segments are not re-anchored while the LFO generator is open on this note, nor when the
        // hook is unset.
        if (! (gen.open && gen.noteId == f.target) && inputHooks.reanchorLfoSegments)
            inputHooks.reanchorLfoSegments (f.target);
    }
    else if (kind == 3)
    {
        if (! isOnlySelected (expr.exprPointSelection, f.target, f.point))
            return;
        bool found = false, wasBroken = false;
        // The lambda writes found and wasBroken by reference. If the toggle finds no such point,
        // found stays false and no hint or refresh follows.
        editExpressionPoints (f.target, expressionLaneTab, [&] (CCPointList& list) {
            found = toggleCurveHandlesLinked (list, f.point, f.inHandle, wasBroken);
        });
        if (! found)
            return;
        // wasBroken holds the state before the toggle, so a point that was independent is reported
        // as linked.
        showHint (wasBroken ? "Handles linked" : "Handles independent", kHandleHintMs);
        refreshNoteCache();
        reanchorExpressionLfoSegments (f.target);
    }
    else if (kind == 5)
    {
        if (! isOnlySelected (expr.ccPointSelection, f.target, f.point))
            return;
        auto* lane = sequence->getCCLaneForEdit (f.target);
        bool wasBroken = false;
        if (lane == nullptr || ! toggleCurveHandlesLinked (lane->points, f.point, f.inHandle, wasBroken))
            return;
        rebuildLaneLfoCurves (*lane);
        // Copied after the rebuild, so the cache takes the toggled points together with the curves
        // made from them.
        sequence->copyCCLanesInto (ccLaneCache);
        showHint (wasBroken ? "Handles linked" : "Handles independent", kHandleHintMs);
    }
    repaint();
}

} // namespace tq
