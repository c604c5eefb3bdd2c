// Cutting a note in two: every curve, LFO region and the chop range keep their shape.

#include "files/NoteSplit.h"

#include "model/CurveEval.h"
#include "model/NoteSequence.h"
#include "voice/engine/LfoExpansion.h"

#include "NoteFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace tq::test
{
namespace
{

// A random Bezier curve from 0 to 1 whose handles stay inside their segments.
template <typename Point>
std::vector<Point> randomCurve(std::mt19937& rng, double lo, double hi, int n)
{
    // Two facing handles take at most 0.45 of their segment each, 0.9 together, so they never
    // cross and time keeps rising along the curve. Handle heights stay within 0.09 of the value
    // range: for 0.2 to 0.8 that is 0.054, which keeps the expression curves inside 0 to 1.
    std::uniform_real_distribution<double> value(lo, hi), share(0.05, 0.45), slope(-0.3, 0.3);
    // Both ends are always present, so n = 2 gives a single segment and larger n adds inner
    // points.
    std::vector<double> times { 0.0, 1.0 };
    for (int i = 0; i < n - 2; ++i)
        times.push_back(std::uniform_real_distribution<double>(0.02, 0.98)(rng));
    // The inner times are drawn in no order. The handle widths below are shares of dt, which must
    // not be negative.
    std::sort(times.begin(), times.end());
    std::vector<Point> out;
    for (double t : times)
    {
        Point q {};
        q.t = t;
        // The two point types name their value differently, so the choice has to be made at
        // compile time; with a plain if, one branch would not compile for either type.
        if constexpr (std::is_same_v<Point, PitchPoint>)
            q.p = value(rng);
        else
            q.v = value(rng);
        out.push_back(q);
    }
    // Each pass sets the two handles facing each other across one segment. The outward handles of
    // the first and last point are left alone.
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
    {
        const double dt = out[i + 1].t - out[i].t;
        out[i].hox = share(rng) * dt;
        out[i].hoy = slope(rng) * (hi - lo) * 0.3;
        out[i + 1].hix = -share(rng) * dt;
        out[i + 1].hiy = slope(rng) * (hi - lo) * 0.3;
    }
    return out;
}

// Checks that the halves, evaluated on their own time lines, match the note at absolute beats.
template <typename Eval>
void expectHalvesMatch(const NoteData& n, const NoteData& left, const NoteData& right, Eval&& eval, double tol,
                       const char* what)
{
    // Samples 401 evenly spaced beats of the uncut note. Each beat is turned into a fraction of
    // the whole note and of the half that covers it, so an error in a half's start or length shows
    // up as well as one in its points. A beat exactly on the cut is checked on both halves.
    for (int i = 0; i <= 400; ++i)
    {
        const double beat = n.start + n.len * i / 400.0;
        const double want = eval(n, (beat - n.start) / n.len);
        if (beat <= left.getEnd())
        {
            EXPECT_NEAR(eval(left, (beat - left.start) / left.len), want, tol) << what << " left at beat " << beat;
        }
        if (beat >= right.start)
        {
            EXPECT_NEAR(eval(right, (beat - right.start) / right.len), want, tol) << what << " right at beat " << beat;
        }
    }
}

TEST(NoteSplit, RandomBezierCurvesKeepTheirShapeOnBothHalves)
{
    // The fixed seed makes each run draw the same curves and cuts, so a failure can be repeated.
    std::mt19937 rng(38);
    for (int round = 0; round < 40; ++round)
    {
        NoteData n = makeNote(60, 2.0, 3.0);
        // The modulo varies the size from round to round: 2 to 7 pitch points and 2 to 6 pressure
        // points.
        n.PP = randomCurve<PitchPoint>(rng, -5.0, 7.0, 2 + round % 6);
        n.PressP = randomCurve<CCPoint>(rng, 0.2, 0.8, 2 + round % 5);
        n.SlideP = randomCurve<CCPoint>(rng, 0.2, 0.8, 3);
        n.PanP = { cc(0.0, 0.3), cc(1.0, 0.7) };
        // The note spans beats 2 to 5, and the cut stays at least 0.02 beats inside it.
        // BadCutsChangeNothing shows a cut 0.01 from an end being refused.
        const double x = std::uniform_real_distribution<double>(2.02, 4.98)(rng);
        const auto halves = splitNoteData(n, x);
        ASSERT_TRUE(halves.has_value());
        const auto& [left, right] = *halves;
        EXPECT_DOUBLE_EQ(left.start, 2.0);
        EXPECT_DOUBLE_EQ(left.len, x - 2.0);
        EXPECT_DOUBLE_EQ(right.start, x);
        EXPECT_NEAR(right.getEnd(), 5.0, 1e-12);
        // Each half has a point of its own exactly on the cut, so neither curve depends on what
        // lies beyond its edge.
        EXPECT_DOUBLE_EQ(left.PP.back().t, 1.0);
        EXPECT_DOUBLE_EQ(right.PP.front().t, 0.0);

        // The evaluator solves a segment's time only to 1e-4, which bounds the tolerance.
        expectHalvesMatch(n, left, right, [](const NoteData& d, double u) { return evaluatePitchCurve(d.PP, u); },
                          2e-3, "pitch");
        // The expression values span 0.6 at most against 12 semitones for pitch, hence the smaller
        // tolerance.
        for (int type = 0; type < 3; ++type)
            expectHalvesMatch(
                n, left, right,
                [type](const NoteData& d, double u) { return evaluateExpressionCurve(d.expressionList(type), u); },
                2e-4, "expression");
    }
}

TEST(NoteSplit, PitchCurveCases)
{
    // The expected points use the time of their own half, not that of the uncut note.
    struct Case
    {
        const char* name;
        PitchPointList points;
        double cut;  // note fraction
        PitchPointList left, right;
    };
    // Left times are divided by the cut, so a point at 0.2 cut at 0.5 moves to 0.2 / 0.5 = 0.4. In
    // the last case the points at 0.4995 and 0.5008 lie 0.0005 and 0.0008 from the cut, and just
    // the cut point remains on each side.
    const Case cases[] = {
        { "no points", {}, 0.5, {}, {} },
        { "straight glide", { pp(0, 0), pp(1, 12) }, 0.5, { pp(0, 0), pp(1, 6) }, { pp(0, 6), pp(1, 12) } },
        { "one point gets a plain point at the cut", { pp(0.2, 3) }, 0.5, { pp(0.4, 3), pp(1, 3) }, { pp(0, 3) } },
        { "point at the cut is reused", { pp(0, 0), pp(0.5, 4), pp(1, 0) }, 0.5, { pp(0, 0), pp(1, 4) },
          { pp(0, 4), pp(1, 0) } },
        { "points near the cut go", { pp(0, 0), pp(0.4995, 2), pp(0.5008, 2), pp(1, 2) }, 0.5,
          { pp(0, 0), pp(1, 2) }, { pp(0, 2), pp(1, 2) } },
    };
    for (const auto& c : cases)
    {
        PitchPointList left, right;
        // The caller supplies the curve's value at the cut. An empty list has no curve to
        // evaluate, so 0.0 is passed, and both halves stay empty.
        splitPitchCurveAt(c.points, c.cut, c.points.empty() ? 0.0 : evaluatePitchCurve(c.points, c.cut), left,
                          right);
        ASSERT_EQ(left.size(), c.left.size()) << c.name;
        ASSERT_EQ(right.size(), c.right.size()) << c.name;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            EXPECT_NEAR(left[i].t, c.left[i].t, 1e-9) << c.name;
            EXPECT_NEAR(left[i].p, c.left[i].p, 1e-6) << c.name;
        }
        for (std::size_t i = 0; i < right.size(); ++i)
        {
            EXPECT_NEAR(right[i].t, c.right[i].t, 1e-9) << c.name;
            EXPECT_NEAR(right[i].p, c.right[i].p, 1e-6) << c.name;
        }
    }
}

TEST(NoteSplit, ChopRangeGoesToItsSide)
{
    // rs, re and cut are fractions of the uncut note, while expectS and expectE are fractions of
    // the half that keeps the range.
    struct Case
    {
        double rs, re, cut;
        bool leftChop, rightChop;
        double expectS, expectE;  // of the side that keeps it
    };
    // For the left half, 0.2 becomes 0.2 / 0.5 = 0.4 and an end beyond the cut becomes 1.0. For
    // the right half, 0.6 becomes (0.6 - 0.5) / 0.5 = 0.2. In the last case the end is scaled
    // without being limited: 0.5005 / 0.5 = 1.001.
    const Case cases[] = {
        { 0.2, 0.9, 0.5, true, false, 0.4, 1.0 },   // straddles: the left keeps its part
        { 0.1, 0.4, 0.5, true, false, 0.2, 0.8 },   // all left
        { 0.6, 0.8, 0.5, false, true, 0.2, 0.6 },   // all right
        { 0.2, 0.5005, 0.5, true, false, 0.4, 1.001 },  // ends within 0.001 of the cut: left
    };
    for (const auto& c : cases)
    {
        NoteData n = makeNote(60, 0.0, 4.0);
        n.chop = true;
        n.chopSettings.rs = c.rs;
        n.chopSettings.re = c.re;
        const auto halves = splitNoteData(n, 4.0 * c.cut);
        ASSERT_TRUE(halves.has_value());
        EXPECT_EQ(halves->first.chop, c.leftChop) << c.rs << ".." << c.re;
        EXPECT_EQ(halves->second.chop, c.rightChop) << c.rs << ".." << c.re;
        // Exactly one half keeps its chop in each case; the range stored in the other half is not
        // checked.
        const auto& kept = c.leftChop ? halves->first.chopSettings : halves->second.chopSettings;
        EXPECT_NEAR(kept.rs, c.expectS, 1e-9);
        EXPECT_NEAR(kept.re, c.expectE, 1e-9);
    }
}

// Builds a region over the whole note. An empty speed list stands for the flat speed cases, and
// the cycle count may be fractional.
NoteLfo wholeNoteLfo(double cycles, CCPointList speed)
{
    NoteLfo r;
    r.t0 = 0.0;
    r.t1 = 1.0;
    r.cy = cycles;
    r.dp = 2.0;
    r.p0 = r.p1 = 0.0;
    // One period of the wave: up to 1 at a quarter, down to -1 at three quarters, and equal values
    // at both ends so that repeated cycles join without a step.
    r.SP = { cc(0, 0), cc(0.25, 1), cc(0.5, 0), cc(0.75, -1), cc(1, 0) };
    r.EP = std::move(speed);
    // Filled on purpose, so that the split test can see the left half come back with an empty
    // list.
    r.GP = { cc(0, 1) };
    return r;
}

// The rendered oscillation of the note at note fraction u.
double renderedAt(const NoteData& n, double u)
{
    // The small margin keeps a sample on a region's edge from being missed through rounding. The
    // expanded points are evaluated at u itself, as they lie on the note's time line and not on
    // the region's.
    for (const auto& r : n.LFO)
        if (u >= r.t0 - 1e-9 && u <= r.t1 + 1e-9)
            return evaluatePitchCurve(expandLfoSegmentToPoints(r), u);
    // Outside the regions there is no oscillation.
    return 0.0;
}

TEST(NoteSplit, LfoRegionContinuesItsWaveAcrossTheCut)
{
    struct Case
    {
        const char* name;
        double cycles;
        CCPointList speed;
        double cutBeat;
        double tolerance;
    };
    // In the second case the cut falls at 1.7 / 4 = 0.425 of the note, 1.4875 cycles in, so the
    // right half has to start partway through the wave. The rising speed case gets a wider
    // tolerance than the two flat ones.
    const Case cases[] = {
        { "flat speed, whole cycles", 4.0, {}, 1.0, 1e-6 },
        { "flat speed, mid cycle", 3.5, {}, 1.7, 1e-6 },
        { "rising speed", 5.0, { cc(0, 0.5), cc(1, 2.0) }, 2.3, 0.03 },
    };
    for (const auto& c : cases)
    {
        NoteData n = makeNote(60, 0.0, 4.0);
        n.LFO = { wholeNoteLfo(c.cycles, c.speed) };
        const auto halves = splitNoteData(n, c.cutBeat);
        ASSERT_TRUE(halves.has_value());
        const auto& [left, right] = *halves;
        // The region covers the whole note, so each half must hold a part of it. These checks also
        // guard the indexing below.
        ASSERT_EQ(left.LFO.size(), 1u);
        ASSERT_EQ(right.LFO.size(), 1u);
        EXPECT_TRUE(left.LFO[0].GP.empty());
        EXPECT_TRUE(right.LFO[0].xe);
        EXPECT_EQ(right.LFO[0].sa, 0);
        // Comparing the rendered wave in beats tests cycle count, phase and speed together,
        // whichever way the split shares them out.
        expectHalvesMatch(n, left, right, renderedAt, c.tolerance, c.name);
    }

    // Four cycles cut at a quarter: one cycle left, three right, the right wave starting where
    // the left one ended (phase 0 again).
    NoteData n = makeNote(60, 0.0, 4.0);
    // Beat 1 of 4 is a quarter of the note, so 4 * 0.25 = 1 cycle goes left. As that is a whole
    // cycle, the right wave needs no rotation and its second point is still the peak at 1.
    n.LFO = { wholeNoteLfo(4.0, {}) };
    const auto halves = splitNoteData(n, 1.0);
    EXPECT_NEAR(halves->first.LFO[0].cy, 1.0, 1e-9);
    EXPECT_NEAR(halves->second.LFO[0].cy, 3.0, 1e-9);
    EXPECT_NEAR(halves->second.LFO[0].t1, 1.0, 1e-9);
    EXPECT_NEAR(halves->second.LFO[0].SP[1].v, 1.0, 1e-9);
}

TEST(NoteSplit, RegionsOnOneSideMoveWholeAndExpressionRegionsSplit)
{
    NoteData n = makeNote(60, 0.0, 4.0);
    // The cut at beat 2 is note fraction 0.5, and neither region touches it. The early one is
    // rescaled to 0.1 / 0.5 = 0.2 and 0.4 / 0.5 = 0.8, the late one to (0.6 - 0.5) / 0.5 = 0.2 and
    // 0.8.
    NoteLfo early = wholeNoteLfo(2.0, {});
    early.t0 = 0.1, early.t1 = 0.4;
    NoteLfo late = wholeNoteLfo(2.0, {});
    late.t0 = 0.6, late.t1 = 0.9;
    n.LFO = { early, late };
    // This region spans the cut, so its 4 cycles at flat speed are shared as 2 and 2. EAP gets a
    // point so that its removal from both halves can be seen.
    ExprLfo e;
    e.type = 1;
    e.t0 = 0.0, e.t1 = 1.0;
    e.cy = 4.0;
    e.ESP = { cc(0, 0.5), cc(0.5, 1), cc(1, 0.5) };
    e.EAP = { cc(0, 0.5) };
    n.ExprLFO = { e };
    const auto halves = splitNoteData(n, 2.0);
    ASSERT_TRUE(halves.has_value());
    const auto& [left, right] = *halves;
    ASSERT_EQ(left.LFO.size(), 1u);
    ASSERT_EQ(right.LFO.size(), 1u);
    EXPECT_NEAR(left.LFO[0].t0, 0.2, 1e-9);
    EXPECT_NEAR(left.LFO[0].t1, 0.8, 1e-9);
    EXPECT_NEAR(right.LFO[0].t0, 0.2, 1e-9);
    EXPECT_NEAR(right.LFO[0].t1, 0.8, 1e-9);
    ASSERT_EQ(left.ExprLFO.size(), 1u);
    ASSERT_EQ(right.ExprLFO.size(), 1u);
    EXPECT_NEAR(left.ExprLFO[0].cy, 2.0, 1e-9);
    EXPECT_NEAR(right.ExprLFO[0].cy, 2.0, 1e-9);
    EXPECT_TRUE(left.ExprLFO[0].EAP.empty());
    EXPECT_TRUE(right.ExprLFO[0].EAP.empty());
}

TEST(NoteSplit, ExpressionRegionAnchorsAreFoundAgain)
{
    // ai0 and ai1 are indices into the expression list selected by type, naming the points at t0
    // and t1; -1 means no anchor.
    struct Case
    {
        const char* name;
        int type;
        double t0, t1;
        int ai0, ai1;  // before
        int want0, want1;
    };
    // The stale indices 5 and 9 are replaced by searching the times again. If one end finds no
    // point, as with 0.6, both anchors become -1. A region that had none gets none, even though
    // points lie at both its ends.
    const Case cases[] = {
        { "anchored on pressure points", 0, 0.25, 0.75, 5, 9, 1, 2 },
        { "anchored on slide points", 1, 0.0, 0.5, 0, 1, 0, 1 },
        { "end not on a point", 0, 0.25, 0.6, 1, 2, -1, -1 },
        { "unanchored stays so", 0, 0.25, 0.75, -1, -1, -1, -1 },
    };
    for (const auto& c : cases)
    {
        NoteData n = makeNote(60, 0.0, 1.0);
        // The point at 0.2505 is 0.0005 away from the region start 0.25 and still has to count as
        // a match.
        n.PressP = { cc(0, 1), cc(0.2505, 1), cc(0.75, 1), cc(1, 1) };
        n.SlideP = { cc(0, 0.5), cc(0.5, 0.5), cc(1, 0.5) };
        ExprLfo r;
        r.type = c.type;
        r.t0 = c.t0, r.t1 = c.t1;
        r.ai0 = c.ai0, r.ai1 = c.ai1;
        n.ExprLFO = { r };
        resolveExprLfoAnchors(n);
        EXPECT_EQ(n.ExprLFO[0].ai0, c.want0) << c.name;
        EXPECT_EQ(n.ExprLFO[0].ai1, c.want1) << c.name;
    }
}

TEST(NoteSplit, ShapeHelpers)
{
    // A window of a straight ramp is the straight ramp between its ends.
    const CCPointList ramp { cc(0, 0), cc(1, 1) };
    const auto w = cutCurveWindow(ramp, 0.25, 0.75);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[0].v, 0.25, 1e-9);
    EXPECT_NEAR(w[1].v, 0.75, 1e-9);
    // A curve of one point is constant, so one point is enough for the window too.
    EXPECT_EQ(cutCurveWindow({ cc(0, 1) }, 0.2, 0.4).size(), 1u);

    // A triangle rotated by a quarter starts at its peak and closes without a step.
    const CCPointList tri { cc(0, 0), cc(0.5, 1), cc(1, 0) };
    // The result at u is the triangle's value at u + 0.25, wrapped at 1. It starts at 0.5, peaks
    // at 0.25, reaches 0 at 0.75 and is back at 0.5 at the end.
    const auto r = rotateCyclicShape(tri, 0.25);
    EXPECT_DOUBLE_EQ(r.front().t, 0.0);
    EXPECT_DOUBLE_EQ(r.back().t, 1.0);
    for (double u = 0.0; u <= 1.0; u += 0.05)
        EXPECT_NEAR(evaluatePointCurveClamped(r, u), evaluatePointCurveClamped(tri, std::fmod(u + 0.25, 1.0)), 1e-6)
            << u;
    // A shape whose ends differ keeps a step just before the end.
    const CCPointList saw { cc(0, 0), cc(1, 1) };
    // Rotated by half, the drop from 1 to 0 moves to the middle. The samples at 0.4998 and 0.5001
    // sit on either side of it, so the fall has to fit between them.
    const auto s = rotateCyclicShape(saw, 0.5);
    EXPECT_NEAR(evaluatePointCurveClamped(s, 0.25), 0.75, 1e-3);
    EXPECT_NEAR(evaluatePointCurveClamped(s, 0.75), 0.25, 1e-3);
    EXPECT_NEAR(evaluatePointCurveClamped(s, 0.4998), 0.9998, 1e-3);
    EXPECT_NEAR(evaluatePointCurveClamped(s, 0.5001), 0.0001, 1e-6);
    // A shift this small leaves the point count unchanged, and so does a shape whose first point
    // is not at 0.
    EXPECT_EQ(rotateCyclicShape(tri, 0.00005).size(), tri.size());
    EXPECT_EQ(rotateCyclicShape({ cc(0.1, 0), cc(1, 0) }, 0.5).size(), 2u);
}

TEST(NoteSplit, SequenceGetsTwoFreshNotesAtTheEndInOnePublish)
{
    NoteSequence seq;
    // The fields set here are ones a split must treat specially: sgrp and captured are reset in
    // both halves, while endOverride and curveOrigin are shared out.
    NoteData a = makeNote(60, 0.0, 2.0);
    a.sgrp = 5;
    a.captured = true;
    a.PP = { pp(0, 0), pp(1, 12) };
    a.endOverride = 1.5;
    a.curveOrigin = 0.5;
    const int first = seq.addNoteCopy(a);
    const int second = seq.addNoteCopy(makeNote(60, 3.0, 1.0));
    const auto revision = seq.getRevision();

    const auto [l, r] = splitNoteAt(seq, first, 0.5);
    // Removing the old note and adding both halves must count as a single change.
    EXPECT_EQ(seq.getRevision(), revision + 1);
    EXPECT_GT(l, second);
    // The left half is added first, so the ids are consecutive and the list ends with left, then
    // right. The old note's place in the list is not kept.
    EXPECT_EQ(r, l + 1);
    const auto notes = seq.getNotes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].id, second);
    EXPECT_EQ(notes[1].id, l);
    EXPECT_EQ(notes[2].id, r);
    EXPECT_EQ(seq.findNote(first), nullptr);
    for (const auto& h : { notes[1], notes[2] })
    {
        EXPECT_EQ(h.sgrp, 0);
        EXPECT_FALSE(h.captured);
    }
    // The cut at beat 0.5 is a quarter of the 2-beat glide from 0 to 12, which gives 3 semitones.
    EXPECT_NEAR(notes[1].PP.back().p, 3.0, 1e-9);
    // The override belongs to the note's end, so it goes to the right half and the left one reads
    // -1.
    EXPECT_DOUBLE_EQ(notes[1].endOverride, -1.0);
    EXPECT_DOUBLE_EQ(notes[2].endOverride, 1.5);
    EXPECT_DOUBLE_EQ(notes[1].curveOrigin, 0.5);
    // The right half begins 0.5 beats later, so its origin is 0.5 + 0.5 = 1.0.
    EXPECT_DOUBLE_EQ(notes[2].curveOrigin, 1.0);
}

TEST(NoteSplit, BadCutsChangeNothing)
{
    NoteSequence seq;
    const int id = seq.addNoteCopy(makeNote(60, 1.0, 2.0));
    const auto revision = seq.getRevision();
    const auto before = seq.getNotes();
    struct Case
    {
        int id;
        double x;
    };
    // The note covers beats 1 to 3. The cases are an unknown id, cuts exactly on either end, cuts
    // 0.01 inside either end, and cuts outside the note.
    for (const auto& c : { Case { id + 7, 2.0 }, Case { id, 1.0 }, Case { id, 1.01 }, Case { id, 2.99 },
                           Case { id, 3.0 }, Case { id, 0.0 }, Case { id, 5.0 } })
    {
        EXPECT_EQ(splitNoteAt(seq, c.id, c.x), std::make_pair(-1, -1)) << c.x;
    }
    // An unchanged revision shows that a refused cut publishes nothing at all.
    EXPECT_EQ(seq.getRevision(), revision);
    ASSERT_EQ(seq.getNumNotes(), 1);
    EXPECT_EQ(seq.getNotes()[0].id, before[0].id);
    // A cut 0.02 inside the start is accepted. It comes last because it replaces the note that the
    // checks above rely on.
    EXPECT_NE(splitNoteAt(seq, id, 1.02).first, -1);
}

}  // namespace
}  // namespace tq::test
