#pragma once

// Runs a component's periodic tick on the display-refresh callbacks of its window, which the
// framework makes anyway, so the tick wakes the message thread no extra time. A tick falls on the
// first refresh at most `slackMs` before it is due, so the ticks keep the asked period on average.
// Without refreshes (no window yet, or none for `stallMs`) a timer of its own runs the tick; while
// refreshes come, only a slow timer looks that they still do: once a second, as a window without
// refreshes is one nobody sees, and each wake-up of the message thread costs at rest.
//
// A message thread held up holds the refreshes up with it, and the look can come first once it
// runs again: a look that finds none for `stallMs` looks once more `stallMs` later, and only
// when no refresh came in between takes the tick over. The refreshes come on a timer of a
// shorter period, so a window that still refreshes has had one by then.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace tq
{

class RefreshTicker : private juce::Timer
{
public:
    static constexpr int watchMs = 1000, stallMs = 100;
    static constexpr double slackMs = 3.0;

    RefreshTicker (juce::Component& c, std::function<void()> tickFn)
        : tick (std::move (tickFn)), attachment (&c, [this] { refreshed (nowMs()); })
    {
    }
    ~RefreshTicker() override { stopTimer(); }

    // Starts ticking, or changes the period of the ticks.
    void start (int periodMs)
    {
        period = std::max (1, periodMs);
        running = true;
        doubting = false;
        startTimer (onRefresh ? watchMs : period);
    }
    void stop()
    {
        running = false;
        onRefresh = false;
        doubting = false;
        stopTimer();
    }
    bool isRunning() const noexcept { return running; }
    int getPeriodMs() const noexcept { return running ? period : 0; }
    // True while the refreshes run the tick (the own timer only watches).
    bool followsRefresh() const noexcept { return running && onRefresh; }
    bool ownTimerRunning() const { return isTimerRunning(); }
    int ownTimerInterval() const { return getTimerInterval(); }

    // One refresh of the display at `now` (ms); the window's refreshes call it.
    void refreshed (double now);

    std::function<double()> nowMs = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    void timerCallback() override;

    std::function<void()> tick;
    juce::VBlankAttachment attachment;
    int period = 33;
    bool running = false, onRefresh = false, doubting = false;
    double due = 0.0, lastRefresh = -1.0e9;
    std::uint64_t refreshes = 0, refreshesWhenDoubted = 0;
};

} // namespace tq
