// Expression drags: the pressure, slide and pan points drawn on the notes and their erase
// strokes, and the EXPRESSION panel's velocity, painted curve strokes, curve points, several
// points, box selection, handles and segment bends. Values stay in 0..1, times in 0..1 of the note.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/input/press/RollChromePressState.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Minimum pointer time between two LFO reanchorings during a drag.
constexpr double kReanchorMs = 16.0;
constexpr float kPaintStepPx = 3.0f;  // a painted stroke adds a point at most this often

// Type is 0 pressure, 1 slide and anything else pan. This is not the numbering of the on-note
// lanes, where pan is 1, pressure 2 and slide 3, so the two must not be mixed.
void removeExpressionPoint (NoteSequence& seq, int noteId, int type, int index)
{
    if (type == 0)
        seq.removePressurePoint (noteId, index);
    else if (type == 1)
        seq.removeSlidePoint (noteId, index);
    else
        seq.removePanPoint (noteId, index);
}

// One step of a painted stroke over a note's curve (type 0 pressure, 1 slide, 2 pan) from the
// stroke's last time to `to`: the points strictly between go (never the first one) and the point
// at `to` takes v, added when there is none. Returns that point's index, -1 when the note is gone.
int paintCurveStep (NoteSequence& seq, int noteId, int type, double from, double to, double v)
{
    // Times closer than this count as the same point, so rounding does not create a second point
    // beside an existing one.
    constexpr double same = 1.0e-6;
    const double lo = std::min (from, to), hi = std::max (from, to);
    const auto* n = seq.findNote (noteId);
    if (n == nullptr)
        return -1;
    // The indices are gathered before anything is removed, because a removal changes the list
    // being walked. With points at 0, 0.3, 0.5 and 0.9, a step from 0.2 to 0.6 removes 0.3 and
    // 0.5, then adds 0.6 at index 1.
    std::vector<int> crossed;
    const auto& before = n->expressionList (type);
    for (int i = static_cast<int> (before.size()) - 1; i >= 1; --i)
        if (const double t = before[(size_t) i].t; t > lo + same && t < hi - same)
            crossed.push_back (i);
    for (const int i : crossed)  // highest first: the lower indices stay valid
        removeExpressionPoint (seq, noteId, type, i);

    // Looked up again because the removals edited the sequence, and the earlier pointer may no
    // longer be good.
    n = seq.findNote (noteId);
    if (n == nullptr)
        return -1;
    auto pts = n->expressionList (type);
    v = std::clamp (v, 0.0, 1.0);
    // When `from` equals `to` nothing lies between them, and a step normally ends here: the
    // stroke's last point just changes its height.
    for (size_t i = 0; i < pts.size(); ++i)
        if (std::abs (pts[i].t - to) <= same)
        {
            pts[i].v = v;
            type == 0 ? seq.setNotePressurePoints (noteId, pts) : type == 1 ? seq.setNoteSlidePoints (noteId, pts)
                                                                            : seq.setNotePanPoints (noteId, pts);
            return static_cast<int> (i);
        }
    CCPoint added;
    added.t = std::clamp (to, 0.0, 1.0);
    added.v = v;
    // Keeps the list sorted by time; the new point goes after points with an equal time.
    const auto at = std::upper_bound (pts.begin(), pts.end(), added.t, [] (double t, const CCPoint& q) { return t < q.t; });
    const int index = static_cast<int> (at - pts.begin());
    pts.insert (at, added);
    type == 0 ? seq.setNotePressurePoints (noteId, pts) : type == 1 ? seq.setNoteSlidePoints (noteId, pts)
                                                                    : seq.setNotePanPoints (noteId, pts);
    // Points from this index on have moved up by one, so the LFO's stored indices for this curve
    // are told where the insertion happened.
    seq.shiftExprLfoIndices (noteId, type, index);
    return index;
}

} // namespace

// Handles drags on the curves drawn over the notes, with an erase stroke ahead of any point drag.
// It returns pass when neither is active, stop when this move cannot be applied, and done after a
// change.
RollDragResult PianoRollEditor::dragNoteExpressionCurve (const RollPointer& p)
{
    if (sequence == nullptr)
        return RollDragResult::pass;
    const float x = p.position.x, y = p.position.y;

    // erase strokes: the first point of a curve is never erased, one undo step per stroke
    if (auto& r = rightPressState; r.expressionEraseActive)
    {
        const int lane = r.expressionEraseLane;
        const auto hit = lane == kNoteLanePan ? hitTestPanCurvePoint (x, y)
                         : lane == kNoteLanePressure ? hitTestPressureCurvePoint (x, y)
                                                     : hitTestSlideCurvePoint (x, y);
        if (hit.noteId < 0 || hit.pointIndex < 1 || sequence->findNote (hit.noteId) == nullptr)
            return RollDragResult::stop;
        // Pushed at the first point really removed, so a stroke that meets no point leaves no
        // empty undo step.
        if (! r.expressionEraseUndoPushed)
        {
            sequence->pushUndo();
            r.expressionEraseUndoPushed = true;
        }
        if (lane == kNoteLanePan)
            sequence->removePanPoint (hit.noteId, hit.pointIndex);
        else if (lane == kNoteLanePressure)
            sequence->removePressurePoint (hit.noteId, hit.pointIndex);
        else
            sequence->removeSlidePoint (hit.noteId, hit.pointIndex);
        // Removing a point shifts the indices after it, so the cached notes have to be current
        // before the next move of the stroke.
        refreshNoteCache();
        return RollDragResult::done;
    }

    // point drags, in the order slide, pan, pressure
    for (const int lane : { kNoteLaneSlide, kNoteLanePan, kNoteLanePressure })
    {
        // The same lane - 1 slot that pressExpressionCurve fills at the press.
        auto& d = pencilPress.expressionPointDrag[(size_t) lane - 1];
        if (! d.active)
            continue;
        const auto* note = findCachedNote (d.noteId);
        if (note == nullptr)
            return RollDragResult::stop;
        // The curve hangs from the note's lowest pitch, bends included. For note 60 with a pitch
        // point at -1.7 the lowest pitch is 58.3: row 58 gives the whole part, and the remaining
        // 0.3 is converted to pixels separately.
        double lo = note->nn;
        for (const auto& pt : note->PP)
            lo = std::min (lo, note->nn + pt.p);
        const double whole = std::round (lo);
        const float baseline = noteNumberToY (static_cast<int> (whole)) + pitchSpanToPixels (whole, lo - whole) + getRowHeight() / 2.0f;
        const double width = getPixelsPerBeat() * note->len;
        // The pointer may leave the note sideways; the time then stays at 0 or 1. A note without
        // width gives 0 instead of a division by zero.
        double t = width > 0.0 ? std::clamp ((x - beatToX (note->start)) / width, 0.0, 1.0) : 0.0;
        if (! p.modifiers.isAltDown() && note->len > 0.0)
            t = std::clamp ((snapBeat (t * note->len + note->start, false) - note->start) / note->len, 0.0, 1.0);
        const float dy = y - baseline;
        const double v = lane == kNoteLaneSlide ? slideDragToValue (dy) : lane == kNoteLanePan ? panDragToValue (dy) : pressureDragToValue (dy);
        // Comes before the move so that undo restores the curve as it was at the press; later
        // moves of the same drag add no further step.
        pushGestureUndoOnce();
        if (lane == kNoteLaneSlide)
            sequence->moveSlidePoint (d.noteId, d.pointIndex, t, v);
        else if (lane == kNoteLanePan)
            sequence->movePanPoint (d.noteId, d.pointIndex, t, v);
        else
            sequence->movePressurePoint (d.noteId, d.pointIndex, t, v);
        // The preview follows the drag only while a note is being auditioned.
        if (keysInput.previewNote >= 0 && processor != nullptr)
            sendNoteExpressionPreview (d.noteId, t);
        refreshNoteCache();
        return RollDragResult::done;
    }
    return RollDragResult::pass;
}

// Tries the possible panel drags in a fixed order, and the first active one takes the move. The
// order matters: a painted stroke also has exprDragPoint on, so it must be tested before the
// single point drag.
RollDragResult PianoRollEditor::dragExpressionPanel (const RollPointer& p)
{
    if (sequence == nullptr)
        return RollDragResult::pass;
    const float x = p.position.x;
    const auto L = getExpressionLaneArea();
    // Kept inside the lane, so dragging past its edge holds the end value. Velocity, segment
    // bends, boxes and handles read the raw pointer height instead.
    const float y = std::clamp (p.position.y, L.getY(), L.getBottom());
    auto& lanes = chromePress.lanes;
    // Tab 3, for instance, is curve type 2. The clamp gives other tabs a valid type as well, so
    // the lists can always be looked up.
    const int type = std::clamp (expressionLaneTab - 1, 0, 2);  // tabs 1 pressure, 2 slide, 3 pan
    const auto noteSpan = [this] (const NoteData& n) {
        const float left = beatToX (n.start);
        return std::make_pair (left, beatToX (n.start + n.len) - left);
    };
    // Limits the LFO work to once per kReanchorMs of pointer time, since move events can arrive
    // much faster than that.
    const auto reanchor = [&] (int noteId) {
        if (p.timeMs - drag.expression.lastReanchorMs > kReanchorMs)
        {
            drag.expression.lastReanchorMs = p.timeMs;
            reanchorExpressionLfoSegments (noteId);
        }
    };
    // A note that is gone is skipped before the undo push, so a failed write leaves no undo step.
    // Edit mode 1 writes the release velocity, other modes the normal one.
    const auto writeVelocity = [&] (int id) {
        if (findCachedNote (id) == nullptr)
            return;
        const int v = yToVelocity (p.position.y, L);
        pushGestureUndoOnce();
        if (expr.velocityEditMode == 1)
            sequence->setNoteReleaseVelocity (id, v);
        else
            sequence->setNoteVelocity (id, v);
        refreshNoteCache();
    };

    // velocity painted across the notes (started off any note)
    if (expr.velocityEditActive && expr.velocityEditNoteId < 0)
    {
        // Only x decides which note is hit, so the stroke can pass at any height; the height is
        // the velocity written.
        if (const int id = hitTestExpressionLane (x); id >= 0)
            writeVelocity (id);
        return RollDragResult::done;
    }

    // controller lane handles, bends, points, moves and boxes
    if (const auto r = dragControllerLane (p); r != RollDragResult::pass)
        return r;

    // the segment bend of a curve
    if (auto& s = expr.exprDragSegment; s.on)
    {
        const auto* n = sequence->findNote (s.owner);
        // A tab recorded for the segment takes precedence over the tab now shown; without one, the
        // current curve is used.
        const int curve = lanes.exprSegmentTab >= 1 ? lanes.exprSegmentTab - 1 : type;
        if (n == nullptr)
            return RollDragResult::stop;
        auto pts = n->expressionList (curve);
        // A segment needs the point after it too, so the last point of a curve cannot start one.
        if (s.index < 0 || s.index + 1 >= static_cast<int> (pts.size()))
            return RollDragResult::stop;
        const auto [left, width] = noteSpan (*n);
        auto& a = pts[(size_t) s.index];
        auto& b = pts[(size_t) s.index + 1];
        const double span = b.t - a.t;
        // Segments or notes with almost no width leave the curve as it is and avoid dividing by
        // nearly nothing.
        if (span > 1.0e-6 && width > 1.0f && L.getHeight() > 1.0f)
        {
            // The bend stays between 5% and 95% of the segment. With points at 0.2 and 0.6 and the
            // pointer at 0.5, f is 0.75 and aimT is 0.5.
            const double f = std::clamp (((x - left) / width - a.t) / span, 0.05, 0.95);
            const double aimT = a.t + f * span, aimV = std::clamp (yToExpressionValue (p.position.y, L), 0.0, 1.0);
            // Handles are offsets from their own point, and both aim at the same spot. In the case
            // above a.hox is 0.3 and b.hix is -0.1.
            a.hox = aimT - a.t;
            a.hoy = aimV - a.v;
            b.hix = aimT - b.t;
            b.hiy = aimV - b.v;
            // Without this, a later handle drag would mirror one side onto the other and disturb
            // the neighbouring segments.
            a.broken = b.broken = true;
            pushGestureUndoOnce();
            const int id = s.owner;
            writeExpressionList (id, curve, pts);
            refreshNoteCache();
            reanchor (id);
        }
        return RollDragResult::done;
    }

    // the box selection of a curve's points
    if (auto& box = expr.exprBoxSelect; box.on)
    {
        box.b = p.position;
        if (const auto* n = findCachedNote (focusedNoteId))
        {
            auto& sel = expr.exprPointSelection;
            // Rebuilt on every move, so points that drop out of the box are deselected again.
            sel = { n->id, {} };
            const auto [left, width] = noteSpan (*n);
            // Built from two corners, so the box works whichever way it is drawn.
            const auto r = juce::Rectangle<float> (box.a, box.b);
            const auto& pts = n->expressionList (type);
            for (size_t i = 0; i < pts.size(); ++i)
            {
                const float px = left + width * static_cast<float> (pts[i].t), py = expressionValueToY (pts[i].v, L);
                // Edges count as inside, unlike in Rectangle::contains, which leaves out the right
                // and bottom ones.
                if (r.getX() <= px && px <= r.getRight() && r.getY() <= py && py <= r.getBottom())
                    sel.indices.insert (static_cast<int> (i));
            }
        }
        return RollDragResult::done;
    }

    // velocity of the one note the drag started on
    if (expr.velocityEditActive)
    {
        writeVelocity (expr.velocityEditNoteId);
        return RollDragResult::done;
    }

    // Turns the pointer into a time within the note and a value. Snapping applies only if the
    // caller asks for it, the panel's snap is on and Alt is up.
    const auto valueAndTime = [&] (const NoteData& n, bool snap, double& u, double& v) {
        const auto [left, width] = noteSpan (n);
        v = yToExpressionValue (y, L);
        u = width > 1.0f ? std::clamp (static_cast<double> ((x - left) / width), 0.0, 1.0) : 0.0;
        if (snap && expr.snapOn && ! p.modifiers.isAltDown() && n.len > 0.0)
        {
            u = std::clamp ((snapBeat (u * n.len + n.start, false) - n.start) / n.len, 0.0, 1.0);
            // Taller lanes get finer steps. At a height of 200 the step is 0.1, so 0.47 becomes
            // 0.5.
            const double step = L.getHeight() >= 300.0f ? 0.05 : L.getHeight() >= 180.0f ? 0.1 : 0.25;
            v = std::clamp (std::round (v / step) * step, 0.0, 1.0);
        }
    };

    // several selected points of a curve
    if (auto& g = lanes.exprGroup; g.active)
    {
        const auto* n = findCachedNote (g.owner);
        if (n == nullptr || g.snapshot.empty())
            return RollDragResult::stop;
        double u = 0.0, v = 0.0;
        valueAndTime (*n, false, u, v);
        // Measured from where the drag began and added to the snapshot, not to the current points,
        // so repeated moves do not add up.
        const double du = u - g.grabbedT, dv = v - g.grabbedV;
        auto pts = n->expressionList (type);
        for (int i : expr.exprPointSelection.indices)
            if (i >= 0 && i < static_cast<int> (pts.size()) && i < static_cast<int> (g.snapshot.size()))
            {
                // Each point is limited on its own: one that began at 0.95 stops at 1.0 when the
                // group moves by 0.1, and returns to its old distance when the pointer goes back.
                pts[(size_t) i].t = std::clamp (g.snapshot[(size_t) i].first + du, 0.0, 1.0);
                pts[(size_t) i].v = std::clamp (g.snapshot[(size_t) i].second + dv, 0.0, 1.0);
            }
        // Read before the refresh, because n points into the note cache.
        const int id = n->id;
        pushGestureUndoOnce();
        writeExpressionList (id, type, pts);
        refreshNoteCache();
        reanchor (id);
        return RollDragResult::done;
    }

    // a painted stroke: the curve follows the pointer, on the other selected notes too
    if (auto& stroke = lanes.exprPaint; stroke.active && expr.exprDragPoint.on)
    {
        const auto* n = findCachedNote (expr.exprDragPoint.owner);
        if (n == nullptr)
            return RollDragResult::stop;
        double u = 0.0, v = 0.0;
        valueAndTime (*n, false, u, v);
        // Only the value is snapped here; the time stays free so that the stroke can follow the
        // pointer between grid lines.
        if (expr.snapOn && ! p.modifiers.isAltDown())
            v = snapExpressionValue (v, L.getHeight());
        // between steps the stroke's last point only follows the pointer's height
        const double to = std::abs (x - stroke.lastX) >= kPaintStepPx ? u : stroke.lastT;
        const int id = n->id;
        pushGestureUndoOnce();
        const int index = paintCurveStep (*sequence, id, type, stroke.lastT, to, v);
        // The other notes take the same fractions of their own length, so the shape stretches with
        // each note.
        for (const auto& [other, k] : lanes.exprGroupPoints)
            paintCurveStep (*sequence, other, type, stroke.lastT, to, v);
        // Moved on only after every note is painted, so they all cover the same stretch of the
        // stroke.
        if (to != stroke.lastT)
        {
            stroke.lastT = to;
            stroke.lastX = x;
        }
        // Crossed points may have been removed before it, so the index of the stroke's point is
        // stored anew on each move.
        expr.exprDragPoint.index = index;
        expr.exprPointSelection = { id, { index } };
        refreshNoteCache();
        reanchor (id);
        for (const auto& [other, k] : lanes.exprGroupPoints)
            reanchor (other);
        return RollDragResult::done;
    }

    // one point of a curve, with the points linked to it on the other selected notes
    if (auto& d = expr.exprDragPoint; d.on)
    {
        const auto* n = findCachedNote (d.owner);
        if (n == nullptr)
            return RollDragResult::stop;
        auto pts = n->expressionList (type);
        if (d.index < 0 || d.index >= static_cast<int> (pts.size()))
            return RollDragResult::stop;
        double u = 0.0, v = 0.0;
        valueAndTime (*n, true, u, v);
        // Keeps the point at least 0.001 away from its neighbours, so the order and all indices
        // stay valid. Between points at 0.3 and 0.5 it can move from 0.301 to 0.499; with no room
        // left it sits just after the previous one.
        const auto place = [] (CCPointList& list, int i, double time, double value) {
            const double lo = i > 0 ? list[(size_t) i - 1].t + 0.001 : 0.0;
            const double hi = i + 1 < static_cast<int> (list.size()) ? list[(size_t) i + 1].t - 0.001 : 1.0;
            list[(size_t) i].t = lo <= hi ? std::clamp (time, lo, hi) : lo;
            list[(size_t) i].v = value;
        };
        place (pts, d.index, u, v);
        const int id = d.owner;
        pushGestureUndoOnce();
        writeExpressionList (id, type, pts);
        for (const auto& [other, k] : lanes.exprGroupPoints)
            if (const auto* o = findCachedNote (other))
            {
                auto list = o->expressionList (type);
                if (k < 0 || k >= static_cast<int> (list.size()))
                    continue;
                // Linked points take the same time and value as the dragged one, limited by the
                // neighbours in their own list.
                place (list, k, u, v);
                writeExpressionList (other, type, list);
            }
        refreshNoteCache();
        reanchor (id);
        for (const auto& [other, k] : lanes.exprGroupPoints)
            reanchor (other);
        return RollDragResult::done;
    }

    // the handle of a curve point
    if (auto& h = lanes.exprHandle; h.active)
    {
        const auto* n = findCachedNote (h.owner);
        if (n == nullptr)
            return RollDragResult::stop;
        auto pts = n->expressionList (type);
        if (h.index < 0 || h.index >= static_cast<int> (pts.size()))
            return RollDragResult::stop;
        if (h.createHandles)
        {
            // New handles appear only once the pointer is 8 pixels from the press, which leaves a
            // plain click without effect.
            if (p.position.getDistanceFrom (h.pressAt) < 8.0f)
                return RollDragResult::stop;
            // Dragging left of the press pulls out the incoming handle, dragging right the
            // outgoing one; it can switch sides during the drag.
            h.inHandle = h.pressAt.x > x;
        }
        const auto [left, width] = noteSpan (*n);
        if (width <= 0.0f || L.getHeight() <= 0.0f)
            return RollDragResult::stop;
        auto& pt = pts[(size_t) h.index];
        float dx = x - (left + width * static_cast<float> (pt.t)), dy = p.position.y - expressionValueToY (pt.v, L);
        // Shift locks the handle to one axis by zeroing the smaller of the two distances.
        if (p.modifiers.isShiftDown())
            (std::abs (dx) < std::abs (dy) ? dx : dy) = 0.0f;
        const double hx = dx / width, hy = -dy * 1.1 / L.getHeight();
        if (h.createHandles)
            pt.broken = false;
        else if (h.altAtPress)
            pt.broken = true;
        (h.inHandle ? pt.hix : pt.hox) = hx;
        (h.inHandle ? pt.hiy : pt.hoy) = hy;
        // An unbroken point keeps its handles opposite and equally long, so the curve passes
        // through it smoothly.
        if (! pt.broken)
        {
            (h.inHandle ? pt.hox : pt.hix) = -hx;
            (h.inHandle ? pt.hoy : pt.hiy) = -hy;
        }
        // Keeps both handle tips within 0..1. For a point at 0.8 the offset may run from -0.8 to
        // 0.2.
        pt.hiy = std::clamp (pt.hiy, -pt.v, 1.0 - pt.v);
        pt.hoy = std::clamp (pt.hoy, -pt.v, 1.0 - pt.v);
        // The limits can shorten just one side. With the point at 0.8 and offsets of 0.5 and -0.5,
        // the first is cut to 0.2 and no longer mirrors the other, so the point is marked as
        // broken.
        if (! pt.broken && std::abs (pt.hiy + pt.hoy) > 1.0e-6)
            pt.broken = true;
        const int id = h.owner;
        pushGestureUndoOnce();
        writeExpressionList (id, type, pts);
        refreshNoteCache();
        reanchor (id);
        return RollDragResult::done;
    }
    return RollDragResult::pass;
}

} // namespace tq
