#include "pianoroll/paint/notes/RollPathFill.h"

#include "app/ExactBlend.h"
#include "app/ExactShape.h"
#include "app/RendererState.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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
// bounds skip such points. (Its segment markers are finite.)
bool allFinite (const juce::Path& path)
{
    const auto& points = renderer::pathPointsOf (path);
    std::uint32_t inf = 0;
    for (const float v : points)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        inf |= static_cast<std::uint32_t> ((bits & 0x7F800000u) == 0x7F800000u);
    }
    return inf == 0;
}

// The device pixels of a rectangle in the state's user space.
juce::Rectangle<int> deviceArea (const renderer::State& state, juce::Rectangle<int> r)
{
    const auto& place = state.transform;
    return place.isOnlyTranslated ? place.translated (r) : place.transformed (r);
}

// The fill of the cut clip made straight on a software renderer's state under one clip rectangle
// and a transform without rotation: the edge table over the clip's rectangle and the cut, as the
// cut clip's fill builds it, without saving the state and cutting a copy of its clip; a solid
// colour or linear gradient blended several pixels at a time. False when the state is not such.
bool fillOnState (renderer::State* state, const juce::Path& path, const juce::AffineTransform& transform, juce::Rectangle<int> cut)
{
    if (state == nullptr || state->clip == nullptr || state->transform.isRotated)
        return false;
    const auto* region = dynamic_cast<const renderer::ListRegion*> (state->clip.get());
    if (region == nullptr || region->clip.getNumRectangles() != 1)
        return false;
    const auto& place = state->transform;
    const auto area = region->clip.getBounds().getIntersection (deviceArea (*state, cut));
    if (area.isEmpty() || path.isEmpty())
        return true;
    const auto trans = place.getTransformWith (transform);
    if (! path.getBoundsTransformed (trans).getSmallestIntegerContainer().intersects (area))
        return true;
    // The table lies within the clip's one rectangle: the clip leaves it as it is.
    const auto& fill = state->fillType;
    const bool exact = ! frameworkFillsForced();
    if (exact && fill.isColour())
    {
        const juce::EdgeTable table (area, path, trans);
        const juce::Image::BitmapData pixels (state->image, juce::Image::BitmapData::readWrite);
        exactFillEdgeTable (pixels, table, fill.colour.getPixelARGB());
        return true;
    }
    if (exact && fill.isGradient() && ! fill.gradient->isRadial)
    {
        // As the renderer's fill passes its gradient on.
        auto gradient = *fill.gradient;
        gradient.multiplyOpacity (fill.getOpacity());
        auto t = place.getTransformWith (fill.transform).translated (-0.5f, -0.5f);
        if (t.isOnlyTranslation())
        {
            gradient.point1.applyTransform (t);
            gradient.point2.applyTransform (t);
            t = {};
        }
        const juce::EdgeTable table (area, path, trans);
        const juce::Image::BitmapData pixels (state->image, juce::Image::BitmapData::readWrite);
        exactFillEdgeTable (pixels, table, gradient, t);
        return true;
    }
    state->fillShape (*new renderer::State::EdgeTableRegionType (area, path, trans), false);
    return true;
}

// Whether a clip of several rectangles cut to `cut` gives the edge table sides the plain fill's
// table has (the clip's bounds) or the margin keeps off the path (the cut's): an inner side of the
// clip across the path moves the clamp of its edges and so the pixels beside that side.
bool cutKeepsTableSides (const renderer::State& state, juce::Rectangle<int> cut)
{
    const auto* region = dynamic_cast<const renderer::ListRegion*> (state.clip.get());
    if (region == nullptr || state.transform.isRotated)
        return false;
    const auto device = deviceArea (state, cut);
    auto within = region->clip;
    within.clipTo (device);
    const auto full = region->clip.getBounds(), sides = within.getBounds();
    return (sides.getX() == device.getX() || sides.getX() == full.getX()) && (sides.getY() == device.getY() || sides.getY() == full.getY())
           && (sides.getRight() == device.getRight() || sides.getRight() == full.getRight())
           && (sides.getBottom() == device.getBottom() || sides.getBottom() == full.getBottom());
}
} // namespace

void fillPathWithinItsBounds (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& transform)
{
    const auto bounds = path.getBoundsTransformed (transform);
    if (! pathFillsCutToBounds || ! cuttable (bounds))
    {
        g.fillPath (path, transform);
        return;
    }
    // The plain fill's own first test, whatever the points: a path whose bounds miss the clip
    // draws nothing (such as one of a note's shapes in another band's rows).
    auto* state = renderer::pixelStateOf (g);
    if (state != nullptr
        && (state->clip == nullptr
            || ! path.getBoundsTransformed (state->transform.getTransformWith (transform)).getSmallestIntegerContainer().intersects (state->clip->getClipBounds())))
        return;
    if (! allFinite (path))
    {
        g.fillPath (path, transform);
        return;
    }
    // The margin keeps the renderer's clamp of edges to the table's sides off the path's own
    // edges, so every edge lands where the full-clip table puts it.
    const auto cut = bounds.getSmallestIntegerContainer().expanded (2);
    if (fillOnState (state, path, transform, cut))
        return;
    if (state != nullptr && ! cutKeepsTableSides (*state, cut))
    {
        g.fillPath (path, transform);
        return;
    }
    juce::Graphics::ScopedSaveState save (g);
    if (g.reduceClipRegion (cut))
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
