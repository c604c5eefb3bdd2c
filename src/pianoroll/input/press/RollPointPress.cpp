// Presses on pitch curves: the Point tool's own steps (menu, points box, handles, camera path,
// points, segments, adding a point, empty space) and the curve steps every tool reaches
// (handles, Alt presses, Pencil segments, points, the Point tool's selected points).

#include "pianoroll/input/press/RollPencilPressSteps.h"
#include "pianoroll/commands/RollCurveEdits.h"

#include "app/ToolRegistry.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace tq
{

namespace
{
// Decides what a press on a pitch curve or the camera path grabs, and starts the matching drag,
// menu or edit. pointToolSteps and curveSteps try their steps in order: a step returns true to end
// the press, or false to hand it on, sometimes after already changing focus or selection. Steps
// hit-test against the note cache, write note edits to roll.sequence and then refresh the cache,
// so that later reads in the same press see the new values. What a drag needs stays behind in
// state or roll.boxes, with origins taken at the press. Note edits arm the gesture undo first and
// push it only once something really changes.
constexpr double kShortestNote = 1.0 / 32.0;
constexpr double kDoublePressMs = 400.0;
constexpr float kDoublePressPixels = 20.0f;
} // namespace

// The order sets the priority. Handles come before points and points before segments, because a
// point also lies on the ends of its segments and would otherwise be hard to hit. startPointMarker
// never ends the chain, and the last step returns false over a note, so a Point press can leave
// this list untaken.
bool RollPencilPress::pointToolSteps()
{
    if (! pointTool)
        return false;
    return runChain ({
        { "pointToolLfoSegmentMenu", &RollPencilPress::lfoSegmentMenu },
        { "joinPointsMenu", &RollPencilPress::joinPointsMenu },
        { "pointBoxHandle", &RollPencilPress::pointBoxHandle },
        { "firstHandleSearch", &RollPencilPress::firstHandleSearch },
        { "cameraPath", &RollPencilPress::cameraPath },
        { "secondHandleSearch", &RollPencilPress::secondHandleSearch },
        { "pointPress", &RollPencilPress::pointToolPointPress },
        { "segmentPress", &RollPencilPress::pointToolSegmentPress },
        { "addPitchPoint", &RollPencilPress::addPitchPointPress },
        { "startPointMarker", &RollPencilPress::startPointMarker },
        { "pointToolLfoTag", &RollPencilPress::pointToolLfoTag },
        { "pointToolEmptySpace", &RollPencilPress::pointToolNoteOrMarquee },
    });
}

// altPointOrSegment has to run before pencilSegment and pitchPointPress: with Alt held, a press on
// a point pulls out handles instead of moving the point.
bool RollPencilPress::curveSteps()
{
    return runChain ({
        { "handleSearch", &RollPencilPress::generalHandleSearch },
        { "altPointOrSegment", &RollPencilPress::altPointOrSegment },
        { "pencilSegment", &RollPencilPress::pencilSegment },
        { "pitchPoint", &RollPencilPress::pitchPointPress },
        { "selectedPointsDrag", &RollPencilPress::selectedPointsDrag },
    });
}

// ---- the Point tool's steps -------------------------------------------------------------------

bool RollPencilPress::joinPointsMenu()
{
    // A right press with fewer than two selected points is left to the later steps, since there is
    // nothing to join.
    if (! right || roll.selectedPoints.size() < 2)
        return false;
    RollMenuItem item;
    item.id = 1;
    const auto key = getToolRegistry().getLabelKeyText (quickJoin);
    item.text = key.isEmpty() ? juce::String ("Join Points") : "Join Points (" + key + ")";
    // The item is still shown when no join hook is installed, but greyed out.
    item.enabled = static_cast<bool> (roll.commandHooks.joinSelectedPoints);
    showRollPopupMenu (roll, { item }, { x, y }, onJoinPointsMenuResult);
    return true;
}

// Starts a drag of the box around the selected points. The drag works from the box and the point
// values stored here, not from values it has already moved.
bool RollPencilPress::pointBoxHandle()
{
    if (right)
        return false;
    const int handle = roll.hitTestPointSelectionBox (x, y);
    if (handle < 0)
        return false;
    roll.armGestureUndo();
    auto& b = state.pointBoxDrag;
    b = {};
    b.active = true;
    b.handle = handle;
    // Baking can change point values, so it comes before the box is measured and the snapshot is
    // taken; otherwise both would hold the values from before the bake.
    bakeOriginMarkers();
    const auto box = roll.getSelectedPointsBox();
    b.startBeat = box.startBeat;
    b.endBeat = box.endBeat;
    b.lowPitch = box.lowPitch;
    b.highPitch = box.highPitch;
    // selectedPoints has one entry per point, so a note already stored is skipped. Each note is
    // stored with all its points, selected or not: with points 0 and 2 selected on a four-point
    // note, its list holds four entries flagged true, false, true, false.
    for (const auto& [id, index] : roll.selectedPoints)
    {
        if (b.snapshot.count (id) > 0)
            continue;
        const auto* n = cachedNote (id);
        if (n == nullptr)
            continue;
        auto& list = b.snapshot[id];
        for (int i = 0; i < static_cast<int> (n->PP.size()); ++i)
            list.push_back ({ n->PP[(size_t) i].t, n->PP[(size_t) i].p, roll.selectedPoints.count ({ id, i }) > 0 });
    }
    return true;  // no repaint
}

// Gives way to a pitch point under the press unless Alt is held, and marks the handle's point as
// broken.
bool RollPencilPress::firstHandleSearch() { return handlePress (true, true, true); }

// Reached with a handle under the press only when the first search gave way to a pitch point and
// the camera path did not take the press. The handle now wins over that point. As Alt would have
// let the first search take it, alt is false here and the broken flag stays as it is.
bool RollPencilPress::secondHandleSearch() { return handlePress (false, alt, true); }

bool RollPencilPress::pointToolPointPress()
{
    if (lane != kNoteLanePitch)
        return false;
    const auto hit = roll.findPitchPointAt (x, y);
    if (hit == kNoHit)
        return false;
    // With Shift, a point is taken only if it already belongs to a selection of two or more, which
    // then moves as a group. Any other Shift press on a point goes on to the later steps.
    if (shift && ! (roll.selectedPoints.size() > 1 && roll.selectedPoints.count (hit) > 0))
        return false;
    const auto* note = cachedNote (hit.first);
    if (note == nullptr || hit.second >= static_cast<int> (note->PP.size()))
        return false;
    roll.focusedNoteId = hit.first;
    // Alt or the middle button pulls handles out of the point instead of moving it: fromPoint is
    // set, and the press position is kept as the start of the pull.
    if (alt || middle)
    {
        selectPoint (hit.first, hit.second);
        roll.armGestureUndo();
        state.pitchPointDrag = { true, hit.first, hit.second, false, true, x, y };
        roll.setEditLane (5);
        take();
        return true;
    }
    // Pressing a point that is already selected keeps the whole selection, so the group can be
    // dragged by any of its points. Only an unselected point replaces it.
    if (! shift && roll.selectedPoints.count (hit) == 0)
    {
        roll.selectedPoints.clear();
        roll.selectedSegments.clear();
    }
    roll.selectedPoints.insert (hit);
    roll.pointBoxRequested = false;
    roll.armGestureUndo();
    // Must come before grabPoint, which reads the anchor value and the drag origins from the cache
    // that baking refreshes.
    bakeOriginMarkers();
    grabPoint (hit.first, hit.second, false, true, false);
    roll.startEditFlash (2, hit.first, hit.second, false, x, y, asEvent());
    take();
    return true;
}

// A plain press only remembers the segment in pressedSegment and starts no drag; Alt starts the
// segment drag at once, and a second quick press straightens the segment. Shift without Alt is
// passed on.
bool RollPencilPress::pointToolSegmentPress()
{
    if (! (alt || ! shift) || lane != kNoteLanePitch)
        return false;
    if (roll.commandHooks.lfoGeneratorPress && roll.commandHooks.lfoGeneratorPress ({ x, y }, mods))
        return true;
    auto hit = roll.hitTestPitchSegment (x, y);
    if (hit.second < 0)
        hit = roll.hitTestCurveLfoSegment (x, y);
    if (hit.second < 0)
        return false;
    auto& sd = state.segmentDrag;
    const auto* note = cachedNote (hit.first);
    // Pairs two presses by time and distance, not by segment. Presses at 1000 ms and 1300 ms, 5
    // pixels apart, pair up (300 < 400 and 5 < 20); one at exactly 400 ms does not. A lastPressMs
    // of 0 means there is nothing to pair with.
    if (sd.lastPressMs > 0.0 && p.timeMs - sd.lastPressMs < kDoublePressMs
        && p.position.getDistanceFrom (sd.lastPressPosition) < kDoublePressPixels)
    {
        state.lastEntry = "straightenSegment";
        const int s = hit.second;
        // Only the two handles that shape segment s count: the out handle of point s and the in
        // handle of point s + 1. The handles on the far sides belong to the neighbouring segments
        // and are left alone. An already straight segment still uses up the press, but pushes no
        // undo step.
        const bool curved = note != nullptr && s + 1 < static_cast<int> (note->PP.size())
                            && (note->PP[(size_t) s].hox != 0.0 || note->PP[(size_t) s].hoy != 0.0
                                || note->PP[(size_t) s + 1].hix != 0.0 || note->PP[(size_t) s + 1].hiy != 0.0);
        if (curved && noteExists (hit.first))
        {
            roll.armGestureUndo();
            roll.pushGestureUndoOnce();
            roll.sequence->setPitchPointHandle (hit.first, s, false, 0.0, 0.0);
            roll.sequence->setPitchPointHandle (hit.first, s + 1, true, 0.0, 0.0);
            roll.refreshNoteCache();
            if (roll.inputHooks.reanchorLfoSegments)
                roll.inputHooks.reanchorLfoSegments (hit.first);
        }
        // Clears the pair, so a third quick press starts a new one instead of straightening again.
        sd.lastPressMs = 0.0;
        take();
        return true;
    }
    sd.lastPressMs = p.timeMs;
    sd.lastPressPosition = p.position;
    if (alt)
    {
        startSegmentAltDrag (hit.first, hit.second);
        return true;
    }
    roll.pressedSegment = hit;
    state.pressedSegmentPoint = p.position;
    take();
    return true;
}

// Adds a point to the focused or selected note under the press while the modifier for adding
// points is held. Time is stored as a fraction of the note's length and pitch as an offset in
// semitones from the note's own pitch.
bool RollPencilPress::addPitchPointPress()
{
    if (lane != kNoteLanePitch || ! getToolRegistry().isModifierActionHeld (addPitchPoints, mods))
        return false;
    if (handlePress (false, true, false))
        return true;
    const int id = roll.findNoteAt (x, y, false, false);
    const auto* found = cachedNote (id);
    if (found == nullptr || ! roll.isFocusedOrSelected (id))
        return false;
    const NoteData note = *found;
    const float noteLeft = roll.beatToX (note.start), w = static_cast<float> (note.len) * roll.getPixelsPerBeat();
    // At 50 pixels per beat a note of 2 beats is 100 pixels wide, so a press 30 pixels from its
    // left edge gives t = 0.3. A note without width gives 0 instead of dividing by zero.
    double t = w > 0.0f ? std::clamp (static_cast<double> ((x - noteLeft) / w), 0.0, 1.0) : 0.0;
    // Snaps the absolute beat and turns it back into a fraction. For a note at beat 4 with length
    // 2, t = 0.3 is beat 4.6; if that snaps to 4.5, t becomes 0.25. The clamp is needed because
    // the nearest grid line may lie outside the note. Shift keeps the free position.
    if (! shift && note.len > 0.0)
        t = std::clamp ((roll.snapBeat (note.start + t * note.len, false) - note.start) / note.len, 0.0, 1.0);
    const double pitch = note.getExactPitch();
    // Half a row is added so that the offset is measured from the middle of the note's row: a
    // press exactly there gives 0.
    double d = roll.pixelsToPitchSpan (pitch, y - (roll.pitchToY (pitch) + roll.getRowHeight() / 2.0f));
    if (! std::isfinite (d))
        d = 0.0;
    if (! ctrl)
    {
        if (roll.pitchSnapping)
            d = roll.snapPitchDeltaToEdo (pitch, d);
        // Scale snapping works on whole note numbers, so the fraction of d is lost. With nn = 60
        // and d = 0.6, note 61 is looked up; if the scale answers 62, d becomes 2. It is left out
        // while an EDO grid is active.
        if (roll.getScaleHighlight() && roll.getScaleLock() && ! roll.isEdoGridActive())
            d = roll.snapNoteToScale (static_cast<int> (std::lround (d)) + note.nn) - note.nn;
    }
    // The cache can still hold a note that has left the sequence. Then nothing is added, but the
    // press is taken all the same.
    if (noteExists (id))
    {
        roll.armGestureUndo();
        roll.pushGestureUndoOnce();
        roll.addPitchPointToNote (id, t, d);
        roll.refreshNoteCache();
        if (roll.tuningSnapActive())
            if (const int index = roll.nearestPitchPointIndex (id, t); index >= 0)
            {
                roll.snapPitchPointToTuning (id, index);
                roll.refreshNoteCache();
            }
    }
    take();
    return true;
}

// Only notes which start point was pressed. It returns false in every case, so the following steps
// still get the press.
bool RollPencilPress::startPointMarker()
{
    if (state.hoveredStartPointNoteId >= 0)
        state.pressedStartPointNoteId = state.hoveredStartPointNoteId;
    return false;
}

// The tag is tested only while some note is focused or selected.
bool RollPencilPress::pointToolLfoTag()
{
    return (roll.focusedNoteId >= 0 || ! roll.selectedNoteIds.empty()) && lfoTagPress();
}

bool RollPencilPress::pointToolNoteOrMarquee()
{
    const int id = roll.findNoteAt (x, y, false, false);
    if (const auto* note = cachedNote (id))
    {
        if (! shift)
        {
            roll.focusedNoteId = id;
            // The length of the pressed note becomes the length for new notes, but never less than
            // 1/32: a note of 0.01 gives 0.03125.
            roll.newNoteLength = std::max (kShortestNote, note->len);
        }
        return false;  // on to the curve steps
    }
    if (lfoSegmentArea())
    {
        state.lastEntry = "pointToolLfoSegmentArea";
        return true;
    }
    startMarquee();
    // Shift keeps the selected points and segments, so the marquee starts with them still
    // selected.
    if (! shift)
    {
        roll.selectedPoints.clear();
        roll.selectedSegments.clear();
    }
    take();
    return true;
}

// ---- curve steps of every tool ----------------------------------------------------------------

bool RollPencilPress::generalHandleSearch() { return handlePress (true, alt, true); }

// Alt on a point pulls out its handles and makes it the only selected point, whether or not Shift
// is held. Alt on a segment starts the segment drag. The point is tested first because it also
// lies on its segments.
bool RollPencilPress::altPointOrSegment()
{
    if (! alt || lane != kNoteLanePitch)
        return false;
    if (roll.commandHooks.lfoGeneratorPress && roll.commandHooks.lfoGeneratorPress ({ x, y }, mods))
        return true;
    const auto hit = roll.findPitchPointAt (x, y);
    if (hit != kNoHit)
    {
        roll.focusedNoteId = hit.first;
        roll.selectedPoints.clear();
        roll.selectedSegments.clear();
        roll.selectedPoints.insert (hit);
        roll.pointBoxRequested = false;
        roll.armGestureUndo();
        state.pitchPointDrag = { true, hit.first, hit.second, false, true, x, y };
        roll.setEditLane (5);
        take();
        return true;
    }
    auto seg = roll.hitTestPitchSegment (x, y);
    if (seg.second < 0)
        seg = roll.hitTestCurveLfoSegment (x, y);
    if (seg.second < 0)
        return false;
    // Recorded so that a Point tool press soon after can pair with this one as a double press.
    state.segmentDrag.lastPressMs = p.timeMs;
    state.segmentDrag.lastPressPosition = p.position;
    startSegmentAltDrag (seg.first, seg.second);
    return true;
}

// Drags the selection when the pressed segment is already selected. Otherwise it selects the
// segment and returns false, so a later step can still take the same press. A pitch point under
// the pointer has priority over the segment.
bool RollPencilPress::pencilSegment()
{
    if (! pencil || alt || ! left || lane != kNoteLanePitch)
        return false;
    auto hit = roll.hitTestPitchSegment (x, y);
    if (hit.second < 0)
        hit = roll.hitTestCurveLfoSegment (x, y);
    if (hit.second < 0 || roll.findPitchPointAt (x, y) != kNoHit)
        return false;
    const auto* note = cachedNote (hit.first);
    if (note == nullptr)
        return false;
    if (roll.selectedSegments.count (hit) > 0 && ! shift && hit.second < static_cast<int> (note->PP.size()))
    {
        roll.focusedNoteId = hit.first;
        roll.armGestureUndo();
        bakeOriginMarkers();
        grabPoint (hit.first, hit.second, true, false, true);
        take();
        return true;
    }
    roll.pressedSegment = hit;
    state.pressedSegmentPoint = p.position;
    if (! shift)
    {
        roll.focusedNoteId = hit.first;
        roll.pointBoxRequested = false;
        roll.selectedSegments = { hit };
        // Segment s joins points s and s + 1, so pressing segment 2 selects points 2 and 3.
        roll.selectedPoints = { hit, { hit.first, hit.second + 1 } };
    }
    return false;  // the press goes on
}

bool RollPencilPress::pitchPointPress()
{
    // Held back with Shift, with two or more selected notes and with a pencil selection box, so
    // that the press stays free for the steps after this one.
    if (lane != kNoteLanePitch || shift || roll.selectedNoteIds.size() >= 2 || roll.boxes.pencilSelectionBox)
        return false;
    const auto hit = roll.findPitchPointAt (x, y);
    const auto* note = cachedNote (hit.first);
    if (note == nullptr || hit.second < 0 || hit.second >= static_cast<int> (note->PP.size()))
        return false;
    roll.focusedNoteId = hit.first;
    // Only the Pencil drops the old selection when it presses an unselected point; with other
    // tools the point is added to what is already selected.
    if (pencil && roll.selectedPoints.count (hit) == 0)
    {
        roll.selectedPoints.clear();
        roll.selectedSegments.clear();
    }
    roll.selectedPoints.insert (hit);
    roll.pointBoxRequested = false;
    roll.armGestureUndo();
    bakeOriginMarkers (hit.first, hit.second);
    grabPoint (hit.first, hit.second, false, false, false);
    roll.startEditFlash (2, hit.first, hit.second, false, x, y, asEvent());
    take();
    return true;
}

// Lets the Point tool drag the selected points from anywhere on a note that owns at least one of
// them. The note's selected point with the lowest index serves as the anchor.
bool RollPencilPress::selectedPointsDrag()
{
    if (! pointTool || roll.selectedPoints.empty() || lane != kNoteLanePitch)
        return false;
    const int id = roll.findNoteAt (x, y, false, false);
    const auto* note = cachedNote (id);
    if (note == nullptr)
        return false;
    // Pairs sort by note id and then by index, so this finds the note's first selected point. With
    // (3,1), (7,0) and (7,2) selected, id 7 gives (7,0). Id 5 also lands on (7,0), which is why
    // the id is compared again below.
    const auto first = roll.selectedPoints.lower_bound ({ id, std::numeric_limits<int>::min() });
    if (first == roll.selectedPoints.end() || first->first != id || first->second < 0
        || first->second >= static_cast<int> (note->PP.size()))
        return false;
    roll.focusedNoteId = id;
    roll.armGestureUndo();
    grabPoint (id, first->second, false, false, false);
    take();
    return true;
}

// ---- shared pieces ------------------------------------------------------------------------------

bool RollPencilPress::findHandle (int& noteId, int& point, bool& inHandle) const
{
    // Handles show only on selected points, the ends of the hovered segment and the dragged
    // point of the focused note: only those notes are tested, and the first hit in cache
    // order wins.
    std::set<int> candidates;
    for (const auto& sel : roll.selectedPoints)
        candidates.insert (sel.first);
    if (roll.pointMarks.hoveredSegment.first >= 0)
        candidates.insert (roll.pointMarks.hoveredSegment.first);
    if (roll.pointMarks.pointDragActive && roll.focusedNoteId >= 0)
        candidates.insert (roll.focusedNoteId);
    struct Hit { int noteId, point; bool inHandle; };
    std::vector<Hit> found;
    for (int id : candidates)
    {
        bool in = false;
        if (const int i = roll.hitTestPitchHandle (id, x, y, in); i >= 0)
            found.push_back ({ id, i, in });
    }
    if (found.empty())
        return false;
    auto best = found.front();
    // The hits are in id order, but the order of the cache decides. With hits on notes 4 and 9 and
    // a cache that lists 9 first, 9 wins. A single hit needs no walk through the cache.
    if (found.size() > 1)
        for (const auto& n : roll.noteCache)
        {
            const auto it = std::find_if (found.begin(), found.end(), [&] (const Hit& h) { return h.noteId == n.id; });
            if (it != found.end())
            {
                best = *it;
                break;
            }
        }
    noteId = best.noteId;
    point = best.point;
    inHandle = best.inHandle;
    return true;
}

bool RollPencilPress::handlePress (bool yieldToPoint, bool breakHandles, bool flash)
{
    int noteId = -1, point = -1;
    bool inHandle = false;
    if (! findHandle (noteId, point, inHandle))
        return false;
    // Tested only after a handle was found, so that a point sitting under a handle can still be
    // grabbed by a later step.
    if (yieldToPoint && ! alt && roll.findPitchPointAt (x, y) != kNoHit)
        return false;
    startHandleDrag (noteId, point, inHandle, breakHandles, flash);
    return true;
}

// Does nothing when the note is not cached or the index is out of range: no drag starts and
// nothing sounds.
void RollPencilPress::grabPoint (int noteId, int index, bool fromSegment, bool withFinePitch, bool defaultsFirst)
{
    const auto* cached = cachedNote (noteId);
    if (cached == nullptr || index < 0 || index >= static_cast<int> (cached->PP.size()))
        return;
    const int noteNumber = cached->nn;
    const auto pt = cached->PP[(size_t) index];
    startPointDrag (noteId, index, pt.p, fromSegment);
    audition (noteNumber, bendFor (pt.p + (withFinePitch ? cached->mp : 0.0)), [this, noteId, t = pt.t, defaultsFirst] {
        if (defaultsFirst)
            roll.sendExpressionDefaultsPreviewCh16();
        roll.sendNoteExpressionPreview (noteId, t);
    });
    // The preview row is a whole note number while the audition bends to the exact value: a point
    // at 1.6 on note 60 previews 62. Segment drags leave previewPitch unchanged.
    if (! fromSegment)
        state.previewPitch = static_cast<int> (std::lround (pt.p)) + noteNumber;
}

void RollPencilPress::startHandleDrag (int noteId, int point, bool inHandle, bool breakHandles, bool flash)
{
    roll.armGestureUndo();
    if (breakHandles)
    {
        const auto* note = cachedNote (noteId);
        // An undo step is pushed only if the flag really changes. noteExists guards against a note
        // that is still cached but gone from the sequence.
        if (note != nullptr && point < static_cast<int> (note->PP.size()) && ! note->PP[(size_t) point].broken
            && noteExists (noteId))
        {
            roll.pushGestureUndoOnce();
            roll.sequence->setPitchPointBroken (noteId, point, true);
        }
    }
    roll.focusedNoteId = noteId;
    state.pitchPointDrag = { true, noteId, point, inHandle, false, 0.0f, 0.0f };
    roll.setEditLane (5);
    if (breakHandles)
        roll.refreshNoteCache();
    if (flash)
        roll.startEditFlash (1, noteId, point, inHandle, x, y, asEvent());
    take();
}

// Shift adds the point to the selection; without it the point replaces the selection.
void RollPencilPress::selectPoint (int noteId, int index)
{
    if (! shift)
    {
        roll.selectedPoints.clear();
        roll.selectedSegments.clear();
    }
    roll.selectedPoints.insert ({ noteId, index });
    roll.pointBoxRequested = false;
}

// Gives points with org == 1 the value the curve has at their time. A negative onlyNoteId means
// all selected points. Callers arm the gesture undo first.
void RollPencilPress::bakeOriginMarkers (int onlyNoteId, int onlyIndex)
{
    // All values are read before any is written, so each comes from the curve as it was at the
    // press, and an empty list ends the call without an undo step.
    std::vector<std::tuple<int, int, double>> baked;
    const auto consider = [&] (int id, int index) {
        const auto* n = cachedNote (id);
        if (n != nullptr && index >= 0 && index < static_cast<int> (n->PP.size()) && n->PP[(size_t) index].org == 1
            && noteExists (id))
            baked.emplace_back (id, index, PianoRollEditor::noteCurveValueAt (*n, n->PP[(size_t) index].t));
    };
    if (onlyNoteId >= 0)
        consider (onlyNoteId, onlyIndex);
    else
        for (const auto& [id, index] : roll.selectedPoints)
            consider (id, index);
    if (baked.empty())
        return;
    roll.pushGestureUndoOnce();
    for (const auto& [id, index, value] : baked)
        roll.sequence->setPitchPointValue (id, index, value);
    roll.refreshNoteCache();
}

// Stores where every selected point and its note stood at the press. Several points of one note
// share a single note entry, and a point whose index is out of range stores only its note.
void RollPencilPress::snapshotSelectedPoints()
{
    auto& d = state.pointSelectionDrag;
    d.noteOrigins.clear();
    d.pointOrigins.clear();
    for (const auto& [id, index] : roll.selectedPoints)
    {
        const auto* n = cachedNote (id);
        if (n == nullptr)
            continue;
        d.noteOrigins[id] = { n->start, n->len };
        if (index >= 0 && index < static_cast<int> (n->PP.size()))
            d.pointOrigins[{ id, index }] = { n->PP[(size_t) index].t, n->PP[(size_t) index].p };
    }
}

void RollPencilPress::startPointDrag (int noteId, int index, double anchorValue, bool fromSegment)
{
    auto& d = state.pointSelectionDrag;
    d = {};
    d.active = true;
    d.fromSegment = fromSegment;
    d.anchorIndex = index;
    d.pressX = x;
    d.pressY = y;
    if (const auto* n = cachedNote (noteId); n != nullptr && index < static_cast<int> (n->PP.size()))
        d.anchorTime = n->PP[(size_t) index].t;
    d.anchorValue = anchorValue;
    d.valuePressY = y;
    roll.setEditLane (2);
    roll.pointMarks.pointDragActive = true;
    roll.pointMarks.pointDragAnchor = index;
    roll.setMouseCursor (roll.toolArt.handCursor.get());
    // Has to follow the reset of d above, which would otherwise empty the maps filled here.
    snapshotSelectedPoints();
}

void RollPencilPress::startSegmentAltDrag (int noteId, int segment)
{
    roll.armGestureUndo();
    // The fields are set one by one instead of resetting the record, because it also holds
    // lastPressMs and lastPressPosition, which the next press needs to detect a double press.
    state.segmentDrag.active = true;
    state.segmentDrag.noteId = noteId;
    state.segmentDrag.segment = segment;
    state.segmentDrag.pressX = x;
    state.segmentDrag.pressY = y;
    roll.pointMarks.segmentDragActive = true;
    roll.pointMarks.draggedSegment = { noteId, segment };
    roll.setEditLane (5);
    if (! shift)
    {
        roll.selectedPoints.clear();
        roll.selectedSegments.clear();
    }
    roll.selectedSegments.insert ({ noteId, segment });
    roll.selectedPoints.insert ({ noteId, segment });
    roll.selectedPoints.insert ({ noteId, segment + 1 });
    state.pendingPointAdd = { noteId, x, y };
    // Both ends of the segment are marked broken, skipping an end that already is or that lies
    // past the last point. The refresh waits until after the loop because n points to a cached
    // note.
    if (const auto* n = cachedNote (noteId); n != nullptr && noteExists (noteId))
        for (int i : { segment, segment + 1 })
            if (i < static_cast<int> (n->PP.size()) && ! n->PP[(size_t) i].broken)
            {
                roll.pushGestureUndoOnce();
                roll.sequence->setPitchPointBroken (noteId, i, true);
            }
    roll.refreshNoteCache();
    take();
}

// ---- the camera path with the Point tool ----------------------------------------------------

bool RollPencilPress::cameraPath()
{
    auto& path = roll.camera.path;
    if (path.empty())
        return false;
    const float rowH = roll.getRowHeight(), ppb = roll.getPixelsPerBeat();
    const float centre = roll.getRollContentArea().getCentreY();
    // Values count rows upward from the middle of the roll while y grows downward, hence the
    // minus: with the centre at 300 and rows of 20 pixels, a value of 2 lies at y = 260.
    const auto at = [&] (const PitchPoint& pt) {
        return juce::Point<float> (roll.beatToX (pt.t), centre - static_cast<float> (pt.p) * rowH);
    };
    const auto handle = [&] (const PitchPoint& pt, double dx, double dy) {
        return at (pt) + juce::Point<float> (static_cast<float> (dx) * ppb, -static_cast<float> (dy) * rowH);
    };
    // Removes the nearest path point closer than 14 pixels. If there is none, the press goes on to
    // the handle tests below.
    if (right)
    {
        int nearest = -1;
        float best = 14.0f;
        for (int i = 0; i < static_cast<int> (path.size()); ++i)
            if (const float d = at (path[(size_t) i]).getDistanceFrom (p.position); d < best)
            {
                best = d;
                nearest = i;
            }
        if (nearest >= 0)
        {
            state.lastEntry = "cameraPointRemoved";
            path.erase (path.begin() + nearest);
            // Erasing moves the later points down by one index, so a kept selection could name the
            // wrong point.
            roll.boxes.selectedCameraPoint = -1;
            take();
            return true;
        }
    }
    auto& drag = roll.boxes.cameraDrag;
    // The first match in path order wins, not the nearest one, and handles are tested before their
    // own point. A handle with zero offset is skipped: it would lie exactly on the point and take
    // its press.
    for (int i = 0; i < static_cast<int> (path.size()); ++i)
    {
        auto& pt = path[(size_t) i];
        if ((pt.hox != 0.0 || pt.hoy != 0.0) && handle (pt, pt.hox, pt.hoy).getDistanceFrom (p.position) < 10.0f)
        {
            pt.broken = true;
            drag = { true, i, false, false, 0.0f, 0.0f };
            take();
            return true;
        }
        if ((pt.hix != 0.0 || pt.hiy != 0.0) && handle (pt, pt.hix, pt.hiy).getDistanceFrom (p.position) < 10.0f)
        {
            pt.broken = true;
            drag = { true, i, true, false, 0.0f, 0.0f };
            take();
            return true;
        }
        if (at (pt).getDistanceFrom (p.position) < 10.0f)
        {
            // A point with handles is flattened by the press and no drag starts. A point without
            // handles starts a drag that keeps the press position.
            if (pt.hasHandles())
            {
                state.lastEntry = "cameraPointFlattened";
                pt.hix = pt.hiy = pt.hox = pt.hoy = 0.0;
                pt.broken = false;
            }
            else
            {
                drag = { true, i, false, true, x, y };
            }
            take();
            return true;
        }
    }
    return false;
}

} // namespace tq
