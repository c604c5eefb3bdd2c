// The framework's X11 declarations come with the X headers, kept to this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ShutdownProbe.h"

#include <X11/Xproto.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace tq::test
{
namespace
{

using Handler = int (*) (Display*, XErrorEvent*);
using SetHandler = Handler (*) (Handler);

std::vector<std::string>& recorded()
{
    static std::vector<std::string> list;
    return list;
}

std::string describe (const XErrorEvent& e)
{
    const auto name = [] (int c, std::initializer_list<std::pair<int, const char*>> names)
    {
        for (const auto& [value, text] : names)
            if (value == c)
                return std::string (text);
        return std::to_string (c);
    };
    return name (e.error_code, { { BadCursor, "BadCursor" }, { BadWindow, "BadWindow" }, { BadPixmap, "BadPixmap" } })
           + " in " + name (e.request_code, { { X_FreeCursor, "X_FreeCursor" }, { X_DestroyWindow, "X_DestroyWindow" } });
}

int record (Display*, XErrorEvent* e)
{
    recorded().push_back (describe (*e));
    return 0;
}

// The X library stays loaded for the process (the display check keeps it the same way), so the
// handler outlives the framework's own loading and unloading of it.
SetHandler setHandler()
{
    static void* const library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    return library != nullptr ? reinterpret_cast<SetHandler> (::dlsym (library, "XSetErrorHandler")) : nullptr;
}

// True when the window system was opened again after the shutdown; that connection is then
// synchronised, so that the server's errors for it arrive, and closed.
bool closeReopenedWindowSystem()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr)
        return false;
    if (auto* display = system->getDisplay())
        juce::X11Symbols::getInstance()->xSync (display, False);
    juce::XWindowSystem::deleteInstance();
    return true;
}

void checkAtExit()
{
    const bool reopened = closeReopenedWindowSystem();
    if (reopened)
        std::fputs ("the window system was opened again after the framework shut down\n", stderr);
    for (const auto& e : recorded())
        std::fprintf (stderr, "X error: %s\n", e.c_str());
    std::fflush (stderr);
    // Skips what the rest of the process's exit would check (it is not this test's).
    std::_Exit (reopened || ! recorded().empty() ? 1 : 0);
}

} // namespace

ShutdownProbe::ShutdownProbe()
{
    recorded().clear();
    if (auto* set = setHandler())
        set (&record);
    std::atexit (&checkAtExit);
}

void ShutdownProbe::shutDownAndExit()
{
    juce::shutdownJuce_GUI();
    std::exit (0);
}

} // namespace tq::test
