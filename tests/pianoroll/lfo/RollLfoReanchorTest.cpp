/*
 * Checks that LFO regions on pitch, expression and lane curves are moved onto nearby curve points
 * and rendered anew over their curve. One table of bounds and anchors drives both the pitch and
 * the expression test: each case stores a note with a region, reanchors it by note id and reads
 * the result from the roll's cache. Expected points come from expandLfoSegmentToPoints, which
 * works in semitones; for expression and lane values toUnit maps its output back to 0..1. The lane
 * test needs no roll and rebuilds a CCAutomationLane in place.
 */
#include "pianoroll/lfo/RollLfoGeneratorFixture.h"

#include "model/CurveEval.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"
#include "pianoroll/lfo/RollLfoUpkeep.h"

namespace tq::test
{
namespace
{

void expectSamePoints (const CCPointList& actual, const CCPointList& expected)
{
    // The size check must come first: the loop indexes both lists by the length of actual. A fatal
    // failure leaves only this helper, and the calling test runs on.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (actual[i].t, expected[i].t) << i;
        EXPECT_DOUBLE_EQ (actual[i].v, expected[i].v) << i;
        EXPECT_DOUBLE_EQ (actual[i].hix, expected[i].hix) << i;
        EXPECT_DOUBLE_EQ (actual[i].hiy, expected[i].hiy) << i;
        EXPECT_DOUBLE_EQ (actual[i].hox, expected[i].hox) << i;
        EXPECT_DOUBLE_EQ (actual[i].hoy, expected[i].hoy) << i;
    }
}

// Rendered points from semitones back to 0..1 over [start, start + length].
CCPointList toUnit (CCPointList points, double start, double length)
{
    for (auto& p : points)
    {
        // Undoes the mapping 12 * v - 6 that the tests use to build a record: 0.2 becomes -3.6
        // semitones, and (-3.6 + 6) / 12 gives 0.2 again. Only the value is clamped.
        p.t = start + length * p.t;
        p.v = std::clamp ((p.v + 6.0) / 12.0, 0.0, 1.0);
        // Handles are offsets from their point, so they are scaled without the shift by start or
        // by 6.
        p.hix *= length;
        p.hox *= length;
        p.hiy /= 12.0;
        p.hoy /= 12.0;
    }
    return points;
}

struct BoundsCase
{
    const char* name;
    double t0, t1;
    // Indices of the anchor points; -1 means no anchor, and an index past the four points, such as
    // 9, counts as none.
    int ai0, ai1;
    double expectT0, expectT1;
};

// Points at 0, 0.3, 0.7 and 1 of the note.
const BoundsCase boundsCases[] = {
    { "snaps within 0.05", 0.34, 0.66, -1, -1, 0.3, 0.7 },
    { "keeps bounds beyond 0.05", 0.36, 0.76, -1, -1, 0.36, 0.76 },
    { "one end snaps", 0.26, 0.6, -1, -1, 0.3, 0.6 },
    { "follows valid anchors", 0.1, 0.2, 1, 2, 0.3, 0.7 },
    { "stale anchor falls back to nearness", 0.32, 0.98, 1, 9, 0.3, 1.0 },
    { "crossed anchors keep bounds", 0.1, 0.2, 2, 1, 0.1, 0.2 },
    { "bounds snapping onto one point keep bounds", 0.31, 0.33, -1, -1, 0.31, 0.33 },
};

// A region of the case's bounds and anchors.
template <typename Region>
Region caseRegion (const BoundsCase& c)
{
    // Works for both NoteLfo and ExprLfo because they share these four field names; the wave shape
    // has a different name in each, so the caller sets it.
    Region r;
    r.t0 = c.t0;
    r.t1 = c.t1;
    r.ai0 = c.ai0;
    r.ai1 = c.ai1;
    return r;
}

class RollLfoReanchorTest : public RollLfoGeneratorTest
{
};

TEST_F (RollLfoReanchorTest, PitchRegionsFollowTheirPointsAndRenderOverThePitchCurve)
{
    const PitchPointList points { pitchPoint (0.0, 0.0), pitchPoint (0.3, 2.0), pitchPoint (0.7, -1.0), pitchPoint (1.0, 0.0) };
    for (const auto& c : boundsCases)
    {
        SCOPED_TRACE (c.name);
        auto note = curve (60, 0.0, 4.0, points);
        auto region = caseRegion<NoteLfo> (c);
        region.SP = wobbleShape();
        note.LFO = { region };
        const int id = add (note);

        roll->reanchorLfoSegments (id);

        const auto stored = cached (id).LFO.at (0);
        EXPECT_DOUBLE_EQ (stored.t0, c.expectT0);
        EXPECT_DOUBLE_EQ (stored.t1, c.expectT1);
        // The anchor indices are stored back unchanged, even the stale 9 and the crossed pair.
        EXPECT_EQ (stored.ai0, c.ai0);
        EXPECT_EQ (stored.ai1, c.ai1);
        // The end pitches are read from the curve at the new bounds, not the old ones.
        EXPECT_DOUBLE_EQ (stored.p0, evaluatePitchCurve (points, c.expectT0));
        EXPECT_DOUBLE_EQ (stored.p1, evaluatePitchCurve (points, c.expectT1));
        // The expected curve starts from the case's region and takes over the stored bounds and
        // pitches, so a render made before the bounds moved would differ.
        NoteLfo expected = region;
        expected.t0 = stored.t0;
        expected.t1 = stored.t1;
        expected.p0 = stored.p0;
        expected.p1 = stored.p1;
        const auto rendered = expandLfoSegmentToPoints (expected, pitchCurveBase (points));
        ASSERT_FALSE (rendered.empty());
        expectSamePoints (stored.GP, rendered);
        seq.removeNoteById (id);
    }
}

TEST_F (RollLfoReanchorTest, TheRegionUnderEditInTheGeneratorIsLeftAlone)
{
    NoteLfo edited, other;
    // Both ends lie 0.02 from a pitch point, 0.1 and 0.3, so this region would snap if it were not
    // under edit.
    edited.t0 = 0.12;
    edited.t1 = 0.28;
    other.t0 = 0.52;
    other.t1 = 0.98;
    edited.SP = other.SP = wobbleShape();
    auto note = curve (60, 0.0, 4.0, { pitchPoint (0.0, 0.0), pitchPoint (0.1, 1.0), pitchPoint (0.3, 1.0),
                                       pitchPoint (0.5, 0.0), pitchPoint (1.0, 0.0) });
    note.LFO = { edited, other };
    const int id = add (note);
    // Opens the generator on points 1 and 2; regionIndex 0 then marks the first region as the one
    // being edited.
    openOn (id, 1, 2);
    roll->lfoGen.regionIndex = 0;

    roll->reanchorLfoSegments (id);

    const auto stored = cached (id).LFO;
    EXPECT_DOUBLE_EQ (stored[0].t0, 0.12);
    EXPECT_DOUBLE_EQ (stored[0].t1, 0.28);
    EXPECT_TRUE (stored[0].GP.empty());
    // The second region of the same note is still handled: 0.52 goes to 0.5 and 0.98 to 1.0.
    EXPECT_DOUBLE_EQ (stored[1].t0, 0.5);
    EXPECT_DOUBLE_EQ (stored[1].t1, 1.0);
    EXPECT_FALSE (stored[1].GP.empty());
}

TEST_F (RollLfoReanchorTest, ExpressionRegionsRenderOverTheirCurveAndClampValues)
{
    const CCPointList list { { 0.0, 0.2 }, { 0.3, 0.9 }, { 0.7, 0.4 }, { 1.0, 0.5 } };
    for (int type = 0; type < 3; ++type)
        for (const auto& c : boundsCases)
        {
            SCOPED_TRACE (juce::String (c.name) + " type " + juce::String (type));
            auto note = makeNote (60, 0.0, 4.0);
            // The type selects which of the note's expression lists the region rides on, so each
            // pass fills just that list.
            note.expressionList (type) = list;
            auto region = caseRegion<ExprLfo> (c);
            region.type = type;
            region.dp = 24.0;  // swings far beyond 0..1
            region.ESP = wobbleShape();
            note.ExprLFO = { region };
            const int id = add (note);

            roll->reanchorExpressionLfoSegments (id);

            const auto stored = cached (id).ExprLFO.at (0);
            EXPECT_DOUBLE_EQ (stored.t0, c.expectT0);
            EXPECT_DOUBLE_EQ (stored.t1, c.expectT1);
            EXPECT_DOUBLE_EQ (stored.v0, evaluateExpressionCurve (list, c.expectT0));
            EXPECT_DOUBLE_EQ (stored.v1, evaluateExpressionCurve (list, c.expectT1));
            NoteLfo record;
            record.t0 = stored.t0;
            record.t1 = stored.t1;
            // Expression values of 0..1 become -6..6 semitones for the renderer: 0.9 gives 4.8.
            record.p0 = 12.0 * stored.v0 - 6.0;
            record.p1 = 12.0 * stored.v1 - 6.0;
            record.dp = region.dp;
            record.SP = region.ESP;
            // Expression times are already fractions of the note, hence start 0 and length 1.
            const auto expected = toUnit (expandLfoSegmentToPoints (record, expressionCurveBase (list)), 0.0, 1.0);
            ASSERT_FALSE (expected.empty());
            expectSamePoints (stored.EAP, expected);
            const auto [lo, hi] = std::minmax_element (stored.EAP.begin(), stored.EAP.end(),
                                                       [] (const CCPoint& a, const CCPoint& b) { return a.v < b.v; });
            EXPECT_GE (lo->v, 0.0);
            // Exact equality holds because clamping returns the limit itself; it also proves that
            // the depth of 24 really reached past the top.
            EXPECT_EQ (hi->v, 1.0);  // clamped
            seq.removeNoteById (id);
        }
}

TEST_F (RollLfoReanchorTest, ExpressionRegionOverAnEmptyCurveIsSkipped)
{
    auto note = makeNote (60, 0.0, 4.0);
    ExprLfo region;
    region.t0 = 0.2;
    region.t1 = 0.8;
    region.ESP = wobbleShape();
    note.ExprLFO = { region };
    const int id = add (note);
    // Emptied after the note is added; the assertion below confirms that the cached pressure curve
    // has no points left to render over.
    seq.setNotePressurePoints (id, {});
    roll->refreshNoteCache();
    ASSERT_TRUE (cached (id).PressP.empty());

    roll->reanchorExpressionLfoSegments (id);

    const auto stored = cached (id).ExprLFO.at (0);
    EXPECT_DOUBLE_EQ (stored.t0, 0.2);
    EXPECT_TRUE (stored.EAP.empty());
}

TEST (RollLaneLfoRebuild, RendersOnlyRenderedRegionsLongerThanAThousandthOfABeat)
{
    CCAutomationLane lane;
    lane.points = { { 0.0, 0.1 }, { 4.0, 0.8 }, { 8.0, 0.3 } };
    const auto region = [] (double t0, double t1, bool rendered)
    {
        CCLaneLfo r;
        r.t0 = t0;
        r.t1 = t1;
        r.v0 = 0.4;
        r.v1 = 0.6;
        r.dp = 30.0;
        r.CSP = wobbleShape();
        // A single point marks the region as rendered before; an empty list marks it as never
        // rendered.
        if (rendered)
            r.CGP = { { t0, 0.5 } };
        return r;
    };
    // The second region is 0.0005 beat long, under the limit of 0.001; the third has the first
    // one's bounds but no rendered points.
    lane.lfos = { region (2.0, 6.0, true), region (1.0, 1.0005, true), region (2.0, 6.0, false) };

    rebuildLaneLfoCurves (lane);

    NoteLfo record;
    record.p0 = 12.0 * 0.4 - 6.0;
    record.p1 = 12.0 * 0.6 - 6.0;
    record.dp = 30.0;
    record.SP = wobbleShape();
    // Lane times are in beats, so the record's unit span is stretched over 2 to 6: a rendered t of
    // 0.25 lands on beat 3.
    const auto expected = toUnit (expandLfoSegmentToPoints (record, laneCurveBase (lane.points, 2.0, 6.0)), 2.0, 4.0);
    // More than two points, so a match shows that the single point put in beforehand was replaced.
    ASSERT_GT (expected.size(), 2u);
    expectSamePoints (lane.lfos[0].CGP, expected);
    EXPECT_GE (lane.lfos[0].CGP.front().t, 2.0);
    EXPECT_LE (lane.lfos[0].CGP.back().t, 6.0);
    for (const auto& p : lane.lfos[0].CGP)
        EXPECT_TRUE (p.v >= 0.0 && p.v <= 1.0);
    ASSERT_EQ (lane.lfos[1].CGP.size(), 1u);  // too short: as it was
    EXPECT_TRUE (lane.lfos[2].CGP.empty());     // never rendered: as it was
}

TEST_F (RollLfoReanchorTest, TheKeyboardHookReanchors)
{
    auto note = curve (60, 0.0, 4.0, { pitchPoint (0.0, 0.0), pitchPoint (0.5, 1.0), pitchPoint (1.0, 0.0) });
    NoteLfo region;
    region.t0 = 0.48;
    region.t1 = 0.97;
    region.SP = wobbleShape();
    note.LFO = { region };
    const int id = add (note);
    // Installed by the roll, not by this test; it must run the same reanchoring as the direct
    // call, here 0.48 to 0.5.
    ASSERT_TRUE (roll->inputHooks.reanchorLfoSegments);

    roll->inputHooks.reanchorLfoSegments (id);

    EXPECT_DOUBLE_EQ (cached (id).LFO[0].t0, 0.5);
    EXPECT_FALSE (cached (id).LFO[0].GP.empty());
}

} // namespace
} // namespace tq::test
