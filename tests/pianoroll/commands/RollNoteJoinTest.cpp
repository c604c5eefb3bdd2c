// Join on hand-built notes (pitch curves, expression, LFO regions, attributes, voice chains,
// seeds), and Join Points: weld, hand-over to Join and merge, with the selection after each.

#include "pianoroll/core/RollFixture.h"

#include "pianoroll/commands/RollNoteJoin.h"
#include "support/PointBuilders.h"

namespace tq::test
{
namespace
{

using Curve = std::vector<std::pair<double, double>>;

// Keeps only time and pitch of each point, so that two curves can be compared with == while the
// other point fields are ignored.
Curve curveOf (const NoteData& n)
{
    Curve c;
    for (const auto& p : n.PP)
        c.emplace_back (p.t, p.p);
    return c;
}

// The size check is an ASSERT because the loop indexes both lists. It leaves only this helper, so
// the calling test goes on after a mismatch.
void expectCurve (const NoteData& n, const Curve& expected)
{
    const auto got = curveOf (n);
    ASSERT_EQ (got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (got[i].first, expected[i].first, 1e-9);
        EXPECT_NEAR (got[i].second, expected[i].second, 1e-9);
    }
}

// Ids are given by hand because these notes go straight to the join functions and no sequence
// assigns them.
NoteData note (int nn, double start, double len, int id, PitchPointList points = {})
{
    auto n = makeNote (nn, start, len);
    n.id = id;
    n.PP = std::move (points);
    return n;
}

// The values are the fixed length in beats, the random flag, and the shortest and longest random
// length. With the flag off every transition takes 0.1 beats.
const JoinTransitions fixed01 { 0.1, false, 0.01, 1.0 };

struct SweepCase
{
    const char* name;
    NoteList group;
    Curve expected;
};

TEST (RollNoteJoin, SweepGivesTheExactPitchCurve)
{
    // Times are fractions of the joined length and pitches are offsets from the first note. For
    // the fifth, 2 beats long, the old pitch is held until 1.0 - 0.1 = 0.9 beats, which is 0.45,
    // and 7 is reached at beat 1, which is 0.5. In the overlap, 4 beats long, the return at beat 2
    // gives 1.9 / 4 = 0.475 and 0.5. A pitch step of only 0.005 adds no points at all.
    const SweepCase cases[] = {
        { "a fifth, back to back", { note (60, 0.0, 1.0, 1), note (67, 1.0, 1.0, 2) },
          { { 0.0, 0.0 }, { 0.45, 0.0 }, { 0.5, 7.0 }, { 1.0, 7.0 } } },
        // The later note ends first: the curve goes back to the earlier one, holding one
        // transition before that end.
        { "overlap", { note (60, 0.0, 4.0, 1), note (64, 1.0, 1.0, 2) },
          { { 0.0, 0.0 }, { 0.225, 0.0 }, { 0.25, 4.0 }, { 0.475, 4.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } } },
        { "within 0.01 semitone", { note (60, 0.0, 1.0, 1), [] { auto n = note (60, 1.0, 1.0, 2); n.mp = 0.005; return n; }() },
          { { 0.0, 0.0 }, { 1.0, 0.0 } } },
        // Points of the most recent note are copied; the earlier note's points under it, and
        // points after their note's end event, are not.
        { "curves", { note (60, 0.0, 2.0, 1, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 0.75, 1.0 }, { 1.0, 0.0 } })),
                      note (62, 1.0, 1.0, 2, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 1.0, 3.0 } })) },
          { { 0.0, 0.0 }, { 0.45, 0.0 }, { 0.5, 2.0 }, { 1.0, 2.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto joined = joinNoteGroupResult (c.group, fixed01, 42);
        ASSERT_TRUE (joined.has_value());
        EXPECT_EQ (joined->nn, 60);
        EXPECT_DOUBLE_EQ (joined->start, c.group.front().start);
        expectCurve (*joined, c.expected);
    }
}

// One note has nothing to join with. Two notes of zero length leave a joined length of 0, and
// positions along the curve are fractions of that length.
TEST (RollNoteJoin, GroupsThatCannotJoinGiveNothing)
{
    EXPECT_FALSE (joinNoteGroupResult ({ note (60, 0.0, 1.0, 1) }, fixed01, 1));
    EXPECT_FALSE (joinNoteGroupResult ({ note (60, 2.0, 0.0, 1), note (64, 2.0, 0.0, 2) }, fixed01, 1));
}

TEST (RollNoteJoin, ExpressionLfoRegionsAndAttributesAreCarriedOver)
{
    // The joined note is 2 beats long, so everything from the first note is squeezed into 0 to 0.5
    // and everything from the second into 0.5 to 1.
    auto a = note (60, 0.0, 1.0, 1);
    a.prEd = true;
    a.PressP = { { 0.0, 0.2 }, { 1.0, 0.8, 0.0, 0.0, 0.5, 0.1 } };
    a.vel = 90;
    a.relVel = 10;
    a.och = 3;
    a.customCol = true;
    a.colA = 0xff112233;
    a.ghosted = true;
    NoteLfo region;
    region.t0 = 0.25;
    region.t1 = 0.75;
    region.ai0 = 0;
    region.ai1 = 1;
    region.GP = { { 0.5, 1.0, -0.2, 0.0, 0.2, 0.0 } };
    a.LFO = { region };
    auto b = note (67, 1.0, 1.0, 2);
    b.relVel = 77;
    b.vel = 20;
    NoteLfo other;
    other.t0 = 0.0;
    other.t1 = 1.0;
    other.GP = { { 0.5, 0.5 } };
    b.LFO = { other };

    // The later note is passed first, so the result has to go by start times and not by the order
    // of the list.
    const auto j = joinNoteGroupResult ({ b, a }, fixed01, 7);
    ASSERT_TRUE (j.has_value());
    ASSERT_EQ (j->PressP.size(), 3u);  // a's two points in the first half, then held to the end
    EXPECT_DOUBLE_EQ (j->PressP[1].t, 0.5);
    // Handle offsets along time are scaled like the times themselves: 0.5 of a 1-beat note is 0.25
    // of the 2-beat result.
    EXPECT_DOUBLE_EQ (j->PressP[1].hox, 0.25);
    EXPECT_DOUBLE_EQ (j->PressP[2].t, 1.0);
    EXPECT_DOUBLE_EQ (j->PressP[2].v, 0.8);
    EXPECT_TRUE (j->prEd);
    EXPECT_FALSE (j->slEd);
    EXPECT_TRUE (j->SlideP.empty());  // the sequence gives the default

    // The first region runs from 0.25 / 2 to 0.75 / 2. The second begins where its note does, and
    // its pitches are raised by 67 - 60 = 7, which turns 0.5 into 7.5.
    ASSERT_EQ (j->LFO.size(), 2u);
    EXPECT_DOUBLE_EQ (j->LFO[0].t0, 0.125);
    EXPECT_DOUBLE_EQ (j->LFO[0].t1, 0.375);
    EXPECT_EQ (j->LFO[0].ai0, -1);
    EXPECT_DOUBLE_EQ (j->LFO[0].GP[0].t, 0.25);
    EXPECT_DOUBLE_EQ (j->LFO[0].GP[0].hox, 0.1);
    EXPECT_DOUBLE_EQ (j->LFO[1].t0, 0.5);
    EXPECT_DOUBLE_EQ (j->LFO[1].p0, 7.0);
    EXPECT_DOUBLE_EQ (j->LFO[1].GP[0].v, 7.5);
    EXPECT_DOUBLE_EQ (j->LFO[1].GP[0].t, 0.75);

    // Velocity, channel and colour come from the earliest note and the release velocity from the
    // last one. The ghost state is not taken over, although the first note has it.
    EXPECT_EQ (j->vel, 90);
    EXPECT_EQ (j->relVel, 77);
    EXPECT_EQ (j->och, 3);
    EXPECT_TRUE (j->customCol);
    EXPECT_EQ (j->colA, 0xff112233u);
    EXPECT_FALSE (j->ghosted);
}

TEST (RollNoteJoin, RandomTransitionsRepeatForOneSeed)
{
    const JoinTransitions random { 0.5, true, 0.05, 0.9 };
    const NoteList line { note (60, 0.0, 2.0, 1), note (65, 2.0, 2.0, 2), note (62, 4.0, 2.0, 3) };
    // Join has to be repeatable: the same notes and seed give exactly the same curve, compared
    // with == and no tolerance, while another seed gives a different one.
    const auto first = joinNoteGroupResult (line, random, 1234);
    const auto again = joinNoteGroupResult (line, random, 1234);
    const auto other = joinNoteGroupResult (line, random, 99);
    ASSERT_TRUE (first && again && other);
    EXPECT_EQ (curveOf (*first), curveOf (*again));
    EXPECT_NE (curveOf (*first), curveOf (*other));
    // The hold before the second start lies one transition length before it (start event 1).
    const double length = joinTransitionLength (random, 1234, 1);
    EXPECT_GE (length, 0.05);
    EXPECT_LE (length, 0.9);
    // The line lasts 6 beats, so the hold point at 2.0 - length is divided by 6. That only matches
    // if the join draws its length by the same seed and event index as the call above.
    EXPECT_NEAR (curveOf (*first)[1].first, (2.0 - length) / 6.0, 1e-9);
    // The chain index is mixed into the seed, so chains joined in one go do not all repeat the
    // same transitions.
    EXPECT_NE (joinChainSeed (0, 42), joinChainSeed (1, 42));
}

TEST (RollNoteJoin, SmartChainsFollowParallelLines)
{
    NoteList notes;
    int id = 1;
    for (int k = 0; k < 3; ++k)
    {
        // Two parallel lines, 72, 74, 76 and 48, 50, 52, with the lower one 0.01 beats late, as in
        // loose playing.
        notes.push_back (note (72 + 2 * k, k * 1.0, 1.0, id++));
        notes.push_back (note (48 + 2 * k, k * 1.0 + 0.01, 1.0, id++));
    }
    // The chains are built from sorted notes. The low line comes out first even though it starts
    // slightly later.
    sortNotesForJoin (notes);
    const auto chains = buildJoinVoiceChains (notes);
    ASSERT_EQ (chains.size(), 2u);
    std::vector<int> low, high;
    for (const auto& n : chains[0])
        low.push_back (n.nn);
    for (const auto& n : chains[1])
        high.push_back (n.nn);
    EXPECT_EQ (low, (std::vector<int> { 48, 50, 52 }));
    EXPECT_EQ (high, (std::vector<int> { 72, 74, 76 }));

    // Starting more than clamp(0.2 x 2, 0.02, 0.25) before the chain ends opens a new one.
    NoteList overlap { note (60, 0.0, 2.0, 1), note (62, 1.7, 1.0, 2) };
    // 0.2 x 2 = 0.4 is clamped to 0.25. A start at 1.7 is 0.3 before the end and too early; a
    // start at 1.8 is only 0.2 before it and continues the chain.
    EXPECT_EQ (buildJoinVoiceChains (overlap).size(), 2u);
    NoteList close { note (60, 0.0, 2.0, 1), note (62, 1.8, 1.0, 2) };
    EXPECT_EQ (buildJoinVoiceChains (close).size(), 1u);
}

class RollJoinCommandTest : public RollTest
{
protected:
    int depth() const { return seq.getUndoDepth(); }
};

TEST_F (RollJoinCommandTest, PlainJoinIsOneUndoStepAndSelectsTheResult)
{
    // Smart mode is switched off here because it is on by default, as the smart test below relies
    // on.
    roll->joinSmartMode = false;
    roll->joinLen = 0.1;
    const int a = add (makeNote (60, 0.0, 1.0));
    const int b = add (makeNote (67, 1.0, 1.0));
    roll->selectedNoteIds = { a, b };
    const int before = depth();
    roll->joinSelectedNotes();
    EXPECT_EQ (depth(), before + 1);
    ASSERT_EQ (roll->noteCache.size(), 1u);
    const auto joined = roll->noteCache.front();
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { joined.id });
    EXPECT_EQ (roll->focusedNoteId, joined.id);
    EXPECT_DOUBLE_EQ (joined.len, 2.0);
    // The same curve as for the fifth in the sweep test, which shows that joinLen reaches the join
    // as its transition length.
    expectCurve (joined, { { 0.0, 0.0 }, { 0.45, 0.0 }, { 0.5, 7.0 }, { 1.0, 7.0 } });
}

TEST_F (RollJoinCommandTest, SmartJoinKeepsASingleNoteChainAndSkipsZeroSpans)
{
    const int a = add (makeNote (72, 0.0, 1.0));
    const int b = add (makeNote (74, 1.0, 1.0));
    const int lone = add (makeNote (40, 0.0, 0.5));
    add (makeNote (41, 0.1, 0.5));  // not selected
    roll->selectedNoteIds = { a, b, lone };
    roll->joinSelectedNotes();
    // The two high notes become one and the low note forms a chain of its own, which is left
    // untouched with its id and stays selected. With the unselected note, three of the four
    // remain.
    EXPECT_EQ (roll->selectedNoteIds.size(), 2u);
    EXPECT_EQ (roll->selectedNoteIds.count (lone), 1u);
    EXPECT_EQ (cached (lone).len, 0.5);
    EXPECT_EQ (seq.getNumNotes(), 3);

    // Notes of zero length only: nothing changes, no undo step.
    const int z1 = add (makeNote (60, 8.0, 0.0));
    const int z2 = add (makeNote (62, 8.0, 0.0));
    roll->joinSmartMode = false;
    roll->selectedNoteIds = { z1, z2 };
    const int before = depth();
    roll->joinSelectedNotes();
    EXPECT_EQ (depth(), before);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { z1, z2 }));
    // -1 tells the caller that no note was made.
    EXPECT_EQ (roll->joinNoteGroup ({ cached (z1), cached (z2) }, 1), -1);
}

TEST_F (RollJoinCommandTest, WeldJoinsAnEndPointToAStartPoint)
{
    roll->joinSmartMode = false;
    // The last point of a is automatic: the point before it is the end point.
    auto head = curve (60, 0.0, 1.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 1.0 } }));
    head.PP.back().org = 1;
    const int a = add (head);
    const int b = add (curve (64, 2.0, 1.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 1.0, 1.0 } })));
    // The pairs are note id and point index. Welding needs the end point of one note and the start
    // point of the other, whichever was selected first.
    roll->selectedPoints = { { b, 0 }, { a, 1 } };
    const int before = depth();
    roll->joinSelectedPoints();
    EXPECT_EQ (depth(), before + 1);
    ASSERT_EQ (roll->noteCache.size(), 1u);
    const auto w = roll->noteCache.front();
    // The weld runs from the start of a to the end of b, beats 0 to 3, and is written relative to
    // a's note number. The end of b, 64 + 1, therefore becomes 5.
    EXPECT_DOUBLE_EQ (w.start, 0.0);
    EXPECT_DOUBLE_EQ (w.len, 3.0);
    EXPECT_EQ (w.nn, 60);
    // Middle point: between beats 0.5 and 2, at the mean of 1 and 4 + 0.
    expectCurve (w, { { 0.0, 0.0 }, { 1.25 / 3.0, 2.5 }, { 1.0, 5.0 } });
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { w.id });
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { w.id, 1 } }));
}

// The end point belongs to the later note, so the weld would run from beat 4 back to beat 1. With
// no positive length both notes stay and no undo step is taken.
TEST_F (RollJoinCommandTest, WeldWithNoLengthChangesNothing)
{
    roll->joinSmartMode = false;
    const int a = add (curve (60, 4.0, 1.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 1.0, 0.0 } })));
    const int b = add (curve (64, 0.0, 1.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 1.0, 0.0 } })));
    roll->selectedPoints = { { a, 1 }, { b, 0 } };
    const int before = depth();
    roll->joinSelectedPoints();
    EXPECT_EQ (depth(), before);
    EXPECT_EQ (seq.getNumNotes(), 2);
}

TEST_F (RollJoinCommandTest, OtherPointsOnTwoNotesGoToJoin)
{
    struct Case
    {
        const char* name;
        bool smart;
        std::pair<int, int> first, second;  // point indices on a and b
    };
    // Smart mode sends even a proper end and start pair to Join. With it off, two start points are
    // not a weld pair and go to Join as well.
    for (const auto& c : { Case { "weld pair in smart mode", true, { 0, 1 }, { 1, 0 } },
                           Case { "no end/start pair", false, { 0, 0 }, { 1, 0 } } })
    {
        SCOPED_TRACE (c.name);
        for (const auto& n : seq.getNotes())
            seq.removeNoteById (n.id);
        roll->joinSmartMode = c.smart;
        const int a = add (curve (60, 0.0, 1.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 1.0, 0.0 } })));
        const int b = add (curve (62, 1.0, 1.0, tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 1.0, 0.0 } })));
        roll->selectedPoints = { { c.first.first == 0 ? a : b, c.first.second }, { c.second.first == 0 ? a : b, c.second.second } };
        // The join removes the notes these ids refer to, so the point and segment selections must
        // both be emptied.
        roll->selectedSegments = { { a, 0 } };
        roll->joinSelectedPoints();
        ASSERT_EQ (roll->noteCache.size(), 1u);
        EXPECT_DOUBLE_EQ (roll->noteCache.front().len, 2.0);
        EXPECT_TRUE (roll->selectedPoints.empty());
        EXPECT_TRUE (roll->selectedSegments.empty());
        EXPECT_EQ (roll->selectedNoteIds, std::set<int> { roll->noteCache.front().id });
    }
}

TEST_F (RollJoinCommandTest, PointsOfOneNoteMergeIntoTheirMean)
{
    const int a = add (curve (60, 0.0, 2.0,
                              tq::testing::pitchCurve ({ { 0.0, 0.0 }, { 0.2, 0.0 }, { 0.4, 2.0 }, { 0.6, 4.0 }, { 1.0, 0.0 } })));
    roll->selectedPoints = { { a, 1 }, { a, 2 }, { a, 3 } };
    const int before = depth();
    roll->joinSelectedPoints();
    EXPECT_EQ (depth(), before + 1);
    // The three points give one at t (0.2 + 0.4 + 0.6) / 3 = 0.4 and pitch (0 + 2 + 4) / 3 = 2. It
    // takes the index of the first of them, 1, and is selected.
    expectCurve (cached (a), { { 0.0, 0.0 }, { 0.4, 2.0 }, { 1.0, 0.0 } });
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { a, 1 } }));

    NoteData n = cached (a);
    EXPECT_EQ (mergePitchPoints (n, { 0, 7 }), -1);  // an index out of range leaves the note
    EXPECT_EQ (n.PP.size(), 3u);
}

TEST_F (RollJoinCommandTest, AltClickJoinHookTakesTheGestureUndoOnce)
{
    const int a = add (makeNote (60, 0.0, 1.0));
    const int b = add (makeNote (62, 1.0, 1.0));
    // Within an armed gesture the join must use the gesture's undo step and not add its own, so
    // the depth grows by exactly one over the whole gesture.
    roll->armGestureUndo();
    const int before = depth();
    const int joined = roll->commandHooks.joinNotes (a, b);
    roll->endGestureUndo();
    EXPECT_GE (joined, 0);
    EXPECT_EQ (depth(), before + 1);
    EXPECT_EQ (seq.getNumNotes(), 1);
}

} // namespace
} // namespace tq::test
