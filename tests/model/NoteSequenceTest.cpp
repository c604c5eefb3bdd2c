/*
 * Checks the basic editing rules of a note sequence: adding and replacing notes, undo history,
 * time scaling, controller lanes, nested updates and splitting chopped notes. The tests edit the
 * live lists and read them back, and use the note and lane revision counters to see whether an
 * edit was published. Undo entries are pushed before the edit they should reverse. Note changes
 * inside a beginUpdate and endUpdate bracket wait for the outermost end, while added lanes publish
 * at once. Ids only move forward, so selections or references made before an undo cannot end up on
 * a newer note.
 */
#include "model/NoteSequence.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq
{
namespace
{

CCPoint lanePoint(double t, double v)
{
    CCPoint p;
    p.t = t;
    p.v = v;
    return p;
}

std::vector<int> idsOf(const NoteList& notes)
{
    std::vector<int> ids;
    for (const auto& n : notes)
        ids.push_back(n.id);
    return ids;
}

TEST(NoteSequence, AddNoteAppendsWithFreshIdAndDefaultExpression)
{
    NoteSequence seq;
    const int a = seq.addNote(64, 1.5, 0.25);
    const int b = seq.addNote(-3, 2.0, -1.0);  // pitch and length are taken unchanged

    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Outside an update bracket, each of the two adds publishes once.
    EXPECT_EQ(seq.getRevision(), 2);

    const auto notes = seq.getNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].nn, 64);
    EXPECT_EQ(notes[0].start, 1.5);
    EXPECT_EQ(notes[0].len, 0.25);
    EXPECT_EQ(notes[1].nn, -3);
    EXPECT_EQ(notes[1].len, -1.0);
    // A default expression list has two points, at the start and end of the note: pressure rests
    // at 1.0, slide and pan at the middle value 0.5.
    ASSERT_EQ(notes[0].PressP.size(), 2u);
    EXPECT_EQ(notes[0].PressP[0].v, 1.0);
    EXPECT_EQ(notes[0].PressP[1].t, 1.0);
    ASSERT_EQ(notes[0].SlideP.size(), 2u);
    EXPECT_EQ(notes[0].SlideP[0].v, 0.5);
    ASSERT_EQ(notes[0].PanP.size(), 2u);
    EXPECT_EQ(notes[0].PanP[1].v, 0.5);
}

TEST(NoteSequence, AddNoteCopyFillsOnlyEmptyExpressionLists)
{
    NoteSequence seq;
    NoteData n;
    // The incoming id is ignored; the sequence assigns its own, so a copied note cannot clash with
    // an existing one.
    n.id = 77;
    n.PressP = { lanePoint(0.3, 0.2) };
    const int id = seq.addNoteCopy(n);

    EXPECT_EQ(id, 1);
    const auto notes = seq.getNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, 1);
    ASSERT_EQ(notes[0].PressP.size(), 1u);
    EXPECT_EQ(notes[0].PressP[0].v, 0.2);
    EXPECT_EQ(notes[0].SlideP.size(), 2u);
    EXPECT_EQ(notes[0].PanP.size(), 2u);
}

TEST(NoteSequence, SetNotesGivesFreshIdsWhileKeepingIdsRaisesCounters)
{
    // The larger id comes first, so a counter derived from the last note instead of the highest id
    // would give 13, not 41.
    NoteList given(2);
    given[0].id = 40;
    given[0].sgrp = 9;
    given[1].id = 12;

    NoteSequence fresh;
    fresh.addNote(60, 0, 1);
    // Id 1 is already used up by the replaced note, so the new ones become 2 and 3. Group ids are
    // kept: group 9 makes the next group id 10.
    fresh.setNotes(given);
    EXPECT_EQ(idsOf(fresh.getNotes()), (std::vector<int> { 2, 3 }));
    EXPECT_EQ(fresh.getNextNoteId(), 4);
    EXPECT_EQ(fresh.getNextGroupId(), 10);
    EXPECT_TRUE(fresh.getNotes()[1].PressP.empty());  // expression lists unchanged

    NoteSequence kept;
    kept.setNotesKeepingIds(given);
    EXPECT_EQ(idsOf(kept.getNotes()), (std::vector<int> { 40, 12 }));
    EXPECT_EQ(kept.getNextNoteId(), 41);
    EXPECT_EQ(kept.getNextGroupId(), 10);
    // Adding a note after the install confirms that the raised counter is really used and does not
    // collide with id 40.
    EXPECT_EQ(kept.addNote(60, 0, 1), 41);
}

TEST(NoteSequence, SetNoteVelocityClampsAndIgnoresUnknownIds)
{
    struct Case
    {
        int given, stored;
    };
    // Stored velocities stay within 1 to 127. A request for 0 becomes 1, and values above the
    // range stop at 127.
    for (const auto c : { Case { 0, 1 }, Case { -5, 1 }, Case { 64, 64 }, Case { 128, 127 }, Case { 1000, 127 } })
    {
        NoteSequence seq;
        const int id = seq.addNote(60, 0, 1);
        seq.setNoteVelocity(id, c.given);
        EXPECT_EQ(seq.getNotes()[0].vel, c.stored) << c.given;
    }

    NoteSequence seq;
    seq.addNote(60, 0, 1);
    // An unknown id must not publish, and the one existing note keeps its default velocity of 100.
    const auto rev = seq.getRevision();
    seq.setNoteVelocity(99, 10);
    EXPECT_EQ(seq.getRevision(), rev);
    EXPECT_EQ(seq.getNotes()[0].vel, 100);
    EXPECT_EQ(seq.findNote(99), nullptr);
}

TEST(NoteSequence, SetNotePitchPointsSortsByTime)
{
    NoteSequence seq;
    const int id = seq.addNote(60, 0, 1);
    PitchPointList pts(3);
    pts[0].t = 0.8;
    pts[1].t = 0.1;
    pts[2].t = 0.5;
    seq.setNotePitchPoints(id, pts);
    // Copies the point list out, so it does not depend on how long the result of getNotes lives.
    const auto pp = seq.getNotes()[0].PP;
    ASSERT_EQ(pp.size(), 3u);
    EXPECT_EQ(pp[0].t, 0.1);
    EXPECT_EQ(pp[1].t, 0.5);
    EXPECT_EQ(pp[2].t, 0.8);
}

TEST(NoteSequence, SoloCountAndFindNote)
{
    NoteSequence seq;
    NoteData n;
    n.solo = true;
    seq.addNoteCopy(n);
    // The same source note can be added twice because each copy gets its own id.
    seq.addNoteCopy(n);
    const int plain = seq.addNote(60, 0, 1);
    EXPECT_EQ(seq.countSoloNotes(), 2);
    EXPECT_EQ(seq.getNumNotes(), 3);
    ASSERT_NE(seq.findNote(plain), nullptr);
    EXPECT_EQ(seq.findNote(plain)->id, plain);
    seq.clear();
    EXPECT_EQ(seq.getNumNotes(), 0);
}

// ---- Undo and redo ----

TEST(NoteSequence, UndoWithEmptyHistoryDoesNothing)
{
    NoteSequence seq;
    seq.addNote(60, 0, 1);
    const auto rev = seq.getRevision();
    const auto ccRev = seq.getCCRevision();
    seq.undo();
    seq.redo();
    EXPECT_EQ(seq.getRevision(), rev);
    EXPECT_EQ(seq.getCCRevision(), ccRev);
    EXPECT_EQ(seq.getNumNotes(), 1);
}

TEST(NoteSequence, HistoryKeepsTheNewestHundredEntries)
{
    NoteSequence seq;
    // One more round than the history can hold. Entry i is taken before its add and therefore
    // contains i notes.
    for (int i = 0; i < 101; ++i)
    {
        seq.pushUndo();
        seq.addNote(60 + i % 10, i, 1);
    }

    int undos = 0;
    // Counts by asking canUndo, so the loop measures the real depth of the history instead of
    // assuming it.
    while (seq.canUndo())
    {
        seq.undo();
        ++undos;
    }
    EXPECT_EQ(undos, 100);
    // The oldest entry (the empty sequence) fell out, so one note remains.
    EXPECT_EQ(seq.getNumNotes(), 1);

    int redos = 0;
    while (seq.canRedo())
    {
        seq.redo();
        ++redos;
    }
    EXPECT_EQ(redos, 100);
    // Redo has to return to the state before the first undo, which no pushUndo recorded; undo must
    // save it on the way back.
    EXPECT_EQ(seq.getNumNotes(), 101);
}

TEST(NoteSequence, PushUndoAfterUndoClearsRedo)
{
    NoteSequence seq;
    // The entry stores the contents as they are now, so it has to be pushed before the edit.
    seq.pushUndo();
    seq.addNote(60, 0, 1);
    seq.undo();
    ASSERT_TRUE(seq.canRedo());
    // A new entry starts a different line of edits, so the steps that could be redone no longer
    // apply.
    seq.pushUndo();
    EXPECT_FALSE(seq.canRedo());
    EXPECT_TRUE(seq.canUndo());
}

TEST(NoteSequence, UndoRedoRestoresContentsAndNeverReusesIds)
{
    NoteSequence seq;
    const int first = seq.addNote(60, 0, 1);
    const int lane = seq.addCCLane(7, "Volume");
    // These groove values belong to the entry as well; different ones are set later so that
    // restoring them is visible.
    seq.setGrooveValues({ 0.3f, 0.1f, 3, true });

    seq.pushUndo();
    const int second = seq.addNote(62, 1, 1);
    seq.setCCLanePoints(lane, { lanePoint(0, 0.2), lanePoint(4, 0.9) });
    seq.addCCLane(1, "Mod");
    seq.setGrooveValues({ 0.0f, 0.0f, 4, false });

    const auto ccRev = seq.getCCRevision();
    const auto rev = seq.getRevision();
    seq.undo();
    EXPECT_EQ(seq.getRevision(), rev + 1);
    // One undo publishes notes once and lanes once, even though several edits are reversed.
    EXPECT_EQ(seq.getCCRevision(), ccRev + 1);
    EXPECT_EQ(idsOf(seq.getNotes()), (std::vector<int> { first }));
    auto lanes = seq.getCCLanes();
    ASSERT_EQ(lanes.size(), 1u);
    EXPECT_TRUE(lanes[0].points.empty());
    auto g = seq.getGrooveValues();
    EXPECT_EQ(g.swing, 0.3f);
    EXPECT_EQ(g.tighten, 0.1f);
    EXPECT_EQ(g.division, 3);
    EXPECT_TRUE(g.active);

    // Ids handed out after the entry are not handed out again.
    const int third = seq.addNote(64, 2, 1);
    EXPECT_GT(third, second);
    // Lane ids 1 and 2 were both handed out. Undo removed lane 2, but its id is not given to the
    // new lane.
    EXPECT_EQ(seq.addCCLane(2, "Breath"), 3);

    // A second sequence tests the way forward: redo must bring back the second note with its old
    // id 2, and the next note then gets 3.
    NoteSequence again;
    again.addNote(60, 0, 1);
    again.pushUndo();
    again.addNote(62, 1, 1);
    again.setGrooveValues({ 0.5f, 0.0f, 2, true });
    again.undo();
    again.redo();
    EXPECT_EQ(idsOf(again.getNotes()), (std::vector<int> { 1, 2 }));
    g = again.getGrooveValues();
    EXPECT_EQ(g.swing, 0.5f);
    EXPECT_EQ(g.division, 2);
    EXPECT_EQ(again.addNote(65, 0, 1), 3);
}

// ---- Time scaling ----

TEST(NoteSequence, ScaleTimeMapsNotesAndLanes)
{
    NoteSequence seq;
    // Halving gives a length of 0.01, which is below the shortest allowed length of 1/64, so the
    // floor applies to this note.
    seq.addNote(60, 4.0, 0.02);
    seq.addNote(60, 0.0, 4.0);
    NoteData withOrigin;
    withOrigin.start = 6.0;
    withOrigin.len = 2.0;
    withOrigin.curveOrigin = 6.5;
    withOrigin.PP.resize(1);
    withOrigin.PP[0].t = 0.25;  // fractions inside a note stay
    seq.addNoteCopy(withOrigin);

    CCAutomationLane lane;
    lane.id = 5;
    // This point is used in the lane and again inside the region, so both places must scale its
    // time and its handles.
    CCPoint p = lanePoint(6.0, 0.5);
    p.hix = -0.4;
    p.hox = 0.8;
    lane.points = { lanePoint(0.0, 0.1), p };
    CCLaneLfo region;
    region.t0 = 2.0;
    region.t1 = 10.0;
    region.CGP = { p };
    lane.lfos = { region };
    seq.setCCLanes({ lane });

    const auto ccRev = seq.getCCRevision();
    const auto rev = seq.getRevision();
    // Positions map to origin + (t - origin) * factor: beat 6 becomes 2 + 4 * 0.5 = 4, and beat 0
    // becomes 1. Lengths and the handle offsets hix and hox are only multiplied, so -0.4 becomes
    // -0.2.
    seq.scaleTime(2.0, 0.5);
    EXPECT_EQ(seq.getRevision(), rev + 1);
    EXPECT_EQ(seq.getCCRevision(), ccRev + 1);

    const auto notes = seq.getNotes();
    EXPECT_DOUBLE_EQ(notes[0].start, 3.0);
    EXPECT_EQ(notes[0].len, 1.0 / 64.0);
    EXPECT_DOUBLE_EQ(notes[1].start, 1.0);
    EXPECT_DOUBLE_EQ(notes[1].len, 2.0);
    EXPECT_DOUBLE_EQ(notes[2].start, 4.0);
    // The curve origin is a position in beats like the start, so 6.5 maps to 2 + 4.5 * 0.5 = 4.25.
    EXPECT_DOUBLE_EQ(notes[2].curveOrigin, 4.25);
    EXPECT_EQ(notes[2].PP[0].t, 0.25);

    const auto lanes = seq.getCCLanes();
    EXPECT_DOUBLE_EQ(lanes[0].points[0].t, 1.0);
    EXPECT_DOUBLE_EQ(lanes[0].points[1].t, 4.0);
    EXPECT_DOUBLE_EQ(lanes[0].points[1].hix, -0.2);
    EXPECT_DOUBLE_EQ(lanes[0].points[1].hox, 0.4);
    EXPECT_DOUBLE_EQ(lanes[0].lfos[0].t0, 2.0);
    EXPECT_DOUBLE_EQ(lanes[0].lfos[0].t1, 6.0);
    EXPECT_DOUBLE_EQ(lanes[0].lfos[0].CGP[0].t, 4.0);
    EXPECT_DOUBLE_EQ(lanes[0].lfos[0].CGP[0].hox, 0.4);

    // Stretching away from a later origin clamps starts at 0.
    seq.scaleTime(10.0, 4.0);
    // The second note starts at 1 after the first scaling, so this one would put it at 4 - 3 * 10
    // = -26.
    EXPECT_DOUBLE_EQ(seq.getNotes()[1].start, 0.0);
}

TEST(NoteSequence, ScaleTimeIgnoresNeutralAndInvalidFactors)
{
    // The second value differs from 1 by so little that it counts as neutral. Zero and negative
    // factors are refused, since they would collapse or reverse time.
    for (const double factor : { 1.0, 1.0000000000001, 0.0, -2.0 })
    {
        NoteSequence seq;
        seq.addNote(60, 4.0, 1.0);
        seq.addCCLane(7, "Volume");
        const auto rev = seq.getRevision();
        const auto ccRev = seq.getCCRevision();
        seq.scaleTime(2.0, factor);
        EXPECT_EQ(seq.getRevision(), rev) << factor;
        EXPECT_EQ(seq.getCCRevision(), ccRev) << factor;
        EXPECT_EQ(seq.getNotes()[0].start, 4.0) << factor;
    }

    NoteSequence noLanes;
    noLanes.addNote(60, 4.0, 1.0);
    const auto ccRev = noLanes.getCCRevision();
    noLanes.scaleTime(0.0, 2.0);
    EXPECT_EQ(noLanes.getCCRevision(), ccRev);  // lanes are published only when there are any
}

// ---- Controller lanes ----

TEST(NoteSequence, AddCCLaneTakesPaletteColourByLaneCount)
{
    NoteSequence seq;
    EXPECT_EQ(seq.addCCLane(7, "Volume"), 1);
    seq.addCCLane(1, "Mod");
    seq.addCCLane(11, "Expression");
    // Taken just before the fourth lane is added, to show that one added lane is one publish.
    const auto ccRev = seq.getCCRevision();
    EXPECT_EQ(seq.addCCLane(74, "Cutoff"), 4);
    EXPECT_EQ(seq.getCCRevision(), ccRev + 1);
    seq.addCCLane(-1, "Bend", 1);

    const auto lanes = seq.getCCLanes();
    ASSERT_EQ(lanes.size(), 5u);
    EXPECT_EQ(lanes[0].color, 0xff22c55eu);
    // The palette is indexed by the number of lanes already there, so the fourth lane takes entry
    // 3, whatever its controller number.
    EXPECT_EQ(lanes[3].color, 0xffec4899u);
    EXPECT_EQ(lanes[3].cc, 74);
    EXPECT_EQ(lanes[3].name, "Cutoff");
    EXPECT_EQ(lanes[3].ch, 1);
    EXPECT_EQ(lanes[3].defVal, 0.5);
    EXPECT_EQ(lanes[4].color, 0xfff59e0bu);
}

TEST(NoteSequence, SetCCLanesRaisesLaneCounter)
{
    NoteSequence seq;
    // As with notes, the higher id comes first, so the counter must come from the maximum, 9, and
    // not from the last lane.
    CCAutomationLane a, b;
    a.id = 9;
    b.id = 4;
    seq.setCCLanes({ a, b });
    EXPECT_EQ(seq.getNextLaneId(), 10);
    EXPECT_EQ(seq.addCCLane(7, "Volume"), 10);
}

TEST(NoteSequence, SetCCLanePointsRebindsOrRemovesRegions)
{
    NoteSequence seq;
    const int id = seq.addCCLane(7, "Volume");
    CCAutomationLane* lane = seq.getCCLaneForEdit(id);
    ASSERT_NE(lane, nullptr);
    // The lane is filled through the edit pointer so that points and regions can be set up
    // together.
    lane->points = { lanePoint(0, 0), lanePoint(1, 0), lanePoint(2, 0), lanePoint(3, 0) };
    // ai0 and ai1 are indexes into the lane's points. The different cy values only serve to tell
    // which region survives.
    CCLaneLfo keeps, losesEnd, unanchored;
    keeps.ai0 = 1;
    keeps.ai1 = 2;
    keeps.cy = 1.0;
    losesEnd.ai0 = 2;
    losesEnd.ai1 = 3;
    losesEnd.cy = 2.0;
    lane->lfos = { keeps, losesEnd, unanchored };

    const auto ccRev = seq.getCCRevision();
    // Regions are matched by the time of their old anchor points. Time 2 still finds 2.0000005
    // within the tolerance, so the first region stays; time 3 has no match, so the second is
    // removed. The third has no anchors to match and goes too.
    seq.setCCLanePoints(id, { lanePoint(-1, 0), lanePoint(1, 0), lanePoint(2.0000005, 0), lanePoint(4, 0) });
    EXPECT_EQ(seq.getCCRevision(), ccRev + 1);

    const auto lanes = seq.getCCLanes();
    ASSERT_EQ(lanes[0].points.size(), 4u);
    // A point before beat 0 is stored unchanged.
    EXPECT_EQ(lanes[0].points[0].t, -1.0);
    ASSERT_EQ(lanes[0].lfos.size(), 1u);
    EXPECT_EQ(lanes[0].lfos[0].cy, 1.0);
    EXPECT_EQ(lanes[0].lfos[0].ai0, 1);
    EXPECT_EQ(lanes[0].lfos[0].ai1, 2);

    seq.setCCLanePoints(99, {});  // unknown lane
    EXPECT_EQ(seq.getCCRevision(), ccRev + 1);
}

TEST(NoteSequence, AppendCCLanePointsSortsAndAdvancesAnchors)
{
    NoteSequence seq;
    const int id = seq.addCCLane(7, "Volume");
    seq.setCCLanePoints(id, { lanePoint(0, 0.0), lanePoint(2, 0.2), lanePoint(4, 0.4) });
    {
        // The edit pointer is confined to this block, so it is not used after the append changes
        // the lane.
        CCAutomationLane* lane = seq.getCCLaneForEdit(id);
        CCLaneLfo region;
        // The region spans the points at beats 2 and 4. After the merge those sit at indexes 2 and
        // 4, so its anchors must move for it to cover the same points.
        region.ai0 = 1;
        region.ai1 = 2;
        CCLaneLfo beyond;
        beyond.ai0 = 0;
        beyond.ai1 = 7;  // not valid: left alone
        lane->lfos = { region, beyond };
    }
    seq.appendCCLanePoints(id, { lanePoint(5, 0.5), lanePoint(1, 0.1), lanePoint(3, 0.3) });

    const auto lanes = seq.getCCLanes();
    std::vector<double> times;
    for (const auto& p : lanes[0].points)
        times.push_back(p.t);
    EXPECT_EQ(times, (std::vector<double> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(lanes[0].lfos[0].ai0, 2);
    EXPECT_EQ(lanes[0].lfos[0].ai1, 4);
    EXPECT_EQ(lanes[0].lfos[1].ai0, 0);
    EXPECT_EQ(lanes[0].lfos[1].ai1, 7);

    const auto ccRev = seq.getCCRevision();
    // An empty list and an unknown lane both leave the lane revision alone.
    seq.appendCCLanePoints(id, {});
    seq.appendCCLanePoints(42, { lanePoint(1, 1) });
    EXPECT_EQ(seq.getCCRevision(), ccRev);
}

TEST(NoteSequence, LaneEditedInPlaceIsPublishedByTheFlush)
{
    NoteSequence seq;
    const int id = seq.addCCLane(7, "Volume");
    const auto before = seq.getCCRevision();
    EXPECT_EQ(seq.getCCLaneForEdit(1234), nullptr);
    EXPECT_EQ(seq.getCCRevision(), before);

    // Asking for an existing lane already raises the lane revision, before the caller changes
    // anything. An unknown id, tested above, does not.
    seq.getCCLaneForEdit(id)->defVal = 1.0;
    EXPECT_EQ(seq.getCCRevision(), before + 1);

    double beat = 0.0;
    int offset = 0;
    // Both arrays have room for the largest number of events one call can write.
    CCOutputEvent events[NoteSequence::kMaxOutputEvents];
    int offsets[NoteSequence::kMaxOutputEvents];
    ASSERT_EQ(seq.collectCCOutput(&beat, &offset, 1, events, offsets), 1);
    // The lane has no points, so its default value is sent. The published copy still holds 0.5,
    // and 0.5 * 127 = 63.5 is rounded to 64.
    EXPECT_EQ(events[0].value, 64);  // not yet published

    // The flush makes the edited lane visible to the output. It does not count the change a second
    // time, because the revision rose when the lane was requested.
    seq.flushPendingCCLanesAndPurge();
    EXPECT_EQ(seq.getCCRevision(), before + 1);
    ASSERT_EQ(seq.collectCCOutput(&beat, &offset, 1, events, offsets), 1);
    EXPECT_EQ(events[0].value, 127);
}

// ---- Edit nesting ----

TEST(NoteSequence, NestedUpdatePublishesOnceAtTheOutermostEnd)
{
    NoteSequence seq;
    const int id = seq.addNote(60, 0, 1);
    const auto rev = seq.getRevision();

    seq.beginUpdate();
    // The second begin only deepens the nesting; the first endUpdate must not publish yet.
    seq.beginUpdate();
    seq.setNoteVelocity(id, 20);
    seq.addNote(62, 1, 1);
    const auto ccRev = seq.getCCRevision();
    seq.addCCLane(7, "Volume");  // lanes publish at once, even inside the bracket
    EXPECT_EQ(seq.getCCRevision(), ccRev + 1);
    seq.endUpdate();
    EXPECT_EQ(seq.getRevision(), rev);
    // Readers keep seeing the old list with one note, although the live list already has two.
    EXPECT_EQ(seq.acquireSnapshot().notes().size(), 1u);
    seq.endUpdate();
    EXPECT_EQ(seq.getRevision(), rev + 1);

    auto snap = seq.acquireSnapshot();
    ASSERT_EQ(snap.notes().size(), 2u);
    // The velocity change and the added note arrive together in a single publish.
    EXPECT_EQ(snap.notes()[0].vel, 20);
    // The snapshot is given back before the following calls instead of staying held until the test
    // ends.
    snap.release();

    // An unmatched end and an empty bracket publish nothing.
    seq.endUpdate();
    seq.beginUpdate();
    seq.endUpdate();
    EXPECT_EQ(seq.getRevision(), rev + 1);
}

// ---- Splitting a chopped note ----

NoteData choppedNote(std::vector<double> cuts)
{
    NoteData n;
    n.start = 2.0;
    n.len = 4.0;
    n.chop = true;
    // Cuts are fractions of the note's length. With start 2 and length 4, a cut at 0.25 lies on
    // beat 3.
    n.chopSettings.CSlice = std::move(cuts);
    return n;
}

TEST(NoteSequence, SplitChoppedNoteReplacesItWithNewNotes)
{
    NoteSequence seq;
    const int before = seq.addNote(50, 0, 1);
    // Five cuts bound four slices. Ids 1 to 3 are used by the notes added here, so the pieces
    // become 4 to 7.
    const int parent = seq.addNoteCopy(choppedNote({ 0.0, 0.25, 0.5, 0.75, 1.0 }));
    const int after = seq.addNote(52, 8, 1);
    const auto rev = seq.getRevision();

    const auto ids = seq.splitChoppedNote(parent);
    EXPECT_EQ(ids, (std::set<int> { 4, 5, 6, 7 }));
    // Removing the parent and adding four pieces is published as one change.
    EXPECT_EQ(seq.getRevision(), rev + 1);

    const auto notes = seq.getNotes();
    // The pieces are appended at the end, after the later note, so the list is not ordered by
    // start time.
    EXPECT_EQ(idsOf(notes), (std::vector<int> { before, after, 4, 5, 6, 7 }));
    EXPECT_DOUBLE_EQ(notes[2].start, 2.0);
    EXPECT_DOUBLE_EQ(notes[3].start, 3.0);
    // A slice covers 0.25 * 4 = 1 beat. The default gap shortens the sounding part to 0.9, while
    // the next piece still starts on the full beat.
    EXPECT_NEAR(notes[2].len, 0.9, 1e-12);
    EXPECT_EQ(seq.findNote(parent), nullptr);
}

TEST(NoteSequence, SplitChoppedNotesStartOnTheBeatsTheyMean)
{
    // A range from 0.2 of the note: 0.2 + 0.5 * 0.8 of a one-beat note is 0.6000000000000001 in
    // plain arithmetic, a hair after the beat the cut means.
    NoteSequence seq;
    auto n = choppedNote({ 0.0, 0.25, 0.5, 0.75, 1.0 });
    n.start = 0.0;
    n.len = 1.0;
    // The cuts are squeezed into the range from 0.2 to 1, at 0.2, 0.4, 0.6, 0.8 and 1. The stretch
    // before the range becomes a piece of its own, which makes five instead of four.
    n.chopSettings.rs = 0.2;
    n.chopSettings.gap = 0.0;
    const int parent = seq.addNoteCopy(n);
    ASSERT_EQ(seq.splitChoppedNote(parent).size(), 5u);
    const auto notes = seq.getNotes();
    const std::vector<double> starts { 0.0, 0.2, 0.4, 0.6, 0.8 };
    ASSERT_EQ(notes.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
    {
        // The comparison is exact on purpose. EXPECT_DOUBLE_EQ allows a few units of rounding and
        // would accept 0.6000000000000001.
        EXPECT_EQ(notes[i].start, starts[i]) << "piece " << i;
        // Lengths must be tidied as well: in plain arithmetic 0.6 - 0.4 comes out slightly below
        // 0.2.
        EXPECT_EQ(notes[i].len, 0.2) << "piece " << i;
    }
}

TEST(NoteSequence, SplitChoppedNoteLeavesOtherNotesAlone)
{
    NoteSequence seq;
    const int plain = seq.addNote(60, 0, 1);
    // The chop flag is set here, but without cuts there are no slices.
    const int noCuts = seq.addNoteCopy(choppedNote({}));

    auto silentNote = choppedNote({ 0.0, 0.5, 1.0 });
    silentNote.chopSettings.gap = 1.0;  // every slice silent: nothing to split into
    const int silent = seq.addNoteCopy(silentNote);
    const auto rev = seq.getRevision();

    // When no pieces result, the returned set is empty, the original note stays in place and
    // nothing is published. The same holds for an unknown id.
    EXPECT_TRUE(seq.splitChoppedNote(plain).empty());
    EXPECT_TRUE(seq.splitChoppedNote(noCuts).empty());
    EXPECT_TRUE(seq.splitChoppedNote(silent).empty());
    EXPECT_TRUE(seq.splitChoppedNote(999).empty());
    EXPECT_EQ(seq.getRevision(), rev);
    EXPECT_EQ(idsOf(seq.getNotes()), (std::vector<int> { plain, noCuts, silent }));
}

}  // namespace
}  // namespace tq
