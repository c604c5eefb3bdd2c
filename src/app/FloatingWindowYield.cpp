/*
 * Polls for dialogs on a timer and moves the floating windows out of their way. While a dialog is
 * up, each newly found window is recorded in one list with its former keep-above state, then
 * lowered. When no dialog is left, the recorded windows that were kept above get the state back
 * and move to a second list, where they wait until the desktop reports it. Both lists hold safe
 * pointers, so a window may be deleted at any time between checks.
 */
#include "app/FloatingWindowYield.h"

#include "platform/NativeWindowOps.h"

#include <algorithm>

namespace tq
{

std::vector<juce::Component*> floatingWindowsBeside (const juce::Component& mainWindow)
{
    const auto* main = mainWindow.getTopLevelComponent();
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* c = desktop.getComponent (i);
        // The false argument also leaves out modal windows that are not the foremost one. Plain
        // components on the desktop, such as pop-up menus, fail the cast.
        if (c == nullptr || c == main || ! c->isVisible() || c->isCurrentlyModal (false)
            || dynamic_cast<juce::TopLevelWindow*> (c) == nullptr)
            continue;
        found.push_back (c);
    }
    return found;
}

bool modalWindowUp()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    // A dialog inside a host window is not on the desktop itself, hence the test of its parent.
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* c = modal.getModalComponent (i); c != nullptr && dynamic_cast<juce::TopLevelWindow*> (c) != nullptr
                                                   && (c->isOnDesktop() || isDialogHostWindow (c->getParentComponent())))
            return true;
    return false;
}

FloatingWindowYield::Ops FloatingWindowYield::Ops::native()
{
    Ops o;
    o.nativeWindowOf = [] (juce::Component& c) -> platform::NativeWindowHandle
    {
        auto* peer = c.getPeer();
        // 0 stands for no native window, and update and restore skip such windows.
        return peer != nullptr ? reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()) : 0;
    };
    o.isKeptAbove = [] (platform::NativeWindowHandle w) { return platform::isKeptAbove (w); };
    o.setKeepAbove = [] (platform::NativeWindowHandle w, bool above) { platform::setKeepAbove (w, above); };
    o.placeBelow = [] (platform::NativeWindowHandle w, platform::NativeWindowHandle sibling) { platform::restackBelow (w, sibling); };
    return o;
}

FloatingWindowYield::FloatingWindowYield (juce::Component& o, std::function<bool()> up, Ops operations)
    : owner (o), dialogUp (std::move (up)), ops (std::move (operations))
{
    startTimerHz (20);
}

// Deleting this while a dialog is up still gives the windows their state back.
FloatingWindowYield::~FloatingWindowYield()
{
    stopTimer();
    restore();
}

void FloatingWindowYield::update()
{
    const bool up = (dialogUp && dialogUp()) || modalWindowUp();
    if (up)
    {
        auto* main = owner.getTopLevelComponent();
        const auto mainWindow = main != nullptr && main->isOnDesktop() ? ops.nativeWindowOf (*main) : 0;
        // Without a native main window there is nothing to go below; the next check, 50 ms later,
        // tries again.
        if (mainWindow == 0)
            return;
        yielding = true;
        // Each window once; one that opens while the dialog is up yields too.
        for (auto* w : floatingWindowsBeside (owner))
        {
            const bool known = std::any_of (yielded.begin(), yielded.end(), [w] (const Yielded& y) { return y.window == w; });
            const auto handle = ops.nativeWindowOf (*w);
            if (known || handle == 0)
                continue;
            const auto pending = std::find (givenBack.begin(), givenBack.end(), w);
            // A window still waiting counts as kept above even if the desktop says no. If a second
            // dialog opens one check after the first closed, the stale answer false is overruled
            // and the window is recorded with true.
            const bool above = pending != givenBack.end() || ops.isKeptAbove (handle);
            if (pending != givenBack.end())
                givenBack.erase (pending);
            yielded.push_back ({ w, above });
            // Dropped before the restack, as window managers hold kept-above windows over ordinary
            // ones whatever their order.
            if (above)
                ops.setKeepAbove (handle, false);
            ops.placeBelow (handle, mainWindow);
        }
        return;
    }
    // The window manager has shown the state given back (or the window is gone).
    givenBack.erase (std::remove_if (givenBack.begin(), givenBack.end(),
                                     [this] (const auto& g)
                                     {
                                         const auto handle = g != nullptr && g->isOnDesktop() ? ops.nativeWindowOf (*g) : 0;
                                         return handle == 0 || ops.isKeptAbove (handle);
                                     }),
                     givenBack.end());
    restore();
}

// Runs at every check without a dialog, but acts only on the first one after yielding. Windows
// that were not kept above stay where they were placed, and deleted ones read as null and are
// passed over.
void FloatingWindowYield::restore()
{
    if (! yielding)
        return;
    yielding = false;
    for (auto& y : yielded)
        if (auto* w = y.window.getComponent(); w != nullptr && y.keptAbove && w->isOnDesktop())
            if (const auto handle = ops.nativeWindowOf (*w))
            {
                ops.setKeepAbove (handle, true);
                givenBack.push_back (w);
            }
    yielded.clear();
}

} // namespace tq
