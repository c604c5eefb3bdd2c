// The framework exposes its X display and symbol table only to code that asks for its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XConfigureEcho.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xproto.h>
 #include "app/LoadedX11.h"
#endif

namespace tq
{

namespace
{

std::atomic<int> dropped { 0 };
std::atomic<bool> isHooked { false };

#if JUCE_LINUX || JUCE_BSD
::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr && system->isX11Available() ? system->getDisplay() : nullptr;
}

// Xlib turns each event read from the connection into an XEvent through the converter of its
// type; a converter that returns False drops the event. The framework loads Xlib itself: the
// already loaded copy is asked for the setter.
using WireToEvent = Bool (*) (::Display*, XEvent*, xEvent*);
using SetWireToEvent = WireToEvent (*) (::Display*, int, WireToEvent);

SetWireToEvent findSetWireToEvent()
{
    static const auto found = reinterpret_cast<SetWireToEvent> (findLoadedX11Function ("XESetWireToEvent"));
    return found;
}

// The last synthetic ConfigureNotify of each window, by the window it was reported to and the
// window it is about. Read and written only by the converter, which Xlib calls with the
// display locked.
struct Seen
{
    ::Window event = 0, window = 0;
    int x = 0, y = 0, width = 0, height = 0, border = 0;
    ::Window above = 0;
    Bool overrideRedirect = False;

    bool repeats (const XConfigureEvent& e) const
    {
        return e.event == event && e.window == window && e.x == x && e.y == y && e.width == width && e.height == height
               && e.border_width == border && e.above == above && e.override_redirect == overrideRedirect;
    }
};

std::array<Seen, 32> seen {};
size_t nextSlot = 0;

Seen* slotOf (const XConfigureEvent& e)
{
    for (auto& s : seen)
        if (s.window != 0 && s.event == e.event && s.window == e.window)
            return &s;
    return nullptr;
}

::Display* hookedDisplay = nullptr;
WireToEvent previousConverter = nullptr;

Bool convertConfigure (::Display* display, XEvent* out, xEvent* wire)
{
    if (previousConverter == nullptr || ! previousConverter (display, out, wire))
        return False;
    if (display != hookedDisplay || out->type != ConfigureNotify)
        return True;
    const auto& e = out->xconfigure;
    auto* slot = slotOf (e);
    if (! e.send_event)
    {
        // A real change: the next synthetic event is news again.
        if (slot != nullptr)
            *slot = {};
        return True;
    }
    if (slot != nullptr && slot->repeats (e))
    {
        ++dropped;
        return False;
    }
    if (slot == nullptr)
    {
        slot = &seen[nextSlot];
        nextSlot = (nextSlot + 1) % seen.size();
    }
    *slot = { e.event, e.window, e.x, e.y, e.width, e.height, e.border_width, e.above, e.override_redirect };
    return True;
}
#endif

} // namespace

int XConfigureEcho::droppedCount() { return dropped.load(); }

bool XConfigureEcho::hooked() { return isHooked.load(); }

// Hooks the converter once the framework has opened its display (at the latest when the message
// loop runs the first posted try) and puts the previous one back when the last filter goes.
struct XConfigureEcho::Hook : private juce::AsyncUpdater
{
    Hook()
    {
        install();
        if (! isHooked.load())
            triggerAsyncUpdate();
    }

    ~Hook() override
    {
        cancelPendingUpdate();
#if JUCE_LINUX || JUCE_BSD
        if (isHooked.load() && frameworkDisplay() == hookedDisplay)
            if (auto set = findSetWireToEvent())
            {
                juce::XWindowSystemUtilities::ScopedXLock lock;
                set (hookedDisplay, ConfigureNotify, previousConverter);
            }
        hookedDisplay = nullptr;
        previousConverter = nullptr;
#endif
        isHooked.store (false);
    }

private:
    void handleAsyncUpdate() override { install(); }

    static void install()
    {
#if JUCE_LINUX || JUCE_BSD
        auto* display = frameworkDisplay();
        if (display == nullptr || display == hookedDisplay)
            return;
        auto set = findSetWireToEvent();
        if (! set)
            return;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        seen = {};
        const auto previous = set (display, ConfigureNotify, &convertConfigure);
        // A display reopened at the same address still has our converter: keep the one before it.
        if (previous != &convertConfigure)
            previousConverter = previous;
        hookedDisplay = display;
        isHooked.store (previousConverter != nullptr);
#endif
    }
};

XConfigureEcho::XConfigureEcho() : hook (std::make_unique<Hook>()) {}

XConfigureEcho::~XConfigureEcho() = default;

} // namespace tq
