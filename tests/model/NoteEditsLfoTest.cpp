/*
 * Tests the edits of modulation regions on a note: placing, baking into pitch points, removing and
 * setting fields. Each test builds the regions directly in a NoteData, adds it to a sequence,
 * edits it by note id and list index, and then inspects a fresh copy. The tests on bad indices and
 * on baking without a curve also use the note revision to see whether anything was published.
 */
#include "NoteEditsFixtures.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using namespace tq::testing;

NoteLfo region(double t0, double t1)
{
    NoteLfo r;
    r.t0 = t0;
    r.t1 = t1;
    return r;
}

ExprLfo exprRegion(int type, double t0, double t1)
{
    ExprLfo r;
    r.type = type;
    r.t0 = t0;
    r.t1 = t1;
    return r;
}

TEST(NoteLfoEdits, PlacingARegionReplacesOverlappingOnesOnly)
{
    NoteData n = noteWith(60, 0.0, 1.0);
    // Against the new region 0.2 to 0.6, the second and third entries overlap and go. The first
    // ends at 0.2 and the fourth starts at 0.6, and a shared edge doesn't count as overlap. The
    // survivors keep their order and the new region is appended.
    n.LFO = { region(0.0, 0.2), region(0.5, 0.9), region(0.1, 0.3), region(0.6, 1.0) };
    NoteSequence seq;
    const int id = addNote(seq, n);

    seq.setNoteLfo(id, region(0.2, 0.6));

    const NoteData after = noteById(seq, id);
    ASSERT_EQ(after.LFO.size(), 3u);
    EXPECT_EQ(after.LFO[0].t1, 0.2);  // only touches: kept
    EXPECT_EQ(after.LFO[1].t0, 0.6);  // only touches: kept
    EXPECT_EQ(after.LFO[2].t0, 0.2);
    EXPECT_EQ(after.LFO[2].t1, 0.6);
}

TEST(NoteLfoEdits, PlacingAnExpressionRegionReplacesOnlyItsType)
{
    NoteData n = noteWith(60, 0.0, 1.0);
    n.ExprLFO = { exprRegion(0, 0.0, 0.5), exprRegion(1, 0.2, 0.4), exprRegion(2, 0.5, 1.0), exprRegion(1, 0.6, 0.8) };
    NoteSequence seq;
    const int id = addNote(seq, n);

    // The new region covers the full note, so both entries of type 1 go. Types 0 and 2 overlap it
    // as well but stay, because overlap counts within one type.
    seq.setNoteExprLfo(id, exprRegion(1, 0.0, 1.0));

    const NoteData after = noteById(seq, id);
    ASSERT_EQ(after.ExprLFO.size(), 3u);
    EXPECT_EQ(after.ExprLFO[0].type, 0);
    EXPECT_EQ(after.ExprLFO[1].type, 2);
    EXPECT_EQ(after.ExprLFO[2].type, 1);
    EXPECT_EQ(after.ExprLFO[2].t1, 1.0);
}

TEST(NoteLfoEdits, BakeReplacesThePointsInsideTheRegionWithItsCurve)
{
    // The points at 0.24995 and 0.75005 lie 0.00005 outside the region 0.25 to 0.75 and must still
    // be removed. Left in, they would crowd the baked points at the region's edges.
    NoteData n = noteWith(60, 0.0, 1.0,
                          pitchCurve({ { 0.0, 0.0 }, { 0.24995, 9.0 }, { 0.5, 9.0 }, { 0.75005, 9.0 }, { 1.0, 1.0 } }));
    NoteLfo baked = region(0.25, 0.75);
    baked.GP = ccCurve({ { 0.25, 0.5 }, { 0.5, -0.5 }, { 0.75, 0.5 } });
    // The handle and broken flag are set on the middle point to check that baking carries more
    // than time and value into the pitch curve.
    baked.GP[1].hox = 0.05;
    baked.GP[1].broken = true;
    n.LFO = { baked };
    // A zero-width region on the last point. Baking takes out three points and puts three in, so
    // the point at 1 has index 4 again, and the anchors must name it afterwards rather than be
    // lost with the removed points.
    NoteLfo anchoredOnEnd = region(1.0, 1.0);
    anchoredOnEnd.ai0 = 4;
    anchoredOnEnd.ai1 = 4;
    n.LFO.push_back(anchoredOnEnd);
    NoteSequence seq;
    const int id = addNote(seq, n);

    seq.bakeNoteLfo(id, 0);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(timesOf(after.PP), (std::vector<double> { 0.0, 0.25, 0.5, 0.75, 1.0 }));
    EXPECT_EQ(valuesOf(after.PP), (std::vector<double> { 0.0, 0.5, -0.5, 0.5, 1.0 }));
    EXPECT_EQ(after.PP[2].hox, 0.05);
    EXPECT_TRUE(after.PP[2].broken);
    EXPECT_EQ(after.PP[2].org, 0);
    ASSERT_EQ(after.LFO.size(), 1u);
    EXPECT_EQ(after.LFO[0].ai0, 4);  // re-resolved onto the point at 1
    EXPECT_EQ(after.LFO[0].ai1, 4);
}

TEST(NoteLfoEdits, BakeWithoutCurveOnlyRemovesTheRegion)
{
    NoteData n = noteWith(60, 0.0, 1.0, pitchCurve({ { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
    // GP is left empty, so there is no curve to write. The pitch point at 0.5 lies inside the
    // region and must survive, while the removal still counts as one publication.
    n.LFO = { region(0.25, 0.75) };
    NoteSequence seq;
    const int id = addNote(seq, n);
    const auto before = seq.getRevision();

    seq.bakeNoteLfo(id, 0);

    EXPECT_EQ(seq.getRevision(), before + 1);
    const NoteData after = noteById(seq, id);
    EXPECT_TRUE(after.LFO.empty());
    EXPECT_EQ(timesOf(after.PP), (std::vector<double> { 0.0, 0.5, 1.0 }));
}

TEST(NoteLfoEdits, IndexOutsideTheListDoesNothing)
{
    NoteData n = noteWith(60, 0.0, 1.0);
    n.LFO = { region(0.0, 1.0) };
    n.ExprLFO = { exprRegion(0, 0.0, 1.0) };
    NoteSequence seq;
    const int id = addNote(seq, n);
    const auto before = seq.getRevision();

    // Each list has one entry, so these are the indices just below and just past the valid range.
    for (int index : { -1, 1 })
    {
        seq.removeNoteLfo(id, index);
        seq.bakeNoteLfo(id, index);
        seq.setNoteLfoCycles(id, index, 3.0);
        seq.setNoteLfoDepth(id, index, 3.0);
        seq.setNoteLfoGPPoints(id, index, {});
        seq.removeNoteExprLfo(id, index);
    }

    EXPECT_EQ(seq.getRevision(), before);
    const NoteData after = noteById(seq, id);
    EXPECT_EQ(after.LFO.size(), 1u);
    EXPECT_EQ(after.ExprLFO.size(), 1u);
}

TEST(NoteLfoEdits, SettersStoreValuesAndListsAsGiven)
{
    NoteData n = noteWith(60, 0.0, 1.0);
    n.LFO = { region(0.0, 1.0) };
    n.ExprLFO = { exprRegion(0, 0.0, 1.0), exprRegion(1, 0.0, 1.0) };
    NoteSequence seq;
    const int id = addNote(seq, n);

    // A cycle count of 0 and a negative depth are stored without clamping.
    seq.setNoteLfoCycles(id, 0, 0.0);
    seq.setNoteLfoDepth(id, 0, -4.0);
    // The list is out of order on purpose: this setter keeps 0.8 before 0.2, whereas the note's
    // own expression lists are sorted when set.
    const CCPointList unsorted = ccCurve({ { 0.8, 0.1 }, { 0.2, 0.3 } });
    seq.setNoteLfoSPPoints(id, 0, unsorted);
    seq.setNoteLfoDPPoints(id, 0, ccCurve({ { 0.1, 0.1 } }));
    seq.setNoteLfoEPPoints(id, 0, ccCurve({ { 0.2, 0.2 } }));
    seq.setNoteLfoGPPoints(id, 0, ccCurve({ { 0.3, 0.3 } }));
    seq.removeNoteExprLfo(id, 0);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(after.LFO[0].cy, 0.0);
    EXPECT_EQ(after.LFO[0].dp, -4.0);
    EXPECT_EQ(timesOf(after.LFO[0].SP), (std::vector<double> { 0.8, 0.2 }));
    EXPECT_EQ(after.LFO[0].DP[0].t, 0.1);
    EXPECT_EQ(after.LFO[0].EP[0].t, 0.2);
    EXPECT_EQ(after.LFO[0].GP[0].t, 0.3);
    ASSERT_EQ(after.ExprLFO.size(), 1u);
    EXPECT_EQ(after.ExprLFO[0].type, 1);
}

}  // namespace
}  // namespace tq
