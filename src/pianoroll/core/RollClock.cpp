#include "pianoroll/core/RollClock.h"

namespace tq
{

juce::uint32 RollClock::millisecondCounter() const { return juce::Time::getMillisecondCounter(); }

double RollClock::highResolutionMs() const { return juce::Time::getMillisecondCounterHiRes(); }

juce::int64 RollClock::wallClockMs() const { return juce::Time::currentTimeMillis(); }

// The buttons and keys as the last mouse or key event handled left them, never the framework's
// real-time query: on X that asks the server for the buttons and keeps its answer as the state
// that the events still queued are read with, so a queued move became a press made before the
// button went down, where the pointer was then (one click on FILE came to the roll as a drag).
bool RollClock::isAnyMouseButtonDown() const { return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); }

juce::ModifierKeys RollClock::currentModifiers() const { return juce::ModifierKeys::currentModifiers; }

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
