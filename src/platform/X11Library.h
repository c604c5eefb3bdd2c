#pragma once

// Internal to the platform layer: the libX11 calls our native window helpers use, loaded at
// run time on a connection of our own. A missing library or display leaves display null.

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xproto.h>

#include <vector>

namespace tq::platform::x11
{

class Library
{
public:
    static Library& get();

    bool ok() const noexcept { return display != nullptr; }

    Display* display = nullptr;
    Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*xFree) (void*) = nullptr;
    Bool (*translateCoordinates) (Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    int (*raise) (Display*, Window) = nullptr;
    int (*flush) (Display*) = nullptr;
    int (*getInputFocus) (Display*, Window*, int*) = nullptr;
    Window (*defaultRootWindow) (Display*) = nullptr;
    // Optional: sending events, properties and stacking.
    Status (*sendEvent) (Display*, Window, Bool, long, XEvent*) = nullptr;
    KeyCode (*keysymToKeycode) (Display*, KeySym) = nullptr;
    int (*queryKeymap) (Display*, char*) = nullptr;
    Atom (*internAtom) (Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty) (Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                              unsigned long*, unsigned char**) = nullptr;
    int (*configureWindow) (Display*, Window, unsigned int, XWindowChanges*) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    Status (*getWindowAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    // Optional: the window's WM_CLASS hint.
    Status (*getClassHint) (Display*, Window, XClassHint*) = nullptr;
    // Optional: reading pixels back.
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    // Optional: the conversion of a connection's errors (see XConnectionErrors.h).
    using WireToError = Bool (*) (Display*, XErrorEvent*, xError*);
    WireToError (*setWireToError) (Display*, int, WireToError) = nullptr;

    bool hasStackingCalls() const noexcept
    {
        return ok() && sendEvent != nullptr && internAtom != nullptr && getWindowProperty != nullptr
               && configureWindow != nullptr && sync != nullptr && getWindowAttributes != nullptr;
    }

    Window root() const { return defaultRootWindow (display); }

    ~Library();

private:
    Library();

    void* handle = nullptr;  // never closed
    int (*closeDisplay) (Display*) = nullptr;
};

// The window's children, bottom to top; its parent when asked.
std::vector<Window> childrenOf (Library& x, Window window, Window* parent = nullptr);

} // namespace tq::platform::x11
