/*
 * Works out editor size limits and fullscreen placement from display rectangles. The rules are
 * pure functions of the rectangles passed in; only currentDisplays asks the system, and its list
 * can feed displayOverlappingMost to choose the display for a window. The union of the displays
 * drives the size limits, while a single display's area drives entering, checking and leaving
 * fullscreen.
 */
#include "editor/services/DisplayLimits.h"

#include "app/WindowDisplays.h"

#include <algorithm>

namespace tq
{

juce::Rectangle<int> allDisplaysArea (const std::vector<juce::Rectangle<int>>& totalAreas)
{
    juce::Rectangle<int> all;
    // Areas without size are skipped, and the first real one replaces the empty start value, so
    // the origin is not pulled into the union.
    for (const auto& a : totalAreas)
        if (a.getWidth() > 0 && a.getHeight() > 0)
            all = all.isEmpty() ? a : all.getUnion (a);
    return all;
}

int maxEditorWidthFor (juce::Rectangle<int> displaysArea)
{
    // The limit never falls below 2000: displays 1280 wide give 2000, displays 2560 wide give
    // 2624.
    return displaysArea.isEmpty() ? 2000 : std::max (2000, displaysArea.getWidth() + 64);
}

int maxEditorHeightFor (juce::Rectangle<int> displaysArea)
{
    return displaysArea.isEmpty() ? 1200 : std::max (1200, displaysArea.getHeight() + 64);
}

juce::Rectangle<int> fullscreenBoundsFor (juce::Rectangle<int> a)
{
    // Reaches one pixel past each edge: 1920 x 1080 at (0, 0) becomes 1922 x 1082 at (-1, -1).
    return { a.getX() - 1, a.getY() - 1, std::max (0, a.getWidth() + 2), std::max (0, a.getHeight() + 2) };
}

bool fullscreenNoLongerCovers (juce::Rectangle<int> window, juce::Rectangle<int> display)
{
    return window.getWidth() < display.getWidth() - 40 || window.getHeight() < display.getHeight() - 40;
}

juce::Rectangle<int> windowBoundsAfterFullscreen (juce::Rectangle<int> saved, juce::Rectangle<int> area)
{
    juce::Rectangle<int> r;
    // A saved size within 8 pixels of the area in either direction, or larger, is dropped, so
    // leaving fullscreen does not restore a window that still fills the display.
    if (saved.getWidth() > 0 && saved.getHeight() > 0 && saved.getWidth() < area.getWidth() - 8
        && saved.getHeight() < area.getHeight() - 8)
        r = saved;
    else
    {
        // In a 1920 x 1040 area at the origin this gives 1280 x 860, centred at (320, 90).
        const int w = std::min (area.getWidth() - 120, 1280), h = std::min (area.getHeight() - 120, 860);
        r = { area.getX() + (area.getWidth() - w) / 2, area.getY() + (area.getHeight() - h) / 2, w, h };
    }

    const int w = std::min (r.getWidth(), area.getWidth()), h = std::min (r.getHeight(), area.getHeight());
    const auto keepInside = [] (int pos, int start, int length, int size)
    { return pos < start ? start : std::min (pos, start + std::max (0, length - size)); };
    return { keepInside (r.getX(), area.getX(), area.getWidth(), w), keepInside (r.getY(), area.getY(), area.getHeight(), h), w, h };
}

std::optional<DisplayAreas> displayOverlappingMost (const std::vector<DisplayAreas>& displays, juce::Rectangle<int> r)
{
    std::optional<DisplayAreas> best;
    long long bestArea = 0;
    for (const auto& d : displays)
    {
        const auto overlap = d.total.getIntersection (r);
        const auto area = static_cast<long long> (overlap.getWidth()) * overlap.getHeight();
        // Starting from 0 with a strict comparison, a window touching no display gives none, and
        // equal overlaps keep the earlier display.
        if (area > bestArea)
        {
            bestArea = area;
            best = d;
        }
    }
    return best;
}

std::vector<DisplayAreas> currentDisplays()
{
    std::vector<DisplayAreas> out;
    for (const auto& d : windowDisplays())
        out.push_back ({ d.totalArea, d.userArea });
    return out;
}

} // namespace tq
