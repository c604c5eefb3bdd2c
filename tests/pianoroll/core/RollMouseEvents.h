#pragma once

// Synthetic mouse events on the roll, for handlers called directly.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::test
{

inline juce::MouseEvent rollMouseEvent (juce::Component& c, float x, float y,
                                        juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { x, y }, now, 1,
                             false);
}

// Presses, drags and releases on a component as the framework hands them over: each press a
// second after the last (never a double click), the gesture's steps 10 ms apart.
struct MouseGestures
{
    explicit MouseGestures (juce::Component& c) : target (c) {}

    juce::Component& target;
    juce::int64 downMs = 100000, stepMs = 0;
    juce::Point<float> downAt;

    juce::MouseEvent event (juce::Point<float> at, int mods) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (mods),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                 juce::Time (downMs + stepMs), downAt, juce::Time (downMs), 1, false);
    }
    void down (juce::Point<float> at, int mods = juce::ModifierKeys::leftButtonModifier)
    {
        downMs += 1000;
        stepMs = 0;
        downAt = at;
        target.mouseDown (event (at, mods));
    }
    void dragTo (juce::Point<float> at, int mods = juce::ModifierKeys::leftButtonModifier)
    {
        stepMs += 10;
        target.mouseDrag (event (at, mods));
    }
    void up (juce::Point<float> at)
    {
        stepMs += 10;
        target.mouseUp (event (at, 0));
    }
    void click (juce::Point<float> at, int mods = juce::ModifierKeys::leftButtonModifier)
    {
        down (at, mods);
        up (at);
    }
    // A press, a drag in eight steps and the release.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        down (from);
        for (int i = 1; i <= 8; ++i)
            dragTo (from + (to - from) * (static_cast<float> (i) / 8.0f));
        up (to);
    }
};

} // namespace tq::test
