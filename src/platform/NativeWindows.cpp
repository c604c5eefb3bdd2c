#include "platform/NativeWindows.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <vector>

namespace tq::platform
{
namespace
{

// The few libX11 calls used here, loaded once; a missing library or display leaves them null.
class X11
{
public:
    static X11& get()
    {
        static X11 instance;
        return instance;
    }

    bool ok() const noexcept { return display != nullptr; }

    Display* display = nullptr;
    Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*xFree) (void*) = nullptr;
    Bool (*translateCoordinates) (Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    int (*raise) (Display*, Window) = nullptr;
    int (*flush) (Display*) = nullptr;
    int (*getInputFocus) (Display*, Window*, int*) = nullptr;
    Window (*defaultRootWindow) (Display*) = nullptr;
    // Optional: sending key events.
    Status (*sendEvent) (Display*, Window, Bool, long, XEvent*) = nullptr;
    KeyCode (*keysymToKeycode) (Display*, KeySym) = nullptr;

private:
    X11()
    {
        if (! library.open ("libX11.so.6"))
            return;

        auto openDisplay = reinterpret_cast<Display* (*) (const char*)> (library.getFunction ("XOpenDisplay"));
        queryTree = reinterpret_cast<decltype (queryTree)> (library.getFunction ("XQueryTree"));
        xFree = reinterpret_cast<decltype (xFree)> (library.getFunction ("XFree"));
        translateCoordinates = reinterpret_cast<decltype (translateCoordinates)> (library.getFunction ("XTranslateCoordinates"));
        raise = reinterpret_cast<decltype (raise)> (library.getFunction ("XRaiseWindow"));
        flush = reinterpret_cast<decltype (flush)> (library.getFunction ("XFlush"));
        getInputFocus = reinterpret_cast<decltype (getInputFocus)> (library.getFunction ("XGetInputFocus"));
        defaultRootWindow = reinterpret_cast<decltype (defaultRootWindow)> (library.getFunction ("XDefaultRootWindow"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (library.getFunction ("XCloseDisplay"));
        sendEvent = reinterpret_cast<decltype (sendEvent)> (library.getFunction ("XSendEvent"));
        keysymToKeycode = reinterpret_cast<decltype (keysymToKeycode)> (library.getFunction ("XKeysymToKeycode"));

        if (openDisplay == nullptr || queryTree == nullptr || xFree == nullptr || translateCoordinates == nullptr
            || raise == nullptr || flush == nullptr || getInputFocus == nullptr || defaultRootWindow == nullptr
            || closeDisplay == nullptr)
            return;

        if (std::getenv ("DISPLAY") != nullptr)
            display = openDisplay (nullptr);
    }

    ~X11()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    juce::DynamicLibrary library;
    int (*closeDisplay) (Display*) = nullptr;
};

std::vector<Window> childrenOf (X11& x, Window window, Window* parent = nullptr)
{
    Window root = 0, parentWindow = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (x.queryTree (x.display, window, &root, &parentWindow, &children, &count) == 0)
        return result;
    if (children != nullptr)
    {
        result.assign (children, children + count);
        x.xFree (children);
    }
    if (parent != nullptr)
        *parent = parentWindow;
    return result;
}

Window findNear (X11& x, Window root, Window window, int sx, int sy, int tolerance, int depth)
{
    if (depth > 64)
        return 0;
    for (auto child : childrenOf (x, window))
    {
        int cx = 0, cy = 0;
        Window ignored = 0;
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
    x.flush (x.display);
}

bool windowContainsKeyboardFocus (NativeWindowHandle window)
{
    auto& x = X11::get();
    if (! x.ok() || window == 0)
        return false;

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
        if (parent == 0 || parent == root)
            return static_cast<NativeWindowHandle> (current);
        current = parent;
    }
    return static_cast<NativeWindowHandle> (current);
}

bool sendSpaceKeyPress (NativeWindowHandle window)
{
    auto& x = X11::get();
    if (! x.ok() || window == 0 || x.sendEvent == nullptr || x.keysymToKeycode == nullptr)
        return false;
    const auto code = x.keysymToKeycode (x.display, 0x20);  // XK_space
    if (code == 0)
        return false;
    bool sent = true;
    for (const int type : { KeyPress, KeyRelease })
    {
        XEvent event {};
        event.xkey.type = type;
        event.xkey.display = x.display;
        event.xkey.window = static_cast<Window> (window);
        event.xkey.root = x.defaultRootWindow (x.display);
        event.xkey.keycode = code;
        event.xkey.same_screen = True;
        sent = x.sendEvent (x.display, static_cast<Window> (window), True,
                            type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0 && sent;
    }
    x.flush (x.display);
    return sent;
}

bool sendSpaceToOutermostWindow (NativeWindowHandle window)
{
    const auto top = topLevelWindowOf (window);
    return top != 0 && top != window && sendSpaceKeyPress (top);
}

} // namespace tq::platform
