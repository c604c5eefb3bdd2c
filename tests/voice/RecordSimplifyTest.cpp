/*
 * Builds notes and lanes by hand, runs RecordSimplify or simplifyLanePoints on them, and checks
 * which points survive. Most pitch tests begin with recordedNote, whose curvesChanged of 1 lets
 * RecordSimplify act; the call clears that flag, so a note has to be built afresh for another run.
 * Point times run from 0 to 1 across the note, and the length turns them into beats. The lane test
 * also runs the reducer directly, to separate its result from the polishing that follows.
 */
#include "voice/engine/RecordSimplify.h"
#include "voice/engine/CurveReducer.h"

#include "voice/CurveFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

using namespace testcurves;

// Compares exactly, without a tolerance, because the callers want untouched or identical curves.
// Only t, p, hox and hix are compared, so a difference in another member goes unnoticed, and a NaN
// makes a list differ even from itself.
bool samePoints(const PitchPointList& a, const PitchPointList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].t != b[i].t || a[i].p != b[i].p || a[i].hox != b[i].hox || a[i].hix != b[i].hix)
            return false;
    return true;
}

// A recorded note: a scoop, a hold and a glide in pitch, busy expression lanes.
NoteData recordedNote()
{
    NoteData n;
    n.start = 1.0;
    n.len = 4.0;
    n.curvesChanged = 1;
    // The scoop climbs from -0.8 to 0 by t = 0.05 (16 * 0.05 = 0.8), the hold stays at 0 until
    // 0.6, and the glide gains 10 per unit of t until it is capped at 2 from t = 0.8.
    n.PP = sampled(400, [](double t) {
        if (t < 0.05)
            return -0.8 + 16.0 * t;
        if (t < 0.6)
            return 0.0;
        return std::min(2.0, (t - 0.6) * 10.0);
    });
    n.PressP = sampledLane(300, [](double t) { return 0.5 + 0.3 * std::sin(6.0 * t); });
    n.SlideP = sampledLane(300, [](double t) { return t; });
    // A constant lane needs only its two ends, which the Geometric test counts on.
    n.PanP = sampledLane(300, [](double t) { return 0.5; });
    return n;
}

TEST(RecordSimplify, RunsOncePerRecordedNote)
{
    NoteData untouched = recordedNote();
    // With the flag at 0 the note does not count as freshly recorded, so all 400 points must stay.
    untouched.curvesChanged = 0;
    RecordSimplify(untouched, false, kSimplifyMusical, 0.25, 0.5, 0.5, false);
    EXPECT_EQ(untouched.PP.size(), 400u);

    NoteData n = recordedNote();
    RecordSimplify(n, false, kSimplifyMusical, 0.25, 0.5, 0.5, false);
    EXPECT_EQ(n.curvesChanged, 0);
    EXPECT_LT(n.PP.size(), 20u);
    EXPECT_LT(n.PressP.size(), 300u);
    const NoteData once = n;
    // The first call left the flag at 0, so the added point must still be there after the second.
    n.PP.push_back(pp(1.0, 2.0));  // anything new stays: the second call does nothing
    RecordSimplify(n, false, kSimplifyMusical, 0.25, 0.5, 0.5, false);
    EXPECT_EQ(n.PP.size(), once.PP.size() + 1);
}

TEST(RecordSimplify, ModeOffOnlyClearsTheFlag)
{
    NoteData n = recordedNote();
    RecordSimplify(n, false, kSimplifyOff, 0.25, 0.5, 0.5, false);
    EXPECT_EQ(n.curvesChanged, 0);
    EXPECT_EQ(n.PP.size(), 400u);
    EXPECT_EQ(n.PressP.size(), 300u);
}

TEST(RecordSimplify, GeometricLeavesCapturedVibratoButReducesLanes)
{
    NoteData n = recordedNote();
    // A region with default values is enough here: with it in the list and the last argument true,
    // Geometric mode must hand back the pitch points bit for bit.
    n.LFO.emplace_back();
    const PitchPointList before = n.PP;
    RecordSimplify(n, false, kSimplifyGeometric, 0.25, 0.5, 0.5, true);
    EXPECT_TRUE(samePoints(n.PP, before));
    EXPECT_LT(n.PressP.size(), 300u);
    EXPECT_EQ(n.PanP.size(), 2u);
}

TEST(RecordSimplify, MusicalKeepsRegionPointsAndReanchors)
{
    NoteData n = recordedNote();
    // Vibrato points between 0.2 and 0.4, as the capture leaves them (centre line ends at the region ends).
    for (auto& p : n.PP)
        if (p.t > 0.2 && p.t < 0.4)
            p.p = 0.3 * std::sin(p.t * 200.0);
    NoteLfo r;
    // The region ends are copied from real points, so the exact time comparisons at the end of the
    // test can hold.
    r.t0 = n.PP[80].t, r.t1 = n.PP[160].t;
    // These are indices into PP. Dropping points before the region shifts them, so they must be
    // set again after the reduction.
    r.ai0 = 80, r.ai1 = 160;
    n.LFO.push_back(r);
    const PitchPointList before = n.PP;
    RecordSimplify(n, false, kSimplifyMusical, 0.25, 1.0, 0.5, true);
    int inside = 0;
    for (const auto& p : before)
    {
        if (p.t < r.t0 - 1e-9 || p.t > r.t1 + 1e-9)
            continue;
        ++inside;
        // Exact equality shows the point was carried over and not refitted to a nearby value.
        const bool kept = std::any_of(n.PP.begin(), n.PP.end(), [&p](const PitchPoint& q) { return q.t == p.t && q.p == p.p; });
        EXPECT_TRUE(kept) << p.t;
    }
    // Points 80 to 160 inclusive make 81, which also proves that the loop above really checked
    // something.
    EXPECT_EQ(inside, 81);
    // With 81 points held by the region, at most 38 of the 319 outside it may remain.
    EXPECT_LT(n.PP.size(), 120u);
    // Stops the test before a negative index is cast to an unsigned one and reads far outside the
    // list.
    ASSERT_GE(n.LFO[0].ai0, 0);
    EXPECT_EQ(n.PP[static_cast<std::size_t>(n.LFO[0].ai0)].t, r.t0);
    EXPECT_EQ(n.PP[static_cast<std::size_t>(n.LFO[0].ai1)].t, r.t1);
}

TEST(RecordSimplify, ThreePointsGoThroughDouglasPeucker)
{
    NoteData n;
    n.len = 4.0;
    n.curvesChanged = 1;
    // The middle point lies 0.01 off the line between the ends, more than the 0.008 tolerance
    // named for strength 0 in the next test, so it survives.
    n.PP = { pp(0.0, 0.0), pp(0.5, 0.01), pp(1.0, 0.0) };  // the Musical reducer would hold these
    RecordSimplify(n, false, kSimplifyMusical, 0.25, 0.0, 0.0, false);
    ASSERT_EQ(n.PP.size(), 3u);
    EXPECT_EQ(n.PP[1].p, 0.01);
}

TEST(RecordSimplify, HighSampleCaptureFixesThePitchTolerance)
{
    // A 0.003-semitone bump: kept at 0.002, dropped at 0.008.
    auto make = [] {
        NoteData n;
        n.len = 4.0;
        n.curvesChanged = 1;
        // Without the bump this is a straight ramp that two points describe, so any third point is
        // owed to the bump.
        n.PP = sampled(50, [](double t) { return 0.1 * t + (std::abs(t - 0.5) < 0.05 ? 0.003 : 0.0); });
        return n;
    };
    NoteData fine = make(), strongFine = make(), coarse = make();
    RecordSimplify(fine, true, kSimplifyGeometric, 0.25, 0.0, 0.0, false);
    // Differs from fine only in strength, 1 against 0; equal results show that strength has no say
    // when the second argument is true.
    RecordSimplify(strongFine, true, kSimplifyGeometric, 0.25, 1.0, 0.0, false);
    RecordSimplify(coarse, false, kSimplifyGeometric, 0.25, 0.0, 0.0, false);
    EXPECT_GT(fine.PP.size(), 2u);
    EXPECT_TRUE(samePoints(fine.PP, strongFine.PP));
    EXPECT_EQ(coarse.PP.size(), 2u);
}

TEST(SimplifyLanePoints, LanesWithRegionsAreNotPolished)
{
    // The lane rises to 0.5, creeps up to 0.53 and back to 0.5, then falls to 0. The middle drifts
    // by just 0.03.
    auto lane = sampledLane(401, [](double t) {
        if (t < 0.2)
            return 2.5 * t;
        if (t < 0.4)
            return 0.5 + 0.15 * (t - 0.2);
        if (t < 0.6)
            return 0.53 - 0.15 * (t - 0.4);
        return 0.5 - 1.25 * (t - 0.6);
    });
    CCPointList polished = lane, reduced = lane;
    simplifyLanePoints(polished, kSimplifyMusical, 0.0, 0.0, 4.0, 0.25, false, false, 1.0, 0.0);
    // The seventh argument is the only difference between the two calls.
    simplifyLanePoints(reduced, kSimplifyMusical, 0.0, 0.0, 4.0, 0.25, true, false, 1.0, 0.0);

    // The reducer alone, with the lane tolerances at strength 0.
    CurveSimplifyOptions o;
    // These values repeat what simplifyLanePoints uses at strength 0, so a change of its
    // tolerances must be made here too.
    o.plateauTolerance = 0.02;
    o.minPlateauBeats = 0.1;
    o.extremumTolerance = 0.05;
    o.lineTolerance = 0.008;
    o.gridBeats = 0.25;
    o.minSegmentBeats = 0.03;
    o.gridSnapBeats = 0.045;
    o.noteStartBeats = 0.0;
    o.noteLengthBeats = 4.0;
    o.lineFirstDelta = 0.05;
    const CCPointList expected = simplifyCurvePoints(lane, o);
    ASSERT_EQ(reduced.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(reduced[i].v, expected[i].v);
    }
    EXPECT_LT(reduced.size(), 20u);
    // The size test comes first because this form of std::equal trusts the second list to be as
    // long as the first.
    const bool same = polished.size() == expected.size()
                      && std::equal(polished.begin(), polished.end(), expected.begin(),
                                    [](const CCPoint& a, const CCPoint& b) { return a.t == b.t && a.v == b.v && a.hox == b.hox; });
    EXPECT_FALSE(same);
    EXPECT_LE(polished.size(), expected.size());
}

TEST(RecordSimplify, BadCurvesStayAsTheyAre)
{
    NoteData n = recordedNote();
    // Each fault sits in one list only: pitch and slide must keep their sizes while the healthy
    // pressure lane is still reduced.
    n.PP[100].p = std::nan("");
    n.SlideP[10].t = 0.9;  // out of order
    const CCPointList slide = n.SlideP;
    RecordSimplify(n, false, kSimplifyMusical, 0.25, 0.5, 0.5, false);
    EXPECT_EQ(n.PP.size(), 400u);
    EXPECT_EQ(n.SlideP.size(), slide.size());
    EXPECT_LT(n.PressP.size(), 300u);

    CCPointList tiny { cc(0.0, 0.1), cc(1.0, 0.2) };
    simplifyLanePoints(tiny, kSimplifyMusical, 0.5, 0.0, 1.0, 0.25, false, false, 1.0, 0.0);
    EXPECT_EQ(tiny.size(), 2u);
    NoteData empty;
    empty.curvesChanged = 1;
    // No points and no length: the call has to cope with both and leave the list empty.
    empty.len = 0.0;
    RecordSimplify(empty, false, kSimplifyMusical, 0.25, 0.5, 0.5, false);
    EXPECT_TRUE(empty.PP.empty());
}

}  // namespace
}  // namespace tq
