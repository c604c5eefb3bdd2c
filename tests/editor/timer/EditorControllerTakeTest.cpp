// Controller takes: values written live into their lanes, the repeat filter, the end of a take
// recorded by the host or in the standalone, the commit that keeps the lane's head and tail,
// one undo for the take, and the pending lane assignment.

#include "EditorTakeDrainFixture.h"

#include "voice/engine/RecordSimplify.h"

namespace tq
{
namespace
{

using test::sampleOf;
using test::TakeDrainTest;

// Feeds controller values to the editor, as MIDI in host blocks or as events pushed straight into
// the processor, and checks what reaches the lane. Draining writes values live into the lane and
// into the take record, takeDrain.cc, which also holds the lane's earlier points and the end of
// the covered stretch. When the take ends, the commit reduces the written points and puts them
// between the old head and tail. Some tests fill that record by hand and call commitCcTake
// directly. The last test uses the same tick to assign a learned controller to a lane.
CCPointList pointsOf (std::initializer_list<std::pair<double, double>> list)
{
    CCPointList out;
    for (const auto& [t, v] : list)
    {
        CCPoint p;
        p.t = t;
        p.v = v;
        out.push_back (p);
    }
    return out;
}

class ControllerTakeTest : public TakeDrainTest
{
protected:
    // Opens the rig with one lane for controller 74, fed from channel 1. The lane comes first
    // because both its points and the routing need its id.
    void openWithLane (const CCPointList& existing = {})
    {
        open (false);
        auto& main = rig->p.mainSequence;
        laneId = main.addCCLane (74, "Brightness");
        main.setCCLanePoints (laneId, existing);
        rig->p.setLaneRouting ({ { 74, 1, laneId } });
    }

    // Returns a copy, so a result can be compared after later ticks. The lane must exist, since
    // the pointer is used unchecked.
    CCPointList lanePoints() { return rig->p.mainSequence.getCCLaneForEdit (laneId)->points; }

    // Does the take part of an editor tick by hand. Draining comes first, so values that arrived
    // since the last tick join the take before its end is judged.
    void tick()
    {
        editor->drainRecordedTakes();
        editor->commitControllerTakeIfEnded();
    }

    int laneId = -1;
};

TEST_F (ControllerTakeTest, HostRecordedTakeWritesLiveThenKeepsHeadAndTailAroundTheReducedTake)
{
    // One point for each fate: 0.0 and 1.0 lie before the take, 3.0 inside it and 20.0 after it.
    openWithLane (pointsOf ({ { 0.0, 0.2 }, { 1.0, 0.3 }, { 3.0, 0.9 }, { 20.0, 0.5 } }));
    rig->host.recording = true;  // reaches the processor with the next block
    rig->host.ppq = 2.0;

    // A straight ramp over four beats, one value every eighth of a beat.
    const auto input = [] (std::int64_t start, int n, juce::MidiBuffer& m)
    {
        // The loop's first k is start / step rounded up, so each value falls into exactly one
        // block. With a step of 3000 and a block starting at 3100, (3100 + 2999) / 3000 is 2, and
        // the first value sits at sample 6000.
        const std::int64_t step = sampleOf (0.125);
        // k runs from 0 to 32, which makes 33 values from 20 to 116 over beats 0 to 4.
        for (auto k = (start + step - 1) / step; k * step < start + n && k <= 32; ++k)
            m.addEvent (juce::MidiMessage::controllerEvent (1, 74, static_cast<int> (20 + 3 * k)), static_cast<int> (k * step - start));
    };
    bool sawLive = false;
    // Half a beat longer than the ramp, so the play position passes the last value. The lane began
    // with 4 points, so more than 10 can only come from live writing.
    runAndTick (sampleOf (4.5), [&] (int) { sawLive = sawLive || lanePoints().size() > 10; }, input);
    EXPECT_TRUE (sawLive) << "the lane plays the take while it is recorded";
    EXPECT_TRUE (editor->takeDrain.cc.ccTakeActive);
    EXPECT_EQ (editor->roll.hintText, "[diag] CC take started");

    // What the commit will reduce, reduced here directly.
    auto take = editor->takeDrain.cc.ccTakeWritten.at (laneId);
    // Points and cover end are copied now because the commit empties the record.
    const double coverEnd = editor->takeDrain.cc.ccTakeCoverEnd;
    ASSERT_EQ (take.size(), 33u);
    const double first = take.front().t;
    EXPECT_GT (coverEnd, take.back().t) << "the play position ran past the last value";
    // The last value is repeated at the cover end. That makes 33 + 1 = 34 points, the count the
    // hint reports.
    CCPoint hold = take.back();
    hold.t = coverEnd;
    take.push_back (hold);
    const auto unreduced = take.size();
    // The tolerance is 0.75 * 0.45 + 0.15 = 0.4875, worked out from the strength of 0.75.
    simplifyLanePoints (take, 0, 0.75, 0.0, 1.0, 0.25, false, false, 0.75 * 0.45 + 0.15, 0.75);
    ASSERT_LT (take.size(), unreduced);

    rig->host.recording = false;  // the host stops recording: the tick after its block commits
    // The processor learns of the stop only with a block, so one short block runs before the tick.
    rig->block (64);
    EXPECT_FALSE (rig->p.isRecording.load());
    tick();
    EXPECT_FALSE (editor->takeDrain.cc.ccTakeActive);
    EXPECT_TRUE (editor->takeDrain.cc.ccTakeWritten.empty());

    const auto lane = lanePoints();
    // Two head points, the reduced take and one tail point.
    ASSERT_EQ (lane.size(), 2 + take.size() + 1);
    EXPECT_DOUBLE_EQ (lane[0].t, 0.0);
    EXPECT_DOUBLE_EQ (lane[1].t, 1.0);
    for (size_t i = 0; i < take.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (lane[2 + i].t, take[i].t);
        EXPECT_DOUBLE_EQ (lane[2 + i].v, take[i].v);
    }
    EXPECT_DOUBLE_EQ (lane.back().t, 20.0);
    // The host started at beat 2, so take times are host positions and not counted from the take's
    // start.
    EXPECT_GE (first, 2.0);
    for (const auto& p : lane)
        EXPECT_NE (p.t, 3.0) << "the point inside the covered stretch is gone";
    EXPECT_DOUBLE_EQ (lane[lane.size() - 2].t, coverEnd) << "the last value holds to the cover end";
    EXPECT_TRUE (editor->roll.hintText.startsWith ("CC take reduced: 34 -> "));

    rig->p.mainSequence.undo();
    const auto restored = lanePoints();
    ASSERT_EQ (restored.size(), 4u) << "one undo returns the lane to its state before the take";
    EXPECT_DOUBLE_EQ (restored[2].t, 3.0);
}

struct FilterCase
{
    const char* name;
    std::vector<RecordedControllerEvent> events;
    // Expected lane points after one tick; 0 also means that no take may start.
    int points;
};

class ControllerRepeatFilter : public ControllerTakeTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P (ControllerRepeatFilter, RepeatsAndTinyFastChangesAddNoPoint)
{
    openWithLane();
    for (const auto& e : GetParam().events)
        ASSERT_TRUE (rig->p.pushRecordedEvent (e));
    tick();
    EXPECT_EQ (static_cast<int> (lanePoints().size()), GetParam().points);
    EXPECT_EQ (editor->takeDrain.cc.ccTakeActive, GetParam().points > 0);
}

// 120 / 60 * 0.001 = 0.002 beats.
constexpr double kMsBeats = 120.0 / 60.0 * 0.001;  // one millisecond at 120 bpm
// Less than half of one 7-bit controller step, which is 1 / 127.
constexpr double kTiny = 0.4 / 127.0;

// A changed value is dropped only when it is both tiny and close behind the last one. At 1.001,
// half a millisecond later, 0.4 of a step adds nothing; at 1.004, two milliseconds later, it adds
// a point. A full step counts even at 1.001, and so does a tiny change at 0.9995, because it goes
// back in time.
INSTANTIATE_TEST_SUITE_P (
    Cases, ControllerRepeatFilter,
    ::testing::Values (FilterCase { "SameValueTwice", { { 74, 1, 1.0, 0.5 }, { 74, 1, 2.0, 0.5 } }, 1 },
                       FilterCase { "TinyChangeWithinAMillisecond", { { 74, 1, 1.0, 0.5 }, { 74, 1, 1.0 + 0.5 * kMsBeats, 0.5 + kTiny } }, 1 },
                       FilterCase { "TinyChangeAfterTwoMilliseconds", { { 74, 1, 1.0, 0.5 }, { 74, 1, 1.0 + 2 * kMsBeats, 0.5 + kTiny } }, 2 },
                       FilterCase { "StepChangeWithinAMillisecond", { { 74, 1, 1.0, 0.5 }, { 74, 1, 1.0 + 0.5 * kMsBeats, 0.5 + 1.0 / 127.0 } }, 2 },
                       FilterCase { "TinyChangeOfAnEarlierTime", { { 74, 1, 1.0, 0.5 }, { 74, 1, 0.9995, 0.5 + kTiny } }, 2 },
                       FilterCase { "OtherChannelHasNoLane", { { 74, 2, 1.0, 0.5 } }, 0 },
                       FilterCase { "OtherControllerHasNoLane", { { 1, 1, 1.0, 0.5 } }, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ControllerTakeTest, StandaloneTakeEnds151TicksAfterItsLastValue)
{
    openWithLane();
    // With the transport stopped, the take has to end by counting idle ticks.
    rig->host.playing = false;
    for (int i = 0; i < 6; ++i)
        rig->p.pushRecordedEvent ({ 74, 1, 0.5 * i, 0.1 * i });
    tick();
    ASSERT_TRUE (editor->takeDrain.cc.ccTakeActive);
    // The tick above drained the values, so these 150 are all idle and the next one is the 151st.
    for (int i = 0; i < 150; ++i)
        tick();
    EXPECT_TRUE (editor->takeDrain.cc.ccTakeActive) << "150 idle ticks";
    tick();
    EXPECT_FALSE (editor->takeDrain.cc.ccTakeActive);
    EXPECT_TRUE (editor->roll.hintText.startsWith ("CC take")) << editor->roll.hintText;
}

// ---- the commit on a take record filled by hand -----------------------------------------------------

struct CommitCase
{
    const char* name;
    // Mode 0 reduces the take; mode 2 is logged as Raw and leaves the live points alone.
    int mode;
    float strength;
    CCPointList written;
    // In beats; -1 means no cover end, and the commit puts it back to that.
    double coverEnd;
    const char* breadcrumb;  // a line the log holds
    const char* hint;        // the start of the summary; empty: none shown
    bool laneKeepsLivePoints;
};

class CcTakeCommit : public ControllerTakeTest, public ::testing::WithParamInterface<CommitCase>
{
};

TEST_P (CcTakeCommit, StepsAreReportedAndTheLaneIsWrittenOnlyWhenReduced)
{
    const auto& c = GetParam();
    applyRecordingSettings ({ c.mode, 1.0f, c.strength, true, false, true });
    openWithLane();
    auto& take = editor->takeDrain.cc;
    if (! c.written.empty())
    {
        // Live writing would have left the same points in the lane, so an aborted commit must
        // still find them there.
        rig->p.mainSequence.setCCLanePoints (laneId, c.written);  // as written live
        take.ccTakeLanes.insert (laneId);
        take.ccTakeWritten[laneId] = c.written;
        // An empty earlier state: this lane has no head or tail to keep.
        take.ccTakeBefore[laneId] = {};
    }
    take.ccTakeCoverEnd = c.coverEnd;
    editor->commitCcTake();

    EXPECT_TRUE (logText().contains (c.breadcrumb)) << logText();
    EXPECT_TRUE (editor->roll.hintText.startsWith (c.hint)) << editor->roll.hintText;
    if (c.laneKeepsLivePoints)
    {
        EXPECT_EQ (lanePoints().size(), c.written.size());
    }
    // Checked for every case, so the record is cleared on the abort paths as well.
    EXPECT_EQ (take.ccTakeCoverEnd, -1.0);
    EXPECT_TRUE (take.ccTakeLanes.empty());
}

const CCPointList kRamp = pointsOf ({ { 1.0, 0.1 }, { 1.5, 0.2 }, { 2.0, 0.3 }, { 2.5, 0.4 }, { 3.0, 0.5 } });

INSTANTIATE_TEST_SUITE_P (
    Cases, CcTakeCommit,
    ::testing::Values (CommitCase { "NoLanes", 0, 0.75f, {}, 4.0, "ccTake: ABORT no lanes", "", false },
                       CommitCase { "RawMode", 2, 0.75f, kRamp, 4.0, "ccTake: ABORT mode=Raw", "", true },
                       CommitCase { "SingleValue", 0, 0.75f, pointsOf ({ { 1.0, 0.4 } }), 4.0, "  skip: nothing written",
                                    "CC take: no reduction (no written pts)", true },
                       CommitCase { "HeaderLine", 0, 0.75f, kRamp, 4.0, "ccTake: lanes=1 written=1 coverEnd=4.000", "CC take", false },
                       CommitCase { "LaneLine", 0, 0.75f, kRamp, 4.0, " written=5 cover 1.000..4.000 lfo=0", "CC take", false },
                       CommitCase { "StrengthHalf", 0, 0.5f, kRamp, 4.0, "(tol 0.38)", "CC take", false },
                       CommitCase { "StrengthAboveOneIsClampedForTheTolerance", 0, 2.0f, kRamp, -1.0, "(tol 0.60)", "CC take", false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ControllerTakeTest, CommitHoldsTheLastValueToTheCoverEndAndReportsTheReduction)
{
    applyRecordingSettings ({ 0, 1.0f, 0.75f, true, false, true });
    openWithLane (pointsOf ({ { 0.0, 0.5 }, { 10.0, 0.5 } }));
    auto& take = editor->takeDrain.cc;
    take.ccTakeLanes.insert (laneId);
    // Saved before the take is filled in; its points at 0.0 and 10.0 become the head and tail.
    take.ccTakeBefore[laneId] = lanePoints();
    // 41 points on a straight line from 0.2 at beat 2 to 0.6 at beat 4.
    for (int i = 0; i <= 40; ++i)
        take.ccTakeWritten[laneId].push_back (pointsOf ({ { 2.0 + 0.05 * i, 0.2 + 0.01 * i } })[0]);
    // Two beats past the last value, so the commit must add a hold point of 0.6 at beat 6, which
    // makes 42 points to reduce.
    take.ccTakeCoverEnd = 6.0;
    editor->commitCcTake();

    const auto lane = lanePoints();
    ASSERT_GE (lane.size(), 4u);
    EXPECT_DOUBLE_EQ (lane.front().t, 0.0);
    EXPECT_DOUBLE_EQ (lane.back().t, 10.0);
    EXPECT_DOUBLE_EQ (lane[lane.size() - 2].t, 6.0) << "hold point at the cover end";
    EXPECT_NEAR (lane[lane.size() - 2].v, 0.6, 0.01);
    // The head and tail points are not part of the reported count.
    const int kept = static_cast<int> (lane.size()) - 2;
    // The percentage is the share removed: 2 points kept of 42 would give (1 - 2 / 42) * 100 =
    // 95.2, shown as -95%.
    const auto expected = "CC take reduced: 42 -> " + juce::String (kept) + " points (-"
                          + juce::String (juce::roundToInt ((1.0 - kept / 42.0) * 100.0)) + "%)";
    EXPECT_EQ (editor->roll.hintText, expected);
    EXPECT_TRUE (logText().contains ("  kept before=1 after=1"));
    // Strength 0.75 gives 0.4875, logged as 0.49.
    EXPECT_TRUE (logText().contains ("  REDUCED 42 -> " + juce::String (kept) + " (tol 0.49)")) << logText();
}

// ---- lane learn ---------------------------------------------------------------------------------------

TEST_F (ControllerTakeTest, PendingLearnTakesTheLearnedControllerOrEndsWhenTheLaneIsGone)
{
    for (const bool laneDeleted : { false, true })
    {
        SCOPED_TRACE (laneDeleted ? "lane deleted" : "lane kept");
        openWithLane();
        // The fields are the counter, the controller and the channel: count 4, controller 1,
        // channel 5.
        LearnedController learned { 4, 1, 5 };
        // Captured by reference, so the count changed further down is seen by the next tick.
        editor->takeDrain.readLearnedController = [&learned] { return learned; };
        editor->takeDrain.cc.pendingLearnLaneId = laneId;
        // Equal to the current count, so the controller learned earlier is not taken for a new
        // one.
        editor->takeDrain.cc.pendingLearnCount = 4;
        tick();
        EXPECT_EQ (editor->takeDrain.cc.pendingLearnLaneId, laneId) << "waits for the counter to move";

        if (laneDeleted)
            rig->p.mainSequence.removeCCLane (laneId);
        learned.count = 5;
        tick();
        // The wait ends in both passes; a deleted lane is neither assigned nor made again.
        EXPECT_EQ (editor->takeDrain.cc.pendingLearnLaneId, -1);
        const auto lanes = rig->p.mainSequence.getCCLanes();
        if (laneDeleted)
        {
            EXPECT_TRUE (lanes.empty());
            continue;
        }
        ASSERT_EQ (lanes.size(), 1u);
        EXPECT_EQ (lanes[0].cc, 1);
        EXPECT_EQ (lanes[0].ch, 5);
        // The lane also gives up its old name, "Brightness", for that of its new controller.
        EXPECT_EQ (lanes[0].name, ccControllerName (1));
    }
}

} // namespace
} // namespace tq
