#pragma once

// Turning the message loop until a condition holds, for tests with real windows.

#include <juce_events/juce_events.h>

namespace tq::test
{

// Runs the message loop in 10 ms steps until the condition holds or the time is up; the
// condition's last value.
template <typename Condition>
bool settleUntil (Condition condition, int milliseconds = 8000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        if (condition())
            return true;
    }
    return condition();
}

} // namespace tq::test
