#include "ui/WindowMenuOptions.h"

#include <memory>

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

namespace
{
// Modal beneath an open menu, on no window and drawing nothing: a press that closed the menu
// inside its own handling finds it still modal and goes nowhere. Gone with the menu's answer.
class MenuPressStandIn final : public juce::Component
{
public:
    MenuPressStandIn()
    {
        setInterceptsMouseClicks (false, false);
        setWantsKeyboardFocus (false);
    }

    ~MenuPressStandIn() override
    {
        if (isCurrentlyModal (false))
            exitModalState (0);
    }

    // (no alert sound, no window raised)
    void inputAttemptWhenModal() override {}
};
} // namespace

void showWindowMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> done)
{
    auto standIn = std::make_shared<MenuPressStandIn>();
    standIn->enterModalState (false);
    menu.showMenuAsync (options, [standIn, done = std::move (done)] (int result) mutable
    {
        standIn.reset();
        if (done)
            done (result);
    });
}

} // namespace tq
