#include "ui/WindowMenuOptions.h"

namespace tq
{

juce::PopupMenu::Options windowMenuOptions (juce::Component& anchor)
{
    return windowMenuOptions (anchor, anchor.getScreenBounds());
}

juce::PopupMenu::Options windowMenuOptions (juce::Component& anchor, juce::Rectangle<int> screenArea)
{
    auto* window = anchor.getTopLevelComponent();
    return juce::PopupMenu::Options().withTargetComponent (window != nullptr ? window : &anchor).withTargetScreenArea (screenArea);
}

juce::PopupMenu::Options windowMenuOptionsAtMouse (juce::Component& anchor)
{
    const auto at = juce::Desktop::getMousePosition();
    return windowMenuOptions (anchor, { at.x, at.y, 1, 1 });
}

} // namespace tq
