#pragma once

// Held by each editor window: X errors on the framework's connection and ours are dropped
// (platform/XErrorGuard.h) while it lives and until the message loop's next turn after it
// goes, when the framework has destroyed the window it was in. A host that destroys its window
// before the editor (closing a plug-in window does) then never sees an error of the editor's
// requests about the windows that went with it.

#include <memory>

namespace tq
{

namespace platform
{
class XErrorGuard;
}

class XErrorShield
{
public:
    XErrorShield();
    ~XErrorShield();
    XErrorShield (const XErrorShield&) = delete;
    XErrorShield& operator= (const XErrorShield&) = delete;

    // The framework's X display, or null (no X, or not opened yet).
    static void* frameworkDisplay();

private:
    std::shared_ptr<platform::XErrorGuard> guard;
};

} // namespace tq
