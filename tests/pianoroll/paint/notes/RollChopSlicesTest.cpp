#include "pianoroll/paint/notes/RollChopSlices.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

NoteData chopped (double rs, double re, std::vector<double> cuts, double gap)
{
    NoteData n;
    n.start = 2.0;
    n.len = 4.0;
    n.chop = true;
    n.chopSettings.rs = rs;
    n.chopSettings.re = re;
    n.chopSettings.CSlice = std::move (cuts);
    n.chopSettings.gap = gap;
    return n;
}

TEST (RollChopSlices, PiecesOfTheRangeWithHeadAndTail)
{
    struct Case { double rs, re; std::vector<double> cuts; int mode; std::vector<ChopRange> pairs; size_t count; };
    const Case cases[] = {
        { 0.0, 1.0, { 0.0, 0.5, 1.0 }, 0, {}, 2 },                  // two cuts, no head or tail
        { 0.25, 0.75, { 0.0, 0.5, 1.0 }, 0, {}, 4 },                // plus head and tail
        { 0.0, 1.0, {}, 1, { { 0.1, 0.2 }, { 0.6, 0.9 } }, 2 },     // explicit pairs
        { 0.0, 1.0, {}, 0, { { 0.1, 0.2 } }, 0 },                   // pairs only count from mode 1
        { 0.5, 0.5, { 0.0, 1.0 }, 0, {}, 2 },                       // empty range: head and tail only
        { 0.8, 0.2, { 0.0, 1.0 }, 0, {}, 0 },                       // backwards range: nothing
        { 0.0, 1.0, { 0.5, 0.5, 0.2 }, 0, {}, 0 },                  // empty and backwards cuts
    };
    for (const auto& c : cases)
    {
        NoteChop chop;
        chop.rs = c.rs;
        chop.re = c.re;
        chop.CSlice = c.cuts;
        chop.mode = c.mode;
        chop.CRG = c.pairs;
        std::vector<ChopPiece> pieces;
        chopPieces (chop, pieces);
        EXPECT_EQ (pieces.size(), c.count) << c.rs << " " << c.re;
    }

    NoteChop chop;
    chop.rs = 0.25;
    chop.re = 0.75;
    chop.CSlice = { 0.0, 0.5, 1.0 };
    std::vector<ChopPiece> p;
    chopPieces (chop, p);
    ASSERT_EQ (p.size(), 4u);
    EXPECT_DOUBLE_EQ (p[0].u0, 0.25);
    EXPECT_DOUBLE_EQ (p[0].u1, 0.5);
    EXPECT_DOUBLE_EQ (p[0].m, 0.25);
    EXPECT_DOUBLE_EQ (p[1].m, 0.75);
    EXPECT_TRUE (p[2].edge);
    EXPECT_DOUBLE_EQ (p[3].u0, 0.75);
}

TEST (RollChopSlices, GapsShortenSlicesAndAFullGapLeavesHeadAndTail)
{
    std::vector<NoteData> out;
    buildChopSlices (chopped (0.0, 1.0, { 0.0, 0.5, 1.0 }, 0.25), out);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_DOUBLE_EQ (out[0].start, 2.0);
    EXPECT_DOUBLE_EQ (out[0].len, 4.0 * 0.5 * 0.75);
    EXPECT_DOUBLE_EQ (out[1].start, 4.0);

    buildChopSlices (chopped (0.25, 0.75, { 0.0, 0.5, 1.0 }, 1.0), out);
    ASSERT_EQ (out.size(), 2u);  // head and tail only
    EXPECT_DOUBLE_EQ (out[0].len, 1.0);
    EXPECT_DOUBLE_EQ (out[1].start, 5.0);

    buildChopSlices (chopped (0.0, 1.0, { 0.0, 0.5, 1.0 }, 1.0), out);
    EXPECT_TRUE (out.empty());
}

TEST (RollChopSlices, VelocityCurveAndSampledCurves)
{
    auto n = chopped (0.0, 1.0, { 0.0, 0.5, 1.0 }, 0.0);
    n.vel = 100;
    n.chopSettings.CVP = { CCPoint { 0.0, 0.0 }, CCPoint { 1.0, 1.0 } };
    n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 2.0 } };
    std::vector<NoteData> out;
    buildChopSlices (n, out);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].vel, 25);
    EXPECT_EQ (out[1].vel, 75);
    ASSERT_EQ (out[1].PP.size(), 65u);  // 128 x 0.5 segments
    EXPECT_NEAR (out[1].PP.front().p, n.getPitchOffsetAtPhase (0.5), 1e-9);
    EXPECT_NEAR (out[1].PP.back().p, 2.0, 1e-9);

    n.chopSettings.curve = false;  // two points per slice
    buildChopSlices (n, out);
    EXPECT_EQ (out[0].PP.size(), 2u);

    n.chopSettings.CVP = { CCPoint { 0.0, 0.0 }, CCPoint { 1.0, 0.0 } };
    buildChopSlices (n, out);
    EXPECT_EQ (out[0].vel, 1);  // never silent
}

} // namespace
} // namespace tq
