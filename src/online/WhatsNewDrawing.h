#pragma once

// Drawing pieces shared by the What's New contents.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::whatsnew
{

// One paragraph: line spacing 2, top-left, word-wrapped at max(width, 20).
juce::TextLayout makeTextLayout (const juce::String& text, const juce::Font& font, juce::Colour colour, float width);

// A bullet: a short "label: " is drawn bright and the rest dim; line spacing 3.5.
juce::TextLayout makeBulletLayout (const juce::String& bullet, float width);

// The accent button of call-to-actions and "Update to".
void drawAccentButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label, bool hovered);

// The "NEW" pill.
void drawNewPill (juce::Graphics& g, juce::Rectangle<float> area);

// The two lines the News tab shows without items: offline (nothing fetched), or online with
// nothing to show.
juce::StringArray emptyNewsLines (bool offline);

// Where the bright label of a bullet ends (the index of the first ": "), or -1 when the bullet
// is drawn plain.
int bulletLabelEnd (const juce::String& bullet);

} // namespace tq::whatsnew
