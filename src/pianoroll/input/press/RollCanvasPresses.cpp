// The note canvas's tests before the tool dispatch, in their order: hints outside the playable
// area, the handles of the selection boxes, moving the selection with the Pencil, modifier
// presses on pitch handles, adding a pitch point or a tiny note, the LFO and Chop buttons, the
// linked-copy badge and Shift + right press to drag out a linked copy.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/input/press/RollPencilPressSteps.h"

#include "app/ToolRegistry.h"
#include "ui/ConfirmDialog.h"
#include "model/CurveEval.h"

namespace tq
{

namespace
{

// 1/32 of a beat, the length of the note that a press with the add-points modifier creates on
// empty canvas.
constexpr double kTinyNoteBeats = 0.03125;

bool heldAction (int action, const juce::ModifierKeys& mods)
{
    return getToolRegistry().isModifierActionHeld (action, mods);
}

// A press on a selected note that belongs to its end (resize) or its LFO tag, not to the move.
bool pressIsOnNoteEdge (const PianoRollEditor& r, const NoteData& note, float x, float y)
{
    const auto place = r.placeNote (note);
    if (note.PP.empty())
    {
        // The resize band reaches this far to both sides of the right edge: 15 per cent of the
        // width, within 3 to 6 pixels. A note 30 pixels wide gets 4.5, and one of 100 pixels gets
        // 6.
        const float t = std::clamp (0.15f * place.w, 3.0f, 6.0f);
        return std::abs (x - (place.x + place.w)) <= t && y >= place.top && y < place.top + place.rowH;
    }
    juce::Rectangle<float> tag, hitBox;
    if (r.getNoteLfoTagRect (note, tag, hitBox) && hitBox.contains (x, y))
        return true;
    const double last = note.PP.back().t;
    const double fraction = place.w > 0.0f ? (x - place.x) / place.w : 0.0;
    // A curve that stops early leaves a bare tail, which counts as the note's end: with the last
    // point at 0.8, presses beyond 0.82 do. From 0.95 on there is no tail and the whole body moves
    // the note.
    return last < 0.95 && fraction > last + 0.02;
}

} // namespace

// Records where the notes and the pointer are; nothing moves yet. Without sound, the focus stays
// as it was and the pressed note is not previewed, though the selection's audition hook runs in
// both cases.
void PianoRollEditor::beginSelectionMove (const RollPointer& p, int pressedNoteId, bool sound)
{
    const float x = p.position.x, y = p.position.y;
    // Only arms the undo step. None is pushed here, since nothing has changed yet.
    armGestureUndo();
    auto& m = press.selectionMove;
    m = {};
    m.active = true;
    m.gesture = nextNotesMoveGesture();
    // Kept with the origins, which are read from this state of the cache.
    m.generation = noteCache.getGeneration();
    m.pressX = x;
    m.pressY = y;
    m.pressBeat = xToBeat (x);
    m.pressRow = yToNoteNumber (y);
    m.pressPitch = yToPitch (y);
    int count = 0;
    for (const auto& n : noteCache)
    {
        if (! isFocusedOrSelected (n.id))
            continue;
        // Pitch, start and fine pitch of every selected or focused note as they were at the press.
        m.origins[n.id] = { n.nn, n.start };
        m.finePitch[n.id] = n.mp;
        ++count;
    }
    if (commandHooks.auditionSelectedNotesAt)
        commandHooks.auditionSelectedNotesAt (m.pressBeat);
    m.shift = p.modifiers.isShiftDown();
    setMouseCursor (toolArt.moveCursor.get());
    if (! sound)
    {
        keepNoteLayerForShift();  // the layer the steps shift, drawn before the first of them
        return;
    }
    focusedNoteId = pressedNoteId;
    // Previews the pressed note only when it moves alone; for several notes the audition hook
    // above is the one that sounds.
    if (count < 2)
        if (const auto* note = findCachedNote (pressedNoteId))
        {
            const float left = beatToX (note->start);
            const float width = beatToX (note->start + note->len) - left;
            // How far along the note the press lies, so that the preview starts with the bend
            // found there: with left 100 and width 50, a press at 120 gives 0.4.
            const double t = width > 0.0f ? std::clamp ((x - left) / width, 0.0f, 1.0f) : 0.0;
            previewPressedNote (*note, noteBendValueAt (*note, t));
        }
    keepNoteLayerForShift();
    repaint();
}

// Returns true when the press has been dealt with; false hands it to the tool. The order decides
// between overlapping targets, for example a box handle lying over a note. Some tests change state
// and still let the press through.
bool PianoRollEditor::pressBeforeToolDispatch (const RollPointer& p)
{
    const auto& mods = p.modifiers;
    const float x = p.position.x, y = p.position.y;
    const bool right = mods.isPopupMenu();
    // A popup press can also be a left press with Ctrl on macOS, so it is taken out here and
    // treated as a right press.
    const bool left = mods.isLeftButtonDown() && ! right;
    const bool pencil = tool == kToolPencil;
    const bool pitchLane = pencilPress.noteCurveLane == kNoteLanePitch;

    // 1. outside the playable area
    {
        const bool beforeZero = xToBeat (x) < 0.0;
        // y grows downwards, so a smaller value lies above the highest row. That row is pitch 127,
        // or whatever pitch comes first when rows are folded.
        const bool aboveTop = y < noteNumberToY (rowsFolded ? rowToPitch (0) : 127);
        // A selection rectangle may start before beat 0, though not above the top row, so this
        // press gets no hint.
        const bool marquee = heldAction (highlightSelect, mods) && left && beforeZero && ! aboveTop;
        if (! marquee && x >= static_cast<float> (keyboardWidth) && y >= static_cast<float> (headerHeight)
            && (aboveTop || beforeZero))
        {
            showHint (beforeZero ? "Before bar 1 - the song starts at the bright line"
                                 : "Past the end of the keyboard - no notes out here",
                      4000);
            repaint();
            return true;
        }
    }

    // 2. a handle of the selected-notes box
    if (pencil && ! right && boxes.pencilSelectionBox)
        if (const int handle = hitTestNoteSelectionBox (x, y); handle >= 0)
        {
            // The quick detune hook is asked first; the box drag starts only when it is unset or
            // declines.
            if (! (commandHooks.startQuickDetune && commandHooks.startQuickDetune (handle, p.position)))
                beginSelectionBoxDrag (handle, x, y);
            return true;
        }

    // 3. a handle of the selected-points box (the Point tool's own press)
    if (pencil && RollPencilPress (*this, p).pointBoxHandle())
        return true;

    // 4. the end point move of a selection of several notes
    if (pencil && pitchLane && selectedNoteIds.size() >= 2 && left && ! mods.isShiftDown()
        && commandHooks.moveEndPointOfSelection && commandHooks.moveEndPointOfSelection (p.position))
        return true;

    // 5. moving the selection with the Pencil
    if (pencil && boxes.pencilSelectionBox && ! right)
    {
        const int id = findNoteAt (x, y, false, false);
        const auto* note = id >= 0 && isFocusedOrSelected (id) ? findCachedNote (id) : nullptr;
        // A press away from the chosen notes drops the box and goes on to the later tests. A press
        // on a chosen note's end also goes on, but keeps the box.
        if (note == nullptr)
            boxes.pencilSelectionBox = false;
        else if (! pressIsOnNoteEdge (*this, *note, x, y))
        {
            beginSelectionMove (p, id, true);
            return true;
        }
    }

    // 6. Alt (or the add-points modifier) on a shown Bezier handle breaks it for a drag
    if ((mods.isAltDown() || heldAction (addPitchPoints, mods)) && ! right && ! mods.isMiddleButtonDown() && pitchLane)
        for (const auto& n : noteCache)
        {
            bool inHandle = false;
            const int index = hitTestPitchHandle (n.id, x, y, inHandle);
            if (index < 0)
                continue;
            const int noteId = n.id;
            if (sequence->findNote (noteId) == nullptr)
                return true;  // deleted since the last paint
            // Read before the handle is changed, because it decides whether there is anything to
            // undo yet.
            const bool wasBroken = n.PP[(size_t) index].broken;
            armGestureUndo();
            focusedNoteId = noteId;
            if (! wasBroken)
            {
                // An undo step is needed here only when the flag really changes. Arming comes
                // first, so that this push belongs to the new gesture.
                pushGestureUndoOnce();
                sequence->setPitchPointBroken (noteId, index, true);
            }
            pencilPress.pitchPointDrag = { true, noteId, index, inHandle, false, p.position.x, p.position.y };
            setEditLane (5);
            refreshNoteCache();
            repaint();
            return true;
        }

    // 7. the add-points modifier on empty canvas: a pitch point on the focused note, or a tiny note
    if (pencil && pitchLane && heldAction (addPitchPoints, mods) && ! right && ! heldAction (highlightSelect, mods)
        && findNoteAt (x, y, false, false) < 0)
    {
        // Point, segment, LFO curve or handle: a press on any of them is not empty canvas and is
        // left for the tool. The loop looks at the handles of all notes, not just the focused one.
        bool onCurve = findPitchPointAt (x, y) != kNoHit || hitTestPitchSegment (x, y) != kNoHit
                       || hitTestCurveLfoSegment (x, y) != kNoHit;
        for (const auto& n : noteCache)
        {
            bool inHandle = false;
            if (onCurve || hitTestPitchHandle (n.id, x, y, inHandle) >= 0)
            {
                onCurve = true;
                break;
            }
        }
        if (! onCurve)
        {
            const double beat = snapBeat (std::max (0.0, xToBeat (x)), mods.isShiftDown());
            if (focusedNoteId < 0)
            {
                // The EDO grid may give a pitch between semitones; without it the result is a
                // whole note of the scale.
                const double pitch = isEdoGridActive() ? snapPitchToEdoGrid (yToPitchCentred (y))
                                                       : static_cast<double> (snapNoteToScale (yToNoteNumber (y)));
                // The nearest semitone becomes the note number and the rest its fine pitch: 60.4
                // is stored as 60 and +0.4, and 60.6 as 61 and -0.4.
                const int nn = std::clamp (static_cast<int> (std::lround (pitch)), 0, 127);
                sequence->pushUndo();
                const int id = sequence->addNote (nn, beat, kTinyNoteBeats);
                if (isEdoGridActive())
                    sequence->setNoteFinePitch (id, pitch - nn);
                setFlatExpressionCurves (id);
                applyBrushDesignToNote (id);
                if (commandHooks.applyChannelColourToNote)
                    commandHooks.applyChannelColourToNote (id);
                // The new note starts with a point at its beginning and no offset, so the next
                // such press has a curve to add to.
                sequence->insertPitchPoint (id, 0.0, 0.0);
                snapNoteToTuning (id);
                focusedNoteId = id;
            }
            else if (const auto* note = findCachedNote (focusedNoteId); note != nullptr && sequence->findNote (note->id) != nullptr)
            {
                // A copy, since the note is edited and the cache refreshed before these values are
                // last used.
                const NoteData target = *note;
                const double exact = target.nn + target.mp;
                // Distance in semitones from the note's exact pitch, fine pitch included, to the
                // press. It is measured from the middle of the row, hence the half row height.
                double offset = pixelsToPitchSpan (exact, y - (pitchToY (exact) + getRowHeight() * 0.5f));
                if (! mods.isCtrlDown() && pitchSnapping)
                    offset = snapPitchDeltaToEdo (exact, offset);
                // Ctrl switches off both kinds of snapping. The target note is rounded before the
                // scale is applied, so the offset becomes a whole number: on note 60 an offset of
                // 1.8 aims at 62 and stays 2 if 62 is in the scale.
                if (! mods.isCtrlDown() && scaleHighlight && scaleLock && ! isEdoGridActive())
                    offset = snapNoteToScale (target.nn + static_cast<int> (std::lround (offset))) - target.nn;
                sequence->pushUndo();
                double length = target.len;
                // A press past the end stretches the note to reach it: start 4, length 1 and a
                // press at 6 give length 2 and t = 1. A press before the start does not extend the
                // note; t is held at 0.
                if (beat > target.start + target.len)
                {
                    length = beat - target.start;
                    sequence->setNoteLengthById (target.id, length);
                }
                const double t = length > 0.0 ? std::clamp ((beat - target.start) / length, 0.0, 1.0) : 0.0;
                addPitchPointToNote (target.id, t, offset);
                refreshNoteCache();
                // Looked up after the insert and the refresh, because the new point's index
                // depends on where it landed among the others.
                const int nearest = nearestPitchPointIndex (target.id, t);
                if (nearest >= 0)
                    snapPitchPointToTuning (target.id, nearest);
                // Indices selected earlier may have shifted with the insert, so only the new point
                // stays selected.
                selectedPoints.clear();
                selectedSegments.clear();
                if (nearest >= 0)
                    selectedPoints.insert ({ target.id, nearest });
                press.newPoint = { true, target.id, t, nearest };
            }
            refreshNoteCache();
            repaint();
            return true;
        }
    }

    // 8, 9. the LFO and Chop buttons of the segment bar
    for (const auto& [area, open] : { std::pair { press.lfoButtonArea, &commandHooks.openLfoGenerator },
                                      std::pair { press.chopButtonArea, &commandHooks.openChopForSegment } })
    {
        // A button that is not shown has an empty area, which holds no press. Without an opener
        // the press goes on as if the button were not there.
        if (! rectHolds (area, x, y) || ! *open)
            continue;
        if (! selectedSegments.empty())
        {
            // Segment i lies between points i and i + 1. With several selected, the first in the
            // set's order is opened.
            const auto [noteId, segment] = *selectedSegments.begin();
            (*open) (noteId, segment, segment + 1);
        }
        else if (const auto* note = findCachedNote (focusedNoteId))
        {
            // With no segment selected, the whole curve of the focused note is meant, or -1 and -1
            // when it has fewer than two points.
            const int last = static_cast<int> (note->PP.size()) - 1;
            (*open) (note->id, last >= 1 ? 0 : -1, last >= 1 ? last : -1);
        }
        return true;
    }

    // 10. the linked-copy badge asks to unlink
    if (! right && ! mods.isMiddleButtonDown() && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        if (const int badge = hitTestNoteBadge (x, y); badge >= 0)
        {
            std::set<int> candidates { badge };
            // The badge of a chosen note speaks for the whole selection; the badge of any other
            // note speaks for that note alone.
            if (isFocusedOrSelected (badge))
            {
                candidates.insert (selectedNoteIds.begin(), selectedNoteIds.end());
                if (focusedNoteId >= 0)
                    candidates.insert (focusedNoteId);
            }
            std::vector<int> ids;
            for (const int id : candidates)
                if (const auto* n = findCachedNote (id); n != nullptr && n->sgrp > 0)
                    ids.push_back (id);
            // If none of the candidates is still in a group, no question is asked and the press
            // goes on.
            if (! ids.empty())
            {
                showUnlinkQuestion (ids);
                return true;
            }
        }

    // 11. Shift + right press drags out a linked copy
    if (right && mods.isShiftDown() && ! heldAction (highlightSelect, mods))
        if (const int id = findNoteAt (x, y, false, false); id >= 0)
        {
            if (sequence->findNote (id) == nullptr)
                return true;  // deleted since the last paint
            // Pushed before the grouping, so one undo takes back both the new group and the copy.
            sequence->pushUndo();
            const int group = sequence->ensureNoteGroup (id);
            // Read after the group is set, and by value, because adding a note may move what
            // findNote points to.
            NoteData copy = *sequence->findNote (id);
            copy.sgrp = group;
            const int copyId = sequence->addNoteCopy (copy);
            refreshNoteCache();
            focusedNoteId = copyId;
            selectedNoteIds = { copyId };
            auto& drag = pencilPress.noteDrag;
            drag = {};
            copy.id = copyId;
            // The drag is anchored to the copy, so the original stays in place. The copy must
            // carry its new id by now.
            drag.anchor (copy, x, y, xToBeat (x), yToPitch (y));
            drag.originNotes[copyId] = { copy.nn, copy.start };
            drag.originFinePitches[copyId] = copy.mp;
            setEditLane (4);
            setMouseCursor (toolArt.moveCursor.get());
            repaint();
            return true;
        }
    return false;
}

void PianoRollEditor::showUnlinkQuestion (const std::vector<int>& ids)
{
    const auto count = juce::String (static_cast<int> (ids.size()));
    auto question = std::make_unique<ConfirmDialog> (
        "Unlink Smart Copies",
        count + (ids.size() == 1 ? " note will break free and become independent."
                                 : " notes will break free and become independent."),
        "Unlink", false, "Cancel");
    // The question stays open after this call returns, so the roll may be gone by the time it is
    // answered. The ids are captured by value for the same reason.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    question->onResult = [safe, ids] (bool confirmed)
    {
        if (safe == nullptr)
            return;
        if (confirmed)
            safe->unlinkSmartCopies (ids);
        dialog::dismissSlot (*safe, safe->press.unlinkDialog);
    };
    dialog::showInSlot (*this, press.unlinkDialog, std::move (question));
}

// Each note's group is looked up again here, since notes may have changed while the question was
// open. Undo is pushed only when at least one of them is still linked, so no empty step appears.
void PianoRollEditor::unlinkSmartCopies (const std::vector<int>& ids)
{
    bool any = false;
    for (const int id : ids)
        if (const auto* n = findCachedNote (id); n != nullptr && n->sgrp > 0)
            any = true;
    if (! any)
        return;
    sequence->pushUndo();
    {
        // All replacements and the clearing of leftover groups are held in one edit scope, which
        // closes before the cache is refreshed.
        SequenceEditScope scope (*sequence);
        for (const int id : ids)
            if (const auto* n = sequence->findNote (id); n != nullptr && n->sgrp > 0)
            {
                NoteData freed = *n;
                freed.sgrp = 0;
                sequence->replaceNote (id, freed);
            }
        // a group left with a single member is no group
        sequence->dissolveSingleGroups();
    }
    refreshNoteCache();
    repaint();
}

// Gives -1 when the note is not in the cache or has no points. On a tie the lower index wins: with
// points at 0.25 and 0.75, t = 0.5 gives 0.
int PianoRollEditor::nearestPitchPointIndex (int noteId, double t) const
{
    int nearest = -1;
    if (const auto* note = findCachedNote (noteId))
        for (size_t i = 0; i < note->PP.size(); ++i)
            if (nearest < 0 || std::abs (note->PP[i].t - t) < std::abs (note->PP[(size_t) nearest].t - t))
                nearest = static_cast<int> (i);
    return nearest;
}

} // namespace tq
