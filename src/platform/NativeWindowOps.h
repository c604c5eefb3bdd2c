#pragma once

// Stacking of our top-level windows against each other (a detached synth window and the
// editor's window) without activating, moving or resizing them. On Linux these are X11 calls
// on our own connection: with a window manager the requests go to it as EWMH messages, without
// one the windows are restacked directly. Without an X server every call does nothing.

#include "platform/NativeWindows.h"

#include <optional>
#include <vector>

namespace tq::platform
{

// The top-level client window that holds the window: the nearest ancestor (or the window
// itself) that carries WM_STATE, or, when none does (no window manager), the root's child
// above it. 0 for 0 or without X.
NativeWindowHandle clientWindowOf (NativeWindowHandle window);

// True when a window manager announces itself on the root window (EWMH).
bool windowManagerRunning();

// Puts the client window of `window` directly below the client window of `sibling`. False
// when either is missing or they are the same.
bool restackBelow (NativeWindowHandle window, NativeWindowHandle sibling);

// Turns the keep-above state of the window's client window on or off; turning it on also
// raises the window over all others. False without X or a window.
bool setKeepAbove (NativeWindowHandle window, bool above);

// True when the window manager keeps the window's client window above others
// (_NET_WM_STATE_ABOVE). False without a window manager, X or a window.
bool isKeptAbove (NativeWindowHandle window);

// The frame the window manager will put around a window that is not shown yet: asks for it
// (_NET_REQUEST_FRAME_EXTENTS) and waits up to timeoutMs for the answer. Nothing without a
// window manager, or when it does not answer.
struct FrameExtents
{
    int left = 0, right = 0, top = 0, bottom = 0;
};
std::optional<FrameExtents> requestFrameExtents (NativeWindowHandle window, int timeoutMs);

// The root's mapped children, bottom to top (the frames, when a window manager reparents).
std::vector<NativeWindowHandle> topLevelStackingOrder();

} // namespace tq::platform
