#pragma once

// Plain X11 windows for tests that stand in for a host's windows, and the grab of another
// program's window, on a connection of their own (libX11 loaded at run time). Like a host, the helper keeps a forgiving X error handler:
// under Xvfb without a window manager some window-manager atoms are missing, and Xlib's
// default handler would end the process.

// The X headers' macros (None, Bool, Status) clash with names in gtest: gtest comes first.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace tq::test
{

class XTestDisplay
{
public:
    // The display named (":N"), or the one of $DISPLAY when null.
    explicit XTestDisplay (const char* name = nullptr)
    {
        lib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr)
            return;
        load (openDisplay, "XOpenDisplay");
        load (closeDisplay, "XCloseDisplay");
        load (defaultRoot, "XDefaultRootWindow");
        load (createWindow, "XCreateSimpleWindow");
        load (mapWindow, "XMapWindow");
        load (destroyWindow, "XDestroyWindow");
        load (sync, "XSync");
        load (selectInput, "XSelectInput");
        load (checkWindowEvent, "XCheckWindowEvent");
        load (keysymToKeycode, "XKeysymToKeycode");
        load (queryTree, "XQueryTree");
        load (xfree, "XFree");
        load (getAttributes, "XGetWindowAttributes");
        load (getImage, "XGetImage");
        load (internAtom, "XInternAtom");
        load (getProperty, "XGetWindowProperty");
        load (raiseWindow, "XRaiseWindow");
        load (translate, "XTranslateCoordinates");
        using Handler = int (*) (Display*, XErrorEvent*);
        if (auto setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (lib, "XSetErrorHandler")))
            setHandler ([] (Display*, XErrorEvent*) { return 0; });
        // The server may still be starting when a test begins.
        for (int i = 0; i < 50 && openDisplay != nullptr && display == nullptr; ++i)
        {
            display = openDisplay (name);
            if (display == nullptr)
                juce::Thread::sleep (100);
        }
    }

    ~XTestDisplay()
    {
        if (display != nullptr)
            closeDisplay (display);
        if (lib != nullptr)
            dlclose (lib);
    }

    bool ok() const
    {
        return display != nullptr && defaultRoot != nullptr && createWindow != nullptr && mapWindow != nullptr
               && destroyWindow != nullptr && sync != nullptr && selectInput != nullptr && checkWindowEvent != nullptr
               && keysymToKeycode != nullptr && queryTree != nullptr && xfree != nullptr && getAttributes != nullptr
               && getImage != nullptr && internAtom != nullptr && getProperty != nullptr && raiseWindow != nullptr
               && translate != nullptr;
    }

    // A mapped window inside the parent (the root when 0).
    Window create (Window parent, int x, int y, unsigned w, unsigned h)
    {
        const auto window = createWindow (display, parent != 0 ? parent : defaultRoot (display), x, y, w, h, 0, 0, 0);
        mapWindow (display, window);
        sync (display, False);
        return window;
    }

    // Maps the window again (a window manager that missed the first request gets another).
    void map (Window w)
    {
        mapWindow (display, w);
        sync (display, False);
    }

    // Whether a window manager has taken the window on (it sets WM_STATE then).
    bool isManaged (Window w)
    {
        const Atom wmState = internAtom (display, "WM_STATE", True);
        if (wmState == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = getProperty (display, w, wmState, 0, 2, False, AnyPropertyType, &type, &format, &items, &after, &data) == Success
                           && type != None && items > 0;
        if (data != nullptr)
            xfree (data);
        return found;
    }

    void destroy (Window w)
    {
        destroyWindow (display, w);
        sync (display, False);
    }

    // The largest viewable top-level window of the process, at least 300 pixels wide (without
    // a window manager a program's window is a direct child of the root); 0 when none.
    Window findLargestWindowOf (long pid)
    {
        const Atom pidAtom = internAtom (display, "_NET_WM_PID", True);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (pidAtom == None || queryTree (display, defaultRoot (display), &root, &parent, &children, &count) == 0)
            return 0;
        Window found = 0;
        int area = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes a {};
            if (windowPid (children[i], pidAtom) == pid && getAttributes (display, children[i], &a) != 0 && a.width >= 300
                && a.map_state == IsViewable && a.width * a.height > area)
            {
                found = children[i];
                area = a.width * a.height;
            }
        }
        if (children != nullptr)
            xfree (children);
        return found;
    }

    // The child windows of a window, lowest first; none when it does not exist.
    std::vector<Window> childrenOf (Window w)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<Window> found;
        if (queryTree (display, w, &root, &parent, &children, &count) != 0)
            found.assign (children, children + count);
        if (children != nullptr)
            xfree (children);
        return found;
    }

    std::optional<XWindowAttributes> attributesOf (Window w)
    {
        XWindowAttributes a {};
        if (getAttributes (display, w, &a) == 0)
            return std::nullopt;
        return a;
    }

    // Whether the window's _NET_WM_STATE (kept by a window manager) holds the named state.
    bool hasWmState (Window w, const char* state)
    {
        const Atom property = internAtom (display, "_NET_WM_STATE", True), wanted = internAtom (display, state, True);
        if (property == None || wanted == None)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (getProperty (display, w, property, 0, 64, False, XA_ATOM, &type, &format, &items, &after, &data) == Success
            && data != nullptr && format == 32)
        {
            const auto* atoms = reinterpret_cast<const Atom*> (data);
            found = std::find (atoms, atoms + items, wanted) != atoms + items;
        }
        if (data != nullptr)
            xfree (data);
        return found;
    }

    // Where the server has the window's top left corner on the screen (a window manager's frame
    // around it counts as outside it); none when the window is gone.
    std::optional<std::pair<int, int>> screenPositionOf (Window w)
    {
        int sx = 0, sy = 0;
        Window ignored = 0;
        if (translate (display, w, defaultRoot (display), 0, 0, &sx, &sy, &ignored) == 0)
            return std::nullopt;
        return std::make_pair (sx, sy);
    }

    void raise (Window w)
    {
        raiseWindow (display, w);
        sync (display, False);
    }

    // The window's content as the server has it (covered parts are not kept), 0xRRGGBB per
    // pixel, rows top to bottom.
    struct Picture
    {
        int width = 0, height = 0;
        std::vector<std::uint32_t> rgb;
        std::uint32_t at (int x, int y) const { return rgb[static_cast<size_t> (y * width + x)]; }
    };

    // The pixels of two pictures that differ by more than a little in some colour, within
    // [x0, x1) x [y0, y1) (a bound of -1: the picture's edge); pictures of other sizes differ wholly.
    static int pixelsChanged (const Picture& a, const Picture& b, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
    {
        if (a.width != b.width || a.height != b.height)
            return a.width * a.height;
        x1 = x1 < 0 ? a.width : std::min (x1, a.width);
        y1 = y1 < 0 ? a.height : std::min (y1, a.height);
        int changed = 0;
        for (int y = std::max (0, y0); y < y1; ++y)
            for (int x = std::max (0, x0); x < x1; ++x)
            {
                const auto p = a.at (x, y), q = b.at (x, y);
                int d = 0;
                for (int shift : { 0, 8, 16 })
                    d = std::max (d, std::abs (static_cast<int> ((p >> shift) & 0xFF) - static_cast<int> ((q >> shift) & 0xFF)));
                changed += d > 24 ? 1 : 0;
            }
        return changed;
    }

    // The whole window; of a window that reaches past the screen's edge (the server gives no
    // picture of such a window) the part on the screen, the rest black.
    std::optional<Picture> grab (Window w)
    {
        XWindowAttributes a {};
        if (getAttributes (display, w, &a) == 0 || a.width <= 0 || a.height <= 0)
            return std::nullopt;
        XWindowAttributes screen {};
        int sx = 0, sy = 0;
        Window ignored = 0;
        if (getAttributes (display, defaultRoot (display), &screen) == 0
            || translate (display, w, defaultRoot (display), 0, 0, &sx, &sy, &ignored) == 0)
            return std::nullopt;
        const int left = std::max (0, -sx), top = std::max (0, -sy);
        const int right = std::min (a.width, screen.width - sx), bottom = std::min (a.height, screen.height - sy);
        if (right <= left || bottom <= top)
            return std::nullopt;
        auto* image = getImage (display, w, left, top, static_cast<unsigned> (right - left), static_cast<unsigned> (bottom - top),
                                AllPlanes, ZPixmap);
        if (image == nullptr)
            return std::nullopt;
        Picture out { a.width, a.height, std::vector<std::uint32_t> (static_cast<size_t> (a.width * a.height), 0) };
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                out.rgb[static_cast<size_t> (y * a.width + x)] = static_cast<std::uint32_t> (XGetPixel (image, x - left, y - top) & 0xFFFFFF);
        XDestroyImage (image);
        return out;
    }

    // The process that the window's _NET_WM_PID names; -1 when it has none.
    long windowPid (Window w, Atom pidAtom)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (getProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success
            && data != nullptr && items == 1 && format == 32)
            pid = static_cast<long> (*reinterpret_cast<unsigned long*> (data));
        if (data != nullptr)
            xfree (data);
        return pid;
    }

    Display* display = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    int (*selectInput) (Display*, Window, long) = nullptr;
    Bool (*checkWindowEvent) (Display*, Window, long, XEvent*) = nullptr;
    KeyCode (*keysymToKeycode) (Display*, KeySym) = nullptr;

private:
    template <typename F>
    void load (F& f, const char* name)
    {
        f = reinterpret_cast<F> (dlsym (lib, name));
    }

    void* lib = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Window (*defaultRoot) (Display*) = nullptr;
    Window (*createWindow) (Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) = nullptr;
    int (*mapWindow) (Display*, Window) = nullptr;
    int (*destroyWindow) (Display*, Window) = nullptr;
    Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    int (*xfree) (void*) = nullptr;
    Status (*getAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Atom (*internAtom) (Display*, const char*, Bool) = nullptr;
    int (*getProperty) (Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                        unsigned char**) = nullptr;
    int (*raiseWindow) (Display*, Window) = nullptr;
    Bool (*translate) (Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
};

} // namespace tq::test
