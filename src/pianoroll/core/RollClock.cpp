#include "pianoroll/core/RollClock.h"

namespace tq
{

juce::uint32 RollClock::millisecondCounter() const { return juce::Time::getMillisecondCounter(); }

double RollClock::highResolutionMs() const { return juce::Time::getMillisecondCounterHiRes(); }

juce::int64 RollClock::wallClockMs() const { return juce::Time::currentTimeMillis(); }

bool RollClock::isAnyMouseButtonDown() const
{
    return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
}

juce::ModifierKeys RollClock::currentModifiers() const { return juce::ModifierKeys::getCurrentModifiersRealtime(); }

bool RollClock::isPointerOver (const juce::Component& c) const { return c.isMouseOver (true); }

juce::Point<float> RollClock::pointerPosition (const juce::Component& c) const
{
    return c.getMouseXYRelative().toFloat();
}

RollClock& RollClock::system()
{
    static RollClock clock;
    return clock;
}

} // namespace tq
