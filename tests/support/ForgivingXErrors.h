#pragma once

// A host keeps a forgiving X error handler (JUCE installs one only in a standalone program):
// under Xvfb without a window manager some window-manager atoms are missing, and Xlib's
// default handler would end the process.

#include <dlfcn.h>

namespace tq::test
{

inline void installForgivingXErrors()
{
    using Handler = int (*) (void*, void*);
    if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<Handler (*) (Handler)> (::dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

} // namespace tq::test
