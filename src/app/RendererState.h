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

// A member a framework class keeps private: `template struct MemberOf<&Class::member, Tag>;` in
// one source file, with a Tag of this namespace that declares memberOf (Tag), makes
// memberOf (Tag {}) the member's pointer.
template <auto member, typename Tag>
struct MemberOf
{
    friend constexpr auto memberOf (Tag) { return member; }
};

// A path's coordinates and segment markers, which it keeps private.
const juce::Array<float>& pathPointsOf (const juce::Path& path);

// The state of a software renderer drawing into ARGB or RGB pixels; null for any other context.
inline State* pixelStateOf (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<Renderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return nullptr;
    auto& state = StateAccess::current (*renderer);
    const auto format = state.image.getFormat();
    return format == juce::Image::ARGB || format == juce::Image::RGB ? &state : nullptr;
}

} // namespace tq::renderer
