/*
 * Turns a saved size and display rectangles into the editor's size and limits, and squeezes a size
 * into the room left on a display. The arithmetic works on plain values; the component clamp and
 * the display union feed it from the live displays.
 */
#include "editor/core/EditorSizing.h"

#include "app/WindowDisplays.h"
#include "editor/services/DisplayLimits.h"

#include <algorithm>

namespace tq
{

EditorSizeLimits computeEditorSize (int savedWidth, int savedHeight, float uiScale, juce::Rectangle<int> displayUnion,
                                    std::optional<juce::Rectangle<int>> referenceUserArea)
{
    EditorSizeLimits r;
    r.minWidth = static_cast<int> (uiScale * 600.0f);
    r.minHeight = static_cast<int> (uiScale * 400.0f);
    r.maxWidth = maxEditorWidthFor (displayUnion);
    r.maxHeight = maxEditorHeightFor (displayUnion);
    r.width = std::max (savedWidth, r.minWidth);
    r.height = std::max (savedHeight, r.minHeight);

    // A missing or tiny reference area leaves the size raised to the minimum but not cut to the
    // maximum. In a 1280 x 720 area at scale 2, the 1200 x 800 minimum becomes 1200 x 680, and a
    // saved height of 900 also becomes 680.
    if (referenceUserArea.has_value() && referenceUserArea->getWidth() > 200 && referenceUserArea->getHeight() > 200)
    {
        const int w = referenceUserArea->getWidth();
        const int h = referenceUserArea->getHeight() - 40;
        r.width = std::min (r.width, w);
        r.height = std::min (r.height, h);
        r.minWidth = std::max (320, std::min (r.minWidth, w));
        r.minHeight = std::max (240, std::min (r.minHeight, h));
    }
    return r;
}

bool clampSizeToArea (int& width, int& height, int minWidth, int minHeight, int margin, juce::Rectangle<int> userArea,
                      juce::Point<int> topLeft)
{
    if (userArea.getWidth() < 200 || userArea.getHeight() < 200)
        return false;

    const int availableWidth = userArea.getRight() - topLeft.x - margin;
    const int availableHeight = userArea.getBottom() - topLeft.y - margin;
    // The outer min wins over the minimum size. With a minimum of 600 and a width of 900, 500 free
    // pixels give 500, while 100 free pixels give the floor of 320.
    const int w = std::min (std::max (availableWidth, 320), std::max (minWidth, std::min (availableWidth, width)));
    const int h = std::min (std::max (availableHeight, 240), std::max (minHeight, std::min (availableHeight, height)));
    const bool changed = w != width || h != height;
    width = w;
    height = h;
    return changed;
}

bool clampSizeToDisplayArea (juce::Component& component, int& width, int& height, int minWidth, int minHeight,
                             int margin)
{
    if (component.getPeer() == nullptr && component.getTopLevelComponent()->getPeer() == nullptr)
        return false;
    const auto screen = component.getScreenBounds();
    const auto display = windowDisplayForRect (screen);
    if (! display.has_value())
        return false;
    return clampSizeToArea (width, height, minWidth, minHeight, margin, display->userArea, screen.getPosition());
}

juce::Rectangle<int> getDisplayUnion()
{
    std::vector<juce::Rectangle<int>> areas;
    for (const auto& d : currentDisplays())
        areas.push_back (d.total);
    return allDisplaysArea (areas);
}

} // namespace tq
