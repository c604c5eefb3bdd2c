#include "platform/X11Library.h"
#include "platform/XErrorGuard.h"

#include <algorithm>

#include <cstdlib>

#include <dlfcn.h>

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
    load (setErrorHandler, "XSetErrorHandler");

    if (openDisplay == nullptr || queryTree == nullptr || xFree == nullptr || translateCoordinates == nullptr
        || raise == nullptr || flush == nullptr || getInputFocus == nullptr || defaultRootWindow == nullptr
        || closeDisplay == nullptr)
        return;

    if (std::getenv ("DISPLAY") != nullptr)
        display = openDisplay (nullptr);
}

Library::~Library()
{
    if (display != nullptr)
        closeDisplay (display);
}

namespace
{
// One handler for the traps and the guards of the process, installed while any is held.
XErrorHandler previousHandler = nullptr;
int holders = 0;
int trapped = 0;
std::vector<Display*> guardedDisplays;

int onError (Display* display, XErrorEvent* event)
{
    if (display == Library::get().display
        || std::find (guardedDisplays.begin(), guardedDisplays.end(), display) != guardedDisplays.end())
    {
        ++trapped;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler (display, event) : 0;
}

// Ours goes on top again when a handler was set over it meanwhile (a host's, or the
// framework's of another plug-in): that one becomes the one ours hands other errors to.
void putOnTop (Library& x)
{
    if (const auto current = x.setErrorHandler (onError); current != onError)
        previousHandler = current;
}

bool hold (Library& x)
{
    if (x.setErrorHandler == nullptr)
        return false;
    if (holders++ == 0)
        previousHandler = x.setErrorHandler (onError);
    else
        putOnTop (x);
    return true;
}

void release (Library& x)
{
    if (--holders > 0)
        return;
    // A handler set after ours stays: it may hand on to ours, which stays loaded with the
    // framework's and our code.
    const auto current = x.setErrorHandler (previousHandler);
    if (current != onError)
        x.setErrorHandler (current);
    previousHandler = nullptr;
}
} // namespace

ErrorTrap::ErrorTrap (Library& x)
{
    if (x.ok() && hold (x))
        library = &x;
}

ErrorTrap::~ErrorTrap()
{
    if (library == nullptr)
        return;
    if (library->sync != nullptr)
        library->sync (library->display, False);
    release (*library);
}

int ErrorTrap::trappedErrors() { return trapped; }

} // namespace tq::platform::x11

namespace tq::platform
{

XErrorGuard::XErrorGuard (void* frameworkDisplay) : display (frameworkDisplay)
{
    auto& x = x11::Library::get();
    if (display == nullptr || ! x11::hold (x))
    {
        display = nullptr;
        return;
    }
    x11::guardedDisplays.push_back (static_cast<Display*> (display));
}

void XErrorGuard::waitForAnswers()
{
    auto& x = x11::Library::get();
    if (display != nullptr && x.sync != nullptr)
        x.sync (static_cast<Display*> (display), False);
}

XErrorGuard::~XErrorGuard()
{
    if (display == nullptr)
        return;
    auto& x = x11::Library::get();
    auto& list = x11::guardedDisplays;
    if (const auto it = std::find (list.begin(), list.end(), static_cast<Display*> (display)); it != list.end())
        list.erase (it);
    x11::release (x);
}

void keepXErrorGuardOnTop()
{
    auto& x = x11::Library::get();
    if (x11::holders > 0 && x.setErrorHandler != nullptr)
        x11::putOnTop (x);
}

int trappedXErrors() { return x11::ErrorTrap::trappedErrors(); }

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
