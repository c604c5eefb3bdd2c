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

} // namespace tq::test
