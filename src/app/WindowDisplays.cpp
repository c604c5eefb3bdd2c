/*
 * Builds the list of displays and answers which one a window belongs to. The three lookups read
 * that list afresh on each call, so a pinned screen replaces the desktop's displays for all of
 * them, and an empty list gives them nullopt. The scale and bounds functions are plain arithmetic
 * on the rectangles passed in and ask for no display.
 */
#include "app/WindowDisplays.h"

#include "platform/PinnedScreen.h"

#include <algorithm>
#include <limits>

namespace tq
{

std::vector<WindowDisplay> windowDisplays()
{
    std::vector<WindowDisplay> out;
    if (const auto pinned = platform::getPinnedScreen())
    {
        WindowDisplay d {};
        d.isMain = true;
        d.totalArea = d.userArea = { pinned->width, pinned->height };
        d.scale = 1.0;
        // There are 25.4 mm to the inch: 1920 pixels across 508 mm give 96 dpi. An unknown width
        // falls back to 96.
        d.dpi = pinned->widthMm > 0.0 ? pinned->width * 25.4 / pinned->widthMm : 96.0;
        out.push_back (d);
        return out;
    }
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return out;
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        out.push_back (d);
    return out;
}

std::optional<WindowDisplay> primaryWindowDisplay()
{
    for (const auto& d : windowDisplays())
        if (d.isMain)
            return d;
    return std::nullopt;
}

std::optional<WindowDisplay> windowDisplayForPoint (juce::Point<int> p)
{
    std::optional<WindowDisplay> found;
    auto nearest = std::numeric_limits<int>::max();
    for (const auto& d : windowDisplays())
    {
        if (d.totalArea.contains (p))
            return d;
        const auto distance = d.totalArea.getCentre().getDistanceFrom (p);
        // The less-or-equal lets the later of two equally near displays win.
        if (distance <= nearest)
        {
            nearest = distance;
            found = d;
        }
    }
    return found;
}

std::optional<WindowDisplay> windowDisplayForRect (juce::Rectangle<int> r)
{
    std::optional<WindowDisplay> found;
    // Starting below zero lets even an overlap of 0 count, so a rectangle off every display still
    // gets one, the last in the list.
    long long most = -1;
    for (const auto& d : windowDisplays())
    {
        const auto overlap = d.totalArea.getIntersection (r);
        const auto area = static_cast<long long> (overlap.getWidth()) * overlap.getHeight();
        if (area >= most)
        {
            most = area;
            found = d;
        }
    }
    return found;
}

int largestUiScaleFor (juce::Rectangle<int> userArea)
{
    const int w = userArea.getWidth(), h = userArea.getHeight();
    if (w <= 200 || h <= 200)
        return 200;
    // For 1366 x 768, 200 fails on height (400 * 200 = 80000 against 100 * 728 = 72800) and 175
    // fits with 70000. The loop ends at 100 even where that does not fit.
    int percent = 200;
    while (percent > 100 && (600 * percent > 100 * w || 400 * percent > 100 * (h - 40)))
        percent -= 25;
    return percent;
}

juce::Rectangle<int> boundsKeptInside (juce::Rectangle<int> window, juce::BorderSize<int> frame,
                                       juce::Rectangle<int> area, int minWidth, int minHeight)
{
    const int roomW = area.getWidth() - frame.getLeftAndRight(), roomH = area.getHeight() - frame.getTopAndBottom();
    const int w = std::max (std::min (window.getWidth(), roomW), std::min (minWidth, window.getWidth()));
    const int h = std::max (std::min (window.getHeight(), roomH), std::min (minHeight, window.getHeight()));
    // The lower limit is applied last: a window larger than its room keeps its left and top edges
    // inside and runs over at the right or bottom.
    const auto keep = [] (int pos, int lo, int hi) { return std::max (lo, std::min (pos, hi)); };
    const int x = keep (window.getX(), area.getX() + frame.getLeft(), area.getRight() - frame.getRight() - w);
    const int y = keep (window.getY(), area.getY() + frame.getTop(), area.getBottom() - frame.getBottom() - h);
    return { x, y, w, h };
}

} // namespace tq
