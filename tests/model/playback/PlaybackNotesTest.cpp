/*
 * Checks how chopped notes become the separate notes that are played. buildPlaybackNotes writes a
 * list for playback, passing plain notes through and replacing a chopped one by an optional head,
 * its slices and an optional tail; buildChoppedNotePieces gives the same geometry for a permanent
 * split, with id 0 and the note's colours kept. Both cut or sample the parent's pitch and
 * expression curves, but with different sample counts. Most tests feed tables of cases built from
 * one chopped note and compare the pieces with fractions of that parent.
 */
#include "model/playback/PlaybackNotes.h"

#include "model/CurveEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tq
{
namespace
{

// Positions such as 0.225 are not exact in binary, so computed values are compared within this
// tolerance.
constexpr double kEps = 1e-9;

// A chopped note at beat 2, four beats long, with id 7.
NoteData choppedNote(std::vector<double> cuts, double rs = 0.0, double re = 1.0, double gap = 0.1)
{
    // A fraction f of this note lies at 2 + 4 * f beats. Flags and velocities are set away from
    // zero and false so that a field lost on the way into a piece shows up.
    NoteData n;
    n.id = 7;
    n.nn = 64;
    n.mp = 0.25;
    n.start = 2.0;
    n.len = 4.0;
    n.vel = 100;
    n.relVel = 30;
    n.och = 3;
    n.ghosted = true;
    n.solo = true;
    n.prEd = true;
    n.paEd = true;
    n.chop = true;
    n.chopSettings.CSlice = std::move(cuts);
    n.chopSettings.rs = rs;
    n.chopSettings.re = re;
    n.chopSettings.gap = gap;
    return n;
}

// With two equal values this is a constant curve, which the velocity cases use as a plain factor.
CCPointList ramp(double v0, double v1)
{
    CCPointList l(2);
    l[0].t = 0.0;
    l[0].v = v0;
    l[1].t = 1.0;
    l[1].v = v1;
    return l;
}

// Points stay in the order given and keep their default handles, so the lines between them are
// straight.
CCPointList points(std::initializer_list<std::pair<double, double>> tv)
{
    CCPointList l;
    for (const auto& [t, v] : tv)
    {
        CCPoint p;
        p.t = t;
        p.v = v;
        l.push_back(p);
    }
    return l;
}

PitchPointList pitchPoints(std::initializer_list<std::pair<double, double>> tp)
{
    PitchPointList l;
    for (const auto& [t, p] : tp)
    {
        PitchPoint q;
        q.t = t;
        q.p = p;
        l.push_back(q);
    }
    return l;
}

// Expected piece: id, start and length in fractions of the parent, velocity.
struct Piece
{
    // Slices are numbered from 1 as -(id * 100 + n), the head is -(id * 1000 + 900) and the tail
    // one below it: note 7 gives -701, -7900 and -7901. The negative sign keeps pieces apart from
    // stored notes with positive ids.
    int id;
    double from;
    double span;
    int vel;
};

// The size assertion ends this helper early on a mismatch, so the loop never reads past the
// output. Starts are turned into beats: a piece from 0.25 of the parent begins at 2 + 0.25 * 4 =
// 3.
void expectPieces(const NoteList& out, const NoteData& parent, const std::vector<Piece>& want)
{
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_EQ(out[i].id, want[i].id);
        EXPECT_NEAR(out[i].start, parent.start + want[i].from * parent.len, kEps);
        EXPECT_NEAR(out[i].len, want[i].span * parent.len, kEps);
        EXPECT_EQ(out[i].vel, want[i].vel);
    }
}

// --- slice geometry --------------------------------------------------------------------------

struct GeometryCase
{
    // Becomes part of the test name, so it must be unique within the table and hold only letters,
    // digits or underscores.
    const char* name;
    NoteData note;
    std::vector<Piece> want;
};

// Lets the test library print the case by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const GeometryCase& c)
{
    return os << c.name;
}

NoteData withVelocityCurve(NoteData n, int vel, CCPointList cvp)
{
    n.vel = vel;
    n.chopSettings.CVP = std::move(cvp);
    return n;
}

// Ranges replace the cuts only when the mode is not zero and the list is not empty; otherwise
// CSlice still decides.
NoteData withRanges(NoteData n, int mode, std::vector<ChopRange> ranges)
{
    n.chopSettings.mode = mode;
    n.chopSettings.CRG = std::move(ranges);
    return n;
}

NoteData withGapCurve(NoteData n, CCPointList cgp)
{
    n.chopSettings.CGP = std::move(cgp);
    return n;
}

// Slices lie between neighbouring cuts, so these five values bound four slices.
const std::vector<double> kQuarters{0.0, 0.25, 0.5, 0.75, 1.0};

// Cuts are fractions of the chop range rs..re, not of the note. A slice starts at rs + cut * (re -
// rs), and the gap shortens its end: in HeadAndTail the second slice starts at 0.2 + 0.5 * 0.7 =
// 0.55 and lasts 0.5 * 0.7 * 0.9 = 0.315. Head and tail fill the rest of the note without a gap
// and keep the full velocity. Edges within 0.0009 of the note's ends make neither.
std::vector<GeometryCase> geometryCases()
{
    // Slices that are too narrow, too short after the gap or reversed are left out but still use
    // up their number, so the one after -701 can be -703. The velocity factor is clamped to 1, and
    // the result is rounded and kept at 1 or more, since a velocity of 0 would mean silence: 3 *
    // 0.5 = 1.5 gives 2. On the 0..0.9 ramp the first quarter is read at its middle, 0.125, giving
    // 11.25 and so 11.
    return {
        {"FourSlicesNoHeadNoTail", choppedNote(kQuarters),
         {{-701, 0.0, 0.225, 100}, {-702, 0.25, 0.225, 100}, {-703, 0.5, 0.225, 100}, {-704, 0.75, 0.225, 100}}},
        {"HeadBeforeRange", choppedNote(kQuarters, 0.2, 1.0),
         {{-7900, 0.0, 0.2, 100},
          {-701, 0.2, 0.18, 100},
          {-702, 0.4, 0.18, 100},
          {-703, 0.6, 0.18, 100},
          {-704, 0.8, 0.18, 100}}},
        {"TailAfterRange", choppedNote(kQuarters, 0.0, 0.9),
         {{-701, 0.0, 0.2025, 100},
          {-702, 0.225, 0.2025, 100},
          {-703, 0.45, 0.2025, 100},
          {-704, 0.675, 0.2025, 100},
          {-7901, 0.9, 0.1, 100}}},
        {"HeadAndTail", choppedNote({0.0, 0.5, 1.0}, 0.2, 0.9),
         {{-7900, 0.0, 0.2, 100}, {-701, 0.2, 0.315, 100}, {-702, 0.55, 0.315, 100}, {-7901, 0.9, 0.1, 100}}},
        {"RangeEdgesWithinMarginMakeNoHeadOrTail", choppedNote({0.0, 1.0}, 0.0009, 0.9991, 0.0),
         {{-701, 0.0009, 0.9982, 100}}},
        {"TooNarrowSliceStillCountsForIds", choppedNote({0.0, 0.5, 0.5005, 1.0}),
         {{-701, 0.0, 0.45, 100}, {-703, 0.5005, 0.44955, 100}}},
        {"SoundingLengthBelowLimitStillCountsForIds", choppedNote({0.0, 0.5, 0.5015, 1.0}, 0.0, 1.0, 0.5),
         {{-701, 0.0, 0.25, 100}, {-703, 0.5015, 0.24925, 100}}},
        {"ReversedCutsAreSkipped", choppedNote({0.0, 0.5, 0.25, 1.0}, 0.0, 1.0, 0.0),
         {{-701, 0.0, 0.5, 100}, {-703, 0.25, 0.75, 100}}},
        {"HalfVelocityCurve", withVelocityCurve(choppedNote({0.0, 0.5, 1.0}), 100, ramp(0.5, 0.5)),
         {{-701, 0.0, 0.45, 50}, {-702, 0.5, 0.45, 50}}},
        {"HalfVelocityRoundsHalvesUp", withVelocityCurve(choppedNote({0.0, 0.5, 1.0}), 3, ramp(0.5, 0.5)),
         {{-701, 0.0, 0.45, 2}, {-702, 0.5, 0.45, 2}}},
        {"ZeroVelocityBecomesOne", withVelocityCurve(choppedNote({0.0, 0.5, 1.0}), 100, ramp(0.0, 0.0)),
         {{-701, 0.0, 0.45, 1}, {-702, 0.5, 0.45, 1}}},
        {"VelocityFactorAboveOneIsClamped", withVelocityCurve(choppedNote({0.0, 0.5, 1.0}), 100, ramp(3.0, 3.0)),
         {{-701, 0.0, 0.45, 100}, {-702, 0.5, 0.45, 100}}},
        // The velocity curve is read at the slice middle in fractions of the chop range.
        {"VelocityCurveReadAtRangeMiddle",
         withVelocityCurve(choppedNote(kQuarters, 0.2, 1.0), 100, ramp(0.0, 0.9)),
         {{-7900, 0.0, 0.2, 100},
          {-701, 0.2, 0.18, 11},
          {-702, 0.4, 0.18, 34},
          {-703, 0.6, 0.18, 56},
          {-704, 0.8, 0.18, 79}}},
        {"SingleVelocityPointHoldsEverywhere", withVelocityCurve(choppedNote({0.0, 0.5, 1.0}), 100, points({{0.9, 0.3}})),
         {{-701, 0.0, 0.45, 30}, {-702, 0.5, 0.45, 30}}},
        // gap factor at the slice middles 0.25 and 0.75 of a 0..1 ramp: gaps 0.05 and 0.15
        {"GapCurveByRangeMiddle", withGapCurve(choppedNote({0.0, 0.5, 1.0}, 0.0, 1.0, 0.2), ramp(0.0, 1.0)),
         {{-701, 0.0, 0.475, 100}, {-702, 0.5, 0.425, 100}}},
        {"OneGapPointMeansPlainGap", withGapCurve(choppedNote({0.0, 0.5, 1.0}, 0.0, 1.0, 0.2), points({{0.5, 0.0}})),
         {{-701, 0.0, 0.4, 100}, {-702, 0.5, 0.4, 100}}},
        {"RangesWhenModeSet", withRanges(choppedNote({}, 0.2, 1.0), 1, {{0.0, 0.5}, {0.75, 1.0}}),
         {{-7900, 0.0, 0.2, 100}, {-701, 0.2, 0.36, 100}, {-702, 0.8, 0.18, 100}}},
        {"CutsWhenModeZeroDespiteRanges", withRanges(choppedNote({0.0, 1.0}), 0, {{0.0, 0.5}}),
         {{-701, 0.0, 0.9, 100}}},
        {"CutsWhenRangesEmpty", withRanges(choppedNote({0.0, 1.0}), 2, {}), {{-701, 0.0, 0.9, 100}}},
        {"FullGapSilencesEverySlice", choppedNote(kQuarters, 0.0, 1.0, 1.0), {}},
    };
}

class ChopGeometry : public testing::TestWithParam<GeometryCase>
{
};

TEST_P(ChopGeometry, PiecesOfThePlaybackList)
{
    const GeometryCase& c = GetParam();
    const NoteList out = buildPlaybackNotesCopy({c.note});
    expectPieces(out, c.note, c.want);
}

TEST_P(ChopGeometry, SplitPiecesHaveTheSameGeometryAndNoIds)
{
    const GeometryCase& c = GetParam();
    const std::optional<NoteList> pieces = buildChoppedNotePieces(c.note);
    // A value is expected even where the gap silences all slices: an empty list means nothing
    // sounds, while no value means the note can't be split.
    ASSERT_TRUE(pieces.has_value());
    std::vector<Piece> want = c.want;
    // Split pieces carry id 0 instead of the negative playback ids, so the shared table is
    // adjusted here.
    for (Piece& p : want)
        p.id = 0;
    expectPieces(*pieces, c.note, want);
}

INSTANTIATE_TEST_SUITE_P(PlaybackNotes, ChopGeometry, testing::ValuesIn(geometryCases()),
                         [](const testing::TestParamInfo<GeometryCase>& i) { return std::string(i.param.name); });

// --- notes that play as stored ----------------------------------------------------------------

NoteData richNote()
{
    // Fills lists, colours, group and override fields so that the tests can see both a faithful
    // copy and values left behind in a reused output entry.
    NoteData n;
    n.id = 12;
    n.nn = 50;
    n.start = 1.5;
    n.len = 0.75;
    n.vel = 90;
    n.PP = pitchPoints({{0.0, 0.0}, {0.5, 3.0}});
    n.PressP = ramp(0.2, 0.9);
    n.LFO.emplace_back();
    n.LFO[0].GP = points({{0.1, 1.0}});
    n.customCol = true;
    n.colA = 0xff010203;
    n.sgrp = 4;
    n.endOverride = 3.0;
    n.curveOrigin = 1.0;
    return n;
}

// Compares exactly, because a note played as stored is copied and not computed. PressP and the
// curves inside LFO are compared by size only.
void expectSameNote(const NoteData& a, const NoteData& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.nn, b.nn);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.len, b.len);
    EXPECT_EQ(a.vel, b.vel);
    EXPECT_EQ(a.chop, b.chop);
    EXPECT_EQ(a.customCol, b.customCol);
    EXPECT_EQ(a.colA, b.colA);
    EXPECT_EQ(a.sgrp, b.sgrp);
    EXPECT_EQ(a.endOverride, b.endOverride);
    EXPECT_EQ(a.curveOrigin, b.curveOrigin);
    EXPECT_EQ(a.chopSettings.CSlice, b.chopSettings.CSlice);
    ASSERT_EQ(a.PP.size(), b.PP.size());
    for (std::size_t i = 0; i < a.PP.size(); ++i)
        EXPECT_EQ(a.PP[i].p, b.PP[i].p);
    ASSERT_EQ(a.PressP.size(), b.PressP.size());
    ASSERT_EQ(a.LFO.size(), b.LFO.size());
    for (std::size_t i = 0; i < a.LFO.size(); ++i)
        EXPECT_EQ(a.LFO[i].GP.size(), b.LFO[i].GP.size());
}

TEST(PlaybackNotes, UnchoppedNotesPlayAsStored)
{
    NoteData chopOff = richNote();
    chopOff.chopSettings.CSlice = kQuarters;  // ignored while chop is off
    const NoteList in{richNote(), chopOff};
    const NoteList out = buildPlaybackNotesCopy(in);
    ASSERT_EQ(out.size(), 2u);
    expectSameNote(out[0], in[0]);
    expectSameNote(out[1], in[1]);
}

TEST(PlaybackNotes, ChoppedNoteWithoutSliceBoundsPlaysAsStoredAlone)
{
    // No cut or a single cut bounds no slice.
    for (const std::vector<double>& cuts : {std::vector<double>{}, std::vector<double>{0.5}})
    {
        NoteData n = richNote();
        n.chop = true;
        n.chopSettings.CSlice = cuts;
        // These edges would give a head and a tail if there were a slice, but without one the note
        // must stay whole instead of breaking into its outer parts.
        n.chopSettings.rs = 0.2;  // no head or tail either
        n.chopSettings.re = 0.8;
        const NoteList out = buildPlaybackNotesCopy({n});
        ASSERT_EQ(out.size(), 1u);
        expectSameNote(out[0], n);
        EXPECT_FALSE(buildChoppedNotePieces(n).has_value());
    }
}

TEST(PlaybackNotes, SplitNeedsAChoppedNote)
{
    NoteData n = choppedNote(kQuarters);
    n.chop = false;
    EXPECT_FALSE(buildChoppedNotePieces(n).has_value());
    // ranges count as bounds only when the mode selects them
    NoteData ranges = withRanges(choppedNote({}), 1, {{0.0, 1.0}});
    EXPECT_TRUE(buildChoppedNotePieces(ranges).has_value());
    // Mode 0 goes back to the cuts, and this note has none, so nothing bounds a slice.
    ranges.chopSettings.mode = 0;
    EXPECT_FALSE(buildChoppedNotePieces(ranges).has_value());
}

TEST(PlaybackNotes, NotesKeepTheirOrderAroundChoppedOnes)
{
    NoteData a = richNote();
    a.id = 1;
    // This note starts at beat 2 and its neighbours at 1.5, so the output is not sorted by time:
    // the pieces take their parent's place. The range ending at 0.8 adds the tail -2901.
    NoteData b = choppedNote({0.0, 0.5, 1.0}, 0.0, 0.8);
    b.id = 2;
    NoteData c = richNote();
    c.id = 3;
    const NoteList out = buildPlaybackNotesCopy({a, b, c});
    std::vector<int> ids;
    for (const NoteData& n : out)
        ids.push_back(n.id);
    EXPECT_EQ(ids, (std::vector<int>{1, -201, -202, -2901, 3}));
}

// --- fields of a piece --------------------------------------------------------------------------

NoteData lookedNote()
{
    // The range 0.2..0.9 with two slices gives four pieces, so the field checks cover head, slices
    // and tail alike.
    NoteData n = choppedNote({0.0, 0.5, 1.0}, 0.2, 0.9);
    n.customCol = true;
    n.colA = 0xff112233;
    n.colB = 0xff445566;
    n.desDef = true;
    n.exprCol = 5;
    n.exprGrad = -1;
    n.ExprGS = {{0.0f, 1}, {1.0f, 2}};
    n.exprCCLane = 9;
    n.ptColSet = true;
    n.ptCol = 0xff778899;
    n.lineW = 2.5f;
    n.sgrp = 6;
    n.opac = 0.5f;
    n.captured = true;
    n.endOverride = 9.0;
    n.curveOrigin = 1.0;
    n.LFO.emplace_back();
    n.ExprLFO.emplace_back();
    return n;
}

// Holds for both kinds of piece. Fields that must not be carried over are compared with a default
// note.
void expectParentFields(const NoteData& p, const NoteData& parent)
{
    EXPECT_EQ(p.nn, parent.nn);
    EXPECT_EQ(p.mp, parent.mp);
    EXPECT_EQ(p.ghosted, parent.ghosted);
    EXPECT_EQ(p.solo, parent.solo);
    EXPECT_EQ(p.och, parent.och);
    EXPECT_EQ(p.relVel, parent.relVel);
    EXPECT_EQ(p.prEd, parent.prEd);
    EXPECT_EQ(p.slEd, parent.slEd);
    EXPECT_EQ(p.paEd, parent.paEd);
    // never carried over
    const NoteData d;
    // A piece that kept chop and its cuts would be cut again if it were passed through the
    // builder.
    EXPECT_FALSE(p.chop);
    EXPECT_TRUE(p.chopSettings.CSlice.empty());
    // The effect of the regions is already in the piece's sampled points, and their times are
    // fractions of the parent, so a copied region would act twice and in the wrong place.
    EXPECT_TRUE(p.LFO.empty());
    EXPECT_TRUE(p.ExprLFO.empty());
    EXPECT_EQ(p.sgrp, d.sgrp);
    EXPECT_EQ(p.opac, d.opac);
    EXPECT_EQ(p.captured, d.captured);
    EXPECT_EQ(p.endOverride, d.endOverride);
    EXPECT_EQ(p.curveOrigin, d.curveOrigin);
}

TEST(PlaybackNotes, PlaybackPiecesCarryTheSoundNotTheLook)
{
    // The parent has non-default colours and widths, so equality with a default note proves they
    // were left out.
    const NoteData n = lookedNote();
    const NoteList out = buildPlaybackNotesCopy({n});
    ASSERT_EQ(out.size(), 4u);
    const NoteData d;
    for (const NoteData& p : out)
    {
        expectParentFields(p, n);
        EXPECT_EQ(p.customCol, d.customCol);
        EXPECT_EQ(p.colA, d.colA);
        EXPECT_EQ(p.colB, d.colB);
        EXPECT_EQ(p.exprCol, d.exprCol);
        EXPECT_TRUE(p.ExprGS.empty());
        EXPECT_EQ(p.exprCCLane, d.exprCCLane);
        EXPECT_EQ(p.ptColSet, d.ptColSet);
        EXPECT_EQ(p.lineW, d.lineW);
    }
}

TEST(PlaybackNotes, SplitPiecesAlsoCarryTheLook)
{
    const NoteData n = lookedNote();
    const std::optional<NoteList> pieces = buildChoppedNotePieces(n);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 4u);
    // The same parent as in the playback test, but here the look has to survive in the head and
    // tail as well as in the slices.
    for (const NoteData& p : *pieces)
    {
        expectParentFields(p, n);
        EXPECT_EQ(p.id, 0);
        EXPECT_EQ(p.customCol, n.customCol);
        EXPECT_EQ(p.colA, n.colA);
        EXPECT_EQ(p.colB, n.colB);
        EXPECT_EQ(p.desDef, n.desDef);
        EXPECT_EQ(p.exprCol, n.exprCol);
        EXPECT_EQ(p.exprGrad, n.exprGrad);
        ASSERT_EQ(p.ExprGS.size(), 2u);
        EXPECT_EQ(p.ExprGS[1].c, 2);
        EXPECT_EQ(p.exprCCLane, n.exprCCLane);
        EXPECT_EQ(p.ptColSet, n.ptColSet);
        EXPECT_EQ(p.ptCol, n.ptCol);
        EXPECT_EQ(p.lineW, n.lineW);
    }
}

// --- output reuse ----------------------------------------------------------------------------------

TEST(PlaybackNotes, ReusedOutputIsOverwrittenAndCut)
{
    NoteList out;
    NoteData looked = richNote();  // lists, regions and colours that must not leak into pieces
    const NoteList five(5, looked);
    buildPlaybackNotes(five, out);
    ASSERT_EQ(out.size(), 5u);
    // the entries share the notes' lists: copying allocates nothing
    EXPECT_EQ(std::as_const(out)[0].PP.data(), five[0].PP.data());

    // The list shrinks from five entries to two. Both slots held a copy of the rich note before,
    // so a field that is not reset would show its old value, such as endOverride 3.0 instead of
    // -1.0.
    const NoteData chopped = choppedNote({0.0, 0.5, 1.0});
    buildPlaybackNotes({chopped}, out);
    ASSERT_EQ(out.size(), 2u);
    for (const NoteData& p : out)
    {
        EXPECT_TRUE(p.LFO.empty());
        EXPECT_TRUE(p.PP.empty());
        EXPECT_TRUE(p.PressP.empty());
        EXPECT_FALSE(p.customCol);
        EXPECT_EQ(p.sgrp, 0);
        EXPECT_EQ(p.endOverride, -1.0);
    }
    EXPECT_EQ(out[0].id, -701);
    EXPECT_EQ(out[1].id, -702);

    // Goes back from pieces to a plain note, which must take over the lists that the pieces had
    // left empty.
    const NoteList one { looked };
    buildPlaybackNotes(one, out);
    ASSERT_EQ(out.size(), 1u);
    expectSameNote(out[0], looked);
    EXPECT_EQ(std::as_const(out)[0].PP.data(), one[0].PP.data());
}

TEST(PlaybackNotes, GrowsBeyondTwiceTheInput)
{
    // Eleven cuts bound ten slices, and the range 0.1..0.9 adds a head and a tail: twelve pieces
    // from one note. Index 10 is the last slice because the head takes index 0.
    std::vector<double> cuts;
    for (int i = 0; i <= 10; ++i)
        cuts.push_back(i / 10.0);
    NoteList out;
    buildPlaybackNotes({choppedNote(cuts, 0.1, 0.9)}, out);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out.front().id, -7900);
    EXPECT_EQ(out[10].id, -710);
    EXPECT_EQ(out.back().id, -7901);
}

TEST(PlaybackNotes, OutputMayBeTheInput)
{
    // One note becomes two while being read from the list that is written, so the input must not
    // be cleared or overwritten before it has been used.
    NoteList notes{choppedNote({0.0, 0.5, 1.0})};
    buildPlaybackNotes(notes, notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].id, -702);
}

// --- cutting expression lists ----------------------------------------------------------------------

struct CutCase
{
    const char* name;
    CCPointList list;
    // The ends of the cut as fractions of the list's own 0..1 range. The wanted times are
    // stretched to 0..1 again: a point at 0.5 cut from 0.25 to 0.75 stays at 0.5.
    double a, b;
    std::vector<std::pair<double, double>> want;
};

std::ostream& operator<<(std::ostream& os, const CutCase& c)
{
    return os << c.name;
}

// Sets offsets on both sides of each point, so hasHandles must be true before the cut and false
// after it.
CCPointList withHandles(CCPointList l)
{
    for (CCPoint& p : l)
    {
        p.hix = -0.1;
        p.hiy = 0.2;
        p.hox = 0.1;
        p.hoy = -0.2;
        p.broken = true;
    }
    return l;
}

class CutSegment : public testing::TestWithParam<CutCase>
{
};

TEST_P(CutSegment, Cuts)
{
    const CutCase& c = GetParam();
    const CCPointList got = cutPointListSegment(c.list, c.a, c.b);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].t, c.want[i].first, kEps) << i;
        EXPECT_NEAR(got[i].v, c.want[i].second, kEps) << i;
        EXPECT_FALSE(got[i].hasHandles()) << i;
    }
}

// At 0.25 and 0.75 this curve is 0.5, which gives the edge values of the cases that cut out its
// middle.
const CCPointList kTriangle = points({{0.0, 0.0}, {0.5, 1.0}, {1.0, 0.0}});

// A reversed cut or one of 0.00009 gives an empty list. Otherwise both edges get a point read from
// the parent, and inner points 0.0005 away from an edge are dropped. The edge values still follow
// the dropped points: at 0.25 the line from 0 to the point at 0.2505 has reached 0.25 / 0.2505.
// Beyond the last or before the first point the nearest value holds.
INSTANTIATE_TEST_SUITE_P(
    PlaybackNotes, CutSegment,
    testing::Values(CutCase{"Empty", {}, 0.0, 1.0, {}},
                    CutCase{"SpanBelowLimit", kTriangle, 0.3, 0.30009, {}},
                    CutCase{"Reversed", kTriangle, 0.75, 0.25, {}},
                    CutCase{"Middle", kTriangle, 0.25, 0.75, {{0.0, 0.5}, {0.5, 1.0}, {1.0, 0.5}}},
                    CutCase{"Whole", kTriangle, 0.0, 1.0, {{0.0, 0.0}, {0.5, 1.0}, {1.0, 0.0}}},
                    CutCase{"PointsNearTheEdgesDropped", points({{0.0, 0.0}, {0.2505, 1.0}, {0.7495, 0.0}, {1.0, 1.0}}),
                            0.25, 0.75, {{0.0, 0.25 / 0.2505}, {1.0, 0.0005 / 0.2505}}},
                    // handles are ignored: straight lines in and out
                    CutCase{"HandlesDropped", withHandles(kTriangle), 0.25, 0.75,
                            {{0.0, 0.5}, {0.5, 1.0}, {1.0, 0.5}}},
                    CutCase{"OutsideTheList", points({{0.4, 0.3}, {0.6, 0.7}}), 0.0, 0.2, {{0.0, 0.3}, {1.0, 0.3}}}),
    [](const testing::TestParamInfo<CutCase>& i) { return std::string(i.param.name); });

TEST(PlaybackNotes, PiecesCutTheParentsExpressionLists)
{
    // The gap of 0.5 halves both slices, and the curves are cut to the sounding part and not to
    // the full slice. The triangle therefore ends slice 0 at 0.5, and slice 1 falls from 1.0 to
    // 0.5 with two points, since the peak lies on its edge.
    NoteData n = choppedNote({0.0, 0.5, 1.0}, 0.0, 1.0, 0.5);
    n.PressP = kTriangle;
    n.PanP = ramp(0.0, 1.0);
    const NoteList out = buildPlaybackNotesCopy({n});
    ASSERT_EQ(out.size(), 2u);
    // slice 0 sounds over [0, 0.25], slice 1 over [0.5, 0.75]
    const CCPointList want0 = cutPointListSegment(n.PressP, 0.0, 0.25);
    ASSERT_EQ(out[0].PressP.size(), want0.size());
    EXPECT_NEAR(out[0].PressP.back().v, 0.5, kEps);
    ASSERT_EQ(out[1].PressP.size(), 2u);
    EXPECT_NEAR(out[1].PressP.front().v, 1.0, kEps);
    EXPECT_NEAR(out[1].PressP.back().v, 0.5, kEps);
    EXPECT_NEAR(out[1].PanP.front().v, 0.5, kEps);
    EXPECT_NEAR(out[1].PanP.back().v, 0.75, kEps);
    EXPECT_TRUE(out[0].SlideP.empty());
    EXPECT_TRUE(out[1].SlideP.empty());
}

// --- pitch of pieces ------------------------------------------------------------------------------

struct PitchCase
{
    const char* name;
    NoteData note;
    // Index in the output, where a head takes index 0 and moves the slices up by one.
    std::size_t piece;
    // Zero when the parent has no pitch shape, two for a straight line, otherwise one more than
    // the number of segments.
    std::size_t points;
    double from;  // piece range in parent fractions, for the sampled values
    double to;
};

std::ostream& operator<<(std::ostream& os, const PitchCase& c)
{
    return os << c.name;
}

// With followCurve false a piece glides straight between the values at its two ends.
NoteData withPitch(NoteData n, PitchPointList pp, bool followCurve = true)
{
    n.PP = std::move(pp);
    n.chopSettings.curve = followCurve;
    return n;
}

// t0 and t1 are fractions of the parent, and the cycles are spread over that stretch. Calls can be
// nested to add several regions.
NoteData withPitchRegion(NoteData n, double t0, double t1, CCPointList gp, double cycles = 2.0)
{
    NoteLfo r;
    r.t0 = t0;
    r.t1 = t1;
    r.cy = cycles;
    r.GP = std::move(gp);
    n.LFO.push_back(r);
    return n;
}

const PitchPointList kLine = pitchPoints({{0.0, 0.0}, {1.0, 12.0}});
const PitchPointList kPeak = pitchPoints({{0.0, 0.0}, {0.5, 12.0}, {1.0, 0.0}});
// The peak at 0.99 lies inside a tail that starts at 0.98, so that tail is curved but very short;
// the peak at 0.5 leaves the same tail straight.
const PitchPointList kLatePeak = pitchPoints({{0.0, 0.0}, {0.99, 12.0}, {1.0, 0.0}});

std::vector<PitchCase> pitchCases()
{
    // A curved piece gets 128 segments per full parent length, rounded down, but at least 8. The
    // slice over 0.9 gives 115.2, so 115 segments and 116 points; the one over 0.03 gives 3.84 and
    // is raised to 8, so 9 points. A region forces sampling only where it overlaps the sounding
    // part: one over 0.6..0.8 samples the second slice and leaves the first at two points.
    return {
        {"NoPitchShapeNoPoints", choppedNote({0.0, 1.0}, 0.5), 1, 0, 0.5, 0.95},
        {"StraightSliceTwoPoints", withPitch(choppedNote({0.0, 0.5, 1.0}), kLine), 1, 2, 0.5, 0.95},
        {"CurvedSliceSampled", withPitch(choppedNote({0.0, 1.0}), kPeak), 0, 116, 0.0, 0.9},
        {"ShortCurvedSliceAtLeastEightSegments", withPitch(choppedNote({0.0, 0.49, 0.52, 1.0}, 0.0, 1.0, 0.0), kPeak),
         1, 9, 0.49, 0.52},
        {"CurveOffGlidesBetweenEnds", withPitch(choppedNote({0.0, 1.0}), kPeak, false), 0, 2, 0.0, 0.9},
        {"StraightHeadTwoPoints", withPitch(choppedNote({0.0, 1.0}, 0.4), kLine), 0, 2, 0.0, 0.4},
        {"CurvedHeadSampled", withPitch(choppedNote({0.0, 1.0}, 0.7), kPeak), 0, 90, 0.0, 0.7},
        {"CurvedTailSampled", withPitch(choppedNote({0.0, 1.0}, 0.0, 0.2), kPeak), 1, 103, 0.2, 1.0},
        {"StraightTailTwoPoints", withPitch(choppedNote({0.0, 1.0}, 0.0, 0.98), kPeak), 1, 2, 0.98, 1.0},
        {"ShortTailEightSegments", withPitch(choppedNote({0.0, 1.0}, 0.0, 0.98), kLatePeak), 1, 9, 0.98, 1.0},
        {"RegionOverStraightSliceSampled",
         withPitchRegion(withPitch(choppedNote({0.0, 0.5, 1.0}), kLine), 0.6, 0.8, ramp(-1.0, 1.0)), 1, 58, 0.5,
         0.95},
        {"RegionElsewhereKeepsTwoPoints",
         withPitchRegion(withPitch(choppedNote({0.0, 0.5, 1.0}), kLine), 0.6, 0.8, ramp(-1.0, 1.0)), 0, 2, 0.0,
         0.45},
        {"RegionWithoutPointsSampled", withPitchRegion(choppedNote({0.0, 0.5, 1.0}), 0.1, 0.3, ramp(2.0, 4.0)), 0,
         58, 0.0, 0.45},
        {"RegionEndValuesWhenCurveOff",
         withPitchRegion(withPitch(choppedNote({0.0, 1.0}, 0.0, 1.0, 0.5), kLine, false), 0.0, 0.3, ramp(5.0, 5.0)),
         0, 2, 0.0, 0.5},
    };
}

class PiecePitch : public testing::TestWithParam<PitchCase>
{
};

TEST_P(PiecePitch, SampledFromTheParent)
{
    const PitchCase& c = GetParam();
    const NoteList out = buildPlaybackNotesCopy({c.note});
    // Checked before the index is used, since a skipped slice would make the output shorter.
    ASSERT_GT(out.size(), c.piece);
    const PitchPointList& pp = out[c.piece].PP;
    ASSERT_EQ(pp.size(), c.points);
    for (std::size_t i = 0; i < pp.size(); ++i)
    {
        // The points are spread evenly from 0 to 1. The non-empty cases have at least two points,
        // so the divisor is never zero; with none the loop does not run.
        const double f = static_cast<double>(i) / static_cast<double>(pp.size() - 1);
        EXPECT_NEAR(pp[i].t, f, kEps) << i;
        // The expected value is read from the parent at the matching phase, so head, slices and
        // tail must together sound like the uncut curve.
        EXPECT_NEAR(pp[i].p, c.note.getPitchOffsetAtPhase(c.from + f * (c.to - c.from)), 1e-9) << i;
        EXPECT_FALSE(pp[i].hasHandles());
    }
}

INSTANTIATE_TEST_SUITE_P(PlaybackNotes, PiecePitch, testing::ValuesIn(pitchCases()),
                         [](const testing::TestParamInfo<PitchCase>& i) { return std::string(i.param.name); });

TEST(PlaybackNotes, RegionValuesReplaceThePitchCurve)
{
    // The gap leaves the slice sounding over 0..0.5. Its start lies in the region, whose constant
    // 5 replaces the line's 0, and its end lies outside it, where the line gives 12 * 0.5 = 6.
    const NoteData n =
        withPitchRegion(withPitch(choppedNote({0.0, 1.0}, 0.0, 1.0, 0.5), kLine, false), 0.0, 0.3, ramp(5.0, 5.0));
    const NoteList out = buildPlaybackNotesCopy({n});
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].PP.size(), 2u);
    EXPECT_NEAR(out[0].PP[0].p, 5.0, kEps);  // from the region
    EXPECT_NEAR(out[0].PP[1].p, 6.0, kEps);  // from the line at 0.5
}

// --- sample counts of split pieces --------------------------------------------------------------

struct CountCase
{
    const char* name;
    NoteData note;
    double span;
    // A number of segments, so a sampled list has one point more.
    int want;
};

std::ostream& operator<<(std::ostream& os, const CountCase& c)
{
    return os << c.name;
}

class SampleCount : public testing::TestWithParam<CountCase>
{
};

TEST_P(SampleCount, ForSpan)
{
    EXPECT_EQ(sampleCountForSpan(GetParam().note, GetParam().span), GetParam().want);
}

// The base is 128 per full length, at least 8 and at most 256. A region with a curve asks for 16
// per cycle: ten cycles within half the note are 20 per full length, so a span of 0.5 holds 10
// cycles and needs 160. The larger count wins, up to 1024. Having such a region also lifts the 256
// limit, as the span of 3 shows with 3 * 128 = 384. A NaN span falls to the minimum of 8.
INSTANTIATE_TEST_SUITE_P(
    PlaybackNotes, SampleCount,
    testing::Values(CountCase{"Half", NoteData{}, 0.5, 64}, CountCase{"AtLeastEight", NoteData{}, 0.01, 8},
                    CountCase{"CappedWithoutRegions", NoteData{}, 3.0, 256},
                    CountCase{"RegionWithoutCurveIgnored", withPitchRegion(NoteData{}, 0.0, 1.0, {}, 400.0), 0.5, 64},
                    CountCase{"SlowRegionKeepsBase", withPitchRegion(NoteData{}, 0.0, 1.0, ramp(0, 1), 4.0), 0.5, 64},
                    CountCase{"SixteenPerCycle", withPitchRegion(NoteData{}, 0.0, 0.5, ramp(0, 1), 10.0), 0.5, 160},
                    CountCase{"FastestRegionCounts",
                              withPitchRegion(withPitchRegion(NoteData{}, 0.0, 1.0, ramp(0, 1), 40.0), 0.0, 1.0,
                                              ramp(0, 1), 2.0),
                              0.5, 320},
                    CountCase{"RegionCountCappedAt1024", withPitchRegion(NoteData{}, 0.0, 1.0, ramp(0, 1), 1000.0),
                              0.5, 1024},
                    CountCase{"RegionLiftsTheBaseCap", withPitchRegion(NoteData{}, 0.0, 1.0, ramp(0, 1), 1.0), 3.0,
                              384},
                    CountCase{"HugeSpan", NoteData{}, 1e300, 256},
                    CountCase{"NaNSpan", NoteData{}, std::numeric_limits<double>::quiet_NaN(), 8}),
    [](const testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

TEST(PlaybackNotes, SplitSamplesPitchWithTheSplitCount)
{
    // a fast region over the whole note: playback caps the slice at 28 segments, the split
    // follows the region with 16 per cycle
    const NoteData n = withPitchRegion(withPitch(choppedNote(kQuarters), kLine), 0.0, 1.0, ramp(0, 1), 100.0);
    const NoteList play = buildPlaybackNotesCopy({n});
    const std::optional<NoteList> split = buildChoppedNotePieces(n);
    ASSERT_TRUE(split.has_value());
    ASSERT_EQ(play.size(), 4u);
    ASSERT_EQ(split->size(), 4u);
    EXPECT_EQ(play[0].PP.size(), 29u);
    // Taken from the piece itself because the product of gap and width is not exact, and a tiny
    // difference can change the count by one. About 22.5 cycles at 16 each give some 360 segments,
    // hence the loose bound of 350 below.
    const double span = split->at(0).len / n.len;
    EXPECT_EQ(split->at(0).PP.size(), static_cast<std::size_t>(sampleCountForSpan(n, span)) + 1);
    EXPECT_GT(split->at(0).PP.size(), 350u);
    const PitchPointList& pp = split->at(1).PP;
    // A stride of 37 spot-checks the long list. The second slice starts at 0.25 and sounds for
    // 0.225 of the parent.
    for (std::size_t i = 0; i < pp.size(); i += 37)
        EXPECT_NEAR(pp[i].p, n.getPitchOffsetAtPhase(0.25 + pp[i].t * 0.225), 1e-9);
}

// --- expression sampling of split pieces --------------------------------------------------------

TEST(PlaybackNotes, SplitCutsPlainExpressionListsAtTheirPoints)
{
    NoteData n = choppedNote({0.0, 1.0}, 0.0, 1.0, 0.5);  // one slice over [0, 0.5]
    n.PressP = points({{0.0, 0.0}, {0.25, 1.0}, {0.4995, 0.0}, {1.0, 1.0}});
    const std::optional<NoteList> pieces = buildChoppedNotePieces(n);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 1u);
    const CCPointList& got = pieces->front().PressP;
    // The point at 0.25 moves to 0.5. The one at 0.4995 is too close to the edge and is dropped,
    // but the value at the end is still read from the full parent curve.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0].t, 0.0, kEps);
    EXPECT_NEAR(got[0].v, 0.0, kEps);
    EXPECT_NEAR(got[1].t, 0.5, kEps);
    EXPECT_NEAR(got[1].v, 1.0, kEps);
    EXPECT_NEAR(got[2].t, 1.0, kEps);
    EXPECT_NEAR(got[2].v, n.getExpressionAtPhase(0, n.PressP, 0.5), kEps);
    EXPECT_TRUE(pieces->front().SlideP.empty());
    EXPECT_TRUE(pieces->front().PanP.empty());
}

struct ExprCase
{
    const char* name;
    NoteData note;
    // Selects the expression list and the regions that act on it; 0 goes with PressP and 1 with
    // SlideP.
    int type;
    std::size_t points;
};

std::ostream& operator<<(std::ostream& os, const ExprCase& c)
{
    return os << c.name;
}

// The region acts on one expression type only. An empty curve makes it have no effect, which one
// of the cases relies on.
NoteData withExprRegion(NoteData n, int type, double t0, double t1, double cycles, CCPointList eap)
{
    ExprLfo r;
    r.type = type;
    r.t0 = t0;
    r.t1 = t1;
    r.cy = cycles;
    r.EAP = std::move(eap);
    n.ExprLFO.push_back(r);
    return n;
}

NoteData withSlide(NoteData n, CCPointList l)
{
    n.SlideP = std::move(l);
    return n;
}

// The slice sounds over [0.25, 0.475] of the parent: span 0.225, 96 * 0.225 = 21.6.
const NoteData kSliceParent = choppedNote({0.25, 0.5});

class SplitExpression : public testing::TestWithParam<ExprCase>
{
};

TEST_P(SplitExpression, Sampled)
{
    const ExprCase& c = GetParam();
    const std::optional<NoteList> pieces = buildChoppedNotePieces(c.note);
    ASSERT_TRUE(pieces.has_value());
    // The cuts 0.25 and 0.5 leave the rest of the note without a piece: head and tail come from rs
    // and re, which are at the ends here.
    ASSERT_EQ(pieces->size(), 1u);
    const CCPointList& got = pieces->front().expressionList(c.type);
    ASSERT_EQ(got.size(), c.points);
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        const double f = static_cast<double>(i) / static_cast<double>(got.size() - 1);
        EXPECT_NEAR(got[i].t, f, kEps) << i;
        EXPECT_NEAR(got[i].v, c.note.getExpressionAtPhase(c.type, c.note.expressionList(c.type), 0.25 + f * 0.225),
                    1e-9)
            << i;
        EXPECT_FALSE(got[i].hasHandles());
    }
}

// A plain list without handles needs just its two ends, while handles or a matching region make
// the piece sampled at even steps. A region can do so even when the parent list is empty. The
// count is capped at 160 segments, so 161 points, and regions of another type or without a curve
// change nothing.
INSTANTIATE_TEST_SUITE_P(
    PlaybackNotes, SplitExpression,
    testing::Values(ExprCase{"EmptyWithoutRegion", kSliceParent, 1, 0},
                    ExprCase{"PlainListTwoEnds", withSlide(kSliceParent, ramp(0.0, 1.0)), 1, 2},
                    ExprCase{"HandlesSampled", withSlide(kSliceParent, withHandles(ramp(0.0, 1.0))), 1, 30},
                    // ten samples per cycle: 10 * 10 * 0.225 = 22.5 beats 96 * 0.225
                    ExprCase{"RegionWithoutList", withExprRegion(kSliceParent, 1, 0.3, 0.4, 1.0, ramp(0.2, 0.8)), 1,
                             32},
                    ExprCase{"FastRegionTenPerCycle",
                             withExprRegion(withSlide(kSliceParent, ramp(0.0, 1.0)), 1, 0.0, 1.0, 22.0, ramp(0.2, 0.8)),
                             1, 59},
                    ExprCase{"CountCappedAt160", withExprRegion(kSliceParent, 2, 0.0, 0.1, 200.0, ramp(0.2, 0.8)), 2,
                             161},
                    ExprCase{"OtherTypesRegionIgnored",
                             withExprRegion(withSlide(kSliceParent, ramp(0.0, 1.0)), 0, 0.0, 1.0, 20.0, ramp(0.2, 0.8)),
                             1, 2},
                    ExprCase{"RegionWithoutCurveIgnored", withExprRegion(kSliceParent, 0, 0.0, 1.0, 20.0, {}), 0, 0}),
    [](const testing::TestParamInfo<ExprCase>& i) { return std::string(i.param.name); });

TEST(PlaybackNotes, ShortSplitSpanGetsAtLeastTwelveSamples)
{
    // A span of 0.01 would give far too few steps to follow the handles, so the minimum of 12
    // segments applies, which makes 13 points.
    NoteData n = choppedNote({0.5, 0.51}, 0.0, 1.0, 0.0);
    n.PanP = withHandles(ramp(0.0, 1.0));
    const std::optional<NoteList> pieces = buildChoppedNotePieces(n);
    ASSERT_TRUE(pieces.has_value());
    ASSERT_EQ(pieces->size(), 1u);
    EXPECT_EQ(pieces->front().PanP.size(), 13u);
}

// --- damaged notes --------------------------------------------------------------------------------

TEST(PlaybackNotes, DamagedChopValuesGiveNoNaNPieces)
{
    // The notes put NaN or huge numbers into the cuts, the range, the gap and the velocity curve.
    // Comparisons with NaN are false, so a check written the wrong way round would let such a
    // value through to playback.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<NoteData> notes;
    notes.push_back(choppedNote({0.0, nan, 1.0}));
    notes.push_back(choppedNote(kQuarters, nan, nan));
    notes.push_back(choppedNote(kQuarters, 1e300, 1.0));
    notes.push_back(withPitch(choppedNote(kQuarters, 0.2, 0.8, nan), kPeak));
    notes.push_back(withVelocityCurve(choppedNote(kQuarters), 100, ramp(nan, nan)));
    // A length of zero would turn a division by the note's length into NaN or infinity, also in
    // the sampled curves.
    NoteData zeroLength = withPitch(choppedNote(kQuarters, 0.2, 0.8), kPeak);
    zeroLength.len = 0.0;
    zeroLength.PressP = kTriangle;
    notes.push_back(zeroLength);

    for (const NoteData& n : notes)
    {
        // Both builders get the same notes. value() would throw without pieces, but these notes
        // have at least three cuts, so bounds exist.
        for (const NoteList& pieces : {buildPlaybackNotesCopy({n}), buildChoppedNotePieces(n).value()})
        {
            // Four slices with a head and a tail are the most that these cuts can give.
            EXPECT_LE(pieces.size(), 6u);
            for (const NoteData& p : pieces)
            {
                EXPECT_TRUE(std::isfinite(p.start));
                EXPECT_TRUE(std::isfinite(p.len));
                EXPECT_GE(p.vel, 1);
                // The upper limit of 1024 segments plus the closing point, which must hold for
                // damaged spans too.
                EXPECT_LE(p.PP.size(), 1025u);
                for (const PitchPoint& q : p.PP)
                    EXPECT_TRUE(std::isfinite(q.p));
                for (const CCPoint& q : p.PressP)
                    EXPECT_TRUE(std::isfinite(q.v));
            }
        }
    }
}

}  // namespace
}  // namespace tq
