#pragma once

// Colours the roll derives from the current skin, the edits of the custom skin and a few
// drawing primitives shared by the roll's phases. Message thread.

#include "app/Theme.h"

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// Channel arithmetic: darken multiplies red, green and blue by f; lighten maps c to
// 255 - (255 - c) x f; channels are truncated and alpha kept.
// (Defined here, so the saved-theme reader needs nothing else of the roll.)
inline juce::Colour darkenBy (juce::Colour c, float f)
{
    const auto ch = [f] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<int> (v * f)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

inline juce::Colour lightenBy (juce::Colour c, float f)
{
    const auto ch = [f] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<int> (255.0f - (255.0f - v) * f)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::Colour skinNoteColour (const Skin& skin);
juce::Colour skinNavBarColour (const Skin& skin);
juce::Colour skinLaneBackground (const Skin& skin);

juce::Colour getPanelShade (const Theme& theme);
juce::Colour getThemeShadeStrong (const Theme& theme);
juce::Colour getThemeShadeLight (const Theme& theme);
juce::Colour getThemeBackgroundShadeC (const Theme& theme);
juce::Colour getThemeShadeDark (const Theme& theme);
juce::Colour getThemeLiftedBackground (const Theme& theme);
juce::Colour getThemeGridColour (const Theme& theme);
juce::Colour getThemeGridLineColour (const Theme& theme);
juce::Colour getThemeGridTextColour (const Theme& theme);
juce::Colour getThemeGridTextColourDim (const Theme& theme);
juce::Colour getThemeNoteTint (const Theme& theme);
inline juce::Colour amberColour() { return juce::Colour (0xFFFBBF24); }

// The theme's grid tone blends a colour toward white (positive) or black (negative).
juce::Colour applyLabelTint (const Theme& theme, juce::Colour c);

// Copies the colour slots of skin `index` into the custom skin (name and grid opacity stay).
void copySkinToCustom (Theme& theme, int index);
// Slots 0 background .. 14 top bar background; others are ignored.
void setCustomColour (Theme& theme, int slot, Argb colour);

void fillDiamondMarker (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour fill,
                        float outlineAlpha, float outlineWidth);
void drawOptionallyDashedLine (juce::Graphics& g, juce::Line<float> line, juce::Colour colour, float thickness,
                               bool dashed, float dashUnit);
void drawBevelPanel (juce::Graphics& g, const juce::Path& path, juce::Colour colour);

// The horizontal double arrow over note edges; side -1 fills the left half, 1 the right.
juce::Image drawResizeCursorImage (int side, juce::Colour accent);

} // namespace tq
