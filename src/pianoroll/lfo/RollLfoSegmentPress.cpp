// The press on the active LFO segment's overlay: depth-envelope handles and points, the speed
// locks, the speed handle and depth line, the bound grips, the phase and shape buttons, the
// speed strip and the segment body. A press far from it only closes the overlay.

#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEval.h"
#include "pianoroll/input/press/RollPencilPressSteps.h"
#include "voice/engine/LfoExpansion.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

// Decides what a mouse press on the active LFO segment does. The entry method wraps the press and
// a copy of the note in a helper whose steps run in a fixed order; the first to return true takes
// the press, so an earlier step wins where targets overlap. A step either changes a point list at
// once, with the undo step saved before the write, or leaves in the roll's lfoEdit and edit lane
// what the following drag should move. Depth points use envelopePointIndex there, speed strip
// points use shapePointIndex.
enum class Envelope { depth, shape, speed };

// The empty test comes before the growth: an absent control's 0 by 0 rectangle grown by 3 would
// become a 6 by 6 target.
bool grownHolds (const juce::Rectangle<float>& r, float margin, float x, float y)
{
    return ! r.isEmpty() && rectHolds (r.expanded (margin), x, y);
}

// Finds a point again by its time after sorting has moved it; of two points at the same time the
// earlier index is returned, and -1 if none matches.
int findPointAt (const CCPointList& points, double t)
{
    for (size_t i = 0; i < points.size(); ++i)
        if (std::abs (points[i].t - t) <= 1.0e-9)
            return static_cast<int> (i);
    return -1;
}

// Stable, so points with equal times keep their order and an appended point lands behind an
// existing one at the same time.
void sortByTime (CCPointList& points)
{
    std::stable_sort (points.begin(), points.end(), [] (const CCPoint& a, const CCPoint& b) { return a.t < b.t; });
}

// Press-time context of one overlay press.
struct OverlayPress
{
    PianoRollEditor& roll;
    const RollPointer& p;
    // Refers to the caller's copy, so note and region keep their press-time values even after
    // store has written new points.
    const NoteData& note;
    const int seg;
    const NoteLfo& region;
    const float x, y;
    const bool right, middle, alt;

    // The segment index is used unchecked here; the caller has to test it against the note's LFO
    // list first.
    OverlayPress (PianoRollEditor& r, const RollPointer& pointer, const NoteData& n, int s)
        : roll (r), p (pointer), note (n), seg (s), region (n.LFO[static_cast<size_t> (s)]), x (pointer.position.x),
          y (pointer.position.y), right (pointer.modifiers.isPopupMenu()),
          middle (pointer.modifiers.isMiddleButtonDown()), alt (pointer.modifiers.isAltDown())
    {
    }

    // Region bounds are fractions of the note: 0.25 to 0.75 of a 4 beat note at 40 pixels per beat
    // is 80 pixels.
    float regionWidth() const
    {
        return static_cast<float> ((region.t1 - region.t0) * note.len) * roll.getPixelsPerBeat();
    }

    juce::Point<float> depthPoint (int k) const
    {
        float px = 0.0f, py = 0.0f;
        roll.getLfoShapePointScreenPos (note, seg, k, px, py);
        return { px, py };
    }

    // Handle offsets are relative to their point: x as a fraction of the region's width, y as a
    // fraction of its depth. An hix of -0.08 in a region 200 pixels wide ends 16 pixels left of
    // the point.
    juce::Point<float> handleEnd (int k, bool in) const
    {
        const auto& dp = region.DP[static_cast<size_t> (k)];
        const auto at = depthPoint (k);
        const double hx = in ? dp.hix : dp.hox, hy = in ? dp.hiy : dp.hoy;
        return { at.x + static_cast<float> (hx) * regionWidth(), at.y + roll.pitchDeltaToY (region.dp * hy) };
    }

    // A direct edit: one undo step first (the gesture's, so a drag that follows adds none).
    void pushUndo()
    {
        roll.armGestureUndo();
        roll.pushGestureUndoOnce();
    }

    // Writes one of the segment's point lists and re-anchors the note.
    void store (Envelope which, const CCPointList& points)
    {
        // Dereferenced without a test, as the entry method refuses the press when there is no
        // sequence.
        auto& s = *roll.getSequence();
        if (which == Envelope::depth)
            s.setNoteLfoDPPoints (note.id, seg, points);
        else if (which == Envelope::shape)
            s.setNoteLfoSPPoints (note.id, seg, points);
        else
            s.setNoteLfoEPPoints (note.id, seg, points);
        // Re-anchoring follows the write and precedes the cache refresh, so the refreshed notes
        // include its result.
        roll.reanchorLfoSegments (note.id);
        roll.refreshNoteCache();
        roll.repaint();
    }

    // Side -1 is the incoming handle, 1 the outgoing one. Edit lane 5 marks a handle drag, while a
    // plain point drag uses lane 2.
    void editHandle (int k, int side)
    {
        roll.lfoEdit.envelopePointIndex = k;
        roll.lfoEdit.envelopeHandleSide = side;
        roll.setEditLane (5);
        roll.setMouseCursor (roll.toolArt.handCursor.get());
    }

    // 1. handles of the depth envelope's points
    bool depthHandles()
    {
        const int n = static_cast<int> (region.DP.size());
        for (int k = 0; k < n; ++k)
        {
            const auto& point = region.DP[static_cast<size_t> (k)];
            if (! point.hasHandles())
                continue;
            int side = 0;
            // The first point's incoming and the last point's outgoing handle are not tested, as
            // they would point out of the region. If both ends are in reach, the incoming one
            // wins.
            if (k > 0 && handleEnd (k, true).getDistanceFrom ({ x, y }) <= 9.0f)
                side = -1;
            else if (k < n - 1 && handleEnd (k, false).getDistanceFrom ({ x, y }) <= 9.0f)
                side = 1;
            if (side == 0)
                continue;
            auto points = region.DP;
            auto& edited = points[static_cast<size_t> (k)];
            if (right)
            {
                pushUndo();
                edited.hix = edited.hiy = edited.hox = edited.hoy = 0.0;
                store (Envelope::depth, points);
                return true;
            }
            // The undo step is just armed here, because grabbing a handle changes nothing yet;
            // breaking the pair below is a real change and pushes it at once.
            roll.armGestureUndo();
            if (alt && ! edited.broken)
            {
                roll.pushGestureUndoOnce();
                edited.broken = true;
                store (Envelope::depth, points);
            }
            editHandle (k, side);
            return true;
        }
        return false;
    }

    // 2. the depth envelope's points
    bool depthPoints()
    {
        const int n = static_cast<int> (region.DP.size());
        for (int k = 0; k < n; ++k)
        {
            if (depthPoint (k).getDistanceFrom ({ x, y }) > 11.0f)
                continue;
            auto points = region.DP;
            auto& point = points[static_cast<size_t> (k)];
            if (right)
            {
                // A curve keeps at least two points. On a curve with two the right press is still
                // consumed, so it doesn't reach the steps below.
                if (n > 2)
                {
                    pushUndo();
                    points.erase (points.begin() + k);
                    store (Envelope::depth, points);
                }
                return true;
            }
            if (middle)
            {
                pushUndo();
                // The middle button toggles: existing handles are removed, a point without them
                // gets a new pair and the drag goes on with one of them.
                if (point.hasHandles())
                {
                    point.hix = point.hiy = point.hox = point.hoy = 0.0;
                    store (Envelope::depth, points);
                }
                else
                {
                    // New handles are 0.08 long but stop at the region's edge: a point at 0.95
                    // gets 0.05 outward and -0.08 inward. The end points get no handle on their
                    // outer side.
                    point.hox = k == n - 1 ? 0.0 : std::min (0.08, 1.0 - point.t);
                    point.hix = k == 0 ? 0.0 : -std::min (0.08, point.t);
                    point.hiy = point.hoy = 0.0;
                    point.broken = false;
                    store (Envelope::depth, points);
                    editHandle (k, k == n - 1 ? -1 : 1);
                }
                roll.repaint();
                return true;
            }
            roll.armGestureUndo();
            // Alt drops the old handles first, so the drag that follows pulls out a fresh pair
            // from zero length.
            if (alt && point.hasHandles())
            {
                roll.pushGestureUndoOnce();
                point.hix = point.hiy = point.hox = point.hoy = 0.0;
                point.broken = false;
                store (Envelope::depth, points);
            }
            // The last point has no outgoing side, so its incoming handle is the one dragged.
            if (alt)
                editHandle (k, k == n - 1 ? -1 : 1);
            else
            {
                roll.lfoEdit.envelopePointIndex = k;
                roll.lfoEdit.envelopeHandleSide = 0;
                roll.setEditLane (2);
            }
            return true;
        }
        return false;
    }

    // 3. the speed locks
    bool speedLocks()
    {
        if (right)
            return false;
        const auto& locks = roll.hover.regions.lfoSpeedLocks;
        for (int i = 0; i < 2; ++i)
            if (grownHolds (locks[static_cast<size_t> (i)], 3.0f, x, y))
            {
                roll.toggleSpeedLock (i == 1);
                return true;
            }
        return false;
    }

    // 5. the speed handle: a rate drag that opens the strip
    bool speedHandle()
    {
        if (right || middle)
            return false;
        float hx = 0.0f, top = 0.0f, bottom = 0.0f;
        // The position call must come first: x and y are compared with hx, top and bottom only
        // once it has returned true.
        const bool onStem = roll.getLfoDepthHandlePos (note, seg, hx, top, bottom) && std::abs (x - hx) <= 7.0f
                            && y >= top - 5.0f && y <= bottom + 5.0f;
        if (! onStem && ! grownHolds (roll.hits.activeLfoHandleBounds, 3.0f, x, y))
            return false;
        // Set before the drag starts, so the strip is tied to this segment from the press on.
        roll.lfoEdit.shapeStripSegment = { note.id, seg };
        roll.startLfoSegmentDrag (note, seg, 2, p.position);
        roll.repaint();
        return true;
    }

    // 6. the depth line: a drag that scales the depth
    bool depthLine()
    {
        if (right || middle)
            return false;
        float left = 0.0f, rightX = 0.0f, top = 0.0f;
        if (! roll.getLfoSegmentXRange (note, seg, left, rightX, top))
            return false;
        // The line is 7 pixels thick to either side, and its ends reach 4 pixels beyond the
        // segment.
        if (std::abs (y - top) > 7.0f || x < left - 4.0f || x > rightX + 4.0f)
            return false;
        roll.startLfoSegmentDrag (note, seg, 0, p.position);
        return true;
    }

    // 7. the bound grips: a drag of the anchoring pitch point
    bool boundGrips()
    {
        const auto& grips = roll.hover.regions.lfoBounds;
        for (int i = 0; i < 2; ++i)
        {
            if (! grownHolds (grips[static_cast<size_t> (i)], 3.0f, x, y))
                continue;
            // A bound can be dragged only through the pitch point it is anchored to. Without a
            // valid anchor the step declines and the later ones get their turn.
            const int index = i == 0 ? region.ai0 : region.ai1;
            if (index < 0 || index >= static_cast<int> (note.PP.size()))
                return false;
            const int noteId = note.id;
            const double value = note.PP[static_cast<size_t> (index)].p;
            roll.armGestureUndo();
            roll.focusedNoteId = noteId;
            roll.selectedPoints.clear();
            roll.selectedSegments.clear();
            // the point drag moves the selected points: the grip's point alone
            roll.selectedPoints.insert ({ noteId, index });
            RollPencilPress press (roll, p);
            press.startPointDrag (noteId, index, value, false);
            roll.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            roll.repaint();
            return true;
        }
        return false;
    }

    // 8. the phase button flips the wave
    bool phaseButton()
    {
        if (right || ! grownHolds (roll.hover.regions.lfoPhaseButton, 3.0f, x, y))
            return false;
        pushUndo();
        // An empty list stands for the default sine, so that shape is made explicit before it is
        // flipped.
        auto shape = region.SP.empty() ? makeDefaultSineShape() : region.SP;
        for (auto& s : shape)
        {
            // Values and handle heights change sign while times stay: a point at 0.5 with hoy 0.2
            // becomes -0.5 with -0.2. A second press turns it back.
            s.v = std::clamp (-s.v, -1.0, 1.0);
            s.hiy = -s.hiy;
            s.hoy = -s.hoy;
        }
        store (Envelope::shape, shape);
        return true;
    }

    // 9. the shape button opens the generator on the segment
    bool shapeButton()
    {
        if (! grownHolds (roll.hover.regions.lfoShapeButton, 3.0f, x, y))
            return false;
        const int last = static_cast<int> (note.PP.size()) - 1;
        int first = region.ai0, second = region.ai1;
        // The anchors must be in range and in ascending order, else the whole note is used: with 5
        // pitch points, anchors 3 and 3 become 0 and 4.
        if (first < 0 || first >= second || second > last)
        {
            first = 0;
            second = last;
        }
        const NoteLfo copy = region;
        const int noteId = note.id, index = seg;
        if (roll.commandHooks.openLfoGenerator)
        {
            roll.commandHooks.openLfoGenerator (noteId, first, second);
            // Set after the hook has run, so the generator is opened before it is told which
            // region to work on; the null test covers a hook that leaves no generator.
            roll.lfoGen.regionIndex = index;
            if (roll.lfoGen.generator != nullptr)
                roll.lfoGen.generator->loadSettings (copy);
        }
        roll.repaint();
        return true;
    }

    // 10. the speed strip: its points, or a new one
    bool speedStrip()
    {
        const auto strip = roll.hits.lfoShapeStripBounds;
        // The same margin of 6 is used by the entry method's pitch point test, so a press in this
        // border belongs to the strip in both places.
        if (! grownHolds (strip, 6.0f, x, y))
            return false;
        const float w = strip.getWidth(), h = strip.getHeight();
        for (int k = 0; k < static_cast<int> (region.EP.size()); ++k)
        {
            const auto& ep = region.EP[static_cast<size_t> (k)];
            // Speed values run upwards: 0 lies on the strip's bottom edge, 1 on its top edge.
            const juce::Point<float> at { strip.getX() + static_cast<float> (ep.t) * w,
                                          strip.getBottom() - static_cast<float> (std::clamp (ep.v, 0.0, 1.0)) * h };
            if (at.getDistanceFrom ({ x, y }) > 12.0f)
                continue;
            if (right)
            {
                if (region.EP.size() > 2)
                {
                    pushUndo();
                    auto points = region.EP;
                    points.erase (points.begin() + k);
                    store (Envelope::speed, points);
                }
                return true;
            }
            roll.armGestureUndo();
            roll.lfoEdit.shapePointIndex = k;
            roll.setEditLane (2);
            return true;
        }
        // Right and middle presses that meet no point are swallowed, so they don't act on what
        // lies behind the strip.
        if (right || middle)
            return true;
        double t = (x - strip.getX()) / std::max (1.0e-6f, w);
        const double span = region.t1 - region.t0;
        if (span > 1.0e-9 && note.len > 1.0e-9)
        {
            // The strip position goes to beats, is snapped and comes back. For a note at beat 8, 4
            // long, with a region from 0.25 to 0.75, t 0.55 is beat 10.1; snapped to 10 it returns
            // as 0.5.
            const double beat = roll.snapBeat (note.start + (region.t0 + t * span) * note.len, alt);
            t = ((beat - note.start) / note.len - region.t0) / span;
        }
        CCPoint added;
        // Kept off 0 and 1, so a new point sorts between end points lying there.
        added.t = std::clamp (t, 0.001, 0.999);
        added.v = std::clamp (static_cast<double> ((strip.getBottom() - y) / std::max (1.0e-6f, h)), 0.0, 1.0);
        pushUndo();
        auto points = region.EP;
        points.push_back (added);
        sortByTime (points);
        const double addedT = added.t;
        store (Envelope::speed, points);
        // Sorting may have moved the new point, so its index is looked up by time for the drag.
        roll.lfoEdit.shapePointIndex = findPointAt (points, addedT);
        roll.setEditLane (2);
        return true;
    }

    // 11. the segment body: a new depth point, or a drag
    bool body()
    {
        const float noteW = static_cast<float> (note.len) * roll.getPixelsPerBeat();
        // Written as a negation so that a width that is not a number is refused too, before the
        // division below.
        if (right || ! (noteW > 1.0f))
            return false;
        double t = std::clamp (static_cast<double> ((x - roll.beatToX (note.start)) / noteW), region.t0 + 0.0001,
                               region.t1 - 0.0001);
        // Another segment may lie under the press; it is taken only if the hit test names this
        // one.
        if (roll.hitTestLfoSegmentBounds (x, y) != RollHit { note.id, seg })
            return false;
        if (alt || middle)
        {
            if (note.len > 1.0e-9)
            {
                t = (roll.snapBeat (note.start + t * note.len, p.modifiers.isCtrlDown()) - note.start) / note.len;
                t = std::clamp (t, region.t0 + 0.0001, region.t1 - 0.0001);
            }
            // From here the position is relative to the region, as depth points are stored: 0.5 of
            // the note in a region from 0.25 to 0.75 gives 0.5, and 0.625 gives 0.75.
            const double u = (t - region.t0) / std::max (0.000000001, region.t1 - region.t0);
            pushUndo();
            auto points = region.DP;
            if (points.empty())
            {
                CCPoint a, b;
                a.t = 0.0, a.v = 1.0, b.t = 1.0, b.v = 1.0;
                points = { a, b };
            }
            CCPoint added;
            added.t = u;
            // Evaluated before the point joins the list, so it starts on the curve as it was,
            // limited to 0 to 1.
            added.v = std::clamp (evaluatePitchCurve (points, u), 0.0, 1.0);
            points.push_back (added);
            sortByTime (points);
            store (Envelope::depth, points);
            roll.lfoEdit.envelopePointIndex = findPointAt (points, u);
            // Lane 5 with side 1 makes the following drag pull an outgoing handle from the new
            // point; it doesn't move the point.
            roll.lfoEdit.envelopeHandleSide = 1;
            roll.setEditLane (5);
            roll.repaint();
            return true;
        }
        // The second press of a double click starts no drag but is still consumed.
        if (p.clickCount < 2)
            roll.startLfoSegmentDrag (note, seg, 0, p.position);
        roll.repaint();
        return true;
    }

    // 12. a press close to a depth point or its handles does nothing else
    bool nearDepthPoints()
    {
        const bool wide = regionWidth() > 1.0f;
        for (int k = 0; k < static_cast<int> (region.DP.size()); ++k)
        {
            const bool close = depthPoint (k).getDistanceFrom ({ x, y }) <= 18.0f
                               || (region.DP[static_cast<size_t> (k)].hasHandles() && wide
                                   && (handleEnd (k, true).getDistanceFrom ({ x, y }) <= 18.0f
                                       || handleEnd (k, false).getDistanceFrom ({ x, y }) <= 18.0f));
            if (close)
            {
                roll.repaint();
                return true;
            }
        }
        return false;
    }
};

} // namespace

// True means the press is used up. False lets it go on: with no active segment, over a pitch point
// outside the strip, on an LFO tag, or on a segment when no step took it.
bool PianoRollEditor::pressLfoSegmentOverlay (const RollPointer& p)
{
    const auto active = hits.activeLfoSegment;
    if (active.first < 0 || sequence == nullptr)
        return false;
    const float x = p.position.x, y = p.position.y;
    const auto* note = findCachedNote (active.first);
    // The active segment is kept between presses, so its note or index may be gone by now; the
    // steps are then skipped.
    if (note != nullptr && active.second >= 0 && active.second < static_cast<int> (note->LFO.size()))
    {
        // The steps may refresh the cache: they work on a copy of the note.
        const NoteData copy = *note;
        OverlayPress press (*this, p, copy, active.second);
        if (press.depthHandles() || press.depthPoints() || press.speedLocks())
            return true;
        // 4. a pitch point under a press outside the strip goes to the point editing
        if (! grownHolds (hits.lfoShapeStripBounds, 6.0f, x, y) && findPitchPointAt (x, y) != kNoHit)
            return false;
        if (press.speedHandle() || press.depthLine() || press.boundGrips() || press.phaseButton() || press.shapeButton()
            || press.speedStrip() || press.body() || press.nearDepthPoints())
            return true;
    }
    // Away from the overlay the press closes it; on a note's LFO tag it goes on.
    const bool onTag = hitTestNoteLfoTag (x, y) >= 0;
    if (! onTag && hitTestLfoSegmentBounds (x, y) == kNoHit)
    {
        hits.activeLfoSegment = kNoHit;
        lfoEdit.shapeStripSegment = kNoHit;
        repaint();
        return true;
    }
    // The segment is no longer active, yet the press isn't consumed, so the tag can still react to
    // it.
    if (onTag)
        hits.activeLfoSegment = kNoHit;
    return false;
}

} // namespace tq
