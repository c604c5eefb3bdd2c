// Selection operations on a headless roll: box handles, box drag start, rubber-band
// selection over flat and curved notes, pitch-point insertion, paste, nudge, the EDO
// transpose step, pruning and the curve clipboard helpers.

#include "pianoroll/core/RollFixture.h"

namespace tq::test
{
namespace
{

// Calls the roll's selection operations directly, without mouse or key events, and checks the
// selection, the notes and the undo state they leave. The fixture fixes the view, so tests can
// turn beats and pitches into pixels and aim at exact spots. Notes are added to the sequence, but
// many checks read the roll's cache, so a refresh stands between a change and its check.
// Selections are mostly written straight into the roll's sets. The last test needs no roll and
// covers the free functions for curve boundaries and lane values.
class RollSelectionOpsTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->restoreViewState (0.0f, 50.0f, 4.0f, 5.12f);
    }

    // Without a curve the note keeps an empty point list, which several tests depend on. The cache
    // is refreshed here, so callers can use cached (id) at once.
    int add (int pitch, double start, double length, PitchPointList curve = {})
    {
        const int id = seq.addNote (pitch, start, length);
        if (! curve.empty())
            seq.setNotePitchPoints (id, curve);
        roll->refreshNoteCache();
        return id;
    }

    // Top, bottom of a pitch's row.
    float rowTop (double pitch) const { return roll->pitchToY (pitch); }
};

TEST_F (RollSelectionOpsTest, NoteBoxHandlesOfASingleNote)
{
    const int id = add (60, 2.0, 1.0);
    EXPECT_EQ (roll->hitTestNoteSelectionBox (0.0f, 0.0f), -1);  // nothing selected
    roll->selectedNoteIds = { id };
    const float rh = roll->getRowHeight();
    const float left = roll->beatToX (2.0), right = roll->beatToX (3.0), mid = (left + right) / 2.0f;
    // The box of a flat note is inset by 0.15 of a row at the top and bottom, so it covers the
    // middle 70 % of the row.
    const float top = rowTop (60) + 0.15f * rh, bottom = rowTop (60) + 0.85f * rh, middle = (top + bottom) / 2.0f;
    struct Case { float x, y; int handle; };
    // Handles are numbered clockwise from the top left corner, with -1 for a miss. A handle is hit
    // at 6.0 px from its position but not at 6.5 px. The offset of 5.9 px on both axes still hits
    // the corner although it is about 8.3 px away diagonally, so the reach is a square and not a
    // circle. The middle of the box belongs to no handle.
    const Case cases[] = {
        { left, top, 0 },         { mid, top, 1 },          { right + 5.9f, top - 5.9f, 2 }, { right, middle, 3 },
        { right, bottom, 4 },     { mid, bottom, 5 },       { left, bottom, 6 },             { left - 6.0f, middle, 7 },
        { left - 6.5f, top, -1 }, { mid, middle, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (roll->hitTestNoteSelectionBox (c.x, c.y), c.handle) << c.x << ", " << c.y;

    // On a narrow box the mid-edge target lies inside the corner's reach: the corner wins.
    const int shortNote = add (72, 2.0, 0.125);
    roll->selectedNoteIds = { shortNote };
    const float narrowLeft = roll->beatToX (2.0), narrowRight = roll->beatToX (2.125);
    // Below 12 px in width, the middle of the top edge is less than 6 px from both top corners.
    // The expected 0 shows that the left one wins.
    ASSERT_LT (narrowRight - narrowLeft, 12.0f);
    EXPECT_EQ (roll->hitTestNoteSelectionBox ((narrowLeft + narrowRight) / 2.0f, rowTop (72) + 0.15f * rh), 0);
}

TEST_F (RollSelectionOpsTest, BoxCoversTheCurveAndDragStartsFromIt)
{
    const int id = add (60, 1.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 3.0 }, PitchPoint { 1.0, -2.0 } });
    roll->selectedNoteIds = { id };
    const auto b = roll->getSelectionBounds();
    // Point pitches are relative to the note: 60 + 3 = 63 is the top and 60 - 2 = 58 the bottom.
    EXPECT_DOUBLE_EQ (b.highPitch, 63.0);
    EXPECT_DOUBLE_EQ (b.lowPitch, 58.0);

    const float x = roll->beatToX (3.0), y = roll->pitchToY (61.5);
    // The call returns the pitch under the pointer. The pointer is exactly on the right edge, so
    // the time offset is 0, and the pitch offset is 0 because a side handle has no pitch edge to
    // follow.
    const double pitch = roll->beginSelectionBoxDrag (3, x, y);  // right-middle
    EXPECT_TRUE (roll->boxDrag.active);
    EXPECT_NEAR (pitch, 61.5, 1e-3);
    EXPECT_NEAR (roll->boxDrag.timeGrabOffset, 0.0, 1e-3);
    EXPECT_DOUBLE_EQ (roll->boxDrag.pitchGrabOffset, 0.0);
    // The snapshot holds the three points as they were when the drag began. Starting a drag also
    // makes an undo step available.
    ASSERT_EQ (roll->boxDrag.snapshot.count (id), 1u);
    EXPECT_EQ (roll->boxDrag.snapshot.at (id).points.size(), 3u);
    EXPECT_TRUE (seq.canUndo());

    // Offsets are the edge minus the pointer. The top left corner is at beat 1 and pitch 63, the
    // pointer at beat 0.5 and pitch 64, which gives 0.5 and -1.
    roll->beginSelectionBoxDrag (0, roll->beatToX (0.5), roll->pitchToY (64.0));
    EXPECT_NEAR (roll->boxDrag.timeGrabOffset, 0.5, 1e-3);
    EXPECT_NEAR (roll->boxDrag.pitchGrabOffset, -1.0, 1e-3);
}

TEST_F (RollSelectionOpsTest, PointBoxIsOfferedForTwoPointsOnlyByBoxOrPointTool)
{
    const int id = add (60, 0.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.25, 2.0 }, PitchPoint { 1.0, 0.0 } });
    // The two points span beats 0 to 1 and pitches 60 to 62. The target below lies 9 px outside
    // that corner, where the padded box has its handle.
    roll->selectedPoints = { { id, 0 }, { id, 1 } };
    const float left = roll->beatToX (0.0) - 9.0f;
    const float top = roll->rowCentreY (62.0f) - 9.0f;
    EXPECT_EQ (roll->hitTestPointSelectionBox (left, top), -1);  // Pencil, two points
    roll->pointBoxRequested = true;
    EXPECT_EQ (roll->hitTestPointSelectionBox (left, top), 0);
    roll->pointBoxRequested = false;
    roll->setTool (kToolPoint);
    EXPECT_EQ (roll->hitTestPointSelectionBox (left, top), 0);
    // One selected segment is enough to withdraw the box for two points, even with the Point tool.
    roll->selectedSegments = { { id, 0 } };
    EXPECT_EQ (roll->hitTestPointSelectionBox (left, top), -1);
    roll->selectedPoints.insert ({ id, 2 });  // three points: always offered
    const float right = roll->beatToX (4.0) + 9.0f, bottom = roll->rowCentreY (60.0f) + 9.0f;
    // With the third point the box reaches beat 4. Its inside answers 8, next to the handles 0 to
    // 7, whereas the note box answers -1 there.
    EXPECT_EQ (roll->hitTestPointSelectionBox ((left + right) / 2.0f, (top + bottom) / 2.0f), 8);
    roll->setTool (kToolSelect);
    EXPECT_EQ (roll->hitTestPointSelectionBox (left, top), -1);
}

TEST_F (RollSelectionOpsTest, RubberBandFollowsCurvesAndIgnoresTouchesAndGhosts)
{
    // The curve climbs evenly from pitch 60 to 66 at beat 2, so the end of the note is drawn far
    // from its own row.
    const int curved = add (60, 0.0, 2.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 6.0 } });
    const int flat = add (50, 0.0, 2.0);
    const int ghost = add (52, 0.0, 2.0);
    seq.setNoteGhostById (ghost, true);
    roll->refreshNoteCache();
    const float rh = roll->getRowHeight();

    // Around the end of the curve, six rows above the note's own row.
    const float endX = roll->beatToX (2.0);
    // The last argument chooses between replacing the selection (false) and adding to it (true).
    roll->selectNotesInRect (endX - 20.0f, rowTop (66) - 2.0f, endX + 5.0f, rowTop (66) + rh, false);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { curved }));
    EXPECT_EQ (roll->focusedNoteId, curved);

    // On the curved note's own row at its end: the curve is far above.
    roll->selectNotesInRect (endX - 20.0f, rowTop (60), endX + 5.0f, rowTop (60) + rh, false);
    // Replacing with an empty result clears the focus as well as the selection.
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_EQ (roll->focusedNoteId, -1);

    // A box touching the flat note's body within 2 px misses it; a deeper one hits.
    const float bodyTop = rowTop (50), x = roll->beatToX (1.0);
    // The box reaches 1.5 px into the row here and 3 px in the next call, on either side of the 2
    // px limit.
    roll->selectNotesInRect (x, bodyTop - 30.0f, x + 10.0f, bodyTop + 1.5f, false);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    roll->selectNotesInRect (x, bodyTop - 30.0f, x + 10.0f, bodyTop + 3.0f, false);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { flat }));

    // The ghost note's row selects nothing; adding keeps what was selected.
    roll->selectedPoints = { { curved, 0 } };
    roll->selectNotesInRect (x, rowTop (52), x + 10.0f, rowTop (52) + rh, true);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { flat }));
    EXPECT_EQ (roll->selectedPoints.size(), 1u);

    // A span that ends where the notes start selects none of them.
    roll->selectNotesInRect (roll->beatToX (-1.0), 0.0f, roll->beatToX (0.0), roll->getHeightF(), false);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
}

TEST_F (RollSelectionOpsTest, PointInsertionIntoAnEmptyCurveAndReindexing)
{
    const int id = add (60, 0.0, 1.0);
    // The empty curve gains end points around the new one: the start at pitch 0 and the end at the
    // inserted pitch, 2.0.
    roll->addPitchPointToNote (id, 0.5, 2.0);
    roll->refreshNoteCache();
    const auto pts = cached (id).PP;
    ASSERT_EQ (pts.size(), 3u);
    EXPECT_DOUBLE_EQ (pts[0].t, 0.0);
    EXPECT_DOUBLE_EQ (pts[0].p, 0.0);
    EXPECT_DOUBLE_EQ (pts[1].t, 0.5);
    EXPECT_DOUBLE_EQ (pts[1].p, 2.0);
    EXPECT_DOUBLE_EQ (pts[2].t, 1.0);
    EXPECT_DOUBLE_EQ (pts[2].p, 2.0);
    EXPECT_EQ (pts[2].org, 1);
    EXPECT_EQ (pts[0].org, 0);

    // Ends of an empty curve are added only away from them.
    const int atStart = add (62, 0.0, 1.0);
    // 0.005 is so close to the start that no separate point is made there, which leaves the new
    // point and the one at the end.
    roll->addPitchPointToNote (atStart, 0.005, 1.0);
    roll->refreshNoteCache();
    EXPECT_EQ (cached (atStart).PP.size(), 2u);

    // A point at an existing time goes before it; anchors at or after it move up.
    NoteLfo lfo;
    lfo.ai0 = 1;
    lfo.ai1 = 2;
    // Writes into the stored note directly, without an undo step, so the canUndo check below still
    // holds.
    auto* n = seq.findNote (id);
    n->LFO.push_back (lfo);
    roll->addPitchPointToNote (id, 0.5, -1.0);
    roll->refreshNoteCache();
    const auto after = cached (id);
    ASSERT_EQ (after.PP.size(), 4u);
    EXPECT_DOUBLE_EQ (after.PP[1].p, -1.0);
    EXPECT_DOUBLE_EQ (after.PP[2].p, 2.0);
    ASSERT_EQ (after.LFO.size(), 1u);
    // The new point takes index 1 and pushes the old points 1 and 2 to 2 and 3. The anchors go up
    // with them and so keep naming the same points.
    EXPECT_EQ (after.LFO[0].ai0, 2);
    EXPECT_EQ (after.LFO[0].ai1, 3);
    EXPECT_FALSE (seq.canUndo());  // the callers push the undo step

    roll->addPitchPointToNote (9999, 0.5, 1.0);  // no note: nothing happens
}

TEST_F (RollSelectionOpsTest, LinkedPastesJoinTheSourcesGroup)
{
    const int source = add (60, 1.0, 1.0);
    roll->clipboardNotes = { cached (source) };
    // With a start of 0 the pasted note begins exactly at the paste position, at beat 4 and then
    // at beat 8.
    roll->clipboardNotes[0].start = 0.0;  // relative to the copy origin
    roll->ruler.pastePosition = 4.0;
    roll->pasteNotes (true);
    roll->ruler.pastePosition = 8.0;
    roll->pasteNotes (true);
    roll->refreshNoteCache();
    // Read after the pastes, because a linked paste puts the source into the group as well.
    const int group = cached (source).sgrp;
    EXPECT_GT (group, 0);
    std::vector<double> starts;
    for (const auto& n : roll->noteCache)
    {
        EXPECT_EQ (n.sgrp, group) << n.id;
        starts.push_back (n.start);
    }
    EXPECT_EQ (starts, (std::vector<double> { 1.0, 4.0, 8.0 }));
    // Each paste selects what it pasted and drops the earlier selection, so one note is selected
    // and focused.
    EXPECT_EQ (roll->selectedNoteIds.size(), 1u);
    EXPECT_EQ (roll->focusedNoteId, *roll->selectedNoteIds.begin());

    roll->pasteNotes (false);
    EXPECT_EQ (cached (roll->focusedNoteId).sgrp, 0);
    // The clipboard holds its own copy, so pasting still works. The earlier pastes are still in
    // the group, but without the source the new note does not join it.
    seq.removeNoteById (source);
    roll->pasteNotes (true);  // the source is gone: no group
    roll->refreshNoteCache();
    EXPECT_EQ (cached (roll->focusedNoteId).sgrp, 0);

    const auto count = seq.getNumNotes();
    seq.undo();
    EXPECT_EQ (seq.getNumNotes(), count - 1);  // one paste, one undo step
}

TEST_F (RollSelectionOpsTest, NudgingNotesRefusesMovesBeforeBarOne)
{
    const int a = add (60, 0.05, 1.0);
    const int b = add (62, 2.0, 1.0);
    // Only b is selected and a only has the focus, yet both take part in the move.
    roll->selectedNoteIds = { b };
    roll->focusedNoteId = a;
    // The focused note would land at 0.05 - 0.125 = -0.075, so the whole move is refused: b stays
    // too, and no undo step is pushed.
    EXPECT_FALSE (roll->moveSelectionInTime (-0.125));
    EXPECT_FALSE (seq.canUndo());
    // A shift this small counts as no movement.
    EXPECT_FALSE (roll->moveSelectionInTime (1.0e-10));
    EXPECT_TRUE (roll->moveSelectionInTime (1.0));
    roll->refreshNoteCache();
    EXPECT_DOUBLE_EQ (cached (a).start, 1.05);
    EXPECT_DOUBLE_EQ (cached (b).start, 3.0);
    EXPECT_DOUBLE_EQ (cached (b).len, 1.0);
    seq.undo();
    roll->refreshNoteCache();
    EXPECT_DOUBLE_EQ (cached (b).start, 2.0);

    // With neither a selection nor a focused note there is nothing to move, and the call reports
    // false.
    roll->selectedNoteIds.clear();
    roll->focusedNoteId = -1;
    EXPECT_FALSE (roll->moveSelectionInTime (1.0));
}

TEST_F (RollSelectionOpsTest, NudgingPointsMovesTheNotesEnds)
{
    const PitchPointList curve { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 1.0 }, PitchPoint { 1.0, 0.0 } };
    struct Case
    {
        const char* name;
        std::vector<int> points;
        double delta;
        double start, length;
        // Expected point times run from 0 to 1 within the note as it is after the move.
        std::vector<double> times;
    };
    // The note runs from beat 1 to 3 with its middle point at beat 2. When one end moves, the
    // middle point keeps its beat and its relative time is worked out anew: with the start at 1.5
    // and a length of 1.5 it is 0.5 / 1.5 = 1/3. When both ends move, it travels with the note and
    // stays at 0.5. In the 1/64 case the middle point would fall past the end, so its time is
    // limited to 1.0.
    const Case cases[] = {
        { "first and last move the note", { 0, 2 }, 0.5, 1.5, 2.0, { 0.0, 0.5, 1.0 } },
        { "first left clamps at zero", { 0 }, -4.0, 0.0, 3.0, { 0.0, 2.0 / 3.0, 1.0 } },
        { "first right shortens", { 0 }, 0.5, 1.5, 1.5, { 0.0, 1.0 / 3.0, 1.0 } },
        { "last far left leaves 1/64", { 2 }, -5.0, 1.0, 1.0 / 64.0, { 0.0, 1.0, 1.0 } },
        { "last right lengthens", { 2 }, 2.0, 1.0, 4.0, { 0.0, 0.25, 1.0 } },
        { "middle point only", { 1 }, 0.5, 1.0, 2.0, { 0.0, 0.75, 1.0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        seq.clear();
        const int id = add (60, 1.0, 2.0, curve);
        // Point selections are pairs of note id and index, so those of the previous case must go
        // before new ones are added.
        roll->selectedPoints.clear();
        for (const int i : c.points)
            roll->selectedPoints.insert ({ id, i });
        EXPECT_TRUE (roll->moveSelectionInTime (c.delta));
        roll->refreshNoteCache();
        const auto n = cached (id);
        EXPECT_NEAR (n.start, c.start, 1e-9);
        EXPECT_NEAR (n.len, c.length, 1e-9);
        ASSERT_EQ (n.PP.size(), c.times.size());
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_NEAR (n.PP[i].t, c.times[i], 1e-6) << i;
    }

    // A selected segment moves both its points.
    seq.clear();
    const int id = add (60, 0.0, 4.0, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.25, 1.0 }, PitchPoint { 0.5, 1.0 },
                                        PitchPoint { 1.0, 0.0 } });
    roll->selectedPoints.clear();
    // Segment 1 joins points 1 and 2. A shift of 0.125 beat in a note of four beats is 0.03125 of
    // its length, so 0.25 becomes 0.28125 and 0.5 becomes 0.53125.
    roll->selectedSegments = { { id, 1 } };
    std::vector<int> reanchored;
    // The hook refers to a local vector and is cleared right after the move. The check below
    // expects one call for the note, although two of its points moved.
    roll->inputHooks.reanchorLfoSegments = [&reanchored] (int noteId) { reanchored.push_back (noteId); };
    EXPECT_TRUE (roll->moveSelectionInTime (0.125));
    roll->inputHooks.reanchorLfoSegments = nullptr;
    roll->refreshNoteCache();
    EXPECT_NEAR (cached (id).PP[1].t, 0.28125, 1e-9);
    EXPECT_NEAR (cached (id).PP[2].t, 0.53125, 1e-9);
    EXPECT_EQ (reanchored, (std::vector<int> { id }));
}

TEST_F (RollSelectionOpsTest, TransposeStepsInTwelveAndOtherDivisions)
{
    NoteData n;
    n.nn = 60;
    // Together with nn this makes 60.3 the starting pitch of the sums below.
    n.mp = 0.3;
    struct Case { int divisions, steps, note; double fine; };
    // With 24 divisions a step is 0.5: 60.3 + 0.5 = 60.8 snaps to 61.0, and 60.3 - 0.5 = 59.8 to
    // 60.0. Going up 200 steps stops at 127. A division count of 0 behaves like 12, where whole
    // semitones are added to the note number and the fine offset ends at 0.
    const Case cases[] = {
        { 12, 1, 61, 0.0 },  { 0, -2, 58, 0.0 },     { 12, 80, 140, 0.0 },  // not clamped in 12-TET
        { 24, 1, 61, 0.0 },  { 24, -1, 60, 0.0 },   { 19, 1, 61, 0.0 },
        { 24, 200, 127, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.divisions) + " " + juce::String (c.steps));
        roll->edoDivisions = c.divisions;
        const auto r = roll->transposeNotePitch (n, c.steps);
        EXPECT_EQ (r.noteNumber, c.note);
        // 19-EDO: 60.3 + 12/19 = 60.93 snaps to the step 60 + 12/19 = 60.63
        const double fine = c.divisions == 19 ? 12.0 / 19.0 - 1.0 : c.fine;
        // The note number is the nearest whole pitch, 61, so the fine offset is negative: 60.63 -
        // 61 is about -0.37.
        EXPECT_NEAR (r.fineOffset, fine, 1e-9);
    }
    roll->edoDivisions = 12;
}

TEST_F (RollSelectionOpsTest, PruningDropsIdsThatAreGone)
{
    const int a = add (60, 0.0, 1.0);
    const int b = add (62, 0.0, 1.0);
    const int c = add (64, 0.0, 1.0);
    // The id 77 belongs to no note, and a is removed below, so the set holds two kinds of stale
    // id.
    roll->selectedNoteIds = { a, b, c, 77 };
    roll->focusedNoteId = a;
    // Note b survives, but it has no pitch points. Its point 0 is therefore stale, and the
    // requested point box goes with it.
    roll->selectedPoints = { { b, 0 } };
    roll->pointBoxRequested = true;
    bool lanes = false;
    // Records that pruning also asks the lanes to drop their selections. The lambda refers to a
    // local, so the hook is cleared after the call.
    roll->inputHooks.pruneLaneSelections = [&lanes] { lanes = true; };
    seq.removeNoteById (a);
    roll->refreshNoteCache();
    roll->pruneStaleSelection();
    roll->inputHooks.pruneLaneSelections = nullptr;
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { b, c }));
    // The focused note is gone, so the focus passes to a note that is still selected.
    EXPECT_EQ (roll->focusedNoteId, b);
    EXPECT_TRUE (roll->selectedPoints.empty());
    EXPECT_FALSE (roll->pointBoxRequested);
    EXPECT_TRUE (lanes);
    EXPECT_FALSE (roll->hasActivePointSelection());
}

TEST (RollCurveClipboard, BoundaryPointsAndLaneValues)
{
    PitchPoint handled { 0.5, 2.0, -0.1, 0.0, 0.2, 0.0 };
    const PitchPointList points { PitchPoint { 0.0, 0.0 }, handled, PitchPoint { 1.0, 0.0 } };
    // A boundary within 5e-7 of a point takes over that point. Its time becomes the third
    // argument, and the horizontal handle parts are multiplied by the fourth: -0.1 becomes -0.2
    // and 0.2 becomes 0.4.
    const auto copy = curvePointAtBoundary (points, 0.5 + 5e-7, 0.0, 2.0);
    EXPECT_DOUBLE_EQ (copy.t, 0.0);
    EXPECT_DOUBLE_EQ (copy.p, 2.0);
    EXPECT_DOUBLE_EQ (copy.hix, -0.2);
    EXPECT_DOUBLE_EQ (copy.hox, 0.4);
    // No point lies at 0.25, so one is made by interpolation: a quarter of the way from 0 to 4 is
    // 1.0. It has no handles.
    const auto made = curvePointAtBoundary ({ PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 4.0 } }, 0.25, 1.0, 2.0);
    EXPECT_DOUBLE_EQ (made.t, 1.0);
    EXPECT_NEAR (made.p, 1.0, 1e-9);
    EXPECT_FALSE (made.hasHandles());

    const CCPointList lane { CCPoint { 0.2, 0.4 }, CCPoint { 0.6, 0.8 }, CCPoint { 0.6, 0.1 }, CCPoint { 1.0, 0.3 } };
    struct Case { double t, v; };
    // Before the first point and after the last one, the nearest value holds. At 0.4 the result is
    // halfway between 0.4 and 0.8. At 0.6, where two points share a time, the first one counts,
    // but from there on the line starts at the second: halfway from 0.1 to 0.3 is 0.2.
    for (const Case c : { Case { 0.0, 0.4 }, Case { 0.4, 0.6 }, Case { 0.6, 0.8 }, Case { 0.8, 0.2 }, Case { 2.0, 0.3 } })
        EXPECT_NEAR (interpolateLaneValue (lane, c.t), c.v, 1e-9) << c.t;
    // A lane without points gives the middle value, 0.5.
    EXPECT_DOUBLE_EQ (interpolateLaneValue ({}, 0.3), 0.5);
}

} // namespace
} // namespace tq::test
