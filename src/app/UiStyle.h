#pragma once

// The shared look of every panel: the six fonts made from the two embedded typeface
// families, sized by the user's UI scale, and the small drawing helpers many panels share.
// Message thread only.

#include "app/FontCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

// The settings' UI scale as a factor, 0.75..2.0.
float getUiScaleFactor();

// The embedded typefaces, each created once on first use.
juce::Typeface::Ptr getJuraTypeface();  // Jura Medium
juce::Typeface::Ptr getJuraSemiBoldTypeface();
juce::Typeface::Ptr getJuraBoldTypeface();
juce::Typeface::Ptr getSairaRegularTypeface();
juce::Typeface::Ptr getSairaSemiBoldTypeface();
juce::Typeface::Ptr getSairaBoldTypeface();

// Jura fonts are size x UI scale high, Saira SemiCondensed fonts size x 1.14 x UI scale;
// all plain, with an extra kerning factor of 0.01.
juce::Font makeJuraMediumFont (float size);
juce::Font makeJuraSemiBoldFont (float size);
juce::Font makeJuraBoldFont (float size);
juce::Font makeSairaRegularFont (float size);
juce::Font makeSairaSemiBoldFont (float size);
juce::Font makeSairaBoldFont (float size);

// Fixed colours.
inline juce::Colour panelBorderColour() { return juce::Colour (0xFF252530); }
inline juce::Colour mutedBorderColour() { return juce::Colour (0xFF3A3A48); }
inline juce::Colour lightTextColour() { return juce::Colour (0xFFCBD5E1); }
inline juce::Colour softTextColour() { return juce::Colour (0xFFA0AEC0); }
inline juce::Colour dimTextColour() { return juce::Colour (0xFF555568); }

// Strokes SVG path data drawn on a 24 x 24 grid, centred and scaled into the area; draws
// nothing for empty or unparsable data.
void drawIconPath (juce::Graphics& g, const juce::String& svgPathText, juce::Rectangle<float> area,
                   juce::Colour colour, float strokeWidth);

// One icon button: the icon path (24-unit grid) stroked 2 units wide inside the bounds inset by
// 0.22 x their width, white on a faint rounded square when highlighted, grey-blue otherwise.
void drawIconButton (juce::Graphics& g, const juce::String& svgPathText, juce::Rectangle<float> bounds, bool highlighted);

// A close cross, on a faint rounded square when hovered.
void drawCloseButton (juce::Graphics& g, juce::Rectangle<float> area, bool hovered);

// The dark framed panel of buttons and boxes. An active frame is outlined in the colour, or
// in the current skin's accent when the colour is transparent.
void drawPanelFrame (juce::Graphics& g, juce::Rectangle<float> area, bool active, bool alternate,
                     juce::Colour colour = juce::Colour());

// A dark input field; outlined faintly in the colour unless it is transparent.
void drawDarkField (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour outlineColour);

// A shared factory font made independent of the UI scale, for panels that scale their own
// drawing (under max(UI scale, 0.5)).
juce::Font makeScaledPanelFont (const juce::Font& font);

// Letter-spaced upper-case caption at the left, followed by a rule to the right edge.
void drawSmallCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float scale);
// Upper-case caption in the middle, with rules on both sides.
void drawCentredCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float scale);

// A chain-link glyph on the 24-unit grid.
void drawLinkIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

// Rectangle with chamfered top-right and bottom-left corners and rounded others.
juce::Path makeChamferedPanelPath (juce::Rectangle<float> area, float radius, float chamfer);
// Four-pointed star; the inner points lie at 0.62 x the radius.
juce::Path makeFourPointStarPath (juce::Point<float> centre, float radius);

} // namespace tq
