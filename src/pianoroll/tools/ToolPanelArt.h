#pragma once

// Drawing pieces of the tools' panels: texts, labels, segmented controls, pills, sliders and
// the key-hint buttons; colour steps that divide or lift each channel by 1 + a.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace tq::toolart
{

// Text in a rectangle, ending in an ellipsis when it does not fit.
void drawText (juce::Graphics& g, const juce::String& t, const juce::Font& font, juce::Colour colour, juce::Rectangle<float> r,
               juce::Justification j = juce::Justification::centredLeft);

// Escape calls cancel and Return apply, each without modifiers; true when the key was one of them.
bool applyOrCancelKey (const juce::KeyPress& key, const std::function<void()>& apply, const std::function<void()>& cancel);

juce::Colour darker (juce::Colour c, float a);
juce::Colour brighter (juce::Colour c, float a);
// Top-left and bottom-right corners rounded, the other two cut at 45 degrees.
juce::Path makeMarkerPath (juce::Rectangle<float> r, float corner, float cut);

struct Painter
{
    juce::Graphics& g;
    juce::Colour accent;

    // The panel's body: a vertical gradient in a rounded rectangle, its outline inset half a
    // pixel and a faint line along the top.
    void body (juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, juce::Colour outline, float radius) const;
    void text (const juce::String& t, const juce::Font& font, juce::Colour colour, juce::Rectangle<float> r,
               juce::Justification j = juce::Justification::centredLeft) const;
    void sectionLabel (const juce::String& t, juce::Rectangle<float> r) const;
    // n equal segments; slots n..5 emptied.
    void segments (const std::vector<juce::String>& names, int selected, juce::Rectangle<float> r, juce::Colour colour,
                   std::array<juce::Rectangle<float>, 6>& slots) const;
    void pill (const juce::String& t, bool on, juce::Rectangle<float> r, juce::Colour colour) const;
    void slider (juce::Rectangle<float> r, float value, juce::Colour colour) const;
    void keyHintButton (const juce::String& label, const juce::String& hint, juce::Rectangle<float> r, bool primary) const;
};

} // namespace tq::toolart
