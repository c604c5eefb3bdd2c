/*
 * Tests the point and region edits of controller lanes through NoteSequence: range queries,
 * duplication, drags, insertion, removal and labels. Drags work with references taken once by a
 * query or duplication and then passed again with the old and new total offset. Regions name their
 * end points by index, so the tests follow those anchors through edits that reorder, add or remove
 * points. The CC revision shows whether an edit published, separately from the note revision.
 */
#include "NoteEditsFixtures.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using namespace tq::testing;

class LaneEdits : public ::testing::Test
{
protected:
    // A lane with points at the given beats (values 0.1, 0.2, ...).
    int makeLane(std::initializer_list<double> beats)
    {
        const int id = seq.addCCLane(1, "Mod");
        CCPointList points;
        double v = 0.1;
        for (double t : beats)
        {
            points.push_back(ccPoint(t, v));
            v += 0.1;
        }
        seq.setCCLanePoints(id, points);
        return id;
    }

    // Returns a copy, so a result taken before an edit doesn't show that edit; tests call it again
    // after each step they want to look at.
    CCAutomationLane lane(int id) const
    {
        for (const auto& l : seq.getCCLanes())
            if (l.id == id)
                return l;
        return {};
    }

    // Writes straight into the editable lane, so the caller must pass anchors and times that agree
    // with the lane's points. laneId must name an existing lane. The two curve points sit at t0
    // and t1 in beats, which lets tests see whether the curve moves along with the region.
    void addRegion(int laneId, int ai0, int ai1, double t0, double t1)
    {
        auto* l = seq.getCCLaneForEdit(laneId);
        CCLaneLfo r;
        r.ai0 = ai0;
        r.ai1 = ai1;
        r.t0 = t0;
        r.t1 = t1;
        r.CGP = ccCurve({ { t0, 0.5 }, { t1, 0.5 } });
        l->lfos.push_back(r);
    }

    NoteSequence seq;
};

TEST_F(LaneEdits, PointsInRangeAreInclusiveAndInListOrder)
{
    const int id = makeLane({ 1.0, 2.0, 3.0 });
    const auto before = seq.getCCRevision();

    // Both bounds count as inside, so a range of zero width still finds the point exactly at 2.0.
    // A reversed range or an unknown lane gives an empty list.
    const auto exact = seq.getCCPointsInRange(id, 2.0, 2.0);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].index, 1);
    EXPECT_EQ(exact[0].t, 2.0);
    EXPECT_TRUE(seq.getCCPointsInRange(id, 3.0, 1.0).empty());
    EXPECT_EQ(seq.getCCPointsInRange(id, 0.0, 9.0).size(), 3u);
    EXPECT_TRUE(seq.getCCPointsInRange(999, 0.0, 9.0).empty());
    EXPECT_EQ(seq.getCCRevision(), before);
}

TEST_F(LaneEdits, DuplicatesAreAppendedWithGrowingTinyOffsets)
{
    const int id = makeLane({ 1.0, 2.0, 3.0 });
    auto before = seq.getCCRevision();

    const auto refs = seq.duplicateCCPointsInRange(id, 1.0, 2.0);

    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].index, 3);
    EXPECT_EQ(refs[1].index, 4);
    // The offset grows by 1e-7 per copy: the first copy is at 1.0 + 1e-7 and the second at 2.0 +
    // 2e-7. That keeps a copy's time distinct from its source, so a later move can tell them
    // apart.
    EXPECT_DOUBLE_EQ(refs[0].t, 1.0000001);
    EXPECT_DOUBLE_EQ(refs[1].t, 2.0000002);
    const auto l = lane(id);
    EXPECT_EQ(timesOf(l.points).size(), 5u);
    EXPECT_EQ(l.points[0].t, 1.0);
    EXPECT_EQ(l.points[1].t, 2.0);
    EXPECT_EQ(l.points[2].t, 3.0);
    EXPECT_EQ(l.points[4].v, l.points[1].v);
    EXPECT_EQ(seq.getCCRevision(), before + 1);

    before = seq.getCCRevision();
    // With no point in the range there is nothing to append, and the revision must stay as it was.
    EXPECT_TRUE(seq.duplicateCCPointsInRange(id, 5.0, 6.0).empty());
    EXPECT_EQ(seq.getCCRevision(), before);
}

TEST_F(LaneEdits, MoveDragsSelectionStepByStepAndNeverBelowZero)
{
    const int id = makeLane({ 1.0, 2.0, 3.5 });
    const auto refs = seq.getCCPointsInRange(id, 1.0, 2.0);

    seq.moveCCPoints(id, refs, 0.0, 0.5);
    EXPECT_EQ(timesOf(lane(id).points), (std::vector<double> { 1.5, 2.5, 3.5 }));

    // The offsets are totals measured from the times in refs, not steps. The call takes the points
    // from 1.0 + 0.5 and 2.0 + 0.5 to 1.0 - 3.0 and 2.0 - 3.0, and both negative results stop at
    // 0.
    seq.moveCCPoints(id, refs, 0.5, -3.0);
    EXPECT_EQ(timesOf(lane(id).points), (std::vector<double> { 0.0, 0.0, 3.5 }));
}

TEST_F(LaneEdits, MoveByOneGridStepDoesNotTakeAPointTwice)
{
    // The first point lands on the second one's old time; the second must still move.
    const int id = makeLane({ 1.0, 1.5, 4.0 });
    const auto refs = seq.getCCPointsInRange(id, 1.0, 1.5);

    seq.moveCCPoints(id, refs, 0.0, 0.5);

    const auto l = lane(id);
    EXPECT_EQ(timesOf(l.points), (std::vector<double> { 1.5, 2.0, 4.0 }));
    // Times alone wouldn't prove that the right points moved, so the values 0.1 and 0.2 identify
    // them.
    EXPECT_NEAR(l.points[0].v, 0.1, 1e-12);
    EXPECT_NEAR(l.points[1].v, 0.2, 1e-12);
}

TEST_F(LaneEdits, CopyDragLeavesSourcesAndSortsCopiesIn)
{
    const int id = makeLane({ 1.0, 2.0, 3.5 });
    const auto copies = seq.duplicateCCPointsInRange(id, 1.0, 2.0);

    // The copies sit at the end of the list until this move sorts them in: 1.0000001 goes to
    // 2.0000001, just after the source at 2.0, and 2.0000002 goes to 3.0000002.
    seq.moveCCPoints(id, copies, 0.0, 1.0);

    const auto l = lane(id);
    ASSERT_EQ(l.points.size(), 5u);
    EXPECT_EQ(l.points[0].t, 1.0);
    EXPECT_EQ(l.points[1].t, 2.0);
    EXPECT_DOUBLE_EQ(l.points[2].t, 2.0000001);
    EXPECT_DOUBLE_EQ(l.points[3].t, 3.0000002);
    EXPECT_EQ(l.points[4].t, 3.5);
}

TEST_F(LaneEdits, RegionAnchoredToAMovedPointTravelsWithTheDrag)
{
    const int id = makeLane({ 1.0, 2.0, 3.0 });
    addRegion(id, 0, 2, 1.0, 3.0);
    const auto refs = seq.getCCPointsInRange(id, 1.0, 1.0);

    seq.moveCCPoints(id, refs, 0.0, 0.5);

    const auto r = lane(id).lfos.at(0);
    EXPECT_EQ(r.t0, 1.5);
    EXPECT_EQ(r.t1, 3.0);
    // The curve shifts as a whole by the 0.5 that the start anchor moved, so its last point
    // reaches 3.5 although t1 stays at 3.0 with its own unmoved anchor.
    EXPECT_EQ(timesOf(r.CGP), (std::vector<double> { 1.5, 3.5 }));
    EXPECT_EQ(r.ai0, 0);
}

TEST_F(LaneEdits, ReorderingMoveKeepsAnchorsOnTheSamePoints)
{
    // Points A(1) B(2) C(3); a region from A to C. Dragging A past B reorders the lane.
    const int id = makeLane({ 1.0, 2.0, 3.0 });
    addRegion(id, 0, 2, 1.0, 3.0);
    // This reference keeps A's original time of 1.0 and index 0 through both moves below, even
    // after A has changed its index. The old offset of 1.5 in the second move leads to A's current
    // time, 2.5.
    const auto refs = seq.getCCPointsInRange(id, 1.0, 1.0);

    seq.moveCCPoints(id, refs, 0.0, 1.5);  // A to 2.5: B A C
    auto l = lane(id);
    EXPECT_EQ(timesOf(l.points), (std::vector<double> { 2.0, 2.5, 3.0 }));
    EXPECT_EQ(l.lfos.at(0).ai0, 1);
    EXPECT_EQ(l.lfos.at(0).ai1, 2);
    EXPECT_EQ(l.lfos.at(0).t0, 2.5);

    // The drag goes on with the same references: the region keeps following A.
    seq.moveCCPoints(id, refs, 1.5, 1.75);
    l = lane(id);
    EXPECT_EQ(l.points[1].t, 2.75);
    EXPECT_EQ(l.lfos.at(0).ai0, 1);
    EXPECT_EQ(l.lfos.at(0).t0, 2.75);

    // Removing B must neither delete the region nor leave it on the wrong point.
    seq.removeCCPoint(id, 0);
    l = lane(id);
    ASSERT_EQ(l.lfos.size(), 1u);
    EXPECT_EQ(l.lfos[0].ai0, 0);
    EXPECT_EQ(l.lfos[0].ai1, 1);
    EXPECT_EQ(l.points[static_cast<std::size_t>(l.lfos[0].ai0)].t, 2.75);

    // Removing A (the anchored point) deletes it.
    seq.removeCCPoint(id, 0);
    EXPECT_TRUE(lane(id).lfos.empty());
}

TEST_F(LaneEdits, InsertClampsValueAndShiftsAnchors)
{
    const int id = makeLane({ 1.0, 2.0 });
    addRegion(id, 0, 1, 1.0, 2.0);
    auto before = seq.getCCRevision();

    // A new point goes before an existing one with the same time, so the old point at 2.0 slides
    // from index 1 to 2 and ai1 has to follow.
    seq.insertCCPoint(id, 2.0, -0.2);
    auto l = lane(id);
    EXPECT_EQ(timesOf(l.points), (std::vector<double> { 1.0, 2.0, 2.0 }));
    EXPECT_EQ(l.points[1].v, 0.0);
    EXPECT_NEAR(l.points[2].v, 0.2, 1e-12);  // the old point, now after the new one
    EXPECT_EQ(l.lfos[0].ai0, 0);
    EXPECT_EQ(l.lfos[0].ai1, 2);
    EXPECT_EQ(seq.getCCRevision(), before + 1);

    // The value is clamped to 1, but a negative time is kept, unlike in a drag. The point becomes
    // the first, so ai0 rises from 0 to 1.
    seq.insertCCPoint(id, -1.0, 1.5);
    l = lane(id);
    EXPECT_EQ(l.points[0].t, -1.0);
    EXPECT_EQ(l.points[0].v, 1.0);
    EXPECT_EQ(l.lfos[0].ai0, 1);
}

TEST_F(LaneEdits, SetPointDoesNotResortAndLabelIsStored)
{
    const int id = makeLane({ 1.0, 2.0, 3.0 });
    seq.setCCPoint(id, 0, 2.5, 7.0);
    auto l = lane(id);
    EXPECT_EQ(timesOf(l.points), (std::vector<double> { 2.5, 2.0, 3.0 }));
    EXPECT_EQ(l.points[0].v, 1.0);

    const auto before = seq.getCCRevision();
    // Index 3 is one past the last of three points. None of these three calls finds its target, so
    // the revision must not move.
    seq.setCCPoint(id, 3, 0.0, 0.0);
    seq.removeCCPoint(id, -1);
    seq.setCCLaneLabel(999, "x");
    EXPECT_EQ(seq.getCCRevision(), before);

    seq.setCCLaneLabel(id, "Filter");
    EXPECT_EQ(lane(id).label, "Filter");
    EXPECT_EQ(seq.getCCRevision(), before + 1);
}

TEST_F(LaneEdits, LaneEditsPublishAtOnceInsideAnUpdateBracket)
{
    const int id = makeLane({ 1.0 });
    const auto notesBefore = seq.getRevision();
    const auto lanesBefore = seq.getCCRevision();
    seq.beginUpdate();
    seq.insertCCPoint(id, 2.0, 0.5);

    EXPECT_EQ(seq.getCCRevision(), lanesBefore + 1);
    CCOutputEvent events[NoteSequence::kMaxOutputEvents];
    int offsets[NoteSequence::kMaxOutputEvents];
    const double beat = 2.0;
    const int offset = 0;
    // The query runs before endUpdate on purpose. Without the new point the lane would have just
    // the value 0.1 at beat 1 to offer.
    ASSERT_EQ(seq.collectCCOutput(&beat, &offset, 1, events, offsets), 1);
    EXPECT_EQ(events[0].value, 64);  // the audio side already sees the new point

    seq.endUpdate();
    // A bracket that held a lane edit alone must not publish the notes.
    EXPECT_EQ(seq.getRevision(), notesBefore);
}

}  // namespace
}  // namespace tq
