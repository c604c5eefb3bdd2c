// Bezier handle pulls and drags of a pitch point, and the bend of one pitch segment towards
// the mouse. Both work from the press records of the Alt, middle-button and handle presses.

#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Gate in front of dragPitchHandleOrSegment. Until the mouse is 8 px from the press it stops the
// chain, so no later step sees the event; then it marks the pull as begun and passes, which lets
// the same event go on towards the handle code.
RollDragResult PianoRollEditor::dragHandlePull (const RollPointer& p)
{
    auto& d = pencilPress.pitchPointDrag;
    auto& progress = drag.handle;
    if (! d.active || ! d.fromPoint || progress.pulled)
        return RollDragResult::pass;
    const juce::Point<float> anchor (std::round (d.pressX), std::round (d.pressY));
    if (p.position.getDistanceFrom (anchor) < 8.0f)
        return RollDragResult::stop;
    // The press recorded no usable point, so the record is dropped and the gesture goes on without
    // a pull.
    if (d.pointIndex < 0)
    {
        d = {};
        return RollDragResult::pass;
    }
    progress.pulled = true;
    progress.anchor = anchor;
    d.inHandle = false;
    setEditLane (5);
    return RollDragResult::pass;
}

// Serves two gestures, and an active segment bend takes the event before any handle drag is looked
// at. Missing notes and stale point indices end the event without an edit.
RollDragResult PianoRollEditor::dragPitchHandleOrSegment (const RollPointer& p)
{
    if (sequence == nullptr)
        return RollDragResult::pass;
    const float x = p.position.x, y = p.position.y;
    const auto& mods = p.modifiers;

    // the bend of one segment
    if (auto& s = pencilPress.segmentDrag; s.active)
    {
        auto& progress = drag.handle;
        const auto* found = findCachedNote (s.noteId);
        if (found == nullptr || s.segment < 0 || s.segment + 1 >= static_cast<int> (found->PP.size()))
            return RollDragResult::stop;
        const int id = s.noteId, a = s.segment, b = s.segment + 1;
        // Runs once per bend, after 4 px. Both end points are broken because the bend shapes just
        // the two handles facing each other; the outer handles are written back unchanged below.
        if (! progress.bendStarted)
        {
            if (p.position.getDistanceFrom ({ s.pressX, s.pressY }) <= 4.0f)
                return RollDragResult::stop;
            pushGestureUndoOnce();
            sequence->setPitchPointBroken (id, a, true);
            sequence->setPitchPointBroken (id, b, true);
            progress.bendStarted = true;
            setEditLane (5);
        }
        pushGestureUndoOnce();
        // points that still sit on the curve keep the value they show
        for (int k : { a, b })
            if (found->PP[(size_t) k].org == 1)
                sequence->setPitchPointValue (id, k, noteCurveValueAt (*found, found->PP[(size_t) k].t));
        refreshNoteCache();
        // A copy, taken after the refresh so that it holds the values just set. The references
        // into it stay valid through the edits and the next refresh.
        const NoteData note = *findCachedNote (id);
        const auto& pa = note.PP[(size_t) a];
        const auto& pb = note.PP[(size_t) b];
        const double span = pb.t - pa.t;
        // Guards the divisions by span and note length below.
        if (span < 0.001 || note.len <= 0.0)
            return RollDragResult::stop;
        const double pitch = note.getExactPitch();
        // Mouse position as a fraction of the segment. With start 4, length 2, points at 0 and 0.5
        // and the mouse at beat 4.25, f is 0.25: the handles get 0.125 and -0.375, so both reach
        // phase 0.125 at the target pitch. The clamp keeps either handle from collapsing to zero
        // width.
        const double f = std::clamp (((xToBeat (x) - note.start) / note.len - pa.t) / span, 0.05, 0.95);
        const double target = pixelsToPitchSpan (pitch, y - (pitchToY (pitch) + getRowHeight() / 2.0f));
        sequence->setPitchPointHandles (id, a, pa.hix, pa.hiy, f * span, target - pa.p);
        sequence->setPitchPointHandles (id, b, -(1.0 - f) * span, target - pb.p, pb.hox, pb.hoy);
        refreshNoteCache();
        juce::Point<float> anchor (s.pressX, s.pressY);
        autoScrollKeeping (p, false, { &anchor });
        s.pressX = anchor.x;
        s.pressY = anchor.y;
        reanchorLfoSegments (id);
        return RollDragResult::done;
    }

    // the drag of a handle, or of handles pulled out of a point
    auto& d = pencilPress.pitchPointDrag;
    if (! d.active || (d.fromPoint && ! drag.handle.pulled))
        return RollDragResult::pass;
    const auto* found = findCachedNote (d.noteId);
    if (found == nullptr || d.pointIndex < 0 || d.pointIndex >= static_cast<int> (found->PP.size()))
        return RollDragResult::stop;
    const NoteData note = *found;
    const int id = d.noteId, index = d.pointIndex;
    const bool pulling = d.fromPoint;
    if (pulling)
    {
        // Close to the anchor the side would flip with tiny movements, so the handles stay as they
        // are.
        if (p.position.getDistanceFrom (drag.handle.anchor) < 4.0f)
            return RollDragResult::stop;
        d.inHandle = drag.handle.anchor.x > x;  // dragging left pulls the in-handle
    }
    const float ppb = getPixelsPerBeat();
    const auto at = pitchPointPosition (note, placeNote (note), index);
    float dx = x - at.x, dy = y - at.y;
    // Shift keeps the larger axis: dx 30 and dy -12 become 30 and 0. On a tie the horizontal part
    // stays.
    if (mods.isShiftDown())
        (std::abs (dx) < std::abs (dy) ? dx : dy) = 0.0f;
    // Handle x is a fraction of the note's length, like a point's t: 50 px at 100 px per beat on a
    // 2-beat note gives 0.25. A zero-width note gives 0 rather than a division by zero.
    const double width = ppb * note.len;
    const double hx = width > 0.0 ? dx / width : 0.0;
    const double hy = yDeltaToPitchDelta (dy);
    const auto& point = note.PP[(size_t) index];
    const bool broken = point.broken;
    const bool in = d.inHandle;
    const auto symmetric = [&] (int noteId, int k) {
        if (in)
            sequence->setPitchPointHandles (noteId, k, hx, hy, -hx, -hy);
        else
            sequence->setPitchPointHandles (noteId, k, -hx, -hy, hx, hy);
    };

    pushGestureUndoOnce();
    SequenceEditScope scope (*sequence);
    if (broken && pulling)
        sequence->setPitchPointBroken (id, index, false);
    if (! broken || pulling)
    {
        symmetric (id, index);
    }
    else if (mods.isCtrlDown())
    {
        // Ctrl moves the opposite handle by the reverse of this handle's change, not to its mirror
        // image, so unequal handles stay unequal. If the dragged x goes from 0.10 to 0.15, an
        // opposite x of -0.30 becomes -0.35.
        const double oldX = in ? point.hix : point.hox, oldY = in ? point.hiy : point.hoy;
        const double otherX = (in ? point.hox : point.hix) - (hx - oldX);
        const double otherY = (in ? point.hoy : point.hiy) - (hy - oldY);
        if (in)
            sequence->setPitchPointHandles (id, index, hx, hy, otherX, otherY);
        else
            sequence->setPitchPointHandles (id, index, otherX, otherY, hx, hy);
    }
    else
    {
        sequence->setPitchPointHandle (id, index, in, hx, hy);
    }
    // the other selected points take the same shape, except this point's neighbours
    for (const auto& [otherId, k] : selectedPoints)
    {
        if (otherId == id && std::abs (k - index) <= 1)
            continue;
        const auto* other = findCachedNote (otherId);
        if (other == nullptr || k < 0 || k >= static_cast<int> (other->PP.size()))
            continue;
        if (broken)
            sequence->setPitchPointHandle (otherId, k, in, hx, hy);
        else
            symmetric (otherId, k);
    }
    // Released before the end of the block so that the cache is refreshed after the grouped edit
    // has ended.
    scope.release();
    refreshNoteCache();
    setMouseCursor (toolArt.handCursor.get());
    reanchorLfoSegments (id);
    return RollDragResult::done;
}

} // namespace tq
