/*
 * Checks the functions that turn a note into drawable geometry, mostly with tables of inputs and
 * results worked out by hand. The parts build on each other: a width gives a sample count, the
 * samples are smoothed into ribbon thicknesses, and those become an outline path; expression
 * points go from note values to pixels, to hits and back to values. No state is shared between
 * tests, and frame and exprView supply fixed views that keep the expected pixels easy to
 * recompute. Empty, negative and non-finite inputs sit beside the ordinary ones, so a change to a
 * formula must keep its limits too.
 */
#include "pianoroll/paint/notes/RollNoteShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace tq
{
namespace
{

constexpr float inf = std::numeric_limits<float>::infinity();
// Ordered comparisons with nan are false, so it slips past a check such as w <= 0 and needs
// handling of its own.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The count is the largest of 16, 128 times the fraction and 16 samples for each LFO cycle in the
// slice, capped at 1024. For { 0.3, 100 } that is 38.4 against 100 * 0.3 * 16 = 480, so the LFO
// decides.
TEST (RollNoteShapes, ChopSampleCounts)
{
    struct Case { double fraction, rate; int expected; };
    const Case cases[] = {
        { 0.0, 0.0, 16 },       // floor
        { 0.1, 0.0, 16 },       // 12.8 -> floor
        { 0.5, 0.0, 64 },
        { 1.0, 0.0, 128 },
        { 1.0, 20.0, 320 },     // ceil (20 * 1 * 16)
        { 0.25, 3.0, 32 },      // 128 f wins over ceil (12)
        { 0.3, 100.0, 480 },
        { 1.0, 1e9, 1024 },     // cap
        { -1.0, 0.0, 16 },
        { std::nan (""), 5.0, 16 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chopSampleCount (c.fraction, c.rate), c.expected) << c.fraction << " " << c.rate;
}

// The rate is a segment's cycles divided by its span: 4 / 0.5 = 8 and 3 / 0.25 = 12. The fastest
// segment counts, not the sum, because the sampling has to resolve that one.
TEST (RollNoteShapes, LfoRateIsLargestCyclesPerSpan)
{
    NoteData n;
    EXPECT_EQ (maxLfoCycleRate (n), 0.0);
    NoteLfo a; a.t0 = 0.0; a.t1 = 0.5; a.cy = 4.0;   // 8 per note
    NoteLfo b; b.t0 = 0.5; b.t1 = 0.75; b.cy = 3.0;  // 12 per note
    n.LFO = { a, b };
    EXPECT_DOUBLE_EQ (maxLfoCycleRate (n), 12.0);
    NoteLfo bad; bad.t0 = 0.6; bad.t1 = 0.6; bad.cy = 2.0;  // empty span: guarded, count capped
    n.LFO.push_back (bad);
    // The rate of an empty span is left open; what is fixed is that the count made from it stops
    // at the cap.
    EXPECT_EQ (chopSampleCount (1.0, maxLfoCycleRate (n)), 1024);
}

// Outlines take a sample every 3 px, between 4 and 400. Curves do the same below 20 px and then
// get coarser, so the count drops from 6 at 19.9 px to 3 at 20 px, and rises from 16 to 25 at 100
// px.
TEST (RollNoteShapes, OutlineAndCurveSampleCounts)
{
    // The curve count has no cap in this range (5000 px give 1250), so an infinite width falls
    // back to the minimum of 4, while the outline count ends at its cap of 400.
    struct Case { float w; int outline, curve; };
    const Case cases[] = {
        { 0.0f, 4, 4 },
        { 9.0f, 4, 4 },
        { 15.0f, 5, 5 },
        { 19.9f, 6, 6 },
        { 20.0f, 6, 3 },       // curve: w / 6 from 20 px on
        { 99.0f, 33, 16 },
        { 100.0f, 33, 25 },    // curve: w / 4 from 100 px on
        { 1200.0f, 400, 300 },
        { 5000.0f, 400, 1250 },
        { -5.0f, 4, 4 },
        { nan, 4, 4 },
        { inf, 400, 4 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (outlineSampleCount (c.w), c.outline) << c.w;
        EXPECT_EQ (curveSampleCount (c.w), c.curve) << c.w;
    }
}

// The count is w / 3 scaled by rowH / 14, kept within 8 to 600. The radius is int (10 / spacing),
// at most 6, so it smooths over roughly 10 px however dense the samples are; tall rows raise it to
// int (rowH / 25), at most 4.
TEST (RollNoteShapes, RibbonSampleCountsAndSmoothingRadius)
{
    struct Case { float rowH, w; int samples, radius; };
    const Case cases[] = {
        { 14.0f, 9.0f, 8, 6 },          // min 8 samples over 9 px: spacing 1.1 -> radius 6 (clamped)
        { 14.0f, 300.0f, 100, 3 },      // spacing 3 -> int (3.33)
        { 14.0f, 3000.0f, 600, 2 },     // capped at 600, spacing 5 -> 2
        { 28.0f, 300.0f, 200, 6 },      // 2 * 100 = 200 <= 200, spacing 1.5 -> 6
        { 50.0f, 3000.0f, 600, 2 },     // tall rows: at least int (50 / 25) = 2
        { 120.0f, 3000.0f, 600, 4 },    // tall rows: clamp (4.8) -> 4
    };
    for (const auto& c : cases)
    {
        const int n = ribbonSampleCount (c.rowH, c.w);
        EXPECT_EQ (n, c.samples) << c.rowH << " " << c.w;
        EXPECT_EQ (ribbonSmoothingRadius (c.w, n, c.rowH), c.radius) << c.rowH << " " << c.w;
    }
    // Spacing of 10 px or more: no smoothing on short rows.
    EXPECT_EQ (ribbonSmoothingRadius (1000.0f, 100, 14.0f), 0);
    // With no samples there is no spacing to divide by, and the largest radius comes back.
    EXPECT_EQ (ribbonSmoothingRadius (1000.0f, 0, 14.0f), 6);
    EXPECT_EQ (ribbonSampleCount (nan, nan), 8);
}

TEST (RollNoteShapes, GaussianKeepsConstantsAndSpreadsAStep)
{
    // One scratch buffer serves calls of 20, 21, 6 and 1 values in turn, so what an earlier call
    // left in it must not reach a later result.
    std::vector<float> scratch;
    std::vector<float> flat (20, 0.7f);
    // A constant survives only if the weights add up to 1 at the ends too, where the window
    // reaches past the data.
    smoothGaussian (flat, 4, scratch);
    for (float v : flat)
        EXPECT_NEAR (v, 0.7f, 1e-5f);

    std::vector<float> spike (21, 0.0f);
    spike[10] = 1.0f;
    smoothGaussian (spike, 2, scratch);
    // The spike sits ten places from either end and the radius is 2, so none of its weight is lost
    // or doubled by the clamping at the ends.
    EXPECT_NEAR (std::accumulate (spike.begin(), spike.end(), 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR (spike[9], spike[11], 1e-6f);
    EXPECT_GT (spike[10], spike[9]);
    EXPECT_GT (spike[9], spike[8]);
    EXPECT_EQ (spike[7], 0.0f);  // 2 f + 1 taps reach no further

    // Ends clamp: a step at the start stays at its value there.
    std::vector<float> step { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    smoothGaussian (step, 1, scratch);
    // With radius 1 the first window reads indices 0, 0 and 1, all of them 1; the last reads 4, 5
    // and 5, all of them 0.
    EXPECT_NEAR (step[0], 1.0f, 1e-6f);
    EXPECT_NEAR (step[5], 0.0f, 1e-6f);

    std::vector<float> one { 0.3f };
    smoothGaussian (one, 3, scratch);
    // Compared exactly: a single value comes back untouched, even with a radius larger than the
    // data.
    EXPECT_EQ (one[0], 0.3f);
}

// The thickness is linear in the value: for rows of 20 px it is 0.4 + 23.6 v, which gives 12.2 at
// one half. The 0.4 px at zero keeps the ribbon visible.
TEST (RollNoteShapes, RibbonThicknessSpansThinLineToOneAndAHalfRows)
{
    EXPECT_NEAR (ribbonThickness (20.0f, 0.0f), 0.4f, 1e-6f);
    EXPECT_NEAR (ribbonThickness (20.0f, 1.0f), 24.0f, 1e-5f);
    EXPECT_NEAR (ribbonThickness (20.0f, 0.5f), 12.2f, 1e-5f);
}

TEST (RollNoteShapes, WidthSourceCurves)
{
    // A source needs its edited flag and more than one point. Pressure (1) has two points but no
    // flag, pan (3) has the flag but one point, so slide (2) is the one left; 0 and 4 name no
    // curve.
    NoteData n;
    n.PressP = { CCPoint { 0.0, 0.2 }, CCPoint { 1.0, 0.8 } };
    n.SlideP = { CCPoint { 0.0, 0.1 }, CCPoint { 1.0, 0.9 } };
    n.slEd = true;
    n.PanP = { CCPoint { 0.5, 0.3 } };
    n.paEd = true;
    struct Case { int source; bool has; };
    const Case cases[] = { { 0, false }, { 1, false }, { 2, true }, { 3, false }, { 4, false } };
    for (const auto& c : cases)
        EXPECT_EQ (hasWidthSourceCurve (n, c.source), c.has) << c.source;

    // Pan is type 2 in an expression LFO but source 3 here, so the two numberings must not be
    // mixed up. The segment alone is enough to give pan a curve.
    ExprLfo pan; pan.type = 2; pan.t0 = 0.2; pan.t1 = 0.6; pan.EAP = { CCPoint { 0.2, 0.9 }, CCPoint { 0.6, 0.9 } };
    n.ExprLFO = { pan };
    EXPECT_TRUE (hasWidthSourceCurve (n, 3));
    // Inside the segment, 0.2 to 0.6, its value 0.9 is used; outside it the single pan point holds
    // at 0.3.
    EXPECT_NEAR (widthSourceValueAt (n, 3, 0.4), 0.9, 1e-9);
    EXPECT_NEAR (widthSourceValueAt (n, 3, 0.9), 0.3, 1e-9);
    EXPECT_NEAR (widthSourceValueAt (NoteData {}, 1, 0.5), 1.0, 1e-9);  // pressure defaults to full
    // Slide without data rests in the middle, unlike pressure, which rests at full.
    EXPECT_NEAR (widthSourceValueAt (NoteData {}, 2, 0.5), 0.5, 1e-9);
}

TEST (RollNoteShapes, RibbonThicknessFollowsPressure)
{
    NoteData n;
    n.PressP = { CCPoint { 0.0, 0.0 }, CCPoint { 1.0, 1.0 } };
    n.prEd = true;
    std::vector<float> thick, scratch;
    sampleRibbonThickness (n, 1, 20.0f, 300.0f, thick, scratch);
    ASSERT_EQ (thick.size(), 143u);  // 20 / 14 rows x 300 / 3 samples
    EXPECT_NEAR (thick.front(), ribbonThickness (20.0f, 0.0f), 0.3f);
    EXPECT_NEAR (thick.back(), ribbonThickness (20.0f, 1.0f), 0.3f);
    // Index 71 is the exact middle of 143 samples. Symmetric smoothing leaves a straight ramp
    // unchanged there, hence the tighter tolerance; at the ends the clamped window pulls values
    // inwards a little.
    EXPECT_NEAR (thick[71], ribbonThickness (20.0f, 0.5f), 0.1f);
    for (size_t i = 1; i < thick.size(); ++i)
        EXPECT_GE (thick[i], thick[i - 1] - 1e-4f);

    // The path starts at x = 100, is 300 wide and centred on y = 50. At x = 390 the ribbon is
    // about 23 px thick, so 10 px off centre is inside; at x = 110 it is about 1.2 px, so 2 px is
    // outside.
    const auto path = ribbonOutlinePath (thick, 100.0f, 300.0f, 50.0f);
    EXPECT_TRUE (path.contains (390.0f, 50.0f + 10.0f));   // thick end
    EXPECT_FALSE (path.contains (110.0f, 50.0f + 2.0f));   // thin start
    EXPECT_TRUE (path.contains (110.0f, 50.0f));
}

TEST (RollNoteShapes, RibbonOutlineOfConstantThicknessIsABand)
{
    // Two and three samples are the shortest lists that give a shape and have few or no inner
    // points to join; 40 is an ordinary one. A thickness of 10 around y = 100 must give 95 to 105
    // for each.
    for (const size_t count : { size_t { 2 }, size_t { 3 }, size_t { 40 } })
    {
        const std::vector<float> thick (count, 10.0f);
        const auto b = ribbonOutlinePath (thick, 0.0f, 200.0f, 100.0f).getBounds();
        EXPECT_NEAR (b.getY(), 95.0f, 1e-3f) << count;
        EXPECT_NEAR (b.getBottom(), 105.0f, 1e-3f);
        EXPECT_NEAR (b.getWidth(), 200.0f, 1e-3f);
    }
    // One sample has no extent and a width of zero no area: both give an empty path instead of a
    // degenerate one.
    EXPECT_TRUE (ribbonOutlinePath ({ 5.0f }, 0.0f, 100.0f, 0.0f).isEmpty());
    EXPECT_TRUE (ribbonOutlinePath ({ 5.0f, 5.0f }, 0.0f, 0.0f, 0.0f).isEmpty());
}

// Describes where a note lies in pixels. The offset is negated because y grows downwards while
// pitch grows upwards: +1 moves up by one row.
NoteOutlineFrame frame (float x, float top, float w, float rowH)
{
    NoteOutlineFrame f;
    f.x = x; f.rowTop = top; f.width = w; f.rowH = rowH;
    f.offsetToPixels = [rowH] (double off) { return static_cast<float> (-off * rowH); };
    return f;
}

TEST (RollNoteShapes, PlainNoteOutlineIsItsRoundedBox)
{
    NoteData n;
    const auto p = noteOutlinePath (n, frame (100.0f, 40.0f, 80.0f, 20.0f));
    const auto b = p.getBounds();
    EXPECT_NEAR (b.getX(), 100.0f, 0.01f);
    EXPECT_NEAR (b.getY(), 40.0f, 0.01f);
    EXPECT_NEAR (b.getRight(), 180.0f, 0.01f);
    EXPECT_NEAR (b.getBottom(), 60.0f, 0.01f);
    EXPECT_TRUE (p.contains (140.0f, 50.0f));
    // The corner's arc is centred on (103, 43), and this pixel is about 3.96 px away from it,
    // beyond the radius of 3.
    EXPECT_FALSE (p.contains (100.2f, 40.2f));  // rounded corner of radius 3
}

// The stroke is lineW times the row height, with a negative lineW meaning the default share and
// 1.5 px as the least: 0.05 * 10 = 0.5 becomes 1.5.
TEST (RollNoteShapes, FlatCurveOutlineIsACapsuleOfTheStrokeWidth)
{
    struct Case { float lineW, rowH, stroke; };
    const Case cases[] = {
        { -1.0f, 20.0f, 7.0f },   // roll default 0.35 rows
        { 0.5f, 20.0f, 10.0f },
        { 0.05f, 10.0f, 1.5f },   // at least 1.5 px
    };
    for (const auto& c : cases)
    {
        NoteData n;
        n.lineW = c.lineW;
        n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 0.0 } };
        const auto p = noteOutlinePath (n, frame (100.0f, 40.0f, 200.0f, c.rowH));
        const auto b = p.getBounds();
        const float yc = 40.0f + c.rowH / 2.0f, h = c.stroke / 2.0f;
        // The round caps add half a stroke at either end, so the shape is wider than the note's
        // own 200 px.
        EXPECT_NEAR (b.getX(), 100.0f - h, 0.3f) << c.lineW;
        EXPECT_NEAR (b.getRight(), 300.0f + h, 0.3f);
        EXPECT_NEAR (b.getY(), yc - h, 0.05f);
        EXPECT_NEAR (b.getBottom(), yc + h, 0.05f);
        EXPECT_TRUE (p.contains (200.0f, yc));
        EXPECT_TRUE (p.contains (100.0f - 0.6f * h, yc));           // round cap reaches past the end
        EXPECT_FALSE (p.contains (100.0f - 0.9f * h, yc - 0.9f * h));  // but not into its corner
    }
}

TEST (RollNoteShapes, CurveOutlineFollowsTheCurveAndItsLfo)
{
    NoteData n;
    n.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, 2.0 } };
    // The row's centre is y = 105. At x = 298 the curve has risen 1.987 rows, to about 85.1, so
    // the probe at 85.2 lies on the line.
    const auto p = noteOutlinePath (n, frame (0.0f, 100.0f, 300.0f, 10.0f));
    EXPECT_TRUE (p.contains (298.0f, 105.0f - 20.0f + 0.2f));   // two rows up at the end
    EXPECT_FALSE (p.contains (298.0f, 105.0f));

    NoteData lfoOnly;
    NoteLfo seg; seg.t0 = 0.0; seg.t1 = 1.0;
    seg.GP = { CCPoint { 0.0, -1.0 }, CCPoint { 1.0, -1.0 } };
    // A note without pitch points but with an LFO is drawn as a curve too: the constant -1 puts it
    // one row down, at 115, and leaves its own row empty.
    lfoOnly.LFO = { seg };
    const auto q = noteOutlinePath (lfoOnly, frame (0.0f, 100.0f, 300.0f, 10.0f));
    EXPECT_TRUE (q.contains (150.0f, 115.0f));
    EXPECT_FALSE (q.contains (150.0f, 105.0f));
}

TEST (RollNoteShapes, OutlineOfBadInputIsEmpty)
{
    NoteData curve;
    curve.PP = { PitchPoint { 0.3, 1.0 } };  // a single point is drawable
    EXPECT_FALSE (noteOutlinePath (curve, frame (0.0f, 0.0f, 50.0f, 10.0f)).isEmpty());

    // Zero and negative widths, a row height of zero, a nan position and an infinite width are
    // tried on both the box and the curve, as they are built in different ways.
    for (const auto& f : { frame (0.0f, 0.0f, 0.0f, 10.0f), frame (0.0f, 0.0f, -4.0f, 10.0f),
                           frame (0.0f, 0.0f, 50.0f, 0.0f), frame (nan, 0.0f, 50.0f, 10.0f),
                           frame (0.0f, 0.0f, inf, 10.0f) })
    {
        EXPECT_TRUE (noteOutlinePath (NoteData {}, f).isEmpty());
        EXPECT_TRUE (noteOutlinePath (curve, f).isEmpty());
    }
}

// The marker scale is rowH / 22 within 0.45 to 1, so 10 px give 0.4545. The fade runs from 0 at 7
// px to 1 at 13 px, so 10 px give 0.5.
TEST (RollNoteShapes, MarkerMetricsAndDecimation)
{
    struct Case { float rowH, scale, fade; };
    const Case cases[] = { { 5.0f, 0.45f, 0.0f }, { 7.0f, 0.45f, 0.0f }, { 10.0f, 0.4545f, 0.5f },
                           { 13.0f, 0.5909f, 1.0f }, { 22.0f, 1.0f, 1.0f }, { 40.0f, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        const auto m = makeNoteMarkerMetrics (c.rowH, 50.0f, {});
        EXPECT_NEAR (m.markerScale, c.scale, 1e-3f) << c.rowH;
        EXPECT_NEAR (m.markerFade, c.fade, 1e-3f) << c.rowH;
    }

    struct Dec { int points, step, drawn; };
    // The step is points / 800 rounded up, which keeps the markers drawn at 800 or fewer: 2000
    // points give step 3 and 667 markers. No points still give step 1, so the step can be divided
    // by.
    const Dec decs[] = { { 0, 1, 0 }, { 800, 1, 800 }, { 801, 2, 401 }, { 1600, 2, 800 },
                         { 2000, 3, 667 }, { 10000, 13, 770 } };
    for (const auto& d : decs)
    {
        const int k = markerDecimationStep (d.points);
        EXPECT_EQ (k, d.step) << d.points;
        EXPECT_EQ ((d.points + k - 1) / k, d.drawn) << d.points;
    }
}

// Round numbers for hand calculation: 40 px a beat from beat 2 at x = 46, and rows of 10 px below
// a header of 88.
ExpressionPointView exprView()
{
    ExpressionPointView v;
    v.keyboardWidth = 46.0f; v.ppb = 40.0f; v.viewStartBeat = 2.0f;
    v.headerHeight = 88.0f; v.rowH = 10.0f; v.scrollRows = 55.0f;
    return v;
}

TEST (RollNoteShapes, ExpressionBaselineFollowsTheLowestCurvePitch)
{
    const auto v = exprView();
    NoteData flat; flat.nn = 60;
    // 88 + (127 - 60 - 55) * 10 + 5
    EXPECT_FLOAT_EQ (expressionBaseline (flat, v), 213.0f);

    NoteData bentDown = flat;
    bentDown.PP = { PitchPoint { 0.0, 0.0 }, PitchPoint { 1.0, -3.0 } };
    // The lowest pitch is 60 - 3 = 57, so 88 + (127 - 57 - 55) * 10 + 5 = 243.
    EXPECT_FLOAT_EQ (expressionBaseline (bentDown, v), 243.0f);   // three rows lower

    NoteData bentUp = flat;
    bentUp.PP = { PitchPoint { 0.5, 2.0 } };
    EXPECT_FLOAT_EQ (expressionBaseline (bentUp, v), 213.0f);     // never above the note's own row

    NoteData fractional = flat;
    fractional.PP = { PitchPoint { 0.5, -0.25 } };
    EXPECT_FLOAT_EQ (expressionBaseline (fractional, v), 215.5f);

    NoteData fine = flat; fine.mp = 0.4;  // the fine offset is not used
    EXPECT_FLOAT_EQ (expressionBaseline (fine, v), 213.0f);

    // With tuning rows the pitch goes through pitchToY instead of the row formula, again for the
    // lowest pitch, 57, and with half a row added: 1000 - 399 + 5 = 606.
    auto tuning = v;
    tuning.tuningRows = true;
    tuning.pitchToY = [] (double pitch) { return static_cast<float> (1000.0 - pitch * 7.0); };
    EXPECT_FLOAT_EQ (expressionBaseline (bentDown, tuning), 1000.0f - 57.0f * 7.0f + 5.0f);
}

// A hit is a square of 8 px either way around the point, its edge included, and yields the note's
// id with the point's index; a miss yields -1 for both.
TEST (RollNoteShapes, ExpressionPointHitTests)
{
    const auto v = exprView();
    NoteData a; a.id = 1; a.nn = 60; a.start = 4.0; a.len = 2.0;
    a.PressP = { CCPoint { 0.0, 0.0 }, CCPoint { 0.5, 1.0 } };
    a.SlideP = { CCPoint { 0.25, 0.5 } };
    // The copy keeps the same lists, so each of its pressure and slide points lies exactly on one
    // of a's and list order must decide; pan exists on this note alone.
    NoteData b = a; b.id = 2;  // same points at the same spots
    b.PanP = { CCPoint { 1.0, 0.2 } };
    const std::vector<NoteData> notes { a, b };

    // Pressure point 1 of a: x = 46 + 40 * 2 + 80 * 0.5 = 166, y = 213 - 50 = 163.
    EXPECT_EQ (expressionPointPosition (a, a.PressP[1], v), juce::Point<float> (166.0f, 163.0f));

    struct Case { int type; float x, y; ExpressionPointHit hit; };
    const Case cases[] = {
        { 0, 166.0f, 163.0f, { 1, 1 } },     // the earlier note in the cache wins
        { 0, 174.0f, 155.0f, { 1, 1 } },     // 8 px both ways: hit
        { 0, 174.01f, 163.0f, { -1, -1 } },
        { 0, 166.0f, 171.01f, { -1, -1 } },
        { 0, 126.0f, 213.0f, { 1, 0 } },
        { 1, 146.0f, 188.0f, { 1, 0 } },     // slide list
        { 2, 206.0f, 203.0f, { 2, 0 } },     // pan only on b
        { 2, 166.0f, 163.0f, { -1, -1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hitTestExpressionPoints (notes, c.type, v, c.x, c.y), c.hit) << c.type << " " << c.x << " " << c.y;
}

// The full range of a value spans five rows, upwards: with rows of 10 px a drag of -25 gives 25 /
// 50 = 0.5. Results are clamped to 0 to 1, and rows of almost no height give 0 instead of a huge
// quotient.
TEST (RollNoteShapes, ExpressionDragAndOffsetMaps)
{
    struct Case { float rowH, dy; double value; };
    const Case cases[] = {
        { 10.0f, 10.0f, 0.0 },      // downwards
        { 10.0f, -25.0f, 0.5 },
        { 10.0f, -50.0f, 1.0 },
        { 10.0f, -200.0f, 1.0 },    // clamped
        { 0.0005f, -50.0f, 0.0 },   // collapsed rows
        { 10.0f, nan, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (expressionDragToValue (c.rowH, c.dy), c.value) << c.rowH << " " << c.dy;

    EXPECT_FLOAT_EQ (expressionValueToOffset (10.0f, 1.0), -50.0f);
    EXPECT_FLOAT_EQ (expressionValueToOffset (10.0f, 0.0), 0.0f);
    // The two maps must be inverses, or a dragged point would not stay under the mouse; the
    // tolerance allows for the offset being a float.
    for (double x : { 0.0, 0.3, 1.0 })
        EXPECT_NEAR (expressionDragToValue (12.0f, expressionValueToOffset (12.0f, x)), x, 1e-6);
}

} // namespace
} // namespace tq
