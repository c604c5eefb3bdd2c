// The pitch trace with a fake extractor: the start over the layer, previews along the line,
// "Scan changed" when the analysis is replaced, the merge into one note, smoothing, and the
// groove-aware quantize.

#include "pianoroll/input/drag/RollDragFixture.h"

#include "model/CurveEval.h"

namespace tq::test
{
namespace
{

// A layer from beat 0 to 8 with 800 frames; its preview is whatever the test puts there.
class FakeExtractor : public RollTraceExtractor
{
public:
    // Tests replace the object behind this pointer to stand for a new analysis, so what matters is
    // its address and not the int inside.
    std::shared_ptr<const void> currentSnapshot() const override { return snapshot; }
    // Ignores the snapshot and spreads 800 frames over 8 beats, so beat b is frame 100 * b and
    // beats past 8 lie off the layer.
    RollTraceTiming timing (const void*) const override { return { 0.0, 8.0, 800 }; }
    std::vector<RollTracedNote> preview (const void* snap, const StrokePoints& points, double tolerance) override
    {
        ++calls;
        // The last arguments are kept so a test can check after the drag which frame positions and
        // tolerance the tool passed.
        lastPoints = points;
        lastTolerance = tolerance;
        // Runs on every preview: a call still carrying the old pointer after a test has swapped
        // the snapshot fails here.
        EXPECT_EQ (snap, snapshot.get());
        return proposals;
    }
    NoteData toNoteData (const RollTracedNote& merged) const override
    {
        // The shared conversion does the real work; the fake adds a colour only below confidence
        // 0.1, so a test sees from the colour which confidence reached it.
        auto note = tracedNoteToNoteData (merged);
        if (merged.confidence < 0.1)
        {
            note.customCol = true;
            note.colA = note.colB = 0xFFF59E0B;
        }
        return note;
    }

    // The fake owns the snapshot, and the tool receives it as a shared pointer to void.
    std::shared_ptr<const void> snapshot = std::make_shared<int> (1);
    std::vector<RollTracedNote> proposals;
    StrokePoints lastPoints;
    double lastTolerance = 0.0;
    int calls = 0;
};

// Puts the roll in trace mode with the brush and the fake extractor, so a plain press over the
// layer starts a trace.
class RollTraceToolTest : public RollDragTest
{
protected:
    void SetUp() override
    {
        RollDragTest::SetUp();
        roll->traceTool.setExtractor (&extractor);
        roll->traceTool.traceMode = true;
        roll->setTool (kToolBrush);
        // Both adjustments start at zero so that the merge tests see the proposed points and times
        // unchanged; the smoothing and quantize tests set their own values.
        roll->releaseState.traceSmoothing = 0.0f;
        roll->releaseState.traceQuantize = 0.0f;
    }

    // The extractor is a member of this derived fixture and is destroyed before the base's
    // members, so its address is taken out of the tool while both still exist.
    void TearDown() override
    {
        roll->traceTool.setExtractor (nullptr);
        RollDragTest::TearDown();
    }

    // Gives the middle of the pitch's row: the fraction of the pitch is cut off, then half a row
    // height is added, so rounding at a row edge cannot change the row.
    juce::Point<float> at (double beat, double pitch) const
    {
        return { roll->beatToX (beat), roll->noteNumberToY (static_cast<int> (pitch)) + roll->getRowHeight() * 0.5f };
    }

    void releaseAt (juce::Point<float> where)
    {
        RollPointer p;
        p.position = where;
        p.pressPosition = from;
        p.largestDistance = largest;
        roll->releaseAt (p);
    }

    // Each point is a time from 0 to 1 within the note and an offset in semitones from its pitch.
    // The default confidence of 1.0 stays clear of the fake's colour limit.
    static RollTracedNote proposal (int pitch, double start, double length, std::vector<std::pair<double, double>> points,
                                    double confidence = 1.0)
    {
        RollTracedNote n;
        n.pitch = pitch;
        n.start = start;
        n.length = length;
        n.points = std::move (points);
        n.confidence = confidence;
        return n;
    }

    // Leaves the button down: the eighth move lands exactly on the end position, and the caller
    // must release. Tests use the gap to look at the running trace.
    void trace (double from, double to, double pitch)
    {
        press (at (from, pitch));
        for (int i = 1; i <= 8; ++i)
            dragTo (at (from + (to - from) * i / 8.0, pitch));
    }

    FakeExtractor extractor;
};

TEST_F (RollTraceToolTest, TraceMergesTheProposalsIntoOneNote)
{
    // The later note comes first in the list, so the result also shows that the merge goes by
    // start time and not by list order.
    extractor.proposals = { proposal (62, 2.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.5 } }, 0.05),
                            proposal (60, 1.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }) };
    const int depth = undoDepth();
    trace (1.0, 3.0, 60);
    EXPECT_TRUE (roll->traceTool.active);
    EXPECT_FALSE (roll->brushTool.strokeActive);
    EXPECT_GT (extractor.calls, 0);
    EXPECT_EQ (extractor.lastTolerance, 1.5);
    // frame positions: 100 frames a beat
    EXPECT_NEAR (extractor.lastPoints.front().beat, 100.0, 1.0);
    // Beat 3.0 times 100 frames a beat is 300; one frame of tolerance is a hundredth of a beat.
    EXPECT_NEAR (extractor.lastPoints.back().beat, 300.0, 1.0);
    releaseAt (at (3.0, 60));

    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);
    const auto n = roll->noteCache.front();
    EXPECT_EQ (n.nn, 60);
    EXPECT_DOUBLE_EQ (n.start, 1.0);
    // The merged note runs from the first start, 1.0, to the last end, 2.0 + 1.0 = 3.0.
    EXPECT_DOUBLE_EQ (n.len, 2.0);
    EXPECT_FALSE (n.customCol);  // the first note's confidence counts
    // A quarter of the two beats is beat 1.5, inside the first proposal, which is flat at pitch
    // 60.
    EXPECT_NEAR (evaluatePitchCurve (n.PP, 0.25), 0.0, 1e-9);
    // The second proposal ends at 62 + 0.5 = 62.5, which is 2.5 semitones above the merged pitch
    // 60.
    EXPECT_NEAR (n.PP.back().p, 2.5, 1e-9);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { n.id });
    EXPECT_EQ (undoDepth(), depth + 1);
    EXPECT_FALSE (roll->traceTool.active);
    EXPECT_EQ (roll->traceTool.pinned, nullptr);
}

TEST_F (RollTraceToolTest, LowConfidenceGivesAmber)
{
    // Confidence 0.05 is under the fake's limit of 0.1, and as the only proposal it decides the
    // merged note's colour.
    extractor.proposals = { proposal (60, 1.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }, 0.05) };
    trace (1.0, 2.0, 60);
    releaseAt (at (2.0, 60));
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);
    EXPECT_TRUE (roll->noteCache[0].customCol);
    EXPECT_EQ (roll->noteCache[0].colA, 0xFFF59E0Bu);
}

TEST_F (RollTraceToolTest, ReplacedScanAbandonsTheTrace)
{
    extractor.proposals = { proposal (60, 1.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }) };
    const int depth = undoDepth();
    press (at (1.0, 60));
    dragTo (at (1.5, 60));
    // The new object is made while the old one is still held, so the two addresses are sure to
    // differ.
    extractor.snapshot = std::make_shared<int> (2);
    dragTo (at (2.0, 60));
    EXPECT_FALSE (roll->traceTool.active);
    EXPECT_EQ (roll->canvas.bannerTitle, "Scan changed");
    EXPECT_EQ (roll->canvas.bannerText, "Trace again over the new scan");
    // The button is still down after the trace was given up; this release must neither insert a
    // note nor add an undo step.
    releaseAt (at (2.0, 60));
    roll->refreshNoteCache();
    EXPECT_TRUE (roll->noteCache.empty());
    EXPECT_EQ (undoDepth(), depth);
}

// The fake's proposal list is empty by default, so a complete drag ends with nothing to merge.
TEST_F (RollTraceToolTest, NothingProposedInsertsNothing)
{
    const int depth = undoDepth();
    trace (1.0, 2.0, 60);
    releaseAt (at (2.0, 60));
    roll->refreshNoteCache();
    EXPECT_TRUE (roll->noteCache.empty());
    EXPECT_EQ (undoDepth(), depth);
}

TEST_F (RollTraceToolTest, StartsOnlyInTraceModeOverTheLayerWithoutCtrl)
{
    roll->traceTool.traceMode = false;
    press (at (1.0, 60));
    EXPECT_FALSE (roll->traceTool.active);
    EXPECT_TRUE (roll->brushTool.strokeActive);
    releaseAt (at (1.0, 60));
    roll->traceTool.traceMode = true;
    press (at (9.0, 60));  // past the layer's end
    EXPECT_FALSE (roll->traceTool.active);
    releaseAt (at (9.0, 60));
    // other tools start it through the empty-grid path's hook
    EXPECT_FALSE (roll->commandHooks.spectrogramTracePress (at (1.0, 60), juce::ModifierKeys (kLeft | kCtrl)));
    EXPECT_TRUE (roll->commandHooks.spectrogramTracePress (at (1.0, 60), juce::ModifierKeys (kLeft)));
    EXPECT_TRUE (roll->traceTool.active);
    // The hook was called directly and no release follows, so the trace has to be ended by hand.
    roll->traceTool.endTrace();
}

TEST_F (RollTraceToolTest, SmoothingDropsPointsNearTheLine)
{
    // The point 0.1 at 0.25 stays because the straight line from 0.0 to 1.0 would pass 0.5 there.
    extractor.proposals = { proposal (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.25, 0.1 }, { 0.5, 1.0 }, { 0.75, 0.5 }, { 1.0, 0.0 } }) };
    roll->releaseState.traceSmoothing = 0.09f;
    trace (1.0, 3.0, 60);
    releaseAt (at (3.0, 60));
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);
    const auto& pp = roll->noteCache[0].PP;
    // 0.5 at 0.75 lies on the line from the kept 1.0 to the last point: dropped
    ASSERT_EQ (pp.size(), 4u);
    EXPECT_NEAR (pp[1].p, 0.1, 1e-9);
    EXPECT_NEAR (pp[2].p, 1.0, 1e-9);
    EXPECT_EQ (pp[3].t, 1.0);
}

TEST_F (RollTraceToolTest, QuantizeDrawsTowardsTheGrooveGrid)
{
    struct Case
    {
        bool snapping, groove;
        double start, length;
    };
    // a note from 1.1 to 2.1 on a quarter grid, drawn 22 % of the way
    const Case cases[] = {
        { false, false, 1.1, 1.0 },
        { true, false, 1.1 + (1.0 - 1.1) * 0.22, 1.0 },
    };
    // With snapping, 1.1 moves 22 % of the way to the line at 1.0, which gives 1.078. The length
    // stays 1.0, so the end moves along.
    for (const auto& c : cases)
    {
        // Removes the note of the previous pass, since the size check below expects just one.
        seq.setNotes ({});
        roll->refreshNoteCache();
        roll->timeSnapping = c.snapping;
        roll->grooveSettings.enabled = c.groove;
        roll->releaseState.traceQuantize = 0.22f;
        extractor.proposals = { proposal (60, 1.1, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }) };
        trace (1.1, 2.1, 60);
        releaseAt (at (2.1, 60));
        roll->refreshNoteCache();
        ASSERT_EQ (roll->noteCache.size(), 1u);
        EXPECT_NEAR (roll->noteCache[0].start, c.start, 1e-9) << c.snapping;
        EXPECT_NEAR (roll->noteCache[0].len, c.length, 1e-9) << c.snapping;
    }

    // with a swing groove the grid lines move: the start is drawn towards the grooved line
    seq.setNotes ({});
    roll->refreshNoteCache();
    roll->timeSnapping = true;
    auto& g = roll->grooveSettings;
    g.enabled = true;
    g.division = 2;
    g.swing = 0.5f;
    g.amount = 1.0f;
    ASSERT_TRUE (g.isActive());
    // The expected grid line is found by taking 1.6 back to straight time, snapping it there and
    // mapping the result into the groove again.
    const double line = GrooveSettings::toGrooved (roll->snapBeatToGrid (GrooveSettings::toStraight (1.6, g)), g);
    extractor.proposals = { proposal (60, 1.6, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }) };
    trace (1.6, 2.6, 60);
    releaseAt (at (2.6, 60));
    roll->refreshNoteCache();
    ASSERT_EQ (roll->noteCache.size(), 1u);
    // The quantize strength is still the 0.22 set in the loop above.
    EXPECT_NEAR (roll->noteCache[0].start, 1.6 + (line - 1.6) * 0.22, 1e-6);
}

TEST_F (RollTraceToolTest, PreviewGlowsOverTheRoll)
{
    extractor.proposals = { proposal (62, 1.0, 2.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }) };
    // The trace is held during painting, because the preview belongs to the running gesture.
    trace (1.0, 3.0, 62);
    // The image starts fully transparent, so the alpha read below can come only from the painted
    // slot.
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        roll->paintSlots[PaintSlot::tracePreview](g);
    }
    const auto on = at (2.0, 62);
    EXPECT_GT (image.getPixelAt (static_cast<int> (on.x), static_cast<int> (on.y)).getAlpha(), 150);
    releaseAt (at (3.0, 62));
}

} // namespace
} // namespace tq::test
