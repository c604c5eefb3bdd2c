/*
 * Checks two functions against each other: buildChopPattern, which lists boundaries as fractions
 * of the note, and computeSliceTimes, which lists the start and end of each piece a rhythm cuts.
 * Default settings divide the note into slices and give no pieces. Mode 1 repeats the selected
 * rhythm across the note at the given rate, and the pattern is then the piece edges between a
 * leading 0 and a final 1. Tables drive the rhythm cases and the inputs for which both functions
 * return nothing.
 */
#include "tools/generators/ChopPattern.h"

#include "ToolNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tq
{
namespace
{

using toolstest::ccCurve;

// Hits sit in the second half of each beat, so a repetition has gaps at its start, between hits
// and at its end. As fractions of the 4-beat loop the first runs from 0.5 / 4 = 0.125 to 0.9 / 4 =
// 0.225.
ChopRhythm offBeat()
{
    ChopRhythm r;
    r.lengthBeats = 4;
    for (int i = 0; i < 4; ++i)
        r.hits.push_back({ i + 0.5, i + 0.9 });
    return r;
}

// The opposite edge cases to the off-beat rhythm: the first hit starts at 0, the last ends exactly
// at the loop's end, and two hits touch at beat 2.
ChopRhythm tresillo()
{
    ChopRhythm r;
    r.lengthBeats = 4;
    r.hits = { { 0, 0.7 }, { 0.75, 1.45 }, { 1.5, 2 }, { 2, 2.7 }, { 2.75, 3.45 }, { 3.5, 4 } };
    return r;
}

ChopSettings rhythmMode(double rate, int selected = 0)
{
    ChopSettings s;
    s.mode = 1;
    s.rate = rate;
    s.selectedRhythm = selected;
    return s;
}

void expectValues(const std::vector<double>& got, const std::vector<double>& expected, double tolerance = 1e-11)
{
    // A fatal assertion in a helper leaves only the helper, so the calling test carries on after a
    // size mismatch; here it keeps the loop from indexing past the shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], tolerance) << k;
}

TEST(ChopPattern, DefaultSlicesAreEqual)
{
    const auto p = buildChopPattern(ChopSettings{}, {});
    expectValues(p, { 0, 0.25, 0.5, 0.75, 1 });
    EXPECT_EQ(p.front(), 0.0);
    // Pieces belong to rhythm mode: slice mode returns none even when a usable rhythm is supplied.
    EXPECT_TRUE(computeSliceTimes(ChopSettings{}, { offBeat() }).empty());
}

TEST(ChopPattern, SliceModeIgnoresTheRate)
{
    ChopSettings s;
    s.slices = 7;
    const auto before = buildChopPattern(s, {});
    s.rate = 3.7;
    EXPECT_EQ(buildChopPattern(s, {}), before);
}

TEST(ChopPattern, LowSpeedPacksBoundariesIntoTheFastHalf)
{
    // Speed 1 then 0 (taken as 0.05): total 0.525, and every inner boundary lies where the
    // cumulative speed equals the note time.
    ChopSettings s;
    s.speedCurve = ccCurve({ { 0, 1 }, { 0.5, 1 }, { 0.5, 0 }, { 1, 0 } });
    // Each of the four slices covers 0.525 / 4 = 0.13125 of the cumulative speed. The third
    // boundary, 0.39375, is still inside the first half, where the speed is 1 and cumulative speed
    // equals time, so the last slice takes up all the rest.
    const auto p = buildChopPattern(s, {});
    ASSERT_EQ(p.size(), 5u);
    expectValues({ p[0], p[1], p[2], p[3] }, { 0, 0.13125, 0.2625, 0.39375 });
    EXPECT_NEAR(p[4], 1.0, 1e-9);
}

TEST(ChopPattern, SpeedOutsideItsRangeIsClamped)
{
    // A loaded value of 10 acts as 4; in rhythm mode that fits four repetitions at rate 1.
    ChopSettings s = rhythmMode(1.0);
    s.speedCurve = ccCurve({ { 0, 10 }, { 1, 10 } });
    const auto ten = computeSliceTimes(s, { offBeat() });
    s.speedCurve = ccCurve({ { 0, 4 }, { 1, 4 } });
    const auto four = computeSliceTimes(s, { offBeat() });
    // Four repetitions of four hits make 16 pieces. Both sizes are asserted before the loop, which
    // indexes the two lists together.
    ASSERT_EQ(ten.size(), 16u);
    ASSERT_EQ(four.size(), 16u);
    for (std::size_t k = 0; k < ten.size(); ++k)
        EXPECT_EQ(ten[k].s, four[k].s);
}

// One row of the rhythm table: the rate, which of the two rhythms to use, and the expected start
// and end of each piece as fractions of the note.
struct PiecesCase
{
    const char* name;
    double rate;
    bool useTresillo;
    std::vector<std::pair<double, double>> pieces;
};

class ChopRhythmPieces : public ::testing::TestWithParam<PiecesCase>
{
};

TEST_P(ChopRhythmPieces, PiecesAndPattern)
{
    const auto& c = GetParam();
    const auto rhythms = std::vector<ChopRhythm>{ c.useTresillo ? tresillo() : offBeat() };
    const auto pieces = computeSliceTimes(rhythmMode(c.rate), rhythms);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    // The pattern holds two values per piece plus the outer 0 and 1, and repeated values stay in.
    // For the tresillo it begins 0, 0, 0.7 / 3.6, since its first piece starts at 0 too.
    std::vector<double> expectedPattern = { 0.0 };
    for (std::size_t k = 0; k < pieces.size(); ++k)
    {
        EXPECT_NEAR(pieces[k].s, c.pieces[k].first, 1e-11) << k;
        EXPECT_NEAR(pieces[k].e, c.pieces[k].second, 1e-11) << k;
        expectedPattern.push_back(c.pieces[k].first);
        expectedPattern.push_back(c.pieces[k].second);
    }
    expectedPattern.push_back(1.0);
    expectValues(buildChopPattern(rhythmMode(c.rate), rhythms), expectedPattern);
}

// Computes the expected pieces independently of the code under test. At rate 2, k = 5 is hit 1 of
// repetition 1, which starts at (1 + 1.5 / 4) / 2 = 0.6875 and ends at (1 + 1.9 / 4) / 2 = 0.7375.
std::vector<std::pair<double, double>> offBeatPieces(double rate, int count)
{
    std::vector<std::pair<double, double>> out;
    for (int k = 0; k < count; ++k)
    {
        // The integer division is intended: it gives the whole number of repetitions before hit k.
        const double rep = k / 4;
        const int i = k % 4;
        out.push_back({ (rep + (i + 0.5) / 4.0) / rate, (rep + (i + 0.9) / 4.0) / rate });
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Rhythms, ChopRhythmPieces,
    ::testing::Values(
        PiecesCase{ "OffBeatRate1", 1.0, false, { { 0.125, 0.225 }, { 0.375, 0.475 }, { 0.625, 0.725 }, { 0.875, 0.975 } } },
        PiecesCase{ "OffBeatRate2", 2.0, false, offBeatPieces(2.0, 8) },
        // The second repetition is cut off at 1.5: its third and fourth hits are dropped.
        PiecesCase{ "OffBeatRate1p5", 1.5, false, offBeatPieces(1.5, 6) },
        // The last hit starts at 0.875 repetitions, before the total 0.9, and is cut to the note's
        // end; the pattern still gets its final 1 after an end a hair below 1.
        PiecesCase{ "TresilloRate0p9", 0.9, true,
                    { { 0, 0.7 / 3.6 },
                      { 0.75 / 3.6, 1.45 / 3.6 },
                      { 1.5 / 3.6, 2 / 3.6 },
                      { 2 / 3.6, 2.7 / 3.6 },
                      { 2.75 / 3.6, 3.45 / 3.6 },
                      { 3.5 / 3.6, 1.0 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChopPattern, PieceEndingAtTheNoteEndStillGetsTheFinalOne)
{
    const auto p = buildChopPattern(rhythmMode(0.9), { tresillo() });
    // Must be fatal, because size() - 2 below is unsigned and would wrap on a shorter list.
    ASSERT_GE(p.size(), 2u);
    EXPECT_LT(p[p.size() - 2], 1.0);
    EXPECT_NEAR(p[p.size() - 2], 1.0, 1e-9);
    EXPECT_EQ(p.back(), 1.0);
}

// Rate 8 would fit 800 hits of this 100-hit rhythm, but the pieces stop at 500, after five full
// repetitions, so the last ends at 5 / 8 of the note. Each piece is 1 / 800 = 0.00125 of the note
// wide, which keeps it above the 0.001 width limit, so that limit does not affect the count.
TEST(ChopPattern, FiveHundredHitsThenNoNewRepetition)
{
    ChopRhythm many;
    many.lengthBeats = 100;
    for (int k = 0; k < 100; ++k)
        many.hits.push_back({ static_cast<double>(k), k + 1.0 });
    const auto pieces = computeSliceTimes(rhythmMode(8.0), { many });
    ASSERT_EQ(pieces.size(), 500u);
    EXPECT_NEAR(pieces.back().e, 5.0 / 8.0, 1e-11);
}

struct EmptyCase
{
    const char* name;
    ChopSettings settings;
    std::vector<ChopRhythm> rhythms;
};

class ChopNoPattern : public ::testing::TestWithParam<EmptyCase>
{
};

TEST_P(ChopNoPattern, EmptyPatternAndPieces)
{
    EXPECT_TRUE(buildChopPattern(GetParam().settings, GetParam().rhythms).empty());
    EXPECT_TRUE(computeSliceTimes(GetParam().settings, GetParam().rhythms).empty());
}

ChopSettings slices(int n)
{
    ChopSettings s;
    s.slices = n;
    return s;
}

// Keeps the valid hits and shrinks only the loop length, so an empty result can come only from the
// length.
ChopRhythm shortLoop()
{
    ChopRhythm r = offBeat();
    r.lengthBeats = 0.0009;
    return r;
}

// Rhythm indices are checked at both ends: 1 is just past a list of one, and -1 is below it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChopNoPattern,
    ::testing::Values(EmptyCase{ "OneSlice", slices(1), {} }, EmptyCase{ "ZeroSlices", slices(0), {} },
                      EmptyCase{ "NegativeSlices", slices(-5), {} },
                      EmptyCase{ "NoSuchRhythm", rhythmMode(1.0, 1), { offBeat() } },
                      EmptyCase{ "NegativeIndex", rhythmMode(1.0, -1), { offBeat() } },
                      EmptyCase{ "NoRhythms", rhythmMode(1.0), {} },
                      EmptyCase{ "NoHits", rhythmMode(1.0), { ChopRhythm{} } },
                      EmptyCase{ "TooShortLoop", rhythmMode(1.0), { shortLoop() } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChopPattern, OddNumbersStayInsideTheNote)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Adds a hit with a NaN start and one with an infinite end to the four good ones, so the loop
    // below covers bad hits as well as bad rates.
    ChopRhythm odd = offBeat();
    odd.hits.push_back({ nan, 3.0 });
    odd.hits.push_back({ 3.95, inf });

    // Rates below 0.1 count as 0.1, which leaves the off-beat hits no room.
    EXPECT_TRUE(computeSliceTimes(rhythmMode(0.0), { offBeat() }).empty());
    EXPECT_EQ(computeSliceTimes(rhythmMode(nan), { offBeat() }).size(), 0u);
    // A huge rate makes every piece far narrower than 0.001 of the note.
    EXPECT_TRUE(computeSliceTimes(rhythmMode(1e9), { offBeat() }).empty());

    // The bounds are checked per piece, so an empty result passes too. Rate 0.5 does leave pieces:
    // the first two off-beat hits start before half a repetition and land at 0.25 and 0.75 of the
    // note.
    for (const double rate : { 0.0, -2.0, nan, inf, 1e9, 0.5 })
    {
        for (const auto& pieces : { computeSliceTimes(rhythmMode(rate), { odd }),
                                    computeSliceTimes(rhythmMode(rate), { offBeat() }) })
        {
            for (const auto& p : pieces)
            {
                EXPECT_GE(p.s, 0.0);
                EXPECT_LE(p.e, 1.0);
                EXPECT_LT(p.s, p.e);
            }
        }
    }

    ChopSettings s;
    // A NaN speed must not spread into the boundaries; a constant curve, whatever its value, gives
    // equal slices.
    s.speedCurve = ccCurve({ { 0, nan }, { 1, nan } });
    expectValues(buildChopPattern(s, {}), { 0, 0.25, 0.5, 0.75, 1 }, 1e-9);
    s.speedCurve.clear();  // reads as 0, floored to 0.05: still equal slices
    expectValues(buildChopPattern(s, {}), { 0, 0.25, 0.5, 0.75, 1 }, 1e-9);
}

}  // namespace
}  // namespace tq
