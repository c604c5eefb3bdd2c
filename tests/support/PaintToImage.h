#pragma once

// A component painted whole (its children and what it draws over them) into an image.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::test
{

inline juce::Image paintToImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

} // namespace tq::test
