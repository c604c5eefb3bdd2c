// Posted roll calls after the roll is gone, the host cursor's two columns and markers on a
// plug-in build (and nothing in the standalone, while playing or before a reported position),
// and the EXPRESSION panel's slide on a stepped clock.

#include "RollFixture.h"
#include "RollProcessorFixture.h"

#include "pianoroll/core/RollDeferredCalls.h"
#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/design/CustomNoteSettingsDialog.h"

#include <thread>

namespace tq::test
{
namespace
{

// Runs the message loop for 20 ms so that calls posted before it get their turn. Until then a
// posted call has had no effect.
void runPosted() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

} // namespace

TEST_F (RollTest, PostedCallsAfterTheRollIsGoneDoNothing)
{
    // A SafePointer becomes null when its component is deleted. The posted calls carry one in
    // place of a raw pointer, so they can tell that the roll is gone.
    juce::Component::SafePointer<PianoRollEditor> safe (roll.get());
    postRollRepaint (safe);
    std::thread worker ([safe] { postRollRepaint (safe); });  // as a scan layer's analyser posts
    // Joining first makes sure the worker has posted while the roll still exists. The calls are
    // then pending when reset() deletes it, which is the order under test.
    worker.join();
    postNoteSettingsClose (safe);
    roll.reset();
    runPosted();  // a call that touched the roll would be a use after free
    EXPECT_EQ (safe.getComponent(), nullptr);
}

TEST_F (RollTest, NoteSettingsCloseDeletesTheOpenDialogOnALaterTurn)
{
    juce::Component::SafePointer<PianoRollEditor> safe (roll.get());
    postNoteSettingsClose (safe);  // none open: only repaints
    runPosted();
    const int children = roll->getNumChildComponents();
    roll->commandHooks.showCustomNoteSettings (60, { 10.0f, 200.0f });
    auto& picker = *roll->colourPickerFeature;
    // Watching the dialog itself shows that it was really deleted, not just forgotten by the
    // picker or detached from the roll.
    juce::Component::SafePointer<juce::Component> dialog (picker.getNoteSettingsDialog());
    ASSERT_NE (dialog.getComponent(), nullptr);
    EXPECT_EQ (roll->getNumChildComponents(), children + 1);
    postNoteSettingsClose (safe);
    // The close must wait for a later turn of the loop, so that code of the dialog that asked for
    // it can return before the dialog is deleted.
    EXPECT_NE (picker.getNoteSettingsDialog(), nullptr) << "not inside the call";
    runPosted();
    EXPECT_EQ (picker.getNoteSettingsDialog(), nullptr);
    EXPECT_EQ (dialog.getComponent(), nullptr) << "deleted";
    EXPECT_EQ (roll->getNumChildComponents(), children);
}

TEST_F (RollTest, CursorColumnIsTenPixelsOverTheGridAndNothingOffTheRoll)
{
    // The fractions are there on purpose: top 90.5 and height 400.7 are both cut down to whole
    // pixels, 90 and 400.
    const juce::Rectangle<float> grid (60.0f, 90.5f, 900.0f, 400.7f);
    const int w = roll->getWidth();
    struct Case { float x; juce::Rectangle<int> column; };
    // The left edge is x - 5 cut to a whole number: 100.7 gives 95. With -4.5 the column covers -9
    // to 1 and still touches the roll, while -6 ends at -1 and yields an empty rectangle. On the
    // right, w + 4 starts at the last pixel and w + 5 just misses it.
    const Case cases[] = {
        { 100.7f, { 95, 90, 10, 400 } },
        { -4.5f, { -9, 90, 10, 400 } },  // truncated toward zero, still reaches the roll
        { -6.0f, {} },
        { static_cast<float> (w) + 4.0f, { w - 1, 90, 10, 400 } },
        { static_cast<float> (w) + 5.0f, {} },
        { 1.0e7f, {} },
        { -1.0e9f, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (repaintCursorColumn (*roll, grid, c.x), c.column) << c.x;
}

class HostCursorTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        // The plug-in type is chosen before bind(), since the cursor is meant for a host and does
        // nothing in the standalone.
        makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        bind();
        roll->clock = &clock;
        roll->navBarVisible = true;  // the docked navigation bar with its playhead marker
        roll->navFloating = false;
        // The layout is updated after the navigation bar flags are set. Otherwise the marker
        // rectangles could be taken from a header without the bar.
        roll->updateHeaderLayout();
    }
    void report (double beat)
    {
        auto& pub = processor->block.published;
        // The position goes in before the flag, so a reader that sees the flag does not pick up an
        // old position.
        pub.lastHostPosition.store (beat);
        pub.hostReportedPosition.store (true);
    }
    // Works out the expected column from the view mapping, with the same cut to whole pixels as
    // the cursor code.
    juce::Rectangle<int> columnAt (double beat) const
    {
        const auto grid = roll->getRollContentArea();
        return { static_cast<int> (roll->beatToX (beat) - 5.0f), static_cast<int> (grid.getY()), 10,
                 static_cast<int> (grid.getHeight()) };
    }
    SteppedRollClock clock;
};

TEST_F (HostCursorTest, RepaintsTheOldAndNewColumnsAndMarkersOnly)
{
    ASSERT_FALSE (processor->isHostPlaying()) << "follows the reported position, playing or not";
    roll->loopStartBar = 2.0;  // the timeline starts at the bar: host beat 6 is beat 2 here
    const double bar = roll->getBarStartBeat();
    report (bar + 2.0);
    auto step = stepHostCursor (*roll);
    ASSERT_TRUE (step.moved);
    EXPECT_DOUBLE_EQ (step.beat, 2.0);
    EXPECT_TRUE (step.columns[0].isEmpty()) << "nothing drawn before the first step";
    EXPECT_EQ (step.columns[1], columnAt (2.0));
    EXPECT_TRUE (step.markers[0].isEmpty());
    EXPECT_EQ (step.markers[1], roll->getNavBarPlayheadRect (2.0));
    EXPECT_FALSE (step.markers[1].isEmpty());

    report (bar + 2.0 + 1.0e-7);  // within 1e-6: nothing
    EXPECT_FALSE (stepHostCursor (*roll).moved);

    report (bar + 3.5);
    step = stepHostCursor (*roll);
    ASSERT_TRUE (step.moved);
    // Index 0 is where the cursor was last drawn and index 1 where it goes now. Both need
    // repainting, or the old line would stay on screen.
    EXPECT_EQ (step.columns[0], columnAt (2.0));
    EXPECT_EQ (step.columns[1], columnAt (3.5));
    EXPECT_EQ (step.markers[0], roll->getNavBarPlayheadRect (2.0));
    EXPECT_EQ (step.markers[1], roll->getNavBarPlayheadRect (3.5));

    // The timer's tick runs the same step.
    report (bar + 5.0);
    roll->timerCallback();
    EXPECT_DOUBLE_EQ (roll->timerState.hostBeatDrawn, 5.0);
}

TEST_F (HostCursorTest, NothingBeforeAReportedPositionWhilePlayingOrStandalone)
{
    EXPECT_FALSE (stepHostCursor (*roll).moved) << "no position reported yet";
    report (4.0);
    roll->setPlaying (true);
    EXPECT_FALSE (stepHostCursor (*roll).moved) << "the roll plays itself";
    roll->setPlaying (false);
    // The position of 4 was not used up while the roll played, so the cursor moves to it on the
    // first step after the stop.
    EXPECT_TRUE (stepHostCursor (*roll).moved);

    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    bind();
    report (4.0);
    EXPECT_FALSE (stepHostCursor (*roll).moved);
    // -1.0e9 is the drawn beat while there is no host cursor. The refused step must not record a
    // position.
    EXPECT_DOUBLE_EQ (roll->timerState.hostBeatDrawn, -1.0e9);
}

class ExpressionSlideTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        // A start well above zero lets a stale start time of 0 show up as a huge elapsed time.
        clock.nowMs = 5000.0;
        roll->clock = &clock;
    }
    // The clock moves before the callback, because the slide advances by the time passed since its
    // last frame.
    double tick (double ms)
    {
        clock.advance (ms);
        roll->timerCallback();
        return roll->expressionPanelProgress;
    }
    SteppedRollClock clock;
};

TEST_F (ExpressionSlideTest, ToggleTwiceReversesFromWhereItIs)
{
    roll->toggleExpressionPanel();
    EXPECT_TRUE (roll->isTimerRunning());
    const double opened = tick (34.0);
    // A full slide takes 170 ms, so 34 ms moves it by 0.2.
    EXPECT_NEAR (opened, 34.0 / 170.0, 1e-9);
    clock.advance (10.0);
    roll->toggleExpressionPanel();  // within 50 ms of the first
    EXPECT_DOUBLE_EQ (roll->expressionPanelProgress, opened) << "no jump";
    // The second toggle restarts the frame clock, so only 17 ms count: 0.2 - 0.1 = 0.1. With the
    // 10 ms included it would drop by about 0.16.
    EXPECT_NEAR (tick (17.0), opened - 0.1, 1e-9) << "the 10 ms before the toggle do not count";
    // 100 ms would move it by 0.59, far past the end, so the progress stops at exactly 0 and stays
    // there on the next tick.
    EXPECT_DOUBLE_EQ (tick (100.0), 0.0);
    EXPECT_DOUBLE_EQ (tick (33.0), 0.0);
}

TEST_F (ExpressionSlideTest, AStalledTickMovesAtMostATenthOfASecond)
{
    roll->toggleExpressionPanel();
    // The five seconds are capped at 100 ms, which gives 0.1 / 0.17 = 0.59 of the way. The next
    // 100 ms would pass 1 and is held there.
    EXPECT_NEAR (tick (5000.0), 0.1 / 0.17, 1e-9);
    EXPECT_DOUBLE_EQ (tick (100.0), 1.0);
}

TEST_F (ExpressionSlideTest, OpeningAnOpenPanelOnlyRestartsTheClock)
{
    roll->expressionPanelOpen = true;
    roll->expressionPanelProgress = 1.0;
    clock.advance (700.0);
    // The panel is already fully open, so the start time becomes 5700 while the progress must
    // neither restart from 0 nor pass 1.
    roll->beginExpressionPanelAnimation();
    EXPECT_EQ (roll->expr.animLastTime, static_cast<juce::uint32> (clock.nowMs));
    EXPECT_DOUBLE_EQ (tick (33.0), 1.0);
}

TEST_F (ExpressionSlideTest, AParameterLaneOpensThePanelFromItsFirstFrame)
{
    roll->expr.animLastTime = 0;  // a clock long stale
    roll->showParameterLane (3, "Cutoff");
    EXPECT_TRUE (roll->expressionPanelOpen);
    EXPECT_TRUE (roll->isTimerRunning());
    // One 33 ms frame gives about 0.19. Measured from the stale 0, the elapsed time would hit the
    // 100 ms cap and give 0.59.
    EXPECT_NEAR (tick (33.0), 33.0 / 170.0, 1e-9) << "no capped jump on the first frame";
}

} // namespace tq::test
