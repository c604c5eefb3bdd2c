/*
 * Exercises the NoteSequence edits that address notes by id, from single setters to batch
 * replacement and nested update brackets. The usual path is to build a NoteData, add it, read the
 * revision, make one edit, then check both the note read back and the revision, which rises by one
 * for each publication. Curve and region times are fractions of the note length, so many expected
 * values follow from old length divided by new length. Tables of named cases feed the
 * parameterized tests, and plain tests cover edits that involve several notes or several calls.
 */
#include "NoteEditsFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace tq
{
namespace
{

using namespace tq::testing;

// Smallest note length in beats that the length edits may leave behind. It is a power of two,
// hence exact in a double, so EXPECT_EQ can compare it.
constexpr double kShortest = 1.0 / 64.0;

// ---- Simple setters ----

struct SetterCase
{
    // Becomes the test name suffix through the lambda in INSTANTIATE_TEST_SUITE_P, so it has to be
    // unique and hold only letters, digits and underscores.
    std::string name;
    // Runs in both parameterized tests: with a known id it must publish exactly once, with an
    // unknown id not at all. A new case has to satisfy both.
    std::function<void(NoteSequence&, int)> edit;
    std::function<void(const NoteData&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SetterCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SetterCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteSetters : public ::testing::TestWithParam<SetterCase>
{
};

TEST_P(NoteSetters, ChangesTheNoteAndPublishesOnce)
{
    NoteSequence seq;
    NoteData start = noteWith(60, 2.0, 2.0, pitchCurve({ { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    start.colA = 0xff000001;
    start.colB = 0xff000002;
    start.ptCol = 0xff000003;
    // The flags start as true and the colours hold three distinct values, so cases that clear a
    // flag can show a change and also prove that the stored colour survives it.
    start.customCol = true;
    start.desDef = true;
    start.ptColSet = true;
    const int id = addNote(seq, start);
    // A neighbour with another key, checked at the end to show that the edit reached the addressed
    // note only.
    const int other = seq.addNote(40, 0.0, 1.0);
    const auto before = seq.getRevision();

    GetParam().edit(seq, id);

    EXPECT_EQ(seq.getRevision(), before + 1);
    const NoteData n = noteById(seq, id);
    EXPECT_EQ(n.id, id);
    GetParam().check(n);
    EXPECT_EQ(noteById(seq, other).nn, 40);
}

TEST_P(NoteSetters, UnknownIdChangesAndPublishesNothing)
{
    NoteSequence seq;
    seq.addNote(60, 0.0, 1.0);
    // A copy of the notes from before the call, to compare the key with afterwards.
    const auto notes = seq.getNotes();
    const auto before = seq.getRevision();

    GetParam().edit(seq, 999);

    EXPECT_EQ(seq.getRevision(), before);
    ASSERT_EQ(seq.getNumNotes(), 1);
    EXPECT_EQ(seq.getNotes()[0].nn, notes[0].nn);
}

// Out-of-range arguments are clamped, not refused: channel 20 ends as 15 and -3 as 0, release
// velocity 200 as 127 and -1 as 0. Such calls still publish once, like the other cases.
const SetterCase setterCases[] = {
    { "GhostOn", [](NoteSequence& s, int id) { s.setNoteGhostById(id, true); },
      [](const NoteData& n) { EXPECT_TRUE(n.ghosted); } },
    { "ChannelAboveRange", [](NoteSequence& s, int id) { s.setNoteOutputChannel(id, 20); },
      [](const NoteData& n) { EXPECT_EQ(n.och, 15); } },
    { "ChannelBelowRange", [](NoteSequence& s, int id) { s.setNoteOutputChannel(id, -3); },
      [](const NoteData& n) { EXPECT_EQ(n.och, 0); } },
    { "FinePitchClamped", [](NoteSequence& s, int id) { s.setNoteFinePitch(id, 0.8); },
      [](const NoteData& n) {
          EXPECT_EQ(n.mp, 0.5);
          // Key 60 plus the stored 0.5, so the exact pitch follows the clamped offset and not the
          // requested 0.8.
          EXPECT_EQ(n.getExactPitch(), 60.5);
      } },
    { "FinePitchNegative", [](NoteSequence& s, int id) { s.setNoteFinePitch(id, -0.25); },
      [](const NoteData& n) { EXPECT_EQ(n.mp, -0.25); } },
    { "ReleaseVelocityHigh", [](NoteSequence& s, int id) { s.setNoteReleaseVelocity(id, 200); },
      [](const NoteData& n) { EXPECT_EQ(n.relVel, 127); } },
    { "ReleaseVelocityLow", [](NoteSequence& s, int id) { s.setNoteReleaseVelocity(id, -1); },
      [](const NoteData& n) { EXPECT_EQ(n.relVel, 0); } },
    { "LengthStretchesCurves", [](NoteSequence& s, int id) { s.setNoteLength(id, 5.0); },
      [](const NoteData& n) {
          EXPECT_EQ(n.len, 5.0);
          // The fractions stay as they were, so the curve stretches from 2 to 5 beats.
          // setNoteLengthById, tested further down, rescales them instead to hold the points at
          // their beats.
          EXPECT_EQ(timesOf(n.PP), (std::vector<double> { 0.0, 0.5, 1.0 }));
      } },
    { "LengthRaisedToShortest", [](NoteSequence& s, int id) { s.setNoteLength(id, 0.001); },
      [](const NoteData& n) { EXPECT_EQ(n.len, kShortest); } },
    { "Colours", [](NoteSequence& s, int id) { s.setNoteColours(id, 0xff112233, 0xff445566); },
      [](const NoteData& n) {
          EXPECT_TRUE(n.customCol);
          EXPECT_EQ(n.colA, 0xff112233u);
          EXPECT_EQ(n.colB, 0xff445566u);
          // desDef was true in the start note; giving the note its own colours has to switch it
          // off in the same edit.
          EXPECT_FALSE(n.desDef);
      } },
    { "ClearColoursKeepsValues", [](NoteSequence& s, int id) { s.clearNoteColours(id); },
      [](const NoteData& n) {
          EXPECT_FALSE(n.customCol);
          // Clearing the colours does not bring the design default back: both flags end up false.
          EXPECT_FALSE(n.desDef);
          EXPECT_EQ(n.colA, 0xff000001u);
          EXPECT_EQ(n.colB, 0xff000002u);
      } },
    { "DesignDefault", [](NoteSequence& s, int id) { s.setNoteDesignDefault(id, false); },
      [](const NoteData& n) { EXPECT_FALSE(n.desDef); } },
    { "ExprColour", [](NoteSequence& s, int id) { s.setNoteExprColour(id, 3, 5); },
      [](const NoteData& n) {
          EXPECT_EQ(n.exprCol, 3);
          EXPECT_EQ(n.exprGrad, 5);
      } },
    { "ExprCCLane", [](NoteSequence& s, int id) { s.setNoteExprCCLane(id, 7); },
      [](const NoteData& n) { EXPECT_EQ(n.exprCCLane, 7); } },
    { "GradientStopsSelectOwnGradient",
      [](NoteSequence& s, int id) { s.setNoteGradientStops(id, { { 0.0f, 1 }, { 1.0f, 2 } }); },
      [](const NoteData& n) {
          ASSERT_EQ(n.ExprGS.size(), 2u);
          EXPECT_EQ(n.ExprGS[1].c, 2);
          // -1 selects the note's own stops in place of a numbered gradient, so storing the stops
          // has to set this field too.
          EXPECT_EQ(n.exprGrad, -1);
      } },
    { "LineWidth", [](NoteSequence& s, int id) { s.setNoteLineWidth(id, 2.5f); },
      [](const NoteData& n) { EXPECT_EQ(n.lineW, 2.5f); } },
    { "PointColour", [](NoteSequence& s, int id) { s.setNotePointColour(id, 0xff00ff00); },
      [](const NoteData& n) {
          EXPECT_TRUE(n.ptColSet);
          EXPECT_EQ(n.ptCol, 0xff00ff00u);
      } },
    { "ClearPointColourKeepsValue", [](NoteSequence& s, int id) { s.clearNotePointColour(id); },
      [](const NoteData& n) {
          EXPECT_FALSE(n.ptColSet);
          EXPECT_EQ(n.ptCol, 0xff000003u);
      } },
    { "ReplaceNoteKeepsId",
      [](NoteSequence& s, int id) {
          NoteData other = noteWith(72, 9.0, 0.5);
          // A foreign id that must not get into the sequence. The test body looks the note up by
          // its old id and compares it, so a copied 4242 would fail there.
          other.id = 4242;
          s.replaceNote(id, other);
      },
      [](const NoteData& n) {
          EXPECT_EQ(n.nn, 72);
          EXPECT_EQ(n.start, 9.0);
          EXPECT_TRUE(n.PP.empty());
      } },
    { "ClearChopRestoresDefaults",
      [](NoteSequence& s, int id) {
          // The unknown-id test runs this lambda as well, and there findNote yields null. The
          // direct writes below publish nothing, which leaves clearNoteChop as the single
          // publication counted.
          if (NoteData* n = s.findNote(id))
          {
              n->chop = true;
              n->chopSettings.slices = 9;
              n->chopSettings.CSlice = { 0.2, 0.4 };
              n->chopSettings.rs = 0.3;
              n->chopSettings.ra0 = 1;
          }
          s.clearNoteChop(id);
      },
      [](const NoteData& n) {
          EXPECT_FALSE(n.chop);
          // Comparing with a new NoteChop lets this check follow a changed default slice count;
          // the range, ra0 and gap are pinned to literal values instead.
          const NoteChop fresh;
          EXPECT_EQ(n.chopSettings.slices, fresh.slices);
          EXPECT_TRUE(n.chopSettings.CSlice.empty());
          EXPECT_EQ(n.chopSettings.rs, 0.0);
          EXPECT_EQ(n.chopSettings.re, 1.0);
          EXPECT_EQ(n.chopSettings.ra0, -1);
          EXPECT_EQ(n.chopSettings.gap, 0.1);
      } },
};

INSTANTIATE_TEST_SUITE_P(All, NoteSetters, ::testing::ValuesIn(setterCases),
                         [](const auto& info) { return info.param.name; });

TEST(NoteReplaceById, WritesEachIdOnceAndPublishesOnce)
{
    NoteSequence seq;
    const int a = addNote(seq, noteWith(60, 0.0, 1.0));
    const int b = addNote(seq, noteWith(62, 1.0, 1.0));
    const int c = addNote(seq, noteWith(64, 2.0, 1.0));
    const auto before = seq.getRevision();

    NoteData toC = noteWith(70, 5.0, 2.0);
    toC.id = c;
    NoteData toA = noteWith(71, 6.0, 1.0);
    toA.id = a;
    NoteData toALater = noteWith(72, 7.0, 1.0);
    toALater.id = a;
    NoteData gone = noteWith(40, 0.0, 1.0);
    gone.id = 9999;
    // The order differs from that in the sequence, and the unknown 9999 stands before the last
    // entry, so the test also shows that an id without a match is skipped and does not end the
    // batch.
    seq.replaceNotesById({ toC, toA, gone, toALater });

    EXPECT_EQ(seq.getRevision(), before + 1);
    EXPECT_EQ(noteById(seq, a).nn, 72);  // the later of one id wins
    EXPECT_EQ(noteById(seq, a).start, 7.0);
    EXPECT_EQ(noteById(seq, b).nn, 62);
    EXPECT_EQ(noteById(seq, c).nn, 70);
    EXPECT_EQ(noteById(seq, c).len, 2.0);
    EXPECT_EQ(seq.getNotes().size(), 3u);

    seq.replaceNotesById({ gone });
    seq.replaceNotesById({});
    EXPECT_EQ(seq.getRevision(), before + 1);  // nothing matched: nothing published
}

// ---- Length changes that keep absolute times ----

struct LengthCase
{
    std::string name;
    double oldLen;
    double newLen;
    // Fractions of oldLen. The list must not be empty, because the test writes to the last point
    // through back().
    std::vector<double> times;
    // Differs from newLen where the request lies below the shortest length.
    double expectedLen;
    // Fractions of expectedLen, one for each entry of times: points pushed past the end are
    // clamped, not removed.
    std::vector<double> expectedTimes;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteLengthById : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(NoteLengthById, RescalesPitchPointTimes)
{
    const auto& c = GetParam();
    NoteData n = noteWith(60, 1.0, c.oldLen);
    for (double t : c.times)
        n.PP.push_back(pitchPoint(t, 1.0));
    // This offset scales by old over new length just as the times do, but without their clamp:
    // when 4 beats become 2, the point itself stops at 1.0 while -0.1 still becomes -0.2.
    n.PP.back().hix = -0.1;
    NoteSequence seq;
    const int id = addNote(seq, n);

    seq.setNoteLengthById(id, c.newLen);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(after.len, c.expectedLen);
    ASSERT_EQ(after.PP.size(), c.expectedTimes.size());
    for (std::size_t i = 0; i < c.expectedTimes.size(); ++i)
        EXPECT_DOUBLE_EQ(after.PP[i].t, c.expectedTimes[i]) << i;
    // The tiny note is left out, since its curve keeps its fractions. Scaling by 0.00005 / 2 would
    // move 0.5 to 0.0000125 and squeeze the whole curve against the start.
    if (c.oldLen > 0.0001)
    {
        EXPECT_DOUBLE_EQ(after.PP.back().hix, -0.1 * c.oldLen / c.expectedLen);
    }
}

// New time is old time * old length / new length, held at 1 at most. Halving: 0.75 * 4 / 2 = 1.5,
// so 1.0. Doubling: 1.0 * 2 / 4 = 0.5. RaisedToShortest has to divide by the clamped 1/64 and not
// by the requested 0.01: 0.005 * 64 = 0.32.
INSTANTIATE_TEST_SUITE_P(
    All, NoteLengthById,
    ::testing::Values(LengthCase { "Halving", 4.0, 2.0, { 0.25, 0.75 }, 2.0, { 0.5, 1.0 } },
                      LengthCase { "Doubling", 2.0, 4.0, { 0.0, 1.0 }, 4.0, { 0.0, 0.5 } },
                      LengthCase { "RaisedToShortest", 1.0, 0.01, { 0.0, 0.005 }, kShortest, { 0.0, 0.32 } },
                      LengthCase { "TinyNoteKeepsFractions", 0.00005, 2.0, { 0.0, 0.5, 1.0 }, 2.0, { 0.0, 0.5, 1.0 } }),
    [](const auto& info) { return info.param.name; });

TEST(NoteLengthById, UneditedPressureBecomesTheDefaultPair)
{
    NoteData n = noteWith(60, 0.0, 2.0);
    n.PressP = ccCurve({ { 0.0, 0.3 }, { 0.5, 0.9 }, { 1.0, 0.2 } });
    // With prEd false the three points are discarded and a flat pair at 1.0 takes their place. The
    // next test sets the flag and sees its points kept and rescaled.
    n.prEd = false;
    NoteSequence seq;
    const int id = addNote(seq, n);

    seq.setNoteLengthById(id, 4.0);

    const NoteData after = noteById(seq, id);
    ASSERT_EQ(after.PressP.size(), 2u);
    EXPECT_EQ(after.PressP[0].t, 0.0);
    EXPECT_EQ(after.PressP[0].v, 1.0);
    EXPECT_EQ(after.PressP[1].t, 1.0);
    EXPECT_EQ(after.PressP[1].v, 1.0);
}

TEST(NoteLengthById, EditedCurveEdgesStayPinnedUnlessARegionCoversTheEdge)
{
    struct Case
    {
        const char* name;
        bool regionToEnd;
        double expectedLastTime;
    };
    // Going from 2 to 4 beats halves the fractions, so the middle point moves from 0.5 to 0.25.
    // The last point would move to 0.5 but is held at the note's end, unless a region reaches 1.0,
    // in which case it moves along with that region. Pitch points are not pinned, as the Doubling
    // case above shows.
    for (const Case c : { Case { "Pinned", false, 1.0 }, Case { "RegionReachesEnd", true, 0.5 } })
    {
        NoteData n = noteWith(60, 0.0, 2.0);
        n.PressP = ccCurve({ { 0.0, 0.3 }, { 0.5, 0.9 }, { 1.0, 0.2 } });
        n.prEd = true;
        if (c.regionToEnd)
        {
            ExprLfo r;
            r.type = 0;
            r.t0 = 0.5;
            r.t1 = 1.0;
            n.ExprLFO.push_back(r);
        }
        NoteSequence seq;
        const int id = addNote(seq, n);

        seq.setNoteLengthById(id, 4.0);

        const NoteData after = noteById(seq, id);
        // Both cases share one test body, so the streamed name is what identifies a failing one.
        // The size is asserted because the indexing below depends on it.
        ASSERT_EQ(after.PressP.size(), 3u) << c.name;
        EXPECT_EQ(after.PressP[0].t, 0.0) << c.name;
        EXPECT_DOUBLE_EQ(after.PressP[1].t, 0.25) << c.name;
        EXPECT_DOUBLE_EQ(after.PressP[2].t, c.expectedLastTime) << c.name;
    }
}

TEST(NoteLengthById, RegionsAndChopRangeKeepTheirBeats)
{
    NoteData n = noteWith(60, 0.0, 4.0, pitchCurve({ { 0.0, 0.0 }, { 1.0, 0.0 } }));
    NoteLfo lfo;
    lfo.t0 = 0.25;
    lfo.t1 = 0.5;
    lfo.GP = ccCurve({ { 0.25, 1.0 }, { 0.5, -1.0 } });
    lfo.SP = ccCurve({ { 0.7, 0.7 } });
    n.LFO.push_back(lfo);
    ExprLfo expr;
    expr.type = 1;
    expr.t0 = 0.5;
    expr.t1 = 0.75;
    expr.EAP = ccCurve({ { 0.5, 0.0 } });
    n.ExprLFO.push_back(expr);
    n.chop = true;
    n.chopSettings.rs = 0.25;
    n.chopSettings.re = 0.5;
    NoteSequence seq;
    const int id = addNote(seq, n);

    // From 4 to 8 beats each note fraction halves: the first region covers beats 1 to 2 before and
    // after, written as 0.25 to 0.5 and then as 0.125 to 0.25. Its GP points, the expression
    // region with its EAP point, and the chop range follow the same ratio.
    seq.setNoteLengthById(id, 8.0);

    const NoteData after = noteById(seq, id);
    EXPECT_DOUBLE_EQ(after.LFO[0].t0, 0.125);
    EXPECT_DOUBLE_EQ(after.LFO[0].t1, 0.25);
    EXPECT_EQ(timesOf(after.LFO[0].GP), (std::vector<double> { 0.125, 0.25 }));
    EXPECT_EQ(after.LFO[0].SP[0].t, 0.7);  // generator envelopes are not note fractions
    EXPECT_DOUBLE_EQ(after.ExprLFO[0].t0, 0.25);
    EXPECT_DOUBLE_EQ(after.ExprLFO[0].EAP[0].t, 0.25);
    EXPECT_DOUBLE_EQ(after.chopSettings.rs, 0.125);
    EXPECT_DOUBLE_EQ(after.chopSettings.re, 0.25);
}

TEST(NoteTimeRange, TrimmingTheStartKeepsPointsAtTheirBeats)
{
    // 4 beats from beat 8; points at beats 8, 9.5, 10 and 12.
    NoteData n = noteWith(60, 8.0, 4.0, pitchCurve({ { 0.0, 0.0 }, { 0.375, 1.0 }, { 0.5, 2.0 }, { 1.0, 3.0 } }));
    n.PP[2].hox = 0.3;
    n.PanP = ccCurve({ { 0.0, 0.5 }, { 0.5, 0.2 } });
    NoteLfo lfo;
    lfo.t0 = 0.5;
    lfo.t1 = 1.0;
    n.LFO.push_back(lfo);
    NoteSequence seq;
    const int id = addNote(seq, n);

    // The end stays at beat 12 while the start moves to 9, so a new fraction is (8 + t * 4 - 9) /
    // 3. The point at 0.375 is beat 9.5 and becomes 0.5 / 3; the one at beat 8 would become -1/3
    // and is held at 0.
    seq.setNoteTimeRange(id, 9.0, 3.0);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(after.start, 9.0);
    EXPECT_EQ(after.len, 3.0);
    ASSERT_EQ(after.PP.size(), 4u);
    EXPECT_EQ(after.PP[0].t, 0.0);  // the cut-off beat ends up at the start
    EXPECT_DOUBLE_EQ(after.PP[1].t, 0.5 / 3.0);
    EXPECT_DOUBLE_EQ(after.PP[2].t, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(after.PP[3].t, 1.0);
    // An offset is a distance, not a position, so it is scaled without the shift: 0.3 * 4 / 3 =
    // 0.4.
    EXPECT_DOUBLE_EQ(after.PP[2].hox, 0.4);
    EXPECT_DOUBLE_EQ(after.PanP[1].t, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(after.LFO[0].t0, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(after.LFO[0].t1, 1.0);
}

TEST(NoteTimeRange, SameLengthOnlyMovesTheNote)
{
    NoteData n = noteWith(60, 8.0, 4.0, pitchCurve({ { 0.0, 0.0 }, { 0.25, 1.0 }, { 1.0, 3.0 } }));
    NoteSequence seq;
    const int id = addNote(seq, n);

    // An unchanged length means a plain move, so the fractions stay. The negative start is raised
    // to 0 without cutting the note: it keeps 4 beats and does not end at beat 2.
    seq.setNoteTimeRange(id, -2.0, 4.0);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(after.start, 0.0);
    EXPECT_EQ(after.len, 4.0);
    EXPECT_EQ(timesOf(after.PP), (std::vector<double> { 0.0, 0.25, 1.0 }));
}

// ---- Pitch ----

struct PitchStartCase
{
    std::string name;
    // Offsets from the key in semitones. The test puts them at times 0, 0.5, 1.0 and so on, so
    // more than three entries would run past the end of the note.
    std::vector<double> curve;
    int requested;
    int expected;
};

void PrintTo(const PitchStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotePitchAndStart : public ::testing::TestWithParam<PitchStartCase>
{
};

TEST_P(NotePitchAndStart, KeepsTheWholeCurveInsideTheMidiRange)
{
    const auto& c = GetParam();
    NoteData n = noteWith(60, 1.0, 1.0);
    for (std::size_t i = 0; i < c.curve.size(); ++i)
        n.PP.push_back(pitchPoint(static_cast<double>(i) / 2.0, c.curve[i]));
    NoteSequence seq;
    const int id = addNote(seq, n);

    // The start is negative in each case, so the clamp to 0 is checked beside each pitch result.
    seq.setNotePitchAndStartById(id, c.requested, -3.0);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(after.nn, c.expected);
    EXPECT_EQ(after.start, 0.0);
}

// Key plus offset has to stay within 0 to 127. Offsets -5 and 7 allow keys 5 to 120; with 0.5 on
// top, 127 would reach 127.5, so 126 is the highest. Offsets -100 and 100 ask for a key of at
// least 100 and at most 27, which no key meets; the request is then held between 27 and 100,
// giving 27 for 0 and 100 for 127.
INSTANTIATE_TEST_SUITE_P(All, NotePitchAndStart,
                         ::testing::Values(PitchStartCase { "NoCurveLow", {}, -4, 0 },
                                           PitchStartCase { "NoCurveHigh", {}, 300, 127 },
                                           PitchStartCase { "SpanLow", { -5.0, 7.0 }, 0, 5 },
                                           PitchStartCase { "SpanHigh", { -5.0, 7.0 }, 127, 120 },
                                           PitchStartCase { "SpanInside", { -5.0, 7.0 }, 64, 64 },
                                           PitchStartCase { "FractionalSpan", { -0.5, 0.5 }, 127, 126 },
                                           PitchStartCase { "CrossedBoundsLow", { -100.0, 100.0 }, 0, 27 },
                                           PitchStartCase { "CrossedBoundsHigh", { -100.0, 100.0 }, 127, 100 }),
                         [](const auto& info) { return info.param.name; });

TEST(NoteRebase, CurveStartOutOfRangeChangesNothing)
{
    NoteSequence seq;
    // 126 + 2.4 lies above 127. This rebase refuses such a start and returns false, while
    // rebaseNotePitchOnFirstPoint, tested below, clamps the key.
    const int id = addNote(seq, noteWith(126, 0.0, 1.0, pitchCurve({ { 0.0, 2.4 }, { 1.0, 0.0 } })));
    const auto before = seq.getRevision();

    EXPECT_FALSE(seq.rebaseNotePitchOnCurveStart(id));

    EXPECT_EQ(seq.getRevision(), before);
    EXPECT_EQ(noteById(seq, id).nn, 126);
    EXPECT_FALSE(seq.rebaseNotePitchOnCurveStart(999));
}

TEST(NoteRebase, CurveStartMovesNoteAndEveryCurveValue)
{
    NoteData n = noteWith(60, 0.0, 1.0, pitchCurve({ { 0.0, -2.5 }, { 1.0, 1.0 } }));
    NoteLfo lfo;
    lfo.p0 = -2.5;
    lfo.p1 = 1.0;
    lfo.GP = ccCurve({ { 0.5, -1.0 } });
    n.LFO.push_back(lfo);
    NoteSequence seq;
    const int id = addNote(seq, n);

    EXPECT_TRUE(seq.rebaseNotePitchOnCurveStart(id));

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(after.nn, 57);  // -2.5 rounds away from zero to -3
    // The key fell by 3, so each curve value rises by 3 and the sounding pitch is unchanged: 57 +
    // 0.5 equals 60 - 2.5. The region values checked below take the same shift, or they would no
    // longer line up with the curve.
    EXPECT_EQ(valuesOf(after.PP), (std::vector<double> { 0.5, 4.0 }));
    EXPECT_EQ(after.LFO[0].p0, 0.5);
    EXPECT_EQ(after.LFO[0].p1, 4.0);
    EXPECT_EQ(after.LFO[0].GP[0].v, 2.0);
}

TEST(NoteRebase, FirstPointClampsAndShiftsByTheClampedDifference)
{
    NoteSequence seq;
    const int id = addNote(seq, noteWith(126, 0.0, 1.0, pitchCurve({ { 0.0, 3.0 }, { 1.0, 5.0 } })));

    // 126 + 3 = 129 is clamped to 127, so the key rises by 1 only. The values have to drop by that
    // 1 and not by 3, or the curve would sound lower than before.
    seq.rebaseNotePitchOnFirstPoint(id);

    const NoteData after = noteById(seq, id);
    EXPECT_EQ(after.nn, 127);
    EXPECT_EQ(valuesOf(after.PP), (std::vector<double> { 2.0, 4.0 }));

    // Already at the top: nothing left to do, nothing published.
    const auto before = seq.getRevision();
    seq.rebaseNotePitchOnFirstPoint(id);
    EXPECT_EQ(seq.getRevision(), before);
}

// ---- Groups ----

TEST(NoteGroups, EnsureGroupIsStableAndPublishesEachTime)
{
    NoteSequence seq;
    const int id = seq.addNote(60, 0.0, 1.0);
    const auto r0 = seq.getRevision();

    // The second call returns the existing group but publishes again, hence r0 + 2, while the next
    // group id advances once. An unknown id yields 0, the value for no group, and publishes
    // nothing.
    const int g = seq.ensureNoteGroup(id);
    EXPECT_GT(g, 0);
    EXPECT_EQ(seq.ensureNoteGroup(id), g);
    EXPECT_EQ(seq.getRevision(), r0 + 2);
    EXPECT_EQ(seq.getNextGroupId(), g + 1);

    EXPECT_EQ(seq.ensureNoteGroup(999), 0);
    EXPECT_EQ(seq.getRevision(), r0 + 2);
}

TEST(NoteGroups, DissolveClearsOnlyGroupsOfOne)
{
    NoteSequence seq;
    NoteData n;
    n.sgrp = 5;
    const int a = addNote(seq, n);
    const int b = addNote(seq, n);
    n.sgrp = 6;
    const int c = addNote(seq, n);

    // Group 5 has two members and stays; group 6 has one, whose sgrp returns to 0. The result
    // tells whether a note changed, so the repeated call gives false and leaves the revision
    // alone.
    EXPECT_TRUE(seq.dissolveSingleGroups());
    EXPECT_EQ(noteById(seq, a).sgrp, 5);
    EXPECT_EQ(noteById(seq, b).sgrp, 5);
    EXPECT_EQ(noteById(seq, c).sgrp, 0);

    const auto before = seq.getRevision();
    EXPECT_FALSE(seq.dissolveSingleGroups());
    EXPECT_EQ(seq.getRevision(), before);
}

TEST(NoteGroups, CopyShapeTakesCurvesAndLengthButKeepsPlacement)
{
    NoteSequence seq;
    NoteData shape = noteWith(60, 0.0, 3.0, pitchCurve({ { 0.0, 1.0 }, { 1.0, -1.0 } }));
    shape.sgrp = 4;
    shape.PressP = ccCurve({ { 0.0, 0.2 } });
    shape.prEd = true;
    shape.LFO.push_back(NoteLfo {});
    shape.chop = true;
    shape.chopSettings.slices = 7;
    const int source = addNote(seq, shape);

    NoteData member = noteWith(70, 8.0, 1.0);
    member.sgrp = 4;
    member.vel = 33;
    member.colA = 0xff123456;
    const int target = addNote(seq, member);
    // Reuses the target's data with another group, so a change in the outsider could only come
    // from a wrong membership test.
    member.sgrp = 9;
    const int outsider = addNote(seq, member);

    // Copies length, curves with their edited flag, regions and chop to the other members of group
    // 4. Key, start, velocity and colour have to remain the target's own.
    seq.copyShapeToGroup(source);

    const NoteData t = noteById(seq, target);
    EXPECT_EQ(t.len, 3.0);
    EXPECT_EQ(valuesOf(t.PP), (std::vector<double> { 1.0, -1.0 }));
    EXPECT_EQ(t.PressP.size(), 1u);
    EXPECT_TRUE(t.prEd);
    EXPECT_EQ(t.LFO.size(), 1u);
    EXPECT_TRUE(t.chop);
    EXPECT_EQ(t.chopSettings.slices, 7);
    EXPECT_EQ(t.nn, 70);
    EXPECT_EQ(t.start, 8.0);
    EXPECT_EQ(t.vel, 33);
    EXPECT_EQ(t.colA, 0xff123456u);
    EXPECT_EQ(noteById(seq, outsider).len, 1.0);
}

TEST(NoteGroups, CopyShapeWithoutGroupPublishesNothing)
{
    NoteSequence seq;
    const int id = seq.addNote(60, 0.0, 1.0);
    const auto before = seq.getRevision();
    // The note has no group. If that counted as a shared group, its shape would spread to all
    // ungrouped notes.
    seq.copyShapeToGroup(id);
    seq.copyShapeToGroup(999);
    EXPECT_EQ(seq.getRevision(), before);
}

// ---- Removal, solo, batch replacement ----

TEST(NoteRemoval, RemovesEveryNoteWithTheIdAndAlwaysPublishes)
{
    NoteSequence seq;
    NoteList list(3);
    list[0].id = 4;
    list[1].id = 5;
    list[2].id = 4;
    // Stores the ids as written, which lets two notes share id 4; removal then has to go on past
    // the first match.
    seq.setNotesKeepingIds(list);
    auto before = seq.getRevision();

    seq.removeNoteById(4);
    ASSERT_EQ(seq.getNumNotes(), 1);
    EXPECT_EQ(seq.getNotes()[0].id, 5);
    EXPECT_EQ(seq.getRevision(), before + 1);

    before = seq.getRevision();
    // Unlike the setters above, removal publishes even when no note has the id.
    seq.removeNoteById(77);
    EXPECT_EQ(seq.getRevision(), before + 1);
}

TEST(NoteSolo, SetsExactlyTheGivenNotes)
{
    NoteSequence seq;
    const int a = seq.addNote(60, 0, 1);
    const int b = seq.addNote(61, 0, 1);
    const int c = seq.addNote(62, 0, 1);
    seq.setSoloNotes({ a, c });
    EXPECT_EQ(seq.countSoloNotes(), 2);
    // The new set replaces the earlier one, so a and c lose their flag without being named.
    seq.setSoloNotes({ b });
    EXPECT_FALSE(noteById(seq, a).solo);
    EXPECT_TRUE(noteById(seq, b).solo);
    const auto before = seq.getRevision();
    // The same set again changes no flag, yet it still publishes.
    seq.setSoloNotes({ b });
    EXPECT_EQ(seq.getRevision(), before + 1);
}

TEST(NoteReplace, SwapsNotesForFreshCopiesInOnePublication)
{
    NoteSequence seq;
    const int a = seq.addNote(60, 0, 1);
    const int b = seq.addNote(61, 0, 1);
    const int c = seq.addNote(62, 0, 1);
    const auto before = seq.getRevision();

    NoteList added(2);
    added[0].nn = 70;
    // Left empty on purpose, to see the default curve filled in; PressP of the second note is
    // given and must survive.
    added[0].PanP.clear();
    added[1].nn = 71;
    added[1].PressP = ccCurve({ { 0.5, 0.1 } });
    // Also writes to the caller's list: the ids and filled-in curves appear in added itself. Three
    // notes were added before, so the new ones get 4 and 5, and the id freed by b is not reused.
    const auto ids = seq.replaceNotes({ b }, added);

    EXPECT_EQ(seq.getRevision(), before + 1);
    EXPECT_EQ(ids, (std::set<int> { 4, 5 }));
    EXPECT_EQ(added[0].id, 4);
    EXPECT_EQ(added[1].id, 5);
    ASSERT_EQ(added[0].PanP.size(), 2u);
    EXPECT_EQ(added[0].PanP[0].v, 0.5);
    EXPECT_EQ(added[0].PanP[1].t, 1.0);
    EXPECT_EQ(added[1].PressP.size(), 1u);  // a given list stays as it is

    const auto notes = seq.getNotes();
    ASSERT_EQ(notes.size(), 4u);
    // The remaining notes keep their order and the new ones follow at the end.
    EXPECT_EQ(notes[0].id, a);
    EXPECT_EQ(notes[1].id, c);
    EXPECT_EQ(notes[2].nn, 70);
    EXPECT_EQ(notes[3].nn, 71);
    EXPECT_EQ(notes[2].PanP.size(), 2u);
}

// ---- Update bracket ----

TEST(NoteUpdateBracket, MergesEditsIntoOnePublication)
{
    NoteSequence seq;
    const int id = seq.addNote(60, 0, 1);
    const auto r0 = seq.getRevision();

    // Brackets nest, so two begins need two ends and only the outer end publishes. The edits come
    // from both levels, to show that the single publication carries all of them.
    seq.beginUpdate();
    seq.beginUpdate();
    seq.setNoteGhostById(id, true);
    seq.setNoteFinePitch(id, 0.2);
    seq.endUpdate();
    EXPECT_EQ(seq.getRevision(), r0);  // inner end does not publish
    seq.setNoteLength(id, 2.0);
    seq.endUpdate();
    EXPECT_EQ(seq.getRevision(), r0 + 1);
    // Reads through a snapshot and not through getNotes, to see what was really published.
    auto guard = seq.acquireSnapshot();
    ASSERT_EQ(guard.notes().size(), 1u);
    EXPECT_TRUE(guard.notes()[0].ghosted);
    EXPECT_EQ(guard.notes()[0].len, 2.0);
    // Given up before the sequence is edited again, so the next publication does not run while
    // this snapshot is held.
    guard.release();

    seq.beginUpdate();
    seq.endUpdate();
    seq.endUpdate();  // unmatched: nothing
    EXPECT_EQ(seq.getRevision(), r0 + 1);

    // A plain edit after the unmatched end publishes at once, which shows that the extra call left
    // the nesting undisturbed.
    seq.setNoteGhostById(id, false);
    EXPECT_EQ(seq.getRevision(), r0 + 2);
}

}  // namespace
}  // namespace tq
