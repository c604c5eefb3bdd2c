// Controller lane drags in the EXPRESSION panel: one point, a handle, a segment bend, the
// move and box selection of several points. Values stay in 0..1, times never below 0.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/input/press/RollChromePressState.h"
#include "pianoroll/lfo/RollLfoUpkeep.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Turns a pointer move into an edit of the controller lane. dragControllerLane tests the armed
// drags in a fixed order (handle, segment bend, single point, group, box) and serves the first
// active one. It answers pass when nothing is armed, stop when the target cannot be found or a new
// handle is not yet pulled far enough, and done otherwise. Edits follow pushGestureUndoOnce. Point
// moves refresh the lane cache on every move, while handle and bend moves redo curves and cache at
// most once per kReanchorMs.
constexpr double kReanchorMs = 16.0;

// LFO segments anchored on the moved points take their ends from them, then are rendered again.
void followAnchors (CCAutomationLane& lane, const std::set<int>& moved)
{
    // A segment keeps its own copy of its end times and values, so moving an anchor point alone
    // would leave the LFO at the old place.
    for (auto& seg : lane.lfos)
    {
        // Either end can move without the other. The range test skips anchors that name no point
        // in this lane.
        if (moved.count (seg.ai0) != 0 && seg.ai0 >= 0 && seg.ai0 < static_cast<int> (lane.points.size()))
        {
            seg.t0 = lane.points[(size_t) seg.ai0].t;
            seg.v0 = lane.points[(size_t) seg.ai0].v;
        }
        if (moved.count (seg.ai1) != 0 && seg.ai1 >= 0 && seg.ai1 < static_cast<int> (lane.points.size()))
        {
            seg.t1 = lane.points[(size_t) seg.ai1].t;
            seg.v1 = lane.points[(size_t) seg.ai1].v;
        }
    }
    rebuildLaneLfoCurves (lane);
}

} // namespace

RollDragResult PianoRollEditor::dragControllerLane (const RollPointer& p)
{
    if (sequence == nullptr)
        return RollDragResult::pass;
    const float x = p.position.x, y = p.position.y;
    const auto& mods = p.modifiers;
    const auto L = getExpressionLaneArea();
    auto& lanes = chromePress.lanes;
    const bool snap = expr.snapOn && ! mods.isAltDown();
    // The floor at 0 comes after the snap, so a position left of the start ends at beat 0 whether
    // or not it was snapped.
    const auto valueAt = [&] (double& beat, double& v) {
        beat = xToBeat (x);
        v = yToExpressionValue (y, L);
        if (snap)
        {
            beat = snapBeat (beat, false);
            v = snapExpressionValue (v, L.getHeight());
        }
        beat = std::max (0.0, beat);
    };
    // The time is stored only when a call gets through. After a pass at 0 ms, a move at 10 ms is
    // refused and one at 20 ms passes and becomes the new reference.
    const auto throttled = [&] {
        if (p.timeMs - drag.expression.lastReanchorMs <= kReanchorMs)
            return false;
        drag.expression.lastReanchorMs = p.timeMs;
        return true;
    };

    // the handle of a point
    if (auto& h = lanes.ccHandle; h.active)
    {
        auto* lane = sequence->getCCLaneForEdit (h.owner);
        if (lane == nullptr || h.index < 0 || h.index >= static_cast<int> (lane->points.size()))
            return RollDragResult::stop;
        if (h.createHandles)
        {
            // New handles need a pull of 8 pixels first; until then neither the point nor the undo
            // state is touched.
            if (p.position.getDistanceFrom (h.pressAt) < 8.0f)
                return RollDragResult::stop;
            // The side is chosen anew on each move: pressed at x 100, a pointer at 88 pulls the
            // in-handle and one at 112 the out-handle.
            h.inHandle = h.pressAt.x > x;
        }
        auto& pt = lane->points[(size_t) h.index];
        const float px = beatToX (pt.t), py = expressionValueToY (pt.v, L);
        float dx = x - px, dy = y - py;
        // Shift locks to the longer axis by zeroing the shorter offset: (12, 5) becomes (12, 0).
        if (mods.isShiftDown())
            (std::abs (dx) < std::abs (dy) ? dx : dy) = 0.0f;
        const double hx = dx / getPixelsPerBeat();
        // Screen y grows downwards, hence the minus. In a lane 220 pixels high, a pull of 20
        // pixels up gives 20 * 1.1 / 220 = 0.1.
        const double hy = L.getHeight() > 0.0f ? -dy * 1.1 / L.getHeight() : 0.0;
        pushGestureUndoOnce();
        if (h.createHandles)
            pt.broken = false;
        else if (h.altAtPress)
            pt.broken = true;
        if (h.inHandle)
        {
            pt.hix = hx;
            pt.hiy = hy;
            if (! pt.broken)
            {
                pt.hox = -hx;
                pt.hoy = -hy;
            }
        }
        else
        {
            pt.hox = hx;
            pt.hoy = hy;
            if (! pt.broken)
            {
                pt.hix = -hx;
                pt.hiy = -hy;
            }
        }
        // Limits both tips to values 0..1. A point at 0.9 allows handle heights from -0.9 to 0.1.
        pt.hiy = std::clamp (pt.hiy, -pt.v, 1.0 - pt.v);
        pt.hoy = std::clamp (pt.hoy, -pt.v, 1.0 - pt.v);
        // The clamp may have cut one side only: at 0.9, heights -0.3 and 0.3 become -0.3 and 0.1.
        // They no longer mirror each other, so the pair is marked broken.
        if (! pt.broken && std::abs (pt.hiy + pt.hoy) > 1.0e-6)
            pt.broken = true;
        // The handle itself is already written; only the rendered curves and the cache wait for
        // the throttle.
        if (throttled())
        {
            rebuildLaneLfoCurves (*lane);
            refreshCCLaneCache();
        }
        return RollDragResult::done;
    }

    // the bend of a segment
    if (auto& s = expr.ccDragSegment; s.on)
    {
        auto* lane = sequence->getCCLaneForEdit (s.owner);
        if (lane == nullptr || s.index < 0 || s.index + 1 >= static_cast<int> (lane->points.size()))
            return RollDragResult::stop;
        auto& a = lane->points[(size_t) s.index];
        auto& b = lane->points[(size_t) s.index + 1];
        const double span = b.t - a.t;
        // Guards the division by span; with the ends this close no handle is changed.
        if (span > 0.001)
        {
            // Keeps the common aim strictly inside the segment. With ends at 2 and 4 and the
            // pointer at beat 5, f is 0.95 and the aim 3.9.
            const double f = std::clamp ((xToBeat (x) - a.t) / span, 0.05, 0.95);
            const double aim = a.t + f * span;
            const float ay = expressionValueToY (a.v, L), by = expressionValueToY (b.v, L);
            const double scale = L.getHeight() > 0.0f ? 1.1 / L.getHeight() : 0.0;
            pushGestureUndoOnce();
            // The two facing handles point at the same spot: in that example hox is 1.9 and hix is
            // -0.1.
            a.hox = aim - a.t;
            a.hoy = (ay - y) * scale;
            b.hix = aim - b.t;
            b.hiy = (by - y) * scale;
        }
        if (throttled())
        {
            rebuildLaneLfoCurves (*lane);
            refreshCCLaneCache();
        }
        return RollDragResult::done;
    }

    // one point
    if (auto& d = expr.ccDragPoint; d.on && ! lanes.ccGroup.active)
    {
        const auto* cached = findCachedLane (d.owner);
        if (cached == nullptr || d.index < 0 || d.index >= static_cast<int> (cached->points.size()))
            return RollDragResult::stop;
        double beat = 0.0, v = 0.0;
        valueAt (beat, v);
        const auto& pts = cached->points;
        // Staying 0.001 beats off both neighbours keeps the point order, so d.index goes on naming
        // the same point. Neighbours at 1 and 2 allow 1.001 to 1.999.
        const double lo = d.index > 0 ? pts[(size_t) d.index - 1].t + 0.001 : 0.0;
        const double hi = d.index + 1 < static_cast<int> (pts.size()) ? pts[(size_t) d.index + 1].t - 0.001 : 1.0e18;
        // std::clamp requires lo <= hi, which fails when the neighbours are less than 0.002 beats
        // apart.
        if (lo <= hi)
            beat = std::clamp (beat, lo, hi);
        v = std::clamp (v, 0.0, 1.0);
        // A move that changes nothing takes no undo step and writes nothing.
        if (std::abs (pts[(size_t) d.index].t - beat) > 1.0e-12 || std::abs (pts[(size_t) d.index].v - v) > 1.0e-12)
        {
            pushGestureUndoOnce();
            sequence->setCCPoint (d.owner, d.index, beat, v);
            if (auto* lane = sequence->getCCLaneForEdit (d.owner))
                followAnchors (*lane, { d.index });
        }
        refreshCCLaneCache();
        return RollDragResult::done;
    }

    // several selected points
    if (auto& g = lanes.ccGroup; g.active)
    {
        const auto* cached = findCachedLane (g.owner);
        if (cached == nullptr || g.snapshot.empty())
            return RollDragResult::stop;
        double beat = 0.0, v = 0.0;
        valueAt (beat, v);
        // Offsets are measured from the values held at the press, not from the last move, so they
        // do not add up over the drag.
        double beatDelta = beat - g.grabbedT;
        const double valueDelta = v - g.grabbedV;
        const auto& chosen = expr.ccPointSelection.indices;
        const int count = static_cast<int> (std::min (g.snapshot.size(), cached->points.size()));
        double lo = -1.0e18, hi = 1.0e18;
        for (int i : chosen)
        {
            if (i < 0 || i >= count)
                continue;
            // Only unselected neighbours limit the move, as selected ones travel along. With
            // points at 1, 2, 3 and 5 and the middle two chosen, the offset may run from -0.999 to
            // 1.999.
            if (i > 0 && chosen.count (i - 1) == 0)
                lo = std::max (lo, g.snapshot[(size_t) i - 1].first + 0.001 - g.snapshot[(size_t) i].first);
            if (i + 1 < count && chosen.count (i + 1) == 0)
                hi = std::min (hi, g.snapshot[(size_t) i + 1].first - 0.001 - g.snapshot[(size_t) i].first);
        }
        if (lo <= hi)
            beatDelta = std::clamp (beatDelta, lo, hi);
        pushGestureUndoOnce();
        std::set<int> moved;
        for (int i : chosen)
            if (i >= 0 && i < count)
            {
                const auto& [t0, v0] = g.snapshot[(size_t) i];
                // Each value is clamped by itself: 0.9 and 0.5 raised by 0.3 give 1.0 and 0.8.
                // Working from the snapshot restores their spacing when the pointer returns.
                sequence->setCCPoint (g.owner, i, std::max (0.0, t0 + beatDelta), std::clamp (v0 + valueDelta, 0.0, 1.0));
                moved.insert (i);
            }
        if (auto* lane = sequence->getCCLaneForEdit (g.owner))
            followAnchors (*lane, moved);
        refreshCCLaneCache();
        return RollDragResult::done;
    }

    // the box selection
    if (auto& box = expr.ccBoxSelect; box.on)
    {
        box.b = p.position;
        auto& sel = expr.ccPointSelection;
        // The selection is rebuilt on each move, so points that the box no longer covers drop out.
        sel = { expressionCcLaneId, {} };
        if (const auto* lane = findCachedLane (expressionCcLaneId))
        {
            const auto r = juce::Rectangle<float> (box.a, box.b);
            for (size_t i = 0; i < lane->points.size(); ++i)
            {
                const juce::Point<float> at (beatToX (lane->points[i].t), expressionValueToY (lane->points[i].v, L));
                // Rectangle::contains leaves out the right and bottom edges; the second test takes
                // them in, so a box of no width or height can still catch points.
                if (r.contains (at) || (r.getX() <= at.x && at.x <= r.getRight() && r.getY() <= at.y && at.y <= r.getBottom()))
                    sel.indices.insert (static_cast<int> (i));
            }
        }
        return RollDragResult::done;
    }
    return RollDragResult::pass;
}

} // namespace tq
