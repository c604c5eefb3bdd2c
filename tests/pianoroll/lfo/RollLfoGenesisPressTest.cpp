// A press on a bracket creates an LFO whose depth follows the drag; the release keeps it or,
// released tiny, removes it. Also the right press's LFO menu and the segment-area press.

#include "RollLfoEditFixture.h"

namespace tq::test
{
namespace
{

// Each test paints a note first, because painting records the bracket in lfoGenesisSpans and a
// press has nothing to hit until then. The gesture then goes press, drag, release, and the result
// is read back from the cached note rather than from the roll's drawing.
class RollLfoGenesisPressTest : public RollLfoEditTest
{
protected:
    void TearDown() override
    {
        // The defaults sit behind a function that returns a reference, so they outlive the test. A
        // speed stored by one test would otherwise change the cycle count a new segment gets in
        // the next.
        lfoPreviewDefaults() = {};
        RollLfoEditTest::TearDown();
    }

    // A focused note of `len` beats whose curve is given; its bracket drawn by the LFO phase.
    int bracketNote (double len, PitchPointList points)
    {
        auto n = makeNote (64, 2.0, len);
        n.PP = std::move (points);
        const int id = add (n);
        roll->focusedNoteId = id;
        paintLfo();
        return id;
    }

    static PitchPoint at (double t, double p = 0.0)
    {
        PitchPoint q;
        q.t = t;
        q.p = p;
        return q;
    }

    juce::Point<float> bracketCentre() const
    {
        // The ASSERT macros need a function returning void, so this one only expects a single span
        // and falls back to the origin instead of indexing an empty list.
        EXPECT_EQ (roll->lfoGenesisSpans.size(), 1u);
        return roll->lfoGenesisSpans.empty() ? juce::Point<float>() : roll->lfoGenesisSpans[0].area.getCentre();
    }
};

TEST_F (RollLfoGenesisPressTest, BracketBuildsTheSegmentAndItsCurve)
{
    const int id = bracketNote (2.0, { at (0.0), at (1.0, 0.5) });
    const int undo = undoDepth();
    const auto c = bracketCentre();
    press (c);
    const auto n = cached (id);
    ASSERT_EQ (n.LFO.size(), 1u);
    const auto& s = n.LFO[0];
    EXPECT_DOUBLE_EQ (s.t0, 0.0);
    EXPECT_DOUBLE_EQ (s.t1, 1.0);
    EXPECT_DOUBLE_EQ (s.p1, 0.5);
    EXPECT_EQ (s.ai0, 0);
    EXPECT_EQ (s.ai1, 1);
    EXPECT_DOUBLE_EQ (s.cy, 8.0) << "4 cycles per beat over two beats";
    EXPECT_DOUBLE_EQ (s.dp, 0.001);
    EXPECT_EQ (s.DP.size(), 2u);
    EXPECT_EQ (s.EP.size(), 2u);
    EXPECT_EQ (s.SP.size(), makeDefaultSineShape().size());
    EXPECT_FALSE (s.GP.empty()) << "rendered by the expansion";
    EXPECT_EQ (roll->lfoEdit.newDepth.noteId, id);
    EXPECT_EQ (roll->editMode, 2);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { id });
    // The press alone adds the undo step. The same count is expected after the drag and release,
    // so the whole gesture stays one step.
    EXPECT_EQ (undoDepth(), undo + 1);

    // 2.1 semitones up: the magnet makes it 2; the release keeps it as the active segment
    const juce::Point<float> up { c.x, c.y - 2.1f * roll->getRowHeight() };
    dragTo (up);
    EXPECT_DOUBLE_EQ (segment (id).dp, 2.0);
    // Only the last 0.1 semitone is pulled in: 2.1 snapped to 2.0, while 2.2 stays as dragged. The
    // tolerance covers the float pixel arithmetic.
    dragTo ({ c.x, c.y - 2.2f * roll->getRowHeight() });
    EXPECT_NEAR (segment (id).dp, 2.2, 1e-4);
    releaseAt (up);
    EXPECT_EQ (roll->hits.activeLfoSegment, (RollHit { id, 0 }));
    EXPECT_EQ (roll->lfoEdit.newDepth.noteId, -1);
    EXPECT_EQ (roll->editMode, 0);
    EXPECT_EQ (undoDepth(), undo + 1);
}

TEST_F (RollLfoGenesisPressTest, TinyReleaseRemovesTheNewSegment)
{
    const int id = bracketNote (2.0, { at (0.0), at (1.0) });
    const auto c = bracketCentre();
    press (c);
    ASSERT_EQ (cached (id).LFO.size(), 1u);
    // No drag precedes this release, and 3 px of travel is too little depth for the segment to
    // survive.
    releaseAt ({ c.x, c.y - 3.0f });
    EXPECT_TRUE (cached (id).LFO.empty());
    EXPECT_EQ (roll->hits.activeLfoSegment, kNoHit);
}

TEST_F (RollLfoGenesisPressTest, SinglePointGetsAStartPointFirst)
{
    const int id = bracketNote (2.0, { at (0.5, 1.0) });
    const auto c = bracketCentre();
    ASSERT_EQ (roll->lfoGenesisSpans.size(), 1u);
    // The span has no second point index, as the curve holds one point. The press puts a point at
    // 0.0 in front, so the segment runs from 0.0 to the given point at 0.5.
    EXPECT_EQ (roll->lfoGenesisSpans[0].last, -1);
    press (c);
    const auto n = cached (id);
    ASSERT_EQ (n.PP.size(), 2u);
    EXPECT_DOUBLE_EQ (n.PP[0].t, 0.0);
    ASSERT_EQ (n.LFO.size(), 1u);
    EXPECT_DOUBLE_EQ (n.LFO[0].t0, 0.0);
    EXPECT_DOUBLE_EQ (n.LFO[0].t1, 0.5);
}

TEST_F (RollLfoGenesisPressTest, CyclesFollowTheStoredSpeedWithAMinimumOfOne)
{
    struct Case
    {
        double len;
        bool defaults;
        double expected;
    };
    // At the built-in 4 cycles per beat, 2 beats give 8, and 0.1 beats give 0.4, which is raised
    // to 1. The stored speed of 1.5 per beat gives 3 over 2 beats.
    const Case cases[] = { { 2.0, false, 8.0 }, { 0.1, false, 1.0 }, { 2.0, true, 3.0 } };
    for (const auto& c : cases)
    {
        seq.clear();
        roll->refreshNoteCache();
        roll->hits.activeLfoSegment = kNoHit;
        // A bracket needs at least 14 px. The 0.1-beat note would be 8 px wide at 80 px per beat,
        // but is 40 px at 400.
        setPixelsPerBeat (c.len < 1.0 ? 400.0f : 80.0f);
        lfoPreviewDefaults() = {};
        if (c.defaults)
        {
            NoteLfo stored;
            stored.t0 = 0.0, stored.t1 = 1.0, stored.cy = 3.0;  // 1.5 cycles per beat on a 2-beat note
            stored.perp = true;
            setLfoPreviewGlobals (stored, 2.0);
        }
        const int id = bracketNote (c.len, { at (0.0), at (1.0) });
        if (roll->lfoGenesisSpans.size() != 1)
        {
            ADD_FAILURE() << "no bracket for " << c.len;
            continue;
        }
        press (bracketCentre());
        // 40 px upwards gives enough depth for the release to keep the segment, whose cycles are
        // read afterwards.
        dragTo ({ from.x, from.y - 40.0f });
        releaseAt ({ from.x, from.y - 40.0f });
        const auto n = cached (id);
        ASSERT_EQ (n.LFO.size(), 1u) << c.len;
        EXPECT_DOUBLE_EQ (n.LFO[0].cy, c.expected) << c.len;
        EXPECT_EQ (n.LFO[0].perp, c.defaults);
    }
}

TEST_F (RollLfoGenesisPressTest, BracketHitMarginIsFourPixels)
{
    struct Case
    {
        float dx, dy;
        bool hits;
    };
    // The bracket's area is 8 px high, so its edge is 4 px from the centre and the margin adds 4
    // more. An offset of 7 is inside that reach of 8, and 9 is outside.
    const Case cases[] = { { 0, -7, true }, { 0, 7, true }, { 0, -9, false }, { 0, 9, false } };
    for (const auto& c : cases)
    {
        seq.clear();
        roll->hits.activeLfoSegment = kNoHit;
        roll->lfoEdit = {};
        const int id = bracketNote (2.0, { at (0.0), at (1.0) });
        const auto centre = bracketCentre();
        roll->pressLfoBracketsAndHandles (RollPressTest::pointer ({ centre.x + c.dx, centre.y + c.dy }));
        // Checked before the release, which may remove a segment that has hardly any depth.
        EXPECT_EQ (cached (id).LFO.size(), c.hits ? 1u : 0u) << c.dy;
        roll->releaseAt (RollPressTest::pointer ({ centre.x, centre.y }));
    }
    // beyond the ends: 3 px in, 5 px out
    seq.clear();
    roll->lfoEdit = {};
    const int id = bracketNote (2.0, { at (0.0), at (1.0) });
    const auto area = roll->lfoGenesisSpans.at (0).area;
    // The miss comes first because it leaves the note without an LFO, so the same note and area
    // can serve for the hit.
    roll->pressLfoBracketsAndHandles (RollPressTest::pointer ({ area.getRight() + 5.0f, area.getCentreY() }));
    EXPECT_TRUE (cached (id).LFO.empty());
    roll->pressLfoBracketsAndHandles (RollPressTest::pointer ({ area.getRight() + 3.0f, area.getCentreY() }));
    EXPECT_EQ (cached (id).LFO.size(), 1u);
}

TEST_F (RollLfoGenesisPressTest, RightPressOnASegmentOpensItsMenu)
{
    const int id = addLfoNote();
    const auto n = cached (id);
    const float x = roll->beatToX (n.start + n.len * 0.5);
    const float y = roll->placeNote (n).centreY;
    EXPECT_FALSE (roll->pressLfoSegmentMenu (RollPressTest::pointer ({ x, y }, kLeft)));
    EXPECT_TRUE (roll->pressLfoSegmentMenu (RollPressTest::pointer ({ x, y }, kRight)));
    // Stops the test here if no menu was recorded, since back() on an empty list is undefined.
    ASSERT_FALSE (menus.menus.empty());
    std::vector<juce::String> texts;
    int deleteId = 0;
    for (const auto& item : menus.menus.back())
        if (item.text.isNotEmpty())
        {
            texts.push_back (item.text);
            // The id is looked up by its text, so the test does not depend on how the menu numbers
            // its items.
            if (item.text == "Delete LFO")
                deleteId = item.id;
        }
    EXPECT_EQ (texts, (std::vector<juce::String> { "Edit LFO", "Bake LFO to Points", "Delete LFO" }));
    // the answer runs through the region-menu handler
    menus.answerMenu (deleteId);
    EXPECT_TRUE (cached (id).LFO.empty());
}

TEST_F (RollLfoGenesisPressTest, SegmentAreaPressArmsTheSegmentDrag)
{
    const int id = addLfoNote();
    roll->focusedNoteId = id;
    const auto n = cached (id);
    const float x = roll->beatToX (n.start + n.len * 0.4);
    // The height is read from the segment's own curve at this x, which puts the point on the band
    // at whatever zoom or row height is in use.
    const auto hit = roll->hitTestLfoSegmentArea (x, roll->getLfoCurveY (n, 0, x));
    ASSERT_EQ (hit, (RollHit { id, 0 }));
    EXPECT_TRUE (roll->pressLfoSegmentArea (RollPressTest::pointer ({ x, roll->getLfoCurveY (n, 0, x) })));
    EXPECT_EQ (roll->hits.hoveredLfoSegment, (RollHit { id, 0 }));
    EXPECT_EQ (roll->lfoEdit.segmentDrag.scaleState, 0);
    EXPECT_EQ (roll->editMode, 2);
}

} // namespace
} // namespace tq::test
