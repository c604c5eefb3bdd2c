#pragma once

// The fixed design canvas of the built-in panels: scaled uniformly into the component,
// centred horizontally and aligned to the top; pointer positions map back through it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

struct PanelView
{
    float scale = 1.0f, offsetX = 0.0f, offsetY = 0.0f;

    void fit(int width, int height, float designWidth, float designHeight)
    {
        scale = std::min(float(height) / designHeight, float(width) / designWidth);
        offsetX = (float(width) - designWidth * scale) / 2.0f;
        offsetY = 0.0f;
    }
    juce::AffineTransform transform() const { return juce::AffineTransform::scale(scale).translated(offsetX, offsetY); }
    juce::Point<float> toDesign(juce::Point<float> p) const
    {
        const float s = std::max(scale, 0.001f);
        return { (p.x - offsetX) / s, (p.y - offsetY) / s };
    }
    juce::Point<float> toComponent(juce::Point<float> d) const { return { d.x * scale + offsetX, d.y * scale + offsetY }; }
};

}  // namespace tq
