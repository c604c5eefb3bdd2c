#pragma once

// Internal to the MIDI Settings paint: the running layout cursor shared by its paint parts.

#include "editor/dialogs/RoutingDialog.h"

namespace tq
{

struct RoutingDialog::Layout
{
    float s = 1.0f;
    juce::Rectangle<float> panel;
    float x = 0.0f, w = 0.0f;  // the inner column
    float y = 0.0f;            // the next content's top
    bool firstSection = true;
    juce::Colour accent, accent2;
    juce::Point<float> mouse;

    bool hot (juce::Rectangle<float> r) const { return r.contains (mouse); }
};

namespace routing
{
// One line of text in its box, ellipsed when too long.
inline void text (juce::Graphics& g, const juce::String& t, juce::Rectangle<float> r, const juce::Font& f, juce::Colour c,
                  juce::Justification j = juce::Justification::centredLeft)
{
    g.setFont (f);
    g.setColour (c);
    g.drawText (t, r, j, true);
}
} // namespace routing

} // namespace tq
