// The chain of a native window and its parents, with each one's class, screen rectangle and
// client size.

#include "platform/NativeWindows.h"

#include "platform/X11Library.h"

namespace tq::platform
{
namespace
{

// Takes the class name if it is not empty, else the instance name.
std::string classNameOf (x11::Library& x, Window window)
{
    if (x.getClassHint == nullptr)
        return {};
    XClassHint hint {};
    if (x.getClassHint (x.display, window, &hint) == 0)
        return {};
    std::string name;
    if (hint.res_class != nullptr && hint.res_class[0] != 0)
        name = hint.res_class;
    else if (hint.res_name != nullptr)
        name = hint.res_name;
    // Xlib allocates both strings separately; they are freed here, after the chosen one was copied
    // into name.
    if (hint.res_name != nullptr)
        x.xFree (hint.res_name);
    if (hint.res_class != nullptr)
        x.xFree (hint.res_class);
    return name;
}

} // namespace

// Climbs one parent per round. A maxCount of 0 or less gives an empty chain.
std::vector<NativeWindowFacts> nativeWindowChain (NativeWindowHandle start, int maxCount)
{
    std::vector<NativeWindowFacts> chain;
    auto& x = x11::Library::get();
    if (! x.ok() || x.getWindowAttributes == nullptr || start == 0)
        return chain;
    const auto root = x.root();
    auto window = static_cast<Window> (start);
    while (window != 0 && window != root && static_cast<int> (chain.size()) < maxCount)
    {
        XWindowAttributes a {};
        // Starts at 0 in each round, so the chain ends if no parent is reported.
        Window parent = 0, ignored = 0;
        int sx = 0, sy = 0;
        // A window that vanished on the way ends the chain, and the entries found so far are kept.
        if (x.getWindowAttributes (x.display, window, &a) == 0
            || ! x.translateCoordinates (x.display, window, root, 0, 0, &sx, &sy, &ignored))
            break;
        NativeWindowFacts facts;
        facts.window = static_cast<NativeWindowHandle> (window);
        facts.className = classNameOf (x, window);
        // The translated origin lies inside the border, while the width leaves the border out. An
        // origin at 102 with border 2 and width 300 gives x 100 and an outer width of 304.
        facts.x = sx - a.border_width;
        facts.y = sy - a.border_width;
        facts.width = a.width + 2 * a.border_width;
        facts.height = a.height + 2 * a.border_width;
        facts.clientWidth = a.width;
        facts.clientHeight = a.height;
        chain.push_back (std::move (facts));
        x11::childrenOf (x, window, &parent);
        window = parent;
    }
    return chain;
}

} // namespace tq::platform
