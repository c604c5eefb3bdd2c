/*
 * Checks how NoteData::warpCurveTimes remaps the times stored in a note. The map runs in straight
 * pieces from (0, 0) through the given knots to (1, 1). A parameterized test feeds single times
 * through PP and compares the results, while a second test fills the other time-carrying lists and
 * regions and checks that one call moves them all. Both build plain NoteData values, so no
 * sequence is involved.
 */
#include "model/NoteData.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

struct WarpCase
{
    const char* name;
    std::vector<CurveTimeKnot> knots;
    std::vector<double> in;
    std::vector<double> out;
};

class CurveTimeWarp : public ::testing::TestWithParam<WarpCase>
{
};

TEST_P(CurveTimeWarp, PitchPointTimes)
{
    NoteData n;
    for (const double t : GetParam().in)
    {
        PitchPoint p;
        p.t = t;
        p.p = 1.0;
        // The value and handle are set to non-default numbers so that the checks below can tell a
        // time-only warp from one that also scales hox.
        p.hox = 0.1;
        n.PP.push_back(p);
    }
    n.warpCurveTimes(GetParam().knots);
    ASSERT_EQ(n.PP.size(), GetParam().out.size());
    for (std::size_t k = 0; k < n.PP.size(); ++k)
    {
        EXPECT_NEAR(n.PP[k].t, GetParam().out[k], 1e-12) << k;
        EXPECT_EQ(n.PP[k].p, 1.0);
        EXPECT_EQ(n.PP[k].hox, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurveTimeWarp,
    ::testing::Values(WarpCase{ "NoKnots", {}, { 0, 0.3, 1 }, { 0, 0.3, 1 } },
                      WarpCase{ "MiddleLater", { { 0.5, 0.6 } }, { 0, 0.25, 0.5, 0.75, 1 }, { 0, 0.3, 0.6, 0.8, 1 } },
                      WarpCase{ "TwoKnots", { { 0.2, 0.1 }, { 0.6, 0.8 } }, { 0.1, 0.4, 0.8 }, { 0.05, 0.45, 0.9 } },
                      // A knot on top of the previous one gives its y; a last knot at 1 gives 1 beyond it.
                      WarpCase{ "ZeroWidthKnot", { { 0.0, 0.3 } }, { 0.0, 0.5 }, { 0.3, 0.65 } },
                      WarpCase{ "KnotAtOne", { { 1.0, 0.5 } }, { 0.5, 1.0, 1.2 }, { 0.25, 0.5, 1.0 } },
                      WarpCase{ "OutsideTheNoteExtends", { { 0.5, 0.25 } }, { -0.5, 1.5 }, { -0.25, 1.75 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurveTimeWarp, EveryTimeInsideTheNoteMoves)
{
    NoteData n;
    CCPoint c;
    c.t = 0.5;
    n.PressP = { c };
    n.SlideP = { c };
    n.PanP = { c };
    NoteLfo l;
    l.t0 = 0.25;
    l.t1 = 0.5;
    l.GP = { c };
    n.LFO = { l };
    ExprLfo e;
    e.t0 = 0.5;
    e.t1 = 0.75;
    e.EAP = { c };
    n.ExprLFO = { e };
    n.chopSettings.rs = 0.5;
    n.chopSettings.re = 0.75;
    n.chopSettings.CSlice = { 0.5 };
    n.chopSettings.CRG = { { 0.25, 0.5 } };

    // The copy must be taken before chop is set, so that the two notes differ in that flag alone.
    NoteData unchopped = n;
    n.chop = true;
    const std::vector<CurveTimeKnot> knots = { { 0.5, 0.6 } };
    n.warpCurveTimes(knots);
    unchopped.warpCurveTimes(knots);

    for (const auto* list : { &n.PressP, &n.SlideP, &n.PanP, &n.LFO[0].GP, &n.ExprLFO[0].EAP })
        EXPECT_NEAR((*list)[0].t, 0.6, 1e-12);
    EXPECT_NEAR(n.LFO[0].t0, 0.3, 1e-12);
    EXPECT_NEAR(n.LFO[0].t1, 0.6, 1e-12);
    EXPECT_NEAR(n.ExprLFO[0].t0, 0.6, 1e-12);
    EXPECT_NEAR(n.ExprLFO[0].t1, 0.8, 1e-12);
    EXPECT_NEAR(n.chopSettings.rs, 0.6, 1e-12);
    EXPECT_NEAR(n.chopSettings.re, 0.8, 1e-12);
    EXPECT_NEAR(n.chopSettings.CSlice[0], 0.6, 1e-12);
    EXPECT_NEAR(n.chopSettings.CRG[0].s, 0.3, 1e-12);
    EXPECT_NEAR(n.chopSettings.CRG[0].e, 0.6, 1e-12);

    // The chop record of a note that is not chopped stays as it was.
    EXPECT_EQ(unchopped.chopSettings.rs, 0.5);
    EXPECT_EQ(unchopped.chopSettings.CSlice[0], 0.5);
    EXPECT_NEAR(unchopped.PressP[0].t, 0.6, 1e-12);
}

}  // namespace
}  // namespace tq
