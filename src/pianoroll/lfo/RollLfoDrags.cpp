// LFO drags on the roll: the open generator's working points and segment bends, the depth of a
// segment a bracket just created, the active segment's envelope points and handles and speed
// strip points, and the depth scale and rate of a dragged segment.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

// Handles a dragged working point first, then a segment bend. It returns pass when neither is
// under way, and stop when a drag is held but changes nothing on this move.
RollDragResult PianoRollEditor::dragLfoGenerator (const RollPointer& p)
{
    auto& view = pointMarks.lfoGenerator;
    auto& gen = lfoGen;
    const float x = p.position.x, y = p.position.y;
    const auto& mods = p.modifiers;
    const auto* note = findCachedNote (view.noteId);
    // Only points strictly inside the stretch may move, which also guarantees that the neighbours
    // read below exist.
    const auto invalid = [&] (int index) {
        return gen.generator == nullptr || note == nullptr || view.endIndex >= static_cast<int> (view.points.size())
               || index <= view.startIndex || index >= view.endIndex;
    };

    // a working point
    if (view.dragging)
    {
        if (invalid (view.dragIndex))
        {
            view.dragging = false;
            view.dragIndex = -1;
            setEditLane (0);
            return RollDragResult::stop;
        }
        // At least one pixel, so a very short note cannot cause a division by zero.
        const double width = std::max (1.0, static_cast<double> (getPixelsPerBeat()) * note->len);
        double t = (x - beatToX (note->start)) / width;
        // The grid lies in absolute beats, so the time goes from note fraction to beat and back.
        // In a note at beat 4 with length 2, 0.3 is beat 4.6; snapped to 4.5 it returns as 0.25.
        if (! mods.isAltDown() && ! mods.isShiftDown() && note->len > 0.0)
            t = (snapBeat (t * note->len + note->start, false) - note->start) / note->len;
        const auto& pts = view.points;
        // A point stays 0.001 away from its neighbours, which keeps the times in order. When they
        // leave no room, the move is dropped, as clamp needs lo not above hi.
        const double lo = pts[(size_t) view.dragIndex - 1].t + 0.001, hi = pts[(size_t) view.dragIndex + 1].t - 0.001;
        if (lo > hi)
            return RollDragResult::stop;
        t = std::clamp (t, lo, hi);
        const double pitch = note->getExactPitch();
        // The value is an offset in semitones from the note's exact pitch, measured from the
        // centre of its row.
        double v = pixelsToPitchSpan (pitch, y - rowCentreY (static_cast<float> (pitch)));
        if (! mods.isCtrlDown() && pitchSnapping)
            v = snapPitchDeltaToEdo (pitch, v);
        // Scale snapping works on whole note numbers, so the offset is rounded and added to nn,
        // then nn is taken off again.
        if (scaleHighlight && scaleLock && ! isEdoGridActive() && ! mods.isCtrlDown())
            v = snapNoteToScale (static_cast<int> (std::round (v)) + note->nn) - note->nn;
        auto& point = view.points[(size_t) view.dragIndex];
        // An unchanged position ends here, so the generator is not run again for nothing.
        if (std::abs (point.t - t) <= 1.0e-9 && std::abs (point.p - v) <= 1.0e-9)
            return RollDragResult::stop;
        point.t = t;
        point.p = v;
        point.org = 0;
        pushLfoGeneratorShape();
        autoScrollKeeping (p, false, {});
        refreshNoteCache();
        return RollDragResult::done;
    }

    // a segment bend of the working points, pending until 4 px
    if (gen.bendPending && p.position.getDistanceFrom (gen.bendPress) > 4.0f)
    {
        gen.bendPending = false;
        gen.bendActive = true;
        setEditLane (5);
    }
    // A pending bend holds the gesture with stop; without one, the drag is passed on.
    if (! gen.bendActive)
        return gen.bendPending ? RollDragResult::stop : RollDragResult::pass;
    const int a = gen.bendSegment;
    if (gen.generator == nullptr || note == nullptr || a < 0 || a + 1 >= static_cast<int> (view.points.size()))
    {
        gen.bendActive = false;
        setEditLane (0);
        return RollDragResult::stop;
    }
    auto& pa = view.points[(size_t) a];
    auto& pb = view.points[(size_t) a + 1];
    const double span = pb.t - pa.t;
    if (span < 0.001 || note->len <= 0.0)
        return RollDragResult::stop;
    pa.org = pb.org = 0;
    pa.broken = pb.broken = true;
    const double pitch = note->getExactPitch();
    // The bend point follows the pointer but stays within 5 to 95 percent of the segment, so
    // neither handle shrinks to nothing in time.
    const double f = std::clamp (((xToBeat (x) - note->start) / note->len - pa.t) / span, 0.05, 0.95);
    const double target = pixelsToPitchSpan (pitch, y - (pitchToY (pitch) + getRowHeight() / 2.0f));
    // Both handles end at the same spot under the pointer. With points at 0.2 and 0.6 and the
    // pointer at 0.3, f is 0.25, so the handles are 0.1 and -0.3 long and both reach 0.3.
    pa.hox = f * span;
    pa.hoy = target - pa.p;
    pb.hix = -(1.0 - f) * span;
    pb.hiy = target - pb.p;
    pushLfoGeneratorShape();
    // The press position is handed to the auto-scroll as an anchor and read back, so it keeps up
    // when the view moves.
    juce::Point<float> anchor = gen.bendPress;
    autoScrollKeeping (p, false, { &anchor });
    gen.bendPress = anchor;
    refreshNoteCache();
    return RollDragResult::done;
}

// Sets the depth of the newly created segment from the vertical distance to the reference line.
RollDragResult PianoRollEditor::dragNewLfoDepth (const RollPointer& p)
{
    const auto d = lfoEdit.newDepth;
    if (d.noteId < 0)
        return RollDragResult::pass;
    const auto* note = findCachedNote (d.noteId);
    if (sequence == nullptr || note == nullptr || d.segment >= static_cast<int> (note->LFO.size()))
        return RollDragResult::stop;
    // The absolute value makes dragging up or down deepen the segment alike, and the floor of
    // 0.001 keeps the depth above zero.
    const double depth = std::max (0.001, snapDepthToWholeSemitone (std::abs (yDeltaToPitchDelta (d.referenceY - p.position.y))));
    pushGestureUndoOnce();
    sequence->setNoteLfoDepth (d.noteId, d.segment, depth);
    reanchorLfoSegments (d.noteId);
    refreshNoteCache();
    return RollDragResult::done;
}

namespace
{

// Scales a handle (hx, hy) so that its time part reaches at most `limit`.
void limitHandle (double& hx, double& hy, double limit)
{
    // A negative limit counts as zero, which reduces the whole handle to nothing.
    limit = std::max (0.0, limit);
    if (std::abs (hx) > limit)
    {
        // Both parts shrink by one factor, so the handle keeps its direction: (-0.4, 2) with a
        // limit of 0.1 becomes (-0.1, 0.5).
        const double f = std::abs (hx) > 0.0 ? limit / std::abs (hx) : 0.0;
        hx *= f;
        hy *= f;
    }
}

} // namespace

// Tries the envelope handle, the speed strip point, the envelope point and then the dragged
// segment. The handle must come before the point, because both set envelopePointIndex and only the
// handle side tells them apart.
RollDragResult PianoRollEditor::dragLfoSegment (const RollPointer& p)
{
    auto& edit = lfoEdit;
    const float mx = p.position.x, my = p.position.y;
    const auto& mods = p.modifiers;
    const auto active = hits.activeLfoSegment;
    const NoteData* activeNote = active.first >= 0 ? findCachedNote (active.first) : nullptr;
    const bool activeValid = sequence != nullptr && activeNote != nullptr && active.second >= 0
                             && active.second < static_cast<int> (activeNote->LFO.size());
    // Points into the cached note, so the branches copy the point list and the id before they
    // write to the sequence and refresh the cache.
    const NoteLfo* seg = activeValid ? &activeNote->LFO[static_cast<size_t> (active.second)] : nullptr;

    // an envelope point's handle
    if (edit.envelopePointIndex >= 0 && edit.envelopeHandleSide != 0)
    {
        setMouseCursor (toolArt.handCursor.get());
        const int k = edit.envelopePointIndex;
        if (seg == nullptr || k >= static_cast<int> (seg->DP.size()))
            return RollDragResult::stop;
        // Envelope times are fractions of the segment, so handle lengths are measured against its
        // width in pixels. Widths and depths near zero are refused, as both are divisors.
        const double w = getPixelsPerBeat() * (seg->t1 - seg->t0) * activeNote->len;
        if (w <= 1.0 || seg->dp <= 1.0e-6)
            return RollDragResult::stop;
        float px = 0.0f, py = 0.0f;
        if (! getLfoShapePointScreenPos (*activeNote, active.second, k, px, py))
            return RollDragResult::stop;
        // The time part is a share of the segment and the value part a share of its depth: 30 px
        // on a segment 300 px wide is 0.1.
        const double dx = (mx - px) / w, dy = yDeltaToPitchDelta (my - py) / seg->dp;
        auto points = seg->DP;
        auto& pt = points[static_cast<size_t> (k)];
        const bool first = k == 0, last = k + 1 == static_cast<int> (points.size());
        const double time = pt.t;
        if (edit.envelopeHandleSide < 0)
        {
            // An in-handle can only point back in time and reaches no further than the start of
            // the segment.
            double hx = std::min (0.0, dx), hy = dy;
            limitHandle (hx, hy, time);
            pt.hix = hx, pt.hiy = hy;
            if (! pt.broken)
            {
                // An unbroken point mirrors the handle, limited by the room on its own side. At
                // time 0.9 an in-handle of -0.3 mirrors to 0.3 and is cut to 0.1, its value part
                // shrinking to a third.
                double ox = -hx, oy = -hy;
                limitHandle (ox, oy, 1.0 - time);
                pt.hox = last ? 0.0 : ox;
                pt.hoy = last ? 0.0 : oy;
            }
            else if (last)
                pt.hox = pt.hoy = 0.0;
        }
        else
        {
            // The same rules the other way round: forward only, no further than the segment's end,
            // and the first point has no in-handle.
            double hx = std::max (0.0, dx), hy = dy;
            limitHandle (hx, hy, 1.0 - time);
            pt.hox = hx, pt.hoy = hy;
            if (! pt.broken)
            {
                double ix = -hx, iy = -hy;
                limitHandle (ix, iy, time);
                pt.hix = first ? 0.0 : ix;
                pt.hiy = first ? 0.0 : iy;
            }
            else if (first)
                pt.hix = pt.hiy = 0.0;
        }
        const int noteId = activeNote->id;
        pushGestureUndoOnce();
        sequence->setNoteLfoDPPoints (noteId, active.second, points);
        reanchorLfoSegments (noteId);
        refreshNoteCache();
        repaint();
        return RollDragResult::stop;
    }

    // a point of the speed strip
    const auto strip = hits.lfoShapeStripBounds;
    if (edit.shapePointIndex >= 0 && ! strip.isEmpty())
    {
        const int k = edit.shapePointIndex;
        if (seg == nullptr || k >= static_cast<int> (seg->EP.size()))
            return RollDragResult::stop;
        auto points = seg->EP;
        const int n = static_cast<int> (points.size());
        double t = (mx - strip.getX()) / strip.getWidth();
        // The end points stay at 0 and 1, so the speed envelope always covers the whole segment.
        if (k == 0)
            t = 0.0;
        else if (k == n - 1)
            t = 1.0;
        else
        {
            const double span = seg->t1 - seg->t0, len = activeNote->len;
            // Goes from segment fraction to note fraction to beat for the grid, then back. For a
            // segment over 0.25..0.75 of a note at beat 0 with length 4, 0.3 is beat 1.6; snapped
            // to 1.5 it gives 0.25.
            if (! mods.isAltDown() && span > 0.0 && len > 0.0)
                t = ((snapBeat (activeNote->start + (seg->t0 + t * span) * len, false) - activeNote->start) / len - seg->t0) / span;
            t = std::clamp (t, points[static_cast<size_t> (k - 1)].t + 0.01, points[static_cast<size_t> (k + 1)].t - 0.01);
        }
        auto& pt = points[static_cast<size_t> (k)];
        pt.t = t;
        // The bottom of the strip is 0 and the top is 1.
        pt.v = std::clamp (static_cast<double> ((strip.getBottom() - my) / strip.getHeight()), 0.0, 1.0);
        const int noteId = activeNote->id;
        pushGestureUndoOnce();
        sequence->setNoteLfoEPPoints (noteId, active.second, points);
        reanchorLfoSegments (noteId);
        refreshNoteCache();
        repaint();
        return RollDragResult::stop;
    }

    // an envelope point
    if (edit.envelopePointIndex >= 0)
    {
        const int k = edit.envelopePointIndex;
        if (seg == nullptr || k >= static_cast<int> (seg->DP.size()))
            return RollDragResult::stop;
        const auto& note = *activeNote;
        const double w = getPixelsPerBeat() * note.len;
        if (w <= 1.0 || seg->dp <= 1.0e-6)
            return RollDragResult::stop;
        double u = (mx - beatToX (note.start)) / w;
        if (! mods.isAltDown() && ! mods.isCtrlDown() && note.len > 0.0)
            u = (snapBeat (u * note.len + note.start, false) - note.start) / note.len;
        auto points = seg->DP;
        const int n = static_cast<int> (points.size());
        const double span = std::max (1.0e-9, seg->t1 - seg->t0);
        // The first point stays at 0 and the last at 1; those between keep 0.01 away from their
        // neighbours.
        double time = 0.0;
        if (k == n - 1)
            time = 1.0;
        else if (k > 0)
            time = std::clamp ((u - seg->t0) / span, points[static_cast<size_t> (k - 1)].t + 0.01,
                               points[static_cast<size_t> (k + 1)].t - 0.01);
        const double pitch = note.getExactPitch();
        // The envelope is drawn above the pitch curve, so the value is measured from the curve's
        // pitch at the point's new time.
        const double base = evaluatePitchCurve (note.PP, seg->t0 + span * time);
        const double at = pixelsToPitchSpan (pitch, my - rowCentreY (static_cast<float> (pitch)));
        const double depth = seg->dp;
        const double share = (at - base) / depth;
        double value = std::clamp (share, 0.0, 1.0);
        // Snapping applies to the depth in semitones, not to the share: 0.6 of a depth of 3 is
        // 1.8, and if that snaps to 2 the value becomes 0.667.
        if (! mods.isCtrlDown())
            value = std::clamp (snapDepthToWholeSemitone (value * depth) / depth, 0.0, 1.0);
        points[static_cast<size_t> (k)].t = time;
        points[static_cast<size_t> (k)].v = value;
        const int noteId = note.id, index = active.second;
        pushGestureUndoOnce();
        sequence->setNoteLfoDPPoints (noteId, index, points);
        // Pulling a point clearly above full depth deepens the segment. With depth 2 and a share
        // of 1.5, the point stays at 1 and the depth becomes 3. The margin of 0.02 ignores tiny
        // overshoots.
        if (share > 1.02)
            sequence->setNoteLfoDepth (noteId, index, std::max (0.01, share * depth));
        reanchorLfoSegments (noteId);
        refreshNoteCache();
        repaint();
        return RollDragResult::stop;
    }

    // the dragged segment's depth scale or rate
    const auto dragged = hits.hoveredLfoSegment;
    if (dragged.first < 0)
        return RollDragResult::pass;
    auto& d = edit.segmentDrag;
    const auto* note = findCachedNote (dragged.first);
    if (sequence == nullptr || note == nullptr || dragged.second < 0 || dragged.second >= static_cast<int> (note->LFO.size()))
        return RollDragResult::stop;
    // A pending press turns into a depth scale after 5 px; a rate drag, state 2, does not wait for
    // that distance.
    if (d.scaleState == 0)
    {
        if (p.position.getDistanceFrom (d.pressPosition) <= 5.0f)
            return RollDragResult::stop;
        d.scaleState = 1;
    }
    const int noteId = note->id, index = dragged.second;
    if (d.scaleState == 2)
    {
        // 24 px add one cycle to the count at the press: 60 px to the right of 4 cycles gives 6.5,
        // rounded to 7 unless Alt is held.
        double rate = (mx - d.pressPosition.x) / 24.0 + d.startRegion.cy;
        if (! p.globalModifiers.isAltDown())
            rate = std::round (rate);
        rate = std::clamp (rate, 0.25, 1000.0);
        pushGestureUndoOnce();
        sequence->setNoteLfoCycles (noteId, index, rate);
        reanchorLfoSegments (noteId);
        refreshNoteCache();
        return RollDragResult::done;
    }
    // scale: the sampled curve at the press, stretched about the pitch curve
    const auto& start = d.startRegion;
    // Scaling starts from the curves stored at the press, so the factor is not multiplied up from
    // move to move.
    const auto baseAt = [&d] (double t) { return evaluatePitchCurve (d.startPitchPoints, t); };
    // The reference is the highest rise above the pitch curve. When nothing rises above it, the
    // largest deviation is taken, which is then negative.
    double peak = 0.0, bestRise = -std::numeric_limits<double>::infinity();
    for (const auto& g : start.GP)
        if (const double rise = g.v - baseAt (g.t); rise > bestRise)
            bestRise = rise;
    if (bestRise >= 1.0e-6)
        peak = bestRise;
    else
        for (const auto& g : start.GP)
            if (const double r = g.v - baseAt (g.t); std::abs (r) > std::abs (peak))
                peak = r;
    // A curve that lies on the pitch curve has nothing to stretch, and the peak is the divisor
    // below.
    if (std::abs (peak) < 1.0e-6)
        return RollDragResult::stop;
    // The peak follows the pointer: with a peak of 2, a move worth 1 semitone upwards gives 3 / 2
    // = 1.5.
    double factor = std::clamp ((yDeltaToPitchDelta (my - d.pressPosition.y) + peak) / peak, 0.02, 8.0);
    if (start.dp > 1.0e-6)
        factor = std::clamp (snapDepthToWholeSemitone (start.dp * factor) / start.dp, 0.02, 8.0);
    auto curve = start.GP;
    for (auto& g : curve)
    {
        const double base = baseAt (g.t);
        // Only the deviation from the pitch curve is scaled, along with the value parts of the
        // handles; all times stay as they were.
        g.v = base + (g.v - base) * factor;
        g.hiy *= factor;
        g.hoy *= factor;
    }
    pushGestureUndoOnce();
    sequence->setNoteLfoGPPoints (noteId, index, curve);
    // The stored depth takes the same factor, so it stays in step with the points just written.
    sequence->setNoteLfoDepth (noteId, index, std::max (0.01, factor * start.dp));
    refreshNoteCache();
    repaint();
    return RollDragResult::stop;
}

} // namespace tq
