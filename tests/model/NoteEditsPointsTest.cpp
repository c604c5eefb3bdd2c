/*
 * Tests the edits of pitch and expression points inside a note, where times run from 0 to 1 over
 * the note's length. Points are addressed by index, and regions and the chop record hold such
 * indices as anchors, so insertions, moves and removals must renumber them. Pitch points with org
 * 1 are automatic end points that follow the last ordinary point. Removing an outer pitch point
 * can also trim the note, which rescales the remaining times. Tests build a NoteData, add it, edit
 * by id and read back a copy; revisions show whether an edit published.
 */
#include "NoteEditsFixtures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tq
{
namespace
{

using namespace tq::testing;

// Anchors and times are set independently, so callers must pass t0 and t1 equal to the times of
// the points that ai0 and ai1 name.
NoteLfo anchoredLfo(int ai0, int ai1, double t0, double t1)
{
    NoteLfo r;
    r.ai0 = ai0;
    r.ai1 = ai1;
    r.t0 = t0;
    r.t1 = t1;
    return r;
}

// ---- Insertion ----

TEST(PitchPointInsert, GoesBeforeAnEqualTimeAndShiftsAnchors)
{
    // Inserting at 0.5 puts the new point at index 1, ahead of the old one. Anchors of 1 or more
    // must then rise by one: 1 and 2 become 2 and 3, and the chop's ra1 goes from 1 to 2. Anchor 0
    // stays, and so does -1, which names no point.
    NoteData n = noteWith(60, 0.0, 1.0, pitchCurve({ { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    n.LFO.push_back(anchoredLfo(1, 2, 0.5, 1.0));
    n.LFO.push_back(anchoredLfo(-1, 0, 0.0, 0.0));
    n.chop = true;
    n.chopSettings.ra0 = 0;
    n.chopSettings.ra1 = 1;
    NoteSequence seq;
    const int id = addNote(seq, n);

    EXPECT_EQ(seq.insertPitchPoint(id, 0.5, 7.0), 1);
    EXPECT_EQ(seq.insertPitchPoint(999, 0.5, 7.0), -1);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(valuesOf(after.PP), (std::vector<double> { 0.0, 7.0, 1.0, 0.0 }));
    EXPECT_EQ(after.LFO[0].ai0, 2);  // still on the point at 0.5 with value 1
    EXPECT_EQ(after.LFO[0].ai1, 3);
    EXPECT_EQ(after.LFO[1].ai0, -1);
    EXPECT_EQ(after.LFO[1].ai1, 0);
    EXPECT_EQ(after.chopSettings.ra0, 0);
    EXPECT_EQ(after.chopSettings.ra1, 2);
}

// ---- Moves ----

struct MoveCase
{
    std::string name;
    int index;
    double t;
    // The moved point's index after sorting, which is also what movePitchPoint returns.
    int expectedIndex;
    std::vector<double> expectedTimes;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class PitchPointMoveTest : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(PitchPointMoveTest, ReturnsTheNewIndexAndKeepsAnchorsOnTheirPoints)
{
    const auto& c = GetParam();
    NoteData n = noteWith(60, 0.0, 1.0, pitchCurve({ { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 2.0 } }));
    n.LFO.push_back(anchoredLfo(0, 2, 0.0, 1.0));
    NoteSequence seq;
    const int id = addNote(seq, n);
    const double movedValue = 5.0;

    EXPECT_EQ(seq.movePitchPoint(id, c.index, c.t, movedValue), c.expectedIndex);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(timesOf(after.PP), c.expectedTimes);
    EXPECT_EQ(after.PP[static_cast<std::size_t>(c.expectedIndex)].p, movedValue);
    // The region's ends still name the points that were first and last before the move.
    const int first = c.index == 0 ? c.expectedIndex : (c.expectedIndex == 0 ? 1 : 0);
    // In FirstPastSecond the start anchor itself moves from index 0 to 1, so ai0 must be 1 and t0
    // must be 0.7. In the other cases the first point isn't touched and ai0 stays 0.
    EXPECT_EQ(after.LFO[0].ai0, first);
    EXPECT_DOUBLE_EQ(after.LFO[0].t0, after.PP[static_cast<std::size_t>(after.LFO[0].ai0)].t);
}

// The request for 1.2 is cut to 1.0 and ties with the last point, yet the moved point stays in
// front at index 1. Unlike the bounded move, this one may cross neighbours: 0.7 passes the point
// at 0.5 and the list is sorted again.
INSTANTIATE_TEST_SUITE_P(All, PitchPointMoveTest,
                         ::testing::Values(MoveCase { "WithinNeighbours", 1, 0.9, 1, { 0.0, 0.9, 1.0 } },
                                           MoveCase { "BeyondEndClampedKeepsOrder", 1, 1.2, 1, { 0.0, 1.0, 1.0 } },
                                           MoveCase { "FirstPastSecond", 0, 0.7, 1, { 0.5, 0.7, 1.0 } },
                                           MoveCase { "LastBeforeMiddle", 2, 0.3, 1, { 0.0, 0.3, 0.5 } }),
                         [](const auto& info) { return info.param.name; });

TEST(PitchPointMoveTest, BadIndexOrNoteChangesNothing)
{
    NoteSequence seq;
    const int id = addNote(seq, noteWith(60, 0.0, 1.0, pitchCurve({ { 0.0, 0.0 } })));
    const auto before = seq.getRevision();
    // With a single point, index 1 is the first invalid one. Bad indices and an unknown note both
    // return -1, and the bounded variant returns nothing, so the revision check covers it.
    EXPECT_EQ(seq.movePitchPoint(id, 1, 0.5, 1.0), -1);
    EXPECT_EQ(seq.movePitchPoint(id, -1, 0.5, 1.0), -1);
    EXPECT_EQ(seq.movePitchPoint(999, 0, 0.5, 1.0), -1);
    seq.movePitchPointBounded(id, 3, 0.5, 1.0);
    EXPECT_EQ(seq.getRevision(), before);
}

TEST(PitchPointMoveTest, AutomaticEndPointFollowsTheLastOrdinaryPoint)
{
    NoteSequence seq;
    PitchPointList curve = pitchCurve({ { 0.0, 0.0 }, { 0.5, 1.0 } });
    // The third argument gives the point org 1. Such a point keeps its time of 1 but takes its
    // value from the last ordinary point, so the move below must change it from 1.0 to 3.0.
    curve.push_back(pitchPoint(1.0, 1.0, 1));
    const int id = addNote(seq, noteWith(60, 0.0, 1.0, curve));

    seq.movePitchPoint(id, 1, 0.6, 3.0);

    const NoteData after = noteById(seq, id);
    ASSERT_EQ(after.PP.size(), 3u);
    EXPECT_EQ(after.PP[2].t, 1.0);
    EXPECT_EQ(after.PP[2].p, 3.0);
    EXPECT_EQ(after.PP[2].org, 1);
}

TEST(PitchPointMoveBounded, StaysInsideItsNeighbours)
{
    struct Case
    {
        const char* name;
        double middle;
        double next;
        double requested;
        double expected;
    };
    // The allowed range is the previous time plus 0.001 up to the next time minus 0.001. With
    // neighbours at 0 and 0.6 that is 0.001 to 0.599. With neighbours at 0.5 and 0.5005 the bounds
    // cross, 0.501 against 0.4995, and the lower one wins whatever was requested.
    for (const Case c : { Case { "StopsBeforeNext", 0.5, 0.6, 0.9, 0.599 },
                          Case { "StopsAfterPrevious", 0.5, 0.6, -0.5, 0.001 },
                          Case { "CrowdedLowerBoundWins", 0.5002, 0.5005, 0.9, 0.501 },
                          Case { "CrowdedLowerBoundWinsLow", 0.5002, 0.5005, 0.0, 0.501 } })
    {
        NoteSequence seq;
        // The crowded cases need their previous point at 0.5. The comparison is exact, which works
        // because both sides come from the same literal.
        const double first = c.next == 0.5005 ? 0.5 : 0.0;
        const int id = addNote(seq, noteWith(60, 0.0, 1.0,
                                             pitchCurve({ { first, 0.0 }, { c.middle, 1.0 }, { c.next, 2.0 } })));
        seq.movePitchPointBounded(id, 1, c.requested, 4.0);
        const NoteData after = noteById(seq, id);
        EXPECT_NEAR(after.PP[1].t, c.expected, 1e-12) << c.name;
        EXPECT_EQ(after.PP[1].p, 4.0) << c.name;
    }
}

TEST(PitchPointMulti, MovedPointsDoNotBoundEachOtherAndEndPointDoesNotBound)
{
    NoteSequence seq;
    PitchPointList curve = pitchCurve({ { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.4, 2.0 }, { 0.6, 3.0 } });
    curve.push_back(pitchPoint(1.0, 3.0, 1));
    NoteData n = noteWith(60, 0.0, 1.0, curve);
    // The region hangs on two points that both move, so its anchors and times have to follow the
    // sort.
    n.LFO.push_back(anchoredLfo(1, 3, 0.2, 0.6));
    const int id = addNote(seq, n);

    // Point 1 jumps past point 2 (both move); point 3 runs to the end past the automatic point.
    seq.applyPitchPointEdit(id, { { 5.0, 0.5, 1 }, { 6.0, 0.3, 2 }, { 7.0, 2.0, 3 }, { 9.0, 0.5, 42 } });

    const NoteData after = noteById(seq, id);
    ASSERT_EQ(after.PP.size(), 5u);
    // Each edit entry lists value, time and index. Point 2 at 0.3 now sorts ahead of point 1 at
    // 0.5. Point 3 asked for 2.0 and is cut to 1.0, staying in front of the automatic point, which
    // copies its value of 7. The entry with index 42 matches no point and is skipped.
    EXPECT_EQ(valuesOf(after.PP), (std::vector<double> { 0.0, 6.0, 5.0, 7.0, 7.0 }));
    EXPECT_EQ(timesOf(after.PP), (std::vector<double> { 0.0, 0.3, 0.5, 1.0, 1.0 }));
    EXPECT_EQ(after.PP[4].org, 1);
    EXPECT_EQ(after.LFO[0].ai0, 2);  // followed the point that was at 0.2
    EXPECT_EQ(after.LFO[0].ai1, 3);
    EXPECT_EQ(after.LFO[0].t0, 0.5);
    EXPECT_EQ(after.LFO[0].t1, 1.0);
}

TEST(PitchPointMulti, UnmovedNeighboursBoundTheMove)
{
    NoteSequence seq;
    const int id = addNote(seq, noteWith(60, 0.0, 1.0, pitchCurve({ { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.4, 2.0 } })));
    // Point 2 isn't part of the edit, so it limits the move: the requested 0.9 ends at 0.4 - 0.001
    // = 0.399.
    seq.applyPitchPointEdit(id, { { 1.0, 0.9, 1 } });
    EXPECT_NEAR(noteById(seq, id).PP[1].t, 0.399, 1e-12);
}

// ---- Values, origin, handles ----

TEST(PitchPointValue, TurnsAnAutomaticEndPointIntoAnOrdinaryOne)
{
    NoteSequence seq;
    PitchPointList curve = pitchCurve({ { 0.0, 0.0 }, { 0.5, 2.0 } });
    curve.push_back(pitchPoint(1.0, 2.0, 1));
    const int id = addNote(seq, noteWith(60, 0.0, 1.0, curve));

    // Giving the end point its own value must also clear org; otherwise it would go back to
    // following the point at 0.5.
    seq.setPitchPointValue(id, 2, -1.0);
    NoteData after = noteById(seq, id);
    EXPECT_EQ(after.PP[2].p, -1.0);
    EXPECT_EQ(after.PP[2].org, 0);

    const auto before = seq.getRevision();
    // The curve now ends in an ordinary point at 1, so nothing has to be added or dropped and no
    // publication may happen.
    seq.ensurePitchCurveEnds(id);
    EXPECT_EQ(seq.getRevision(), before);
    EXPECT_EQ(noteById(seq, id).PP.size(), 3u);

    seq.clearPitchPointOrigin(id, 2);  // already 0: nothing published
    EXPECT_EQ(seq.getRevision(), before);
}

TEST(PitchPointHandles, SetResetAndBrokenFlag)
{
    NoteSequence seq;
    const int id = addNote(seq, noteWith(60, 0.0, 1.0, pitchCurve({ { 0.0, 0.0 }, { 1.0, 0.0 } })));

    // The four numbers go to hix, hiy, hox and hoy in that order. In the next call, false selects
    // the outgoing pair, so hix and hiy must keep -0.1 and 0.2.
    seq.setPitchPointHandles(id, 1, -0.1, 0.2, 0.3, 0.4);
    seq.setPitchPointHandle(id, 1, false, 0.05, -0.5);
    const auto beforeBroken = seq.getRevision();
    seq.setPitchPointBroken(id, 1, true);
    EXPECT_EQ(seq.getRevision(), beforeBroken);  // reaches the audio side with the next publication
    NoteData after = noteById(seq, id);
    EXPECT_EQ(after.PP[1].hix, -0.1);
    EXPECT_EQ(after.PP[1].hiy, 0.2);
    EXPECT_EQ(after.PP[1].hox, 0.05);
    EXPECT_EQ(after.PP[1].hoy, -0.5);
    EXPECT_TRUE(after.PP[1].broken);

    // Resetting clears the broken flag together with the handles.
    seq.resetPitchPointHandles(id, 1);
    after = noteById(seq, id);
    EXPECT_FALSE(after.PP[1].hasHandles());
    EXPECT_FALSE(after.PP[1].broken);

    seq.shiftNotePitchPoints(id, 1.5);
    EXPECT_EQ(valuesOf(noteById(seq, id).PP), (std::vector<double> { 1.5, 1.5 }));
}

// ---- Removal and trimming ----

struct RemoveCase
{
    std::string name;
    std::vector<double> times;
    int index;
    // Start and length are in beats, while the times are fractions of the note's length after the
    // edit.
    double expectedStart;
    double expectedLen;
    std::vector<double> expectedTimes;
};

void PrintTo(const RemoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class PitchPointRemove : public ::testing::TestWithParam<RemoveCase>
{
};

TEST_P(PitchPointRemove, TrimsTheNoteWhenAnEndPointGoes)
{
    const auto& c = GetParam();
    // The note spans beats 8 to 12, so a time step of 0.25 equals one beat in the expected
    // results.
    NoteData n = noteWith(60, 8.0, 4.0);
    for (double t : c.times)
        n.PP.push_back(pitchPoint(t, t));
    NoteSequence seq;
    const int id = addNote(seq, n);

    seq.removePitchPoint(id, c.index);

    const NoteData after = noteById(seq, id);
    EXPECT_DOUBLE_EQ(after.start, c.expectedStart);
    EXPECT_DOUBLE_EQ(after.len, c.expectedLen);
    ASSERT_EQ(after.PP.size(), c.expectedTimes.size());
    for (std::size_t i = 0; i < c.expectedTimes.size(); ++i)
        EXPECT_DOUBLE_EQ(after.PP[i].t, c.expectedTimes[i]) << i;
}

// LastTrimsEnd leaves 0.5 as the last time, so the length becomes 4 * 0.5 = 2 and 0.5 is rescaled
// to 1. FirstTrimsStart cuts 0.25 * 4 = 1 beat from the front, giving start 9 and length 3. If
// just a point at 0 remains, trimming would leave no length, so the note is kept.
// TrimRaisedToShortest would give 0.004 beats; the length is raised to 1/64 and the point lands at
// 0.004 * 64 = 0.256.
INSTANTIATE_TEST_SUITE_P(
    All, PitchPointRemove,
    ::testing::Values(RemoveCase { "LastTrimsEnd", { 0.0, 0.5, 1.0 }, 2, 8.0, 2.0, { 0.0, 1.0 } },
                      RemoveCase { "FirstTrimsStart", { 0.0, 0.25, 1.0 }, 0, 9.0, 3.0, { 0.0, 1.0 } },
                      RemoveCase { "MiddleKeepsNote", { 0.0, 0.25, 1.0 }, 1, 8.0, 4.0, { 0.0, 1.0 } },
                      RemoveCase { "OnlyPoint", { 0.5 }, 0, 8.0, 4.0, {} },
                      RemoveCase { "LastWithRemainingAtStart", { 0.0, 1.0 }, 1, 8.0, 4.0, { 0.0 } },
                      RemoveCase { "TrimRaisedToShortest", { 0.0, 0.001, 1.0 }, 2, 8.0, 1.0 / 64.0, { 0.0, 0.256 } }),
    [](const auto& info) { return info.param.name; });

TEST(PitchPointRemoveRegions, AnchoredRegionGoesOthersFollow)
{
    // An inner point is removed below, so the note isn't trimmed and the effects on the anchors
    // can be seen alone.
    NoteData n = noteWith(60, 0.0, 4.0, pitchCurve({ { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 0.75, 3.0 }, { 1.0, 0.0 } }));
    n.LFO.push_back(anchoredLfo(0, 1, 0.0, 0.25));   // anchored to the removed point: deleted
    n.LFO.push_back(anchoredLfo(2, 3, 0.5, 0.75));   // shifts down
    n.chop = true;
    // Neither chop anchor names the removed point, so both just drop by one, from 2 and 4 to 1 and
    // 3, and the chop stays on.
    n.chopSettings.ra0 = 2;
    n.chopSettings.ra1 = 4;
    NoteSequence seq;
    const int id = addNote(seq, n);

    seq.removePitchPoint(id, 1);

    const NoteData after = noteById(seq, id);
    ASSERT_EQ(after.LFO.size(), 1u);
    EXPECT_EQ(after.LFO[0].ai0, 1);
    EXPECT_EQ(after.LFO[0].ai1, 2);
    EXPECT_TRUE(after.chop);
    EXPECT_EQ(after.chopSettings.ra0, 1);
    EXPECT_EQ(after.chopSettings.ra1, 3);
}

TEST(PitchPointRemoveRegions, TrimKeepsAnchoredRegionsOnTheirPointsAndCollapsedChopTurnsOff)
{
    NoteData n = noteWith(60, 0.0, 4.0, pitchCurve({ { 0.0, 0.0 }, { 0.5, 1.0 }, { 0.75, 2.0 }, { 1.0, 3.0 } }));
    n.LFO.push_back(anchoredLfo(1, 2, 0.5, 0.75));
    n.LFO[0].p0 = 1.0;
    n.LFO[0].p1 = 2.0;
    n.LFO[0].GP = ccCurve({ { 0.5, 1.0 }, { 0.75, 2.0 } });
    // This region gets times but no anchors, so it can't take its position from a point and must
    // be rescaled itself.
    NoteLfo loose;
    loose.t0 = 0.25;
    loose.t1 = 0.5;
    n.LFO.push_back(loose);
    n.chop = true;
    n.chopSettings.ra0 = 2;
    n.chopSettings.ra1 = 3;
    ExprLfo expr;
    expr.type = 0;
    expr.t0 = 0.5;
    expr.t1 = 0.75;
    n.ExprLFO.push_back(expr);
    NoteSequence seq;
    const int id = addNote(seq, n);

    seq.removePitchPoint(id, 3);  // last point: note ends at 0.75 → 3 beats

    const NoteData after = noteById(seq, id);
    EXPECT_DOUBLE_EQ(after.len, 3.0);
    ASSERT_EQ(after.PP.size(), 3u);
    EXPECT_EQ(after.PP[0].t, 0.0);
    // The new length is 0.75 of the old one, so times are divided by 0.75: 0.5 becomes 2/3, 0.75
    // becomes 1, and the loose region's start at 0.25 becomes 1/3. Regions, their curves and the
    // expression regions need the same scaling to stay at the same beats.
    EXPECT_DOUBLE_EQ(after.PP[1].t, 0.5 / 0.75);
    EXPECT_DOUBLE_EQ(after.PP[2].t, 1.0);
    ASSERT_EQ(after.LFO.size(), 2u);
    EXPECT_DOUBLE_EQ(after.LFO[0].t0, after.PP[1].t);
    EXPECT_DOUBLE_EQ(after.LFO[0].t1, 1.0);
    EXPECT_DOUBLE_EQ(after.LFO[0].GP[0].t, after.PP[1].t);
    EXPECT_DOUBLE_EQ(after.LFO[1].t0, 0.25 / 0.75);
    EXPECT_DOUBLE_EQ(after.ExprLFO[0].t0, 0.5 / 0.75);
    EXPECT_DOUBLE_EQ(after.ExprLFO[0].t1, 1.0);
    // ra1 took the removed index - 1, which equals ra0: the chop collapsed.
    EXPECT_FALSE(after.chop);
    // Both anchors are reset to -1, so no stale point index is left in the record of a chop that
    // is off.
    EXPECT_EQ(after.chopSettings.ra0, -1);
    EXPECT_EQ(after.chopSettings.ra1, -1);
}

// ---- Curve ends ----

struct EndsCase
{
    std::string name;
    PitchPointList curve;
    // Whether the call should raise the note revision; a curve that is already complete must not
    // cause a publication.
    bool publishes;
    PitchPointList expected;
};

void PrintTo(const EndsCase& c, std::ostream* os)
{
    *os << c.name;
}

class PitchCurveEnds : public ::testing::TestWithParam<EndsCase>
{
};

TEST_P(PitchCurveEnds, StartsAtZeroAndEndsAtOne)
{
    const auto& c = GetParam();
    NoteSequence seq;
    const int id = addNote(seq, noteWith(60, 0.0, 1.0, c.curve));
    const auto before = seq.getRevision();

    seq.ensurePitchCurveEnds(id);

    // At most one publication is expected, even when the call adds points at both ends.
    EXPECT_EQ(seq.getRevision(), before + (c.publishes ? 1 : 0));
    const NoteData after = noteById(seq, id);
    ASSERT_EQ(after.PP.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
    {
        EXPECT_EQ(after.PP[i].t, c.expected[i].t) << i;
        EXPECT_EQ(after.PP[i].p, c.expected[i].p) << i;
        EXPECT_EQ(after.PP[i].org, c.expected[i].org) << i;
    }
}

// The inserted start point has value 0, not the value of its neighbour, whereas the appended end
// point copies the last ordinary value and has org 1. An automatic point next to an ordinary one
// at 1 is redundant and goes. One stranded at 0.8 is replaced by a new one at 1.
INSTANTIATE_TEST_SUITE_P(
    All, PitchCurveEnds,
    ::testing::Values(
        EndsCase { "Empty", {}, true, { pitchPoint(0, 0), pitchPoint(1, 0, 1) } },
        EndsCase { "AppendsEnd", { pitchPoint(0, 0), pitchPoint(0.5, 2) }, true,
                   { pitchPoint(0, 0), pitchPoint(0.5, 2), pitchPoint(1, 2, 1) } },
        EndsCase { "AlreadyComplete", { pitchPoint(0, 0), pitchPoint(1, 0) }, false,
                   { pitchPoint(0, 0), pitchPoint(1, 0) } },
        EndsCase { "InsertsStart", { pitchPoint(0.2, 1), pitchPoint(1, 1) }, true,
                   { pitchPoint(0, 0), pitchPoint(0.2, 1), pitchPoint(1, 1) } },
        EndsCase { "DropsDuplicateEndPoint", { pitchPoint(0, 0), pitchPoint(1, 2), pitchPoint(1, 2, 1) }, true,
                   { pitchPoint(0, 0), pitchPoint(1, 2) } },
        EndsCase { "ReplacesStrandedEndPoint", { pitchPoint(0, 0), pitchPoint(0.5, 3), pitchPoint(0.8, 3, 1) }, true,
                   { pitchPoint(0, 0), pitchPoint(0.5, 3), pitchPoint(1, 3, 1) } }),
    [](const auto& info) { return info.param.name; });

TEST(PitchCurveEndsAnchors, InsertedStartShiftsAnchorsAndAnchoredEndPointStays)
{
    PitchPointList curve = { pitchPoint(0.2, 1), pitchPoint(0.5, 1), pitchPoint(0.5, 1, 1) };
    NoteData n = noteWith(60, 0.0, 1.0, curve);
    // ai1 names the automatic point at 0.5. That point is stranded and would normally be dropped,
    // but dropping it would leave the region without its end, so it must be kept. The point
    // inserted at the front then shifts the anchors from 1 and 2 to 2 and 3.
    n.LFO.push_back(anchoredLfo(1, 2, 0.5, 0.5));
    NoteSequence seq;
    const int id = addNote(seq, n);

    seq.ensurePitchCurveEnds(id);

    const NoteData after = noteById(seq, id);
    ASSERT_EQ(after.PP.size(), 5u);  // (0,0) in front, the anchored end point kept, a new end point
    EXPECT_EQ(after.PP[0].t, 0.0);
    EXPECT_EQ(after.PP[3].org, 1);
    EXPECT_EQ(after.PP[3].t, 0.5);
    EXPECT_EQ(after.PP[4].t, 1.0);
    EXPECT_EQ(after.LFO[0].ai0, 2);
    EXPECT_EQ(after.LFO[0].ai1, 3);
}

// ---- Expression points ----

TEST(ExpressionPoints, AddClampsValueNotTimeAndSorts)
{
    NoteSequence seq;
    // addNote supplies expression curves with points at 0 and 1, which is why the lists below hold
    // more than the added points.
    const int id = seq.addNote(60, 0.0, 1.0);

    seq.addPressurePoint(id, 0.5, 1.7);
    // The time of 1.5 is past the note's end and is stored as it is; values are what gets clamped,
    // as 1.7 to 1 and -1.0 to 0.
    seq.addPressurePoint(id, 1.5, 0.2);
    seq.addSlidePoint(id, 0.25, -1.0);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(timesOf(after.PressP), (std::vector<double> { 0.0, 0.5, 1.0, 1.5 }));
    EXPECT_EQ(after.PressP[1].v, 1.0);
    // Each list has its own edited flag, so pressure and slide edits must leave paEd false.
    EXPECT_TRUE(after.prEd);
    EXPECT_EQ(after.SlideP[1].v, 0.0);
    EXPECT_TRUE(after.slEd);
    EXPECT_FALSE(after.paEd);
}

TEST(ExpressionPoints, SetListSortsAndMarksEdited)
{
    NoteSequence seq;
    const int id = seq.addNote(60, 0.0, 1.0);
    seq.setNotePanPoints(id, ccCurve({ { 0.9, 0.1 }, { 0.1, 0.9 } }));
    const NoteData after = noteById(seq, id);
    EXPECT_EQ(timesOf(after.PanP), (std::vector<double> { 0.1, 0.9 }));
    EXPECT_TRUE(after.paEd);
}

TEST(ExpressionPoints, MoveStaysInsideNeighboursAndClampsValue)
{
    struct Case
    {
        const char* name;
        CCPointList list;
        int index;
        double t;
        double v;
        double expectedT;
        double expectedV;
    };
    // Neighbours limit the time with a margin of 0.001: 0.6 - 0.001 = 0.599 and 0.4 + 0.001 =
    // 0.401. Without a next point the limit is 1, so 2.0 becomes 1.0. Values are clamped to 0..1
    // separately.
    const Case cases[] = {
        { "OnlyPointPastEnd", ccCurve({ { 0.5, 0.5 } }), 0, 2.0, 0.3, 1.0, 0.3 },
        { "BoundedByNext", ccCurve({ { 0.0, 0.5 }, { 0.4, 0.5 }, { 0.6, 0.5 } }), 1, 0.9, 1.4, 0.599, 1.0 },
        { "BoundedByPrevious", ccCurve({ { 0.0, 0.5 }, { 0.4, 0.5 }, { 0.6, 0.5 } }), 2, 0.1, -0.2, 0.401, 0.0 },
    };
    for (const auto& c : cases)
    {
        NoteSequence seq;
        const int id = seq.addNote(60, 0.0, 1.0);
        seq.setNotePanPoints(id, c.list);
        NoteData* n = seq.findNote(id);
        // Setting the list has already raised this flag. It is cleared here so that the last check
        // proves movePanPoint raises it again.
        n->paEd = false;
        seq.movePanPoint(id, c.index, c.t, c.v);
        const NoteData after = noteById(seq, id);
        EXPECT_NEAR(after.PanP[static_cast<std::size_t>(c.index)].t, c.expectedT, 1e-12) << c.name;
        EXPECT_EQ(after.PanP[static_cast<std::size_t>(c.index)].v, c.expectedV) << c.name;
        EXPECT_TRUE(after.paEd) << c.name;
    }
}

TEST(ExpressionPoints, RemovalDropsRegionsAnchoredInItsOwnListOnly)
{
    NoteData n = noteWith(60, 0.0, 1.0);
    n.PressP = ccCurve({ { 0.0, 1.0 }, { 0.3, 0.5 }, { 0.6, 0.5 }, { 1.0, 1.0 } });
    n.SlideP = ccCurve({ { 0.0, 0.5 }, { 0.3, 0.5 }, { 1.0, 0.5 } });
    ExprLfo pressureAnchored;
    pressureAnchored.type = 0;
    pressureAnchored.ai0 = 1;
    pressureAnchored.ai1 = 2;
    ExprLfo pressureLater = pressureAnchored;
    pressureLater.ai0 = 2;
    pressureLater.ai1 = 3;
    // The slide region has the same anchor numbers as the pressure region that will be deleted.
    // They refer to SlideP, so removing a pressure point must not touch them.
    ExprLfo slide = pressureAnchored;
    slide.type = 1;
    n.ExprLFO = { pressureAnchored, slide, pressureLater };
    NoteSequence seq;
    const int id = addNote(seq, n);

    // Index 1 anchors the first pressure region, which is dropped. The later one moves from 2 and
    // 3 to 1 and 2, and the remaining regions keep their order.
    seq.removePressurePoint(id, 1);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(timesOf(after.PressP), (std::vector<double> { 0.0, 0.6, 1.0 }));
    EXPECT_TRUE(after.prEd);
    EXPECT_EQ(after.start, 0.0);  // expression removal never trims
    EXPECT_EQ(after.len, 1.0);
    ASSERT_EQ(after.ExprLFO.size(), 2u);
    EXPECT_EQ(after.ExprLFO[0].type, 1);
    EXPECT_EQ(after.ExprLFO[0].ai0, 1);  // slide region untouched
    EXPECT_EQ(after.ExprLFO[1].ai0, 1);
    EXPECT_EQ(after.ExprLFO[1].ai1, 2);
}

TEST(ExpressionPoints, ShiftIndicesPublishesOnlyOnChange)
{
    NoteData n = noteWith(60, 0.0, 1.0);
    ExprLfo r;
    r.type = 2;
    r.ai0 = 1;
    r.ai1 = 3;
    ExprLfo unanchored;
    unanchored.type = 2;
    n.ExprLFO = { r, unanchored };
    NoteSequence seq;
    const int id = addNote(seq, n);
    auto before = seq.getRevision();

    // The last argument is the first index to shift. No anchor of type 2 is 4 or higher and there
    // is no region of type 0, so neither call may publish.
    seq.shiftExprLfoIndices(id, 2, 4);
    seq.shiftExprLfoIndices(id, 0, 0);
    EXPECT_EQ(seq.getRevision(), before);

    // Starting at index 2, ai1 rises from 3 to 4 while ai0 stays at 1, below the start. The
    // unanchored region keeps its -1.
    seq.shiftExprLfoIndices(id, 2, 2);
    EXPECT_EQ(seq.getRevision(), before + 1);
    const NoteData after = noteById(seq, id);
    EXPECT_EQ(after.ExprLFO[0].ai0, 1);
    EXPECT_EQ(after.ExprLFO[0].ai1, 4);
    EXPECT_EQ(after.ExprLFO[1].ai0, -1);
}

}  // namespace
}  // namespace tq
