#pragma once

// Drawing helpers of the note design picker's tabs: the one button routine, colour pairs and
// stop lists as rounded swatches, section labels and hints.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq::pickerLook
{

// The lit buttons' fill: the accent x 0.909 at the top to x 0.714 at the bottom.
juce::ColourGradient litGradient (juce::Colour accent, juce::Rectangle<float> r);
// The text over that fill: white, or near-black where white would not read.
juce::Colour litText (juce::Colour accent);
// The height of pill and segment buttons at UI scale s.
float buttonHeight (float s);
// Lit: the accent's gradient and white text; otherwise dark with a grey outline and text.
void drawButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool lit, juce::Colour accent,
                 juce::Font font, float s);
// Colour a to b (vertical or across), outlined white when selected.
void drawPair (juce::Graphics& g, juce::Rectangle<float> r, Argb a, Argb b, bool vertical, bool selected, float s);
// A stop list across r (grey without stops, one colour for one stop).
void drawStops (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<GradientStop>& stops, float radius);
// A section label in r; returns the height it takes with its gap.
float sectionLabel (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& text, float s);
void hint (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour);

} // namespace tq::pickerLook
