#include "app/WindowDisplays.h"

#include "platform/PinnedScreen.h"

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

} // namespace tq
