#pragma once

// Stacking and focus queries on native windows that are not our own components (a hosted
// plug-in's editor window inside one of our frames). On Linux these are X11 windows, reached
// through libX11 loaded at run time on a connection of our own; without an X server every
// query answers "none" or false.

#include <cstdint>
#include <string>
#include <vector>

namespace tq::platform
{

// An X11 window id; 0 for none.
using NativeWindowHandle = std::uintptr_t;

// True when an X server can be reached.
bool nativeWindowsAvailable();

// The first descendant of the window (depth first, each level bottom to top) whose top-left
// corner on screen lies within the tolerance, horizontally and vertically, of (x, y) in
// physical screen pixels; 0 when none does.
NativeWindowHandle findDescendantWindowNear (NativeWindowHandle parent, int screenX, int screenY, int tolerance);

// Moves the window to the top of its siblings without activating, moving or resizing it.
void raiseWindow (NativeWindowHandle window);

// True when the window that holds the keyboard focus is this window or lies inside it.
bool windowContainsKeyboardFocus (NativeWindowHandle window);

// The window's top-level ancestor (the window itself when it is one); 0 without X.
NativeWindowHandle topLevelWindowOf (NativeWindowHandle window);

// The window's parent (the root for a top-level window); 0 for 0 or without X.
NativeWindowHandle parentWindowOf (NativeWindowHandle window);

// Best effort: sends a Space press and release to the window. False when nothing was sent.
bool sendSpaceKeyPress (NativeWindowHandle window);

// Best effort: sends a Space press and release to the outermost ancestor of the window, the
// host's own window, when that is not the window itself. False when nothing was sent.
bool sendSpaceToOutermostWindow (NativeWindowHandle window);

// One native window as the window report lists it.
struct NativeWindowFacts
{
    NativeWindowHandle window = 0;
    std::string className;                     // WM_CLASS class name (else its instance name); empty when unset
    int x = 0, y = 0, width = 0, height = 0;   // the outer rectangle (border included) in screen pixels
    int clientWidth = 0, clientHeight = 0;     // the inside size
};

// The window, then its parent, its parent's parent and so on, at most `maxCount`, ending below
// the screen's root; empty for 0, without X, or when the window is gone.
std::vector<NativeWindowFacts> nativeWindowChain (NativeWindowHandle window, int maxCount);

} // namespace tq::platform
