#include "ui/CachedDropShadow.h"

#include "app/RendererState.h"

#include <algorithm>

namespace tq
{

void CachedDropShadow::draw (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path)
{
    // The area the framework renders and blurs: the path's, cut to the clip, both with room for
    // the blur.
    const auto area = (path.getBounds().getSmallestIntegerContainer() + shadow.offset)
                          .expanded (shadow.radius + 1)
                          .getIntersection (g.getClipBounds().expanded (shadow.radius + 1));
    if (shadow.radius <= 0 || area.getWidth() <= 2 || area.getHeight() <= 2)
        return;

    ++clock;
    auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) {
        return e.area == area && e.radius == shadow.radius && e.offset == shadow.offset && e.path == path;
    });
    if (found == entries.end())
    {
        if (entries.size() >= capacity)
            found = std::min_element (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.used < b.used; });
        else
            found = entries.emplace (entries.end());
        juce::Image rendered (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics r (rendered);
            r.setColour (juce::Colours::white);
            r.fillPath (path, juce::AffineTransform::translation (static_cast<float> (shadow.offset.x - area.getX()),
                                                                  static_cast<float> (shadow.offset.y - area.getY())));
        }
        // The framework's blur of an image, drawn in white over nothing: the blurred levels as
        // they are.
        juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics m (mask);
            juce::DropShadow (juce::Colours::white, shadow.radius, {}).drawForImage (m, rendered);
        }
        found->path = path;
        found->area = area;
        found->radius = shadow.radius;
        found->offset = shadow.offset;
        found->mask = mask;
        ++made;
    }
    found->used = clock;
    g.setColour (shadow.colour);
    // Only on a software renderer at whole device pixels: a scaled mask is resampled over the
    // cut's edge.
    const auto* state = renderer::pixelStateOf (g);
    if (! cutClipToMask || state == nullptr || ! state->transform.isOnlyTranslated)
    {
        g.drawImageAt (found->mask, area.getX(), area.getY(), true);
        return;
    }
    // The renderer turns the whole clip into an edge table before it cuts it to the mask: cut to
    // the mask's area first (the same pixels).
    juce::Graphics::ScopedSaveState save (g);
    if (g.reduceClipRegion (area))
        g.drawImageAt (found->mask, area.getX(), area.getY(), true);
}

} // namespace tq
