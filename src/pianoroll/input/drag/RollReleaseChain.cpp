// The roll's mouse release: the pointer record, then the release chain in its order. Each step
// names the gesture it ends; the first steps return at once, most end the release, a few let
// the chain go on. The note-area clicks and commits are in RollReleaseCommits.cpp, the lanes,
// panels and tools in RollReleaseTools.cpp.

#include "pianoroll/input/drag/RollReleaseSteps.h"

#include "pianoroll/design/RollColourPicker.h"

namespace tq
{

void PianoRollEditor::mouseUp (const juce::MouseEvent& e)
{
    // The drag's last record when this gesture was dragged, else one made from the press.
    RollPointer previous = drag.pointer;
    if (drag.gestureDownMs != e.mouseDownTime.toMilliseconds() || drag.pointer.pressPosition != e.mouseDownPosition)
    {
        previous = {};
        previous.pressPosition = e.mouseDownPosition;
        previous.largestDistance = press.dragDistance;
        previous.pressTimeMs = clock->highResolutionMs() - static_cast<double> (e.getLengthOfMousePress());
    }
    releaseAt (RollPointer::following (e, *clock, previous));
}

void PianoRollEditor::releaseAt (const RollPointer& p)
{
    RollRelease release (*this, p);
    release.run();
    // Whatever the release ended, the drag's per-gesture state goes with it.
    drag.resetAll();
    expr.selectionOrder.pointsChosenLast (expr.exprPointSelection, expr.ccPointSelection, selectedNoteIds);
}

RollRelease::RollRelease (PianoRollEditor& r, const RollPointer& pointer)
    : roll (r), p (pointer), x (pointer.position.x), y (pointer.position.y), shift (pointer.modifiers.isShiftDown()),
      ctrl (pointer.modifiers.isCtrlDown()), alt (pointer.modifiers.isAltDown())
{
}

void RollRelease::run()
{
    // Beginning of every release: the hold-erase hover stops, the header tip goes.
    roll.toolHold.eraseStarted = false;
    roll.clearHeaderTip();
    roll.press.buttonHeld = false;

    static constexpr Step chain[] = {
        // the ruler scrub's notes stop; returns
        { "scrub", &RollRelease::scrub },
        // the held-handle toggle is disarmed and a hold-key erase stroke ends; returns
        { "holdEraseStroke", &RollRelease::holdEraseStroke },
        // the theme modal's move, an open modal's sliders and panels; ends
        { "modalSliders", &RollRelease::modalSliders },
        // the Free Transform mesh (unless a pan or zoom runs); ends
        { "freeTransform", &RollRelease::freeTransform },
        // the repeat span's handles; ends
        { "repeatSpan", &RollRelease::repeatSpan },
        // the Detuned Unison rail; ends
        { "detune", &RollRelease::detune },
        // the spectrogram layer moved in time; ends
        { "layerShift", &RollRelease::layerShift },
        // the shortcut sheet's scrollbar; ends
        { "shortcutScrollbar", &RollRelease::shortcutScrollbar },
        // a click on a pitch segment selects it; goes on
        { "segmentClick", &RollRelease::segmentClick },
        // the navigation strip's drags; ends when one ran
        { "navigationBar", &RollRelease::navigationBar },
        // the trace over the scan becomes a note; ends
        { "scanTrace", &RollRelease::scanTrace },
        // notes dragged in from a Link peer; ends
        { "linkDrop", &RollRelease::linkDrop },
        // the export modal's drag-out latch; ends
        { "exportModal", &RollRelease::exportModal },
        // the last pressed and dragged notes are remembered; goes on
        { "rememberNotes", &RollRelease::rememberNotes },
        // the LFO envelope and strip points, a new LFO's depth, a segment's scale or rate; ends
        { "lfoEdits", &RollRelease::lfoEdits },
        // the key column's width, the lanes panel's height, the lane ranges; ends
        { "keyColumnAndPanel", &RollRelease::keyColumnAndPanel },
        // the sounds the gesture left playing; goes on
        { "sound", &RollRelease::sound },
        // the brush panel, the Perform capture, settings sliders, the placed note's length; goes on
        { "panelsAndTools", &RollRelease::panelsAndTools },
        // the tool's cursor after a note, point, resize, move or camera drag; goes on
        { "toolCursor", &RollRelease::toolCursor },
        // the brush stroke becomes a note; ends while the button is still held
        { "brushStroke", &RollRelease::brushStroke },
        // the velocity, controller and expression lane drags; ends when one ran
        { "lanes", &RollRelease::lanes },
        // the selection move; goes on
        { "selectionMove", &RollRelease::selectionMove },
        // the selection box handles and the points box; goes on
        { "selectionBoxes", &RollRelease::selectionBoxes },
        // the right press, menus, ruler and loop, erase and cut, then the note-area clicks; ends
        { "rightPressAndClicks", &RollRelease::rightPressAndClicks },
    };

    for (const auto& step : chain)
    {
        const auto result = (this->*step.run)();
        if (result == RollReleaseResult::stop)
            return;
        if (result == RollReleaseResult::end)
            break;
    }
    roll.syncGroupShapeAfterEdit();
}

// ---- the early returns ------------------------------------------------------------------------

RollReleaseResult RollRelease::scrub()
{
    if (! roll.press.scrubbing)
        return RollReleaseResult::next;
    roll.press.scrubbing = false;
    roll.press.scrubX = -1.0f;
    roll.stopAuditionNotes();
    roll.releasePreviewNotes();
    // the hover is recomputed at the release point
    roll.hoverAt (p);
    roll.repaint();
    return RollReleaseResult::stop;
}

RollReleaseResult RollRelease::holdEraseStroke()
{
    if (roll.editFlashKind != 0 && ! roll.editFlash.held)
    {
        roll.clearEditFlash();
        roll.repaint();
    }
    if (! roll.pointActions.holdEraseStroke)
        return RollReleaseResult::next;
    roll.holdEraseRelease();
    roll.pointActions.holdEraseStroke = false;
    return RollReleaseResult::stop;
}

RollReleaseResult RollRelease::modalSliders()
{
    if (roll.scanConfirmOpen)
    {
        roll.scanWaveform.sectionDrag = 0;
        return RollReleaseResult::end;
    }
    if (roll.releaseScanPanel())
        return RollReleaseResult::end;
    auto& ps = roll.panelSliders;
    if (ps.designMoving)
    {
        ps.designMoving = false;
        roll.repaint();
        return RollReleaseResult::stop;
    }
    if (roll.scanSectionOpen)
        return RollReleaseResult::end;
    if (roll.colourPickerFeature != nullptr)
        roll.colourPickerFeature->endDrags();
    if (! roll.isOverlayActive())
        return RollReleaseResult::next;
    saveChangedSliderSettings (roll);
    // the export modal is one of them: its drag-out latch opens again here
    if (roll.exportModalOpen)
        roll.exportModalRelease();
    ps.designSlider = ps.mpeDefaultsSlider = ps.cameraSlider = -1;
    roll.hover.regions.heldPreferencesSlider = -1;
    roll.settingsModals.prefs.dragging = false;
    ps.recordModalMoving = false;
    roll.press.hoveredNoteId = -1;
    roll.repaint();
    return RollReleaseResult::end;
}

RollReleaseResult RollRelease::freeTransform()
{
    auto* tools = roll.transformTools;
    if (tools == nullptr || ! tools->isFreeTransformActive() || roll.press.pan.active)
        return RollReleaseResult::next;
    if (tools->isFreeTransformDragIdle() && roll.editMode != 0)
        return RollReleaseResult::next;
    tools->freeTransformMouseUp (p);
    roll.repaint();
    return RollReleaseResult::end;
}

RollReleaseResult RollRelease::repeatSpan()
{
    auto& span = roll.releaseState.repeatSpan;
    if (span.drag == 0)
        return RollReleaseResult::next;
    const int handle = std::exchange (span.drag, 0);
    roll.boxes.repeatSpanDragActive = false;
    if (handle == 3)
        roll.placeRepeatSpanCopies (p.roundedDistance < 4 ? 1 : span.copies);
    span.copies = 0;
    roll.status.modeHint = {};
    roll.repaint();
    return RollReleaseResult::end;
}

RollReleaseResult RollRelease::detune()
{
    auto* tools = roll.transformTools;
    if (tools == nullptr || ! tools->isDetuneArmed())
        return RollReleaseResult::next;
    tools->detuneMouseUp (p);
    roll.repaint();
    return RollReleaseResult::end;
}

RollReleaseResult RollRelease::layerShift()
{
    auto& move = roll.press.scanMove;
    if (! move.active)
        return RollReleaseResult::next;
    move.active = false;
    roll.setEditLane (0);
    const double delta = std::exchange (move.moved, 0.0);
    if (auto* scan = roll.releaseSeams.scan; scan != nullptr && std::abs (delta) > 1.0e-6)
    {
        const double offset = scan->timeOffset() + delta;
        scan->setTimeOffset (offset);
        roll.showHint ("Scan offset " + juce::String (offset, 2) + " b", 4000);
    }
    roll.repaint();
    return RollReleaseResult::end;
}

RollReleaseResult RollRelease::shortcutScrollbar()
{
    if (! roll.shortcutScrollbar.dragging)
        return RollReleaseResult::next;
    roll.shortcutScrollbar.dragging = false;
    roll.repaint();
    return RollReleaseResult::end;
}

RollReleaseResult RollRelease::navigationBar()
{
    return roll.navBarMouseUp() ? RollReleaseResult::end : RollReleaseResult::next;
}

RollReleaseResult RollRelease::scanTrace()
{
    auto* trace = roll.releaseSeams.trace;
    if (trace == nullptr || ! trace->isTracing())
        return RollReleaseResult::next;
    traceCommit();
    return RollReleaseResult::end;
}

RollReleaseResult RollRelease::linkDrop()
{
    if (! roll.linkDragActive)
        return RollReleaseResult::next;
    roll.linkDragActive = false;
    if (auto* link = roll.releaseSeams.linkMerge)
        link->dropNotes (roll.getRollContentArea().contains (p.position));
    roll.refreshNoteCache();
    roll.repaint();
    return RollReleaseResult::end;
}

RollReleaseResult RollRelease::exportModal()
{
    if (! roll.exportModalOpen)
        return RollReleaseResult::next;
    roll.exportModalRelease();
    return RollReleaseResult::end;
}

RollReleaseResult RollRelease::rememberNotes()
{
    if (roll.press.hoveredNoteId >= 0 && roll.focusedNoteId >= 0)
        roll.releaseState.lastPressedNoteId = roll.focusedNoteId;
    if (roll.editMode != 0 && roll.focusedNoteId >= 0)
        roll.releaseState.lastDraggedNoteId = roll.focusedNoteId;
    return RollReleaseResult::next;
}

// ---- end of the release ------------------------------------------------------------------------

void PianoRollEditor::syncGroupShapeAfterEdit()
{
    auto& rs = releaseState;
    if (sequence != nullptr && focusedNoteId >= 0 && sequence->getRevision() != rs.groupSyncRevision)
    {
        if (const auto* note = findCachedNote (focusedNoteId); note != nullptr && note->sgrp >= 1)
        {
            sequence->rebaseNotePitchOnFirstPoint (focusedNoteId);
            sequence->copyShapeToGroup (focusedNoteId);
            refreshNoteCache();
            repaint();
        }
        rs.groupSyncRevision = sequence->getRevision();
    }
    releaseAuditionNotes();
    endGestureUndo();
}

void PianoRollEditor::restoreToolCursor()
{
    setMouseCursor (getToolCursor (tool));
}

void PianoRollEditor::openNoteContextMenu (int noteId, juce::Point<float> at)
{
    auto& ts = timerState;
    ts.menuTargetNote = noteId;
    ts.menuTargetAt = at;
    ts.noteMenuPending = false;
    if (timerHooks.showNoteContextMenu)
        timerHooks.showNoteContextMenu (noteId, at);
}

void PianoRollEditor::openPointContextMenu (int noteId, int pointIndex, juce::Point<float> at)
{
    if (timerHooks.showPointContextMenu)
        timerHooks.showPointContextMenu (noteId, pointIndex, at.x, at.y);
}

} // namespace tq
