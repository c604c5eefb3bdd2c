// Presses on the EXPRESSION panel's lane body and on its header bar acting as a ruler: the
// velocity stems, the pressure / slide / pan curves of the selected notes and the controller
// lane. They select, add and delete points, start point, handle, segment and marquee drags and
// open the point and segment menus; the drags themselves are the drag handler's.

#include "app/ToolRegistry.h"
#include "model/CurveEval.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/lfo/RollLfoUpkeep.h"

#include <cmath>

namespace tq
{

// Finds what a press on the EXPRESSION panel hits, then edits at once, opens a menu or arms a
// drag. pressExpressionLanes sends the press to the header ruler or to the handler of the current
// tab. The handlers test their targets in turn and return at the first match, so the order of the
// tests decides what wins where targets overlap. Drags are armed in expr, chromePress.lanes or
// laneMarkers. Handlers work on cached data, write through the sequence and reload the cache after
// an edit.
double handleTipScore (juce::Point<float> point, juce::Point<float> tip, juce::Point<float> press)
{
    const auto toPoint = point - tip, toPress = press - tip;
    const float a = toPoint.getDistanceFromOrigin(), b = toPress.getDistanceFromOrigin();
    // The cosine is 1 when the press lies on the point's side of the tip and -1 when it lies
    // beyond. Within half a pixel the direction means nothing and counts as 0.
    const double cosine = a <= 0.5f || b <= 0.5f ? 0.0 : (toPoint.x * toPress.x + toPoint.y * toPress.y) / (a * b);
    // Each pixel of distance costs 1 and the direction moves the score by up to 3. A press 4
    // pixels from the tip scores -1 on the point's side and -7 on the far side.
    return 3.0 * cosine - static_cast<double> (b);
}

double snapExpressionValue (double v, float laneHeight)
{
    // Taller lanes get a finer grid. The value 0.43 snaps to 0.4 in a lane of 200 pixels (step
    // 0.1) and to 0.45 in one of 400 pixels (step 0.05).
    const double step = laneHeight < 180.0f ? 0.25 : laneHeight < 300.0f ? 0.1 : 0.05;
    return juce::jlimit (0.0, 1.0, std::round (v / step) * step);
}

namespace
{

// Keeps the best handle tip offered so far. An index of -1 after all offers means that no tip was
// within reach.
struct HandleCandidate
{
    int index = -1;
    bool inHandle = false;
    double score = -1.0e9;

    void offer (int pointIndex, bool in, juce::Point<float> point, juce::Point<float> tip, juce::Point<float> press,
                float radius)
    {
        if (tip.getDistanceFrom (press) > radius)
            return;
        const double s = handleTipScore (point, tip, press);
        // A tie keeps the earlier offer. The callers offer the in-handle first, so it wins when
        // both tips score the same.
        if (s > score)
        {
            index = pointIndex;
            inHandle = in;
            score = s;
        }
    }
};

// Makes the mouse event that startEditFlash takes out of a RollPointer. Both times are set to now,
// and the click count is at least 1.
juce::MouseEvent eventOf (PianoRollEditor& roll, const RollPointer& p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.position, p.modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &roll, &roll, now,
                             p.pressPosition, now, std::max (1, p.clickCount), false);
}

// Where a lane point lies: x0 + t x scaleX across, its value up the lane.
juce::Point<float> lanePointAt (const CCPoint& point, float x0, float scaleX, juce::Rectangle<float> lane)
{
    // scaleX carries the unit of the time: pixels per beat for the controller lane, the note's
    // width in pixels for expression points, whose times run from 0 to 1.
    return { x0 + static_cast<float> (point.t) * scaleX, PianoRollEditor::expressionValueToY (point.v, lane) };
}

// The tips of a point's in- and out-handles.
juce::Point<float> handleTip (const CCPoint& p, bool in, juce::Point<float> at, float scaleX, juce::Rectangle<float> lane)
{
    // hiy and hoy are differences in value, so they are converted to a height and taken off y,
    // which grows downwards.
    return { at.x + static_cast<float> (in ? p.hix : p.hox) * scaleX,
             at.y - PianoRollEditor::expressionValueToHeight (in ? p.hiy : p.hoy, lane) };
}

// The first segment [i, i + 1] whose span holds the position and whose curve passes within 12
// pixels of y; -1 none.
template <typename ValueAt>
int firstSegmentNear (const CCPointList& pts, double position, ValueAt&& valueAt, float y, juce::Rectangle<float> lane)
{
    // Writing i + 1 < size keeps an empty list out without unsigned wrap-around. At a time shared
    // by two segments the left one is tested first.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        if (position >= pts[i].t && position <= pts[i + 1].t
            && std::abs (PianoRollEditor::expressionValueToY (valueAt (position), lane) - y) <= 12.0f)
            return static_cast<int> (i);
    return -1;
}

// Points this press chose count as chosen last, also when they are the ones chosen before: the
// order's next look finds them new.
void markLanePointsChosen (LaneSelectionOrder& order)
{
    order.expr.owner = -2;
    order.cc.owner = -2;
}

// A plain press on a lane point: a group drag when it is one of several selected points of its
// owner; else it becomes the selection (added to it with Shift) and is dragged alone. True for
// the group drag.
bool startLanePointDrag (ExpressionPointSelection& sel, RollLanePressState::GroupDrag& group, ExpressionPointRef& drag,
                         int owner, int index, const CCPointList& pts, bool shift)
{
    const auto& p = pts[(size_t) index];
    // Membership alone is not enough: a point that is the only one selected is dragged alone.
    if (sel.has (owner, index) && sel.indices.size() > 1)
    {
        group = { true, owner, index, p.t, p.v, {} };
        // The snapshot takes all points, not just the selected ones, because the group drag reads
        // the unselected neighbours' times to limit the move.
        for (const auto& q : pts)
            group.snapshot.emplace_back (q.t, q.v);
        return true;
    }
    // Shift adds only within the same owner. Indices of another lane or note would not fit, so
    // there the selection starts afresh.
    if (shift && sel.owner == owner)
        sel.indices.insert (index);
    else
        sel = { owner, { index } };
    drag = { true, owner, index };
    return false;
}

} // namespace

bool PianoRollEditor::pressExpressionLanes (const RollPointer& pointer)
{
    // False means that the press was not taken here; true means that the panel has used it, even
    // if nothing was hit.
    if (! expressionPanelOpen)
        return false;
    const float x = pointer.position.x, y = pointer.position.y;
    const auto header = getExpressionHeaderBar();
    if (x >= header.getX() && x < header.getRight() && y >= header.getY() && y < header.getBottom())
    {
        pressLaneHeaderRuler (pointer);
        repaint();
        return true;
    }
    // Above the header bar the press is outside the panel's business; everything below it goes to
    // a lane.
    if (y < header.getBottom())
        return false;

    if (expressionLaneTab == kExpressionController)
        pressControllerLane (pointer);
    else if (expressionLaneTab == kExpressionVelocity)
        pressVelocityLane (pointer);
    else
        pressExpressionCurveLane (pointer);
    repaint();
    return true;
}

void PianoRollEditor::pressLaneHeaderRuler (const RollPointer& pointer)
{
    const float x = pointer.position.x;
    const bool right = pointer.modifiers.isRightButtonDown(), alt = pointer.modifiers.isAltDown();
    if (expressionLaneTab == kExpressionController)
    {
        // Negative positions are raised to 0 before the snap, and Alt turns the snap off.
        const double beat = snapBeat (std::max (0.0, xToBeat (x)), alt);
        laneMarkers = {};
        // Both ends start at the same beat; dragging then moves only the `to` end.
        if (right)
            expr.ccLaneRange = { true, beat, beat };
        else
        {
            // A left press places the paste cursor and switches a shown range off, while a right
            // press leaves the cursor where it was.
            expr.ccLaneCursor = { true, beat };
            expr.ccLaneRange.on = false;
        }
        (right ? laneMarkers.ccRange : laneMarkers.ccPaste) = true;
        return;
    }
    if (expressionLaneTab == kExpressionVelocity)
        return;
    const auto* note = findCachedNote (focusedNoteId);
    if (note == nullptr)
        return;
    const float x0 = beatToX (note->start), width = beatToX (note->start + note->len) - x0;
    // A note with no width on screen gives 0 instead of a division by zero.
    double t = width <= 0.0f ? 0.0 : juce::jlimit (0.0, 1.0, static_cast<double> ((x - x0) / width));
    // The position is snapped as a song beat and then turned back into a share of the note, in the
    // same way as while dragging.
    if (! alt && note->len > 0.0)
        t = juce::jlimit (0.0, 1.0, (snapBeat (note->start + t * note->len, false) - note->start) / note->len);
    if (right)
        expr.exprLaneRange = { true, note->id, t, t };
    else
    {
        expr.exprLaneCursor = { true, note->id, t };
        expr.exprLaneRange.on = false;
    }
    laneMarkers = {};
    (right ? laneMarkers.exprRange : laneMarkers.exprPaste) = true;
    // dragLaneMarkers finds the note again by this id and stops if it is gone.
    laneMarkers.exprNoteId = note->id;
}

void PianoRollEditor::pressVelocityLane (const RollPointer& pointer)
{
    const auto L = getExpressionLaneArea();
    // The stem under x is tried first; the dot is tested only when no stem was hit.
    int id = hitTestExpressionLane (pointer.position.x);
    if (id < 0)
        id = hitTestVelocityDot (pointer.position.x, pointer.position.y);
    auto& lanes = chromePress.lanes;
    armGestureUndo();
    expr.velocityEditNoteId = -1;
    if (id >= 0 && findCachedNote (id) != nullptr)
    {
        // The undo step comes before the write, so it holds the velocity from before the press.
        pushGestureUndoOnce();
        const int v = yToVelocity (pointer.position.y, L);
        if (expr.velocityEditMode == 1)
            sequence->setNoteReleaseVelocity (id, v);
        else
            sequence->setNoteVelocity (id, v);
        expr.velocityEditNoteId = id;
        refreshNoteCache();
    }
    // The edit is armed even when no note was hit; velocityEditNoteId is then -1.
    expr.velocityEditActive = true;
    lanes.velocityChanged = true;
    setEditLane (7);
}

// ---- the controller lane --------------------------------------------------------------------

int PianoRollEditor::findCcSegmentNear (const CCAutomationLane& lane, float x, float y) const
{
    if (lane.points.size() < 2)
        return -1;
    const auto L = getExpressionLaneArea();
    return firstSegmentNear (lane.points, xToBeat (x), [&lane] (double beat) { return lane.getValueAt (beat); }, y, L);
}

void PianoRollEditor::pressControllerLane (const RollPointer& pointer)
{
    const float x = pointer.position.x, y = pointer.position.y;
    const auto& m = pointer.modifiers;
    const bool right = m.isRightButtonDown(), alt = m.isAltDown(), shift = m.isShiftDown();
    const auto L = getExpressionLaneArea();
    refreshCCLaneCache();
    const auto* cached = findCachedLane (expressionCcLaneId);
    // The margin of 12 pixels lets points drawn on the lane's border be pressed from just outside.
    if (! rectHolds (L.expanded (12.0f), x, y) || cached == nullptr)
        return;
    const auto lane = *cached;  // the cache is reloaded below
    const int laneId = lane.id;
    // Refers to the copy above, so these points and their indices stay as they were at the press,
    // even after a reload.
    const auto& pts = lane.points;
    const juce::Point<float> press (x, y);
    // Taking the difference of two positions removes the view's offset and leaves pixels per beat.
    const float ppb = beatToX (1.0) - beatToX (0.0), x0 = beatToX (0.0);
    const auto at = [&] (size_t i) { return lanePointAt (pts[i], x0, ppb, L); };
    auto& sel = expr.ccPointSelection;
    auto& lanes = chromePress.lanes;
    const auto reload = [this] { refreshCCLaneCache(); };

    // Two distances are in play: up to 7 pixels the press is on a point and handles are not looked
    // for, while below 10 pixels the closest point can still be picked. At 8 pixels a handle tip
    // therefore goes first and the point is next in line.
    bool pointHit = false;
    int nearest = -1;
    float nearestDistance = 10.0f;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        const float d = at (i).getDistanceFrom (press);
        pointHit = pointHit || d <= 7.0f;
        if (d < nearestDistance)
        {
            nearest = static_cast<int> (i);
            nearestDistance = d;
        }
    }

    // Only handles of selected points can be grabbed, so the lane must own the selection.
    if (m.isLeftButtonDown() && ! pointHit && sel.owner == laneId)
    {
        HandleCandidate best;
        for (const int i : sel.indices)
        {
            // The selection may hold indices from before a change of the lane, so each is checked
            // before use.
            if (i < 0 || i >= static_cast<int> (pts.size()) || ! pts[(size_t) i].hasHandles())
                continue;
            const auto c = at ((size_t) i);
            for (const bool in : { true, false })
                best.offer (i, in, c, handleTip (pts[(size_t) i], in, c, ppb, L), press, 10.0f);
        }
        if (best.index >= 0)
        {
            armGestureUndo();
            // The handle exists already, so the create flag is false and the drag follows from the
            // first move, without the 8 pixel start.
            lanes.ccHandle = { true, laneId, best.index, best.inHandle, false, alt, press };
            setEditLane (5);
            startEditFlash (5, laneId, best.index, best.inHandle, x, y, eventOf (*this, pointer));
            return;
        }
    }

    const auto deletePoint = [&] (int index)
    {
        // The last point of a lane stays.
        if (pts.size() <= 1)
            return;
        sequence->pushUndo();
        sequence->removeCCPoint (laneId, index);
        reload();
        // Indices behind the removed point have shifted, so the selection would name the wrong
        // points.
        sel = {};
    };

    if (right && nearest >= 0)
    {
        // A right press on one of several selected points opens their menu; on another point it
        // deletes that point at once.
        if (sel.has (laneId, nearest) && sel.indices.size() > 1)
            showCcPointMenu (laneId, sel.indices, pointer.position);
        else
            deletePoint (nearest);
        return;
    }
    if (right)
    {
        const double beat = xToBeat (x);
        // An LFO region is matched by time alone, at whatever height, and before the segments.
        // Under a region the segment menu is therefore not reached.
        for (size_t r = 0; r < lane.lfos.size(); ++r)
            if (beat >= lane.lfos[r].t0 && beat <= lane.lfos[r].t1)
            {
                showLfoRegionMenu ({ this, LfoRegionCurve::lane, laneId, static_cast<int> (r) }, pointer.position);
                return;
            }
        if (const int seg = findCcSegmentNear (lane, x, y); seg >= 0)
            showCcSegmentMenu (laneId, seg, pointer.position);
        else if (! sel.indices.empty())
            sel = {};
        return;
    }

    const bool marqueeKey = getToolRegistry().isModifierActionHeld (highlightSelect, m);
    if (nearest < 0)
    {
        if (marqueeKey)
        {
            // Without Shift the old selection goes as soon as the box starts.
            if (! shift)
                sel = {};
            expr.ccBoxSelect = { true, press, press };
            setEditLane (12);
            return;
        }
        if (alt)
            if (const int seg = findCcSegmentNear (lane, x, y); seg >= 0)
            {
                armGestureUndo();
                pushGestureUndoOnce();
                // Breaking both ends separates their in- and out-handles, so bending this segment
                // leaves the outer handles alone. The index seg + 1 exists because a segment needs
                // two points.
                if (auto* edit = sequence->getCCLaneForEdit (laneId))
                    for (const int k : { seg, seg + 1 })
                        edit->points[(size_t) k].broken = true;
                reload();
                sel = { laneId, { seg, seg + 1 } };
                expr.ccDragSegment = { true, laneId, seg };
                setEditLane (5);
                return;
            }
        // Reached also with Alt held when no segment is near; the point is then placed unsnapped.
        double beat = xToBeat (x), v = yToExpressionValue (y, L);
        if (expr.snapOn && ! alt)
        {
            beat = snapBeat (beat, false);
            v = snapExpressionValue (v, L.getHeight());
        }
        sel = {};
        armGestureUndo();
        pushGestureUndoOnce();
        sequence->insertCCPoint (laneId, beat, v);
        reload();
        // The new point's index depends on where its time falls in the lane, so it is looked up by
        // time after the reload. The drag then begins on that point.
        if (const auto* now = findCachedLane (laneId))
            for (size_t i = 0; i < now->points.size(); ++i)
                if (std::abs (now->points[i].t - beat) < 0.001)
                {
                    expr.ccDragPoint = { true, laneId, static_cast<int> (i) };
                    break;
                }
        setEditLane (7);
        return;
    }

    // Right presses have returned by now, so this is a repeated click on a point, which deletes
    // it.
    if (pointer.clickCount > 1)
    {
        deletePoint (nearest);
        return;
    }
    const auto& p = pts[(size_t) nearest];
    if (alt || m.isMiddleButtonDown())
    {
        // Alt on a selected point that has handles removes them. Any other Alt or middle press
        // goes on to pull a handle, so Alt works as a switch once the point is selected.
        if (p.hasHandles() && sel.has (laneId, nearest) && alt)
        {
            // No drag follows, so the undo step is pushed directly instead of being armed for a
            // gesture.
            sequence->pushUndo();
            if (auto* edit = sequence->getCCLaneForEdit (laneId))
            {
                auto& e = edit->points[(size_t) nearest];
                e.hix = e.hiy = e.hox = e.hoy = 0.0;
                e.broken = false;
            }
            reload();
            return;
        }
        if (! (shift && sel.owner == laneId))
            sel = { laneId, {} };
        sel.indices.insert (nearest);
        markLanePointsChosen (expr.selectionOrder);
        armGestureUndo();
        // A point without handles gets new ones, whose side the drag decides. A point that has
        // them starts with its out-handle.
        lanes.ccHandle = { true, laneId, nearest, false, ! p.hasHandles(), alt, press };
        setEditLane (5);
        return;
    }
    armGestureUndo();
    setEditLane (7);
    markLanePointsChosen (expr.selectionOrder);
    // The flash belongs to a single point; a group drag starts without it.
    if (! startLanePointDrag (sel, lanes.ccGroup, expr.ccDragPoint, laneId, nearest, pts, shift))
        startEditFlash (6, laneId, nearest, false, x, y, eventOf (*this, pointer));
}

// ---- the pressure, slide and pan curves of the selected notes -------------------------------

void PianoRollEditor::writeExpressionList (int noteId, int type, const CCPointList& points)
{
    // The types 0, 1 and 2 are pressure, slide and pan. The whole list is replaced, so callers
    // pass all points and not just the changed ones.
    if (type == 0)
        sequence->setNotePressurePoints (noteId, points);
    else if (type == 1)
        sequence->setNoteSlidePoints (noteId, points);
    else
        sequence->setNotePanPoints (noteId, points);
}

int PianoRollEditor::findExpressionSegmentNear (const NoteData& note, int type, float x, float y) const
{
    const auto& pts = note.expressionList (type);
    const float x0 = beatToX (note.start), width = beatToX (note.start + note.len) - x0;
    // A note at most one pixel wide has no usable curve, and the test also keeps the division
    // below away from zero.
    if (pts.size() < 2 || width <= 1.0f)
        return -1;
    // x becomes a share of the note's length, the unit in which expression points store their
    // time.
    return firstSegmentNear (pts, (x - x0) / width, [&pts] (double t) { return evaluateExpressionCurve (pts, t); }, y,
                             getExpressionLaneArea());
}

void PianoRollEditor::pressExpressionCurveLane (const RollPointer& pointer)
{
    const float x = pointer.position.x, y = pointer.position.y;
    const auto& m = pointer.modifiers;
    const bool right = m.isRightButtonDown(), alt = m.isAltDown(), shift = m.isShiftDown();
    // Tabs 1, 2 and 3 stand for the curve types 0, 1 and 2.
    const int tab = expressionLaneTab, type = tab - 1;
    const auto L = getExpressionLaneArea();
    const juce::Point<float> press (x, y);
    auto& sel = expr.exprPointSelection;
    auto& lanes = chromePress.lanes;
    lanes.exprPaint = {};
    const auto spanOf = [this] (const NoteData& n) { return std::make_pair (beatToX (n.start), beatToX (n.start + n.len)); };
    // Notes of one pixel or less are left out, which also makes the later divisions by b - a
    // sound.
    const auto holdsX = [&] (const NoteData& n)
    {
        const auto [a, b] = spanOf (n);
        return b - a > 1.0f && x >= a && x <= b;
    };
    const auto pointOf = [&] (const NoteData& n, size_t i)
    {
        const auto [a, b] = spanOf (n);
        return lanePointAt (n.expressionList (type)[i], a, b - a, L);
    };

    int nearNote = -1, nearIndex = -1;
    float nearestDistance = 10.0f;
    // All notes selected for the lane compete, so the closest point may belong to a note other
    // than the focused one.
    for (const auto& n : noteCache)
    {
        if (! isNoteSelectedForLane (n))
            continue;
        for (size_t i = 0; i < n.expressionList (type).size(); ++i)
            if (const float d = pointOf (n, i).getDistanceFrom (press); d < nearestDistance)
            {
                nearNote = n.id;
                nearIndex = static_cast<int> (i);
                nearestDistance = d;
            }
    }

    const auto startHandleDrag = [&] (int noteId, int index, bool in, bool create)
    {
        armGestureUndo();
        lanes.exprHandle = { true, noteId, index, in, create, alt, press };
        setEditLane (5);
    };

    // a handle tip of the selected points
    if (const auto* selNote = sel.indices.empty() ? nullptr : findCachedNote (sel.owner);
        selNote != nullptr && m.isLeftButtonDown())
    {
        const auto& pts = selNote->expressionList (type);
        bool onPoint = false;
        // A press within 7 pixels of any point of this note is meant for the point, so its handle
        // tips are not searched.
        for (size_t i = 0; i < pts.size(); ++i)
            onPoint = onPoint || pointOf (*selNote, i).getDistanceFrom (press) <= 7.0f;
        if (! onPoint)
        {
            // The note's width turns the handles' time offsets, which are shares of the note, into
            // pixels.
            const auto [a, b] = spanOf (*selNote);
            HandleCandidate best;
            for (const int i : sel.indices)
                if (i >= 0 && i < static_cast<int> (pts.size()) && pts[(size_t) i].hasHandles())
                    for (const bool in : { true, false })
                        best.offer (i, in, pointOf (*selNote, (size_t) i),
                                    handleTip (pts[(size_t) i], in, pointOf (*selNote, (size_t) i), b - a, L), press, 10.0f);
            if (best.index >= 0)
            {
                startHandleDrag (selNote->id, best.index, best.inHandle, false);
                startEditFlash (3, selNote->id, best.index, best.inHandle, x, y, eventOf (*this, pointer));
                return;
            }
        }
    }

    const auto* focused = findCachedNote (focusedNoteId);
    if (nearIndex < 0)
    {
        const bool marqueeKey = getToolRegistry().isModifierActionHeld (highlightSelect, m);
        if (alt && m.isLeftButtonDown() && focused != nullptr && holdsX (*focused))
            if (const int seg = findExpressionSegmentNear (*focused, type, x, y); seg >= 0)
            {
                armGestureUndo();
                pushGestureUndoOnce();
                // The cached list is copied, changed and written back as a whole.
                auto pts = focused->expressionList (type);
                pts[(size_t) seg].broken = pts[(size_t) seg + 1].broken = true;
                writeExpressionList (focused->id, type, pts);
                refreshNoteCache();
                sel = { focused->id, { seg, seg + 1 } };
                expr.exprDragSegment = { true, focused->id, seg };
                lanes.exprSegmentTab = tab;
                setEditLane (5);
                return;
            }
        if (! marqueeKey && m.isLeftButtonDown())
        {
            // The focused note goes first. If the press is outside it and several notes are
            // selected, the first selected note under the press takes over the focus.
            const NoteData* target = focused != nullptr && holdsX (*focused) ? focused : nullptr;
            if (target == nullptr && selectedNoteIds.size() > 1)
                for (const auto& n : noteCache)
                    if (selectedNoteIds.count (n.id) > 0 && holdsX (n))
                    {
                        target = &n;
                        focusedNoteId = n.id;
                        break;
                    }
            // An expression point needs a note to belong to, so a press beside the notes adds
            // nothing.
            if (target == nullptr)
                return;
            const auto [a, b] = spanOf (*target);
            double t = juce::jlimit (0.0, 1.0, static_cast<double> ((x - a) / (b - a)));
            double v = yToExpressionValue (y, L);
            if (expr.snapOn && ! alt)
            {
                // A share cannot be snapped directly: it becomes a song beat, is snapped, and is
                // turned back. A length of 0 would divide by zero.
                if (target->len > 0.0)
                    t = juce::jlimit (0.0, 1.0, (snapBeat (target->start + t * target->len, false) - target->start) / target->len);
                v = snapExpressionValue (v, L.getHeight());
            }
            // target points into noteCache, which is reloaded below, so the id is kept for later
            // use.
            const int targetId = target->id;
            const auto insertInto = [this, type, t, v] (const NoteData& n, double match) -> int
            {
                auto pts = n.expressionList (type);
                // a press snapped onto a point's time takes that point instead of doubling it
                for (size_t i = 0; i < pts.size(); ++i)
                    if (std::abs (pts[i].t - t) <= 1.0e-9)
                    {
                        // Only the value changes here. No point is added, so the LFO indices need
                        // no shift.
                        pts[i].v = v;
                        writeExpressionList (n.id, type, pts);
                        return static_cast<int> (i);
                    }
                pts.push_back ({ t, v });
                std::stable_sort (pts.begin(), pts.end(), [] (const CCPoint& p, const CCPoint& q) { return p.t < q.t; });
                // Sorting may have moved the new point, so it is found again by its time and
                // value.
                int index = -1;
                for (size_t i = 0; i < pts.size() && index < 0; ++i)
                    if (std::abs (pts[i].t - t) <= match && std::abs (pts[i].v - v) <= match)
                        index = static_cast<int> (i);
                writeExpressionList (n.id, type, pts);
                // A new point moves every later one up by one, and LFO regions refer to points by
                // index. The sequence is told where the shift begins.
                if (index >= 0)
                    sequence->shiftExprLfoIndices (n.id, type, index);
                return index;
            };
            armGestureUndo();
            pushGestureUndoOnce();
            const int index = insertInto (*target, 0.001);
            lanes.exprGroupPoints.clear();
            // With several notes selected the others get a point at the same share of their own
            // length. At t = 0.5, a note from beat 0 to 4 gets it at beat 2 and one from 8 to 10
            // at beat 9.
            if (selectedNoteIds.size() > 1)
                for (const int other : selectedNoteIds)
                {
                    const auto* n = other == targetId ? nullptr : findCachedNote (other);
                    if (n == nullptr)
                        continue;
                    auto pts = n->expressionList (type);
                    int k = -1;
                    // Another note's point close to this time takes the value instead of gaining a
                    // neighbour: with t = 0.5, a point at 0.501 is reused.
                    for (size_t i = 0; i < pts.size() && k < 0; ++i)
                        if (std::abs (pts[i].t - t) <= 0.002)
                            k = static_cast<int> (i);
                    if (k >= 0)
                    {
                        pts[(size_t) k].v = v;
                        writeExpressionList (other, type, pts);
                    }
                    else
                        k = insertInto (*n, 1.0e-9);
                    // Note and index are stored as a pair, because the same press can land on a
                    // different index in each note.
                    lanes.exprGroupPoints.emplace_back (other, k);
                }
            refreshNoteCache();
            sel = { targetId, { index } };
            markLanePointsChosen (expr.selectionOrder);
            expr.exprDragPoint = { true, targetId, index };
            lanes.exprPaint = { true, t, x };
            setEditLane (7);
            return;
        }
        if (right && focused != nullptr && holdsX (*focused))
        {
            const auto [a, b] = spanOf (*focused);
            // Needs no clamp, as holdsX has already placed x inside the note.
            const double t = (x - a) / (b - a);
            // One list holds the regions of all the note's curves, so the type must match as well
            // as the time.
            for (size_t r = 0; r < focused->ExprLFO.size(); ++r)
                if (const auto& lfo = focused->ExprLFO[r]; lfo.type == type && t >= lfo.t0 && t <= lfo.t1)
                {
                    showLfoRegionMenu ({ this, LfoRegionCurve::expression, focused->id, static_cast<int> (r) },
                                       pointer.position);
                    return;
                }
            if (const int seg = findExpressionSegmentNear (*focused, type, x, y); seg >= 0)
                showExpressionSegmentMenu (focused->id, tab, seg, pointer.position);
            else if (! sel.indices.empty())
                sel = {};
            return;
        }
        if (marqueeKey && m.isLeftButtonDown())
        {
            // Shift keeps what was selected when the box starts.
            if (! shift)
                sel = {};
            expr.exprBoxSelect = { true, press, press };
            setEditLane (12);
        }
        return;
    }

    const auto* note = findCachedNote (nearNote);
    if (note == nullptr)
        return;
    const auto& pts = note->expressionList (type);
    const auto& p = pts[(size_t) nearIndex];
    const auto at = pointOf (*note, (size_t) nearIndex);
    // Between 7 and 10 pixels from a selected point one of its tips may be closer to the press. No
    // button is tested here, unlike in the handle search above.
    if (sel.has (nearNote, nearIndex) && at.getDistanceFrom (press) > 7.0f && p.hasHandles())
    {
        const auto [a, b] = spanOf (*note);
        for (const bool in : { true, false })
            if (handleTip (p, in, at, b - a, L).getDistanceFrom (press) < 10.0f)
            {
                startHandleDrag (nearNote, nearIndex, in, false);
                startEditFlash (3, nearNote, nearIndex, in, x, y, eventOf (*this, pointer));
                return;
            }
    }
    const bool inGroup = sel.has (nearNote, nearIndex) && sel.indices.size() > 1;
    // The first point cannot be deleted this way and two points must remain. A right press refused
    // here goes on to the menu below, while a repeated click on a group deletes just the pressed
    // point.
    if (((right && ! inGroup) || pointer.clickCount > 1) && nearIndex > 0 && pts.size() > 2)
    {
        sequence->pushUndo();
        if (type == 0)
            sequence->removePressurePoint (nearNote, nearIndex);
        else if (type == 1)
            sequence->removeSlidePoint (nearNote, nearIndex);
        else
            sequence->removePanPoint (nearNote, nearIndex);
        sel = {};
        refreshNoteCache();
        return;
    }
    if (alt || m.isMiddleButtonDown())
    {
        if (p.hasHandles() && sel.has (nearNote, nearIndex) && alt)
        {
            sequence->pushUndo();
            // Works on a copy because pts refers to the cached note; the cache changes with the
            // refresh after the write.
            auto list = pts;
            auto& e = list[(size_t) nearIndex];
            e.hix = e.hiy = e.hox = e.hoy = 0.0;
            e.broken = false;
            writeExpressionList (nearNote, type, list);
            refreshNoteCache();
            return;
        }
        // Only Shift on the same note keeps the other chosen points; otherwise the pressed one
        // stands alone.
        if (! (shift && sel.owner == nearNote))
            sel = { nearNote, {} };
        sel.indices.insert (nearIndex);
        markLanePointsChosen (expr.selectionOrder);
        startHandleDrag (nearNote, nearIndex, false, ! p.hasHandles());
        return;
    }
    if (right)
    {
        // Reached when the point is in a group or could not be deleted. A point outside the
        // selection becomes the selection first, so that the menu acts on what was pressed.
        if (! sel.has (nearNote, nearIndex))
            sel = { nearNote, { nearIndex } };
        showExpressionPointMenu (nearNote, tab, sel.indices, pointer.position);
        return;
    }
    armGestureUndo();
    setEditLane (7);
    markLanePointsChosen (expr.selectionOrder);
    // What is left is a plain press, which drags the group or the single point; only the single
    // point gets the flash.
    if (! startLanePointDrag (sel, lanes.exprGroup, expr.exprDragPoint, nearNote, nearIndex, pts, shift))
        startEditFlash (4, nearNote, nearIndex, false, x, y, eventOf (*this, pointer));
}

} // namespace tq
