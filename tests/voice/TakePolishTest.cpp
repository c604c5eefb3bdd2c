/*
 * Checks TakePolish on a note's pitch curve and polishLanePoints on an expression lane, using
 * curves of a few points whose results can be worked out by hand. noteWith wraps the points in a
 * note whose length turns t into beats, and pointAt finds a survivor by time, since polishing can
 * drop points and shift indices. Both functions edit the list in place and return whether they
 * changed it. Tests aimed at one step pass zero for the grid or the snap window to keep other
 * steps out of the result.
 */
#include "voice/engine/TakePolish.h"

#include "voice/CurveFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

using namespace testcurves;

NoteData noteWith(PitchPointList points, double len = 4.0)
{
    NoteData n;
    n.start = 0.0;
    n.len = len;
    n.PP = std::move(points);
    return n;
}

// Returns null when no point lies within 1e-9 of t. The pointer leads into the list itself, so it
// is good only until the list changes.
const PitchPoint* pointAt(const PitchPointList& list, double t)
{
    for (const auto& p : list)
        if (std::abs(p.t - t) < 1e-9)
            return &p;
    return nullptr;
}

TEST(TakePolish, FlatCurveIsRemoved)
{
    // All levels stay within 0.02 of zero, so the whole curve goes rather than being reduced to
    // its ends.
    NoteData n = noteWith({ pp(0.0, 0.01), pp(0.5, -0.02), pp(1.0, 0.0) });
    EXPECT_TRUE(TakePolish(n, 0.25, TakePolishParams {}));
    EXPECT_TRUE(n.PP.empty());

    NoteData handled = noteWith({ pp(0.0, 0.01), pp(1.0, 0.0) });
    // Even a handle height of 0.001 means the curve is not flat, so it must stay.
    handled.PP[0].hoy = 0.001;
    EXPECT_FALSE(clearFlatPitchCurve(handled));
    NoteData withRegion = noteWith({ pp(0.0, 0.01), pp(1.0, 0.0) });
    // A region blocks the removal as well; its ai0 and ai1 refer to points in PP.
    withRegion.LFO.emplace_back();
    EXPECT_FALSE(clearFlatPitchCurve(withRegion));
    EXPECT_EQ(withRegion.PP.size(), 2u);
}

TEST(TakePolish, LevelSnapWindowAndStep)
{
    struct Case
    {
        // The window is a share of the step, not a distance in semitones. Taking a 19-tone step as
        // 12/19, about 0.632, a window of 0.35 reaches 0.221: 0.6 is 0.032 from a step and snaps,
        // while 0.95 is 0.313 from the nearest and stays. With 12 tones the step is 1, so 0.3
        // snaps to 0 and 0.4 does not.
        double window;
        int tones;
        double level, expected;
    };
    const double step19 = TakePolishParams::levelStepForGrid(19);
    const Case cases[] = {
        { 0.35, 12, 0.3, 0.0 },  { 0.35, 12, 0.4, 0.4 },         { 0.02, 12, 0.3, 0.3 },
        { 0.02, 12, 1.015, 1.0 }, { 0.35, 19, 0.6, step19 },     { 0.35, 19, 0.95, 0.95 },
        { 0.35, 12, -2.7, -3.0 },
    };
    for (const auto& c : cases)
    {
        // A hold at the level between two steps down to 3 semitones below it.
        NoteData n = noteWith({ pp(0.0, c.level - 3.0), pp(0.1, c.level), pp(0.3, c.level), pp(0.5, c.level),
                                pp(0.7, c.level), pp(0.9, c.level), pp(1.0, c.level - 3.0) });
        TakePolishParams p;
        p.levelSnapCapture = c.window;
        p.levelStep = TakePolishParams::levelStepForGrid(c.tones);
        // The grid is 0, so the corner keeps its time and can be looked up at 0.1.
        TakePolish(n, 0.0, p);
        const PitchPoint* corner = pointAt(n.PP, 0.1);
        ASSERT_NE(corner, nullptr) << c.level;
        EXPECT_NEAR(corner->p, c.expected, 1e-12) << c.level << " window " << c.window << " tones " << c.tones;
    }
}

TEST(TakePolish, RegionPointsStayAsTheyAre)
{
    // Wobbling points inside a region, levels that would snap, times that would quantise.
    PitchPointList pts { pp(0.0, 0.3) };
    // The 21 points run from 0.3 to 0.7 and alternate between 0.1 and 0.5.
    for (int i = 0; i <= 20; ++i)
        pts.push_back(pp(0.3 + 0.02 * i, 0.3 + 0.4 * ((i % 2) ? 1.0 : -1.0) * 0.5));
    pts.push_back(pp(1.0, 0.3));
    // The odd length puts points slightly off the grid: t = 0.3 falls on beat 1.239, only 0.011
    // from 1.25, and would be moved if the region did not protect it.
    NoteData n = noteWith(pts, 4.13);
    NoteLfo r;
    r.t0 = 0.3, r.t1 = 0.7;
    n.LFO.push_back(r);
    TakePolish(n, 0.25, TakePolishParams {});
    for (const auto& p : pts)
    {
        if (p.t < 0.3 - 1e-9 || p.t > 0.7 + 1e-9)
            continue;
        const PitchPoint* kept = pointAt(n.PP, p.t);
        ASSERT_NE(kept, nullptr) << p.t;
        EXPECT_EQ(kept->p, p.p);
    }
    // The test set only t0 and t1, so TakePolish itself must have filled in indices that match
    // them.
    EXPECT_EQ(n.PP[static_cast<std::size_t>(n.LFO[0].ai0)].t, 0.3);
    EXPECT_EQ(n.PP[static_cast<std::size_t>(n.LFO[0].ai1)].t, 0.7);
}

TEST(TakePolish, ShortShelfInsideARisingGlideIsRefitted)
{
    TakePolishParams p;
    // With no snap window the shelf at 0.8 cannot be pulled to 1, so only the refitting is tested.
    p.levelSnapCapture = 0.0;
    // The shelf lasts 0.1 beat, from 0.4 to 0.5, and the curve climbs both before and after it. It
    // is treated as part of one glide, and only the two ends remain.
    NoteData rising = noteWith({ pp(0.0, 0.0), pp(0.2, 0.4), pp(0.4, 0.8), pp(0.45, 0.8), pp(0.5, 0.8), pp(0.7, 1.2),
                                 pp(1.0, 1.6) },
                               1.0);
    EXPECT_TRUE(TakePolish(rising, 0.0, p));
    EXPECT_EQ(rising.PP.size(), 2u);
    EXPECT_TRUE(rising.PP[0].broken);  // one eased segment

    // The same shelf is now a peak, since the curve turns downwards after it, so both of its
    // corners must stay.
    NoteData falling = noteWith({ pp(0.0, 0.0), pp(0.2, 0.4), pp(0.4, 0.8), pp(0.45, 0.8), pp(0.5, 0.8), pp(0.7, 0.4),
                                  pp(1.0, 0.0) },
                                1.0);
    TakePolish(falling, 0.0, p);
    EXPECT_NE(pointAt(falling.PP, 0.4), nullptr);
    EXPECT_NE(pointAt(falling.PP, 0.5), nullptr);
}

TEST(TakePolish, LightTimeQuantise)
{
    struct Case
    {
        double beat, neighbourBeat, expectedBeat;
    };
    // On a grid of 0.25 the reach is 0.35 * 0.25 = 0.0875 beat. In the last case beat 1.0 is
    // within reach but lies before the neighbour at 1.00005, so the move would break the time
    // order.
    const Case cases[] = {
        { 1.05, 0.5, 1.0 },      // 0.05 beat from the grid line: moves
        { 2.12, 1.5, 2.12 },     // 0.12 beat: beyond min(0.0875, 0.1)
        { 1.05, 1.00005, 1.05 }, // the move would land on its neighbour
    };
    for (const auto& c : cases)
    {
        // A flat start, a corner into a step, the point under test, the end.
        const double L = 4.0;
        NoteData n = noteWith({ pp(0.0, 0.0), pp(c.neighbourBeat / L, 0.0), pp(c.beat / L, 2.0), pp(1.0, 2.0) }, L);
        TakePolish(n, 0.25, TakePolishParams {});
        ASSERT_EQ(n.PP.size(), 4u);
        EXPECT_NEAR(n.PP[2].t * L, c.expectedBeat, 1e-9) << c.beat;
        for (std::size_t i = 1; i < n.PP.size(); ++i)
        {
            // The outgoing handle of one point and the incoming handle of the next must fit in the
            // gap between them, or the segment would run backwards in time. Moving a point narrows
            // a gap, so handles may need shortening.
            EXPECT_LE(n.PP[i - 1].hox - n.PP[i].hix, n.PP[i].t - n.PP[i - 1].t + 1e-12);
        }
    }
}

TEST(TakePolish, BadCurvesAreLeftAlone)
{
    NoteData n = noteWith({ pp(0.0, 0.3), pp(0.5, std::nan("")), pp(0.7, 1.3), pp(1.0, 0.0) });
    EXPECT_FALSE(TakePolish(n, 0.25, TakePolishParams {}));
    EXPECT_EQ(n.PP.size(), 4u);
    NoteData unsorted = noteWith({ pp(0.0, 0.3), pp(0.7, 1.3), pp(0.5, 1.3), pp(1.0, 0.0) });
    EXPECT_FALSE(TakePolish(unsorted, 0.25, TakePolishParams {}));
    // The late point is still second: an unsorted list is refused, not sorted.
    EXPECT_EQ(unsorted.PP[1].t, 0.7);
}

LanePolishOptions laneOptions()
{
    LanePolishOptions o;
    o.holdTolerance = 0.065;
    o.lineFirstDelta = 0.085;
    o.lineRms = 0.055;
    o.maxError = 0.095;
    o.errorPerChange = 0.1;
    o.spikeHeight = 0.18;
    o.minHoldBeats = 0.12;
    o.edgeSnap = 0.05;
    // With a length of 1 beat, t and beats are the same number in the tests below.
    o.noteLengthBeats = 1.0;
    return o;
}

TEST(PolishLanePoints, HoldNearTheTopSnapsToOne)
{
    // The four middle points average 0.97 and last 0.3 beat, longer than minHoldBeats. That is
    // 0.03 below 1, inside the edgeSnap of 0.05, so the hold goes to exactly 1.
    CCPointList lane { cc(0.0, 0.2), cc(0.2, 0.97), cc(0.3, 0.975), cc(0.4, 0.965), cc(0.5, 0.97), cc(1.0, 0.3) };
    EXPECT_TRUE(polishLanePoints(lane, laneOptions()));
    const auto first = std::find_if(lane.begin(), lane.end(), [](const CCPoint& p) { return p.t == 0.2; });
    const auto last = std::find_if(lane.begin(), lane.end(), [](const CCPoint& p) { return p.t == 0.5; });
    ASSERT_NE(first, lane.end());
    ASSERT_NE(last, lane.end());
    EXPECT_EQ(first->v, 1.0);
    EXPECT_EQ(last->v, 1.0);
    // The two inner points of the hold are gone and its ends are now neighbours.
    EXPECT_EQ(first + 1, last);
}

TEST(PolishLanePoints, ShortOrLongHolds)
{
    // Too short to be a hold (0.1 beat): no point takes a mean level.
    const CCPointList input { cc(0.0, 0.2), cc(0.2, 0.5), cc(0.25, 0.51), cc(0.3, 0.5), cc(1.0, 0.9) };
    CCPointList shortHold = input;
    LanePolishOptions o = laneOptions();
    polishLanePoints(shortHold, o);
    // Points may be dropped, but a survivor must keep its own value; a mean over the three middle
    // ones would give about 0.503.
    for (const auto& p : shortHold)
    {
        const auto same = std::find_if(input.begin(), input.end(), [&p](const CCPoint& q) { return q.t == p.t; });
        ASSERT_NE(same, input.end());
        EXPECT_EQ(p.v, same->v) << p.t;
    }
    // With a longest hold of 0.25 beat a long flat stretch is cut into pieces.
    CCPointList longHold;
    // A flat stretch of 1 beat would need just two points, so the limit of 0.25 forces at least
    // three more between them.
    for (int i = 0; i <= 20; ++i)
        longHold.push_back(cc(i * 0.05, 0.5));
    o.maxHoldBeats = 0.25;
    EXPECT_TRUE(polishLanePoints(longHold, o));
    for (std::size_t i = 1; i < longHold.size(); ++i)
    {
        EXPECT_LE(longHold[i].t - longHold[i - 1].t, 0.25 + 1e-9);
    }
}

}  // namespace
}  // namespace tq
