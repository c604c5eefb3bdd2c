/*
 * Feeds synthetic vibrato to LFODetect::run and checks the region it writes, the pitch points it
 * leaves and the counts in its report. A Vibrato generator supplies both the note's points and the
 * exact curve, so the rendered region can be measured against the source. The detector edits the
 * note in place, which is why capture() keeps the note after the run together with the count and
 * the report. The remaining tests cover notes that must stay as they were, runs that are counted
 * but not captured, and the default shape.
 */
#include "voice/engine/LfoDetect.h"

#include "voice/CurveFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using namespace testcurves;

NoteData noteOf(const Vibrato& v)
{
    NoteData n;
    n.len = 2.0;
    n.PP = v.make();
    return n;
}

// RMS of the rendered region against the generator over the region's span.
double renderedError(const NoteLfo& r, const Vibrato& v)
{
    double ss = 0.0;
    int count = 0;
    for (int i = 0; i <= 1000; ++i)
    {
        // The region's curve is evaluated in note time, the same time the generator uses, so no
        // conversion is needed. Both region ends are sampled.
        const double t = r.t0 + (r.t1 - r.t0) * i / 1000.0;
        const double e = evaluatePitchCurve(r.GP, t) - v.at(t);
        ss += e * e;
        ++count;
    }
    return std::sqrt(ss / count);
}

struct Captured
{
    int count = 0;
    NoteData note;
    LfoDetectReport report;
};

Captured capture(const Vibrato& v)
{
    Captured c;
    c.note = noteOf(v);
    // The run changes this note, so afterwards it holds the captured region and the thinned
    // points, not the generated ones.
    c.count = LFODetect::run(c.note, LfoDetectOptions {}, &c.report);
    return c;
}

void expectRegionMatches(const Captured& c, const Vibrato& v, double depth)
{
    ASSERT_EQ(c.count, 1) << "best error " << c.report.bestError << " limit " << c.report.errorLimit;
    ASSERT_EQ(c.note.LFO.size(), 1u);
    const NoteLfo& r = c.note.LFO[0];
    EXPECT_NEAR(r.dp, depth, 0.06);
    // The limit grows with the depth: 0.275 at a depth of 0.5. The floor of 0.08 takes over below
    // a depth of about 0.145.
    EXPECT_LE(renderedError(r, v), std::max(0.55 * r.dp, 0.08));
    EXPECT_TRUE(r.tied);
    // Checked before the index is cast to an unsigned type, where a negative value would turn into
    // a huge one.
    ASSERT_GE(r.ai0, 0);
    EXPECT_LT(r.ai0, r.ai1);
    // The indices refer to the point list as it is after the wobble was removed, so they have to
    // be set against the rewritten list. The times must match exactly.
    EXPECT_EQ(c.note.PP[static_cast<std::size_t>(r.ai0)].t, r.t0);
    EXPECT_EQ(c.note.PP[static_cast<std::size_t>(r.ai1)].t, r.t1);
    // The wobble is gone from the pitch points: only the centre line is left inside the region.
    for (const auto& p : c.note.PP)
    {
        // The points at the region's two ends are its anchors and are left out of the check.
        if (p.t > r.t0 && p.t < r.t1)
        {
            EXPECT_LT(std::abs(p.p - v.centre), 0.2) << p.t;
        }
    }
}

TEST(LfoDetect, SteadyVibratoBecomesOneRegion)
{
    Vibrato v;
    v.startPhase = 0.75;  // starts on a trough and ends on the centre
    // The phase runs from 0.75 to 0.75 + 8.25 = 9, a whole number of cycles, which is why the
    // curve ends on the centre.
    v.phase = [](double t) { return 8.25 * t; };
    const Captured c = capture(v);
    expectRegionMatches(c, v, 0.5);
    const NoteLfo& r = c.note.LFO[0];
    EXPECT_TRUE(r.EP.empty());
    EXPECT_TRUE(r.DP.empty());
    // Cycles as the generator makes them between the region's ends.
    EXPECT_NEAR(r.cy, 8.25 * (r.t1 - r.t0), 0.15);
    EXPECT_EQ(r.p0, 0.0);
    EXPECT_EQ(r.p1, 0.0);
    EXPECT_GT(r.SP[1].v, 0.0);
    EXPECT_EQ(c.report.capturedCount, 1);
}

TEST(LfoDetect, CentreLineRoundsToTheHeldSemitone)
{
    Vibrato v;
    v.startPhase = 0.75;
    v.phase = [](double t) { return 8.25 * t; };
    v.centre = 2.1;
    const Captured c = capture(v);
    ASSERT_EQ(c.count, 1);
    // The centre of 2.1 has to come out as exactly 2 at both ends; the remaining 0.1 is not kept
    // in the centre line.
    EXPECT_EQ(c.note.LFO[0].p0, 2.0);
    EXPECT_EQ(c.note.LFO[0].p1, 2.0);
}

TEST(LfoDetect, SlowingVibratoGetsASpeedEnvelope)
{
    Vibrato v;
    v.startPhase = 0.75;
    v.phase = [](double t) { return 12.0 * t - 2.0 * t * t; };  // 12 down to 8 cycles per note
    const Captured c = capture(v);
    expectRegionMatches(c, v, 0.5);
    const NoteLfo& r = c.note.LFO[0];
    ASSERT_GE(r.EP.size(), 2u);
    // The speed is the slope of the phase, 12 - 4t, with a mean of 10 cycles per note. Relative to
    // that mean it falls from 1.2 to 0.8.
    EXPECT_GT(r.EP.front().v, 1.0);
    EXPECT_LT(r.EP.back().v, 1.0);
    EXPECT_NEAR(r.EP.front().v / r.EP.back().v, 12.0 / 8.0, 0.2);
}

TEST(LfoDetect, SwellingVibratoGetsADepthEnvelope)
{
    Vibrato v;
    v.startPhase = 0.75;
    v.depth = [](double t) { return 0.1 + 0.4 * t; };  // swing 0.2 growing to 1 semitone
    const Captured c = capture(v);
    ASSERT_EQ(c.count, 1);
    const NoteLfo& r = c.note.LFO[0];
    ASSERT_GE(r.DP.size(), 3u);
    ASSERT_LE(r.DP.size(), 4u);
    EXPECT_EQ(r.DP.back().v, 1.0);  // the widest swing is at the end
    // Depths are relative to the widest swing, so the start is near 0.1 / 0.5 = 0.2.
    EXPECT_LT(r.DP.front().v, 0.5);
    EXPECT_LE(renderedError(r, v), std::max(0.55 * r.dp, 0.08));
}

TEST(LfoDetect, StartingOnAPeakMirrorsTheShape)
{
    Vibrato v;
    v.startPhase = 0.25;
    const Captured c = capture(v);
    expectRegionMatches(c, v, 0.5);
    const NoteLfo& r = c.note.LFO[0];
    EXPECT_LT(r.SP[1].v, 0.0);  // falls first
    EXPECT_NEAR(r.cy, 8.0 * (r.t1 - r.t0), 0.15);
}

TEST(LfoDetect, NoisyVibratoIsStillCaptured)
{
    Vibrato v;
    v.startPhase = 0.75;
    v.noise = 0.02;
    const Captured c = capture(v);
    expectRegionMatches(c, v, 0.5);
}

TEST(LfoDetect, NotesThatStayUntouched)
{
    Vibrato v;
    v.points = 15;
    Captured few = capture(v);
    EXPECT_EQ(few.count, 0);
    EXPECT_EQ(few.note.PP.size(), 15u);

    Vibrato full;
    NoteData withRegion = noteOf(full);
    // A note that already has a region is left alone, even though the same vibrato without one is
    // captured.
    withRegion.LFO.emplace_back();
    EXPECT_EQ(LFODetect::run(withRegion, LfoDetectOptions {}), 0);
    EXPECT_EQ(withRegion.PP.size(), 400u);
    EXPECT_EQ(withRegion.LFO.size(), 1u);

    // A glide has no vibrato.
    NoteData glide;
    glide.PP = sampled(200, [](double t) { return 3.0 * t; });
    LfoDetectReport report;
    EXPECT_EQ(LFODetect::run(glide, LfoDetectOptions {}, &report), 0);
    // A steady climb has no turning points of its own, so the search ends for lack of extrema.
    EXPECT_LT(report.extremaCount, 7);
    EXPECT_EQ(glide.PP.size(), 200u);

    NoteData bad = noteOf(full);
    // A single value that is not a number is enough to leave the whole note uncaptured.
    bad.PP[50].p = std::nan("");
    EXPECT_EQ(LFODetect::run(bad, LfoDetectOptions {}), 0);
    EXPECT_TRUE(bad.LFO.empty());
}

TEST(LfoDetect, ShortAndIrregularRunsAreCounted)
{
    // Two wide cycles, then swings too small to count: one run of six turning points.
    Vibrato v;
    v.phase = [](double t) { return 6.0 * t; };
    // The depth drops at a phase of 0.75 + 2.25 = 3, where the wobble crosses its centre, so the
    // change makes no jump in pitch.
    v.depth = [](double t) { return 6.0 * t < 2.25 ? 0.5 : 0.04; };
    v.startPhase = 0.75;
    Captured shortRun = capture(v);
    EXPECT_EQ(shortRun.count, 0);
    EXPECT_GE(shortRun.report.extremaCount, 7);
    EXPECT_EQ(shortRun.report.runCount, 1);
    EXPECT_EQ(shortRun.report.longestRun, 6);
    EXPECT_EQ(shortRun.report.shortRuns, 1);
    // A short run is counted in the report but does not go on to become a candidate.
    EXPECT_EQ(shortRun.report.candidateCount, 0);

    // Half periods alternating between short and five times as long.
    NoteData odd;
    double t = 0.0;
    for (int i = 0; i < 40; ++i)
    {
        odd.PP.push_back(pp(t, (i % 2) ? 0.5 : -0.5));
        // Each rise takes 0.025 and each fall 0.005. The 40 alternating points give plenty of
        // turning points, so the run is turned down for its rhythm and not for its length.
        t += (i % 2) ? 0.005 : 0.025;
    }
    LfoDetectReport report;
    EXPECT_EQ(LFODetect::run(odd, LfoDetectOptions {}, &report), 0);
    EXPECT_EQ(report.runCount, 1);
    EXPECT_EQ(report.irregularRuns, 1);
    EXPECT_EQ(odd.PP.size(), 40u);
}

TEST(LfoShapes, DefaultIsTheTriangle)
{
    // Starts with a point of its own to show that the default replaces the list and does not add
    // to it.
    CCPointList shape { cc(0.5, 0.5) };
    makeDefaultLfoShape(shape);
    ASSERT_EQ(shape.size(), 4u);
    const double t[] = { 0.0, 0.25, 0.75, 1.0 }, v[] = { 0.0, 1.0, -1.0, 0.0 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(shape[i].t, t[i]);
        EXPECT_EQ(shape[i].v, v[i]);
        EXPECT_FALSE(shape[i].hasHandles());
    }
}

}  // namespace
}  // namespace tq
