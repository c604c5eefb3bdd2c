// The copy-range end and the paste cursor of the controller lane and of the focused note's
// expression lane: the header press arms their drag, the drag moves them (snapped unless Alt
// is held), and the release turns a range into a point selection.

#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq
{

// Moves the markers that a header press armed and ends their drag. dragLaneMarkers writes the new
// position into expr, as a beat for the controller lane and as a 0..1 share of the note's length
// for an expression lane; the controller flags are tested first. releaseLaneMarkers disarms
// everything and, for a range, replaces the point selection with the points between its ends.
RollDragResult PianoRollEditor::dragLaneMarkers (const RollPointer& p)
{
    auto& m = laneMarkers;
    if (! m.any())
        return RollDragResult::pass;
    const bool bypass = p.globalModifiers.isAltDown();
    if (m.ccPaste || m.ccRange)
    {
        const double beat = std::max (0.0, snapBeat (std::max (0.0, xToBeat (p.position.x)), bypass));
        if (m.ccPaste)
            expr.ccLaneCursor.beat = beat;
        else
            expr.ccLaneRange.to = beat;
        return RollDragResult::done;
    }
    const auto* note = findCachedNote (m.exprNoteId);
    if (note == nullptr)
        return RollDragResult::stop;
    const float x0 = beatToX (note->start), width = beatToX (note->start + note->len) - x0;
    double u = width > 0.0f ? std::clamp (static_cast<double> ((p.position.x - x0) / width), 0.0, 1.0) : 0.0;
    // Snapping happens on song beats and is then turned back into a share. For a note at beat 1 of
    // length 2, u = 0.3 is beat 1.6; snapped to 1.5 it becomes 0.25.
    if (! bypass && note->len > 0.0)
        u = std::clamp ((snapBeat (u * note->len + note->start, false) - note->start) / note->len, 0.0, 1.0);
    if (m.exprPaste)
        expr.exprLaneCursor.at = u;
    else
        expr.exprLaneRange.to = u;
    return RollDragResult::done;
}

bool PianoRollEditor::releaseLaneMarkers()
{
    // Takes a copy and clears the flags in one step, so the drag is over on every path out.
    auto m = std::exchange (laneMarkers, {});
    if (! m.any())
        return false;
    if (m.ccRange)
    {
        auto& r = expr.ccLaneRange;
        // The end may have been dragged to the left of the start, so the two are put in order
        // first.
        const double lo = std::min (r.from, r.to), hi = std::max (r.from, r.to);
        // A range shorter than 0.01 beats is switched off and leaves the point selection as it
        // was.
        if (hi - lo < 0.01)
            r.on = false;
        else if (const auto* lane = findCachedLane (expressionCcLaneId))
        {
            auto& sel = expr.ccPointSelection;
            sel = {};
            sel.owner = expressionCcLaneId;
            for (int i = 0; i < static_cast<int> (lane->points.size()); ++i)
                if (const double t = lane->points[(size_t) i].t; lo <= t && t <= hi)
                    sel.indices.insert (i);
        }
    }
    if (m.exprRange)
    {
        auto& r = expr.exprLaneRange;
        const double lo = std::min (r.from, r.to), hi = std::max (r.from, r.to);
        // This limit is a share of the note: for a note of 4 beats, 0.005 is 0.02 beats.
        if (hi - lo < 0.005)
            r.on = false;
        else if (const auto* note = findCachedNote (m.exprNoteId))
        {
            const int type = expressionLaneTab == kExpressionPressure ? 0 : expressionLaneTab == kExpressionSlide ? 1 : 2;
            const auto& list = note->expressionList (type);
            auto& sel = expr.exprPointSelection;
            sel = {};
            sel.owner = note->id;
            for (int i = 0; i < static_cast<int> (list.size()); ++i)
                if (const double t = list[(size_t) i].t; lo <= t && t <= hi)
                    sel.indices.insert (i);
        }
    }
    repaint();
    return true;
}

} // namespace tq
