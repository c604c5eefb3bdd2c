/*
 * Walks the X window tree to find, raise and identify windows, and sends synthetic key events to
 * them. The calls share one X connection and return 0 or false, or do nothing, when it is not
 * usable or the handle is 0. Downward searches recurse over the children, upward ones follow the
 * parent link step by step; both are limited in depth, since the tree belongs to other programs as
 * well and can change between queries.
 */
#include "platform/NativeWindows.h"

#include "platform/X11Library.h"

#include <cstdlib>
#include <vector>

namespace tq::platform
{
namespace
{

using X11 = x11::Library;
using x11::childrenOf;

// Tests a child before its own descendants, and finishes that child's subtree before going to its
// next sibling. The starting window itself is not tested.
Window findNear (X11& x, Window root, Window window, int sx, int sy, int tolerance, int depth)
{
    if (depth > 64)
        return 0;
    for (auto child : childrenOf (x, window))
    {
        int cx = 0, cy = 0;
        Window ignored = 0;
        // Compares in root coordinates, so nesting does not matter. For a target of (100, 50) and
        // tolerance 2, a corner at (102, 49) matches and one at (103, 50) does not.
        if (x.translateCoordinates (x.display, child, root, 0, 0, &cx, &cy, &ignored)
            && std::abs (cx - sx) <= tolerance && std::abs (cy - sy) <= tolerance)
            return child;
        if (auto found = findNear (x, root, child, sx, sy, tolerance, depth + 1))
            return found;
    }
    return 0;
}

} // namespace

bool nativeWindowsAvailable()
{
    return X11::get().ok();
}

NativeWindowHandle findDescendantWindowNear (NativeWindowHandle parent, int screenX, int screenY, int tolerance)
{
    auto& x = X11::get();
    if (! x.ok() || parent == 0)
        return 0;
    return static_cast<NativeWindowHandle> (
        findNear (x, x.defaultRootWindow (x.display), static_cast<Window> (parent), screenX, screenY, tolerance, 0));
}

void raiseWindow (NativeWindowHandle window)
{
    auto& x = X11::get();
    if (! x.ok() || window == 0)
        return;
    x.raise (x.display, static_cast<Window> (window));
    // Nothing here waits for a reply, so without the flush the request could stay in Xlib's
    // buffer.
    x.flush (x.display);
}

bool windowContainsKeyboardFocus (NativeWindowHandle window)
{
    auto& x = X11::get();
    if (! x.ok() || window == 0)
        return false;

    // Climbs from the focused window towards the root until it meets the given one. A parent of 0
    // ends the loop with false.
    Window focus = 0;
    int revert = 0;
    x.getInputFocus (x.display, &focus, &revert);
    const auto root = x.defaultRootWindow (x.display);

    // PointerRoot (1) and None (0) name no window.
    for (int depth = 0; focus > 1 && focus != root && depth < 64; ++depth)
    {
        if (focus == static_cast<Window> (window))
            return true;
        Window parent = 0;
        childrenOf (x, focus, &parent);
        focus = parent;
    }
    return false;
}

NativeWindowHandle topLevelWindowOf (NativeWindowHandle window)
{
    auto& x = X11::get();
    if (! x.ok() || window == 0)
        return 0;
    const auto root = x.defaultRootWindow (x.display);
    auto current = static_cast<Window> (window);
    for (int depth = 0; depth < 64; ++depth)
    {
        Window parent = 0;
        childrenOf (x, current, &parent);
        // Under a reparenting window manager this is the frame and not the client window inside
        // it.
        if (parent == 0 || parent == root)
            return static_cast<NativeWindowHandle> (current);
        current = parent;
    }
    return static_cast<NativeWindowHandle> (current);
}

NativeWindowHandle parentWindowOf (NativeWindowHandle window)
{
    auto& x = X11::get();
    if (! x.ok() || window == 0)
        return 0;
    Window parent = 0;
    childrenOf (x, static_cast<Window> (window), &parent);
    return static_cast<NativeWindowHandle> (parent);
}

bool sendSpaceKeyPress (NativeWindowHandle window)
{
    auto& x = X11::get();
    if (! x.ok() || window == 0 || x.sendEvent == nullptr || x.keysymToKeycode == nullptr)
        return false;
    // The key code for a symbol depends on the keyboard mapping; 0 means that no key produces it.
    const auto code = x.keysymToKeycode (x.display, 0x20);  // XK_space
    if (code == 0)
        return false;
    bool sent = true;
    for (const int type : { KeyPress, KeyRelease })
    {
        // Zeroed, so the event carries no modifiers and the time 0, which is CurrentTime.
        XEvent event {};
        event.xkey.type = type;
        event.xkey.display = x.display;
        event.xkey.window = static_cast<Window> (window);
        event.xkey.root = x.defaultRootWindow (x.display);
        event.xkey.keycode = code;
        event.xkey.same_screen = True;
        // The earlier result is tested last, so the release is sent even if the press failed.
        sent = x.sendEvent (x.display, static_cast<Window> (window), True,
                            type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0 && sent;
    }
    x.flush (x.display);
    return sent;
}

bool sendSpaceToOutermostWindow (NativeWindowHandle window)
{
    const auto top = topLevelWindowOf (window);
    // When the window is already outermost, nothing is sent and the answer is false.
    return top != 0 && top != window && sendSpaceKeyPress (top);
}

} // namespace tq::platform
