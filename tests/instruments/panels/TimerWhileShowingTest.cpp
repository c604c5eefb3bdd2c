// A panel's timer runs only while the panel shows on a window: each way of hiding it stops the
// timer, showing it again starts it with one tick at once, and hidden work keeps it going.

#include "PanelTestSupport.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"

#include "instruments/panels/BuiltInSoundFontPanel.h"
#include "instruments/soundfont/SoundFontPlayer.h"
#include "ui/TimerWhileShowing.h"

#include <functional>
#include <memory>

namespace tq
{
namespace
{

// Counts the callbacks of the timer itself. The ticks that TimerWhileShowing makes directly go to
// ticksNow in the test, so the two kinds can be told apart.
struct Ticker : juce::Timer
{
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

// A window holding a parent holding a panel, so that each level can be hidden alone. All three are
// visible from the start, but nothing shows until show() puts the window on the desktop.
struct ShownPanel
{
    ShownPanel()
    {
        window.setBounds(0, 0, 200, 200);
        window.addAndMakeVisible(parent);
        parent.setBounds(0, 0, 200, 200);
        parent.addAndMakeVisible(panel);
        panel.setBounds(10, 10, 100, 100);
    }
    ~ShownPanel() { window.removeFromDesktop(); }

    // Declared before the components, so it is made first and destroyed last, after the window is
    // gone.
    test::ForgivingXErrors forgiving;

    void show()
    {
        window.addToDesktop(0);
        window.setVisible(true);
    }

    juce::Component window, parent, panel;
};

struct HideCase
{
    const char* name;
    std::function<void(ShownPanel&)> hide, show;
};

class TimerWhileShowingTest : public test::PanelTest
{
};

TEST_F(TimerWhileShowingTest, StopsForEachWayOfHidingAndStartsWithATickWhenShown)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    const HideCase cases[] = {
        { "the panel hidden", [](ShownPanel& s) { s.panel.setVisible(false); }, [](ShownPanel& s) { s.panel.setVisible(true); } },
        { "a parent hidden", [](ShownPanel& s) { s.parent.setVisible(false); }, [](ShownPanel& s) { s.parent.setVisible(true); } },
        { "the window hidden", [](ShownPanel& s) { s.window.setVisible(false); }, [](ShownPanel& s) { s.window.setVisible(true); } },
        { "taken off its parent", [](ShownPanel& s) { s.parent.removeChildComponent(&s.panel); },
          [](ShownPanel& s) { s.parent.addAndMakeVisible(s.panel); } },
    };
    for (const auto& c : cases)
    {
        // Each case starts with a new tree and counters at 0. The watch is declared last and so
        // goes before the panel and the timer it refers to.
        ShownPanel s;
        Ticker timer;
        int ticksNow = 0;
        TimerWhileShowing watch(s.panel, timer, 20, [&] { ++ticksNow; });
        EXPECT_FALSE(timer.isTimerRunning()) << c.name << ": not on a window yet";

        s.show();
        EXPECT_TRUE(timer.isTimerRunning()) << c.name;
        EXPECT_EQ(ticksNow, 1) << c.name << ": a tick at once when it shows";

        c.hide(s);
        EXPECT_FALSE(timer.isTimerRunning()) << c.name;
        EXPECT_EQ(ticksNow, 2) << c.name << ": a last tick as it goes";
        // This gives a timer left running the time to fire. No messages were dispatched while the
        // panel was showing, so the count must still be 0.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        EXPECT_EQ(timer.ticks, 0) << c.name << ": nothing ticks while hidden";

        c.show(s);
        EXPECT_TRUE(timer.isTimerRunning()) << c.name << ": running again when shown";
        EXPECT_EQ(ticksNow, 3) << c.name;
        EXPECT_TRUE(test::settleUntil([&] { return timer.ticks > 0; }, 2000)) << c.name;
    }
}

TEST_F(TimerWhileShowingTest, HiddenWorkKeepsTheTimerUntilItIsDone)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    ShownPanel s;
    Ticker timer;
    bool work = false;
    // The tick function may be empty. The last argument is asked whether there is work to do while
    // hidden.
    TimerWhileShowing watch(s.panel, timer, 20, {}, [&] { return work; });
    EXPECT_FALSE(timer.isTimerRunning());
    work = true;
    // Changing the flag raises no event, so update() has to be called to start the timer.
    watch.update();
    EXPECT_TRUE(timer.isTimerRunning()) << "hidden, but with work to do";
    work = false;
    // The check after a tick is what stops a hidden panel's timer once its work has run out.
    watch.afterTick();
    EXPECT_FALSE(timer.isTimerRunning()) << "the work is done";

    s.show();
    EXPECT_TRUE(timer.isTimerRunning());
    watch.afterTick();
    EXPECT_TRUE(timer.isTimerRunning()) << "a shown panel keeps its timer";
}

TEST_F(TimerWhileShowingTest, AHiddenSoundFontPanelStillFreesRetiredFonts)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    const juce::File font("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (! font.existsAsFile())
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    SoundFontPlayer player;
    player.prepareToPlay(48000.0, 512);
    ShownPanel s;
    BuiltInSoundFontPanel panel;
    panel.setBounds(0, 0, 960, 600);
    s.panel.addAndMakeVisible(panel);
    panel.setPlayer(&player);
    s.show();
    panel.filesDropped({ font.getFullPathName() }, 0, 0);
    ASSERT_TRUE(player.isFontLoaded()) << panel.getErrorText();
    player.unload();
    // Unloading only retires the font. Without this check the wait at the end could pass with
    // nothing to free.
    ASSERT_GE(player.retiredCount(), 1u);

    s.parent.setVisible(false);
    // No audio is rendered here, so the counter is moved on by hand.
    player.advanceRenderCounter();
    player.advanceRenderCounter();
    // The test itself makes no call that frees the font; it waits for the hidden panel's timer to
    // do it.
    EXPECT_TRUE(test::settleUntil([&] { return player.retiredCount() == 0; }, 3000)) << "freed while hidden";
}

} // namespace
} // namespace tq
