// Selection operations shared by the mouse and key handlers: the handles of the selection
// boxes, the start of a box drag, rubber-band selection, inserting a pitch point, pasting,
// the EDO transpose step and dropping selected ids that no longer exist.

#include "model/CurveEval.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/input/keys/RollKeyHelpers.h"

namespace tq
{
namespace
{

// Supports selection work in the piano roll: finding box handles under the pointer, starting a box
// drag, rubber-band selection, pasting, adding pitch points and pruning stale ids. The hit tests
// return a handle index, clockwise from 0 at the top-left, and beginSelectionBoxDrag reads the
// same numbering to decide which edges follow the pointer. Drags and the rubber band read
// noteCache, so it must match the sequence when they run. Selected notes, selected points and
// segments, and the focused note are shared state that several of these methods reset together.
constexpr float kHandleReach = 6.0f;

// The first handle near (x, y): corners and mid-edges clockwise from the top-left, then the
// centre when asked; -1 for none.
int hitTestBoxHandles (float left, float right, float top, float bottom, float x, float y, bool withCentre)
{
    const float midX = (left + right) * 0.5f, midY = (top + bottom) * 0.5f;
    const auto near = [] (float a, float b) { return std::abs (a - b) <= kHandleReach; };
    const std::array<std::pair<float, float>, 9> handles { {
        { left, top }, { midX, top }, { right, top }, { right, midY }, { right, bottom },
        { midX, bottom }, { left, bottom }, { left, midY }, { midX, midY } } };
    const int count = withCentre ? 9 : 8;
    // The first match wins, so on a small box the lower index is taken: with edges 10 pixels
    // apart, a pointer midway along the top is within reach of handles 0, 1 and 2 and gets 0.
    for (int i = 0; i < count; ++i)
        if (near (x, handles[static_cast<size_t> (i)].first) && near (y, handles[static_cast<size_t> (i)].second))
            return i;
    return -1;
}

// The lowest and highest curve offsets a note can reach: its points and their handles (a
// Bezier segment stays inside its control points). False when an LFO curve may go further.
bool curveOffsetBounds (const NoteData& n, double& lo, double& hi)
{
    // With no bounds to go by, the caller skips its quick rejection and samples the curve.
    if (! n.LFO.empty())
        return false;
    // Starting from 0 keeps the note's own pitch in the range. A point at 2 with handle offsets -1
    // and 3 reaches 1 and 5, which gives lo 0 and hi 5.
    lo = hi = 0.0;
    for (const auto& p : n.PP)
        for (const double v : { p.p, p.p + p.hiy, p.p + p.hoy })
        {
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }
    return true;
}

} // namespace

int PianoRollEditor::hitTestNoteSelectionBox (float x, float y) const
{
    if (selectedNoteIds.empty())
        return -1;
    const auto b = getSelectionBounds();
    const float rh = getRowHeight(), hh = static_cast<float> (headerHeight);
    // Screen y grows downwards, so the highest pitch sets the top edge. The box is inset by 0.15
    // of a row at both ends: with 20-pixel rows, a selection on one row spans 3 to 17 pixels
    // within it.
    const float top = hh + static_cast<float> (pitchToRow (b.highPitch) - scrollRows) * rh + 0.15f * rh;
    const float bottom = hh + static_cast<float> (pitchToRow (b.lowPitch) - scrollRows) * rh + 0.85f * rh;
    return hitTestBoxHandles (beatToX (b.startBeat), beatToX (b.endBeat), top, bottom, x, y, false);
}

int PianoRollEditor::hitTestPointSelectionBox (float x, float y) const
{
    if (tool != kToolPencil && tool != kToolPoint)
        return -1;
    const auto count = selectedPoints.size();
    // Three or more points always get a box. Two get one only on request, or under the point tool
    // with no segment selected.
    const bool offered = count > 2 || (count == 2 && (pointBoxRequested || (tool == kToolPoint && selectedSegments.empty())));
    if (! offered)
        return -1;
    const auto b = getSelectedPointsBox();
    constexpr float margin = 10.0f * 0.5f + 4.0f;
    float left = beatToX (b.startBeat) - margin, right = beatToX (b.endBeat) + margin;
    float top = rowCentreY (static_cast<float> (b.highPitch)) - margin;
    float bottom = rowCentreY (static_cast<float> (b.lowPitch)) + margin;
    const auto widen = [] (float& lo, float& hi)
    {
        if (hi - lo < 12.0f)
        {
            const float mid = (lo + hi) * 0.5f;
            lo = mid - 6.0f;
            hi = mid + 6.0f;
        }
    };
    widen (left, right);
    widen (top, bottom);
    // Unlike the note box, this one also offers its centre, returned as 8.
    return hitTestBoxHandles (left, right, top, bottom, x, y, true);
}

double PianoRollEditor::beginSelectionBoxDrag (int handle, float x, float y)
{
    // The undo step is taken at the grab, before the drag has changed a note.
    sequence->pushUndo();
    const auto b = getSelectionBounds();
    boxDrag.active = true;
    boxDrag.handle = handle;
    boxDrag.startBeat = b.startBeat;
    boxDrag.endBeat = b.endBeat;
    boxDrag.lowPitch = b.lowPitch;
    boxDrag.highPitch = b.highPitch;
    boxDrag.snapshot.clear();
    // Keeps each selected note's values as they were at the grab, keyed by id.
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0)
            boxDrag.snapshot[n.id] = { n.start, n.len, n.nn, n.PP, n.mp };

    const double beat = xToBeat (x);
    const double pitch = yToPitch (y);
    // The distance from the pointer to the grabbed edge; adding it to the pointer's beat gives the
    // edge itself, so the edge need not jump on the first move. Grabbing an end at beat 8 from
    // beat 7.9 stores 0.1. Handles 1 and 5 move no time edge and store 0.
    boxDrag.timeGrabOffset = (handle == 0 || handle == 6 || handle == 7)   ? b.startBeat - beat
                             : (handle == 2 || handle == 3 || handle == 4) ? b.endBeat - beat
                                                                           : 0.0;
    // The same for pitch: 0 to 2 hold the top edge, 4 to 6 the bottom, and the side handles 3 and
    // 7 neither.
    boxDrag.pitchGrabOffset = (handle == 0 || handle == 1 || handle == 2)   ? b.highPitch - pitch
                              : (handle == 4 || handle == 5 || handle == 6) ? b.lowPitch - pitch
                                                                            : 0.0;
    return pitch;
}

void PianoRollEditor::selectNotesInRect (float x1, float y1, float x2, float y2, bool addToSelection)
{
    if (! addToSelection)
    {
        selectedNoteIds.clear();
        selectedPoints.clear();
        selectedSegments.clear();
    }
    // The drag may run in any direction, so the corners are put in order first.
    const float left = std::min (x1, x2), right = std::max (x1, x2);
    const float top = std::min (y1, y2), bottom = std::max (y1, y2);
    const double leftBeat = xToBeat (left), rightBeat = xToBeat (right);
    const juce::Rectangle<float> box (left, top, right - left, bottom - top);
    const float rh = getRowHeight(), ppb = getPixelsPerBeat(), band = 0.3f * rh;

    for (const auto& n : noteCache)
    {
        // Ghosted notes are not selectable here, and a note that only touches the box's side in
        // time does not count.
        if (n.ghosted || n.getEnd() <= leftBeat || n.start >= rightBeat)
            continue;
        const double base = n.getExactPitch();
        const float rowTop = pitchToY (base);
        bool hit = false;
        if (! n.PP.empty())
        {
            const float baseY = rowTop + rh * 0.5f;
            double lo = 0.0, hi = 0.0;
            // Rejects a curve lying wholly above or below the box without sampling it. The lowest
            // offset is lowest on screen, so it is compared with the top of the box and the
            // highest offset with the bottom.
            if (curveOffsetBounds (n, lo, hi)
                && (baseY + pitchSpanToPixels (base, lo) + band < top || baseY + pitchSpanToPixels (base, hi) - band > bottom))
                continue;
            const float noteX = beatToX (n.start), width = static_cast<float> (n.len) * ppb;
            // About one sample per 8 pixels, but at least 8: a 200-pixel note gets 25 steps, a
            // 40-pixel note gets 8 steps of 5 pixels.
            const int samples = std::max (8, static_cast<int> (std::floor (width / 8.0f)));
            for (int i = 0; i <= samples && ! hit; ++i)
            {
                const float px = noteX + width * static_cast<float> (i) / static_cast<float> (samples);
                if (px < left || px > right)
                    continue;
                const double offset = noteCurveValueAt (n, static_cast<double> (i) / samples);
                const float py = baseY + pitchSpanToPixels (base, offset);
                hit = py + band >= top && py - band <= bottom;
            }
        }
        else
        {
            const float x = beatToX (n.start);
            const juce::Rectangle<float> body (x, rowTop, beatToX (n.getEnd()) - x, rh);
            // The body is shrunk by 2 pixels a side, so a box that just brushes its edge does not
            // select it.
            hit = body.reduced (2.0f).intersects (box);
        }
        if (hit)
            selectedNoteIds.insert (n.id);
    }
    // The set is ordered, so focus goes to the lowest selected id, not to the note hit last.
    focusedNoteId = selectedNoteIds.empty() ? -1 : *selectedNoteIds.begin();
}

void PianoRollEditor::addPitchPointToNote (int noteId, double t, double value)
{
    NoteData* n = sequence->findNote (noteId);
    if (n == nullptr)
        return;
    // Held while points and anchor indices change, so a reader using the same mutex does not see
    // one without the other.
    std::lock_guard<std::mutex> lock (sequence->getMutex());
    const auto insert = [n] (const PitchPoint& point)
    {
        // Keeps the list sorted by time; at an equal time the new point goes in front of the
        // existing one.
        const auto at = lowerBoundByTime (n->PP.begin(), n->PP.end(), point.t);
        const int index = static_cast<int> (at - n->PP.begin());
        n->PP.insert (at, point);
        // LFO and chop anchors are indices into PP, so those at or after the insertion must move
        // up to stay on their points. Inserting at 2 turns anchors 1 and 3 into 1 and 4; a
        // negative anchor stays as it is.
        const auto raise = [index] (std::int32_t& anchor)
        {
            if (anchor >= index)
                ++anchor;
        };
        for (auto& region : n->LFO)
        {
            raise (region.ai0);
            raise (region.ai1);
        }
        if (n->chop)
        {
            raise (n->chopSettings.ra0);
            raise (n->chopSettings.ra1);
        }
    };
    // Must be read before the insertion below, which makes the list non-empty.
    const bool wasEmpty = n->PP.empty();
    PitchPoint point;
    point.t = t;
    point.p = value;
    insert (point);
    // A note's first point also gets end points, unless it lies within 0.01 of that end. A point
    // at 0.4 with value 3 adds a default point and one at time 1 with value 3, so the curve holds
    // its value to the end.
    if (wasEmpty)
    {
        if (t > 0.01)
            insert (PitchPoint {});
        if (t < 0.99)
        {
            PitchPoint end;
            end.t = 1.0;
            end.p = value;
            end.org = 1;
            insert (end);
        }
    }
    sequence->commitEdit();
}

void PianoRollEditor::pasteNotes (bool linked)
{
    if (clipboardNotes.empty())
        return;
    sequence->pushUndo();
    // A linked copy joins its source's group, which is created if needed; an unlinked one gets 0,
    // so it does not keep a group number carried over from the clipboard.
    addShiftedCopies (*sequence, clipboardNotes, ruler.pastePosition, [this, linked] (NoteData& copy, const NoteData& source)
                      { copy.sgrp = linked ? sequence->ensureNoteGroup (source.id) : 0; },
                      selectedNoteIds, focusedNoteId);
    selectedPoints.clear();
    selectedSegments.clear();
    pointBoxRequested = false;
    refreshNoteCache();
    if (inputHooks.snapNotesToTuning)
        inputHooks.snapNotesToTuning (selectedNoteIds);
    repaint();
}

PianoRollEditor::PitchResult PianoRollEditor::transposeNotePitch (const NoteData& note, int steps) const
{
    const int divisions = edoDivisions;
    const double p = note.getExactPitch();
    // In twelve divisions the result is a whole semitone and the fine offset is dropped: 60.3 up
    // one step gives 61.
    if (divisions < 2 || divisions == 12)
        return { static_cast<int> (std::lround (p + steps)), 0.0 };
    const double step = 12.0 / divisions;
    const double v = p + steps * step;
    // Snaps to the division grid counted from note 60, so an off-grid note lands on it. With 24
    // divisions the step is 0.5: 60.2 up one step is 60.7, which snaps to 60.5 and is returned as
    // note 61 with offset -0.5.
    const double q = std::clamp (std::round ((v - 60.0) / step) * step + 60.0, 0.0, 127.0);
    const double whole = std::round (q);
    return { static_cast<int> (whole), q - whole };
}

bool PianoRollEditor::hasActivePointSelection() const
{
    return ! selectedPoints.empty() && (tool == kToolPoint || pointBoxRequested);
}

void PianoRollEditor::pruneStaleSelection()
{
    // Ids are checked against noteCache, so refresh it before calling this.
    std::set<int> cached;
    for (const auto& n : noteCache)
        cached.insert (n.id);
    if (cached.count (focusedNoteId) == 0)
        focusedNoteId = -1;
    for (auto it = selectedNoteIds.begin(); it != selectedNoteIds.end();)
        it = cached.count (*it) == 0 ? selectedNoteIds.erase (it) : std::next (it);
    // A lost focus passes to the lowest id still selected.
    if (focusedNoteId == -1 && ! selectedNoteIds.empty())
        focusedNoteId = *selectedNoteIds.begin();
    if (inputHooks.pruneLaneSelections)
        inputHooks.pruneLaneSelections();
    // Point and segment selections are dropped whole, not checked one by one.
    selectedPoints.clear();
    selectedSegments.clear();
    pointBoxRequested = false;
}

PitchPoint curvePointAtBoundary (const PitchPointList& points, double t, double newT, double handleScale)
{
    for (const auto& p : points)
    {
        if (std::abs (p.t - t) <= 1.0e-6)
        {
            auto copy = p;
            copy.t = newT;
            // Only the handles' time extent is scaled; their pitch offsets stay. At scale 2 an hox
            // of 0.1 becomes 0.2.
            copy.hix *= handleScale;
            copy.hox *= handleScale;
            return copy;
        }
    }
    PitchPoint made;
    made.t = newT;
    made.p = evaluatePitchCurve (points, t);
    return made;
}

double interpolateLaneValue (const CCPointList& points, double t)
{
    return points.empty() ? 0.5 : evaluatePointCurveAt (points, t);
}

} // namespace tq
