#include "pianoroll/paint/notes/RollPathFill.h"

#include <cmath>

namespace tq
{

namespace
{
// Bounds far inside the int range, where the cut cannot wrap.
bool cuttable (juce::Rectangle<float> r)
{
    constexpr float limit = 1.0e6f;
    for (const float v : { r.getX(), r.getY(), r.getRight(), r.getBottom() })
        if (! std::isfinite (v) || std::abs (v) > limit)
            return false;
    return ! r.isEmpty();
}

// A non-finite point is clamped to the edge table's sides, which the cut moves; the path's
// bounds skip such points.
bool allFinite (const juce::Path& path)
{
    for (juce::Path::Iterator i (path); i.next();)
        for (const float v : { i.x1, i.y1, i.x2, i.y2, i.x3, i.y3 })
            if (! std::isfinite (v))
                return false;
    return true;
}
} // namespace

void fillPathWithinItsBounds (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& transform)
{
    const auto bounds = path.getBoundsTransformed (transform);
    if (! pathFillsCutToBounds || ! cuttable (bounds) || ! allFinite (path))
    {
        g.fillPath (path, transform);
        return;
    }
    // The margin keeps the renderer's clamp of edges to the table's sides off the path's own
    // edges, so every edge lands where the full-clip table puts it.
    juce::Graphics::ScopedSaveState save (g);
    if (g.reduceClipRegion (bounds.getSmallestIntegerContainer().expanded (2)))
        g.fillPath (path, transform);
}

void fillRoundedRectangleWithinItsBounds (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    juce::Path p;
    p.addRoundedRectangle (area, cornerSize);
    fillPathWithinItsBounds (g, p);
}

void strokePathWithinItsBounds (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke)
{
    // As Graphics::strokePath outlines it.
    juce::Path outline;
    stroke.createStrokedPath (outline, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillPathWithinItsBounds (g, outline);
}

} // namespace tq
