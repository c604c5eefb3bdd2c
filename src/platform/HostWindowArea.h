#pragma once

// The room a host's window offers to an embedded editor window: the host window (the parent
// of the editor's native window) and where the editor's top-left corner lies in it. On Linux
// these are X11 windows queried on a connection of our own; without an X server, or when the
// editor's window has no parent other than the screen's root, there is no answer.

#include <cstdint>
#include <optional>

namespace tq::platform
{

struct HostClientArea
{
    int clientWidth = 0, clientHeight = 0;  // the host window's client size, physical pixels
    int editorX = 0, editorY = 0;           // the editor window's origin in the host's client area
};

std::optional<HostClientArea> queryHostClientArea (std::uintptr_t editorWindow);

} // namespace tq::platform
