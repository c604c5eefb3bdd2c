#include "DisplayRequirement.h"

#include <cstdlib>
#include <dlfcn.h>

namespace tq::test
{
namespace
{

std::string findMissingDisplay()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
        return "needs an X display and DISPLAY is not set (the README's test command runs the tests under xvfb-run)";

    // A connection opened and closed through the X library, loaded only for this check.
    const std::string cannotOpen = std::string ("needs an X display and DISPLAY=") + name + " cannot be opened";
    void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return cannotOpen + " (libX11 is not installed)";
    using Open = void* (*) (const char*);
    using Close = int (*) (void*);
    const auto open = reinterpret_cast<Open> (::dlsym (x11, "XOpenDisplay"));
    const auto close = reinterpret_cast<Close> (::dlsym (x11, "XCloseDisplay"));
    void* display = open != nullptr && close != nullptr ? open (nullptr) : nullptr;
    if (display != nullptr)
        close (display);
    // The library stays loaded: the framework loads it again for its windows.
    return display != nullptr ? std::string() : cannotOpen;
}

} // namespace

std::string missingDisplayReason()
{
    static const std::string reason = findMissingDisplay();
    return reason;
}

} // namespace tq::test
