// LFO segments on notes: band tops, band curves, depth handles, highlighting and the LFO hit
// tests, in two zooms and with the rows folded.

#include "pianoroll/core/RollHitTestFixture.h"

#include "model/CurveEval.h"

#include <cmath>

namespace tq::test
{
namespace
{

class RollLfoHitTest : public RollHitTest
{
protected:
    // A flat note with one LFO segment over its middle half: depth 2, a triangle shape and a
    // rendered curve peaking one semitone up.
    int addLfoNote (double start = 1.0, bool ghost = false)
    {
        auto n = curve (60, start, 2.0, { pp (0, 0), pp (0.25, 0), pp (0.75, 0), pp (1, 0) });
        n.ghosted = ghost;
        NoteLfo seg;
        seg.t0 = 0.25, seg.t1 = 0.75, seg.dp = 2.0;
        seg.DP = { cc (0, 0), cc (0.5, 1), cc (1, 0) };
        seg.GP = { cc (0.25, 0), cc (0.5, 1), cc (0.75, 0) };
        n.LFO.push_back (seg);
        return add (n);
    }

    // Pixels per beat brought to exactly this value.
    void setPixelsPerBeat (float ppb)
    {
        roll->zoomX = ppb * static_cast<float> (roll->timelineBeats) / static_cast<float> (roll->getWidth() - roll->keyboardWidth);
    }
};

TEST_P (RollLfoHitTest, CurveBoundsAndBandTop)
{
    const int id = addLfoNote();
    const auto note = cached (id);
    const auto p = place (id);
    float x = 0.0f, y = 0.0f;
    double time = 0.0;
    ASSERT_TRUE (roll->getLfoSegmentCurveBounds (note, 0, x, y, time));
    EXPECT_DOUBLE_EQ (time, 0.5);
    EXPECT_FLOAT_EQ (x, p.x + p.w * 0.5f);
    EXPECT_FLOAT_EQ (y, roll->curveYAt (p, 1.0) - 18.0f);

    float left = 0.0f, right = 0.0f, top = 0.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (note, 0, left, right, top));
    EXPECT_FLOAT_EQ (left, p.x + p.w * 0.25f);
    EXPECT_FLOAT_EQ (right, p.x + p.w * 0.75f);
    EXPECT_FLOAT_EQ (top, y - p.rowH * roll->noteWidthFactor * 0.5f);
    roll->noteDraw.lfoBandTop[RollNoteDrawState::lfoBandKey (id, 0)] = 123.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (note, 0, left, right, top));
    EXPECT_FLOAT_EQ (top, 123.0f);
}

TEST_P (RollLfoHitTest, BandCurveIsLiftedUnderTheBandTop)
{
    const int id = addLfoNote();
    const auto note = cached (id);
    const auto p = place (id);
    float left = 0.0f, right = 0.0f, top = 0.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (note, 0, left, right, top));
    const float mid = (left + right) * 0.5f;
    // The band peaks at the shape's middle: depth 2 above the flat pitch, lifted so that its
    // top is the band top when that lies above the peak.
    const float peak = roll->curveYAt (p, 2.0);
    const float lift = std::min (top - peak, 0.0f);
    EXPECT_NEAR (roll->getLfoCurveY (note, 0, mid), peak + lift, 0.01f);
    EXPECT_NEAR (roll->getLfoCurveY (note, 0, left - 50.0f), roll->curveYAt (p, 0.0) + lift, 0.01f) << "clamped to the start";

    // A recorded band top far below pulls nothing down; one far above lifts the whole band.
    roll->noteDraw.lfoBandTop[RollNoteDrawState::lfoBandKey (id, 0)] = peak + 500.0f;
    EXPECT_NEAR (roll->getLfoCurveY (note, 0, mid), peak, 0.01f);
    roll->noteDraw.lfoBandTop[RollNoteDrawState::lfoBandKey (id, 0)] = peak - 40.0f;
    EXPECT_NEAR (roll->getLfoCurveY (note, 0, mid), peak - 40.0f, 0.01f);

    float sx = 0.0f, sy = 0.0f;
    ASSERT_TRUE (roll->getLfoShapePointScreenPos (note, 0, 1, sx, sy));
    EXPECT_NEAR (sx, mid, 0.01f);
    EXPECT_NEAR (sy, peak - 40.0f, 0.01f);
    EXPECT_FALSE (roll->getLfoShapePointScreenPos (note, 0, 3, sx, sy));
}

TEST_P (RollLfoHitTest, UnknownSegmentsAndEmptyCurvesNeverFail)
{
    const int id = addLfoNote();
    auto note = cached (id);
    float a = 0.0f, b = 0.0f, c = 0.0f;
    double t = 0.0;
    for (const int seg : { -1, 1, 7 })
    {
        EXPECT_FALSE (roll->getLfoSegmentCurveBounds (note, seg, a, b, t));
        EXPECT_FALSE (roll->getLfoSegmentXRange (note, seg, a, b, c));
        EXPECT_EQ (roll->getLfoCurveY (note, seg, 300.0f), 0.0f);
        EXPECT_FALSE (roll->getLfoDepthHandlePos (note, seg, a, b, c));
        EXPECT_FALSE (roll->isLfoSegmentHighlighted (note, seg));
    }
    note.LFO[0].GP.clear();
    EXPECT_FALSE (roll->getLfoSegmentXRange (note, 0, a, b, c));
    // Without shape points the curve is the band top.
    note = cached (id);
    note.LFO[0].DP.clear();
    ASSERT_TRUE (roll->getLfoSegmentXRange (note, 0, a, b, c));
    EXPECT_EQ (roll->getLfoCurveY (note, 0, (a + b) * 0.5f), c);
}

TEST_P (RollLfoHitTest, DepthHandleStemAndTheShapeStrip)
{
    const int id = addLfoNote();
    const auto note = cached (id);
    float x = 0.0f, top = 0.0f, bottom = 0.0f, left = 0.0f, right = 0.0f, band = 0.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (note, 0, left, right, band));
    ASSERT_TRUE (roll->getLfoDepthHandlePos (note, 0, x, top, bottom));
    EXPECT_FLOAT_EQ (x, (left + right) / 2.0f);
    EXPECT_FLOAT_EQ (bottom, roll->getLfoCurveY (note, 0, x));
    EXPECT_FLOAT_EQ (top, bottom - 30.0f);

    // A strip whose bottom lies below the stem's top pushes the top down, the stem keeps 26 px.
    roll->hits.lfoShapeStripBounds = { x - 40.0f, bottom - 60.0f, 80.0f, 50.0f };  // bottom - 10
    ASSERT_TRUE (roll->getLfoDepthHandlePos (note, 0, x, top, bottom));
    const float curve = roll->getLfoCurveY (note, 0, x);
    EXPECT_FLOAT_EQ (top, curve - 8.0f);
    EXPECT_FLOAT_EQ (bottom, top + 26.0f);

    // Scrolled off to the left: no stem.
    roll->viewStartBeat = 100.0f;
    EXPECT_FALSE (roll->getLfoDepthHandlePos (cached (id), 0, x, top, bottom));
}

TEST_P (RollLfoHitTest, HighlightFollowsActiveHoverAndSelectedSegments)
{
    const int id = addLfoNote();
    auto note = cached (id);
    EXPECT_FALSE (roll->isLfoSegmentHighlighted (note, 0));
    roll->hits.hoveredLfoSegment = { id, 0 };
    EXPECT_TRUE (roll->isLfoSegmentHighlighted (note, 0));
    roll->hits.hoveredLfoSegment = kNoHit;

    // Segment 0.25..0.75 lies over pitch segment 1 (0.25..0.75) only.
    struct Case { int ai0, ai1, selectedSegment; bool expected; };
    const Case cases[] = {
        { -1, -1, 1, true }, { -1, -1, 0, false }, { -1, -1, 2, false },
        { 0, 2, 0, true }, { 0, 2, 1, true }, { 0, 2, 2, false },  // anchored span [0, 2)
    };
    for (const auto& c : cases)
    {
        note.LFO[0].ai0 = c.ai0;
        note.LFO[0].ai1 = c.ai1;
        roll->selectedSegments = { { id, c.selectedSegment } };
        EXPECT_EQ (roll->isLfoSegmentHighlighted (note, 0), c.expected) << c.ai0 << ".." << c.ai1 << " segment " << c.selectedSegment;
    }
    roll->selectedSegments = { { id + 1, 1 } };
    EXPECT_FALSE (roll->isLfoSegmentHighlighted (note, 0));
}

TEST_P (RollLfoHitTest, AreaCurveStemAndBandHits)
{
    const int id = addLfoNote();
    const auto note = cached (id);
    const auto p = place (id);
    float left = 0.0f, right = 0.0f, band = 0.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (note, 0, left, right, band));
    const float mid = (left + right) * 0.5f;
    const float c = roll->getLfoCurveY (note, 0, mid);
    // The band is mirrored about the sounding curve (here the rendered LFO, one semitone up).
    const float g = roll->curveYAt (p, note.getPitchOffsetAtTime (roll->xToBeat (mid)));
    const float mirrored = 2.0f * g - c;

    EXPECT_EQ (roll->hitTestLfoSegmentArea (mid, c - 5.9f), RollHit (id, 0));
    EXPECT_EQ (roll->hitTestLfoSegmentArea (mid, mirrored + 5.9f), RollHit (id, 0));
    EXPECT_EQ (roll->hitTestLfoSegmentArea (mid, c - 6.5f), kNoHit);
    EXPECT_EQ (roll->hitTestLfoSegmentArea (left - 1.0f, p.centreY), kNoHit);

    // The curve test needs the segment highlighted.
    EXPECT_EQ (roll->hitTestLfoCurve (mid, c + 6.5f), kNoHit);
    roll->hits.activeLfoSegment = { id, 0 };
    EXPECT_EQ (roll->hitTestLfoCurve (mid, c + 6.5f), RollHit (id, 0));
    EXPECT_EQ (roll->hitTestLfoCurve (mid, c + 7.5f), kNoHit);

    float sx = 0.0f, top = 0.0f, bottom = 0.0f;
    ASSERT_TRUE (roll->getLfoDepthHandlePos (note, 0, sx, top, bottom));
    EXPECT_EQ (roll->hitTestLfoDepthHandle (sx + 6.9f, top - 4.9f), RollHit (id, 0));
    EXPECT_EQ (roll->hitTestLfoDepthHandle (sx + 7.5f, top), kNoHit);
    // The recorded handle box, grown by 3, counts first.
    roll->hits.activeLfoHandleBounds = { 10.0f, 10.0f, 4.0f, 4.0f };
    EXPECT_EQ (roll->hitTestLfoDepthHandle (8.0f, 8.0f), RollHit (id, 0));
    roll->hits.activeLfoHandleBounds = {};
    EXPECT_EQ (roll->hitTestLfoDepthHandle (8.0f, 8.0f), kNoHit);
    // Another note's stem counts only while that note is focused or selected.
    roll->hits.activeLfoSegment = kNoHit;
    EXPECT_EQ (roll->hitTestLfoDepthHandle (sx, top), kNoHit);
    roll->selectedNoteIds.insert (id);
    EXPECT_EQ (roll->hitTestLfoDepthHandle (sx, top), RollHit (id, 0));

    // The plain band: centre (p0 + p1) / 2 = 0, one depth either side, 4 px of slack.
    const float y2 = roll->curveYAt (p, 2.0);
    EXPECT_EQ (roll->hitTestLfoSegment (mid, y2 - 3.9f), RollHit (id, 0));
    EXPECT_EQ (roll->hitTestLfoSegment (mid, y2 - 4.5f), kNoHit);
}

TEST_P (RollLfoHitTest, NoLfoHitsBelowEightPixelsPerBeat)
{
    const int id = addLfoNote (4.0);
    roll->hits.activeLfoSegment = { id, 0 };
    roll->focusedNoteId = id;
    for (const float ppb : { 8.0f, 7.9f })
    {
        setPixelsPerBeat (ppb);
        const auto note = cached (id);
        float left = 0.0f, right = 0.0f, band = 0.0f, sx = 0.0f, top = 0.0f, bottom = 0.0f;
        ASSERT_TRUE (roll->getLfoSegmentXRange (note, 0, left, right, band));
        ASSERT_TRUE (roll->getLfoDepthHandlePos (note, 0, sx, top, bottom));
        const float mid = (left + right) * 0.5f, c = roll->getLfoCurveY (note, 0, mid);
        const RollHit expected = ppb >= 8.0f ? RollHit (id, 0) : kNoHit;
        SCOPED_TRACE (ppb);
        EXPECT_EQ (roll->hitTestLfoSegmentArea (mid, c), expected);
        EXPECT_EQ (roll->hitTestLfoCurve (mid, c), expected);
        EXPECT_EQ (roll->hitTestLfoDepthHandle (sx, top), expected);
    }
}

INSTANTIATE_TEST_SUITE_P (Views, RollLfoHitTest, ::testing::ValuesIn (kHitViews), hitViewName);

} // namespace
} // namespace tq::test
