/*
 * Changes and reads the stacking of top-level windows over one shared X connection. The public
 * calls first resolve a handle to its client window, except requestFrameExtents, which uses the
 * handle as given. The stacking calls then ask whether a window manager runs: if so the request
 * goes to the root as a client message, otherwise the window is restacked directly. A true result
 * from them means the request went out, not that the window manager obeyed.
 */
#include "platform/NativeWindowOps.h"

#include "platform/X11Library.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace tq::platform
{
namespace
{

using x11::Library;

// Reads one 32-bit unit, enough to prove presence and to fetch a window id. When the property has
// another type than the one asked for, Xlib reports that type with no items, so the item count is
// what rejects it.
bool hasProperty (Library& x, Window w, Atom property, Atom type, Window* value = nullptr)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = x.getWindowProperty (x.display, w, property, 0, 1, False, type, &actualType, &format, &items, &after, &data) == Success
                       && actualType != 0 && items > 0;
    // Xlib delivers format 32 data as an array of long, also where long has 64 bits, hence the
    // cast.
    if (found && value != nullptr && format == 32 && data != nullptr)
        *value = static_cast<Window> (*reinterpret_cast<unsigned long*> (data));
    if (data != nullptr)
        x.xFree (data);
    return found;
}

// Climbs from the window towards the root. With window 30 inside 20, which carries WM_STATE,
// inside frame 10, the result is 20 and not the frame. Without WM_STATE on the way it is 10, the
// last window below the root.
Window client (Library& x, Window w)
{
    if (w == 0)
        return 0;
    const auto root = x.root();
    const Atom wmState = x.internAtom (x.display, "WM_STATE", False);
    auto current = w;
    // Bounds the walk, as each step is a separate query and the tree may change in between.
    for (int depth = 0; depth < 64; ++depth)
    {
        if (hasProperty (x, current, wmState, AnyPropertyType))
            return current;
        Window parent = 0;
        x11::childrenOf (x, current, &parent);
        if (parent == 0 || parent == root)
            return current;
        current = parent;
    }
    return current;
}

bool managed (Library& x)
{
    const Atom check = x.internAtom (x.display, "_NET_SUPPORTING_WM_CHECK", False);
    Window child = 0;
    // The property has to name a window; an id of 0 counts as no window manager.
    return hasProperty (x, x.root(), check, XA_WINDOW, &child) && child != 0;
}

// An EWMH client message to the root window about the window.
void sendToRoot (Library& x, Window w, const char* type, long l0, long l1, long l2, long l3)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = x.internAtom (x.display, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    // The window manager listens on the root with these masks, so they are what brings the message
    // to it.
    x.sendEvent (x.display, x.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

constexpr long sourcePager = 2;  // requests on the user's behalf are honoured without focus rules

} // namespace

NativeWindowHandle clientWindowOf (NativeWindowHandle window)
{
    auto& x = Library::get();
    if (! x.hasStackingCalls() || window == 0)
        return 0;
    return static_cast<NativeWindowHandle> (client (x, static_cast<Window> (window)));
}

bool windowManagerRunning()
{
    auto& x = Library::get();
    return x.hasStackingCalls() && managed (x);
}

bool restackBelow (NativeWindowHandle window, NativeWindowHandle sibling)
{
    auto& x = Library::get();
    if (! x.hasStackingCalls() || window == 0 || sibling == 0)
        return false;
    const auto w = client (x, static_cast<Window> (window));
    const auto s = client (x, static_cast<Window> (sibling));
    // Two handles inside the same top-level window resolve to one client, which cannot be stacked
    // against itself.
    if (w == 0 || s == 0 || w == s)
        return false;
    if (managed (x))
    {
        // The fields are source, sibling and stacking detail, in that order.
        sendToRoot (x, w, "_NET_RESTACK_WINDOW", sourcePager, static_cast<long> (s), Below, 0);
    }
    else
    {
        // The server accepts a sibling only if both windows share a parent, which holds when both
        // walks ended just below the root.
        XWindowChanges changes {};
        changes.sibling = s;
        changes.stack_mode = Below;
        x.configureWindow (x.display, w, CWSibling | CWStackMode, &changes);
    }
    // Waits until the server has processed the request; the window manager may still act on it
    // later.
    x.sync (x.display, False);
    return true;
}

bool setKeepAbove (NativeWindowHandle window, bool above)
{
    auto& x = Library::get();
    if (! x.hasStackingCalls() || window == 0)
        return false;
    const auto w = client (x, static_cast<Window> (window));
    const bool wm = managed (x);
    // Action 1 adds the state and 0 removes it. The third field would name a second state and
    // stays 0. Without a window manager there is nobody to keep the state, so switching it off
    // then changes nothing.
    if (wm)
        sendToRoot (x, w, "_NET_WM_STATE", above ? 1 : 0, static_cast<long> (x.internAtom (x.display, "_NET_WM_STATE_ABOVE", False)),
                    0, sourcePager);
    if (above)
    {
        // A sibling of 0 names no particular window, so the request is to go above the whole
        // stack.
        if (wm)
            sendToRoot (x, w, "_NET_RESTACK_WINDOW", sourcePager, 0, Above, 0);
        else
            x.raise (x.display, w);
    }
    x.sync (x.display, False);
    return true;
}

bool isKeptAbove (NativeWindowHandle window)
{
    auto& x = Library::get();
    if (! x.hasStackingCalls() || window == 0 || ! managed (x))
        return false;
    const auto w = client (x, static_cast<Window> (window));
    const Atom state = x.internAtom (x.display, "_NET_WM_STATE", False);
    const Atom above = x.internAtom (x.display, "_NET_WM_STATE_ABOVE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Reads up to 64 states, as a window can carry several and this one may stand anywhere in the
    // list.
    if (x.getWindowProperty (x.display, w, state, 0, 64, False, XA_ATOM, &type, &format, &items, &after, &data) == Success
        && type == XA_ATOM && format == 32 && data != nullptr)
    {
        const auto* atoms = reinterpret_cast<const unsigned long*> (data);
        found = std::find (atoms, atoms + items, static_cast<unsigned long> (above)) != atoms + items;
    }
    if (data != nullptr)
        x.xFree (data);
    return found;
}

// Reads the property from the window given, without climbing to a client window. Blocks the
// calling thread while it waits, in steps of 5 ms.
std::optional<FrameExtents> requestFrameExtents (NativeWindowHandle window, int timeoutMs)
{
    auto& x = Library::get();
    if (! x.hasStackingCalls() || window == 0 || ! managed (x))
        return std::nullopt;
    const auto w = static_cast<Window> (window);
    const Atom extents = x.internAtom (x.display, "_NET_FRAME_EXTENTS", False);
    const auto read = [&]() -> std::optional<FrameExtents>
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<FrameExtents> found;
        if (x.getWindowProperty (x.display, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success
            && type == XA_CARDINAL && format == 32 && items == 4 && data != nullptr)
        {
            const auto* v = reinterpret_cast<const unsigned long*> (data);
            // Caps each side so that a nonsensical value still fits an int: 30 stays 30, 5000
            // becomes 4096.
            const auto side = [] (unsigned long n) { return static_cast<int> (std::min<unsigned long> (n, 4096)); };
            found = FrameExtents { side (v[0]), side (v[1]), side (v[2]), side (v[3]) };
        }
        if (data != nullptr)
            x.xFree (data);
        return found;
    };
    // Extents that are already set are returned at once, with no request and no wait.
    if (auto known = read())
        return known;
    sendToRoot (x, w, "_NET_REQUEST_FRAME_EXTENTS", 0, 0, 0, 0);
    // Sends the buffered request before the first sleep, so that the wait is not lost.
    x.flush (x.display);
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (std::max (0, timeoutMs));
    // The time is checked after the read, so a timeout of 0 still sleeps and reads once.
    do
    {
        juce::Thread::sleep (5);
        if (auto answer = read())
            return answer;
    } while (juce::Time::getMillisecondCounter() < end);
    return std::nullopt;
}

std::vector<NativeWindowHandle> topLevelStackingOrder()
{
    auto& x = Library::get();
    std::vector<NativeWindowHandle> order;
    if (! x.hasStackingCalls())
        return order;
    for (auto w : x11::childrenOf (x, x.root()))
    {
        XWindowAttributes a {};
        // Windows that are unmapped, or whose attributes can no longer be read, are left out.
        if (x.getWindowAttributes (x.display, w, &a) != 0 && a.map_state == IsViewable)
            order.push_back (static_cast<NativeWindowHandle> (w));
    }
    return order;
}

} // namespace tq::platform
