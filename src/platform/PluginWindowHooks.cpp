/*
 * Keeps a list of window handles and two hook flags in one static state that has no lock. Adding
 * to an empty list sets the flags, and a removal that leaves it empty clears them.
 */
#include "platform/PluginWindowHooks.h"

#include <algorithm>

namespace tq::platform
{

namespace
{

struct HookState
{
    std::vector<NativeWindowHandle> windows;
    bool mouseHook = false;
    bool messageHook = false;
};

HookState& state()
{
    static HookState s;
    return s;
}

// Input hooks of the message thread: nothing to install on X11, where each plug-in window
// gets its own wheel and key events.
bool installInputHook() { return true; }
void removeInputHook() {}

} // namespace

void addHookedPluginWindow (NativeWindowHandle window)
{
    if (window == 0)
        return;
    auto& s = state();
    // Read before the insertion: afterwards the list is never empty, and a first registration
    // would look like any other.
    const bool wasEmpty = s.windows.empty();
    if (std::find (s.windows.begin(), s.windows.end(), window) == s.windows.end())
        s.windows.push_back (window);

    if (wasEmpty)
    {
        if (! s.messageHook)
            s.messageHook = installInputHook();
        if (! s.mouseHook)
            s.mouseHook = installInputHook();
    }
}

void removeHookedPluginWindow (NativeWindowHandle window)
{
    auto& s = state();
    // An unknown handle erases nothing. If the list was already empty, the block below still runs,
    // but both flags are false by then, so no hook is removed twice.
    s.windows.erase (std::remove (s.windows.begin(), s.windows.end(), window), s.windows.end());
    if (s.windows.empty())
    {
        if (s.messageHook)
            removeInputHook();
        if (s.mouseHook)
            removeInputHook();
        s.messageHook = false;
        s.mouseHook = false;
    }
}

std::vector<NativeWindowHandle> getHookedPluginWindows() { return state().windows; }

bool arePluginWindowHooksInstalled()
{
    const auto& s = state();
    return s.messageHook && s.mouseHook;
}

} // namespace tq::platform
