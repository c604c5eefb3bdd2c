// The release's commits of note, pitch-point and selection gestures: the right-press decision,
// the note-area clicks (a pitch point or note added by a click, a segment selected, the marquee,
// resize and point-drag ends) and the selection move's end.

#include "pianoroll/input/drag/RollReleaseSteps.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tq
{

namespace
{
// In beats. It floors only the length remembered for new notes in resizeEnd; the resized note
// keeps its own length.
constexpr double kShortestNote = 1.0 / 32.0;
// A right press released in less than this deletes its target; at exactly 250 ms or later it opens
// the menu.
constexpr double kRightClickMs = 250.0;
// Inclusive, unlike the right-click limit: a hold of exactly 250 ms already counts as long.
constexpr juce::uint32 kLongPressMs = 250;
} // namespace

// ---- the last steps: right press, ruler, erase, cut, note-area clicks -----------------------------

RollReleaseResult RollRelease::selectionMove()
{
    // The result is next in both cases, so the later steps still clear their own gesture states
    // after a move.
    if (roll.press.selectionMove.active)
        selectionMoveEnd();
    return RollReleaseResult::next;
}

RollReleaseResult RollRelease::selectionBoxes()
{
    if (roll.boxDrag.active)
    {
        roll.boxDrag.active = false;
        roll.boxDrag.handle = -1;
        roll.boxDrag.snapshot.clear();
        roll.repaint();
    }
    auto& pointBox = roll.pencilPress.pointBoxDrag;
    if (pointBox.active)
    {
        // pointBox refers to the editor's own state, so this one assignment clears the active flag
        // together with the rest of the drag.
        pointBox = {};
        roll.refreshNoteCache();
        roll.repaint();
    }
    return RollReleaseResult::next;
}

RollReleaseResult RollRelease::rightPressAndClicks()
{
    // The right press is decided before all else here. When it has acted, none of the ruler,
    // erase, cut or note-area code below runs.
    if (rightPressDecision())
        return RollReleaseResult::end;

    auto& rp = roll.chromePress.ruler;
    // the ruler's cursor (where Space starts and Ctrl+V pastes)
    if (roll.ruler.pasteDragging)
    {
        roll.ruler.pasteDragging = false;
        roll.stopAuditionNotes();
        // A cursor dragged left of the start is pulled back to beat 0, so -1.5 becomes 0.
        roll.ruler.pastePosition = std::max (0.0, roll.ruler.pastePosition);
        roll.repaint();
        return RollReleaseResult::end;
    }
    // Both loop-start flags drop here whether or not a loop marker was dragged, before the
    // branches that return.
    rp.loopStartDrag = false;
    roll.loopStartFlagDragging = false;
    // the loop flag or end marker
    if (rp.loopMarker.active)
    {
        loopMarkerRelease();
        return RollReleaseResult::end;
    }
    // a trigger cue marker
    if (rp.cueDragActive)
    {
        rp.cueDragActive = false;
        rp.cueDragKind = -1;
        roll.repaint();
        return RollReleaseResult::end;
    }
    // an erase stroke (the right-drag erase and the erase stroke of the point actions)
    auto& rps = roll.rightPressState;
    // Two gestures erase, each with its own flags. Either one ends here and both sets are cleared,
    // so neither stroke carries over into the next press.
    if (rps.eraseActive || roll.pointActions.eraseStrokeActive)
    {
        rps.eraseActive = rps.erasedSomething = false;
        roll.pointActions.eraseStrokeActive = roll.pointActions.eraseDeletedSomething = false;
        roll.pointActions.eraseStroke.active = false;
        roll.updateToolCursor();
        roll.repaint();
        return RollReleaseResult::end;
    }
    // the Cut tool's line
    if (cutLine())
        return RollReleaseResult::end;

    // the note-area clicks, in order; each applies on its own
    pendingPointClick();
    // The pending point click has already been handled, so it applies even when a marquee or a pan
    // is ending. The per-note gestures below run only when neither is active.
    if (roll.boxes.marquee.active)
    {
        if (marqueeEnd())
            return RollReleaseResult::end;
    }
    else if (roll.press.pan.active)
    {
        // The flag had to survive until this step: freeTransform, earlier in the chain, reads it
        // to leave a release that ends a pan alone.
        roll.press.pan.active = false;
        roll.setMouseCursor (roll.tool == kToolCamera ? juce::MouseCursor::NormalCursor : roll.getToolCursor (roll.tool));
    }
    else
    {
        // The order matters. endHandleClick may drop the resize, and resizeEnd then finds nothing
        // to finish. segmentPress sets segmentClicked, which noteDragEnd tests. clearNoteGestures
        // must come last, because it resets the drag and resize states the others read.
        endHandleClick();
        segmentPress();
        rulerRelease();
        handleClick();
        noteDragEnd();
        resizeEnd();
        pointDragEnd();
        clearNoteGestures();
    }
    return RollReleaseResult::end;
}

// ---- right press -------------------------------------------------------------------------------

bool RollRelease::rightPressDecision()
{
    // True means the release is used up. A press record still active is settled by its age:
    // pressed at 1000 ms and released at 1180 it deletes, released at 1300 it is handed to the
    // matching menu record, which the lower half of this method opens at once.
    auto& rps = roll.rightPressState;
    auto& seq = *roll.sequence;
    // Disarmed on every release that gets here, even one without a right-press record.
    roll.timerState.noteMenu.armed = roll.timerState.pointMenu.armed = false;
    const auto quick = [this] (const RollPendingRightPress& r) { return p.timeMs - static_cast<double> (r.timeMs) < kRightClickMs; };

    if (rps.rightDragNote.active && rps.rightDragNote.noteId >= 0)
    {
        // The record is taken out and reset in one go, so no return below can leave it active for
        // the next release.
        const auto record = std::exchange (rps.rightDragNote, {});
        if (seq.findNote (record.noteId) == nullptr)
            return true;  // deleted meanwhile
        if (quick (record))
        {
            roll.deleteNoteWithStrike (record.noteId);
            roll.repaint();
            return true;
        }
        rps.noteMenu = record;
    }
    if (rps.rightDragPoint.active && rps.rightDragPoint.noteId >= 0)
    {
        const auto record = std::exchange (rps.rightDragPoint, {});
        const auto* note = seq.findNote (record.noteId);
        // The note may have lost points since the press, so the stored index is checked again
        // before it is used.
        if (note == nullptr || record.pointIndex < 0 || record.pointIndex >= static_cast<int> (note->PP.size()))
            return true;
        if (quick (record))
        {
            roll.deletePitchPoint (record.noteId, record.pointIndex);
            return true;
        }
        rps.pointMenu = record;
    }
    // Points come before notes: if both menu records are active, the point's menu opens.
    if (rps.pointMenu.active && rps.pointMenu.noteId >= 0)
    {
        const auto record = std::exchange (rps.pointMenu, {});
        roll.openPointContextMenu (record.noteId, record.pointIndex, { record.x, record.y });
        return true;
    }
    if (rps.noteMenu.active && rps.noteMenu.noteId >= 0)
    {
        const auto record = std::exchange (rps.noteMenu, {});
        // A note that has gone opens no menu, but the release still counts as handled.
        if (seq.findNote (record.noteId) != nullptr)
            roll.openNoteContextMenu (record.noteId, { record.x, record.y });
        return true;
    }
    return false;
}

// ---- note-area clicks -------------------------------------------------------------------------

void RollRelease::pendingPointClick()
{
    auto& state = roll.pencilPress;
    auto& gen = roll.lfoGen;
    RollPendingPointAdd pending = state.pendingPointAdd;
    bool toGenerator = false;
    // A click waiting for the LFO generator takes precedence over the pencil's own pending point.
    if (gen.pendingClickNoteId >= 0)
    {
        pending = { gen.pendingClickNoteId, gen.pendingClickAt.x, gen.pendingClickAt.y };
        toGenerator = gen.pendingClickToGenerator;
    }
    // Both sources are cleared before any check, so a click rejected below is not replayed by the
    // next release.
    state.pendingPointAdd = {};
    gen.pendingClickNoteId = -1;
    gen.pendingClickToGenerator = false;
    if (pending.noteId < 0)
        return;
    // The same press may also have recorded a segment. Dropping it stops segmentPress from
    // selecting that segment as well.
    roll.pressedSegment = { -1, -1 };
    // The limit is per axis and includes 4 pixels: 4 right and 4 down is still a click, 5 right is
    // not. The point goes where the press was, not where the release is.
    if (std::abs (x - pending.x) > 4.0f || std::abs (y - pending.y) > 4.0f)
        return;
    const auto* found = roll.findCachedNote (pending.noteId);
    if (found == nullptr)
        return;
    // A copy, because the cache is refreshed below while the note's values are still needed.
    const NoteData note = *found;

    double t = roll.xToBeat (pending.x);
    // Shift frees the time from the grid; Ctrl, further down, frees the pitch.
    if (! shift)
        t = roll.snapBeat (t, false);
    // Position as a fraction of the note. With start 4 and length 2, beat 5 gives 0.5, and a snap
    // to beat 7 is held at 1. The tiny minimum length avoids a division by zero.
    const double u = juce::jlimit (0.0, 1.0, (t - note.start) / std::max (note.len, 1.0e-9));
    const double base = note.getExactPitch();
    // The height is measured from half a row below pitchToY, the middle of the note's row, and
    // turned into an offset from the note's exact pitch.
    double v = roll.pixelsToPitchSpan (base, pending.y - (roll.pitchToY (base) + 0.5f * roll.getRowHeight()));
    if (! ctrl)
    {
        if (roll.pitchSnapping)
            v = roll.snapPitchDeltaToEdo (base, v);
        // The scale works on whole note numbers, so the offset is made absolute and back. On note
        // 60 an offset of 2.6 asks for 63; if the scale answers 64, the offset becomes 4. This
        // replaces the result of the step above.
        if (roll.scaleHighlight && roll.scaleLock && ! roll.isEdoGridActive())
            v = roll.snapNoteToScale (static_cast<int> (std::lround (v)) + note.nn) - note.nn;
    }

    if (toGenerator)
        roll.setLfoGeneratorPoint (u, v);
    else
    {
        roll.sequence->pushUndo();
        roll.addPitchPointToNote (note.id, u, v);
        roll.refreshNoteCache();
        // The index is looked up from the time after the insert and refresh, since a new point can
        // shift the ones behind it.
        roll.snapPitchPointToTuning (note.id, roll.nearestPitchPointIndex (note.id, u));
        // Tells noteDragEnd to skip its tuning snap for this release.
        pointAdded = true;
    }
    roll.refreshNoteCache();
    if (shift)
    {
        if (const int nearest = roll.nearestPitchPointIndex (note.id, u); nearest >= 0)
            roll.selectedPoints.insert ({ note.id, nearest });
    }
    else
    {
        roll.selectedPoints.clear();
        roll.selectedSegments.clear();
    }
    roll.repaint();
}

// Spans the box from the press to the marquee's current corner and selects points or notes in it,
// then puts back a view saved for the marquee. The result is true only when that view had not
// moved.
bool RollRelease::marqueeEnd()
{
    auto& marquee = roll.boxes.marquee;
    auto& rs = roll.releaseState;
    marquee.active = false;
    const float rowH = roll.getRowHeight();
    // The press is kept in beats and rows, so the corner stays on the same content if the view
    // scrolled meanwhile. Row 10 with 8 rows scrolled, 16-pixel rows and a 40-pixel header gives y
    // = 72. It must be worked out before the saved view is restored below.
    const float x0 = roll.beatToX (roll.pencilPress.marqueePressBeat);
    const float y0 = (roll.pencilPress.marqueePressRow - roll.scrollRows) * rowH + static_cast<float> (roll.headerHeight);
    const float x1 = marquee.x, y1 = marquee.y;
    const bool pointsAsked = std::exchange (rs.marqueeSelectsPoints, false);

    if (roll.tool == kToolPoint || pointsAsked)
    {
        if (! shift)
        {
            roll.selectedPoints.clear();
            roll.selectedSegments.clear();
        }
        selectPointsInBox (roll, { juce::Point<float> (x0, y0), juce::Point<float> (x1, y1) });
        const auto count = roll.selectedPoints.size();
        if (pointsAsked && count > 0)
            roll.showHint (juce::String (static_cast<int> (count)) + (count == 1 ? " point selected" : " points selected"), 4000);
        // Two neighbouring points of one note also select the segment between them: points 2 and 3
        // give segment 2, points 2 and 4 give none. Points kept by Shift are part of the count.
        if (count == 2)
        {
            const auto a = *roll.selectedPoints.begin(), b = *roll.selectedPoints.rbegin();
            if (a.first == b.first && b.second - a.second == 1)
                roll.selectedSegments.insert ({ a.first, a.second });
        }
        roll.pointBoxRequested = count > 0;
    }
    else
    {
        roll.selectNotesInRect (x0, y0, x1, y1, shift);
        roll.expr.selectionOrder.notesChosen();
        if (roll.tool == kToolPencil && ! roll.selectedNoteIds.empty())
            roll.boxes.pencilSelectionBox = true;
    }

    // Only now may the view jump back, since the selection above was measured in the scrolled
    // view.
    if (std::exchange (rs.restoreViewAfterMarquee, false))
    {
        if (roll.viewStartBeat == rs.savedViewStartBeat && roll.scrollRows == rs.savedScrollRows)
        {
            roll.repaint();
            return true;
        }
        roll.viewStartBeat = rs.savedViewStartBeat;
        roll.scrollRows = rs.savedScrollRows;
    }
    roll.repaint();
    return false;
}

void RollRelease::endHandleClick()
{
    auto& state = roll.pencilPress;
    const bool onEndHandle = std::strcmp (state.lastEntry, "endEdgeResize") == 0;
    // Emptied on every call, so an old entry cannot turn a later click into a new note.
    state.lastEntry = "";
    // From here on it is a click on the end handle that moved less than 4 pixels; it adds a note
    // at the pointer instead of resizing.
    if (! onEndHandle || ! state.noteResize.active || p.roundedDistance >= 4)
        return;
    const float ppb = roll.getPixelsPerBeat();
    const double beat = std::max (0.0, roll.snapBeat (roll.xToBeat (x), alt));
    const int noteNumber = juce::jlimit (0, 127, roll.yToNoteNumber (y));
    // The closer the zoom, the shorter the note: 80 pixels per beat gives 0.25 beats, 50 gives 1
    // and 14 gives 4.
    const double length = ppb > 50.0f ? 0.25 : (ppb >= 15.0f ? 1.0 : 4.0);
    state.noteResize = {};  // the click resized nothing
    roll.sequence->pushUndo();
    const int id = roll.sequence->addNote (noteNumber, beat, length);
    if (id < 0)
        return;
    roll.setFlatExpressionCurves (id);
    roll.applyBrushDesignToNote (id);
    roll.snapNoteToTuning (id);
    roll.focusedNoteId = id;
    roll.selectedNoteIds = { id };
    roll.refreshNoteCache();
}

void RollRelease::segmentPress()
{
    // Segment n joins points n and n + 1, so selecting a segment here selects those two points
    // too.
    const auto [noteId, segment] = std::exchange (roll.pressedSegment, { -1, -1 });
    if (noteId < 0 || segment < 0 || ! p.isClick() || roll.findCachedNote (noteId) == nullptr)
        return;
    roll.focusedNoteId = noteId;
    auto& points = roll.selectedPoints;
    auto& segments = roll.selectedSegments;
    const std::pair<int, int> key { noteId, segment };
    if (! shift)
    {
        points.clear();
        segments.clear();
        roll.selectedNoteIds = { noteId };
    }
    // Shift on a selected segment takes it out, but an end point stays while a neighbouring
    // selected segment uses it. With segments 2 and 3 selected, removing 3 keeps point 3 and drops
    // point 4.
    if (shift && segments.count (key) > 0)
    {
        segments.erase (key);
        for (const int end : { segment, segment + 1 })
        {
            const bool used = segments.count ({ noteId, end - 1 }) > 0 || segments.count ({ noteId, end }) > 0;
            if (! used)
                points.erase ({ noteId, end });
        }
    }
    else
    {
        segments.insert (key);
        points.insert ({ noteId, segment });
        points.insert ({ noteId, segment + 1 });
    }
    // The snap is done here because segmentClicked, set below, makes noteDragEnd skip its own.
    if (roll.rowsFollowTuning() && ! points.empty())
    {
        if (! roll.noteDragging)
            roll.sequence->pushUndo();
        roll.snapDraggedNotesToTuning();
    }
    roll.refreshNoteCache();
    roll.repaint();
    segmentClicked = true;
}

void RollRelease::handleClick()
{
    auto& handle = roll.pencilPress.pitchPointDrag;
    if (! handle.active)
        return;
    // The drag ends here whatever follows; only an unmoved middle or Alt click goes on to reset
    // handles.
    const auto grabbed = std::exchange (handle, {});
    const bool middleOrAlt = p.modifiers.isMiddleButtonDown() || alt;
    if (p.roundedDistance >= 4 || ! middleOrAlt || grabbed.noteId < 0 || grabbed.pointIndex < 0)
        return;
    const auto* note = roll.sequence->findNote (grabbed.noteId);
    if (note == nullptr || grabbed.pointIndex >= static_cast<int> (note->PP.size())
        || ! note->PP[(size_t) grabbed.pointIndex].hasHandles())
        return;
    roll.sequence->pushUndo();
    // A grab on the point itself resets both its handles. A grab on one handle marks the point
    // broken and zeroes that handle alone.
    if (grabbed.fromPoint)
        roll.sequence->resetPitchPointHandles (grabbed.noteId, grabbed.pointIndex);
    else
    {
        roll.sequence->setPitchPointBroken (grabbed.noteId, grabbed.pointIndex, true);
        roll.sequence->setPitchPointHandle (grabbed.noteId, grabbed.pointIndex, grabbed.inHandle, 0.0, 0.0);
    }
    roll.refreshNoteCache();
    roll.repaint();
}

void RollRelease::noteDragEnd()
{
    // Only reads the drag; clearNoteGestures resets it afterwards. A release that selected a
    // segment or added a point is left out.
    const auto& drag = roll.pencilPress.noteDrag;
    if (! roll.noteDragging || drag.noteId < 0 || ! roll.tuningSnapActive() || segmentClicked || pointAdded)
        return;
    // The narrowest selection wins: points or segments first, then the selected notes, and the
    // dragged note alone when nothing is selected.
    if (! roll.selectedPoints.empty() || ! roll.selectedSegments.empty())
        roll.snapDraggedNotesToTuning();
    else if (! roll.selectedNoteIds.empty())
        roll.snapNotesToTuning (roll.selectedNoteIds);
    else
        roll.snapNoteToTuning (drag.noteId);
    roll.refreshNoteCache();
}

void RollRelease::resizeEnd()
{
    auto& resize = roll.pencilPress.noteResize;
    if (! resize.active || resize.noteId < 0)
        return;
    // The lengths and points read below must be those the drag left behind.
    roll.refreshNoteCache();
    // A set, so the grabbed note is handled once even when it is also listed in originLengths.
    std::set<int> resized { resize.noteId };
    for (const auto& entry : resize.originLengths)
        resized.insert (entry.first);

    const float rowH = roll.getRowHeight();
    for (const int id : resized)
    {
        const auto* cached = roll.findCachedNote (id);
        if (cached == nullptr)
            continue;
        const NoteData note = *cached;
        const bool grabbed = id == resize.noteId;
        // Only the grabbed note sets the length for new notes; 1/64 is remembered as 1/32.
        if (grabbed)
            roll.newNoteLength = std::max (note.len, kShortestNote);
        // Point times are fractions of the note, so a resized curve may no longer reach its end. A
        // last point at 0.995 is close enough; one at 0.9 gets a new point at 1.0.
        if (! note.PP.empty() && std::abs (note.PP.back().t - 1.0) > 0.01)
        {
            double v = 0.0;
            // With several notes, or a resize from the start, the new point continues the existing
            // curve. Only a single note pulled by its end takes its pitch from the pointer's
            // height.
            if (resize.fromStart || ! grabbed || resized.size() > 1)
                v = note.getPitchOffsetAtTime (note.start + note.len);
            else
            {
                const double base = note.getExactPitch();
                v = roll.pixelsToPitchSpan (base, y - (roll.pitchToY (base) + 0.5f * rowH));
                if (! ctrl && roll.pitchSnapping)
                    v = roll.snapPitchDeltaToEdo (base, v);
                // Keeps the note number plus the offset within 0 to 127: note 60 allows -60 to 67.
                // The bend range below then narrows it, with 48 to 48 below and above the note
                // when there is no processor.
                v = juce::jlimit (static_cast<double> (-note.nn), static_cast<double> (127 - note.nn), v);
                double range = 48.0;
                if (roll.processor != nullptr)
                    range = static_cast<double> (roll.processor->getEffectiveBendRange());
                v = juce::jlimit (-range, range, v);
            }
            roll.pushGestureUndoOnce();
            roll.sequence->insertPitchPoint (id, 1.0, v);
        }
        // Done after the end point is in place, so the LFO segments are anchored on the finished
        // curve.
        if (! note.LFO.empty())
            roll.reanchorLfoSegments (id);
    }
    // Only the per-note lists go here; the active flag and note id stay until clearNoteGestures.
    resize.originLengths.clear();
    resize.originStarts.clear();
    resize.scratchIds.clear();
    resize.scratchValues.clear();
    roll.refreshNoteCache();
}

void RollRelease::pointDragEnd()
{
    auto& marks = roll.pointMarks;
    if (! marks.pointDragActive)
        return;
    const int noteId = roll.focusedNoteId;
    // If the note is gone, the commit is skipped, but the preview note and the drag flags below
    // are still cleared.
    if (noteId >= 0 && marks.pointDragAnchor >= 0 && roll.findCachedNote (noteId) != nullptr)
    {
        roll.reanchorLfoSegments (noteId);
        if (roll.tuningSnapActive())
        {
            roll.snapDraggedPointToTuning();
            roll.refreshNoteCache();
        }
        // When several points moved together, each note whose first point is among them is rebased
        // on its curve start.
        if (roll.selectedPoints.size() >= 2)
        {
            for (const auto& [id, index] : roll.selectedPoints)
                if (index == 0)
                    roll.sequence->rebaseNotePitchOnCurveStart (id);
            roll.refreshNoteCache();
        }
    }
    // A reference, so setting it to -1 below marks the preview as stopped.
    auto& preview = roll.keysInput.previewNote;
    if (roll.processor != nullptr && preview >= 0)
    {
        roll.sendRollMidi (juce::MidiMessage::noteOff (16, preview, static_cast<juce::uint8> (0)));
        // 8192 is the centre of the 14-bit pitch wheel, so the next note on channel 16 does not
        // start bent.
        roll.sendRollMidi (juce::MidiMessage::pitchWheel (16, 8192));
        preview = -1;
    }
    marks.pointDragActive = false;
    marks.pointDragAnchor = -1;
    roll.pencilPress.pointSelectionDrag = {};
}

void RollRelease::clearNoteGestures()
{
    // the on-note expression drags, the end-point move and the note, point and resize states
    for (auto& drag : roll.pencilPress.expressionPointDrag)
        drag = {};
    auto& actions = roll.pointActions;
    if (actions.endPointDragActive)
    {
        actions.endPointDragActive = false;
        actions.endPointDragOriginals.clear();
        actions.endPointDragPointless.clear();
    }
    auto& state = roll.pencilPress;
    // These resets are safe only after the commit methods have read the states.
    state.noteResize = {};
    state.noteDrag = {};
    state.curveBend.armed = false;
    state.segmentDrag.active = false;
    state.segmentDrag.noteId = state.segmentDrag.segment = -1;
    state.pressedLfoTagNoteId = -1;
    state.pressedStartPointNoteId = -1;
    roll.noteResizing = false;
    roll.noteDragging = false;
    roll.notePass.resizeActive = false;
    roll.notePass.resizeFromStart = false;
    roll.notePass.resizeNoteId = -1;
    roll.pointMarks.segmentDragActive = false;
    roll.pointMarks.draggedSegment = { -1, -1 };
    roll.press.newPoint = {};
    roll.repaint();
    longPressEnd();
}

void RollRelease::longPressEnd()
{
    auto& rs = roll.releaseState;
    const int noteId = rs.longPressNoteId;
    // A hold without movement: pressed at 1000 ms, a release at 1250 selects all the note's
    // points, one at 1249 does not.
    if (noteId >= 0 && roll.clock->millisecondCounter() - rs.longPressMs >= kLongPressMs && p.roundedDistance < 4)
        if (const auto* note = roll.findCachedNote (noteId))
        {
            roll.selectedPoints.clear();
            roll.selectedSegments.clear();
            for (int i = 0; i < static_cast<int> (note->PP.size()); ++i)
                roll.selectedPoints.insert ({ note->id, i });
            roll.boxes.pencilSelectionBox = true;
        }
    // Cleared even when the hold was too short or moved, so it cannot count towards a later
    // release.
    rs.longPressNoteId = -1;
    roll.pencilPress.curveBend = {};
}

// ---- selection move -----------------------------------------------------------------------------

void RollRelease::selectionMoveEnd()
{
    auto& move = roll.press.selectionMove;
    move.active = false;
    // Moved into a local for the range below; the clear that follows gives the moved-from
    // container a known empty state.
    const auto origins = std::move (move.origins);
    move.origins.clear();
    move.finePitch.clear();
    if (roll.tuningSnapActive() && ! roll.selectedNoteIds.empty())
    {
        // Starts as an inverted range that each found note widens: notes at 4 with length 2 and at
        // 8 with length 1 give 4 to 9. If none is found, lo stays above hi and the overlap snap is
        // skipped.
        double lo = 1.0e18, hi = -1.0e18;
        for (const auto& [id, origin] : origins)
            if (const auto* note = roll.findCachedNote (id))
            {
                lo = std::min (lo, origin.second);
                hi = std::max (hi, origin.second + note->len);
            }
        if (! roll.selectedPoints.empty() || ! roll.selectedSegments.empty())
            roll.snapDraggedNotesToTuning();
        else
            roll.snapNotesToTuning (roll.selectedNoteIds);
        // The moved notes are snapped first; their ids are passed along with the range they
        // covered.
        if (lo <= hi)
            roll.snapOverlappingNotesToTuning (lo, hi, roll.selectedNoteIds);
    }
    roll.refreshNoteCache();
    // The toolCursor step ran earlier in the chain, so this cursor replaces the one it set.
    roll.setMouseCursor (roll.getToolCursor (kToolHighlight));
    roll.repaint();
}

} // namespace tq
