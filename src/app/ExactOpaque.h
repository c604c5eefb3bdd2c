#pragma once

// Opaque paints written row by row into a software renderer's pixels: a fill of the whole clip
// with an opaque colour, and an opaque image drawn by whole device pixels. The bytes are those of
// the framework's paint. Where the context is not a software renderer clipped by rectangles, or
// the image lands off whole pixels, the framework paints. Message thread only.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// As g.fillAll (colour).
void exactFillAllOpaque (juce::Graphics& g, juce::Colour colour);

// As g.drawImageTransformed (image, transform) for an RGB image at the context's full opacity.
void exactDrawOpaqueImageTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

// Whether the calls above write the pixels themselves for g as it is now (for tests).
bool exactOpaqueFillApplies (juce::Graphics& g, juce::Colour colour);
bool exactOpaqueBlitApplies (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

} // namespace tq
