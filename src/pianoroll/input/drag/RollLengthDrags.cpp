// Drags that change notes other than by moving them: the resize from either edge (the end of
// a curve following the mouse), the placement drag of a note just drawn, the selected notes'
// box scale, the right-drag delete and the erase and paint-select strokes.

#include "pianoroll/core/PianoRollEditor.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Shortest length in beats that the edge resize and the box scale leave. It also keeps a dragged
// edge from crossing the opposite one.
constexpr double kShortestResize = 1.0 / 64.0;
constexpr double kShortestPlacement = 1.0 / 32.0;

// Looks up without inserting, so a note with no recorded press value gets the caller's fallback
// and the map stays as the press left it.
double valueOr (const std::map<int, double>& m, int id, double fallback)
{
    const auto it = m.find (id);
    return it != m.end() ? it->second : fallback;
}

} // namespace

// ---- right-drag delete -------------------------------------------------------------------------

namespace
{

// Deletes the whole note a right-drag started on and turns the gesture into an erase stroke.
void deleteNoteByRightDrag (PianoRollEditor& roll, int noteId, const RollPointer& p)
{
    // Asks the sequence itself, not the note cache, so an id of -1 or of a note already removed
    // ends here before any undo step is pushed.
    if (roll.sequence == nullptr || roll.sequence->findNote (noteId) == nullptr)
        return;  // gone already
    // Arms the undo just when the press has not, so the deletion and the erase stroke that follows
    // share one undo step.
    if (! roll.getGestureUndo().armed)
        roll.armGestureUndo();
    roll.pushGestureUndoOnce();
    roll.rightPressState.erasedSomething = true;
    // Must come before the removal, while the note still exists in the sequence.
    roll.strikeNote (noteId);
    roll.sequence->removeNoteById (noteId);
    if (roll.focusedNoteId == noteId)
        roll.focusedNoteId = -1;
    roll.selectedNoteIds.erase (noteId);
    // Point and segment selections are dropped for all notes, not just the deleted one.
    roll.selectedPoints.clear();
    roll.selectedSegments.clear();
    roll.refreshNoteCache();
    // From here dragEraseStroke owns the gesture. The path begins at the current mouse position,
    // and the started flag keeps that step from moving its beginning back to the press.
    roll.rightPressState.eraseActive = true;
    // the stroke's path starts here
    roll.pointActions.eraseStroke = { p.position.x, p.position.y, true };
    roll.drag.erase.started = true;
    roll.setMouseCursor (roll.toolArt.eraserCursor);
    roll.repaint();
}

} // namespace

// Answers pass even after deleting, so the same event can travel on to dragEraseStroke.
RollDragResult PianoRollEditor::dragRightDeleteNote (const RollPointer& p)
{
    auto& r = rightPressState;
    // isPopupMenu also covers the platform's other menu click, such as Ctrl-click on macOS.
    const bool rightHeld = p.modifiers.isRightButtonDown() || p.modifiers.isPopupMenu();
    const bool armed = (r.rightDragNote.active && r.rightDragNote.noteId >= 0)
                       || (r.noteMenu.active && r.noteMenu.noteId >= 0 && rightHeld);
    if (! armed || p.roundedDistance <= 4)
        return RollDragResult::pass;
    // The id is read before both records are cleared. Clearing them and disarming the timer keeps
    // the note menu from opening during the stroke and this branch from running twice.
    const int id = r.rightDragNote.active ? r.rightDragNote.noteId : r.noteMenu.noteId;
    r.rightDragNote = {};
    r.noteMenu = {};
    timerState.noteMenu.armed = false;
    deleteNoteByRightDrag (*this, id, p);
    return RollDragResult::pass;
}

// A right press on a pitch point, dragged beyond 4 px, deletes the point's whole note, not the
// point. It also answers pass in every case, leaving the event to the erase stroke further down
// the chain.
RollDragResult PianoRollEditor::dragRightDeletePoint (const RollPointer& p)
{
    auto& r = rightPressState;
    const bool rightHeld = p.modifiers.isRightButtonDown() || p.modifiers.isPopupMenu();
    const bool beyond = p.roundedDistance > 4;
    if (beyond && rightHeld && ((r.pointMenu.active && r.pointMenu.noteId >= 0) || (r.rightDragPoint.active && r.rightDragPoint.noteId >= 0)))
    {
        const int id = r.pointMenu.active ? r.pointMenu.noteId : r.rightDragPoint.noteId;
        r.pointMenu = {};
        r.rightDragPoint = {};
        timerState.pointMenu.armed = false;
        deleteNoteByRightDrag (*this, id, p);
        return RollDragResult::pass;
    }
    // Beyond 4 px without a deletion the press is no longer a click, so the pending point menu and
    // its timer are cancelled.
    if (beyond)
    {
        if (r.pointMenu.active)
            r.pointMenu = {};
        if (r.rightDragPoint.active)
            r.rightDragPoint = {};
        timerState.pointMenu.armed = false;
    }
    return RollDragResult::pass;
}

// ---- strokes -----------------------------------------------------------------------------------

RollDragResult PianoRollEditor::dragEraseStroke (const RollPointer& p)
{
    auto& r = rightPressState;
    auto& hold = pointActions;
    // Two records can run a stroke: the right press's eraseActive and the held stroke in
    // pointActions. The held one takes precedence when the flag for "something was deleted" is
    // chosen below.
    if (! r.eraseActive && ! hold.eraseStrokeActive)
        return RollDragResult::pass;
    setMouseCursor (toolArt.eraserCursor);
    if (! drag.erase.started && r.eraseActive && ! hold.eraseStrokeActive)
    {
        // a stroke the press armed starts its path at the press
        hold.eraseStroke = { p.pressPosition.x, p.pressPosition.y, true };
        // Set once, so later events extend the path instead of beginning it again at the press.
        drag.erase.started = true;
    }
    if (sequence != nullptr)
        eraseNotesAlongStroke (p.position.x, p.position.y, hold.eraseStrokeActive ? hold.eraseDeletedSomething : r.erasedSomething);
    return RollDragResult::stop;
}

RollDragResult PianoRollEditor::dragGhostStroke (const RollPointer& p)
{
    // While a paint-select is active it owns the event, ahead of the resize, erase and move steps.
    if (! press.paintSelect.active)
        return RollDragResult::pass;
    selectNotesAlongStroke (p.position.x, p.position.y);
    return RollDragResult::stop;
}

// ---- resize ------------------------------------------------------------------------------------

RollDragResult PianoRollEditor::dragResizeStart (const RollPointer& p)
{
    auto& r = pencilPress.noteResize;
    auto& progress = drag.resize;
    // Just the end edge needs this threshold step; a start-edge resize goes straight to
    // dragResize.
    if (! r.active || r.fromStart || progress.started)
        return RollDragResult::pass;
    if (p.roundedDistance <= 4)
        return RollDragResult::stop;  // still a click on the handle
    const auto* note = findCachedNote (r.noteId);
    if (note == nullptr)
        return RollDragResult::stop;
    progress.started = true;
    progress.endPoints.clear();
    progress.endOffsets.clear();
    // Distance from the pressed beat to the note's end, so the edge doesn't jump to the mouse. A
    // note ending at beat 4 pressed at 3.9 gives 0.1, which dragResize adds to every later mouse
    // beat.
    progress.grabOffset = note->start + note->len - xToBeat (p.pressPosition.x);
    // dragResize walks originLengths to find what to resize. With none recorded at the press, the
    // grabbed note is resized alone.
    if (r.originLengths.empty())
        r.originLengths[r.noteId] = note->len;
    setEditLane (3);
    // Passes rather than stops, so this same event can already reach dragResize and change the
    // length.
    return RollDragResult::pass;
}

// Works out one delta from the grabbed note and applies it to the lengths and starts recorded at
// the press, so rounding and limits don't build up over events. An end-edge drag also moves the
// end of the pitch curves.
RollDragResult PianoRollEditor::dragResize (const RollPointer& p)
{
    auto& r = pencilPress.noteResize;
    auto& progress = drag.resize;
    if (! r.active || r.noteId < 0 || sequence == nullptr || (! r.fromStart && ! progress.started))
        return RollDragResult::pass;
    const auto& mods = p.modifiers;
    const bool alt = mods.isAltDown();

    // 1. the beat the dragged edge goes to
    double b = xToBeat (p.position.x) + (r.fromStart ? 0.0 : progress.grabOffset);
    if (! alt)
        b = snapBeat (b, false);

    // 2. the start edge: every note by the same delta, ends kept
    if (r.fromStart)
    {
        const double s0 = valueOr (r.originStarts, r.noteId, 0.0);
        const double l0 = valueOr (r.originLengths, r.noteId, 0.25);
        // The grabbed note sets the limits for all: with start 2 and length 1, a mouse at beat 5
        // stops the start at 2.984375. The inner max keeps the clamp's upper bound from falling
        // below its lower one.
        const double delta = std::clamp (b, 0.0, std::max (0.0, s0 + l0 - kShortestResize)) - s0;
        {
            SequenceEditScope scope (*sequence);
            for (const auto& [id, start] : r.originStarts)
            {
                const auto* n = findCachedNote (id);
                if (n == nullptr)
                    continue;
                const double l = valueOr (r.originLengths, id, 0.25);
                const double newStart = std::max (0.0, start + delta);
                // The end stays where it was: start 0.5, length 1 and delta -1 give start 0 and
                // length 1.5. A note shorter than the delta gets the 1/64 floor from its new
                // start, so its end does move.
                const double newLength = std::max (kShortestResize, start + l - newStart);
                // While snapping holds the edge in place nothing is written, and a drag that
                // changes nothing pushes no undo step.
                if (std::abs (n->start - newStart) < 1.0e-12 && std::abs (n->len - newLength) < 1.0e-12)
                    continue;
                pushGestureUndoOnce();
                sequence->setNoteTimeRange (id, newStart, newLength);
            }
        }
        refreshNoteCache();
        return RollDragResult::done;
    }

    // 3. the end edge: one delta for every resized note
    const auto* grabbed = findCachedNote (r.noteId);
    if (grabbed == nullptr)
        return RollDragResult::stop;
    const double grabbedStart = grabbed->start;
    double newLen = b - grabbedStart;
    if (! alt)
        newLen = snapBeat (newLen + grabbedStart, false) - grabbedStart;
    // The floor applies to the grabbed note before the delta is taken. Going from length 1 to 1.5
    // lengthens every resized note by 0.5.
    const double delta = std::max (kShortestResize, newLen) - valueOr (r.originLengths, r.noteId, grabbed->len);

    // 4. the curves' end offsets at the press, on the first event
    if (progress.endOffsets.empty())
        for (const auto& [id, length] : r.originLengths)
            if (const auto* n = findCachedNote (id); n != nullptr && ! n->PP.empty())
                progress.endOffsets[id] = n->getPitchOffsetAtPhase (1.0);

    // 6. the lengths, then the LFO segments follow
    {
        SequenceEditScope scope (*sequence);
        for (const auto& [id, length] : r.originLengths)
        {
            const auto* n = findCachedNote (id);
            if (n == nullptr)
                continue;
            // Shorter notes hit the floor on their own: with a delta of -0.5, a 2-beat note
            // becomes 1.5 and a 0.25-beat note 1/64.
            const double target = std::max (kShortestResize, length + delta);
            if (std::abs (n->len - target) < 1.0e-12)
                continue;
            pushGestureUndoOnce();
            sequence->setNoteLengthById (id, target);
        }
    }
    for (const auto& [id, length] : r.originLengths)
        if (findCachedNote (id) != nullptr)
        {
            // Uses the same target as the length edit above, so the generator segment matches the
            // note's new length before the LFO segments are anchored again.
            rescaleLfoGeneratorSegment (id, std::max (kShortestResize, length + delta));
            reanchorLfoSegments (id);
        }
    refreshNoteCache();

    // 7. the end of the grabbed curve follows the mouse, the others keep their offset to it
    grabbed = findCachedNote (r.noteId);
    // Looked up again because the refresh may have replaced the cached notes. If the grabbed note
    // has no curve, the drag changes lengths alone, for the other notes too.
    if (grabbed == nullptr || grabbed->PP.empty())
        return RollDragResult::done;
    const double pitch = grabbed->getExactPitch();
    const bool snapPitch = ! mods.isCtrlDown() && pitchSnapping;
    // Height of the mouse above or below the middle of the note's row, as a pitch offset.
    double off = pixelsToPitchSpan (pitch, p.position.y - (pitchToY (pitch) + getRowHeight() / 2.0f));
    if (snapPitch)
        off = snapPitchDeltaToEdo (pitch, off);
    const double grabbedOffset = valueOr (progress.endOffsets, r.noteId, 0.0);
    {
        SequenceEditScope scope (*sequence);
        for (const auto& [id, length] : r.originLengths)
        {
            const auto* n = findCachedNote (id);
            if (n == nullptr || n->PP.empty())
                continue;
            double v = off;
            if (id != r.noteId)
            {
                // The other curves keep their distance from the grabbed one: with press offsets of
                // 1 and -2, dragging the grabbed end to 3 brings the other to 0, before snapping
                // and limits.
                v = valueOr (progress.endOffsets, id, 0.0) + (off - grabbedOffset);
                if (snapPitch)
                    v = snapPitchDeltaToEdo (n->getExactPitch(), v);
            }
            v = clampDraggedPointValue (n->nn, v);
            const auto& pts = n->PP;
            const int count = static_cast<int> (pts.size());
            // The end point is chosen in order: the one this drag already placed or took, a new
            // one if nothing sits at the end, or an automatic one that is free to take. A real
            // point already at the end is left alone.
            const auto remembered = progress.endPoints.find (id);
            // A point may be moved to 1.0 just when the one before it lies clearly earlier, so two
            // points don't end up on the same spot.
            const auto predecessorBefore = [&] (int index) { return index == 0 || pts[(size_t) index - 1].t < 0.999; };
            if (remembered != progress.endPoints.end() && remembered->second >= 0 && remembered->second < count
                && predecessorBefore (remembered->second))
            {
                pushGestureUndoOnce();
                sequence->movePitchPointBounded (id, remembered->second, 1.0, v);
                continue;
            }
            int atEnd = -1;
            for (int i = 0; i < count; ++i)
                if (std::abs (pts[(size_t) i].t - 1.0) <= 0.001)
                    atEnd = i;
            if (atEnd < 0)
            {
                pushGestureUndoOnce();
                // The returned index is remembered, so the next event moves this point instead of
                // inserting another. A negative index would fail the check above.
                progress.endPoints[id] = sequence->insertPitchPoint (id, 1.0, v);
                continue;
            }
            // LFO segments refer to their points by index, so an automatic point that anchors one
            // is not taken over.
            const bool anchorsLfo = std::any_of (n->LFO.begin(), n->LFO.end(),
                                                 [atEnd] (const NoteLfo& s) { return s.ai0 == atEnd || s.ai1 == atEnd; });
            if (pts[(size_t) atEnd].org == 1 && ! anchorsLfo && predecessorBefore (atEnd))
            {
                pushGestureUndoOnce();
                sequence->clearPitchPointOrigin (id, atEnd);
                sequence->movePitchPointBounded (id, atEnd, 1.0, v);
                progress.endPoints[id] = atEnd;
            }
        }
    }
    refreshNoteCache();
    return RollDragResult::done;
}

// ---- placement of a note just drawn -------------------------------------------------------------

RollDragResult PianoRollEditor::dragPlacement (const RollPointer& p)
{
    auto& placed = pencilPress.newNoteDrag;
    if (! placed.active || sequence == nullptr)
        return RollDragResult::pass;
    const auto* note = findCachedNote (placed.noteId);
    // The cache may still list a note the sequence has lost, so both are checked.
    if (note == nullptr || sequence->findNote (placed.noteId) == nullptr)
        return RollDragResult::stop;  // deleted meanwhile
    const int id = placed.noteId;
    const auto& mods = p.modifiers;
    const bool alt = mods.isAltDown(), ctrl = mods.isCtrlDown();
    auto& progress = drag.placement;
    placed.moved = true;
    pushGestureUndoOnce();

    // Shift: the length follows the mouse
    if (mods.isShiftDown())
    {
        const double b = snapBeat (xToBeat (p.position.x), alt);
        // Without Alt the length has a floor of a quarter beat snapped to the grid; with Alt it
        // follows the mouse freely down to 1/32 beat. The max below applies 1/32 again in case the
        // snapped value is smaller.
        double length = alt ? std::max (kShortestPlacement, b - note->start)
                            : snapBeatToGrid (std::max (snapBeatToGrid (0.25), b - note->start));
        length = std::max (kShortestPlacement, length);
        // Read before the length changes. Curve ends are ensured just for a note that already had
        // points, so a plain note doesn't gain a curve here.
        const bool hasCurve = ! note->PP.empty();
        sequence->setNoteLengthById (id, length);
        if (hasCurve)
            sequence->ensurePitchCurveEnds (id);
        progress.lengthSet = true;
        refreshNoteCache();
        autoScrollKeeping (p, false, {});
        // Repaints here because stop tells the chain not to.
        repaint();
        return RollDragResult::stop;
    }

    // otherwise the note moves with the mouse
    const bool edo = isEdoGridActive();
    double pitch = 0.0;
    if (ctrl)
        pitch = yToPitchCentred (p.position.y);
    else if (edo)
        pitch = snapPitchToEdoGrid (yToPitchCentred (p.position.y));
    else
        pitch = snapNoteToScale (yToNoteNumber (p.position.y));
    // The nearest note number takes the pitch and the curve or fine pitch takes the rest: 60.3
    // gives 60 and 0.3, 60.7 gives 61 and -0.3.
    const int number = static_cast<int> (std::clamp (std::llround (pitch), 0LL, 127LL));
    const double start = std::max (0.0, snapBeat (xToBeat (p.position.x), alt));
    const double fraction = pitch - number;
    {
        SequenceEditScope scope (*sequence);
        sequence->setNotePitchAndStartById (id, number, start);
        if (ctrl)
        {
            if (note->PP.empty())
                sequence->ensurePitchCurveEnds (id);
            // Shifts by the change since the last event, because the points already contain the
            // earlier fraction: 0.3 followed by 0.45 shifts by 0.3, then 0.15.
            sequence->shiftNotePitchPoints (id, fraction - progress.fraction);
            progress.fraction = fraction;
            // The curve now carries the fraction; a fine pitch left in place would count it twice.
            if (edo)
                sequence->setNoteFinePitch (id, 0.0);
        }
        else
        {
            // Ctrl was released during the drag, so the fraction it put into the curve is taken
            // out again before the EDO fine pitch is set.
            if (std::abs (progress.fraction) > 1.0e-6)
            {
                sequence->shiftNotePitchPoints (id, -progress.fraction);
                progress.fraction = 0.0;
            }
            if (edo)
                sequence->setNoteFinePitch (id, fraction);
        }
    }

    // the preview on channel 16 follows the note
    if (processor != nullptr && canAuditionWhilePlaying())
    {
        // 8192 is the centre of the 14-bit pitch wheel, and the clamp keeps the value within 0 to
        // 16383.
        const double v = std::round (getPitchBendUnitsPerSemitone() * fraction) + 8192.0;
        const int bend = static_cast<int> (std::clamp (v, 0.0, 16383.0));
        if (number != keysInput.previewNote)
        {
            if (keysInput.previewNote >= 0)
                sendRollMidi (juce::MidiMessage::noteOff (16, keysInput.previewNote, static_cast<juce::uint8> (0)));
            keysInput.previewNote = number;
            // The wheel is sent before the note-on, so the new note sounds at its bent pitch from
            // its first moment. The previous preview note was ended just above.
            sendRollMidi (juce::MidiMessage::pitchWheel (16, bend));
            sendExpressionDefaultsPreviewCh16();
            sendRollMidi (juce::MidiMessage::noteOn (16, number, static_cast<juce::uint8> (80)));
        }
        else if (edo || ctrl)
        {
            sendRollMidi (juce::MidiMessage::pitchWheel (16, bend));
        }
    }
    refreshNoteCache();
    autoScrollKeeping (p, false, {});
    return RollDragResult::done;
}

// ---- the selected notes' box scale ------------------------------------------------------------------

RollDragResult PianoRollEditor::dragSelectionBoxScale (const RollPointer& p)
{
    auto& box = boxDrag;
    if (! box.active || sequence == nullptr)
        return RollDragResult::pass;
    const int h = box.handle;
    const bool ctrl = p.modifiers.isCtrlDown();

    // 1. the grabbed handle's beat and pitch (Ctrl bypasses the time snap here)
    double b = xToBeat (p.position.x) + box.timeGrabOffset;
    // Ctrl bypasses the time snap here and the pitch snap further down.
    if (! ctrl && timeSnapping)
        b = snapBeat (b, false);
    const double pitch =
        fractionalRowToPitch ((p.position.y - static_cast<float> (headerHeight)) / getRowHeight() + scrollRows) + box.pitchGrabOffset;

    // 2. the new edges
    double left = box.startBeat, right = box.endBeat, top = box.highPitch, bottom = box.lowPitch;
    // The handles run clockwise from the top left: 0, 2, 4 and 6 are corners, 1 and 5 the top and
    // bottom edges, 3 and 7 the right and left ones. A corner therefore matches one test for time
    // and one for pitch.
    if (h == 0 || h == 6 || h == 7)
        left = std::min (b, box.endBeat - kShortestResize);
    if (h == 2 || h == 3 || h == 4)
        right = std::max (b, box.startBeat + kShortestResize);
    const double span = box.highPitch - box.lowPitch;
    // A box no taller than about one semitone scales in time alone; its notes keep their pitch and
    // the factor stays 1.
    const bool scalePitch = span > 1.001;
    if (scalePitch)
    {
        if (h == 0 || h == 1 || h == 2)
            top = std::max (pitch, box.lowPitch + 1.0);
        if (h == 4 || h == 5 || h == 6)
            bottom = std::min (pitch, box.highPitch - 1.0);
    }

    // 3. factors
    const double boxWidth = box.endBeat - box.startBeat;
    // The box counts as at least a quarter beat wide, even where the edges above are allowed to
    // come closer.
    const double width = std::max (0.25, right - left);
    const double newSpan = std::max (1.0, top - bottom);
    const double factor = scalePitch && span > 0.001 ? newSpan / span : 1.0;

    // 4. every note from its state at the press
    const bool edo = isEdoGridActive();
    {
        SequenceEditScope scope (*sequence);
        for (const auto& [id, o] : box.snapshot)
        {
            if (findCachedNote (id) == nullptr)
                continue;
            // Start as a fraction of the old box, placed into the new one. Widening beats 4 to 8
            // into 4 to 10 moves a note at 6 with length 1 to start 7 and length 1.5. A box of
            // almost no width puts every start at the left edge.
            const double u = boxWidth > 0.001 ? (o.start - box.startBeat) / boxWidth : 0.0;
            const double start = std::max (0.0, u * width + left);
            const double length = std::max (kShortestResize, width / std::max (0.001, boxWidth) * o.length);
            int number = o.noteNumber;
            double fine = o.fineOffset;
            if (scalePitch)
            {
                // Pitch scales the same way: in a box from 60 to 72 whose top is dragged to 66, a
                // note at 66 lands on 63.
                double target = (o.noteNumber + o.fineOffset - box.lowPitch) / span * newSpan + bottom;
                if (ctrl || ! pitchSnapping || edo)
                {
                    if (edo && ! ctrl && pitchSnapping)
                        target = snapPitchToEdoGrid (target);
                    number = static_cast<int> (std::clamp (std::llround (target), 0LL, 127LL));
                    fine = target - number;
                }
                else
                {
                    // The fine offset is left out of the rounding and kept as it was, so a detuned
                    // note moves by whole semitones and stays equally detuned.
                    number = static_cast<int> (std::clamp (std::llround (target - o.fineOffset), 0LL, 127LL));
                }
            }
            sequence->setNotePitchAndStartById (id, number, start);
            sequence->setNoteFinePitch (id, fine);
            sequence->setNoteLength (id, length);  // the curves scale with the note
            if (! o.points.empty())
            {
                // Scales a fresh copy of the points from the press, since scaling the current ones
                // would compound the factor with every event. Just the pitch parts are multiplied;
                // the times are left alone.
                auto points = o.points;
                for (auto& pt : points)
                {
                    pt.p *= factor;
                    pt.hiy *= factor;
                    pt.hoy *= factor;
                }
                sequence->setNotePitchPoints (id, points);
            }
        }
    }
    // 5.
    refreshNoteCache();
    return RollDragResult::done;
}

} // namespace tq
