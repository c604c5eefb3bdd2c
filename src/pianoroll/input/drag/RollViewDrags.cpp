// Drags that change what the roll shows or where its time markers stand: the ruler scrub, the
// ruler cursor and range, the loop markers and trigger cues, middle-button pan and zoom, the
// marquee, the piano-key glissando, the key column and EXPRESSION panel edges, the cut line and
// the camera path.

#include "pianoroll/input/drag/RollSecondaryDragBodies.h"
#include "pianoroll/input/drag/RollReleaseSteps.h"

#include "app/AppSettings.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq::secondary
{

using R = RollDragResult;

// Passes unless a scrub is in progress. The audition runs before the cursor is chosen, because the
// cursor depends on whether sweepNotes is empty after that call.
R scrub (PianoRollEditor& roll, const RollPointer& p)
{
    if (! roll.press.scrubbing)
        return R::pass;
    // The upper limit is never below the key column edge, so jlimit keeps a valid range even when
    // the roll is narrower than the column.
    const float x = juce::jlimit (static_cast<float> (roll.keyboardWidth), std::max (static_cast<float> (roll.keyboardWidth), roll.getWidth() * 1.0f),
                                  p.position.x);
    roll.press.scrubX = x;
    roll.auditionNotesAtBeat (std::max (0.0, roll.xToBeat (x)));
    if (roll.tool == kToolStamp)
        roll.previewStampAtHover();
    roll.setMouseCursor (roll.getScrubCursor (! roll.audition.sweepNotes.empty()).get());
    return R::done;
}

// The paste position is tested first and ends the step, so a range drag is not touched while
// pasteDragging is set.
R playbackCursorAndRange (PianoRollEditor& roll, const RollPointer& p)
{
    const bool alt = p.modifiers.isAltDown();
    auto& r = roll.ruler;
    if (r.pasteDragging)
    {
        // The inner clamp gives snapBeat a beat of zero or more; the outer one keeps the stored
        // position non-negative whatever the snap returns.
        r.pastePosition = std::max (0.0, roll.snapBeat (std::max (0.0, roll.xToBeat (p.position.x)), alt));
        if (! roll.audition.sweepNotes.empty())
            roll.stopAuditionNotes();
        return R::done;
    }
    auto& rp = roll.chromePress.ruler;
    if (! rp.rangeDragActive)
        return R::pass;
    // Once the pointer has moved more than 4 pixels the pending loop toggle is dropped. Nothing
    // here sets it again, so moving back to the press point does not restore it.
    if (p.roundedDistance > 4)
        rp.pendingLoopToggle = false;
    const double b = roll.snapBeatNonNegative (roll.xToBeat (p.position.x), alt);
    // The anchor may end up on either side: with the anchor at 8, a pointer at beat 5 gives 5 to 8
    // and one at 11 gives 8 to 11.
    r.rangeStart = std::min (b, rp.rangeAnchor);
    r.rangeEnd = std::max (b, rp.rangeAnchor);
    return R::done;
}

// Three drags share this step and are tested in order: loop start, loop end, then a trigger cue.
// Both loop branches read the pointer's beat before auto-scrolling, so the beat belongs to the
// view the pointer was seen in.
R loopMarkersAndCues (PianoRollEditor& roll, const RollPointer& p)
{
    const bool alt = p.modifiers.isAltDown();
    auto& rp = roll.chromePress.ruler;
    const float x = p.position.x;
    if (rp.loopStartDrag)
    {
        roll.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        const double b = roll.snapBeat (std::max (0.0, roll.xToBeat (x)), alt);
        // The start stays at least one beat before the end of the content: with 16 beats, a
        // pointer at 15.5 stores 15. The outer clamp wins for content shorter than one beat, where
        // the limit would be negative.
        roll.loopWrapStart = std::max (0.0, std::min (b, roll.getContentLengthBeats() - 1.0));
        roll.autoScrollWhileDragging (x, p.position.y, true);
        return R::done;
    }
    if (rp.loopMarker.active)
    {
        roll.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        const double rightEdge = roll.xToBeat (static_cast<float> (roll.getWidth()));
        const double b = roll.snapBeat (std::min (std::max (1.0, roll.xToBeat (x)), rightEdge), alt);
        // The one-beat minimum is applied after snapping and so has the last word: with the start
        // at 4, a pointer at beat 3 stores 5, whatever the grid.
        roll.loopEndBeat = std::max (b, roll.loopWrapStart + 1.0);
        roll.loopEndManual = true;
        roll.loopMarkerGhosted = false;
        roll.loopEndFlagDragging = true;
        roll.autoScrollWhileDragging (x, p.position.y, true);
        return R::done;
    }
    if (rp.cueDragActive && roll.triggerDialog != nullptr && rp.cueDragKind >= 0)
    {
        auto& cues = roll.triggerDialog->cues;
        const RollTriggerDialogCues open = roll.triggerDialogCues ? roll.triggerDialogCues() : RollTriggerDialogCues {};
        // The selected index belongs to the list the dialog reports as open, so it is used only if
        // that is this very list and the index lies inside it. Otherwise nothing moves and the
        // step answers stop rather than pass.
        if (open.cues != &cues || open.selected < 0 || open.selected >= static_cast<int> (cues.size()))
            return R::stop;
        moveCueMarker (cues[static_cast<size_t> (open.selected)], static_cast<CueMarker> (rp.cueDragKind),
                       roll.snapBeat (roll.xToBeat (x), alt));
        if (roll.processor != nullptr)
        {
            // The processor's list is updated before republishTriggerData, so that call works with
            // the moved marker.
            roll.processor->triggerCues = cues;
            roll.processor->republishTriggerData();
        }
        roll.triggerDialog->repaint();
        return R::done;
    }
    return R::pass;
}

// Without Ctrl or Alt the drag pans, measured from the values stored in pan, which stay unchanged
// between events. With either key it zooms step by step and moves those stored values along.
R panAndZoom (PianoRollEditor& roll, const RollPointer& p)
{
    auto& pan = roll.press.pan;
    if (! pan.active)
        return R::pass;
    const float dx = p.position.x - pan.last.x, dy = p.position.y - pan.last.y;
    if (! p.modifiers.isCtrlDown() && ! p.modifiers.isAltDown())
    {
        const float ppb = roll.getPixelsPerBeat(), rowH = roll.getRowHeight();
        // A drag to the right shows earlier time: from a stored start of 10, 80 pixels at 40 per
        // beat give 8. A zero scale leaves the start where it was.
        const float target = pan.viewStartBeat - (ppb > 0.0f ? dx / ppb : 0.0f);
        const float maxStart = std::max (0.0f, static_cast<float> (roll.timelineBeats) - roll.getVisibleBeats());
        // Beyond the last full view only a quarter of the excess is applied per event. With
        // maxStart 16, the view at 10 and a target of 20, the view goes to 17, then to 17.75 on
        // the next event with the same target.
        if (target > maxStart && target > roll.viewStartBeat)
        {
            const float c = std::max (roll.viewStartBeat, maxStart);
            roll.viewStartBeat = c + (target - c) * 0.25f;
        }
        else
            roll.viewStartBeat = roll.clampViewStartBeat (maxStart, target);
        roll.scrollRows = roll.clampScrollRows (pan.scrollRows - (rowH > 0.0f ? dy / rowH : 0.0f));
        return R::done;
    }
    const float speed = AppSettings::getInstance().middleDragZoomSpeed * 0.004f;
    // The vertical distance is negated so that an upward drag gives a positive amount.
    roll.zoomDragVertical (-dy * speed);
    roll.zoomDragHorizontal (dx * speed);
    roll.setMouseCursor (std::abs (dx) > std::abs (dy) ? juce::MouseCursor::LeftRightResizeCursor
                                                       : juce::MouseCursor::UpDownResizeCursor);
    // Each zoom event starts from the last one. Storing the view as well lets a drag go on as a
    // pan, without a jump, once the modifier is released.
    pan.last = p.position;
    pan.viewStartBeat = roll.viewStartBeat;
    pan.scrollRows = roll.scrollRows;
    return R::done;
}

// The press corner is kept as a beat and a row and turned into pixels on each event, so it stays
// on the same content when auto-scroll moves the view.
R boxSelection (PianoRollEditor& roll, const RollPointer& p)
{
    auto& marquee = roll.boxes.marquee;
    if (! marquee.active)
        return R::pass;
    const float x = p.position.x, y = p.position.y;
    marquee.x = x;
    marquee.y = y;
    const float rowH = roll.getRowHeight();
    const float x0 = roll.beatToX (roll.pencilPress.marqueePressBeat);
    // For example, a header of 60, rows of 20, a press at row 7 and a scroll of 5 put the corner
    // at 100.
    const float y0 = static_cast<float> (roll.headerHeight) + rowH * (roll.pencilPress.marqueePressRow - roll.scrollRows);
    const bool shift = p.modifiers.isShiftDown();
    if (roll.tool == kToolPoint || roll.releaseState.marqueeSelectsPoints)
    {
        roll.setMouseCursor (juce::MouseCursor::CrosshairCursor);
        // Without Shift the selection is rebuilt on each event, so points that the shrinking box
        // leaves behind are dropped again. With Shift the earlier selection stays.
        if (! shift)
        {
            roll.selectedPoints.clear();
            roll.selectedSegments.clear();
        }
        selectPointsInBox (roll, { juce::Point<float> (x0, y0), juce::Point<float> (x, y) });
        roll.pointBoxRequested = ! roll.selectedPoints.empty();
    }
    else
        roll.selectNotesInRect (x0, y0, x, y, shift);
    roll.autoScrollWhileDragging (x, y, false);
    return R::done;
}

// Passes once the pointer is right of the key column. No note-off is sent in that case, and the
// pressed key stays recorded.
R keyGlissando (PianoRollEditor& roll, const RollPointer& p)
{
    auto& key = roll.keysInput.mousePressedKey;
    if (key < 0 || roll.processor == nullptr || p.position.x >= static_cast<float> (roll.keyboardWidth))
        return R::pass;
    const int n = roll.yToNoteNumber (p.position.y);
    // Staying on the same key stops here, so small movements do not strike the note again.
    if (n < 0 || n > 127 || n == key)
        return R::stop;
    // The old note ends before the bend changes, since a pitch wheel message affects the whole
    // channel. The bend precedes the note-on so the new note starts at its tuned pitch.
    roll.sendRollMidi (juce::MidiMessage::noteOff (16, key, static_cast<juce::uint8> (0)));
    key = n;
    roll.sendRollMidi (juce::MidiMessage::pitchWheel (16, roll.tuningPitchBendFor (n)));
    roll.sendRollMidi (juce::MidiMessage::noteOn (16, n, static_cast<juce::uint8> (100)));
    return R::done;
}

R keyColumnWidth (PianoRollEditor& roll, const RollPointer& p)
{
    if (! roll.chromePress.ruler.keyboardResize)
        return R::pass;
    roll.keyboardWidth = juce::jlimit (28, 240, static_cast<int> (p.position.x));
    return R::done;
}

// The height follows the distance from the press, not from the last event: pressed at y 500 with a
// height of 120, a pointer at 460 gives 160. An unchanged height skips the new layout.
R expressionPanelHeight (PianoRollEditor& roll, const RollPointer& p)
{
    const auto& press = roll.bandPress.panelResize;
    if (! press.active)
        return R::pass;
    const int h = juce::jlimit (60, 400, static_cast<int> (press.pressY - p.position.y) + press.panelHeight);
    if (h == roll.expressionLaneHeight)
        return R::stop;
    roll.expressionLaneHeight = h;
    roll.resized();
    return R::done;
}

R cutLine (PianoRollEditor& roll, const RollPointer& p)
{
    if (! roll.cutDragActive)
        return R::pass;
    float x = p.position.x;
    // Only the horizontal end snaps to the grid, and Alt frees it; the vertical end follows the
    // pointer.
    if (! p.modifiers.isAltDown())
        x = roll.beatToX (roll.snapBeat (roll.xToBeat (x), false));
    roll.boxes.cut.endX = x;
    roll.boxes.cut.endY = p.position.y;
    roll.getCutToolHint (p.position);
    return R::done;
}

// Moves a keyframe in time and in rows from the centre of the content area, then keeps the path
// sorted by time.
R cameraKeyframes (PianoRollEditor& roll, const RollPointer& p)
{
    const auto& drag = roll.boxes.cameraDrag;
    auto& path = roll.camera.path;
    if (! drag.active || ! drag.point || drag.index < 0 || drag.index >= static_cast<int> (path.size()))
        return R::pass;
    const float rowH = roll.getRowHeight();
    const double beat = roll.snapBeat (std::max (0.0, roll.xToBeat (p.position.x)), p.modifiers.isAltDown());
    // Upwards is positive: with the centre at 300 and rows of 20, a pointer at 260 gives 2.
    const double value = rowH > 0.0f ? (roll.getRollContentArea().getCentreY() - p.position.y) / rowH : 0.0;
    auto& moved = path[static_cast<size_t> (drag.index)];
    moved.t = beat;
    moved.p = value;
    // Sorting can put another keyframe into this slot, so the reference `moved` must not be used
    // after it.
    std::stable_sort (path.begin(), path.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.t < b.t; });
    // The dragged keyframe is found again by its new values, because its index may have changed.
    // Without the update, the next event could move a neighbour it had just passed.
    for (size_t i = 0; i < path.size(); ++i)
        if (std::abs (path[i].t - beat) < 1.0e-4 && std::abs (path[i].p - value) < 1.0e-4)
        {
            roll.boxes.cameraDrag.index = static_cast<int> (i);
            roll.boxes.selectedCameraPoint = static_cast<int> (i);
            break;
        }
    return R::done;
}

// Handles are stored relative to their keyframe, horizontally in beats and vertically in rows,
// with up as positive.
R cameraKeyframeHandles (PianoRollEditor& roll, const RollPointer& p)
{
    const auto& drag = roll.boxes.cameraDrag;
    auto& path = roll.camera.path;
    if (! drag.active || drag.point || drag.index < 0 || drag.index >= static_cast<int> (path.size()))
        return R::pass;
    if (p.largestDistance < 8.0f)
        return R::stop;  // the handle is not pulled yet
    auto& key = path[static_cast<size_t> (drag.index)];
    const float ppb = roll.getPixelsPerBeat(), rowH = roll.getRowHeight();
    const float centre = roll.getRollContentArea().getCentreY();
    // With the keyframe at x 200 and 40 pixels per beat, a pointer at 260 gives 1.5 beats.
    double hx = ppb > 0.0f ? (p.position.x - roll.beatToX (key.t)) / ppb : 0.0;
    double hy = rowH > 0.0f ? -(p.position.y - (centre - rowH * static_cast<float> (key.p))) / rowH : 0.0;
    // Shift keeps the larger part and zeroes the other; equal parts keep the horizontal one. The
    // comparison is between beats and rows, not pixels.
    if (p.modifiers.isShiftDown())
        (std::abs (hx) < std::abs (hy) ? hx : hy) = 0.0;
    const bool out = ! drag.inHandle;
    if (key.broken)
    {
        if (out)
            key.hox = hx, key.hoy = hy;
        else
            key.hix = hx, key.hiy = hy;
    }
    else
    {
        // An unbroken keyframe mirrors its handles: pulling the outgoing one to (1.5, 0.5) sets
        // the incoming one to (-1.5, -0.5). A broken one changes only the pulled side.
        key.hox = out ? hx : -hx;
        key.hoy = out ? hy : -hy;
        key.hix = out ? -hx : hx;
        key.hiy = out ? -hy : hy;
    }
    return R::done;
}

} // namespace tq::secondary
