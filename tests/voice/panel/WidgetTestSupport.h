#pragma once

// Synthetic mouse events, painting into an image, pixel checks and the UI scale, for the voice
// panel's widgets.

#include "app/AppSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace tq::test
{

inline const juce::ModifierKeys kLeftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys kRightButton { juce::ModifierKeys::rightButtonModifier };

inline juce::MouseEvent widgetMouse (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = kLeftButton,
                                     int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, at, now, clicks, false);
}

// Press, drag through the points, release.
inline void dragThrough (juce::Component& c, std::initializer_list<juce::Point<float>> path, juce::ModifierKeys mods = kLeftButton)
{
    auto it = path.begin();
    c.mouseDown (widgetMouse (c, *it, mods));
    for (++it; it != path.end(); ++it)
        c.mouseDrag (widgetMouse (c, *it, mods));
    c.mouseUp (widgetMouse (c, *(path.end() - 1), mods.withoutMouseButtons()));
}

// The events a double-click delivers: press, release, press, double-click, release.
inline void doubleClick (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = kLeftButton)
{
    c.mouseDown (widgetMouse (c, at, mods));
    c.mouseUp (widgetMouse (c, at, mods.withoutMouseButtons()));
    c.mouseDown (widgetMouse (c, at, mods, 2));
    c.mouseDoubleClick (widgetMouse (c, at, mods, 2));
    c.mouseUp (widgetMouse (c, at, mods.withoutMouseButtons(), 2));
}

inline juce::Image paintWidget (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

// Pixels of the area (clipped to the image) within the distance of the colour.
inline int pixelsNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area, int tolerance = 24)
{
    area = area.getIntersection (image.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += colourDistance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;
    return n;
}

// The settings' UI scale for as long as it exists.
class ScopedUiScale
{
public:
    explicit ScopedUiScale (int percent) : saved (AppSettings::getInstance().uiScale)
    {
        AppSettings::getInstance().uiScale = percent;
    }
    ~ScopedUiScale() { AppSettings::getInstance().uiScale = saved; }

private:
    int saved;
};

} // namespace tq::test
