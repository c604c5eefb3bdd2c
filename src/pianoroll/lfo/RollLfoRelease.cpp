// The release of the LFO edits: an envelope or strip point ends the edit, a new LFO released
// tiny is removed again, a dragged segment becomes the active one.

#include "pianoroll/input/drag/RollReleaseSteps.h"

#include "pianoroll/lfo/RollLfoUpkeep.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq
{

// Ends an LFO edit on mouse release and turns the outcome into a verdict for the release chain:
// end stops it, next lets it go on. The point edit is tried first and, if it applies, the other
// two steps don't run; the strip flag is settled before the segment drags read it. The steps share
// the roll's lfoEdit and hits state and put the finished edit's part of it back to idle. A
// separate step zeroes a lane handle that was clicked and not dragged.
RollReleaseResult RollRelease::lfoEdits()
{
    if (roll.releaseLfoPointEdit())
        return RollReleaseResult::end;
    roll.releaseLfoStripFlag();
    return roll.releaseLfoSegmentDrags (p) ? RollReleaseResult::end : RollReleaseResult::next;
}

// Edits a copy of the point list, saves the undo step, then writes the whole list back; just the
// grabbed side of the point goes to zero.
void RollRelease::resetClickedLaneHandle()
{
    auto& lanes = roll.chromePress.lanes;
    // Both distances must stay under 4: with a largestDistance of 5 the handle is kept even if
    // roundedDistance is 0.
    const bool click = p.largestDistance < 4.0f && p.roundedDistance < 4;
    auto* sequence = roll.getSequence();
    if (! click || sequence == nullptr)
        return;
    // only a handle the press grabbed (not one being pulled out of a point)
    const auto zero = [] (CCPoint& pt, bool in) { (in ? pt.hix : pt.hox) = 0.0, (in ? pt.hiy : pt.hoy) = 0.0; };
    if (const auto& h = lanes.ccHandle; h.active && ! h.createHandles)
    {
        if (auto* lane = sequence->getCCLaneForEdit (h.owner); lane != nullptr && h.index >= 0
                                                              && h.index < static_cast<int> (lane->points.size()))
        {
            auto points = lane->points;
            zero (points[static_cast<size_t> (h.index)], h.inHandle);
            roll.pushGestureUndoOnce();
            sequence->setCCLanePoints (h.owner, points);
            // Fetched again after the write, so the LFO curves are rendered over the new points.
            if (auto* edited = sequence->getCCLaneForEdit (h.owner))
                rebuildLaneLfoCurves (*edited);
        }
    }
    if (const auto& h = lanes.exprHandle; h.active && ! h.createHandles)
    {
        // Tabs 1 to 3 map to lists 0 to 2; tab 0 also gives 0.
        const int type = std::clamp (roll.getExpressionLaneTab() - 1, 0, 2);
        if (const auto* n = roll.findCachedNote (h.owner); n != nullptr)
        {
            auto points = n->expressionList (type);
            if (h.index >= 0 && h.index < static_cast<int> (points.size()))
            {
                zero (points[static_cast<size_t> (h.index)], h.inHandle);
                roll.pushGestureUndoOnce();
                roll.writeExpressionList (h.owner, type, points);
            }
        }
    }
}

bool PianoRollEditor::releaseLfoPointEdit()
{
    auto& e = lfoEdit;
    if (e.shapePointIndex < 0 && e.envelopePointIndex < 0)
        return false;
    if (e.shapePointIndex >= 0)
        e.shapePointIndex = -1;
    else
    {
        e.envelopePointIndex = -1;
        e.envelopeHandleSide = 0;
    }
    setEditLane (0);
    if (sequence != nullptr && hits.activeLfoSegment.first >= 0 && findCachedNote (hits.activeLfoSegment.first) != nullptr)
    {
        sequence->copyShapeToGroup (hits.activeLfoSegment.first);
        refreshNoteCache();
    }
    repaint();
    return true;
}

void PianoRollEditor::releaseLfoStripFlag()
{
    if (hits.hoveredLfoSegment.first < 0)
        lfoEdit.segmentDrag.showShapeOnRelease = false;
}

bool PianoRollEditor::releaseLfoSegmentDrags (const RollPointer& p)
{
    auto& e = lfoEdit;
    if (e.newDepth.noteId >= 0)
    {
        // Emptied before the branches, so the edit is over however the release turns out.
        const auto d = std::exchange (e.newDepth, {});
        setEditLane (0);
        const auto* note = findCachedNote (d.noteId);
        const bool exists = note != nullptr && d.segment >= 0 && d.segment < static_cast<int> (note->LFO.size());
        // A region that no longer exists counts as depth 0, which leads to the discard branch,
        // where nothing is removed.
        const double depth = exists ? note->LFO[static_cast<size_t> (d.segment)].dp : 0.0;
        // The limit grows with the interface: at a scale of 1.5 a move of 8 is under 9 and
        // discards the LFO, even at a depth of 0.3.
        if (std::abs (p.position.y - d.referenceY) < 6.0f * uiScale() || depth < 0.05)
        {
            if (exists && sequence != nullptr)
            {
                sequence->removeNoteLfo (d.noteId, d.segment);
                refreshNoteCache();
            }
        }
        else
            hits.activeLfoSegment = { d.noteId, d.segment };
        repaint();
        return true;
    }
    const auto dragged = hits.hoveredLfoSegment;
    if (dragged.first < 0)
        return false;
    auto& d = e.segmentDrag;
    hits.activeLfoSegment = dragged;
    if (d.showShapeOnRelease)
        e.shapeStripSegment = dragged;
    d.showShapeOnRelease = false;
    const auto* note = findCachedNote (dragged.first);
    if (sequence != nullptr && note != nullptr && dragged.second >= 0 && dragged.second < static_cast<int> (note->LFO.size()))
    {
        const auto flat = [] {
            CCPoint a, b;
            a.t = 0.0, a.v = 1.0, b.t = 1.0, b.v = 1.0;
            return CCPointList { a, b };
        };
        if (note->LFO[static_cast<size_t> (dragged.second)].DP.empty())
        {
            sequence->setNoteLfoDPPoints (dragged.first, dragged.second, flat());
            refreshNoteCache();
            // The refresh may replace the cached notes, so the pointer is looked up again before
            // its next use.
            note = findCachedNote (dragged.first);
        }
        if (note != nullptr && note->LFO[static_cast<size_t> (dragged.second)].EP.empty())
        {
            sequence->setNoteLfoEPPoints (dragged.first, dragged.second, flat());
            refreshNoteCache();
            note = findCachedNote (dragged.first);
        }
        if (note != nullptr && d.scaleState == 2)
            setLfoPreviewGlobals (note->LFO[static_cast<size_t> (dragged.second)], note->len);
    }
    hits.hoveredLfoSegment = kNoHit;
    pointMarks.lfoDragNoteId = -1;
    // d refers to lfoEdit.segmentDrag, so this resets the stored drag; it has to follow the
    // scaleState test.
    d = {};
    setEditLane (0);
    repaint();
    return true;
}

} // namespace tq
