// Left presses of the Highlight, Cut and Camera tools.

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{

namespace
{

constexpr float kCameraSelectPixels = 12.0f;

} // namespace

void PianoRollEditor::anchorMarquee (float x, float y, bool byRightButton)
{
    boxes.marquee = { true, x, y, x, y, byRightButton };
    setEditLane (12);
    // The press is also kept in beats and rows, which stay with the music when the view scrolls or
    // zooms, unlike the pixel corner above. With rows 20 pixels high and scrollRows at 10, a press
    // 50 pixels below the header is row 12.5.
    pencilPress.marqueePressBeat = xToBeat (x);
    const float rowH = getRowHeight();
    pencilPress.marqueePressRow = rowH > 0.0f ? (y - static_cast<float> (headerHeight)) / rowH + scrollRows : 0.0f;
}

void PianoRollEditor::beginMarquee (const RollPointer& p)
{
    anchorMarquee (p.position.x, p.position.y, false);
    // Shift keeps the present selection; without it the press starts from nothing, even if the
    // drag never covers a note.
    if (! p.modifiers.isShiftDown())
    {
        selectedNoteIds.clear();
        selectedPoints.clear();
        selectedSegments.clear();
        focusedNoteId = -1;
    }
    repaint();
}

bool PianoRollEditor::pressHighlightOrCut (const RollPointer& p)
{
    const auto& mods = p.modifiers;
    if (! mods.isLeftButtonDown() || mods.isPopupMenu())
        return false;
    float x = p.position.x;
    const float y = p.position.y;

    if (tool == kToolHighlight)
    {
        // The handles of the selection box come first, then a selected note, then the marquee.
        // Handles can lie over notes, so testing notes first would make those handles unreachable.
        if (const int handle = hitTestNoteSelectionBox (x, y); handle >= 0)
        {
            // The quick detune hook may take the press; the box drag begins when the hook is unset
            // or declines.
            if (! (commandHooks.startQuickDetune && commandHooks.startQuickDetune (handle, p.position)))
                beginSelectionBoxDrag (handle, x, y);
            return true;
        }
        // Only a focused or selected note starts a move. A press on another note falls through to
        // the marquee.
        if (! selectedNoteIds.empty() || focusedNoteId >= 0)
            if (const int id = findNoteAt (x, y, false, false); id >= 0 && isFocusedOrSelected (id))
            {
                beginSelectionMove (p, id, false);
                return true;
            }
        beginMarquee (p);
        return true;
    }

    if (tool == kToolCut)
    {
        // Only the horizontal position snaps, by way of beats and back; Alt keeps it exactly under
        // the pointer.
        if (! mods.isAltDown())
            x = beatToX (snapBeat (xToBeat (x), false));
        boxes.cut = { x, y, x, y };
        cutDragActive = true;
        repaint();
        return true;
    }
    return false;
}

bool PianoRollEditor::pressCamera (const RollPointer& p)
{
    if (tool != kToolCamera || ! p.modifiers.isLeftButtonDown() || p.modifiers.isPopupMenu())
        return false;
    const float x = p.position.x, y = p.position.y;
    const float centre = getRollContentArea().getCentreY();
    const float rowH = getRowHeight();
    auto& path = camera.path;

    // The first point within reach in path order is selected, even if a later one is nearer. A
    // point's p counts rows above the centre of the roll.
    for (size_t i = 0; i < path.size(); ++i)
    {
        const juce::Point<float> at (beatToX (path[i].t), centre - rowH * static_cast<float> (path[i].p));
        if (at.getDistanceFrom (p.position) < kCameraSelectPixels)
        {
            boxes.selectedCameraPoint = static_cast<int> (i);
            repaint();
            return true;
        }
    }

    PitchPoint point;
    // Clamped before snapping, so a press left of the start goes in as beat 0.
    point.t = snapBeat (std::max (0.0, xToBeat (x)), p.modifiers.isAltDown());
    point.p = rowH > 0.0f ? (centre - y) / rowH : 0.0;
    // Keeps the path sorted by time, with a new point going ahead of one at the same time: 2 added
    // to 0, 2, 4 gets index 1. The index is taken before the insert, which invalidates the
    // iterator.
    const auto at = std::find_if (path.begin(), path.end(), [&point] (const PitchPoint& q) { return q.t >= point.t; });
    boxes.selectedCameraPoint = static_cast<int> (at - path.begin());
    path.insert (at, point);
    repaint();
    return true;
}

} // namespace tq
