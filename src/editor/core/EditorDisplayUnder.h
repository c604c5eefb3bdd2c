#pragma once

// The display under a component's centre: its user area and scale (none and 1 without one).

#include "app/WindowDisplays.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tq
{

struct DisplayUnder
{
    std::optional<juce::Rectangle<int>> userArea;
    double scale = 1.0;
};

inline DisplayUnder displayUnder (const juce::Component& c)
{
    DisplayUnder d;
    if (const auto display = windowDisplayForPoint (c.getScreenBounds().getCentre()))
    {
        d.userArea = display->userArea;
        d.scale = display->scale;
    }
    return d;
}

} // namespace tq
