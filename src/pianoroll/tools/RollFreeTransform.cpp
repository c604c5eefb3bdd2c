// Free Transform's start, keys, mesh history, slice removal, and the writing of warped notes,
// commit and cancel.

#include "pianoroll/tools/RollWarpTools.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/input/keys/RollKeyMatch.h"

#include <algorithm>
#include <cmath>

namespace tq
{

RollWarpTools::RollWarpTools (PianoRollEditor& rollToServe) : roll (rollToServe)
{
    detune.envelope = { {}, {} };
}

// The result is null both when the roll has no transform tool and when transformTools holds some
// other type, so callers have to test it before use.
RollWarpTools* warpToolsOf (const PianoRollEditor& roll)
{
    return dynamic_cast<RollWarpTools*> (roll.transformTools);
}

void RollWarpTools::installInto (PianoRollEditor& owner)
{
    auto made = std::make_unique<RollWarpTools> (owner);
    // install() hands raw this pointers to the roll before ownership moves. Moving the unique_ptr
    // does not move the object, so those pointers still hold after the next line.
    made->install();
    owner.ownedTransformTools = std::move (made);
}

void RollWarpTools::install()
{
    roll.transformTools = this;
    // The ids passed in by the hook are ignored, because startFreeTransform() reads the roll's own
    // note and point selection. These lambdas capture this, so the tool has to live as long as the
    // hooks can be called.
    roll.commandHooks.startFreeTransform = [this] (const RollCommandHooks::NoteIds&) { startFreeTransform(); };
    roll.commandHooks.startQuickDetune = [this] (int handle, juce::Point<float> at) { return startQuickDetune (handle, at); };
    roll.paintSlots.fill (PaintSlot::freeTransform, [this] (juce::Graphics& g) { drawFreeTransform (g); });
    roll.paintSlots.fill (PaintSlot::quickDetune, [this] (juce::Graphics& g) { drawQuickDetune (g); });
    roll.status.freeTransformActive = [this] { return mesh.active; };
}

void RollWarpTools::cancelAll()
{
    cancelFreeTransform();
    cancelQuickDetune();
}

// ---- coordinates -------------------------------------------------------------------------------

juce::Point<float> RollWarpTools::beatPitchToScreen (double beat, double pitch) const
{
    const double rh = roll.getRowHeight();
    const double x = roll.keyboardWidth + (beat - roll.getViewStartBeat()) * roll.getPixelsPerBeat();
    // The result is the centre of the row, hence the half row at the end. With 20 px rows, 60 rows
    // scrolled off and a pitch on row 67, y is 7 * 20 + 10 = 150 px below the header.
    // screenToBeatPitch() takes the same half row off again, so the two must change together.
    const double y = roll.headerHeight + (roll.pitchToRow (pitch) - roll.getScrollRows()) * rh + rh / 2.0;
    return { static_cast<float> (x), static_cast<float> (y) };
}

MeshPoint RollWarpTools::screenToBeatPitch (float x, float y) const
{
    // The floor keeps the division by the row height below from dividing by zero.
    const double rh = std::max (1.0e-6, static_cast<double> (roll.getRowHeight()));
    const double beat = roll.getViewStartBeat() + (x - roll.keyboardWidth) / static_cast<double> (roll.getPixelsPerBeat());
    const double row = (y - roll.headerHeight - rh / 2.0) / rh + roll.getScrollRows();
    if (! roll.areRowsFolded())
        return { beat, 127.0 - row };
    // Folded rows: invert the row mapping itself (it falls as the pitch rises).
    double lo = -256.0, hi = 384.0;
    // Bisection over 640 semitones; 80 halvings go past the precision of a double, so no
    // convergence test is needed. A row larger than the wanted one means mid is too low, so lo
    // moves up, otherwise hi moves down.
    for (int i = 0; i < 80; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (roll.pitchToRow (mid) > row ? lo : hi) = mid;
    }
    return { beat, 0.5 * (lo + hi) };
}

MeshToScreen RollWarpTools::meshToScreen() const
{
    // The view is read at each call, so one returned function keeps following scroll and zoom. It
    // captures this and must not outlive the tool.
    return [this] (double beat, double pitch)
    {
        const auto p = beatPitchToScreen (beat, pitch);
        return ScreenPoint { p.x, p.y };
    };
}

void RollWarpTools::setStatus (const juce::String& text)
{
    roll.statusText = text;
}

// ---- start, commit, cancel ---------------------------------------------------------------------

void RollWarpTools::startFreeTransform()
{
    // The start command works as a toggle: a second call applies the running transform instead of
    // starting over on notes that are already warped.
    if (mesh.active)
    {
        commitFreeTransform();
        return;
    }
    if (roll.lfoGen.generator != nullptr)
    {
        setStatus ("Close the LFO Generator before transforming");
        roll.repaint();
        return;
    }
    settleStateSwitchBeforePreview (roll);
    // The notes saved below are copied from this cache, so it has to match the sequence first. A
    // stale copy would be what a later cancel writes back.
    roll.refreshNoteCache();

    // Selected points alone are not enough; the point tool or point selection mode must be on too.
    // Otherwise, if no notes are selected, the notes owning the selected points are transformed
    // whole.
    const bool pointsMode = ! roll.selectedPoints.empty() && (roll.tool == kToolPoint || roll.pointSelectionMode);
    std::set<int> ids;
    if (! pointsMode)
        ids = roll.selectedNoteIds;
    if (ids.empty())
        for (const auto& [id, index] : roll.selectedPoints)
            ids.insert (id);

    mesh.reset();
    warpCache.clear();
    for (const auto& n : roll.noteCache)
        if (ids.count (n.id) != 0)
            mesh.savedNotes[n.id] = n;
    if (pointsMode)
    {
        // Point indices that no longer fit their note are dropped here, which lets the bounds loop
        // below index the points without a check.
        for (const auto& [id, index] : roll.selectedPoints)
            if (const auto it = mesh.savedNotes.find (id);
                it != mesh.savedNotes.end() && index >= 0 && index < static_cast<int> (it->second.PP.size()))
                mesh.selectedPoints[id].insert (index);
        if (mesh.selectedPoints.empty())
            mesh.reset();
    }
    if (mesh.savedNotes.empty())
    {
        setStatus ("Select notes first - Free Transform works on a selection");
        roll.repaint();
        return;
    }

    // bounds
    double t0 = 1.0e300, t1 = -1.0e300, p0 = 1.0e300, p1 = -1.0e300;
    // The limits start inverted, so the first call sets all four and later calls can only widen
    // them.
    const auto widen = [&] (double t, double p)
    {
        t0 = std::min (t0, t);
        t1 = std::max (t1, t);
        p0 = std::min (p0, p);
        p1 = std::max (p1, p);
    };
    if (pointsMode)
    {
        for (const auto& [id, indices] : mesh.selectedPoints)
        {
            const auto& n = mesh.savedNotes.at (id);
            for (const int i : indices)
            {
                const auto& pt = n.PP[static_cast<size_t> (i)];
                // Point times are fractions of the note: start 4, length 2 and t 0.25 give beat
                // 4.5.
                widen (n.start + pt.t * n.len, n.nn + n.mp + pt.p);
            }
        }
        // A single point, or several at nearly one time, would give a mesh with almost no width. A
        // lone point at beat 5 gets 4.875 to 5.125.
        if (t1 - t0 < 0.25)
        {
            const double mid = 0.5 * (t0 + t1);
            t0 = mid - 0.125;
            t1 = mid + 0.125;
        }
    }
    else
    {
        for (const auto& [id, n] : mesh.savedNotes)
        {
            const double base = n.nn + n.mp;
            widen (n.start, base);
            widen (n.start + n.len, base);
            if (n.PP.empty())
                continue;
            for (const auto& pt : n.PP)
                widen (n.start, base + pt.p);
            // Besides the points themselves, 21 evenly spaced samples take in the curve between
            // them. They pass n.start as the time because only the pitch limits can still change.
            // Notes shorter than 1.0e-4 beats count as offset 0 here.
            for (int i = 0; i <= 20; ++i)
            {
                const double beat = n.start + n.len * i / 20.0;
                widen (n.start, base + (n.len < 1.0e-4 ? 0.0 : n.getPitchOffsetAtTime (beat)));
            }
        }
    }
    mesh.beatStart = t0;
    // Both axes keep a minimum size so the mesh never collapses: 1/64 beat in time and one
    // semitone in pitch. A flat note at 60 gets 59.5 to 60.5.
    mesh.beatEnd = std::max (t0 + 1.0 / 64.0, t1);
    if (p1 - p0 < 1.0)
    {
        const double mid = 0.5 * (p0 + p1);
        mesh.pitchLow = mid - 0.5;
        mesh.pitchHigh = mid + 0.5;
    }
    else
    {
        mesh.pitchLow = p0;
        mesh.pitchHigh = p1;
    }
    mesh.layOutUndeformed();

    const auto& settings = AppSettings::getInstance();
    mesh.tool.snapTime = settings.freeTransformSnapX2;
    mesh.tool.snapPitch = settings.freeTransformSnapY2;
    // The sequence gets one undo entry for the whole transform, pushed before any warped note is
    // written. Steps inside the transform live in mesh.undoSteps instead.
    roll.getSequence()->pushUndo();

    if (pointsMode)
        roll.selectedNoteIds.clear();
    else
    {
        roll.selectedNoteIds.clear();
        // Rebuilding the selection from savedNotes drops ids that were not in the cache and adds
        // notes that were found only through their points.
        for (const auto& [id, n] : mesh.savedNotes)
            roll.selectedNoteIds.insert (id);
        roll.selectedPoints.clear();
    }
    roll.selectedSegments.clear();

    // Set only after the early returns above, so a start that fails leaves the tool inactive.
    mesh.active = true;
    setStatus (juce::String (pointsMode ? "Free Transform (points)  |  " : "Free Transform  |  ")
               + "drag a node  |  outside a corner: rotate  |  Alt+click a border: add slice  |  Ctrl+Z: undo a step  |  "
                 "Enter: apply  |  Esc: cancel");
    roll.repaint();
}

void RollWarpTools::endTransform()
{
    // Shared ending of commit and cancel. It writes no notes itself, so the caller must have
    // written the warped or the saved ones before the mesh is reset.
    mesh.reset();
    warpCache.clear();
    roll.refreshNoteCache();
    setStatus ({});
    roll.setHoverCursor (juce::MouseCursor::NormalCursor);
    roll.repaint();
    keepNotesAfterToolClose (roll);
}

void RollWarpTools::commitFreeTransform()
{
    if (! mesh.active)
        return;
    applyWarpToNotes();
    endTransform();
}

void RollWarpTools::cancelFreeTransform()
{
    if (! mesh.active)
        return;
    std::vector<NoteData> saved;
    saved.reserve (mesh.savedNotes.size());
    for (const auto& [id, n] : mesh.savedNotes)
        saved.push_back (n);
    roll.getSequence()->replaceNotesById (saved);
    endTransform();
}

void RollWarpTools::applyWarpToNotes()
{
    if (! mesh.active)
        return;
    std::vector<int> changed;
    warpCache.update (mesh, changed);

    // Only the notes whose warp changed are written, unless someone else wrote the sequence
    // since the last step: then the whole step is written again.
    auto& seq = *roll.getSequence();
    std::vector<WarpedNote*> due;
    // A different revision means the sequence was written after the last step here, so the list of
    // changed notes no longer tells the whole difference.
    if (seq.getRevision() != warpCache.publishedRevision)
    {
        due.reserve (mesh.savedNotes.size());
        for (const auto& entry : mesh.savedNotes)
            due.push_back (warpCache.find (entry.first));
    }
    else
        for (const int id : changed)
            due.push_back (warpCache.find (id));
    std::vector<int> withLfo;
    for (const auto* w : due)
        if (! w->note.LFO.empty())
            withLfo.push_back (w->note.id);

    // One bracket: the whole step publishes once; notes gone meanwhile are skipped. The kept
    // notes are lent to the write and taken back.
    if (! due.empty())
    {
        std::vector<NoteData> warped;
        warped.reserve (due.size());
        for (auto* w : due)
            warped.push_back (std::move (w->note));
        seq.beginUpdate();
        seq.replaceNotesById (warped);
        seq.endUpdate();
        // Both vectors have the same order, so the i-th note goes back to the i-th cache entry.
        for (size_t i = 0; i < due.size(); ++i)
            due[i]->note = std::move (warped[i]);
    }
    if (! mesh.selectedPoints.empty())
    {
        // The selection is rebuilt from the original indices through indexMap, since warping may
        // renumber points. If original point 3 is now 5, { id, 5 } is selected; a point without a
        // mapping is left out.
        std::set<std::pair<int, int>> newPoints;
        for (const auto& [id, indices] : mesh.selectedPoints)
            if (const auto* w = warpCache.find (id); w != nullptr)
                for (const int i : indices)
                    if (const auto m = w->indexMap.find (i); m != w->indexMap.end())
                        newPoints.insert ({ id, m->second });
        roll.selectedPoints = newPoints;
    }
    roll.refreshNoteCache();
    // This follows the cache refresh because it looks the notes up there, and ids that are gone
    // from the cache are skipped.
    for (const int id : withLfo)
        if (roll.findCachedNote (id) != nullptr)
            roll.reanchorLfoSegments (id);
    // Read last, after the writes above. An earlier value could make the next step take this
    // step's own write for a foreign one and rewrite all saved notes.
    warpCache.publishedRevision = seq.getRevision();
    roll.repaint();
}

// ---- keys --------------------------------------------------------------------------------------

void RollWarpTools::meshUndoRedo (bool redo)
{
    auto& from = redo ? mesh.redoSteps : mesh.undoSteps;
    auto& to = redo ? mesh.undoSteps : mesh.redoSteps;
    if (from.empty())
    {
        setStatus (redo ? "Nothing to redo in this transform"
                        : "Nothing to undo in this transform  |  Esc: cancel it entirely");
        roll.repaint();
        return;
    }
    // The current state goes onto the opposite stack before the step replaces it; that is what
    // makes the move reversible.
    to.push_back (mesh.makeStep());
    mesh.applyStep (from.back());
    from.pop_back();
    // A step can bring back a mesh with a different number of slices, so stored node and line
    // indices may no longer point at the same place.
    mesh.selectedNodeCol = mesh.selectedNodeRow = -1;
    auto& t = mesh.tool;
    t.hoverNodeCol = t.hoverNodeRow = t.hoverTimeLine = t.hoverPitchLine = -1;
    t.mirrorAxis = t.mirrorCol = t.mirrorRow = -1;
    applyWarpToNotes();
    setStatus (redo ? "Redo (mesh step)" : "Undo (mesh step)");
    roll.repaint();
}

bool RollWarpTools::freeTransformKeyPressed (const juce::KeyPress& key)
{
    using namespace keymatch;
    // The return value tells whether the key was consumed. While a transform is active even
    // unmatched keys are swallowed, so they cannot trigger other commands; space is let through.
    if (! mesh.active)
        return false;
    const int flags = flagsOf (key);
    const bool ctrl = (flags & kCtrl) != 0, shift = (flags & kShift) != 0;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
        commitFreeTransform();
    else if (code == juce::KeyPress::escapeKey && flags == 0)
        cancelFreeTransform();
    else if (code == juce::KeyPress::tabKey)
    {
        mesh.pushUndoStep();
        // A new edit starts a new branch, and the redo steps no longer follow from it.
        mesh.redoSteps.clear();
        mesh.curveMode = mesh.curveMode == 1 ? 0 : 1;
        applyWarpToNotes();
    }
    else if (ctrl && isLetter (key, 'z') && ! shift)
        meshUndoRedo (false);
    else if (ctrl && (isLetter (key, 'y') || (isLetter (key, 'z') && shift)))
        meshUndoRedo (true);
    else if (ctrl && isLetter (key, 't'))
        commitFreeTransform();
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // removeWarpSlicesThrough() pushes the undo step but leaves redoSteps alone, so they are
        // cleared here after a success.
        if (removeWarpSlicesThrough (mesh.selectedNodeCol, mesh.selectedNodeRow, -1, -1))
        {
            mesh.redoSteps.clear();
            setStatus ("Slices removed");
        }
        else
            setStatus ("Delete removes the slices through the last node you grabbed (interior nodes)  |  "
                       "or right-click a line or node");
        roll.repaint();
    }
    else if (code == juce::KeyPress::spaceKey)
        return false;  // play and stop keep working
    return true;
}

bool RollWarpTools::removeWarpSlicesThrough (int nodeCol, int nodeRow, int lineCol, int lineRow)
{
    if (! mesh.active)
        return false;
    // The node wins over the line; the line indices count only if either node index is negative. A
    // lineRow of -1 with a valid lineCol removes just the column.
    if (nodeCol < 0 || nodeRow < 0)
    {
        nodeCol = lineCol;
        nodeRow = lineRow;
    }
    // Border lines cannot be removed. With 5 columns T is 3, so columns 1 to 3 qualify, and column
    // 2 becomes slice index 1 because removeSlice() counts interior lines from 0.
    const int T = mesh.columns() - 2, P = mesh.rows() - 2;
    const bool col = nodeCol >= 1 && nodeCol <= T, row = nodeRow >= 1 && nodeRow <= P;
    if (! col && ! row)
        return false;
    // Pushed after the check, so a refused delete adds no empty undo step, and one step covers
    // both the column and the row.
    mesh.pushUndoStep();
    if (col)
        mesh.removeSlice (true, nodeCol - 1);
    if (row)
        mesh.removeSlice (false, nodeRow - 1);
    mesh.selectedNodeCol = mesh.selectedNodeRow = -1;
    auto& t = mesh.tool;
    t.hoverNodeCol = t.hoverNodeRow = t.hoverTimeLine = t.hoverPitchLine = -1;
    applyWarpToNotes();
    return true;
}

} // namespace tq
