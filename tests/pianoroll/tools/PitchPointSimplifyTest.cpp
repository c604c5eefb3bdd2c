// The pitch-point reducer: short curves untouched, the geometric and musical reductions,
// pitch rounding, time snap, anchors, pinned ends, handle sanity and the error statistics.

#include "pianoroll/tools/PitchPointSimplify.h"

#include "model/CurveEval.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// A point with its time and pitch set and the other fields at their defaults. Tests that need
// handles, the broken flag or org set them afterwards.
PitchPoint pt (double t, double p)
{
    PitchPoint q;
    q.t = t;
    q.p = p;
    return q;
}

// Point times are fractions of the note, not beats: with the default length of 4, t = 0.26 lies at
// beat 1.04. The list is taken by value, so callers keep their own points to compare with.
NoteData noteWith (PitchPointList points, double start = 0.0, double len = 4.0)
{
    NoteData n;
    n.start = start;
    n.len = len;
    n.PP = std::move (points);
    return n;
}

// Mode 1 reduces by the points' geometry; a default-constructed PitchSimplifyOptions selects the
// musical reduction instead.
PitchSimplifyOptions geometric (double strength = 0.5)
{
    PitchSimplifyOptions o;
    o.mode = 1;
    o.strength = strength;
    return o;
}

// Times sorted, first and last pinned to the note's, handles pointing the right way and
// never overlapping within a span.
void expectWellFormed (const NoteData& note, const PitchPointList& r)
{
    // A failed ASSERT leaves just this helper and the calling test goes on, so callers that index
    // into the result check its size themselves.
    ASSERT_FALSE (r.empty());
    EXPECT_EQ (r.front().t, note.PP.front().t);
    EXPECT_EQ (r.back().t, note.PP.back().t);
    for (size_t i = 0; i + 1 < r.size(); ++i)
    {
        const double d = r[i + 1].t - r[i].t;
        EXPECT_GE (d, 0.0);
        EXPECT_GE (r[i].hox, 0.0);
        EXPECT_LE (r[i + 1].hix, 0.0);
        // hix is zero or negative, so the difference is the reach of both handles together: over a
        // span of 0.5, 0.2 and -0.3 just fit. Two points at the same time are allowed, but their
        // facing handles must then be flat in time.
        EXPECT_LE (r[i].hox - r[i + 1].hix, d + 1e-12);
    }
}

TEST (PitchPointSimplify, ToleranceFollowsStrength)
{
    EXPECT_NEAR (simplifyTolerance (0.0), 0.008, 1e-12);
    // Strength acts exponentially, from 0.008 to ten times that: halfway gives 0.008 * sqrt (10) =
    // 0.0253, not the mean of 0.044. Strengths outside 0 to 1 are clamped, as 7.0 and -3.0 show.
    EXPECT_NEAR (simplifyTolerance (0.5), 0.0252982, 1e-6);
    EXPECT_NEAR (simplifyTolerance (1.0), 0.08, 1e-12);
    EXPECT_NEAR (simplifyTolerance (7.0), 0.08, 1e-12);
    EXPECT_NEAR (simplifyTolerance (-3.0), 0.008, 1e-12);
}

TEST (PitchPointSimplify, FewerThanThreePointsComeBackWithCountsOnly)
{
    for (const size_t n : { 0u, 1u, 2u })
    {
        PitchPointList points;
        for (size_t i = 0; i < n; ++i)
            points.push_back (pt (static_cast<double> (i), 0.3 * static_cast<double> (i)));
        PitchSimplifyStats stats;
        // Sentinel values: with nothing to reduce, the counts are written but the error fields
        // must keep what the caller put there. A caller that wants zeros has to start from zeros.
        stats.maxErrorCents = 42.0;
        stats.rmsErrorCents = 7.0;
        const auto r = simplifyPitchPoints (noteWith (points), {}, &stats);
        ASSERT_EQ (r.size(), n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ (r[i].p, points[i].p);
        EXPECT_EQ (stats.pointsBefore, static_cast<int> (n));
        EXPECT_EQ (stats.pointsAfter, static_cast<int> (n));
        EXPECT_EQ (stats.maxErrorCents, 42.0);
        EXPECT_EQ (stats.rmsErrorCents, 7.0);
    }
}

TEST (PitchPointSimplify, GeometricDropsCollinearPointsAndClearsHandles)
{
    // The point lies exactly on the line from 0 to 2. Its handles and broken flag do not save it,
    // as this mode judges by the points' positions.
    auto mid = pt (0.5, 1.0);
    mid.hix = -0.1;
    mid.hox = 0.1;
    mid.broken = true;
    const auto note = noteWith ({ pt (0.0, 0.0), mid, pt (1.0, 2.0) });
    PitchSimplifyStats stats;
    const auto r = simplifyPitchPoints (note, geometric(), &stats);
    ASSERT_EQ (r.size(), 2u);
    EXPECT_EQ (r[0].p, 0.0);
    EXPECT_EQ (r[1].p, 2.0);
    EXPECT_EQ (stats.pointsBefore, 3);
    EXPECT_EQ (stats.pointsAfter, 2);
    expectWellFormed (note, r);
}

TEST (PitchPointSimplify, StatisticsCompareBothCurvesOver513Samples)
{
    // a bump of 0.01 semitone at the middle, below every tolerance: removed, 1 cent off there
    const auto note = noteWith ({ pt (0.0, 0.0), pt (0.5, 0.01), pt (1.0, 0.0) });
    PitchSimplifyStats stats;
    const auto r = simplifyPitchPoints (note, geometric (0.5), &stats);
    ASSERT_EQ (r.size(), 2u);
    // Sample 256 of 512 falls exactly on t = 0.5, so the full height of the bump is measured: 0.01
    // semitone is 1 cent.
    EXPECT_NEAR (stats.maxErrorCents, 1.0, 1e-9);
    double squares = 0.0;
    // Both ends count, which makes 513 samples; dividing by 512 would miss the expected RMS.
    for (int i = 0; i <= 512; ++i)
    {
        const double e = std::abs (evaluatePitchCurve (note.PP, i / 512.0) - evaluatePitchCurve (r, i / 512.0));
        squares += e * e;
    }
    EXPECT_NEAR (stats.rmsErrorCents, 100.0 * std::sqrt (squares / 513.0), 1e-9);
    // Between straight spans the difference is a triangle 1 cent high, whose RMS is 1 / sqrt (3),
    // about 0.58 cents.
    EXPECT_GT (stats.rmsErrorCents, 0.4);
    EXPECT_LT (stats.rmsErrorCents, 0.6);
}

TEST (PitchPointSimplify, PitchRoundingTable)
{
    struct Case
    {
        double step;
        bool levelsOnly;
        double in, out;
    };
    // Halves round away from zero: 0.25 / 0.5 = 0.5 becomes 1 step and -0.25 becomes -1 step,
    // while 0.74 / 0.5 = 1.48 becomes 1 step, 0.5. In this mode levelsOnly leaves the value as it
    // is, and a step of 0 turns rounding off.
    const Case cases[] = {
        { 0.5, false, 0.25, 0.5 }, { 0.5, false, -0.25, -0.5 }, { 0.5, false, 0.74, 0.5 },
        { 1.0, false, 1.6, 2.0 },  { 0.5, true, 0.25, 0.25 },   { 0.0, false, 0.37, 0.37 },
    };
    for (const auto& c : cases)
    {
        auto o = geometric (0.0);
        o.pitchStep = c.step;
        o.levelsOnly = c.levelsOnly;
        // a zigzag so the middle point survives the reduction
        const auto r = simplifyPitchPoints (noteWith ({ pt (0.0, 3.0), pt (0.5, c.in), pt (1.0, 3.0) }), o);
        ASSERT_EQ (r.size(), 3u) << c.in;
        EXPECT_DOUBLE_EQ (r[1].p, c.out) << c.step << " " << c.in;
    }
}

TEST (PitchPointSimplify, AnchoredPointComesBackWithZeroHandles)
{
    // All four points lie on one line, so without an anchor just the two ends would remain. The
    // region holds on to the point at 0.5, while the one at 0.25 still goes.
    auto note = noteWith ({ pt (0.0, 0.0), pt (0.25, 0.25), pt (0.5, 0.5), pt (1.0, 1.0) });
    note.PP[2].hix = -0.05;
    note.PP[2].hox = 0.05;
    NoteLfo lfo;
    lfo.t0 = 0.5;
    lfo.t1 = 1.0;
    // Index 2 is the point at t = 0.5, the same place as t0.
    lfo.ai0 = 2;   // a point the reduction drops
    lfo.ai1 = 99;  // out of range: found by time instead
    note.LFO.push_back (lfo);
    const auto r = simplifyPitchPoints (note, geometric());
    ASSERT_EQ (r.size(), 3u);
    EXPECT_EQ (r[1].t, 0.5);
    EXPECT_EQ (r[1].p, 0.5);
    // The handles set above must be gone: an anchor keeps its time and pitch, not its old shape.
    EXPECT_EQ (r[1].hix, 0.0);
    EXPECT_EQ (r[1].hox, 0.0);
    expectWellFormed (note, r);
}

TEST (PitchPointSimplify, ChopAnchorsCountOnlyWhileChopped)
{
    auto note = noteWith ({ pt (0.0, 0.0), pt (0.3, 0.3), pt (1.0, 1.0) });
    // The anchor index stays in the settings while chop is off, so the reducer has to look at the
    // flag too. The collinear point at 0.3 is dropped in the first call and kept in the second.
    note.chopSettings.ra0 = 1;
    EXPECT_EQ (simplifyPitchPoints (note, geometric()).size(), 2u);
    note.chop = true;
    EXPECT_EQ (simplifyPitchPoints (note, geometric()).size(), 3u);
}

TEST (PitchPointSimplify, AddAnchorPointByIndexElseByTime)
{
    const auto note = noteWith ({ pt (0.0, 0.0), pt (0.4, 1.0), pt (1.0, 2.0) });
    PitchPointList anchors;
    // A valid index wins over the time, so 0.9 is ignored here. Index -1 falls back to the time,
    // where a gap of 5e-10 still counts as a match.
    addAnchorPoint (note, 1, 0.9, anchors);
    addAnchorPoint (note, -1, 0.4 + 5e-10, anchors);
    addAnchorPoint (note, 7, 0.55, anchors);
    // Three calls leave two entries, both with pitch 1.0, which belongs to the point at 0.4. The
    // list may thus hold one point twice, and no value is interpolated: the straight span at 0.55
    // would give 1 + 0.15 / 0.6 = 1.25.
    ASSERT_EQ (anchors.size(), 2u);
    EXPECT_EQ (anchors[0].p, 1.0);
    EXPECT_EQ (anchors[1].p, 1.0);
}

TEST (PitchPointSimplify, TrailingOriginPointsPinTheEnd)
{
    auto tail = pt (1.0, 0.0);
    tail.org = 1;
    const auto note = noteWith ({ pt (0.0, 0.0), pt (0.3, 2.0), pt (0.6, 0.0), tail });
    PitchSimplifyOptions o;
    o.curveFit = false;
    const auto r = simplifyPitchPoints (note, o);
    expectWellFormed (note, r);
    // The flagged point still closes the curve at the note's end; without it the last time would
    // be 0.6.
    EXPECT_EQ (r.back().t, 1.0);
}

TEST (PitchPointSimplify, FlatCurveCollapsesToTwoPoints)
{
    PitchPointList points;
    // Pitches alternate between 0 and 0.01, a ripple of 1 cent.
    for (int i = 0; i <= 10; ++i)
        points.push_back (pt (i / 10.0, (i % 2) * 0.01));
    const auto note = noteWith (points);
    PitchSimplifyOptions o;  // musical, curve fit on
    const auto r = simplifyPitchPoints (note, o);
    ASSERT_EQ (r.size(), 2u);
    EXPECT_EQ (r[0].t, 0.0);
    EXPECT_EQ (r[1].t, 1.0);
    // The two remaining pitches are checked against a bound and not for exact zero, so a level
    // inside the ripple is accepted.
    EXPECT_LT (std::abs (r[0].p), 0.01);
    EXPECT_LT (std::abs (r[1].p), 0.01);
}

TEST (PitchPointSimplify, MusicalTimeSnapMovesNearbyPointsOnly)
{
    // a 4-beat note: a peak at beat 1.04 snaps to 1.0, one at 2.4 stays (0.1 beat off the grid)
    const auto note = noteWith ({ pt (0.0, 0.0), pt (0.26, 3.0), pt (0.45, 0.0), pt (0.6, 3.0), pt (0.8, 0.0), pt (1.0, 0.0) });
    // Grid and reach are in beats. Beat 1.04 is 0.04 from 1.0, inside the reach of 0.0625, and its
    // time becomes 1.0 / 4 = 0.25. Beat 2.4 is 0.1 from 2.5 and stays at t = 0.6.
    PitchSimplifyOptions o;
    o.curveFit = false;
    o.strength = 0.0;
    o.grid = 0.25;
    o.reach = 0.0625;
    const auto r = simplifyPitchPoints (note, o);
    expectWellFormed (note, r);
    bool snapped = false, kept = false;
    for (const auto& q : r)
    {
        // Searches by value because the number of surviving points is not part of the expectation.
        // The pitch is compared exactly: a snap may move a peak in time but not in height.
        snapped = snapped || (std::abs (q.t - 0.25) < 1e-12 && q.p == 3.0);
        kept = kept || (std::abs (q.t - 0.6) < 1e-12 && q.p == 3.0);
    }
    EXPECT_TRUE (snapped);
    EXPECT_TRUE (kept);
}

TEST (PitchPointSimplify, CurvedInputStaysWellFormedAndClose)
{
    // a curved glide with a vibrato tail: the musical reduction samples the curves first
    PitchPointList points { pt (0.0, 0.0), pt (0.3, 4.0) };
    points[0].hox = 0.1;
    points[1].hix = -0.1;
    points[1].hiy = -0.5;
    // The tail alternates between 4.3 and 3.7 and its last point lands on t = 1.0.
    for (int i = 1; i <= 12; ++i)
        points.push_back (pt (0.3 + 0.7 * i / 12.0, 4.0 + ((i % 2) ? 0.3 : -0.3)));
    const auto note = noteWith (points);
    for (const int mode : { 0, 1 })
        for (const bool fit : { false, true })
        {
            PitchSimplifyOptions o;
            o.mode = mode;
            o.curveFit = fit;
            PitchSimplifyStats stats;
            const auto r = simplifyPitchPoints (note, o, &stats);
            expectWellFormed (note, r);
            // The result may not exceed the 14 input points, even where the reduction works on a
            // denser sampling of the curve.
            EXPECT_LE (stats.pointsAfter, stats.pointsBefore);
            EXPECT_EQ (stats.pointsAfter, static_cast<int> (r.size()));
        }
}

TEST (PitchPointSimplify, SamplesTakenBeforehandGiveTheSameResult)
{
    // curved spans, a hold, a trailing origin point and an anchored region
    PitchPointList points;
    // The first six points hold pitch 1.0. Facing handles reach 0.012 + 0.01 = 0.022 in time, less
    // than the spacing of 1 / 24 = 0.042, so the input spans do not overlap.
    for (int i = 0; i < 24; ++i)
    {
        auto p = pt (i / 24.0, i < 6 ? 1.0 : 1.2 * std::sin (i * 0.9));
        p.hix = i > 0 ? -0.01 : 0.0;
        p.hox = 0.012;
        p.hiy = -0.08;
        p.hoy = 0.06;
        points.push_back (p);
    }
    auto last = pt (1.0, 0.0);
    last.org = 1;
    points.push_back (last);
    auto note = noteWith (points, 2.0, 3.0);
    NoteLfo region;
    region.t0 = points[8].t;
    region.t1 = points[15].t;
    region.ai0 = 8;
    note.LFO.push_back (region);

    // The samples depend on the points alone, not on the options, so one set serves all twelve
    // combinations below. They belong to exactly this list: once note.PP changes, they have to be
    // taken again.
    const auto samples = samplePitchCurve (note.PP);
    for (const int mode : { 0, 1 })
        for (const bool fit : { false, true })
            for (const double strength : { 0.0, 0.35, 1.0 })
            {
                PitchSimplifyOptions o;
                o.mode = mode;
                o.curveFit = fit;
                o.strength = strength;
                o.reach = 0.06;
                PitchSimplifyStats plain, prepared;
                const auto a = simplifyPitchPoints (note, o, &plain);
                const auto b = simplifyPitchPoints (note, o, &prepared, samples);
                ASSERT_EQ (a.size(), b.size());
                for (size_t i = 0; i < a.size(); ++i)
                {
                    // Exact comparison on purpose: ready-made samples may save work but must not
                    // change a single bit of the result or of the statistics.
                    EXPECT_EQ (a[i].t, b[i].t);
                    EXPECT_EQ (a[i].p, b[i].p);
                    EXPECT_EQ (a[i].hix, b[i].hix);
                    EXPECT_EQ (a[i].hiy, b[i].hiy);
                    EXPECT_EQ (a[i].hox, b[i].hox);
                    EXPECT_EQ (a[i].hoy, b[i].hoy);
                    EXPECT_EQ (a[i].broken, b[i].broken);
                    EXPECT_EQ (a[i].org, b[i].org);
                }
                EXPECT_EQ (plain.pointsAfter, prepared.pointsAfter);
                EXPECT_EQ (plain.maxErrorCents, prepared.maxErrorCents);
                EXPECT_EQ (plain.rmsErrorCents, prepared.rmsErrorCents);
            }
}

} // namespace
} // namespace tq::test
