#include "platform/HostWindowArea.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace tq::platform
{
namespace
{

// The libX11 calls of the host-area query, loaded once; null without the library or a display.
struct HostAreaX11
{
    static HostAreaX11& get()
    {
        static HostAreaX11 instance;
        return instance;
    }

    Display* display = nullptr;
    Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*xFree) (void*) = nullptr;
    Bool (*translateCoordinates) (Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    Status (*getWindowAttributes) (Display*, Window, XWindowAttributes*) = nullptr;

private:
    HostAreaX11()
    {
        if (std::getenv ("DISPLAY") == nullptr || ! library.open ("libX11.so.6"))
            return;
        auto openDisplay = reinterpret_cast<Display* (*) (const char*)> (library.getFunction ("XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (library.getFunction ("XCloseDisplay"));
        queryTree = reinterpret_cast<decltype (queryTree)> (library.getFunction ("XQueryTree"));
        xFree = reinterpret_cast<decltype (xFree)> (library.getFunction ("XFree"));
        translateCoordinates = reinterpret_cast<decltype (translateCoordinates)> (library.getFunction ("XTranslateCoordinates"));
        getWindowAttributes = reinterpret_cast<decltype (getWindowAttributes)> (library.getFunction ("XGetWindowAttributes"));
        if (openDisplay != nullptr && closeDisplay != nullptr && queryTree != nullptr && xFree != nullptr
            && translateCoordinates != nullptr && getWindowAttributes != nullptr)
            display = openDisplay (nullptr);
    }
    ~HostAreaX11()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    juce::DynamicLibrary library;
    int (*closeDisplay) (Display*) = nullptr;
};

} // namespace

std::optional<HostClientArea> queryHostClientArea (std::uintptr_t editorWindow)
{
    auto& x = HostAreaX11::get();
    if (x.display == nullptr || editorWindow == 0)
        return std::nullopt;
    const auto window = static_cast<Window> (editorWindow);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (x.queryTree (x.display, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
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
    if (! x.translateCoordinates (x.display, window, parent, 0, 0, &area.editorX, &area.editorY, &ignored))
        return std::nullopt;
    return area;
}

} // namespace tq::platform
