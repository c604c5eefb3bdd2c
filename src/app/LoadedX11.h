#pragma once

// A function of the Xlib the framework loaded itself (it opens the library at run time): looked
// up in the copy already loaded, never loading one of its own. Null when there is none.

#include <dlfcn.h>

namespace tq
{

inline void* findLoadedX11Function (const char* name)
{
    for (const char* library : { "libX11.so.6", "libX11.so" })
        if (void* lib = ::dlopen (library, RTLD_LAZY | RTLD_NOLOAD))
            if (void* f = ::dlsym (lib, name))
                return f;
    return nullptr;
}

} // namespace tq
