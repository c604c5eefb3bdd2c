// JUCE loads libXcursor for custom mouse cursors and unloads it when it shuts down; what the
// library allocated for itself then has no owner left, and the leak check at exit reports it.
// Keeping the library mapped for the whole test process leaves those blocks reachable.

#include <dlfcn.h>

namespace
{
[[maybe_unused]] void* const xcursorKeptLoaded = ::dlopen ("libXcursor.so.1", RTLD_LAZY | RTLD_NODELETE);
}  // namespace
