#pragma once

// The hover code of a frame's or strip's buttons (0 over none): on a change the cursor becomes
// the pointing hand over a button, the normal arrow elsewhere, and the component repaints.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

inline void setFxHoverCode (juce::Component& c, int& hoverCode, int code)
{
    if (code == hoverCode)
        return;
    hoverCode = code;
    c.setMouseCursor (code != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    c.repaint();
}

} // namespace tq
