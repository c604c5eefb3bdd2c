#pragma once

// Synthetic mouse events for the header controls, a stepped clock they read hover and time
// from, and painting a component into an image.

#include "pianoroll/core/RollClock.h"

#include "support/PaintToImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::test
{

inline const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys kShiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

// An event on the component at a point; downAt defaults to the same point.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = kLeft, int clicks = 1,
                                 std::optional<juce::Point<float>> downAt = std::nullopt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, downAt.value_or (at), now, clicks, downAt.has_value());
}

inline juce::MouseEvent mouseAtCentre (juce::Component& c, juce::ModifierKeys mods = kLeft)
{
    return mouseAt (c, c.getLocalBounds().toFloat().getCentre(), mods);
}

// A point outside the component's bounds.
inline juce::MouseEvent mouseOutside (juce::Component& c, juce::ModifierKeys mods = kLeft)
{
    return mouseAt (c, { static_cast<float> (c.getWidth()) + 5.0f, static_cast<float> (c.getHeight()) / 2.0f }, mods);
}

// Distance between two colours, channel by channel (alpha included).
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue())
           + std::abs (a.getAlpha() - b.getAlpha());
}

} // namespace tq::test
