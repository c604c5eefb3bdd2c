#include "platform/X11Library.h"
#include "platform/XConnectionErrors.h"

#include <X11/Xproto.h>

#include <cstdlib>
#include <initializer_list>

#include <dlfcn.h>

namespace tq::platform
{
namespace
{
// Called by Xlib as it reads an error of a connection it was set on for that code, before
// the process's handler: False keeps the error from that handler.
Bool dropError (Display*, XErrorEvent*, xError*) { return False; }

void dropErrors (x11::Library& x, Display* display, std::initializer_list<int> codes)
{
    if (display == nullptr || x.setWireToError == nullptr)
        return;
    for (const auto code : codes)
        x.setWireToError (display, code, dropError);
}
} // namespace
} // namespace tq::platform

namespace tq::platform::x11
{

Library& Library::get()
{
    // Kept for the life of the process: unloading libX11 at exit would orphan what it allocated
    // for itself (key maps, locale data), and the system closes the connection anyway.
    static Library* const instance = new Library();
    return *instance;
}

Library::Library()
{
    handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr)
        return;

    const auto load = [this] (auto& f, const char* name) { f = reinterpret_cast<std::decay_t<decltype (f)>> (dlsym (handle, name)); };
    Display* (*openDisplay) (const char*) = nullptr;
    load (openDisplay, "XOpenDisplay");
    load (queryTree, "XQueryTree");
    load (xFree, "XFree");
    load (translateCoordinates, "XTranslateCoordinates");
    load (raise, "XRaiseWindow");
    load (flush, "XFlush");
    load (getInputFocus, "XGetInputFocus");
    load (defaultRootWindow, "XDefaultRootWindow");
    load (closeDisplay, "XCloseDisplay");
    load (sendEvent, "XSendEvent");
    load (keysymToKeycode, "XKeysymToKeycode");
    load (queryKeymap, "XQueryKeymap");
    load (internAtom, "XInternAtom");
    load (getWindowProperty, "XGetWindowProperty");
    load (configureWindow, "XConfigureWindow");
    load (sync, "XSync");
    load (getWindowAttributes, "XGetWindowAttributes");
    load (getClassHint, "XGetClassHint");
    load (getImage, "XGetImage");
    load (setWireToError, "XESetWireToError");

    if (openDisplay == nullptr || queryTree == nullptr || xFree == nullptr || translateCoordinates == nullptr
        || raise == nullptr || flush == nullptr || getInputFocus == nullptr || defaultRootWindow == nullptr
        || closeDisplay == nullptr)
        return;

    if (std::getenv ("DISPLAY") != nullptr)
        display = openDisplay (nullptr);
    // Every request on this connection is a helper's, which reads a failed answer as nothing
    // found: none of its errors (a window a host destroyed meanwhile, a sibling that is no
    // longer one) reaches the process's error handler.
    if (display != nullptr)
        dropErrors (*this, display, { BadRequest, BadValue, BadWindow, BadPixmap, BadAtom, BadCursor, BadFont, BadMatch,
                                      BadDrawable, BadAccess, BadAlloc, BadColor, BadGC, BadIDChoice, BadName, BadLength,
                                      BadImplementation });
}

Library::~Library()
{
    if (display != nullptr)
        closeDisplay (display);
}

} // namespace tq::platform::x11

namespace tq::platform
{
void shieldXConnection (void* display, std::initializer_list<int> codes)
{
    if (display == nullptr)
        return;
    // The library is loaded already where there is a display: this takes a reference for the
    // call only, and no connection of its own (a plug-in that is unloaded leaves none behind).
    void* const library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    if (auto set = reinterpret_cast<decltype (x11::Library::setWireToError)> (dlsym (library, "XESetWireToError")))
        for (const auto code : codes)
            set (static_cast<Display*> (display), code, dropError);
    dlclose (library);
}

void shieldXConnection (void* display)
{
    shieldXConnection (display, { BadWindow, BadDrawable, BadAtom });
}

} // namespace tq::platform

namespace tq::platform::x11
{

std::vector<Window> childrenOf (Library& x, Window window, Window* parent)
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

} // namespace tq::platform::x11
