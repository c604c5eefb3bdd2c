/*
 * Finds a component's native child window by its position on the screen, then raises it or asks
 * for its focus. The window is looked up anew on every call, so no handle is kept that could go
 * stale.
 */
#include "app/NativeWindowStacking.h"

namespace tq
{

platform::NativeWindowHandle getNativeWindowForComponent (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return 0;

    // The search compares physical pixels, while the component reports logical ones, which differ
    // on a scaled display.
    const auto corner = juce::Desktop::getInstance().getDisplays().logicalToPhysical (component.getScreenPosition());
    return platform::findDescendantWindowNear (reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()),
                                               corner.x, corner.y, 4);
}

void bringNativeWindowToTop (juce::Component& component)
{
    platform::raiseWindow (getNativeWindowForComponent (component));
}

bool hasNativeKeyboardFocus (juce::Component& component)
{
    const auto window = getNativeWindowForComponent (component);
    return window != 0 && platform::windowContainsKeyboardFocus (window);
}

} // namespace tq
