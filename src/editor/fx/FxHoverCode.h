#pragma once

// The hover code of a frame's or strip's buttons (0 over none): on a change the cursor becomes
// the pointing hand over a button, the normal arrow elsewhere, and the component repaints.

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace tq
{

// 1 + the index of the first button that holds the point; 0 for none.
inline int fxButtonAt (juce::Point<float> p, std::initializer_list<juce::Rectangle<float>> buttons)
{
    int code = 1;
    for (const auto& b : buttons)
    {
        if (b.contains (p))
            return code;
        ++code;
    }
    return 0;
}

inline void setFxHoverCode (juce::Component& c, int& hoverCode, int code)
{
    if (code == hoverCode)
        return;
    hoverCode = code;
    c.setMouseCursor (code != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    c.repaint();
}

} // namespace tq
