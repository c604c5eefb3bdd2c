/*
 * Lowers a detached view's floating window when the pointer enters the editor and asks the view to
 * raise it when the pointer leaves. The view's restacked flag links the events: it is set after
 * lowering and stops further enter events, such as those from nested children, from restacking
 * again.
 */
#include "editor/core/SmartZOrderListener.h"

#include "app/AppSettings.h"
#include "hosting/FloatWindows.h"
#include "platform/NativeWindowOps.h"

namespace tq
{

SmartZOrderListener::Ops SmartZOrderListener::nativeOps()
{
    Ops ops;
    ops.nativeWindowOf = [] (juce::Component& c) -> platform::NativeWindowHandle
    {
        auto* peer = c.getPeer();
        return peer != nullptr ? reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()) : 0;
    };
    ops.placeBehind = [] (platform::NativeWindowHandle window, platform::NativeWindowHandle editorWindow)
    {
        // Keep-above ends first, since a window manager holds such windows over normal ones
        // whatever the restacking order.
        platform::setKeepAbove (window, false);
        platform::restackBelow (window, editorWindow);
    };
    ops.modalActive = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };
    return ops;
}

SmartZOrderListener::SmartZOrderListener (juce::Component& e, Ops o) : editor (e), ops (std::move (o)) {}

void SmartZOrderListener::mouseEnter (const juce::MouseEvent&)
{
    auto* view = currentHostedView();
    if (view == nullptr || ! view->isDetached())
        return;
    auto* floating = view->getFloatingWindow();
    // The null test comes first because the window is dereferenced below.
    if (floating == nullptr || view->isRestacked() || AppSettings::getInstance().detachedSynthOnTop || ops.modalActive()
        || view->isBlocking())
        return;
    const auto window = ops.nativeWindowOf (*floating);
    const auto editorWindow = ops.nativeWindowOf (*editor.getTopLevelComponent());
    // The flag stays unset here, so a later enter tries again.
    if (window == 0 || editorWindow == 0)
        return;
    ops.placeBehind (window, editorWindow);
    view->setRestacked (true);
}

void SmartZOrderListener::mouseExit (const juce::MouseEvent&)
{
    if (auto* view = currentHostedView(); view != nullptr && view->isDetached())
        view->raiseFloatTopmost();
}

void bringFloatingWindowToTop (juce::Component& floatingWindow)
{
    setFloatWindowKeepAbove (floatingWindow, true);
}

} // namespace tq
