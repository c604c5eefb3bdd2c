// The right press on the note canvas: by tool, curve lane and what lies under the pointer it
// deletes a note or an expression or camera point, opens the ghost-note or selection menu at
// once, leaves a pending menu or right-drag erase for the release and drag handlers, or clears
// the selection.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"

namespace tq
{
namespace
{

constexpr float kCameraPointReach = 14.0f;

RollPendingRightPress pendingAt (int noteId, int pointIndex, const RollPointer& p)
{
    return { true, noteId, pointIndex, p.position.x, p.position.y, static_cast<juce::int64> (p.timeMs) };
}

// A right-drag record held 250 ms opens its menu from the roll's timer while the button is down.
void armHeldMenu (PianoRollEditor& roll, RollTimerState::HeldMenu& menu, const RollPendingRightPress& record)
{
    menu = {};
    menu.armed = true;
    menu.noteId = record.noteId;
    menu.pointIndex = record.pointIndex;
    menu.at = { record.x, record.y };
    menu.pressMs = roll.clock->wallClockMs();
    roll.startTimer (33);
}

} // namespace

bool PianoRollEditor::deleteCameraPointNear (juce::Point<float> point)
{
    auto& path = camera.path;
    const float cy = getRollContentArea().getCentreY(), rh = getRowHeight();
    int nearest = -1;
    float best = kCameraPointReach;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const juce::Point<float> at (beatToX (path[i].t), cy - static_cast<float> (path[i].p) * rh);
        const float d = at.getDistanceFrom (point);
        if (d < best)
        {
            best = d;
            nearest = static_cast<int> (i);
        }
    }
    if (nearest < 0)
        return false;
    path.erase (path.begin() + nearest);
    boxes.selectedCameraPoint = -1;
    repaint();
    return true;
}

bool PianoRollEditor::pressRightOnCanvas (const RollPointer& p)
{
    if (! p.modifiers.isPopupMenu())
        return false;
    const float x = p.position.x, y = p.position.y;
    const auto& settings = AppSettings::getInstance();
    const auto& h = commandHooks;
    const auto armErase = [this]
    {
        rightPressState.eraseActive = true;
        rightPressState.erasedSomething = false;
        setMouseCursor (toolArt.eraserCursor);
    };
    const auto clearAll = [this]
    {
        focusedNoteId = -1;
        selectedNoteIds.clear();
        selectedPoints.clear();
        selectedSegments.clear();
    };
    // A pressed point, chosen (the only selected point unless already selected, its note the
    // focused note) when asked, becomes the pending point menu or the pending right-drag point.
    const auto takePoint = [&] (const RollHit& hit, bool choose)
    {
        if (choose)
        {
            if (selectedPoints.count (hit) == 0)
            {
                selectedPoints = { hit };
                selectedSegments.clear();
            }
            focusedNoteId = hit.first;
        }
        if (settings.rightClickPointsMode == 1)
        {
            rightPressState.rightDragPoint = pendingAt (hit.first, hit.second, p);
            armHeldMenu (*this, timerState.pointMenu, rightPressState.rightDragPoint);
        }
        else
            rightPressState.pointMenu = pendingAt (hit.first, hit.second, p);
        repaint();
    };

    // 1, 2: the stamp panel's own presses; nothing while a brush stroke is drawn.
    if (tool == kToolStamp && h.stampPanelOwnsPoint && h.stampPanelOwnsPoint (p.position))
        return false;
    if (h.brushStrokeActive && h.brushStrokeActive())
        return true;
    rightPressState = {};  // a right press leaves at most one pending record
    timerState.noteMenu.armed = timerState.pointMenu.armed = false;

    // 3: the Stamp tool erases what it is pressed on, except a selected note: that gets the
    // note menu (Save as Pattern).
    if (tool == kToolStamp)
    {
        const int id = findNoteAt (x, y, false, false);
        if (id >= 0 && selectedNoteIds.count (id) != 0)
        {
            showNoteContextMenu (id, p.position);
            return true;
        }
        if (id < 0 && h.chordBuildNote && h.chordBuildNote() >= 0)
        {
            if (inputHooks.cancelChordBuild)
                inputHooks.cancelChordBuild();
            selectedNoteIds.clear();
            focusedNoteId = -1;
            repaint();
            return true;
        }
        if (id >= 0)
            deleteNoteWithStrike (id);
        armErase();
        rightPressState.stampGhostSuppressed = true;
        repaint();
        return true;
    }

    // 4: pitch points with the Point tool.
    if (tool == kToolPoint)
    {
        const auto hit = findPitchPointAt (x, y);
        if (hit != kNoHit)
        {
            takePoint (hit, settings.rightClickPointsMode != 1);
            return true;
        }
    }

    // 5, 6: the note under the pointer (or its curve's LFO segment); a ghosted one gets its menu.
    int noteId = findNoteAt (x, y, false, false);
    if (noteId < 0)
        noteId = hitTestCurveLfoSegment (x, y).first;
    if (noteId < 0)
    {
        const int any = findNoteAt (x, y, false, true);
        const auto it = std::find_if (noteCache.begin(), noteCache.end(), [any] (const NoteData& n) { return n.id == any; });
        if (it != noteCache.end() && it->ghosted)
        {
            showGhostNoteMenu (any, p.position);
            return true;
        }
    }

    // 7: an empty press clears the selection and arms the erase.
    if (noteId < 0 && ! selectedNoteIds.empty())
    {
        clearAll();
        rightPressState.clearedSelection = true;
        armErase();
        repaint();
        return true;
    }

    // 8: on a selection of two or more notes (a selected note, or inside their box).
    if (selectedNoteIds.size() >= 2)
    {
        const bool onNote = noteId >= 0 && selectedNoteIds.count (noteId) != 0;
        bool inBox = false;
        if (! onNote)
        {
            const auto b = getSelectionBounds();
            const float top = noteNumberToY (static_cast<int> (std::ceil (b.highPitch)));
            const float bottom = noteNumberToY (static_cast<int> (std::floor (b.lowPitch))) + getRowHeight();
            inBox = x >= beatToX (b.startBeat) && x <= beatToX (b.endBeat) && y >= top && y <= bottom;
        }
        if (onNote || inBox)
        {
            showNoteMenu (onNote ? noteId : *selectedNoteIds.begin(), p.position);
            return true;
        }
    }

    // 9: expression points on notes: the press deletes one (never the first) and arms the erase.
    if (pencilPress.noteCurveLane != kNoteLanePitch)
    {
        const auto hit = pencilPress.noteCurveLane == kNoteLanePan        ? hitTestPanCurvePoint (x, y)
                         : pencilPress.noteCurveLane == kNoteLanePressure ? hitTestPressureCurvePoint (x, y)
                                              : hitTestSlideCurvePoint (x, y);
        if (hit.noteId >= 0 && hit.pointIndex >= 1)
        {
            sequence->pushUndo();
            if (pencilPress.noteCurveLane == kNoteLanePan)
                sequence->removePanPoint (hit.noteId, hit.pointIndex);
            else if (pencilPress.noteCurveLane == kNoteLanePressure)
                sequence->removePressurePoint (hit.noteId, hit.pointIndex);
            else
                sequence->removeSlidePoint (hit.noteId, hit.pointIndex);
            refreshNoteCache();
            repaint();
        }
        rightPressState.expressionEraseActive = true;
        rightPressState.expressionEraseUndoPushed = false;
        rightPressState.expressionEraseLane = pencilPress.noteCurveLane;
        return true;
    }

    // 10: the drawing tools: a point, a note, or empty space.
    if (tool != kToolCut && tool != kToolCamera)
    {
        const auto hit = findPitchPointAt (x, y);
        if (hit != kNoHit)
        {
            takePoint (hit, true);
            return true;
        }
        if (noteId < 0)
        {
            if (focusedNoteId >= 0 || ! selectedPoints.empty() || ! selectedSegments.empty())
                rightPressState.clearedSelection = true;
            clearAll();
            if (camera.path.empty())
                armErase();
            else
                deleteCameraPointNear (p.position);
            repaint();
            return true;
        }
        if (selectedNoteIds.count (noteId) == 0 && focusedNoteId != noteId)
        {
            selectedNoteIds = { noteId };
            focusedNoteId = noteId;
        }
        if (settings.rightClickMode == 1)
        {
            rightPressState.rightDragNote = pendingAt (noteId, -1, p);
            armHeldMenu (*this, timerState.noteMenu, rightPressState.rightDragNote);
        }
        else
            rightPressState.noteMenu = pendingAt (noteId, -1, p);
        repaint();
        return true;
    }

    // 11: Cut and Camera: a camera point, else the selection goes.
    if (tool == kToolCamera && ! camera.path.empty() && deleteCameraPointNear (p.position))
        return true;
    clearAll();
    repaint();
    return true;
}

} // namespace tq
