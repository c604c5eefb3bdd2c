// Removing pitch points (a quick right-click, end points stay) and the commands of the
// pitch-point menu, run on what the menu captured when it opened.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollCurveEdits.h"
#include "model/CurveEval.h"

#include <algorithm>
#include <map>

namespace tq
{
namespace
{

// How long showHint is asked to keep up the two end-point messages of deletePitchPoint.
constexpr int kPointHintMs = 2500;
// Floor for the length deleteMenuPoints gives a note whose last point went: a note 1.0 long whose
// new last point sits at t 0.1 would shrink to 0.1 and gets 0.125 instead.
constexpr double kShortestTrimmedNote = 0.125;

// The result points into the list passed in, so the caller has to keep that list alive while it
// uses the note. An id that is not in the list gives null.
const NoteData* findIn (const NoteList& notes, int id)
{
    const auto it = std::find_if (notes.begin(), notes.end(), [id] (const NoteData& n) { return n.id == id; });
    return it == notes.end() ? nullptr : &*it;
}

// Takes a null note as "no such point", so a lookup can be passed straight in without a check of
// its own.
bool isValidPoint (const NoteData* note, int index)
{
    return note != nullptr && index >= 0 && index < static_cast<int> (note->PP.size());
}

void reanchor (PianoRollEditor& roll, int noteId)
{
    if (roll.inputHooks.reanchorLfoSegments)
        roll.inputHooks.reanchorLfoSegments (noteId);
}

// The value of point k of P: its own, or the curve's at its time when it is an automatic point.
double pointValue (const PitchPointList& P, size_t k)
{
    return P[k].org != 0 ? evaluatePitchCurve (P, P[k].t) : P[k].p;
}

// One call either smooths or unsmooths all its targets, so a mixed selection ends up uniform.
// Targets are filtered before the undo step is pushed; a call with nothing valid leaves no empty
// step behind.
void smoothPoints (PianoRollEditor& roll, const std::vector<std::pair<int, int>>& targets, bool removeSmoothing)
{
    auto& seq = *roll.sequence;
    const auto notes = seq.getNotes();  // every neighbour is read from the curves as they were
    std::vector<std::pair<int, int>> valid;
    for (const auto& t : targets)
        if (isValidPoint (findIn (notes, t.first), t.second))
            valid.push_back (t);
    if (valid.empty())
        return;

    seq.pushUndo();
    std::set<int> touched;
    for (const auto& [id, i] : valid)
    {
        touched.insert (id);
        if (removeSmoothing)
        {
            seq.setPitchPointBroken (id, i, false);
            seq.setPitchPointHandles (id, i, 0.0, 0.0, 0.0, 0.0);
            continue;
        }
        // This refers to the snapshot, not to the sequence, so smoothing point 2 still sees point
        // 1 as it was before its own turn in this loop.
        const auto& P = findIn (notes, id)->PP;
        const auto k = static_cast<size_t> (i);
        const bool hasPrev = k > 0, hasNext = k + 1 < P.size();
        const double t = P[k].t, v = pointValue (P, k);
        // A missing neighbour is replaced by the point itself, which makes the handle on that side
        // zero long.
        const double tp = hasPrev ? P[k - 1].t : t, vp = hasPrev ? pointValue (P, k - 1) : v;
        const double tn = hasNext ? P[k + 1].t : t, vn = hasNext ? pointValue (P, k + 1) : v;
        // The slope runs from neighbour to neighbour, but only where the curve keeps rising or
        // keeps falling through the point. Values 0, 1, 3 at times 0, 0.5, 1 give 3 / 1 = 3. With
        // 0, 1, 0 the product is -1, so the slope is 0 and the peak gets level handles. The time
        // test keeps the division away from a zero gap.
        const double s = hasPrev && hasNext && (v - vp) * (vn - v) > 0.0 && tn - tp > 1.0e-9 ? (vn - vp) / (tn - tp) : 0.0;
        // An automatic point gets the value the curve had at its time, the same value the slope
        // was computed from.
        if (P[k].org != 0)
            seq.setPitchPointValue (id, i, v);
        seq.setPitchPointBroken (id, i, false);
        // Each handle spans a third of the gap to its neighbour, so two smoothed neighbours cannot
        // have handles that cross in time. With a gap of 0.5 and slope 3 the outgoing handle is
        // about (0.167, 0.5).
        const double in = (t - tp) / 3.0, out = (tn - t) / 3.0;
        seq.setPitchPointHandles (id, i, -in, -in * s, out, out * s);
    }
    roll.refreshNoteCache();
    for (const int id : touched)
        reanchor (roll, id);
    roll.repaint();
}

// Unlike deletePitchPoint this also removes end points, and shortens the note when its last point
// goes. The targets come by value because they are filtered, sorted and deduplicated here.
void deleteMenuPoints (PianoRollEditor& roll, std::vector<std::pair<int, int>> targets)
{
    auto& seq = *roll.sequence;
    roll.refreshNoteCache();
    targets.erase (std::remove_if (targets.begin(), targets.end(),
                                   [&roll] (const auto& t) { return ! isValidPoint (roll.findCachedNote (t.first), t.second); }),
                   targets.end());
    if (targets.empty())
        return;
    // Ascending notes, descending indices: each removal leaves the indices still to go unchanged.
    std::sort (targets.begin(), targets.end(), [] (const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    // A repeated pair would remove a second point, the one that moved into the freed index. Equal
    // pairs are neighbours only because of the sort above.
    targets.erase (std::unique (targets.begin(), targets.end()), targets.end());

    seq.pushUndo();
    for (const auto& [id, i] : targets)
    {
        // Each removal changes the point count, so validity and "is it the last" are judged on a
        // fresh cache. With four points and targets 3 and 2, index 2 has become the last one by
        // its turn.
        roll.refreshNoteCache();
        const auto* cached = roll.findCachedNote (id);
        if (! isValidPoint (cached, i))
            continue;
        // Worked out before the removal, which changes the size it is compared with.
        const bool wasLast = i == static_cast<int> (cached->PP.size()) - 1;
        seq.removePitchPoint (id, i);
        if (! wasLast)
            continue;
        // The note ends at its new last point.
        const auto notes = seq.getNotes();
        const auto* note = findIn (notes, id);
        if (note != nullptr && ! note->PP.empty())
            seq.setNoteLengthById (id, std::max (note->len * note->PP.back().t, kShortestTrimmedNote));
    }
    // The selections hold indices, which may now name other points or none.
    roll.selectedPoints.clear();
    roll.selectedSegments.clear();
    roll.refreshNoteCache();
    roll.repaint();
}

void pastePitch (PianoRollEditor& roll, const std::vector<std::pair<int, int>>& points)
{
    const double pitch = roll.pointActions.pitchClipboard;
    auto& seq = *roll.sequence;
    const auto before = seq.getNotes();
    const bool anyValid = std::any_of (points.begin(), points.end(),
                                       [&before] (const auto& p) { return isValidPoint (findIn (before, p.first), p.second); });
    // A negative clipboard means nothing was copied. Both tests come before the undo step, so a
    // paste without effect adds none.
    if (pitch < 0.0 || ! anyValid)
        return;
    seq.pushUndo();
    for (const auto& [id, i] : points)
    {
        // Read again for each point, so that time and index are checked against what the earlier
        // moves left.
        const auto notes = seq.getNotes();
        const auto* note = findIn (notes, id);
        if (isValidPoint (note, i))
            seq.movePitchPoint (id, i, note->PP[static_cast<size_t> (i)].t, pitch - note->nn);
    }
    roll.refreshNoteCache();
    roll.repaint();
}

} // namespace

// A click on a selected point takes the whole selection with it; a click on any other point takes
// that point alone.
void PianoRollEditor::deletePitchPoint (int noteId, int index)
{
    if (noteId < 0 || index < 0)
        return;
    std::map<int, std::vector<int>> targets;
    if (isPointSelected (noteId, index))
        for (const auto& [id, i] : selectedPoints)
            targets[id].push_back (i);
    else
        targets[noteId].push_back (index);

    bool endPointDropped = false;
    for (auto& [id, indices] : targets)
    {
        const auto* note = findCachedNote (id);
        const int n = note != nullptr ? static_cast<int> (note->PP.size()) : 0;
        // With four points, 0 and 3 are ends and 1 and 2 may go. For a note that is not found n is
        // 0, so every index counts as an end and nothing is removed.
        const auto isEnd = [n] (int i) { return i <= 0 || i >= n - 1; };
        endPointDropped = endPointDropped || std::any_of (indices.begin(), indices.end(), isEnd);
        indices.erase (std::remove_if (indices.begin(), indices.end(), isEnd), indices.end());
        // Sorting through reverse iterators gives descending order, so a removal does not shift
        // the indices still to come.
        std::sort (indices.rbegin(), indices.rend());
        indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
    }
    // Decides whether an undo step is needed at all; when only end points were hit, the sequence
    // and the selection stay untouched.
    const bool anyLeft = std::any_of (targets.begin(), targets.end(), [] (const auto& t) { return ! t.second.empty(); });

    if (anyLeft)
    {
        sequence->pushUndo();
        for (const auto& [id, indices] : targets)
        {
            if (indices.empty())
                continue;
            for (const int i : indices)
                sequence->removePitchPoint (id, i);
            if (inputHooks.reanchorLfoSegments)
                inputHooks.reanchorLfoSegments (id);
            // Runs once per note, after its last removal, so the group never receives a
            // half-finished shape.
            sequence->copyShapeToGroup (id);
        }
        selectedPoints.clear();
        selectedSegments.clear();
        refreshNoteCache();
        if (endPointDropped)
            showHint ("End points stay - they are the note's start and end", kPointHintMs);
    }
    else
    {
        showHint ("End points define the note - delete the note instead", kPointHintMs);
    }
    repaint();
}

// Copies the selection, so later changes to it while the menu is open do not alter what the chosen
// item acts on.
PitchPointMenuContext PianoRollEditor::capturePitchPointMenu (int noteId, int index) const
{
    PitchPointMenuContext m;
    m.points.assign (selectedPoints.begin(), selectedPoints.end());
    m.clickedNote = noteId;
    m.clickedIndex = index;
    const bool oneOfMany = selectedPoints.size() >= 2 && selectedPoints.count ({ noteId, index }) != 0;
    // This flag and the next exclude each other. Either plain Delete takes the whole selection, or
    // it takes the clicked point and a second delete item appears, which moves the later command
    // ids up by one.
    m.actsOnSelection = oneOfMany && (pointBoxRequested || (tool == kToolPoint && selectedSegments.empty()));
    m.deleteSelectedShown = oneOfMany && ! m.actsOnSelection;
    if (const auto* note = findCachedNote (noteId); isValidPoint (note, index))
        m.clickedHasHandles = note->PP[static_cast<size_t> (index)].hasHandles();

    // The set is ordered by note id first, so equal ids at both ends mean that all selected points
    // lie on one note.
    const bool oneNote = selectedPoints.size() >= 2 && selectedPoints.begin()->first == selectedPoints.rbegin()->first;
    if (oneNote)
    {
        m.lfoNote = selectedPoints.begin()->first;
        // Only the first run of selected segments is used. Without one, the range spans the lowest
        // to the highest selected index: points 1 and 4 give 1 to 4.
        const auto runs = getSelectedSegmentRuns (m.lfoNote);
        if (! runs.empty())
        {
            m.lfoFirst = runs.front().first;
            m.lfoLast = runs.front().second;
        }
        else
        {
            m.lfoFirst = selectedPoints.begin()->second;
            m.lfoLast = selectedPoints.rbegin()->second;
        }
    }
    return m;
}

void handlePitchPointMenuResult (juce::Component::SafePointer<PianoRollEditor> rollPointer, const PitchPointMenuContext& m,
                                 int itemId)
{
    // The roll may be deleted while the menu is open, so the pointer is resolved only now.
    auto* roll = rollPointer.getComponent();
    if (roll == nullptr || itemId == 0)
        return;
    const std::vector<std::pair<int, int>> clicked { { m.clickedNote, m.clickedIndex } };
    const auto& onSelection = m.actsOnSelection ? m.points : clicked;

    // Id 2 means delete only when that item was shown; otherwise it falls through to Set Pitch,
    // which then has id 2.
    if (itemId == 1 || (itemId == 2 && m.deleteSelectedShown))
    {
        deleteMenuPoints (*roll, itemId == 2 || m.actsOnSelection ? m.points : clicked);
    }
    else if (itemId == m.smoothId())
    {
        // The clicked point's handles choose the direction for all targets: if it has some,
        // smoothing is removed everywhere.
        if (m.clickedNote >= 0)
            smoothPoints (*roll, onSelection, m.clickedHasHandles);
    }
    else if (itemId == m.setPitchId())
    {
        if (roll->commandHooks.openSetPitchModal)
            roll->commandHooks.openSetPitchModal (m.points, {});
    }
    else if (itemId == m.copyPitchId())
    {
        if (m.points.empty())
            return;
        // The source is the first selected point by note id and index, which need not be the
        // clicked one.
        const auto [id, i] = m.points.front();
        if (const auto* note = roll->findCachedNote (id); isValidPoint (note, i))
            roll->pointActions.pitchClipboard = note->nn + note->PP[static_cast<size_t> (i)].p;
    }
    else if (itemId == m.pastePitchId())
    {
        pastePitch (*roll, m.points);
    }
    else if (itemId == m.tunePointsId())
    {
        if (roll->commandHooks.showTunePointsDialog)
            roll->commandHooks.showTunePointsDialog();
    }
    else if (itemId == m.addLfoId())
    {
        if (m.lfoNote >= 0 && roll->commandHooks.openLfoGenerator)
        {
            // Cleared before opening, so ranges left from an earlier use do not accompany the one
            // passed here.
            roll->lfoGen.segmentRanges.clear();
            roll->commandHooks.openLfoGenerator (m.lfoNote, m.lfoFirst, m.lfoLast);
        }
    }
}

void onJoinPointsConfirmed (juce::Component::SafePointer<PianoRollEditor> rollPointer, int modalResult)
{
    if (auto* roll = rollPointer.getComponent())
        onJoinPointsMenuResult (*roll, modalResult);
}

} // namespace tq
