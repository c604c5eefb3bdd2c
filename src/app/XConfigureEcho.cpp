// The framework exposes its X display and symbol table only to code that asks for its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XConfigureEcho.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <vector>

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

// What each window was last told by a synthetic ConfigureNotify (its place on the screen), with
// the size it has now (a real event, such as a resize of its own, gives the size too), by the
// window it was reported to and the window it is about; an entry goes with its window (its
// DestroyNotify), so windows that come and go (choosers, dialogs) never push out the entry of
// one that stays. Read and written only by the converters, which Xlib calls with the display
// locked.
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

// More live windows than this are not expected; past it the oldest entry goes.
constexpr size_t kMostSeen = 256;
std::vector<Seen> seen;

Seen* slotOf (const XConfigureEvent& e)
{
    for (auto& s : seen)
        if (s.event == e.event && s.window == e.window)
            return &s;
    return nullptr;
}

::Display* hookedDisplay = nullptr;
WireToEvent previousConverter = nullptr, previousDestroyConverter = nullptr;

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
        // A real change arrives itself; a synthetic event that tells the new size at the place
        // told before is no news.
        if (slot != nullptr)
        {
            slot->width = e.width;
            slot->height = e.height;
        }
        return True;
    }
    if (slot != nullptr && slot->repeats (e))
    {
        ++dropped;
        return False;
    }
    if (slot == nullptr)
    {
        if (seen.size() >= kMostSeen)
            seen.erase (seen.begin());
        slot = &seen.emplace_back();
    }
    *slot = { e.event, e.window, e.x, e.y, e.width, e.height, e.border_width, e.above, e.override_redirect };
    return True;
}

// A destroyed window's entries go.
Bool convertDestroy (::Display* display, XEvent* out, xEvent* wire)
{
    if (previousDestroyConverter == nullptr || ! previousDestroyConverter (display, out, wire))
        return False;
    if (display == hookedDisplay && out->type == DestroyNotify)
    {
        const auto gone = out->xdestroywindow.window;
        seen.erase (std::remove_if (seen.begin(), seen.end(), [gone] (const Seen& s) { return s.window == gone || s.event == gone; }),
                    seen.end());
    }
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
                // A converter set over ours stays (ours still hands on to the one before it).
                if (previousDestroyConverter != nullptr)
                    if (const auto current = set (hookedDisplay, DestroyNotify, previousDestroyConverter); current != &convertDestroy)
                        set (hookedDisplay, DestroyNotify, current);
                seen.clear();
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
        seen.clear();
        seen.reserve (64);
        const auto previous = set (display, ConfigureNotify, &convertConfigure);
        // A display reopened at the same address still has our converters: keep the ones before.
        if (previous != &convertConfigure)
            previousConverter = previous;
        const auto before = set (display, DestroyNotify, &convertDestroy);
        if (before != &convertDestroy)
            previousDestroyConverter = before;
        // Without Xlib's own converter the event could not be made: leave it as it was.
        if (previousDestroyConverter == nullptr)
            set (display, DestroyNotify, before);
        hookedDisplay = display;
        isHooked.store (previousConverter != nullptr);
#endif
    }
};

XConfigureEcho::XConfigureEcho() : hook (std::make_unique<Hook>()) {}

XConfigureEcho::~XConfigureEcho() = default;

} // namespace tq
