#pragma once

// Runs a component's timer only while the component is showing: hiding it or a parent stops
// the timer, showing it again starts it with one tick at once. `keepRunning`, when given, keeps
// a hidden component's timer going while it still has work (checked on each hidden tick).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace tq
{

class TimerWhileShowing : private juce::ComponentMovementWatcher
{
public:
    TimerWhileShowing (juce::Component& c, juce::Timer& t, int ms, std::function<void()> tickNow,
                       std::function<bool()> keepRunning = {})
        : juce::ComponentMovementWatcher (&c), component (c), timer (t), intervalMs (ms), tick (std::move (tickNow)),
          hiddenWork (std::move (keepRunning))
    {
        update();
    }

    // Starts or stops the timer for the component's state now (after the hidden work changed).
    void update()
    {
        const bool run = component.isShowing() || (hiddenWork && hiddenWork());
        if (run && ! timer.isTimerRunning())
            timer.startTimer (intervalMs);
        else if (! run && timer.isTimerRunning())
            timer.stopTimer();
    }

    // Called at the end of each tick: a hidden component stops once its work is done.
    void afterTick()
    {
        if (! component.isShowing())
            update();
    }

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { changed(); }
    void componentVisibilityChanged() override { changed(); }

    void changed()
    {
        const bool wasRunning = timer.isTimerRunning();
        update();
        if (tick && (component.isShowing() || wasRunning))
            tick();
    }

    juce::Component& component;
    juce::Timer& timer;
    const int intervalMs;
    std::function<void()> tick;
    std::function<bool()> hiddenWork;
};

} // namespace tq
