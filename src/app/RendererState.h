#pragma once

// The software renderer's current saved state, reached through its protected stack, for the code
// that blends into its pixels with the renderer's own arithmetic.

#include <juce_graphics/juce_graphics.h>

namespace tq::renderer
{

using Renderer = juce::LowLevelGraphicsSoftwareRenderer;
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using ListRegion = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

struct StateAccess : Renderer
{
    static State& current (Renderer& r) { return *(r.*(&StateAccess::stack)); }
};

} // namespace tq::renderer
