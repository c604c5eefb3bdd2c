// Reduction of point lists to a target count, vertical-deviation thinning, and the base curves
// handed to the LFO renderer.

#include "pianoroll/lfo/RollLfoCallbacks.h"
#include "pianoroll/commands/RollPointReduction.h"

#include "files/NoteFixtures.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

CCPointList points (std::initializer_list<std::pair<double, double>> tv)
{
    CCPointList out;
    for (const auto& [t, v] : tv)
        out.push_back (cc (t, v));
    return out;
}

std::vector<double> times (const CCPointList& list)
{
    std::vector<double> out;
    for (const auto& p : list)
        out.push_back (p.t);
    return out;
}

TEST (RollPointReduction, SplitMarksTheFarthestInteriorPointsAndLeavesTheEnds)
{
    struct Case
    {
        const char* name;
        CCPointList points;
        double tolerance;
        std::vector<int> kept;  // keptPointIndices
    };
    const Case cases[] = {
        { "on the segment: never kept", points ({ { 0, 0 }, { 0.5, 0.5 }, { 1, 1 } }), 0.0, { 0, 2 } },
        { "a peak above the tolerance", points ({ { 0, 0 }, { 0.5, 0.3 }, { 1, 0 } }), 0.2, { 0, 1, 2 } },
        { "a peak at the tolerance is dropped", points ({ { 0, 0 }, { 0.5, 0.25 }, { 1, 0 } }), 0.25, { 0, 2 } },
        // Beyond the segment's end the distance is to the end point, not to the line.
        { "distance to the segment", points ({ { 0, 0 }, { 1, 0 }, { 1.4, 0 }, { 1.2, 0 } }), 0.1, { 0, 2, 3 } },
        // Coincident ends: interior points measured from the first point.
        { "coincident ends", points ({ { 0, 0 }, { 0.1, 0 }, { 0.3, 0 }, { 0, 0 } }), 0.2, { 0, 2, 3 } },
        // Equal greatest distances: the lower index is split on first, then the other survives too.
        { "tie goes to the lower index", points ({ { 0, 0 }, { 0.25, 0.5 }, { 0.5, 0 }, { 0.75, 0.5 }, { 1, 0 } }), 0.2,
          { 0, 1, 2, 3, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (keptPointIndices (c.points, c.tolerance), c.kept);
        EXPECT_EQ (countKeptPoints (c.points, c.tolerance), static_cast<int> (c.kept.size()));
    }
}

TEST (RollPointReduction, TieOnTheSplitMarksTheLowerIndexFirst)
{
    // With a tolerance that keeps only the first marked point of a symmetric pair, the lower
    // index is the one: after it is marked the stretch to the right measures the other one
    // from the marked point.
    const auto list = points ({ { 0, 0 }, { 0.25, 0.5 }, { 0.5, 0.5 }, { 1, 0 } });
    std::vector<bool> kept (list.size(), false);
    douglasPeuckerSplit (list, 0, 3, 0.4, kept);
    EXPECT_TRUE (kept[1]);
    EXPECT_FALSE (kept[2]);
    EXPECT_FALSE (kept[0]);
    EXPECT_FALSE (kept[3]);
}

TEST (RollPointReduction, ReduceToCount)
{
    auto withHandles = points ({ { 0, 0 }, { 0.2, 0.8 }, { 0.4, 0.1 }, { 0.6, 0.9 }, { 0.8, 0.2 }, { 1, 0.5 } });
    for (auto& p : withHandles)
        p.hox = 0.05, p.hix = -0.05, p.broken = true;

    struct Case
    {
        const char* name;
        CCPointList points;
        int target;
        std::vector<double> times;
        bool unchanged;
    };
    const Case cases[] = {
        { "target at the count: unchanged", withHandles, 6, times (withHandles), true },
        { "target above the count: unchanged", withHandles, 9, times (withHandles), true },
        { "target 0 keeps the ends", withHandles, 0, { 0, 1 }, false },
        { "target 1 keeps the ends", withHandles, 1, { 0, 1 }, false },
        // One removed point: the others lose their handles all the same.
        { "one point removed", withHandles, 5, { 0, 0.2, 0.4, 0.6, 1 }, false },
        // Counts jump from 5 to 3 here: the smaller count wins.
        { "a jump past the target gives fewer",
          points ({ { 0, 0 }, { 0.25, 0.5 }, { 0.5, 0 }, { 0.75, 0.5 }, { 1, 0 } }), 4, { 0, 0.25, 1 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = reducePointsToCount (c.points, c.target);
        EXPECT_EQ (times (out), c.times);
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ (out[i].hasHandles(), c.unchanged);
            EXPECT_EQ (out[i].broken, c.unchanged);
        }
    }
}

TEST (RollPointReduction, InitialSimplifyTarget)
{
    struct Case { int count, remembered, expected; };
    const Case cases[] = {
        { 3, 0, 2 }, { 4, 0, 3 }, { 6, 0, 4 }, { 10, 0, 8 }, { 100, 0, 48 },
        { 1, 0, 2 }, { 0, -1, 2 },
        // 0.75 x 2 = 1.5 rounds to the even 2; 0.75 x 14 = 10.5 rounds to 10.
        { 2, 0, 2 }, { 14, 0, 10 },
        { 10, 5, 5 }, { 10, 40, 10 }, { 100, 70, 64 }, { 10, 1, 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (initialSimplifyTarget (c.count, c.remembered), c.expected) << c.count << " points, remembered " << c.remembered;
}

TEST (RollPointReduction, VerticalDeviationThinning)
{
    struct Case
    {
        const char* name;
        PitchPointList points;
        double tolerance;
        std::vector<double> times;
    };
    const Case cases[] = {
        { "0.015 off the line: pitch thinning drops it", { pp (0, 0), pp (0.5, 0.515), pp (1, 1) }, 0.02, { 0, 1 } },
        { "0.015 off the line: 0.01 keeps it", { pp (0, 0), pp (0.5, 0.515), pp (1, 1) }, 0.01, { 0, 0.5, 1 } },
        // Points at the first point's time are measured against a span of 1e-9.
        { "zero-width span", { pp (0, 0), pp (0, 0.005), pp (0, 0.5), pp (0, 0) }, 0.01, { 0, 0, 0 } },
        // Vertical, not to the segment: 0.15 above a steep line is 0.106 from it.
        { "vertical distance", { pp (0, 0), pp (0.5, 0.65), pp (1, 1) }, 0.12, { 0, 0.5, 1 } },
        { "two points unchanged", { pp (0, 0), pp (1, 5) }, 0.02, { 0, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = thinByVerticalDeviation (c.points, c.tolerance);
        std::vector<double> t;
        for (const auto& p : out)
            t.push_back (p.t);
        EXPECT_EQ (t, c.times);
    }
}

TEST (RollPointReduction, VerticalThinningSplitsTiesOnTheLowerIndexAndKeepsHandles)
{
    // Two equal deviations: the lower one is split on first; the other then sits on the new
    // line from it and is dropped.
    CCPointList list = points ({ { 0, 0 }, { 0.25, 0.5 }, { 0.5, 0.5 }, { 1, 0 } });
    list[1].hox = 0.1;
    std::vector<bool> keep (list.size(), false);
    keep.front() = keep.back() = true;
    splitByVerticalDeviation (list, 0, 3, 0.3, keep);
    EXPECT_TRUE (keep[1]);
    const auto out = thinByVerticalDeviation (list, 0.3);
    ASSERT_GE (out.size(), 3u);
    EXPECT_EQ (out[1].hox, 0.1);
}

TEST (RollLfoCallbacks, CopiesKeepTheirCurveWhileTheGeneratorCallbackReadsLivePoints)
{
    PitchPointList live { pp (0, 0), pp (1, 2) };
    const auto copied = pitchCurveBase (live);
    const auto generator = liveGeneratorBase (live);
    EXPECT_DOUBLE_EQ (copied (0.5), 1.0);
    EXPECT_DOUBLE_EQ (generator (0.5), 1.0);
    live[1].p = 4.0;
    EXPECT_DOUBLE_EQ (copied (0.5), 1.0);
    EXPECT_DOUBLE_EQ (generator (0.5), 2.0);
}

TEST (RollLfoCallbacks, ExpressionAndLaneValuesEnterTheSemitoneSpace)
{
    const auto flat = [] (double v) { return CCPointList { cc (0, v), cc (1, v) }; };
    EXPECT_DOUBLE_EQ (expressionCurveBase (flat (0.75)) (0.3), 3.0);
    EXPECT_DOUBLE_EQ (expressionCurveBase (flat (0.0)) (0.3), -6.0);
    EXPECT_DOUBLE_EQ (expressionCurveBase ({}) (0.3), 0.0);  // an empty curve reads 0.5

    // A lane rising 0..1 over beats 0..8, stretch 4..8: x = 0.5 reads beat 6, x = 1.5 beat 8.
    const auto lane = laneCurveBase ({ cc (0, 0), cc (8, 1) }, 4.0, 8.0);
    EXPECT_NEAR (lane (0.5), 12.0 * 0.75 - 6.0, 1e-9);
    EXPECT_NEAR (lane (1.5), 6.0, 1e-9);
    EXPECT_NEAR (lane (-1.0), 0.0, 1e-9);
}

} // namespace
} // namespace tq::test
