// The middle button (grab a pitch point or a curve segment of a selected note, straighten a
// segment with a double middle-click, else pan the view) and the right double-click that
// starts a paint-select stroke.

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{

namespace
{

constexpr double kDoubleMiddleClickMs = 400.0;
constexpr float kDoubleMiddleClickPixels = 20.0f;

} // namespace

// A middle press is always consumed here, whichever branch it ends in; only other buttons reach
// the right double-click test below. Points are tried before segments because a point lies on its
// segments' ends and would otherwise never be grabbed.
bool PianoRollEditor::pressMiddleOrPaintSelect (const RollPointer& p)
{
    const auto& mods = p.modifiers;
    const float x = p.position.x, y = p.position.y;

    if (mods.isMiddleButtonDown())
    {
        // A point of a note that is neither focused nor selected does not count: the press goes on
        // to the segment test and, failing that, pans.
        if (const auto point = findPitchPointAt (x, y); point != kNoHit && isFocusedOrSelected (point.first))
        {
            focusedNoteId = point.first;
            selectedPoints = { point };
            selectedSegments.clear();
            armGestureUndo();
            pencilPress.pitchPointDrag = { true, point.first, point.second, false, true, p.position.x, p.position.y };
            setEditLane (5);
            repaint();
            return true;
        }

        auto segment = hitTestPitchSegment (x, y);
        if (segment == kNoHit)
            segment = hitTestCurveLfoSegment (x, y);
        if (segment == kNoHit || ! isFocusedOrSelected (segment.first))
        {
            // Keeps the scroll position of the press beside the pointer's, so the pan has a fixed
            // origin.
            press.pan = { true, p.position, p.position, viewStartBeat, scrollRows };
            setMouseCursor (toolArt.handCursor.get());
            return true;
        }

        const auto [noteId, index] = segment;
        if (sequence->findNote (noteId) == nullptr)
            return true;  // deleted since the last paint
        const double now = static_cast<double> (clock->wallClockMs());
        // Both limits are strict: 300 ms and 10 pixels apart is a double, exactly 400 ms is not.
        // Only presses that reach a segment update the memo, so a pan or a point grab in between
        // does not reset it.
        const bool isDouble = now - press.lastMiddleClickMs < kDoubleMiddleClickMs
                              && p.position.getDistanceFrom (press.lastMiddleClickPos) < kDoubleMiddleClickPixels;
        press.lastMiddleClickMs = now;
        press.lastMiddleClickPos = p.position;
        if (isDouble)
        {
            // Straightening is complete at the press, so it pushes its own undo step instead of
            // arming one for a drag. The two zeroed handles are those facing each other across the
            // segment.
            sequence->pushUndo();
            sequence->setPitchPointHandle (noteId, index, false, 0.0, 0.0);
            sequence->setPitchPointHandle (noteId, index + 1, true, 0.0, 0.0);
            refreshNoteCache();
            if (inputHooks.reanchorLfoSegments)
                inputHooks.reanchorLfoSegments (noteId);
            // Forgets the pair, so a quick third press counts as a first one again.
            press.lastMiddleClickMs = 0.0;
            repaint();
            return true;
        }

        armGestureUndo();
        auto& drag = pencilPress.segmentDrag;
        drag.active = true;
        drag.noteId = noteId;
        drag.segment = index;
        drag.pressX = p.position.x;
        drag.pressY = p.position.y;
        setEditLane (5);
        // With Shift the segment and its two points join the selection; without it they replace
        // it.
        if (! mods.isShiftDown())
        {
            selectedPoints.clear();
            selectedSegments.clear();
        }
        selectedSegments.insert (segment);
        selectedPoints.insert ({ noteId, index });
        selectedPoints.insert ({ noteId, index + 1 });
        // Breaking the two ends is what the drag edits; it is undone with the drag's step.
        pushGestureUndoOnce();
        sequence->setPitchPointBroken (noteId, index, true);
        sequence->setPitchPointBroken (noteId, index + 1, true);
        refreshNoteCache();
        repaint();
        return true;
    }

    // The bounds keep the stroke off the header and the keyboard column, and rightClearedSelection
    // blocks it when set.
    if (mods.isPopupMenu() && p.clickCount > 1 && y >= static_cast<float> (headerHeight)
        && x >= static_cast<float> (keyboardWidth) && ! press.rightClearedSelection)
    {
        press.paintSelect = { true, {}, false, -1 };
        setEditLane (13);
        // Paint-select changes only the selection: no undo step.
        if (const int id = findNoteAt (x, y, false, false); id >= 0)
            selectNoteWithTwins (id);
        setMouseCursor (toolArt.toolCursors[static_cast<size_t> (kToolHighlight)].get());
        repaint();
        return true;
    }
    return false;
}

} // namespace tq
