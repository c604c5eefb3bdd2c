/*
 * Builds mouse events by hand and passes them straight to a component's own handlers, so a test
 * needs no real pointer. Presses and moves share one event builder, and the pixel count applies
 * the colour comparison to an image that the test has painted beforehand.
 */
#pragma once

// Synthetic input and painting for the overlay dialogs' tests.

#include "support/PaintToImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::test
{

// The component is both the event's target and its originator, so the position is in its local
// coordinates. The event counts as a single click without a drag.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

// Sends the press alone, with no release after it, so it drives dialogs that act on mouseDown.
inline void click (juce::Component& c, juce::Point<float> at)
{
    c.mouseDown (mouseAt (c, at, juce::ModifierKeys::leftButtonModifier));
}

inline void hover (juce::Component& c, juce::Point<float> at)
{
    c.mouseMove (mouseAt (c, at));
}

// The red, green and blue of two colours each within the tolerance.
inline bool colourNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The pixels of the area near the colour.
inline int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance)
{
    int n = 0;
    // Clipping keeps the loops inside the image; an area wholly outside it counts 0.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += colourNear (image.getPixelAt (x, y), c, tolerance) ? 1 : 0;
    return n;
}

// Runs the message loop in slices of 5 ms until the time has passed, so that timers and posted
// callbacks get their turn.
inline void runMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

} // namespace tq::test
