#pragma once

// Vertical two-stop gradient panels drawn row by row. Message thread only.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// Fills the rounded rectangle with a vertical gradient from `top` at its top edge to `bottom` at
// its bottom edge. The straight middle is one solid fill per pixel row and only the corner bands
// use a gradient fill, which is several times cheaper on large panels; a scaled context gets the
// plain gradient fill.
void fillVerticalGradientRoundedRect (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                                      juce::Colour top, juce::Colour bottom);
// A rounded drop shadow between a modal's dimmed backdrop and its panel.
struct PanelDropShadow
{
    juce::Rectangle<float> area;
    float corner = 0.0f;
    juce::Colour colour;
};

// The same over `dimArea` filled with `dim` first (a modal's dimmed backdrop), then the shadow
// when there is one; where the dim (and the shadow) cover the panel's straight middle, each pixel
// is blended once with the layers composited.
void fillDimAndVerticalGradientRoundedRect (juce::Graphics& g, juce::Rectangle<float> dimArea, juce::Colour dim,
                                            juce::Rectangle<float> area, float corner, juce::Colour top,
                                            juce::Colour bottom, const PanelDropShadow* shadow = nullptr);

} // namespace tq
