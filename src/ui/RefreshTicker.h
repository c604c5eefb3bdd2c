#pragma once

// Runs a component's periodic tick on the display-refresh callbacks of its window, which the
// framework makes anyway, so the tick wakes the message thread no extra time. A tick falls on the
// first refresh at most `slackMs` before it is due, so the ticks keep the asked period on average.
// Without refreshes (no window yet, or none for `stallMs`) a timer of its own runs the tick; while
// refreshes come, only a slow timer looks that they still do: once a second, as a window without
// refreshes is one nobody sees, and each wake-up of the message thread costs at rest.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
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
        startTimer (onRefresh ? watchMs : period);
    }
    void stop()
    {
        running = false;
        onRefresh = false;
        stopTimer();
    }
    bool isRunning() const noexcept { return running; }
    int getPeriodMs() const noexcept { return running ? period : 0; }
    // True while the refreshes run the tick (the own timer only watches).
    bool followsRefresh() const noexcept { return running && onRefresh; }
    bool ownTimerRunning() const { return isTimerRunning(); }
    int ownTimerInterval() const { return getTimerInterval(); }

    // One refresh of the display at `now` (ms); the window's refreshes call it.
    void refreshed (double now)
    {
        lastRefresh = now;
        if (! running)
            return;
        if (! onRefresh)
        {
            onRefresh = true;
            due = now;
            startTimer (watchMs);
        }
        if (now < due - slackMs)
            return;
        due = due + period < now ? now + period : due + period;
        tick();
    }

    std::function<double()> nowMs = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    void timerCallback() override
    {
        if (! running)
        {
            stopTimer();
            return;
        }
        if (onRefresh)
        {
            if (nowMs() - lastRefresh < stallMs)
                return;
            onRefresh = false;
            startTimer (period);
        }
        tick();
    }

    std::function<void()> tick;
    juce::VBlankAttachment attachment;
    int period = 33;
    bool running = false, onRefresh = false;
    double due = 0.0, lastRefresh = -1.0e9;
};

} // namespace tq
