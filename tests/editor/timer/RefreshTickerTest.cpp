// A tick on the window's refreshes: the ticks keep their period on refreshes of several rates,
// the own timer only watches while refreshes come, and takes the tick over when they stop; the
// editor's tick rides the refreshes of its window.

#include "editor/core/EditorFixture.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"

#include "ui/RefreshTicker.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq
{
namespace
{

struct Ticked
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
    std::vector<double> at;
    double now = 0.0;
    RefreshTicker ticker { window, [this] { at.push_back (now); } };
    Ticked() { ticker.nowMs = [this] { return now; }; }
};

TEST (RefreshTicker, TicksKeepTheirPeriodOnRefreshesOfEachRate)
{
    struct Case
    {
        double refreshMs;
        int periodMs;
        int ticksIn3s;  // whole periods in 3 s, or one a refresh when refreshes are slower
    };
    const Case cases[] = { { 10.0, 33, 90 }, { 1000.0 / 60.0, 33, 90 }, { 1000.0 / 144.0, 33, 90 },
                           { 10.0, 16, 187 }, { 1000.0 / 60.0, 16, 180 }, { 1000.0 / 30.0, 16, 90 } };
    for (const auto& c : cases)
    {
        Ticked t;
        t.ticker.start (c.periodMs);
        for (int i = 0; i * c.refreshMs < 3000.0; ++i)
        {
            t.now = 1000.0 + i * c.refreshMs;
            t.ticker.refreshed (t.now);
        }
        const auto what = juce::String (c.refreshMs, 1) + " ms refreshes, " + juce::String (c.periodMs) + " ms ticks";
        EXPECT_NEAR (static_cast<double> (t.at.size()), c.ticksIn3s, 2.0) << what;
        EXPECT_TRUE (t.ticker.followsRefresh()) << what;
        for (size_t i = 1; i < t.at.size(); ++i)
            EXPECT_LE (t.at[i] - t.at[i - 1], std::max (static_cast<double> (c.periodMs), c.refreshMs) + c.refreshMs + 0.01)
                << what << ", tick " << i;
    }

    Ticked stopped;
    stopped.ticker.start (33);
    stopped.ticker.stop();
    for (int i = 0; i < 20; ++i)
        stopped.ticker.refreshed (stopped.now += 10.0);
    EXPECT_TRUE (stopped.at.empty()) << "a stopped ticker";
}

TEST (RefreshTicker, TheOwnTimerOnlyWatchesWhileRefreshesCome)
{
    Ticked t;
    t.ticker.start (33);
    EXPECT_FALSE (t.ticker.followsRefresh()) << "no window: the own timer ticks";
    EXPECT_EQ (t.ticker.ownTimerInterval(), 33);
    t.ticker.refreshed (t.now = 5.0);
    EXPECT_TRUE (t.ticker.followsRefresh());
    EXPECT_EQ (t.ticker.ownTimerInterval(), RefreshTicker::watchMs);
    EXPECT_EQ (t.at.size(), 1u) << "the first refresh ticks at once";
    t.ticker.start (16);
    EXPECT_EQ (t.ticker.getPeriodMs(), 16);
    EXPECT_EQ (t.ticker.ownTimerInterval(), RefreshTicker::watchMs) << "a new period keeps to the refreshes";
}

// Real windows and the real clock: a shown component's refreshes run the tick, and once it is
// taken off the screen the own timer takes the tick over.
TEST (RefreshTicker, AWindowsRefreshesRunTheTickAndTheTimerTakesOverWithoutThem)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
    window.setBounds (0, 0, 120, 80);
    int ticks = 0;
    RefreshTicker ticker (window, [&] { ++ticks; });
    window.addToDesktop (0);
    window.setVisible (true);
    ticker.start (33);
    EXPECT_TRUE (test::settleUntil ([&] { return ticker.followsRefresh() && ticks >= 10; }, 5000));
    EXPECT_EQ (ticker.ownTimerInterval(), RefreshTicker::watchMs);

    window.removeFromDesktop();
    const int before = ticks;
    EXPECT_TRUE (test::settleUntil ([&] { return ! ticker.followsRefresh() && ticks >= before + 10; }, 5000));
    EXPECT_EQ (ticker.ownTimerInterval(), 33);
}

// Real windows and the real clock: the message thread held up past the stall time just as the
// own timer is due to look holds the window's refreshes up as well. They come once it runs
// again, and the tick stays on them: the own timer never ticks.
TEST (RefreshTicker, AHeldUpMessageThreadKeepsTheTickOnTheRefreshes)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
    window.setBounds (0, 0, 120, 80);
    window.addToDesktop (0);
    window.setVisible (true);
    int holds = 0, ownTimerTicks = 0;
    double looksAt = 0.0;
    bool followed = false;
    RefreshTicker ticker (window, [&]
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (! ticker.followsRefresh())
        {
            ownTimerTicks += followed ? 1 : 0;  // not the ticks before the window's first refresh
        }
        else if (looksAt == 0.0)
        {
            followed = true;
            ticker.start (1);  // the own timer looks a watch period from now
            looksAt = now + RefreshTicker::watchMs;
        }
        else if (now >= looksAt - 8.0)
        {
            juce::Thread::sleep (2 * RefreshTicker::stallMs);  // the last refresh before the look
            ++holds;
            looksAt = 0.0;
        }
    });
    ticker.start (1);  // a tick on every refresh
    // Each hold ends with the first refresh after it, which comes after the look.
    ASSERT_TRUE (test::settleUntil ([&] { return holds >= 4 && looksAt != 0.0; }, 30000)) << holds << " holds";
    EXPECT_EQ (ownTimerTicks, 0) << "ticks of the own timer while the window refreshes, " << holds << " holds";
    EXPECT_TRUE (ticker.followsRefresh());
}

using EditorRefreshTest = test::SteppedEditorTest;

TEST_F (EditorRefreshTest, TheEditorsTickRidesItsWindowsRefreshes)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.addToDesktop (0);
    e.setVisible (true);
    const juce::ScopeGuard offTheDesktop { [&] { e.removeFromDesktop(); } };
    std::vector<TickItem> log;
    e.timerState.tickLog = &log;
    e.runTick();
    e.runTick();  // the second tick picks the rate, and starts the ticks stopped by the fixture
    EXPECT_EQ (e.getTickPeriodMs(), 33);
    log.clear();
    EXPECT_TRUE (test::settleUntil ([&] { return log.size() >= static_cast<size_t> (5 * kTickItemCount); }, 5000))
        << "the editor ticks on its window";
    EXPECT_TRUE (e.tickFollowsRefresh());
    e.stopTicking();
}

} // namespace
} // namespace tq
