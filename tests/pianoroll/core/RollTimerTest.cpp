// The roll's timer on a stepped clock, the status-hint line and the centre banner.

#include "RollFixture.h"
#include "RollProcessorFixture.h"

#include "app/ToolRegistry.h"

namespace tq::test
{
namespace
{

// Swaps the roll's clock for a stepped one, so time moves only when a test calls clock.advance()
// and ticks happen only where a test calls timerCallback(). Thresholds can then be checked to the
// millisecond.
class RollTimerTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        roll->clock = &clock;
    }
    SteppedRollClock clock;
};

// A point changed through getCCLaneForEdit stays invisible to collectCCOutput until a tick
// publishes the lane. The first collection therefore still gives 0, and the one after the tick
// gives 127 for the value 1.0.
TEST_F (RollTimerTest, TickPublishesLanesEditedInPlace)
{
    const int lane = seq.addCCLane (74, "Slide");
    seq.setCCLanePoints (lane, { CCPoint { 0.0, 0.0 } });
    seq.getCCLaneForEdit (lane)->points[0].v = 1.0;  // edited in place, not yet published

    const double beat = 0.0;
    const int offset = 0;
    NoteSequence::CCOutputEvent events[NoteSequence::kMaxOutputEvents];
    int offsets[NoteSequence::kMaxOutputEvents];
    ASSERT_EQ (seq.collectCCOutput (&beat, &offset, 1, events, offsets), 1);
    EXPECT_EQ (events[0].value, 0);

    roll->timerCallback();
    // The first collection has already gone through the output cache; clearing it makes the second
    // one at the same beat start afresh.
    seq.resetCCOutputCache();
    ASSERT_EQ (seq.collectCCOutput (&beat, &offset, 1, events, offsets), 1);
    EXPECT_EQ (events[0].value, 127);
    // The tick that publishes also leaves no replaced snapshot waiting to be freed.
    EXPECT_EQ (seq.getNumRetiredCCSnapshots(), 0);
}

// The timer runs every 16 ms during playback and every 33 ms otherwise. A tick that finds nothing
// pending stops it, so whatever needs ticks again has to restart it, as noteUserActivity() does
// here.
TEST_F (RollTimerTest, RatesRestartsAndIdleSelfStop)
{
    EXPECT_EQ (roll->getTimerInterval(), 33);
    roll->setPlaying (true);
    EXPECT_EQ (roll->getTimerInterval(), 16);
    roll->timerCallback();  // playing: keeps running
    EXPECT_EQ (roll->getTimerInterval(), 16);
    roll->setPlaying (false);
    EXPECT_EQ (roll->getTimerInterval(), 33);
    roll->timerCallback();  // nothing pending
    EXPECT_FALSE (roll->isTimerRunning());
    roll->noteUserActivity();
    EXPECT_EQ (roll->getTimerInterval(), 33);

    // Something pending keeps it alive.
    roll->timerState.countIn.active = true;
    roll->timerCallback();
    EXPECT_TRUE (roll->isTimerRunning());
}

// The reveal is driven by elapsed time, not by a count of ticks: progress grows by the tick's
// seconds divided by 0.17. At 50 ms a tick it is complete on the fourth, at 200 ms, and at 8 ms on
// the 22nd, at 176 ms.
TEST_F (RollTimerTest, ExpressionPanelRevealTakesTheSameTimeAtAnyRate)
{
    for (const int rate : { 8, 16, 33, 50 })
    {
        roll->expressionPanelProgress = 0.0;
        roll->expressionPanelOpen = true;  // animated open
        roll->beginExpressionPanelAnimation();
        double elapsed = 0.0;
        double last = 0.0;
        // The limit of 1000 ms ends the loop if the progress stalls, so a broken animation fails
        // the checks below instead of hanging the test.
        while (roll->expressionPanelProgress < 1.0 && elapsed < 1000.0)
        {
            clock.advance (rate);
            elapsed += rate;
            roll->timerCallback();
            EXPECT_LE (roll->expressionPanelProgress - last, 0.1 / 0.17 + 1e-9);
            last = roll->expressionPanelProgress;
        }
        // The end can come no earlier than 170 ms and less than one tick late, whatever the rate.
        EXPECT_GE (elapsed, 170.0 - 1e-6) << rate;
        EXPECT_LT (elapsed, 170.0 + rate) << rate;
        // Puts the panel back to closed at once, so the next rate starts from the same state.
        roll->expressionPanelOpen = false;
        roll->expressionPanelProgress = 0.0;
    }
    // A slow tick moves at most 0.1 s worth.
    roll->expressionPanelOpen = true;
    roll->beginExpressionPanelAnimation();
    clock.advance (500.0);
    roll->timerCallback();
    // 500 ms have passed but only 100 ms count, giving about 0.588; without the cap the panel
    // would jump straight to fully open after a stall.
    EXPECT_NEAR (roll->expressionPanelProgress, 0.1 / 0.17, 1e-9);
}

// Holding a pitch segment still for 250 ms turns the drag into a move of the whole note. The state
// a press would leave is filled in by hand, and the tick alone makes the change.
TEST_F (RollTimerTest, SegmentHoldBecomesAWholeNoteMoveAfter250Ms)
{
    const int id = seq.addNote (60, 1.0, 2.0);
    // Three points make two segments; only segment 0 is selected below, so the later selection of
    // point 2 shows that the hold reaches the whole note.
    seq.setNotePitchPoints (id, { PitchPoint { 0.0, 0.0 }, PitchPoint { 0.5, 1.0 }, PitchPoint { 1.0, 0.0 } });
    roll->refreshNoteCache();
    roll->selectedSegments.insert ({ id, 0 });
    auto& h = roll->timerState.segmentHold;
    h.holding = h.dragging = true;
    h.noteId = id;
    h.press = { 200.0f, 300.0f };
    h.pressMs = static_cast<juce::uint32> (clock.nowMs);
    int grabbed = 0;
    roll->timerHooks.setGrabbingCursor = [&grabbed] { ++grabbed; };

    clock.advance (249.0);
    roll->timerCallback();
    EXPECT_TRUE (h.holding);
    // 249 + 1 ms lands exactly on the limit, which counts as held long enough.
    clock.advance (1.0);
    roll->timerCallback();
    EXPECT_FALSE (h.holding);
    EXPECT_TRUE (h.wholeNoteMove);
    // The segment selection is exchanged for all the note's points, and the drag origin becomes
    // the note's start at beat 1.
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 }, { id, 2 } }));
    EXPECT_TRUE (roll->selectedSegments.empty());
    EXPECT_DOUBLE_EQ (h.dragOriginBeat, 1.0);
    EXPECT_EQ (grabbed, 1);
}

// The hold is looked for in two places, openHeldContextMenus() and the tick. Both run after each
// step, and the menu must still open just once.
TEST_F (RollTimerTest, HeldRightButtonOpensTheNoteMenuOnce)
{
    int opened = 0;
    roll->timerHooks.showNoteContextMenu = [&opened] (int, juce::Point<float>) { ++opened; };
    auto& m = roll->timerState.noteMenu;
    m.armed = true;
    m.noteId = 7;
    // This press time is on the wall clock, unlike the segment hold's, which is taken from nowMs;
    // mixing the two would make the hold length meaningless.
    m.pressMs = clock.wallClockMs();
    clock.advance (200.0);
    roll->openHeldContextMenus();
    roll->timerCallback();
    EXPECT_EQ (opened, 0);
    // 200 ms was too short; 200 + 50 = 250 ms is enough.
    clock.advance (50.0);
    roll->openHeldContextMenus();
    roll->timerCallback();
    // Runs the message loop briefly so that an opening posted as a message, or a second one by
    // mistake, is counted before the check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (opened, 1);
}

// The banner's life is counted in calls of tickFadeAnimation(), not in clock time. It drifts 0.4 a
// tick, so after 181 ticks the offset is 72.4, and the next tick hides it and sets its alpha to 0.
TEST_F (RollTimerTest, BannerIsGoneOnFadeTick182)
{
    roll->showStuckNotesBanner();
    EXPECT_EQ (roll->canvas.bannerTitle, "Stuck notes detected");
    for (int i = 0; i < 181; ++i)
        roll->tickFadeAnimation();
    EXPECT_TRUE (roll->canvas.bannerVisible);
    EXPECT_NEAR (roll->canvas.bannerYOffset, 181 * 0.4f, 1e-3);
    roll->tickFadeAnimation();
    EXPECT_FALSE (roll->canvas.bannerVisible);
    EXPECT_EQ (roll->canvas.bannerAlpha, 0.0f);
}

// Stands in for an analyzer that reports how long its source is and how much of it was scanned,
// with nothing running behind it.
struct FakeScanSource : ScanLayerAnalyzer
{
    void stop() override {}
    void pruneRetiredResults() override {}
    double getSourceSeconds() const override { return source; }
    double getScannedSeconds() const override { return scanned; }
    double source = 0.0, scanned = 0.0;
};

// The notice appears when fewer seconds were scanned than the source holds: 754 s reads 12:34 and
// 600 s reads 10:00.
TEST_F (RollTimerTest, ShortenedScanShowsTheNoticeWhenItFinishes)
{
    FakeScanSource scan;
    scan.source = 754.0;
    scan.scanned = 600.0;
    roll->activeAnalyzer = &scan;
    // Set as if an earlier tick had seen the scan running, so this tick takes it as just finished.
    roll->timerState.activeScanBusy = true;
    roll->timerCallback();
    EXPECT_TRUE (roll->canvas.bannerVisible);
    EXPECT_EQ (roll->canvas.bannerTitle, "Scanned the first 10:00 of 12:34");
    EXPECT_EQ (roll->canvas.bannerText, "Scan sources are capped at 10 minutes for memory");
    // scan is a local of this test, so the roll must drop its pointer before it goes out of scope.
    roll->activeAnalyzer = nullptr;
    // Seconds are rounded before they are split into minutes, so 59.6 gives 1:00 and not 0:60.
    EXPECT_EQ (formatScanDuration (59.6), "1:00");
}

// ---- with a processor ------------------------------------------------------------------------

class RollTimerProcessorTest : public RollProcessorTest
{
protected:
    // The clock goes in after bind(), and a test that binds again has to set it again, as the host
    // playhead test does.
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        bind();
        roll->clock = &clock;
    }
    SteppedRollClock clock;
};

// At 120 BPM a beat lasts 500 ms: clicks fall at 0, 500, 1000 and 1500 ms, and playback starts at
// 2000 ms from the beat given to startCountIn(). The callbacks only record, so order and number
// can be checked.
TEST_F (RollTimerProcessorTest, CountInClicksEachBeatThenStartsPlayback)
{
    std::vector<double> clicks, plays;
    roll->timerHooks.countInClick = [&clicks] (double b) { clicks.push_back (b); };
    roll->onTogglePlayback = [&plays] (double b) { plays.push_back (b); };
    roll->startCountIn (8.0, 120.0, false);  // 4/4: one click now, three more, 500 ms apart
    for (int i = 0; i < 3; ++i)
    {
        // Ticks 1 ms before each click as well as on it, to show that extra ticks add no clicks.
        clock.advance (499.0);
        roll->timerCallback();
        clock.advance (1.0);
        roll->timerCallback();
    }
    EXPECT_EQ (clicks.size(), 4u);
    EXPECT_TRUE (plays.empty());
    clock.advance (500.0);
    roll->timerCallback();
    EXPECT_EQ (plays, std::vector<double> { 8.0 });
    EXPECT_FALSE (roll->timerState.countIn.active);

    int forwarded = 0;
    roll->timerHooks.forwardSpaceToHost = [&forwarded] { ++forwarded; };
    // With the last argument true the count-in ends by forwarding a space key to the host;
    // onTogglePlayback is not called again, so plays stays at one entry.
    roll->startCountIn (0.0, 120.0, true);
    for (int i = 0; i < 4; ++i)
    {
        clock.advance (500.0);
        roll->timerCallback();
    }
    EXPECT_EQ (forwarded, 1);
    EXPECT_EQ (plays.size(), 1u);
}

// The tick samples the pointer's pitch at the playhead. When the playhead jumps back, the take so
// far is closed at the playback end, becomes one note, and a new take begins.
TEST_F (RollTimerProcessorTest, PerformTakeAcrossALoopWrapBecomesOneNote)
{
    roll->setTool (kToolPerform);
    roll->loopEndManual = true;
    roll->loopMarkerGhosted = false;
    roll->setPlaying (true);
    // Half a row is added to aim at the middle of row 60, so each sample reads that pitch and the
    // finished curve is flat.
    const float y = roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f;
    clock.pointer = { 300.0f, y };
    roll->timerState.take.pending = true;
    for (int i = 0; i < 16; ++i)
    {
        // Sixteen ticks at beats 0 to 3.75 give one sample each; the later 0.0 is behind the last
        // of them, which marks the wrap.
        roll->setPlayheadBeat (i * 0.25);
        roll->timerCallback();
    }
    ASSERT_TRUE (roll->timerState.take.recording);
    const auto samples = roll->timerState.take.samples.size();
    EXPECT_EQ (samples, 16u);
    const double end = roll->getPlaybackEndBeat();
    roll->setPlayheadBeat (0.0);  // the loop wraps
    roll->timerCallback();
    const auto notes = processor->mainSequence.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].nn, 60);
    EXPECT_EQ (notes[0].vel, 100);
    EXPECT_DOUBLE_EQ (notes[0].start, 0.0);
    // The note reaches the playback end, not just the last sample at 3.75.
    EXPECT_NEAR (notes[0].len, end, 1e-9);
    EXPECT_LT (notes[0].PP.size(), samples + 1) << "the flat take went through the take clean-up";
    for (const auto& p : notes[0].PP)
        EXPECT_NEAR (p.p, 0.0, 1e-9);
    EXPECT_EQ (roll->timerState.take.samples.size(), 1u);  // the next take starts at the loop start

    // A take of one sample makes no note.
    roll->timerState.take.samples = { { 2.0, 60.0, 0.5 } };
    roll->setPlayheadBeat (0.0);
    roll->loopEndManual = false;
    roll->timerState.take.samples[0].beat = 2.0;
    roll->finishPerformTake (2.01);
    EXPECT_EQ (processor->mainSequence.getNotes().size(), 1u);
    roll->setPlaying (false);
}

// With following on, a host playhead near the right edge is brought to the middle of the view:
// 0.95 - 0.5 leaves the start at 0.45 of the visible width, then clamped to the furthest allowed
// start.
TEST_F (RollTimerProcessorTest, HostPlayheadRecentresTheViewInPlugIns)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    bind();
    roll->clock = &clock;
    roll->uiFollow = 1;
    auto& pub = processor->block.published;  // the host's last reported position, playing or not
    pub.hostReportedPosition.store (true);
    const float visible = roll->getVisibleBeats();
    pub.lastHostPosition.store (roll->getBarStartBeat() + 0.95 * visible);
    roll->timerCallback();
    EXPECT_NEAR (roll->viewStartBeat, roll->clampViewStartBeat (std::max (64.0f - visible, 0.0f), 0.45f * visible), 1e-4);

    roll->uiFollow = 0;
    roll->viewStartBeat = 0.0f;
    // A new position, so the view stays because following is off and not because the playhead
    // stood still.
    pub.lastHostPosition.store (roll->getBarStartBeat() + 0.97 * visible);
    roll->timerCallback();
    EXPECT_FLOAT_EQ (roll->viewStartBeat, 0.0f);
}

// ---- status line --------------------------------------------------------------------------

struct HintCase
{
    const char* name;
    ToolHintInputs in;
    const char* expected;
};

class ToolHintTest : public ::testing::TestWithParam<HintCase>
{
};

TEST_P (ToolHintTest, ExactText)
{
    EXPECT_EQ (toolHintText (GetParam().in), GetParam().expected);
}

// Gives each input a recognisable value, such as K for the key, so the expected line shows where
// it lands. The erase suffix turns up only in the Pencil, Point and Select lines of the table.
ToolHintInputs hint (int tool, int rightClick = 0, int pointsMode = 1)
{
    ToolHintInputs in;
    in.tool = tool;
    in.key = "K";
    in.modifier = "Ctrl";
    in.eraseSuffix = "  |  Hold X+Drag: Erase";
    in.rightClickMode = rightClick;
    in.rightClickPointsMode = pointsMode;
    in.auditionKey = "Shift+Space";
    in.chordFamily = "Triads";
    in.chord = "Major";
    return in;
}

// In the table, mode 0 leaves out the wheel part, mode 1 shows the value while recording (0.5 as
// 50%), and mode 2 names Slide while idle.
ToolHintInputs take (bool recording, int mode, double value)
{
    auto in = hint (kToolPerform);
    in.takeRecording = recording;
    in.expressionMode = mode;
    in.expressionValue = value;
    return in;
}

// Tool 42 is not known, so it gets a fixed pencil line with V as its key instead of the K passed
// in.
INSTANTIATE_TEST_SUITE_P (
    Table, ToolHintTest,
    ::testing::Values (
        HintCase { "PencilMode0", hint (kToolPencil), "(K) Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts  |  RDrag: Erase  |  Ctrl+RDrag: Select pts  |  Esc: Stop all notes  |  Hold X+Drag: Erase" },
        HintCase { "PencilMode1", hint (kToolPencil, 1), "(K) Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts  |  RClick: Erase  |  Ctrl+RDrag: Select pts  |  Esc: Stop all notes  |  Hold X+Drag: Erase" },
        HintCase { "PointMode1", hint (kToolPoint), "(K) Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  Ctrl+RDrag: Select pts  |  RClick: Delete pt  |  Hold RClick: Menu  |  Hold X+Drag: Erase" },
        HintCase { "PointMode0", hint (kToolPoint, 0, 0), "(K) Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  Ctrl+RDrag: Select pts  |  RClick: Menu  |  Hold X+Drag: Erase" },
        HintCase { "Select", hint (kToolSelect), "(K) Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete  |  Hold X+Drag: Erase" },
        HintCase { "Cut", hint (kToolCut), "(K) Cut  |  Drag: Slice  |  Alt: Free  |  Ctrl: delete after  |  Shift: delete before" },
        HintCase { "Brush", hint (kToolBrush), "(K) Brush  |  Click+Drag: Paint pitch curve  |  +RClick: Lock to note  |  Ctrl+Q: Simplify" },
        HintCase { "StampMode1", hint (kToolStamp, 1), "(K) Stamp  |  Click: Place  |  Shift+Space / Hold Space: Preview active chord  |  Scroll: Type [Triads > Major]  |  Shift: Inv  |  Hold RClick: Menu" },
        HintCase { "PerformIdleSlide", take (false, 2, 0.3), "Perform  |  Press Play, then click+drag to record sliding pitch  |  Scroll: Slide" },
        HintCase { "PerformRecPressure", take (true, 1, 0.5), "REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel  |  Wheel: 50%" },
        HintCase { "PerformRecNone", take (true, 0, 0.5), "REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel" },
        HintCase { "Camera", hint (kToolCamera), "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete" },
        HintCase { "Unknown", hint (42), "(V) Pencil  |  LClick: Draw  |  DblClick note: Pitch pt  |  Shift+Click: Place pts  |  Space: Play  |  Esc: Stop all notes" }),
    [] (const auto& info) { return std::string (info.param.name); });

// Sources are added from the lowest priority up and none is cleared, so each check shows the new
// one winning: tool text, mode, hover, eraser hold, then a transient hint.
TEST_F (RollTimerTest, StatusHintPriorityAndDefaultPencilText)
{
    auto& s = AppSettings::getInstance();
    const int savedMode = s.rightClickMode;
    s.rightClickMode = 0;
    const juce::Image* icon = nullptr;
    roll->setTool (kToolPencil);
    const auto pencil = roll->updateStatusHint (icon);
    // The full text contains the user's key bindings, so it is compared only when they are the
    // ones spelled out below.
    if (getToolRegistry().getKeyText (21) == "X" && getToolRegistry().getBinding (0).key == 'v')
    {
        EXPECT_EQ (pencil, "(V) Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts  |  RDrag: Erase  |  "
                           "Ctrl+RDrag: Select pts  |  Esc: Stop all notes  |  Hold X+Drag: Erase");
    }
    EXPECT_EQ (icon, &roll->toolArt.hintGlyphs[0]);

    roll->status.modeHint = "mode";
    EXPECT_EQ (roll->updateStatusHint (icon), "mode");
    roll->status.hoverHint = "hover";
    EXPECT_EQ (roll->updateStatusHint (icon), "hover");
    // A hover hint takes the tool glyph away; the pointer from the earlier call must be reset, not
    // left standing.
    EXPECT_EQ (icon, nullptr);
    roll->status.eraserHold = true;
    EXPECT_TRUE (roll->updateStatusHint (icon).startsWith ("Eraser ("));
    roll->showHint ("transient", 1500);
    EXPECT_EQ (roll->updateStatusHint (icon), "transient");
    // At exactly 1500 ms the hint has expired; the next update clears its text and falls back to
    // the eraser hold.
    clock.advance (1500.0);
    EXPECT_TRUE (roll->updateStatusHint (icon).startsWith ("Eraser ("));
    EXPECT_TRUE (roll->hintText.isEmpty());
    s.rightClickMode = savedMode;
}

// When several blockers are active only one message is shown. Each step adds a stronger one on
// top: recording, Link swap, LFO Generator, Free Transform.
TEST_F (RollTimerTest, ModalBlockerOrder)
{
    EXPECT_EQ (roll->getModalBlockerMessage(), "");
    roll->timerState.take.recording = true;
    EXPECT_EQ (roll->getModalBlockerMessage(), "Stop recording first");
    roll->status.linkSwapActive = [] { return true; };
    EXPECT_EQ (roll->getModalBlockerMessage(), "Restore the Link MIDI swap first - states are per instance");
    roll->status.lfoGeneratorOpen = [] { return true; };
    EXPECT_EQ (roll->getModalBlockerMessage(), "Close the LFO Generator first");
    roll->status.freeTransformActive = [] { return true; };
    EXPECT_EQ (roll->getModalBlockerMessage(), "Apply or cancel Free Transform first (Enter / Esc)");
    roll->timerState.take.recording = false;
}

// Held MIDI input replaces the tool hint, with wording that depends on trigger mode, but gives way
// to the tool hint while the processor records.
TEST_F (RollTimerProcessorTest, MidiInputNoticeUnlessRecording)
{
    const juce::Image* icon = nullptr;
    bool trigger = true;
    roll->status.midiInputHeld = [] { return true; };
    roll->status.triggerMode = [&trigger] { return trigger; };
    EXPECT_EQ (roll->updateStatusHint (icon), "MIDI in - TRIGGER mode: notes launch cues. Switch to AUTO to play and record them.");
    trigger = false;
    EXPECT_EQ (roll->updateStatusHint (icon), "MIDI in - press the transport RECORD dot to capture what you play.");
    processor->isRecording = true;
    EXPECT_TRUE (roll->updateStatusHint (icon).contains ("Pencil"));
    processor->isRecording = false;
}

} // namespace
} // namespace tq::test

namespace tq::test
{
namespace
{

// Names the chord from held keys, from bent sweep notes and from the notes under the playhead.
// Comparing with the first result, not a fixed name, shows that the three ways agree.
TEST_F (RollTimerProcessorTest, LiveInputAndPlayheadChordNames)
{
    EXPECT_EQ (roll->describeLiveInput(), "");
    std::vector<int> keys { 64, 60, 67 };
    roll->status.keyboardHeldNotes = [&keys] { return keys; };
    const auto held = roll->describeLiveInput();
    EXPECT_FALSE (held.isEmpty());
    // The same chord reached through a bent sweep note: 62 bent up two semitones is 64.
    keys = { 60, 67 };
    processor->mpePitchBendRange = 48;
    // Bend 8192 is the centre. With a range of 48 semitones, two semitones are 16384 / 48 = 341
    // steps, giving 8533, or about 1.998 semitones, which rounds to key 64.
    roll->status.sweepNotes = [] { return std::vector<std::pair<int, int>> { { 62, 8192 + 2 * 8192 / 48 } }; };
    EXPECT_EQ (roll->describeLiveInput(), held);
    roll->status.triggerMode = [] { return true; };
    // Trigger mode silences the readout even with keys and sweep notes still held.
    EXPECT_EQ (roll->describeLiveInput(), "");

    for (const int p : { 60, 64, 67 })
        processor->mainSequence.addNote (p, 0.0, 2.0);
    roll->refreshNoteCache();
    EXPECT_EQ (roll->updateChordReadout(), "");  // not playing
    roll->setPlaying (true);
    // The notes span beats 0 to 2, so beat 1 finds all three and beat 3 finds none.
    roll->setPlayheadBeat (1.0);
    EXPECT_EQ (roll->updateChordReadout(), held);
    roll->setPlayheadBeat (3.0);
    EXPECT_EQ (roll->updateChordReadout(), "");
    roll->setPlaying (false);
}

} // namespace
} // namespace tq::test
