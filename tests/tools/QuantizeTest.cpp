/*
 * Checks how notes are pulled onto a beat grid: which grid is inferred, how far starts and ends
 * move, what holds a chord together, and what becomes of scoops, curves and unusable numbers. A
 * typical test builds notes with notesAt(), takes sixteenths() as its base, changes a setting or
 * two, runs quantizeNotes() and compares the sorted result with positions worked out by hand.
 * Starts and lengths are in beats, while curve times are fractions of their note. The expected
 * numbers lean on the default settings, START 0.8 and division 4 above all, which the first test
 * pins.
 */
#include "tools/timing/Quantize.h"

#include "ToolNotes.h"

#include <gtest/gtest.h>

#include <limits>

namespace tq
{
namespace
{

using toolstest::note;
using toolstest::pitchCurve;

// Ids run 1, 2, 3 in the order of the list, not in order of time, so a test can still tell after
// sorting which input note landed where.
std::vector<NoteData> notesAt(const std::vector<double>& starts, double len = 0.1)
{
    std::vector<NoteData> out;
    int id = 1;
    for (const double s : starts)
    {
        out.push_back(note(60, s, len));
        out.back().id = id++;
    }
    return out;
}

// Fixed 1/16 grids, START 80 %, straight.
QuantizeSettings sixteenths()
{
    // Inference is on by default for starts and ends. Left on, a few notes could get another grid,
    // as starts at 0.1 and 0.4 give division 8, and the expected positions would change. Chord
    // lock and scoop anchor keep their default of on, so a test that wants neither must switch
    // them off.
    QuantizeSettings s;
    s.inferStart = false;
    s.inferEnd = false;
    return s;
}

std::vector<double> startsOf(const QuantizeResult& r)
{
    std::vector<double> out;
    for (const auto& n : r.notes)
        out.push_back(n.start);
    return out;
}

// The tolerance leaves room for the strength being a float: 0.8f is not exactly 0.8. On a size
// mismatch ASSERT_EQ leaves only this helper and the calling test goes on, so a test that then
// indexes into the result needs a size check of its own.
void expectStarts(const QuantizeResult& r, const std::vector<double>& expected)
{
    const auto got = startsOf(r);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], 1e-7) << k;
}

// Another default for strength or division would shift expected positions in many tests below:
// with START at 0.8 a note 0.02 late ends up 0.004 late. END at 0 means that ends are not pulled
// unless a test asks for it.
TEST(Quantize, SettingsStartFromTheDialogsValues)
{
    const QuantizeSettings s;
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.startDivision, 4);
    EXPECT_EQ(s.endDivision, 4);
    EXPECT_FLOAT_EQ(s.startStrength, 0.8f);
    EXPECT_EQ(s.endStrength, 0.0f);
    EXPECT_EQ(s.humanizeVelocity, 0.0f);
    EXPECT_TRUE(s.chordLock);
    EXPECT_TRUE(s.scoopAnchor);
    EXPECT_FALSE(s.humanize);
}

struct InferCase
{
    // Becomes the test's name in GoogleTest, so it must be unique within the table and hold no
    // spaces or punctuation.
    const char* name;
    std::vector<double> starts;
    float swing;
    // Grid steps per beat: 1 is a whole beat, 2 a half, 4 a step of 0.25 and 8 a step of 0.125.
    int expected;
};

class QuantizeInfer : public ::testing::TestWithParam<InferCase>
{
};

TEST_P(QuantizeInfer, CoarsestGridThatExplainsTheNotes)
{
    QuantizeSettings s;
    s.swing = GetParam().swing;
    EXPECT_EQ(inferQuantizeDivision(notesAt(GetParam().starts), s, false), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuantizeInfer,
    ::testing::Values(InferCase{ "Eighths", { 0, 0.5, 1.0, 1.5, 2.0 }, 0.0f, 2 },
                      InferCase{ "Beats", { 0, 1, 2, 3 }, 0.0f, 1 },
                      InferCase{ "ThreeNotesNeverCoarse", { 0, 0.5, 1.0 }, 0.0f, 4 },
                      InferCase{ "ShortSpanNeverCoarse", { 0, 0.5, 1.0, 1.5 }, 0.0f, 4 },
                      InferCase{ "ThirtySeconds", { 0.1, 0.4 }, 0.0f, 8 },
                      InferCase{ "NothingFitsFallsBackTo4", { 0.0625, 0.125 }, 0.0f, 4 },
                      InferCase{ "SwungMiddlePoint", { 0, 0.375 }, 1.5f, 4 },
                      InferCase{ "SameWithoutSwing", { 0, 0.375 }, 0.0f, 8 },
                      InferCase{ "Empty", {}, 0.0f, 4 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quantize, InferenceOnEnds)
{
    auto notes = notesAt({ 0.1, 1.1, 2.1, 3.1 }, 0.4);  // ends on half beats
    // The last argument chooses between the ends and the starts of the same notes. The ends meet
    // division 2 exactly. The starts are 0.1 past the beat, too far for the coarser grids but only
    // 0.025 from a line of the 0.125 grid.
    EXPECT_EQ(inferQuantizeDivision(notes, QuantizeSettings{}, true), 2);
    EXPECT_EQ(inferQuantizeDivision(notes, QuantizeSettings{}, false), 8);
}

TEST(Quantize, AutoReportsTheGridsUsed)
{
    auto notes = notesAt({ 0.02, 0.52, 1.02, 1.52, 2.02 }, 0.5);
    // Default settings infer both grids, so the result reports 2 although the settings say 4. Each
    // start is 0.02 late and keeps 20 % of that, 0.004.
    const auto r = quantizeNotes(notes, QuantizeSettings{}, 120.0);
    EXPECT_EQ(r.startDivisionUsed, 2);
    EXPECT_EQ(r.endDivisionUsed, 2);
    expectStarts(r, { 0.004, 0.504, 1.004, 1.504, 2.004 });
}

TEST(Quantize, StraightPullOnSixteenths)
{
    // The result is sorted by start, and startShifts follows that order, not the input's. The
    // second input note, at 0.02, comes first with id 2 and moves by -0.02 * 0.8 = -0.016. The one
    // at 0.49 is 0.01 short of 0.5 and moves forward by 0.008.
    const auto r = quantizeNotes(notesAt({ 1.03, 0.02, 1.52, 0.49 }), sixteenths(), 120.0);
    expectStarts(r, { 0.004, 0.498, 1.006, 1.504 });
    ASSERT_EQ(r.startShifts.size(), 4u);
    EXPECT_NEAR(r.startShifts[0], -0.016, 1e-7);
    EXPECT_NEAR(r.startShifts[1], 0.008, 1e-7);
    EXPECT_EQ(r.notes[0].id, 2);
    EXPECT_EQ(r.startDivisionUsed, 4);
}

TEST(Quantize, ChordLockMovesTheChordByItsSmallestShift)
{
    // Alone, 0.02 would move by -0.016 and 0.05 by -0.04. Locked, both take -0.016, so the 0.03
    // between them survives; unlocked, they close up to 0.004 and 0.01. Smallest means smallest in
    // size whatever the sign: in the last case 0.18 alone would go forward by 0.056, yet it takes
    // the group's -0.016 too.
    expectStarts(quantizeNotes(notesAt({ 0.05, 0.02 }), sixteenths(), 120.0), { 0.004, 0.034 });
    auto s = sixteenths();
    s.chordLock = false;
    expectStarts(quantizeNotes(notesAt({ 0.05, 0.02 }), s, 120.0), { 0.004, 0.01 });
    // A run of close starts forms one group even when its ends are more than the window apart.
    expectStarts(quantizeNotes(notesAt({ 0.02, 0.1, 0.18 }), sixteenths(), 120.0), { 0.004, 0.084, 0.164 });
}

TEST(Quantize, CountsTheNotesThatMovedAsChords)
{
    // two chords (of three and of two) and a note alone
    const auto notes = notesAt({ 0.02, 0.05, 0.08, 1.02, 2.0, 2.03 });
    // chordNotes counts members of chords only, 3 + 2, whether or not they move. movedNotes also
    // counts the lone note at 1.02, which gives 3 + 1.
    const auto locked = quantizeNotes(notes, sixteenths(), 120.0);
    EXPECT_EQ(locked.chordNotes, 5);
    EXPECT_EQ(locked.chordRuns, 2);
    EXPECT_EQ(locked.smallestRun, 2);
    EXPECT_EQ(locked.largestRun, 3);
    // the chord on beat 2 keeps its place (its first note is on the line): four notes move
    EXPECT_EQ(locked.movedNotes, 4);
    auto s = sixteenths();
    s.chordLock = false;
    // Without the lock no groups are formed, so the same close starts count as no chord at all.
    EXPECT_EQ(quantizeNotes(notes, s, 120.0).chordNotes, 0);
    EXPECT_EQ(quantizeNotes(notesAt({ 0.0, 0.5, 1.0 }), sixteenths(), 120.0).chordNotes, 0);
}

struct GridCase
{
    const char* name;
    // 0 is the straight grid, 1 triplets only, 2 a choice between the two for the note; another
    // value acts as straight, as the row with 7 shows.
    int tupletMode;
    double start;
    double expected;
};

class QuantizeGridChoice : public ::testing::TestWithParam<GridCase>
{
};

TEST_P(QuantizeGridChoice, OneNote)
{
    auto s = sixteenths();
    s.tupletMode = GetParam().tupletMode;
    expectStarts(quantizeNotes(notesAt({ GetParam().start }), s, 120.0), { GetParam().expected });
}

// In mode 2 being nearer is not enough for the triplet line: 0.30 is 0.033 from 1/3 and 0.05 from
// 0.25, yet it stays straight and lands at 0.30 - 0.8 * 0.05 = 0.26. At 0.34 the distances are
// 0.007 and 0.09, and the triplet wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuantizeGridChoice,
    ::testing::Values(GridCase{ "PickKeepsStraightAt030", 2, 0.30, 0.26 },
                      GridCase{ "PickTakesTripletAt034", 2, 0.34, 0.34 + 0.8 * (1.0 / 3.0 - 0.34) },
                      GridCase{ "TripletOnly", 1, 0.30, 0.30 + 0.8 * (1.0 / 3.0 - 0.30) },
                      GridCase{ "StraightOnly", 0, 0.34, 0.34 - 0.8 * 0.09 },
                      // Exactly between two grid points: the earlier one.
                      GridCase{ "HalfWayGoesBack", 0, 0.125, 0.025 },
                      GridCase{ "NearPairEnd", 0, 0.49, 0.498 },
                      GridCase{ "UnknownModeIsStraight", 7, 0.30, 0.26 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quantize, ShortNoteKeepsAThirtySecondAtLeast)
{
    // The start goes 80 % of the way from 0.1 to 0. The length of 0.01 is raised to 1/32 of a beat
    // even though no end pull is set.
    const auto r = quantizeNotes(notesAt({ 0.1 }, 0.01), sixteenths(), 120.0);
    EXPECT_NEAR(r.notes[0].start, 0.02, 1e-7);
    EXPECT_DOUBLE_EQ(r.notes[0].len, 0.03125);
}

struct EndCase
{
    const char* name;
    float endStrength;
    // True leaves the end where it was played while the start moves, so the length changes; false
    // carries the end along and keeps the length. Either is settled before END pulls.
    bool anchorEnd;
    double expectedLength;
};

class QuantizeEnds : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(QuantizeEnds, EndRidesOrStaysThenIsPulled)
{
    auto s = sixteenths();
    s.endStrength = GetParam().endStrength;
    s.anchorEnd = GetParam().anchorEnd;
    const auto r = quantizeNotes(notesAt({ 0.02 }, 0.33), s, 120.0);
    EXPECT_NEAR(r.notes[0].start, 0.004, 1e-7);
    EXPECT_NEAR(r.notes[0].len, GetParam().expectedLength, 1e-7);
}

// The start moves by -0.016 and the played end is 0.35. Riding, the end comes to 0.334, goes
// halfway to 0.25 and stops at 0.292, so the length is 0.292 - 0.004 = 0.288. Anchored, it goes
// from 0.35 halfway to 0.30, which gives 0.296. Pulling before riding would give other lengths.
INSTANTIATE_TEST_SUITE_P(Cases, QuantizeEnds,
                         ::testing::Values(EndCase{ "RidesThenHalfway", 0.5f, false, 0.288 },
                                           EndCase{ "AnchoredThenHalfway", 0.5f, true, 0.296 },
                                           EndCase{ "AnchoredOnly", 0.0f, true, 0.346 },
                                           EndCase{ "RidesOnly", 0.0f, false, 0.33 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Quantize, EndPullNeverLeavesLessThanAQuarterStep)
{
    // START 0 and END 1 leave the end pull alone at work. Its floor is a quarter of the 0.25 step,
    // 0.0625, which is above the general minimum length of 0.03125.
    auto s = sixteenths();
    s.endStrength = 1.0f;
    s.startStrength = 0.0f;
    // Start 0.5 stays; the end at 0.58 would be pulled back to 0.5: it stops at 0.5625.
    const auto r = quantizeNotes(notesAt({ 0.5 }, 0.08), s, 120.0);
    EXPECT_NEAR(r.notes[0].len, 0.0625, 1e-7);
}

NoteData scoopingNote(double start)
{
    // Starts 2 below its settled pitch and reaches it at 0.1 of the note. As the length is 1.0,
    // that is also 0.1 beat after the start.
    NoteData n = note(60, start, 1.0);
    n.PP = pitchCurve({ { 0, -2 }, { 0.1, 0 }, { 1, 0 } });
    return n;
}

struct ScoopCase
{
    const char* name;
    PitchPointList points;
    // How far into the note to search, as a fraction of its length.
    double maxFraction;
    // The arrival as a fraction of the note; 0 means that no scoop was found.
    double expected;
};

class QuantizeScoop : public ::testing::TestWithParam<ScoopCase>
{
};

TEST_P(QuantizeScoop, Arrival)
{
    // A start of 3.0 makes an arrival given in absolute beats fail the check.
    NoteData n = note(60, 3.0, 1.0);
    n.PP = GetParam().points;
    EXPECT_NEAR(findScoopArrival(n, GetParam().maxFraction), GetParam().expected, 1e-7);
}

// The target is the pitch where the curve settles, not the written note: FallingScoop settles at 1
// and still arrives at 0.2. A start 0.4 off the pitch is too close to count as a scoop, and a
// curve still drifting after the arrival has no pitch to arrive at. A search limit of 0 is raised
// to 0.025, so an arrival exactly there is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuantizeScoop,
    ::testing::Values(ScoopCase{ "RisingScoop", pitchCurve({ { 0, -2 }, { 0.1, 0 }, { 1, 0 } }), 0.32, 0.1 },
                      ScoopCase{ "FallingScoop", pitchCurve({ { 0, 3 }, { 0.2, 1 }, { 1, 1 } }), 0.32, 0.2 },
                      ScoopCase{ "BeyondTheSearch", pitchCurve({ { 0, -2 }, { 0.1, 0 }, { 1, 0 } }), 0.05, 0.0 },
                      ScoopCase{ "SearchBelowFloorCountsAs0025", pitchCurve({ { 0, -2 }, { 0.025, 0 }, { 1, 0 } }), 0.0,
                                 0.025 },
                      ScoopCase{ "StartsOnPitch", pitchCurve({ { 0, 0.4 }, { 0.1, 0 }, { 1, 0 } }), 0.32, 0.0 },
                      ScoopCase{ "OnePoint", pitchCurve({ { 0, -2 } }), 0.32, 0.0 },
                      ScoopCase{ "NoSteadyPitch", pitchCurve({ { 0, -2 }, { 0.1, 0 }, { 0.5, 0 }, { 1, 1 } }), 0.32, 0.0 },
                      // Down, back up, then down: too few samples move toward the pitch.
                      ScoopCase{ "WrongWayMostly",
                                 pitchCurve({ { 0, -2 }, { 0.025, -2.5 }, { 0.05, -3 }, { 0.075, -3.5 }, { 0.1, 0 }, { 1, 0 } }),
                                 0.32, 0.0 }),
    [](const auto& info) { return std::string(info.param.name); });

// The search covers 160 ms turned into a fraction of the note, so the tempo decides whether a
// scoop is found. At 120 bpm that is 0.32 of this one-beat note, enough to reach the arrival at
// 0.1.
TEST(Quantize, ScoopingNoteIsPlacedByItsArrival)
{
    // Arrival at 0.1 of one beat: the note is heard on pitch at 1.0, already on the grid.
    auto r = quantizeNotes({ scoopingNote(0.9) }, sixteenths(), 120.0);
    EXPECT_NEAR(r.notes[0].start, 0.9, 1e-7);

    auto s = sixteenths();
    // Now the start itself is pulled from 0.9 toward 1.0 by 0.8 * 0.1, so the pitch would be
    // reached at 1.08, behind the beat.
    s.scoopAnchor = false;
    r = quantizeNotes({ scoopingNote(0.9) }, s, 120.0);
    EXPECT_NEAR(r.notes[0].start, 0.98, 1e-7);

    // The same note with a steady pitch is placed by its start.
    NoteData steady = scoopingNote(0.9);
    steady.PP = pitchCurve({ { 0, 0 }, { 1, 0 } });
    r = quantizeNotes({ steady }, sixteenths(), 120.0);
    EXPECT_NEAR(r.notes[0].start, 0.98, 1e-7);

    // At 600 bpm 160 ms is 1.6 beats: the search runs to its 0.6 ceiling and still finds 0.1.
    r = quantizeNotes({ scoopingNote(0.9) }, sixteenths(), 600.0);
    EXPECT_NEAR(r.notes[0].start, 0.9, 1e-7);
    // At 30 bpm it is 0.08 of the note: the arrival is not found.
    r = quantizeNotes({ scoopingNote(0.9) }, sixteenths(), 30.0);
    EXPECT_NEAR(r.notes[0].start, 0.98, 1e-7);
}

TEST(Quantize, StartsNeverGoBelowZero)
{
    auto r = quantizeNotes({ scoopingNote(0.0) }, sixteenths(), 120.0);  // pulled toward -0.08
    EXPECT_EQ(r.notes[0].start, 0.0);
    // The nearest line to -0.2 is -0.25, but the start stops at 0. The reported shift is the
    // distance really travelled, 0.2, not the pull before the stop.
    r = quantizeNotes(notesAt({ -0.2 }), sixteenths(), 120.0);
    EXPECT_EQ(r.notes[0].start, 0.0);
    EXPECT_NEAR(r.startShifts[0], 0.2, 1e-7);
}

TEST(Quantize, MiddleAnchorWarpsTheCurveAroundThePlayedMidpoint)
{
    auto s = sixteenths();
    // The warp has two straight parts: 0 to 0.5 of the old note maps onto 0 to c, and 0.5 to 1
    // onto c to 1, so 0.25 becomes 0.5 * c. Here c is about 0.508. The same map has to reach
    // whatever is timed in fractions of the note, which is why pressure, LFO ranges and their
    // curves, and chop settings are checked besides the pitch; one left out would drift against
    // the others.
    s.anchorMiddle = true;
    NoteData n = note(60, 0.02, 1.0);
    n.PP = pitchCurve({ { 0, 0 }, { 0.25, 1 }, { 0.5, 2 }, { 0.75, 1 }, { 1, 0 } });
    n.PressP = toolstest::ccCurve({ { 0.5, 0.7 } });
    NoteLfo lfo;
    lfo.t0 = 0.25;
    lfo.t1 = 0.75;
    lfo.GP = toolstest::ccCurve({ { 0.25, 0 }, { 0.5, 1 } });
    n.LFO.push_back(lfo);
    n.chop = true;
    n.chopSettings.rs = 0.5;
    n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
    n.chopSettings.CRG = { { 0.25, 0.75 } };

    const auto r = quantizeNotes({ n }, s, 120.0);
    const NoteData& q = r.notes[0];
    // Start 0.004; the end stays at 1.02, so the played midpoint 0.52 sits at c of the new note.
    EXPECT_NEAR(q.start, 0.004, 1e-7);
    EXPECT_NEAR(q.len, 1.016, 1e-7);
    const double c = (0.52 - 0.004) / 1.016;
    const double expectedTimes[] = { 0, 0.5 * c, c, c + 0.5 * (1 - c), 1 };
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(q.PP[k].t, expectedTimes[k], 1e-7) << k;
    EXPECT_NEAR(q.PressP[0].t, c, 1e-7);
    EXPECT_NEAR(q.LFO[0].t0, 0.5 * c, 1e-7);
    EXPECT_NEAR(q.LFO[0].t1, c + 0.5 * (1 - c), 1e-7);
    EXPECT_NEAR(q.LFO[0].GP[1].t, c, 1e-7);
    EXPECT_NEAR(q.chopSettings.rs, c, 1e-7);
    EXPECT_NEAR(q.chopSettings.CSlice[1], c, 1e-7);
    EXPECT_NEAR(q.chopSettings.CRG[0].e, c + 0.5 * (1 - c), 1e-7);

    // A midpoint that did not move leaves the curve alone.
    NoteData onGrid = note(60, 0.0, 1.0);
    onGrid.PP = pitchCurve({ { 0.3, 1 } });
    // The comparison below is exact: a map that only came close to the identity could leave a
    // rounding error in 0.3.
    const auto still = quantizeNotes({ onGrid }, s, 120.0);
    EXPECT_EQ(still.notes[0].PP[0].t, 0.3);
}

TEST(Quantize, DisabledOnlySorts)
{
    // Inference stays on in these settings, yet the divisions come back as set, 8 and 2, because a
    // disabled run does not choose a grid.
    QuantizeSettings s;
    s.enabled = false;
    s.startDivision = 8;
    s.endDivision = 2;
    const auto r = quantizeNotes(notesAt({ 0.53, 0.02 }), s, 120.0);
    expectStarts(r, { 0.02, 0.53 });
    EXPECT_EQ(r.startShifts, (std::vector<double>{ 0.0, 0.0 }));
    EXPECT_EQ(r.startDivisionUsed, 8);
    EXPECT_EQ(r.endDivisionUsed, 2);
}

TEST(Quantize, EmptyInput)
{
    QuantizeSettings s;
    // Even a fixed division of 8 is reported as 4 when there are no notes, unlike the disabled run
    // above, which reports its settings.
    s.startDivision = 8;
    s.inferStart = false;
    const auto r = quantizeNotes({}, s, 120.0);
    EXPECT_TRUE(r.notes.empty());
    EXPECT_TRUE(r.startShifts.empty());
    EXPECT_EQ(r.startDivisionUsed, 4);
    EXPECT_EQ(r.endDivisionUsed, 4);
}

TEST(Quantize, BadNumbersNeverReachTheNotes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Pitches 61 to 63 mark the odd notes. A start of NaN or an infinite length leaves a note
    // without a place, while the negative length of 63 does not, so three placed notes come first
    // and two follow in input order.
    auto notes = notesAt({ 0.52, 0.02 });
    notes.push_back(note(61, nan, 1.0));
    notes.push_back(note(62, 0.3, inf));
    notes.push_back(note(63, 0.4, -1.0));

    QuantizeSettings s;
    s.startStrength = std::numeric_limits<float>::quiet_NaN();
    s.endStrength = std::numeric_limits<float>::infinity();
    s.window = std::numeric_limits<float>::quiet_NaN();
    s.swing = std::numeric_limits<float>::quiet_NaN();
    s.anchorMiddle = true;
    for (const int division : { 0, -3, 1 << 30 })
    {
        s.startDivision = s.endDivision = division;
        // Division 0 goes through inference, while -3 and 1 << 30 arrive as fixed divisions, so
        // both ways of getting a grid are run with each unusable tempo.
        s.inferStart = s.inferEnd = division == 0;
        for (const double tempo : { 0.0, -120.0, nan, inf })
        {
            const auto r = quantizeNotes(notes, s, tempo);
            ASSERT_EQ(r.notes.size(), 5u);
            EXPECT_EQ(r.notes[3].nn, 61);  // the notes without a place come back last, unchanged
            EXPECT_EQ(r.notes[4].nn, 62);
            // Only the three placed notes are checked; the last two still carry their NaN and
            // infinity.
            for (std::size_t k = 0; k < 3; ++k)
            {
                EXPECT_TRUE(std::isfinite(r.notes[k].start));
                EXPECT_TRUE(std::isfinite(r.notes[k].len));
                EXPECT_GE(r.notes[k].start, 0.0);
                EXPECT_TRUE(std::isfinite(r.startShifts[k]));
            }
        }
    }

    // A negative length comes out as the shortest length.
    const auto r = quantizeNotes({ note(60, 0.0, -1.0) }, sixteenths(), 120.0);
    EXPECT_DOUBLE_EQ(r.notes[0].len, 0.03125);
}

}  // namespace
}  // namespace tq
