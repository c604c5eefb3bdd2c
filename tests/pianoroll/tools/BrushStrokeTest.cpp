// The brush's pure steps: the cut at reversals, Douglas-Peucker keep marks, the span fit and the
// curve of one leg.

#include "pianoroll/tools/BrushStroke.h"

#include "model/CurveEval.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// Gives steps + 1 evenly spaced points with both ends included: line (2.0, 1.85, 3) yields beats
// 2.0, 1.95, 1.9 and 1.85. A `to` below `from` paints leftwards. steps must be at least 1, since 0
// would divide by zero.
StrokePoints line (double from, double to, int steps, double pitch = 60.0)
{
    StrokePoints s;
    for (int i = 0; i <= steps; ++i)
        s.push_back ({ from + (to - from) * i / steps, pitch });
    return s;
}

// Each part after the first loses its first point, which repeats the beat where the previous part
// ended. If the two pitches differ there, the earlier part's pitch stays. A later part must hold
// at least one point, or begin() + 1 would run past its end.
StrokePoints joined (std::initializer_list<StrokePoints> parts)
{
    StrokePoints all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin() + (all.empty() ? 0 : 1), p.end());
    return all;
}

TEST (BrushStroke, SplitTable)
{
    const double T = 0.1;
    struct Case
    {
        const char* name;
        StrokePoints points;
        std::vector<std::pair<double, double>> ranges;  // min and max beat of each leg
    };
    // Both hooks run further back than T (0.15 and 0.2 beats against 0.1) and still do not become
    // legs, while the jitter of 0.05 stays below T. Ranges are listed in painting order with the
    // lower beat first, so the zigzag's leftward leg reads 1.0 to 2.0.
    const Case cases[] = {
        { "empty", {}, {} },
        { "one point", { { 1.0, 60.0 } }, { { 1.0, 1.0 } } },
        { "one leg", line (0.0, 2.0, 20), { { 0.0, 2.0 } } },
        { "zigzag", joined ({ line (0.0, 2.0, 20), line (2.0, 1.0, 10), line (1.0, 3.0, 20) }),
          { { 0.0, 2.0 }, { 1.0, 2.0 }, { 1.0, 3.0 } } },
        { "hook at the end dropped", joined ({ line (0.0, 2.0, 20), line (2.0, 1.85, 3) }), { { 0.0, 2.0 } } },
        { "hook at the start dropped", joined ({ line (0.2, 0.0, 4), line (0.0, 2.0, 20) }), { { 0.0, 2.0 } } },
        { "small jitter stays one leg", joined ({ line (0.0, 1.0, 10), line (1.0, 0.95, 1), line (0.95, 2.0, 10) }),
          { { 0.0, 2.0 } } },
        { "vertical", { { 1.0, 60.0 }, { 1.0, 62.0 }, { 1.0, 64.0 } }, { { 1.0, 1.0 } } },
    };
    for (const auto& c : cases)
    {
        const auto legs = splitStrokeAtReversals (c.points, T);
        // A wrong count has to stop the test here, because the loop below uses the leg index on
        // c.ranges as well.
        ASSERT_EQ (legs.size(), c.ranges.size()) << c.name;
        for (size_t i = 0; i < legs.size(); ++i)
        {
            // Start values outside any beat in the table: a leg without points would keep them and
            // fail both comparisons.
            double lo = 1e9, hi = -1e9;
            for (const auto& q : legs[i])
            {
                lo = std::min (lo, q.beat);
                hi = std::max (hi, q.beat);
            }
            EXPECT_NEAR (lo, c.ranges[i].first, 1e-9) << c.name << " leg " << i;
            EXPECT_NEAR (hi, c.ranges[i].second, 1e-9) << c.name << " leg " << i;
        }
    }
}

TEST (BrushStroke, LegsShareTheirTurningPoint)
{
    // joined drops the second line's point at beat 2.0, so the stroke turns at pitch 60 and
    // reaches 62 one step later. Both legs must hold that same turning point, which is why the
    // comparisons are exact. The second leg begins with it, so legs keep the painted direction.
    const auto legs = splitStrokeAtReversals (joined ({ line (0.0, 2.0, 20, 60.0), line (2.0, 0.5, 15, 62.0) }), 0.1);
    ASSERT_EQ (legs.size(), 2u);
    EXPECT_EQ (legs[0].back().beat, legs[1].front().beat);
    EXPECT_EQ (legs[0].back().pitch, legs[1].front().pitch);
}

TEST (BrushStroke, RdpKeepsOnlyFarPoints)
{
    const std::vector<CurveSample> P { { 0.0, 0.0 }, { 0.25, 0.01 }, { 0.5, 1.0 }, { 0.75, 0.01 }, { 1.0, 0.0 } };
    std::vector<bool> keep (P.size(), false);
    keep.front() = keep.back() = true;
    // The peak is 1.0 from the chord between the ends and is kept. The point at 0.25 is then
    // measured against the chord from (0, 0) to (0.5, 1): it lies 0.49 below it vertically but
    // 0.49 / sqrt (5) = 0.22 at right angles, under 0.3. The expectation therefore relies on
    // perpendicular distance.
    markRdpKeepers (P, 0, 4, 0.3, keep);
    EXPECT_EQ (keep, (std::vector<bool> { true, false, true, false, true }));
    // Clears the peak's mark from the first call, so that the second result shows what tolerance
    // 2.0 alone keeps.
    std::fill (keep.begin() + 1, keep.end() - 1, false);
    markRdpKeepers (P, 0, 4, 2.0, keep);
    EXPECT_EQ (keep, (std::vector<bool> { true, false, false, false, true }));
}

TEST (BrushStroke, SpanFitTable)
{
    // an S curve is one cubic: the fit finds it
    std::vector<CurveSample> ess, arc;
    for (int i = 0; i <= 20; ++i)
    {
        const double t = i / 20.0;
        ess.push_back ({ t, t * t * (3.0 - 2.0 * t) });
        arc.push_back ({ t, 4.0 * t * (1.0 - t) });
    }
    // The curve 3t² - 2t³ has slope zero at both ends, so the matching cubic has level handles;
    // hence outY and inY near 0.
    const auto fit = fitSpanHandles (ess, 0, 20, 0.01);
    EXPECT_LT (fit.error, 0.01);
    EXPECT_LT (fit.error, spanMaxError (ess, 0, 20, {}).first);
    EXPECT_NEAR (fit.handles.outY, 0.0, 0.02);
    EXPECT_NEAR (fit.handles.inY, 0.0, 0.02);

    // an arc: its handles stay within the span's value range, still better than the line
    const auto bent = fitSpanHandles (arc, 0, 20, 0.01);
    const auto straight = spanMaxError (arc, 0, 20, {});
    EXPECT_NEAR (straight.first, 1.0, 1e-9);
    // The second value is the index of the worst sample: t = 0.5 is sample 10 of 0 to 20.
    EXPECT_EQ (straight.second, 10);
    EXPECT_LT (bent.error, straight.first);
    EXPECT_LE (bent.handles.outY, 1.0);
    EXPECT_LE (bent.handles.inY, 1.0);
    EXPECT_GE (bent.handles.outX, 0.0);
    EXPECT_LE (bent.handles.inX, 0.0);
    // inX is negative, so the difference is the combined reach of both handles, which may not
    // exceed the span's width of 1.
    EXPECT_LE (bent.handles.outX - bent.handles.inX, 1.0 + 1e-12);

    // degenerate spans: no interior point, zero width, a line already close enough
    const std::vector<CurveSample> two { { 0.0, 0.0 }, { 1.0, 1.0 } };
    EXPECT_EQ (fitSpanHandles (two, 0, 1, 0.1).worst, -1);
    const std::vector<CurveSample> flat { { 0.5, 0.0 }, { 0.5, 1.0 }, { 0.5, 2.0 } };
    EXPECT_EQ (fitSpanHandles (flat, 0, 2, 0.1).handles.outX, 0.0);
    const std::vector<CurveSample> nearLine { { 0.0, 0.0 }, { 0.5, 0.52 }, { 1.0, 1.0 } };
    const auto near = fitSpanHandles (nearLine, 0, 2, 0.1);
    EXPECT_EQ (near.handles.outY, 0.0);
    // The middle sample is 0.02 off the chord, within 0.1: the handles stay zero, yet the
    // remaining error is still reported.
    EXPECT_NEAR (near.error, 0.02, 1e-9);
}

TEST (BrushStroke, LegNoteFollowsTheStroke)
{
    // a rising glide from 60 to 62 over two beats, painted right to left
    StrokePoints leg;
    for (int i = 40; i >= 0; --i)
        leg.push_back ({ 1.0 + i * 0.05, 60.0 + 2.0 * (i / 40.0) * (i / 40.0) });
    // The points arrive from beat 3.0 down to 1.0, yet the note must start at 1.0 and its curve
    // must run from t 0 to 1. A null last argument leaves the start at the leg's own first beat.
    const auto note = strokeLegToNote (leg, 0.25, 0.05, nullptr);
    EXPECT_EQ (note.pitch, 61);
    EXPECT_DOUBLE_EQ (note.start, 1.0);
    EXPECT_DOUBLE_EQ (note.length, 2.0);
    ASSERT_GE (note.points.size(), 2u);
    EXPECT_EQ (note.points.front().t, 0.0);
    EXPECT_EQ (note.points.back().t, 1.0);
    for (const auto& q : leg)
    {
        const double t = (q.beat - note.start) / note.length;
        // Curve values are offsets from the note's pitch: a stroke pitch of 62 on note 61 is
        // compared with 1.0. The limit is the 0.05 tolerance plus a little slack.
        EXPECT_NEAR (evaluatePitchCurve (note.points, t), q.pitch - note.pitch, 0.06) << t;
    }
}

TEST (BrushStroke, VerticalLegIsAQuarterBeatEndingAtTimeOne)
{
    const StrokePoints leg { { 2.0, 60.0 }, { 2.0, 61.0 }, { 2.0, 63.0 }, { 2.0, 61.5 } };
    const auto note = strokeLegToNote (leg, 0.25, 0.3, nullptr);
    EXPECT_EQ (note.length, 0.25);
    ASSERT_GE (note.points.size(), 2u);
    // Without width there is no beat range to spread the pitches over, so they are all stacked at
    // the note's start and just the last point is placed at 1.
    for (size_t i = 0; i + 1 < note.points.size(); ++i)
        EXPECT_EQ (note.points[i].t, 0.0);
    EXPECT_EQ (note.points.back().t, 1.0);
}

TEST (BrushStroke, SnappedStartNeverNegativeAndPitchClamped)
{
    const StrokePoints leg { { 0.1, 130.0 }, { 0.6, 131.0 } };
    const double snapped = -0.5;
    // The snapped start replaces the leg's 0.1 and is then raised from -0.5 to 0. Pitches of 130
    // and 131 end at 127, the highest MIDI note.
    const auto note = strokeLegToNote (leg, 0.25, 0.3, &snapped);
    EXPECT_EQ (note.start, 0.0);
    EXPECT_EQ (note.pitch, 127);
}

TEST (BrushStroke, SmoothJoinsAreNotBroken)
{
    // an S curve: its interior points join their fitted handles smoothly or mark them broken
    std::vector<CurveSample> P;
    for (int i = 0; i <= 60; ++i)
    {
        const double t = i / 60.0;
        P.push_back ({ t, std::sin (t * 6.283185307) });
    }
    const auto points = buildStrokeCurve (P, 0.05);
    // Fewer than three points would leave no interior point, and the loop would pass without
    // checking anything.
    ASSERT_GE (points.size(), 3u);
    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        const auto& q = points[i];
        const double al = std::hypot (q.hix, q.hiy), bl = std::hypot (q.hox, q.hoy);
        if (al > 1e-9 && bl > 1e-9)
        {
            // Smooth means the handles point in opposite directions (negative dot product) and the
            // sine of their deviation from one line is at most 0.05, about 3 degrees. Handles
            // (-0.1, 0) and (0.1, 0.01) give a cross product of 0.001 against a limit near 0.0005,
            // so that point must be broken.
            const bool smooth = q.hix * q.hox + q.hiy * q.hoy < 0.0
                                && std::abs (q.hoy * q.hix - q.hox * q.hiy) <= 0.05 * al * bl;
            EXPECT_EQ (q.broken, ! smooth);
        }
        else
        {
            // A handle of zero length has no direction to disagree with, so such a point must not
            // be marked.
            EXPECT_FALSE (q.broken);
        }
    }
    for (const auto& c : P)
        EXPECT_NEAR (evaluatePitchCurve (points, c.t), c.v, 0.05 + 1e-9);
}

} // namespace
} // namespace tq::test
