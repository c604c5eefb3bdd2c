#pragma once

// Colours of the voice panel's drawings.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace tq
{

// The colour with its alpha byte replaced by round(255 x alpha), ties to even.
inline juce::Colour withAlphaOf (juce::Colour c, float alpha)
{
    return c.withAlpha (static_cast<juce::uint8> (std::clamp (std::nearbyint (255.0f * alpha), 0.0f, 255.0f)));
}

} // namespace tq
