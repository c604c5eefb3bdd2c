// The framework exposes its X display and symbol table only to code that asks for its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XEventDrain.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xproto.h>
 #include "app/LoadedX11.h"
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace tq
{

namespace
{

std::atomic<int> checks { 0 };

#if JUCE_LINUX || JUCE_BSD
::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr && system->isX11Available() ? system->getDisplay() : nullptr;
}

// Already queued only: no read, no round trip. With the connection's descriptor.
int queuedEvents (::Display* display, int* fd)
{
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (fd != nullptr)
        *fd = x->xConnectionNumber (display);
    return x->xEventsQueued (display, QueuedAlready);
}

// Xlib calls a display's "after function" once a request has been made (a round trip's reply
// read included). The framework loads Xlib itself; the already loaded copy is asked for it.
using AfterFunction = int (*) (::Display*);
using SetAfterFunction = AfterFunction (*) (::Display*, AfterFunction);

SetAfterFunction findSetAfterFunction()
{
    static const auto found = reinterpret_cast<SetAfterFunction> (findLoadedX11Function ("XSetAfterFunction"));
    return found;
}

// Xlib turns each event it reads from the connection into an XEvent through the converter of
// its type, whoever made the read: a check of the queue for one kind of event (the framework's
// repaint looks for its finished shared-memory paints so) reads everything waiting, with no
// request made. ConfigureNotify's converter belongs to XConfigureEcho.
using WireToEvent = Bool (*) (::Display*, XEvent*, xEvent*);
using SetWireToEvent = WireToEvent (*) (::Display*, int, WireToEvent);

SetWireToEvent findSetWireToEvent()
{
    static const auto found = reinterpret_cast<SetWireToEvent> (findLoadedX11Function ("XESetWireToEvent"));
    return found;
}

// KeyPress (2) up to the generic events, which come through cookies instead.
constexpr bool watchesEventType (int type) { return type >= 2 && type < GenericEvent && type != ConfigureNotify; }
#endif

} // namespace

int XEventDrain::queuedNow()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* display = frameworkDisplay())
        return juce::jmax (0, queuedEvents (display, nullptr));
#endif
    return 0;
}

bool XEventDrain::drainNow()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = frameworkDisplay();
    int fd = -1;
    if (display == nullptr || queuedEvents (display, &fd) <= 0 || fd < 0)
        return false;
    // The handler the framework registered for the connection reads until Xlib's queue is empty.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    return true;
#else
    return false;
#endif
}

int XEventDrain::checksRun() { return checks.load(); }

// Posts a check after each request and each event read; while one is posted, further ones add
// nothing. Hooked on the display once the framework has opened it (at the latest by the first
// posted check).
struct XEventDrain::Poster : private juce::AsyncUpdater
{
    Poster()
    {
        hook();
        // The display may open later: the first check, run when the message loop runs, hooks it.
        triggerAsyncUpdate();
    }

    ~Poster() override
    {
#if JUCE_LINUX || JUCE_BSD
        if (hooked != nullptr && frameworkDisplay() == hooked)
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            if (auto set = findSetAfterFunction())
                set (hooked, previous);
            if (auto setConverter = findSetWireToEvent())
                for (int type = 0; type < LASTEvent; ++type)
                    if (watchesEventType (type) && previousConverters[type] != nullptr)
                        // A converter set over ours stays.
                        if (const auto current = setConverter (hooked, type, previousConverters[type]); current != &afterEvent)
                            setConverter (hooked, type, current);
        }
#endif
        active.store (nullptr);
        cancelPendingUpdate();
    }

    void handleAsyncUpdate() override
    {
        hook();
        ++checks;
        XEventDrain::drainNow();
    }

private:
#if JUCE_LINUX || JUCE_BSD
    void hook()
    {
        auto* display = frameworkDisplay();
        if (display == nullptr || display == hooked)
            return;
        auto set = findSetAfterFunction();
        if (! set)
            return;
        active.store (this);
        hooked = display;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        previous = set (display, &afterRequest);
        // Another drain's hook (a display reopened): not chained, it only posts what this one posts.
        if (previous == &afterRequest)
            previous = nullptr;
        if (auto setConverter = findSetWireToEvent())
            for (int type = 0; type < LASTEvent; ++type)
                if (watchesEventType (type))
                {
                    const auto was = setConverter (display, type, &afterEvent);
                    if (was != &afterEvent)
                        previousConverters[type] = was;
                    // Without Xlib's own converter the event could not be made: leave it as it was.
                    if (previousConverters[type] == nullptr)
                        setConverter (display, type, was);
                }
    }

    // Any thread that made a request; posts without allocating, once until the check runs.
    static int afterRequest (::Display* display)
    {
        if (auto* p = active.load())
        {
            p->triggerAsyncUpdate();
            if (p->previous != nullptr)
                return p->previous (display);
        }
        return 0;
    }

    // Any thread that read an event, with the display locked; posts as afterRequest does. Xlib's
    // converters outlive the drain: one set over ours still reaches them.
    static Bool afterEvent (::Display* display, XEvent* out, xEvent* wire)
    {
        const int type = wire->u.u.type & 0x7F;
        const auto convert = type < LASTEvent ? previousConverters[type] : nullptr;
        if (convert == nullptr || ! convert (display, out, wire))
            return False;
        if (auto* p = active.load(); p != nullptr && display == p->hooked)
            p->triggerAsyncUpdate();
        return True;
    }

    ::Display* hooked = nullptr;
    AfterFunction previous = nullptr;
    static inline WireToEvent previousConverters[LASTEvent] {};
#else
    void hook() {}
#endif
    static inline std::atomic<Poster*> active { nullptr };
};

XEventDrain::XEventDrain() : poster (std::make_unique<Poster>()) {}

XEventDrain::~XEventDrain() = default;

} // namespace tq
