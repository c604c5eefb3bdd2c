#pragma once

// Synthetic mouse and key input through the XTest extension (libXtst, loaded at run time) on
// an XTestDisplay's connection, and the windows of another program found through the whole
// window tree (a window manager puts each top-level window into a frame of its own).

// After XTestWindow.h (gtest before the X headers).
#include "support/XTestWindow.h"

#include <juce_graphics/juce_graphics.h>

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace tq::test
{

class XTestInput
{
public:
    explicit XTestInput (XTestDisplay& d) : x (d)
    {
        xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (xtst == nullptr || x11 == nullptr)
            return;
        load (xtst, fakeMotion, "XTestFakeMotionEvent");
        load (xtst, fakeButton, "XTestFakeButtonEvent");
        load (xtst, fakeKey, "XTestFakeKeyEvent");
        load (x11, translate, "XTranslateCoordinates");
        load (x11, keycodeToKeysym, "XKeycodeToKeysym");
        load (x11, queryTree, "XQueryTree");
        load (x11, getAttributes, "XGetWindowAttributes");
        load (x11, getProperty, "XGetWindowProperty");
        load (x11, internAtom, "XInternAtom");
        load (x11, xfree, "XFree");
        load (x11, defaultRoot, "XDefaultRootWindow");
        load (x11, moveResizeWindow, "XMoveResizeWindow");
        load (x11, sendEvent, "XSendEvent");
        load (x11, getInputFocus, "XGetInputFocus");
    }

    // libXtst stays loaded: closing the display calls the hooks it registered there.
    ~XTestInput()
    {
        if (x11 != nullptr)
            dlclose (x11);
    }

    bool ok() const
    {
        return x.ok() && fakeMotion != nullptr && fakeButton != nullptr && fakeKey != nullptr && translate != nullptr
               && keycodeToKeysym != nullptr && queryTree != nullptr && getAttributes != nullptr
               && getProperty != nullptr && internAtom != nullptr && xfree != nullptr && defaultRoot != nullptr
               && moveResizeWindow != nullptr && sendEvent != nullptr;
    }

    struct Found
    {
        Window window = 0;
        juce::Rectangle<int> bounds;  // on the screen
        juce::String name;  // the title
    };

    // The viewable windows of the process anywhere in the tree, largest first.
    std::vector<Found> windowsOf (long pid)
    {
        std::vector<Found> found;
        const Atom pidAtom = internAtom (x.display, "_NET_WM_PID", True);
        if (pidAtom != None)
            collect (defaultRoot (x.display), pid, pidAtom, found);
        std::sort (found.begin(), found.end(), [] (const Found& a, const Found& b)
                   { return a.bounds.getWidth() * a.bounds.getHeight() > b.bounds.getWidth() * b.bounds.getHeight(); });
        return found;
    }

    // The root's child that holds the window (its frame under a window manager); 0 when none.
    Window frameOf (Window w)
    {
        const Window top = defaultRoot (x.display);
        for (int depth = 0; w != 0 && depth < 64; ++depth)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (queryTree (x.display, w, &root, &parent, &children, &count) == 0)
                return 0;
            if (children != nullptr)
                xfree (children);
            if (parent == top)
                return w;
            w = parent;
        }
        return 0;
    }

    // Where the window is on the screen and how large; empty when it is gone.
    juce::Rectangle<int> screenBoundsOf (Window w)
    {
        XWindowAttributes a {};
        int sx = 0, sy = 0;
        Window ignored = 0;
        if (w == 0 || getAttributes (x.display, w, &a) == 0
            || translate (x.display, w, defaultRoot (x.display), 0, 0, &sx, &sy, &ignored) == 0)
            return {};
        return { sx, sy, a.width, a.height };
    }

    // The screen's size.
    juce::Rectangle<int> screenArea()
    {
        XWindowAttributes a {};
        return getAttributes (x.display, defaultRoot (x.display), &a) != 0 ? juce::Rectangle<int> (a.width, a.height)
                                                                            : juce::Rectangle<int>();
    }

    // True when the frame of window a lies above the frame of window b in the stacking order.
    bool stacksAbove (Window a, Window b)
    {
        const Window fa = frameOf (a), fb = frameOf (b);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (fa == 0 || fb == 0 || queryTree (x.display, defaultRoot (x.display), &root, &parent, &children, &count) == 0)
            return false;
        int ia = -1, ib = -1;
        for (unsigned i = 0; i < count; ++i)  // bottom to top
        {
            if (children[i] == fa)
                ia = static_cast<int> (i);
            if (children[i] == fb)
                ib = static_cast<int> (i);
        }
        if (children != nullptr)
            xfree (children);
        return ia >= 0 && ib >= 0 && ia > ib;
    }

    // Whether a window manager runs on the display.
    bool managerRuns() { return rootWindows ("_NET_SUPPORTING_WM_CHECK", 1).size() == 1; }

    // Whether the window manager lists the window among the ones it manages.
    bool managerLists (Window w)
    {
        const auto listed = rootWindows ("_NET_CLIENT_LIST", 4096);
        return std::find (listed.begin(), listed.end(), w) != listed.end();
    }

    // The windows a property of the root window names (none when it is not set).
    std::vector<Window> rootWindows (const char* property, long most)
    {
        std::vector<Window> windows;
        const Atom name = internAtom (x.display, property, True);
        if (name == None)
            return windows;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (getProperty (x.display, defaultRoot (x.display), name, 0, most, False, XA_WINDOW, &type, &format, &items, &after, &data)
                == Success
            && data != nullptr && format == 32)
        {
            const auto* ids = reinterpret_cast<const unsigned long*> (data);
            windows.assign (ids, ids + items);
        }
        if (data != nullptr)
            xfree (data);
        return windows;
    }

    void moveTo (juce::Point<int> p)
    {
        fakeMotion (x.display, -1, p.x, p.y, 0);
        x.sync (x.display, False);
    }

    void button (bool down)
    {
        fakeButton (x.display, 1, down ? True : False, 0);
        x.sync (x.display, False);
    }

    // Arrives from a few pixels away, as a hand does, so the target sees the pointer move in.
    void click (juce::Point<int> p)
    {
        moveTo (p - juce::Point<int> (6, 6));
        pause();
        moveTo (p);
        pause();
        button (true);
        pause();
        button (false);
        pause();
    }

    // A click of the right button at p.
    void rightClick (juce::Point<int> p)
    {
        moveTo (p);
        pause();
        fakeButton (x.display, 3, True, 0);
        x.sync (x.display, False);
        pause();
        fakeButton (x.display, 3, False, 0);
        x.sync (x.display, False);
        pause();
    }

    // A press at `from`, moves in steps to `to` and the release there.
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 12)
    {
        moveTo (from);
        pause();
        button (true);
        pause();
        for (int i = 1; i <= steps; ++i)
        {
            moveTo (from + (to - from) * i / steps);
            pause();
        }
        button (false);
        pause();
    }

    // One key with the modifiers held (keysyms such as XK_Control_L).
    void press (KeySym key, std::initializer_list<KeySym> modifiers = {})
    {
        for (auto m : modifiers)
            keyEvent (m, true);
        keyEvent (key, true);
        keyEvent (key, false);
        for (auto m : modifiers)
            keyEvent (m, false);
        pause();
    }

    // Printable ASCII text, with Shift where the keyboard map needs it.
    void type (const std::string& text)
    {
        for (const char c : text)
        {
            const auto keysym = static_cast<KeySym> (static_cast<unsigned char> (c));
            const KeyCode code = x.keysymToKeycode (x.display, keysym);
            if (code == 0)
                continue;
            const bool shifted = keycodeToKeysym (x.display, code, 0) != keysym && keycodeToKeysym (x.display, code, 1) == keysym;
            if (shifted)
                press (keysym, { XK_Shift_L });
            else
                press (keysym);
        }
    }

    // Asks for a new place and size of a top-level window, as a pager or a window tool does
    // (under a window manager the request goes to the manager).
    void moveResize (Window w, juce::Rectangle<int> bounds)
    {
        moveResizeWindow (x.display, w, bounds.getX(), bounds.getY(), static_cast<unsigned> (bounds.getWidth()),
                          static_cast<unsigned> (bounds.getHeight()));
        x.sync (x.display, False);
    }

    // Asks the window manager to close the window, as its close button does.
    void askToClose (Window w)
    {
        askManager (w, "_NET_CLOSE_WINDOW", { 0, 2 });  // from a pager: the manager sends the window its delete request
    }

    // Asks the window manager to maximise the window, as its title bar's button does.
    void askToMaximise (Window w)
    {
        askManager (w, "_NET_WM_STATE", { 1, static_cast<long> (internAtom (x.display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                                          static_cast<long> (internAtom (x.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 2 });
    }

    // Sends the window the synthetic ConfigureNotify that a window manager sends to tell a
    // client where it is, with the place and size given (on the screen): what openbox answers an
    // activation of the window with, repeating the place it gave before.
    void tellPlace (Window w, juce::Rectangle<int> bounds)
    {
        XEvent e {};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.send_event = True;
        e.xconfigure.event = w;
        e.xconfigure.window = w;
        e.xconfigure.x = bounds.getX();
        e.xconfigure.y = bounds.getY();
        e.xconfigure.width = bounds.getWidth();
        e.xconfigure.height = bounds.getHeight();
        e.xconfigure.border_width = 0;
        e.xconfigure.above = None;
        e.xconfigure.override_redirect = False;
        sendEvent (x.display, w, False, StructureNotifyMask, &e);
        x.sync (x.display, False);
    }

    // The window that has the keyboard focus (0 for none, 1 for the pointer's window).
    Window focusedWindow()
    {
        Window focus = 0;
        int revert = 0;
        if (getInputFocus != nullptr)
            getInputFocus (x.display, &focus, &revert);
        return focus;
    }

    static void pause() { juce::Thread::sleep (50); }

private:
    void keyEvent (KeySym keysym, bool down)
    {
        const KeyCode code = x.keysymToKeycode (x.display, keysym);
        if (code != 0)
            fakeKey (x.display, code, down ? True : False, 0);
        x.sync (x.display, False);
    }

    void collect (Window w, long pid, Atom pidAtom, std::vector<Found>& found)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (queryTree (x.display, w, &root, &parent, &children, &count) == 0)
            return;
        for (unsigned i = 0; i < count; ++i)
        {
            const Window child = children[i];
            XWindowAttributes a {};
            if (getAttributes (x.display, child, &a) == 0 || a.map_state != IsViewable)
                continue;
            if (x.windowPid (child, pidAtom) == pid)
            {
                int sx = 0, sy = 0;
                Window ignored = 0;
                translate (x.display, child, defaultRoot (x.display), 0, 0, &sx, &sy, &ignored);
                found.push_back ({ child, { sx, sy, a.width, a.height }, titleOf (child) });
            }
            collect (child, pid, pidAtom, found);
        }
        if (children != nullptr)
            xfree (children);
    }

    // The title as the window manager shows it: _NET_WM_NAME, else WM_NAME (which the framework
    // writes as UTF-8 text, a type XFetchName does not read).
    juce::String titleOf (Window w)
    {
        const auto text = [&] (Atom property, Atom type)
        {
            juce::String title;
            Atom actual = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (property != None
                && getProperty (x.display, w, property, 0, 1024, False, type, &actual, &format, &items, &after, &data) == Success
                && data != nullptr && format == 8)
                title = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (items));
            if (data != nullptr)
                xfree (data);
            return title;
        };
        const Atom utf8 = internAtom (x.display, "UTF8_STRING", True);
        auto title = utf8 != None ? text (internAtom (x.display, "_NET_WM_NAME", True), utf8) : juce::String();
        return title.isNotEmpty() ? title : text (XA_WM_NAME, AnyPropertyType);
    }

    template <typename F>
    static void load (void* lib, F& f, const char* name)
    {
        f = reinterpret_cast<F> (dlsym (lib, name));
    }

    // A client message of the type about the window to the window manager, with its data.
    void askManager (Window w, const char* type, std::initializer_list<long> data)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = internAtom (x.display, type, False);
        e.xclient.format = 32;
        int i = 0;
        for (const auto d : data)
            e.xclient.data.l[i++] = d;
        sendEvent (x.display, defaultRoot (x.display), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
        x.sync (x.display, False);
    }

    XTestDisplay& x;
    void* xtst = nullptr;
    void* x11 = nullptr;
    int (*fakeMotion) (Display*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*fakeKey) (Display*, unsigned, Bool, unsigned long) = nullptr;
    Bool (*translate) (Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    KeySym (*keycodeToKeysym) (Display*, unsigned, int) = nullptr;
    Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    Status (*getAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    int (*getProperty) (Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                        unsigned char**) = nullptr;
    Atom (*internAtom) (Display*, const char*, Bool) = nullptr;
    int (*xfree) (void*) = nullptr;
    Window (*defaultRoot) (Display*) = nullptr;
    int (*moveResizeWindow) (Display*, Window, int, int, unsigned, unsigned) = nullptr;
    Status (*sendEvent) (Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*getInputFocus) (Display*, Window*, int*) = nullptr;
};

} // namespace tq::test
