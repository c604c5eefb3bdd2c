#pragma once

// Path fills whose edge table spans the path, not the whole clip: the software renderer builds
// and walks a table over every row of the clip bounds for each fill, which costs more than the
// fill itself for a small shape in a large view. The pixels are those of the plain calls.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

// Off: the helpers make the plain calls (tests compare the two). Message thread only.
inline bool pathFillsCutToBounds = true;

// g.fillPath (path, transform) with the clip first cut to the path's bounds (2 px larger).
void fillPathWithinItsBounds (juce::Graphics& g, const juce::Path& path,
                              const juce::AffineTransform& transform = {});

// g.fillRoundedRectangle (area, cornerSize), the same way.
void fillRoundedRectangleWithinItsBounds (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);

// g.strokePath (path, stroke), the same way.
void strokePathWithinItsBounds (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke);

} // namespace tq
