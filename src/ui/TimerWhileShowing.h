#pragma once

// Runs a component's timer only while the component is showing: hiding it or a parent, or
// taking it off its parent, stops the timer, showing it again starts it; `tickNow` runs once at
// each start and stop. `keepRunning`, when given, keeps a hidden component's timer going while
// it still has work (checked on each hidden tick). A window minimised or taken off the desktop
// sends no notice: the timer keeps its state until the next change.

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

    // One tick when the timer starts or stops, so the component is up to date either way.
    void changed()
    {
        const bool wasRunning = timer.isTimerRunning();
        update();
        if (tick && timer.isTimerRunning() != wasRunning)
            tick();
    }

    juce::Component& component;
    juce::Timer& timer;
    const int intervalMs;
    std::function<void()> tick;
    std::function<bool()> hiddenWork;
};

} // namespace tq
