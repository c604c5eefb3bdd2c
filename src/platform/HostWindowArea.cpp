/*
 * Asks the X server for the parent of the editor's window, then for that parent's size and the
 * editor's offset in it. A failed step gives no answer rather than a partly filled area.
 */
#include "platform/HostWindowArea.h"

#include "platform/X11Library.h"

namespace tq::platform
{

std::optional<HostClientArea> queryHostClientArea (std::uintptr_t editorWindow)
{
    auto& x = x11::Library::get();
    if (! x.ok() || x.getWindowAttributes == nullptr || editorWindow == 0)
        return std::nullopt;
    const auto window = static_cast<Window> (editorWindow);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (x.queryTree (x.display, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    // Just the parent is wanted, but the query also allocates the child list, which has to be
    // freed here.
    if (children != nullptr)
        x.xFree (children);
    if (parent == 0 || parent == root)
        return std::nullopt;

    XWindowAttributes attributes {};
    if (x.getWindowAttributes (x.display, parent, &attributes) == 0)
        return std::nullopt;
    HostClientArea area;
    area.clientWidth = attributes.width;
    area.clientHeight = attributes.height;
    Window ignored = 0;
    // The editor's own (0, 0) expressed in the parent's coordinates is its offset there.
    if (! x.translateCoordinates (x.display, window, parent, 0, 0, &area.editorX, &area.editorY, &ignored))
        return std::nullopt;
    return area;
}

} // namespace tq::platform
