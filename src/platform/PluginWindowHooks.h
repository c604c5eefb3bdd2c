#pragma once

// The registry of our top-level windows that carry a hosted plug-in's editor. The program
// forwards the mouse wheel and the keyboard to a plug-in's own child windows through input
// hooks of the message thread that exist exactly while the registry is not empty. X11 has no
// such hooks (a plug-in's child window receives its own input there), so installing them does
// nothing here; the registry and its hook state are kept so that the callers behave the same.
// Message thread only.

#include "platform/NativeWindows.h"

#include <vector>

namespace tq::platform
{

// Registers a window; a null handle is ignored and a handle already present is not added
// twice. The first registration into an empty registry installs the hooks.
void addHookedPluginWindow (NativeWindowHandle window);

// Unregisters a window; the removal that empties the registry removes the hooks.
void removeHookedPluginWindow (NativeWindowHandle window);

// The registered windows in registration order.
std::vector<NativeWindowHandle> getHookedPluginWindows();

// Whether the input hooks are in place (exactly while the registry is not empty).
bool arePluginWindowHooksInstalled();

} // namespace tq::platform
