// The release of tools built elsewhere, through fakes of their seams: the trace over the scan
// (merge, smoothing, quantize, a changed scan), the Stamp placement, the Perform note, the
// layer shift, the Link drop, the brush stroke, and the Free Transform and detune places.

#include "RollReleaseFixture.h"

#include "pianoroll/input/drag/RollReleaseSteps.h"

namespace tq::test
{
namespace
{

// Arms a gesture by writing its state straight into the roll, plugs a fake in behind a seam,
// releases the pointer and then reads back the notes, the selection, the undo depth or what the
// fake recorded. Smoothing is the exception and is called as a plain function. The trace fake
// belongs to the fixture and is plugged in for each test, while the other fakes are locals that a
// test plugs in itself. The seams hold plain addresses, so TearDown has to unplug them before the
// base fixture goes on.
struct FakeTrace : RollTraceSeam
{
    bool isTracing() const override { return tracing; }
    const void* snapshotAtStart() const override { return atStart; }
    const void* currentSnapshot() const override { return now; }
    std::vector<RollTracedNote> previewNotes() const override { return notes; }
    void endTrace() override
    {
        tracing = false;
        ++ended;
    }
    bool tracing = false;
    // The two snapshots are compared by address. Both start as the same pointer, which means the
    // scan has not changed since the trace began; a test makes a changed scan by pointing now at
    // something else.
    const void* atStart = this;
    const void* now = this;
    std::vector<RollTracedNote> notes;
    // Counts the calls, so a test can tell that a trace was ended once even when it added no note.
    int ended = 0;
};

struct FakeStamp : RollStampSeam
{
    std::vector<NoteData> buildChord (int root, double start, double length) override
    {
        std::vector<NoteData> chord;
        // Three notes with the same start and length: root 60 gives 60, 64 and 67. The velocity of
        // 90 lets the test see that the release keeps what the seam built.
        for (const int step : { 0, 4, 7 })
        {
            NoteData n;
            n.nn = root + step;
            n.start = start;
            n.len = length;
            n.vel = 90;
            chord.push_back (n);
        }
        return chord;
    }
};

struct FakeScan : RollScanSeam
{
    double timeOffset() const override { return offset; }
    void setTimeOffset (double beats) override { offset = beats; }
    // Starts away from zero, so a shift that ignored the existing offset would give a different
    // sum.
    double offset = 1.0;
};

struct FakeLink : RollLinkMergeSeam
{
    void dropNotes (bool onNoteArea) override { drops.push_back (onNoteArea); }
    std::vector<bool> drops;
};

struct FakeBrush : RollBrushSeam
{
    void commitStroke() override { ++commits; }
    int commits = 0;
};

// Both mouse-up calls write to one list, so its order and length show which tool took a release.
// The drag, hover, key and wheel calls answer false.
struct FakeTransform : RollTransformTools
{
    bool isFreeTransformActive() const override { return freeTransform; }
    bool isFreeTransformDragIdle() const override { return idle; }
    bool freeTransformMouseDrag (const RollPointer&) override { return false; }
    void freeTransformMouseUp (const RollPointer&) override { calls.push_back ("free transform"); }
    bool freeTransformHoverHint (const RollPointer&) override { return false; }
    bool freeTransformKeyPressed (const juce::KeyPress&) override { return false; }
    bool isDetuneArmed() const override { return detune; }
    bool detuneDragHint (const RollPointer&) override { return false; }
    void detuneMouseUp (const RollPointer&) override { calls.push_back ("detune"); }
    bool detuneHover (const RollPointer&) override { return false; }
    bool detuneKeyPressed (const juce::KeyPress&) override { return false; }
    bool detuneWheel (const RollPointer&, float) override { return false; }
    bool freeTransform = false, idle = true, detune = false;
    std::vector<std::string> calls;
};

class RollReleaseToolsTest : public RollReleaseTest
{
protected:
    void SetUp() override
    {
        RollReleaseTest::SetUp();
        // The trace seam is present in each test but stays inactive until the test sets tracing,
        // so the other gestures run with it in place.
        roll->releaseSeams.trace = &trace;
    }
    void TearDown() override
    {
        // Locals of the test body, such as a stamp or brush fake, are already destroyed when
        // TearDown runs. Clearing the seams and the transform tools first keeps the base teardown
        // from running with a roll that still points at them.
        roll->releaseSeams = {};
        roll->transformTools = nullptr;
        RollReleaseTest::TearDown();
    }
    FakeTrace trace;
};

// Point times are fractions of the note's length and point pitches are semitones relative to its
// pitch, as the merge test's numbers show.
RollTracedNote traced (double start, double length, double pitch, std::vector<std::pair<double, double>> points)
{
    RollTracedNote n;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.points = std::move (points);
    return n;
}

TEST_F (RollReleaseToolsTest, TraceMergesItsSketchNotesIntoOne)
{
    trace.tracing = true;
    // The later note is listed first, so the merge has to order them by start. The result spans
    // 1.0 to 4.0 and takes its pitch, 60, from the earlier note. The joint at beat 3 becomes (3 -
    // 1) / 3 = 2/3, and the last point is 62 + 0.5 - 60 = 2.5 up.
    trace.notes = { traced (3.0, 1.0, 62.0, { { 0.0, 0.0 }, { 1.0, 0.5 } }), traced (1.0, 2.0, 60.0, { { 0.0, 0.0 }, { 1.0, 1.0 } }) };
    releaseHere ({ 400.0f, 300.0f });
    ASSERT_EQ (seq.getNumNotes(), 1);
    const auto note = seq.getNotes()[0];
    EXPECT_EQ (note.nn, 60);
    EXPECT_DOUBLE_EQ (note.start, 1.0);
    EXPECT_DOUBLE_EQ (note.len, 3.0);
    ASSERT_EQ (note.PP.size(), 4u);
    EXPECT_NEAR (note.PP[1].t, 2.0 / 3.0, 1.0e-9);  // the first note's end
    EXPECT_NEAR (note.PP[1].p, 1.0, 1.0e-9);
    // Two points share one time here: the pitch jumps from 1 to 2 at the joint instead of gliding,
    // so equal times must survive the merge.
    EXPECT_NEAR (note.PP[2].t, 2.0 / 3.0, 1.0e-9);  // the second note's start, 2 up
    EXPECT_NEAR (note.PP[2].p, 2.0, 1.0e-9);
    EXPECT_NEAR (note.PP[3].p, 2.5, 1.0e-9);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { note.id });
    EXPECT_EQ (roll->focusedNoteId, note.id);
    // Adding the note, selecting it and focusing it make one undo step together.
    EXPECT_EQ (undoDepth(), 1);
    EXPECT_EQ (trace.ended, 1);
}

TEST_F (RollReleaseToolsTest, TraceOverAChangedScanAddsNothing)
{
    int other = 0;
    trace.tracing = true;
    // Any address other than the one held in atStart will do, since the mismatch alone marks the
    // scan as changed.
    trace.now = &other;
    trace.notes = { traced (0.0, 1.0, 60.0, { { 0.0, 0.0 } }) };
    releaseHere ({ 400.0f, 300.0f });
    EXPECT_EQ (seq.getNumNotes(), 0);
    EXPECT_EQ (undoDepth(), 0);
    EXPECT_EQ (roll->canvas.bannerTitle, "Scan changed");
    // The trace is ended although its notes were dropped; otherwise the next release would still
    // find it tracing.
    EXPECT_EQ (trace.ended, 1);
    // an empty preview adds nothing either
    trace = {};
    trace.tracing = true;
    releaseHere ({ 400.0f, 300.0f });
    EXPECT_EQ (undoDepth(), 0);
}

TEST_F (RollReleaseToolsTest, SmoothingKeepsPointsThatLeaveTheLine)
{
    const PitchPointList points { { 0.0, 0.0 }, { 0.25, 0.1 }, { 0.5, 1.0 }, { 0.75, 1.05 }, { 1.0, 1.0 } };
    // each inner point against the line from the last kept point to the next one
    const auto kept = smoothTracedPoints (points, 0.2);
    ASSERT_EQ (kept.size(), 4u);
    EXPECT_DOUBLE_EQ (kept[1].t, 0.25);
    EXPECT_DOUBLE_EQ (kept[2].t, 0.5);
    EXPECT_DOUBLE_EQ (kept[3].t, 1.0);
    // However large the tolerance, the first and last points stay, so the curve keeps its ends.
    EXPECT_EQ (smoothTracedPoints (points, 5.0).size(), 2u);
    EXPECT_EQ (smoothTracedPoints ({ { 0.0, 0.0 }, { 1.0, 9.0 } }, 0.1).size(), 2u);
}

TEST_F (RollReleaseToolsTest, QuantizeMovesTowardTheGrid)
{
    roll->uiGridFixed = 1;  // whole beats
    roll->releaseState.traceQuantize = 0.5f;
    trace.tracing = true;
    // The note runs from 1.2 to 2.8. Start and end are pulled to the grid separately, so the
    // length changes from 1.6 to 1.8.
    trace.notes = { traced (1.2, 1.6, 60.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }) };
    releaseHere ({ 400.0f, 300.0f });
    ASSERT_EQ (seq.getNumNotes(), 1);
    const auto note = seq.getNotes()[0];
    EXPECT_NEAR (note.start, 1.1, 1.0e-9);  // halfway to 1
    EXPECT_NEAR (note.start + note.len, 2.9, 1.0e-9);  // halfway from 2.8 to 3
}

TEST_F (RollReleaseToolsTest, StampPlacementLengthFromTheDragElseTheLastOne)
{
    FakeStamp stamp;
    roll->releaseSeams.stamp = &stamp;
    roll->setTool (kToolStamp);
    roll->uiGridFixed = 1;
    auto& rs = roll->releaseState;
    rs.stampChordLength = 1.5;
    struct Case { double releaseBeat; double length; double nextDefault; };
    // A drag of 0.1 beat is too short to set a length, so the stored 1.5 is used and kept. A drag
    // from 2.0 to 4.0 sets 2.0, which also replaces the stored length for the next chord.
    for (const auto c : { Case { 2.1, 1.5, 1.5 }, Case { 4.0, 2.0, 2.0 } })
    {
        // Emptied on each pass so that the count of 3 belongs to one placement.
        seq.clear();
        rs.stampPlacementPending = true;
        rs.stampPressBeat = 2.0;
        rs.stampPressPitch = 60;
        releaseHere ({ roll->beatToX (c.releaseBeat), 300.0f });
        ASSERT_EQ (seq.getNumNotes(), 3) << c.releaseBeat;
        for (const auto& n : seq.getNotes())
        {
            EXPECT_DOUBLE_EQ (n.len, c.length) << c.releaseBeat;
            EXPECT_EQ (n.vel, 90);
        }
        EXPECT_EQ (roll->selectedNoteIds.size(), 3u);
        EXPECT_DOUBLE_EQ (rs.stampChordLength, c.nextDefault);
        EXPECT_FALSE (rs.stampPlacementPending);
    }
    EXPECT_DOUBLE_EQ (roll->getNewNoteLength(), 2.0);
}

TEST_F (RollReleaseToolsTest, PerformStrokeMakesOneNoteWhenLongEnough)
{
    roll->setTool (kToolPerform);
    auto& take = roll->timerState.take;
    struct Case { double from, to; int notes; };
    // A stroke of 0.03 beat leaves no note, one of 2 beats leaves one. The take is emptied in both
    // cases, so a rejected stroke can't leak samples into the next.
    for (const auto c : { Case { 2.0, 2.03, 0 }, Case { 2.0, 4.0, 1 } })
    {
        seq.clear();
        take.recording = true;
        take.samples = { { c.from, 60.4, 0.5 }, { (c.from + c.to) / 2.0, 61.2, 0.5 } };
        roll->setPlayheadBeat (c.to);
        // The release supplies the last sample, at the playhead beat and the pitch under the
        // pointer. Half a row is added to hit the middle of row 61: (60.4 + 61.2 + 61) / 3 is
        // about 60.87, which rounds to 61.
        releaseHere ({ 400.0f, roll->noteNumberToY (61) + roll->getRowHeight() / 2.0f });
        EXPECT_EQ (seq.getNumNotes(), c.notes) << c.to;
        EXPECT_FALSE (take.recording);
        EXPECT_TRUE (take.samples.empty());
        if (c.notes == 1)
        {
            const auto note = seq.getNotes()[0];
            EXPECT_EQ (note.nn, 61);  // the rounded mean of 60.4, 61.2 and 61
            EXPECT_DOUBLE_EQ (note.start, 2.0);
            EXPECT_DOUBLE_EQ (note.len, 2.0);
            EXPECT_DOUBLE_EQ (note.PP.front().t, 0.0);
            EXPECT_DOUBLE_EQ (note.PP.back().t, 1.0);
            EXPECT_EQ (roll->selectedNoteIds, std::set<int> { note.id });
        }
    }
}

TEST_F (RollReleaseToolsTest, LayerShiftLinkDropAndBrush)
{
    FakeScan scan;
    FakeLink link;
    FakeBrush brush;
    roll->releaseSeams.scan = &scan;
    roll->releaseSeams.linkMerge = &link;
    roll->releaseSeams.brush = &brush;

    roll->press.scanMove = { true, 0.0, 1.0, 0.5 };
    releaseHere ({ 400.0f, 300.0f });
    EXPECT_DOUBLE_EQ (scan.offset, 1.5);
    EXPECT_EQ (roll->hintText, "Scan offset 1.50 b");
    EXPECT_FALSE (roll->press.scanMove.active);

    roll->linkDragActive = true;
    releaseHere ({ 400.0f, 300.0f });
    // Set again so that the second release has a drag to end. The first is inside the note area,
    // the second at y 10 is above it.
    roll->linkDragActive = true;
    releaseHere ({ 400.0f, 10.0f });
    EXPECT_EQ (link.drops, (std::vector<bool> { true, false }));

    bool stroke = true;
    roll->commandHooks.brushStrokeActive = [&stroke] { return stroke; };
    // The release pointers carry no modifiers in either call, so the live button state from the
    // clock is what holds the commit back.
    clock.modifiers = juce::ModifierKeys (kLeft);
    releaseHere ({ 400.0f, 300.0f });
    EXPECT_EQ (brush.commits, 0);  // the button is still held
    clock.modifiers = {};
    releaseHere ({ 400.0f, 300.0f });
    EXPECT_EQ (brush.commits, 1);
    // The hook captures a local by reference, so it is removed before that local goes out of
    // scope.
    roll->commandHooks.brushStrokeActive = nullptr;
}

TEST_F (RollReleaseToolsTest, TransformToolsKeepTheirChainPlaces)
{
    FakeTransform tools;
    roll->transformTools = &tools;
    const int id = addNote (60, 0.0, 1.0);
    // Armed so that the menu shows whether the release got that far down the chain: a tool that
    // takes the release leaves noteMenus as it was.
    roll->rightPressState.noteMenu = { true, id, -1, 0.0f, 0.0f, 0 };

    // an idle mesh with a drag mode set lets the chain go on to the menu
    tools.freeTransform = true;
    roll->setEditLane (4);
    releaseHere ({ 400.0f, 300.0f });
    EXPECT_TRUE (tools.calls.empty());
    EXPECT_EQ (noteMenus.size(), 1u);

    // otherwise the mesh takes the release before the detune rail and the menus
    roll->setEditLane (0);
    tools.detune = true;
    // Armed again along with detune, so the mesh has two rivals for this release and must win over
    // both.
    roll->rightPressState.noteMenu = { true, id, -1, 0.0f, 0.0f, 0 };
    releaseHere ({ 400.0f, 300.0f });
    EXPECT_EQ (tools.calls, std::vector<std::string> { "free transform" });
    EXPECT_EQ (noteMenus.size(), 1u);

    tools.freeTransform = false;
    releaseHere ({ 400.0f, 300.0f });
    EXPECT_EQ (tools.calls, (std::vector<std::string> { "free transform", "detune" }));

    // a pan is never the mesh's
    tools.calls.clear();
    // Detune is off and the mesh is on, so an empty list can be put down to the pan alone.
    tools.detune = false;
    tools.freeTransform = true;
    roll->press.pan.active = true;
    releaseHere ({ 400.0f, 300.0f });
    EXPECT_TRUE (tools.calls.empty());
}

} // namespace
} // namespace tq::test
