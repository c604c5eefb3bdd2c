#include "DisplayRequirement.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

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
    // A private server just started for this process (a test's child) can refuse its first
    // clients for a while on a loaded machine.
    const char* child = std::getenv ("TQ_PRIVATE_DISPLAY_CHILD");
    for (int tries = 0; display == nullptr && open != nullptr && child != nullptr && std::string (child) == "1" && tries < 100; ++tries)
    {
        ::usleep (100000);
        display = open (nullptr);
    }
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
