// What the roll's timer repaints in the tick it stops: the fades it ran show their last frames
// without a whole repaint, a wheel step and the hover after it leave it nothing to repaint, and a
// header tip whose delay has passed repaints only the tip.

#include "pianoroll/input/hover/RollRepaintFixture.h"

#include "pianoroll/core/RollTimerClosing.h"
#include "pianoroll/paint/notes/RollImageCompare.h"

#include <functional>
#include <limits>

namespace tq::test
{
namespace
{

class RollTimerClosingTest : public RollRepaintTest
{
};

// Each fade the roll runs over time ends on the screen as a whole paint shows it: the frames,
// the last included, are repainted by the steps that run them, not by the timer's last tick.
TEST_F (RollTimerClosingTest, FadesShowTheirLastFrameOnTheScreen)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare, start;
        std::function<bool()> ended;
    };
    juce::Rectangle<int> watched;
    const auto lowerHalf = [this, &watched]
    {
        const int top = roll->getHeight() / 2;
        watched = { roll->keyboardWidth, top, roll->getWidth() - roll->keyboardWidth, roll->getHeight() - top };
    };
    const Case cases[] = {
        { "expression panel opens",
          [this, lowerHalf] { roll->setExpressionPanelOpen (false); lowerHalf(); },
          [this] { roll->toggleExpressionPanel(); },
          [this] { return roll->expressionPanelProgress == 1.0; } },
        { "expression panel closes",
          [this, lowerHalf] { roll->setExpressionPanelOpen (true); lowerHalf(); },
          [this] { roll->toggleExpressionPanel(); },
          [this] { return roll->expressionPanelProgress == 0.0; } },
        { "quick button's gear fades out",
          [this, &watched]
          {
              roll->setExpressionPanelOpen (false);
              settle();
              clock.pointer = roll->quickBar.actionRects[0].getCentre();
              hover (clock.pointer);
              runToRest();
              watched = roll->quickBar.gearRect.getSmallestIntegerContainer();
          },
          [this]
          {
              clock.pointer = { 500.0f, 300.0f };
              hover (clock.pointer);
          },
          [this] { return ! roll->quickBar.gearOpen && roll->quickBar.gearRect.isEmpty(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        watched = {};
        c.prepare();
        settle();
        ASSERT_FALSE (watched.isEmpty());
        ASSERT_FALSE (c.ended());
        c.start();
        EXPECT_GT (runToRest (watched), 2) << "not a fade over several frames";
        EXPECT_TRUE (c.ended());
        EXPECT_LE (maxChannelDifference (screen, wholePaint()), kRounding);
    }
}

// A wheel step repaints what it moved; the hover after it (the window's mouse move on the wheel
// button's release) and the timer it starts repaint nothing more, and the screen is a whole paint.
TEST_F (RollTimerClosingTest, WheelStepAndHoverLeaveTheTimerNothingToRepaint)
{
    for (int i = 0; i < 120; ++i)
        add (makeNote (40 + (i * 7) % 40, i * 0.125, 0.25 + 0.25 * (i % 4)));
    struct Case
    {
        const char* what;
        float dy;
        int mods;
    };
    const Case cases[] = { { "zoom in", 0.2f, kCtrl }, { "zoom out", -0.2f, kCtrl }, { "scroll down", -0.2f, 0 },
                           { "scroll up", 0.2f, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settle();
        wheel (c.dy, c.mods);
        clock.modifiers = {};
        EXPECT_GT (paintAsked(), 0);
        hover (clock.pointer);
        paintAsked();
        ASSERT_TRUE (roll->isTimerRunning());
        EXPECT_EQ (tickUntilStopped(), 0);
        EXPECT_LE (maxChannelDifference (screen, wholePaint()), kRounding);
    }
}

// Notes changed outside the roll while its timer runs are picked up by a tick, which shows them:
// the timer's stop no longer repaints the whole roll to do it.
TEST_F (RollTimerClosingTest, NotesChangedOutsideTheRollAreShownByTheTickThatFindsThem)
{
    add (makeNote (60, 2.0, 1.0));
    settle();
    roll->noteUserActivity();
    seq.addNoteCopy (makeNote (64, 4.0, 1.0));
    tickUntilStopped();
    EXPECT_LE (maxChannelDifference (screen, wholePaint()), kRounding);
}

// A header tip whose delay passes while the timer runs is repainted alone, and the timer's last
// tick repaints it when it comes due then; the screen shows it as a whole paint does.
TEST_F (RollTimerClosingTest, ADueHeaderTipRepaintsOnlyTheTip)
{
    settle();
    roll->setHeaderTip ({ 600.0f, 200.0f, 30.0f, 20.0f }, "Snap", "Text", "Extra");
    roll->noteUserActivity();
    clock.advance (480.0);
    roll->timerState.countIn.active = true;  // keeps the timer running
    roll->timerState.countIn.nextClickMs = std::numeric_limits<juce::int64>::max();
    roll->timerCallback();
    EXPECT_EQ (paintAsked(), 0);
    EXPECT_FALSE (roll->hoverTip.visible);
    clock.advance (33.0);
    roll->timerCallback();
    const auto tip = headerTipArea (*roll);
    EXPECT_TRUE (tip.contains (roll->layoutHeaderTip().bounds.getSmallestIntegerContainer()));
    EXPECT_EQ (recorder->asked.getBounds(), tip);
    paintAsked();
    EXPECT_TRUE (roll->hoverTip.visible);
    EXPECT_LE (maxChannelDifference (screen, wholePaint()), kRounding);

    // Due when the timer stops: its last tick repaints the tip, not the roll.
    settle();
    roll->repaint (headerTipArea (*roll));
    roll->hoverTip.clear();
    paintAsked();
    roll->timerState.countIn.active = false;
    roll->setHeaderTip ({ 300.0f, 200.0f, 30.0f, 20.0f }, "Loop", "Text", "");
    roll->hoverTip.showAtMs = clock.nowMs;
    roll->noteUserActivity();
    EXPECT_EQ (timerClosingAreas (*roll).getBounds(), headerTipArea (*roll));
    EXPECT_EQ (tickUntilStopped(), pixelsOf (juce::RectangleList<int> (headerTipArea (*roll))));
    EXPECT_TRUE (roll->hoverTip.visible);
    EXPECT_LE (maxChannelDifference (screen, wholePaint()), kRounding);
}

} // namespace
} // namespace tq::test
