// The timer's view exchange: every saved value survives an editor opened and ticking, the
// restore after a load runs once, the loop region rule, snapping saved on change only and the
// lane routing rebuilt once per change.

#include "editor/core/EditorFixture.h"

#include "pianoroll/core/RollClock.h"
#include "pianoroll/lanes/RollExpressionPanelState.h"

namespace tq
{
namespace
{

using test::EditorTest;

// Tests that compare what the roll, the processor and the audio side hold after whole editor
// ticks.
class EditorExchangeTest : public test::SteppedEditorTest
{
protected:
    // Runs one tick before handing the editor back, so a test starts after the first exchange
    // between roll and processor. The processor has to be made first, and its starting values set,
    // since this first tick already acts on them.
    TonquillAudioProcessorEditor& open()
    {
        auto& e = openSteppedEditor();
        e.runTick();
        return e;
    }
    // Turns the whole sketch into one string, so a single comparison catches a change in whatever
    // the document saves, not just in the fields a test thinks of.
    juce::String document() { return processor->buildSketchDocument()->toString(); }
};

// Fills the view state for the survival test. A field left at its default here would hide a loss,
// because an editor that reset it would write the same value back; a newly saved field therefore
// needs a line here too.
void setEveryViewValue (SketchViewState& v)
{
    v.scaleHighlight = true;
    v.scaleRoot = 5;
    v.scaleMode = 2;
    v.scaleFlats = true;
    v.scaleLock = true;
    v.scaleKeyChosen = true;
    v.scalePredictor = true;
    v.viewScrollX = 12.0f;
    v.viewScrollY = 40.0f;
    v.viewZoomX = 3.0f;
    v.viewZoomY = 4.0f;
    v.exprPanelOpen = true;
    v.joinLen = 0.75;
    v.joinRand = true;
    v.joinRMin = 0.05;
    v.joinRMax = 0.5;
    v.noteWidthFactor = 0.5f;
    v.pitchPointSize = 12.0f;
    v.playheadColor = 0xFF112233;
    v.playheadOpacity = 0.5f;
    v.playheadThickness = 3.0f;
    v.spaceBarDAW = true;
    v.uiTool = 3;
    v.uiTriplet = true;
    v.uiGridFixed = 4;
    v.uiGridDotted = true;
    v.uiGridVis = false;
    v.uiGridOp = 0.25f;
    v.uiClean = true;
    v.uiReveal = true;
    v.uiFollow = 2;
    v.uiMarker = 6.5;
    v.uiExprH = 220;
    v.uiExprTab = 2;
    v.uiEDO = 19;
    v.uiRampD = 3.0;
    v.uiRampT = 0.5;
    v.uiRampExt = true;
    v.uiRampEnd = true;
    v.uiStrumAmt = 0.25;
    v.uiStrumDir = 1;
    v.uiStrumKeep = false;
    v.uiNoteLen = 0.5;
    v.uiKbOctave = 5;
    v.savedDesigns = { SavedNoteDesign { "Warm", 0xFFAA0000, 0xFF00AA00, true } };
    v.autoColor = false;
    v.exprPitchGlobal = true;
    v.exprPitchMin = 30.0;
    v.exprPitchMax = 90.0;
    v.exprPitchHz = true;
    v.savedExprGrads = { SavedExprGradient { "Fade", {} } };
    v.customNoteSettings[60] = CustomNoteSetting { "Kick", true, 0xFF334455 };
    v.tuneSnapOn = true;
    v.tuneSnapIdx = 2;
    v.tuneSnapHz = 432.0;
    v.tuneRootSrc = 1;
}

TEST_F (EditorExchangeTest, EveryValueSurvivesAnEditorThatTicksAndCloses)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    setView (setEveryViewValue);
    auto& p = *processor;
    // The loop, playback mode, trigger note and groove are held on the processor and not in
    // SketchViewState, so setEveryViewValue does not reach them. The start bar of 3, the manual
    // end at beat 24 and the count of 2 go in before the snapshot like the view values.
    p.block.loopStartBar.store (3.0);
    p.loopEndBeat.store (24.0);
    p.loopEndManual.store (true);
    p.loopMarkerGhosted.store (false);
    p.block.loopCount.store (2.0);
    p.block.playbackMode.store (1);
    p.triggerNote.store (48);
    p.playbackGroove.on.store (true);
    p.playbackGroove.swing.store (0.3);
    p.setTransportRange (0.0, 24.0);  // the end the manual loop end gives
    // A new editor binds the pattern it shows; bound from the start here, so only a lost view
    // value changes the document.
    p.patternList.bindMainSequence (p.mainSequence);
    p.boundPatternId.store (p.patternList.findAdoptedPattern()->id);
    // The snapshot comes last, after the setters and the pattern binding: anything stored later
    // would look like a change made by the editor.
    const auto before = document();

    auto& e = open();
    // With the tick inside open() this makes four, so a value that goes wrong only when it is
    // copied back on a later tick still shows up.
    for (int i = 0; i < 3; ++i)
        e.runTick();
    EXPECT_EQ (document(), before) << "after ticking";
    // Closing is checked apart from ticking, as the destructor could write values of its own. The
    // reference e dangles from here on, and the last comparison goes through the processor alone.
    editor.reset();
    EXPECT_EQ (document(), before) << "after closing";
}

// Covers both directions of the exchange: a pending load sends the processor's values to the roll
// once, and after that the roll's live values overwrite the processor's.
TEST_F (EditorExchangeTest, RestoreAfterALoadRunsOnceAndClamps)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = open();
    int restores = 0;
    // The hook is replaced by a counter, so the test sees how often the tick asks for a restore
    // and ignores which pattern and position it names.
    e.onRestorePatternAfterLoad = [&] (int, double) { ++restores; };

    // The values go in after the editor is open and before the pending flag is raised. Without the
    // flag the next tick would copy the roll's values over them.
    setView ([] (SketchViewState& v)
    {
        v.uiEDO = 200;
        v.uiExprH = 90;
        v.uiFollow = 3;
    });
    // The flag stands in for a finished load. The tick takes it and clears it, which is what keeps
    // the restore from running again.
    processor->stateLoadedPending.store (true);
    e.runTick();
    EXPECT_FALSE (processor->stateLoadedPending.load());
    EXPECT_EQ (restores, 1);
    // 200 divisions come down to the upper limit of 128 and a lane height of 90 goes up to the
    // lower limit of 150, while the follow value 3 is in range and passes unchanged.
    EXPECT_EQ (e.roll.edoDivisions, 128);
    EXPECT_EQ (e.roll.expressionLaneHeight, 150);
    EXPECT_EQ (e.roll.uiFollow, 3);

    // Without a new load the processor's values are the copy of the live ones.
    setView ([] (SketchViewState& v) { v.uiFollow = 0; });
    e.runTick();
    e.runTick();
    EXPECT_EQ (restores, 1);
    EXPECT_EQ (e.roll.uiFollow, 3);
    // The 0 stored above has been replaced by the roll's 3, and the divisions read 128 and not the
    // loaded 200, so the limited value is also what the next save would write.
    EXPECT_EQ (processor->copyViewState().uiFollow, 3);
    EXPECT_EQ (processor->copyViewState().uiEDO, 128);
}

// The lane tab left open comes back with the sketch in a new processor and editor (as after a
// restart): a note lane, a controller lane by its id, and a controller lane the sketch no longer
// has, which falls back to Velocity at the first paint.
TEST_F (EditorExchangeTest, TheLaneTabLeftOpenComesBackWithTheSketch)
{
    // The row's tab is what the first editor leaves open, and expectedTab is what the second one
    // shows after its first paint. The two differ just in the row whose lane is removed.
    struct Case
    {
        const char* name;
        int tab;
        bool controller, laneRemoved;
        int expectedTab;
    };
    const Case cases[] = {
        { "slide", kExpressionSlide, false, false, kExpressionSlide },
        { "controller lane", kExpressionController, true, false, kExpressionController },
        { "controller lane removed before the save", kExpressionController, true, true, kExpressionVelocity },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        // The Mod lane comes first so that Cutoff is not the first lane: a restore that simply
        // took the first controller lane would show controller 1 and fail.
        processor->mainSequence.addCCLane (1, "Mod");
        const int lane = processor->mainSequence.addCCLane (74, "Cutoff");
        auto& e = open();
        e.roll.refreshCCLaneCache();
        e.roll.setExpressionPanelOpen (true);
        e.roll.expressionLaneTab = c.tab;
        if (c.controller)
            e.roll.expressionCcLaneId = lane;
        // This tick carries the open tab and the lane id from the roll into the processor. Without
        // it the saved state would still hold the values from before the change.
        e.runTick();
        if (c.laneRemoved)
        {
            // The lane goes behind the roll's back: the saved tab still names it.
            processor->mainSequence.removeCCLane (lane);
        }
        // The editor goes before the state is taken, and before makeProcessor replaces the
        // processor it works on.
        editor.reset();
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        // The state is loaded before the second editor opens, so the tab has to come from the
        // saved data alone.
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        auto& second = open();
        second.roll.refreshCCLaneCache();
        second.roll.setSize (1200, 700);
        second.roll.setExpressionPanelOpen (true);
        // No pixel is read from this image. It is there because the fallback to Velocity happens
        // while painting, so the tab can be checked only after a paint.
        juce::Image image (juce::Image::ARGB, 1200, 700, true);
        {
            juce::Graphics g (image);
            second.roll.paintEntireComponent (g, false);
        }
        EXPECT_EQ (second.roll.expressionLaneTab, c.expectedTab);
        if (c.expectedTab == kExpressionController)
        {
            // The id from the first processor is compared with the one in the second, so lane ids
            // have to survive saving and loading. The lookup below then shows that the id still
            // leads to controller 74.
            EXPECT_EQ (second.roll.expressionCcLaneId, lane);
            const auto* shown = second.roll.findCachedLane (second.roll.expressionCcLaneId);
            ASSERT_NE (shown, nullptr);
            EXPECT_EQ (shown->cc, 74);
        }
    }
}

// A loop is sent as on from 1/32 beat, which is 0.03125. From 4.0 to 4.02 is 0.02 beat, so the
// loop goes out as off and keeps the processor's range 1..5 in place of the tiny one.
TEST (EditorLoopRegion, SentOnlyWhenLongEnoughAndNotDragging)
{
    // The field send tells whether the processor is told at all, and the sent fields are what it
    // is told. When nothing is sent they stay false and 0.
    struct Case
    {
        const char* name;
        bool on, dragging;
        double start, end;
        bool send, sentOn;
        double sentStart, sentEnd;
    };
    // The processor's loop is 1..5.
    const Case cases[] = {
        { "a loop of 2 beats", true, false, 4.0, 6.0, true, true, 4.0, 6.0 },
        { "exactly 1/32 beat", true, false, 4.0, 4.03125, true, true, 4.0, 4.03125 },
        { "0.02 beats is off with the old range", true, false, 4.0, 4.02, true, false, 1.0, 5.0 },
        { "off", false, false, 4.0, 6.0, true, false, 1.0, 5.0 },
        { "during a drag nothing", true, true, 4.0, 6.0, false, false, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The last two arguments are the processor's present range, used when the loop is off or
        // too short.
        const auto r = decideLoopRegion (c.on, c.dragging, c.start, c.end, 1.0, 5.0);
        EXPECT_EQ (r.send, c.send);
        EXPECT_EQ (r.on, c.sentOn);
        EXPECT_EQ (r.start, c.sentStart);
        EXPECT_EQ (r.end, c.sentEnd);
    }
}

TEST_F (EditorExchangeTest, TickSendsTheRollsLoopToTheAudioSide)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = open();
    bool dragging = false;
    // The hook reads the local flag by reference, so the test starts and ends a drag between ticks
    // by setting one variable.
    e.loopDragActive = [&] { return dragging; };
    e.roll.timeSelectionActive = true;
    e.roll.timeSelectionStart = 8.0;
    e.roll.timeSelectionEnd = 12.0;
    e.runTick();
    // A copy of the channel's state, which does not follow later ticks; it is read again after
    // each step.
    auto now = processor->getTransportChannel().current();
    EXPECT_TRUE (now.loopOn);
    EXPECT_EQ (now.loopStart, 8.0);
    EXPECT_EQ (now.loopEnd, 12.0);

    dragging = true;
    // 8..9 is a full beat and would be accepted, so the drag alone is what holds it back.
    e.roll.timeSelectionEnd = 9.0;
    e.runTick();
    EXPECT_EQ (processor->getTransportChannel().current().loopEnd, 12.0) << "nothing sent while dragging";

    dragging = false;
    // 0.02 beat is below the 1/32 limit: the loop turns off, and the range stays at 8..12, the
    // last one sent.
    e.roll.timeSelectionEnd = 8.02;
    e.runTick();
    now = processor->getTransportChannel().current();
    EXPECT_FALSE (now.loopOn);
    EXPECT_EQ (now.loopStart, 8.0);
    EXPECT_EQ (now.loopEnd, 12.0);
}

TEST_F (EditorExchangeTest, SnappingIsSavedWhenItChangesOnly)
{
    // The watch compares each pair with the one before. Its first call has nothing to compare with
    // and returns false, or else opening an editor would count as a change and cause a save.
    SnappingWatch watch;
    EXPECT_FALSE (watch.changed (true, true)) << "the first values are only stored";
    EXPECT_FALSE (watch.changed (true, true));
    EXPECT_TRUE (watch.changed (false, true));
    EXPECT_FALSE (watch.changed (false, true));
    EXPECT_TRUE (watch.changed (false, false));

    auto& settings = AppSettings::getInstance();
    // The settings object is shared by the whole test process and saved to disk, so the old value
    // is kept here, then put back and saved at the end.
    const bool savedTime = settings.timeSnapping;
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& e = open();
    e.runTick();
    // The ticks before this have already stored the starting value, so flipping it is seen as a
    // change. Setting the opposite of the saved value makes the test work whichever way the
    // setting stood.
    e.roll.timeSnapping = ! savedTime;
    e.runTick();
    EXPECT_EQ (settings.timeSnapping, ! savedTime);
    settings.timeSnapping = savedTime;
    settings.saveSettings();
}

// The counter goes up once for each lane asked about, so it tells how often the list was built: 2
// lanes give 2, the toggle adds 2 more for 4, and a third lane adds 3 for 7.
TEST_F (EditorExchangeTest, LaneOutputToggleRebuildsTheRoutingOnce)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& seq = processor->mainSequence;
    const int modLane = seq.addCCLane (1, "Mod");
    const int cutoffLane = seq.addCCLane (74, "Cutoff");
    auto& e = open();

    std::uint64_t identity = 1;
    std::set<int> outputs { modLane };
    int asked = 0;
    e.laneOutputs = [&]
    {
        return LaneOutputSource { identity, [&] (int lane)
                                  {
                                      ++asked;
                                      return outputs.count (lane) > 0;
                                  } };
    };
    e.runTick();
    EXPECT_EQ (asked, 2) << "built once from both lanes";
    e.runTick();
    e.runTick();
    EXPECT_EQ (asked, 2) << "not rebuilt while nothing changed";

    // The set and the identity change together. The identity stands for the state of the outputs,
    // so a tick can see that something was toggled without asking about the lanes again.
    outputs.insert (cutoffLane);
    ++identity;
    e.runTick();
    e.runTick();
    EXPECT_EQ (asked, 4) << "a toggle rebuilds once";

    // The identity stays as it is here, so the change in the lane list has to trigger the rebuild
    // by itself.
    seq.addCCLane (7, "Volume");
    e.runTick();
    EXPECT_EQ (asked, 7) << "a new lane rebuilds";

    // Built directly to check the contents. Volume has no entry in the set and is left out, and
    // the other two keep the order of the lanes.
    const auto list = buildLaneRouting (seq.getCCLanes(), [&] (int lane) { return outputs.count (lane) > 0; });
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].controller, 1);
    EXPECT_EQ (list[0].lane, modLane);
    EXPECT_EQ (list[1].controller, 74);
    EXPECT_EQ (list[1].lane, cutoffLane);
}

} // namespace
} // namespace tq
