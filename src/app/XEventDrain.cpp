// The framework exposes its X display and symbol table only to code that asks for its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XEventDrain.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#if JUCE_LINUX || JUCE_BSD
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

// Posts a check after each request; while one is posted, further requests add nothing. Hooked
// on the display once the framework has opened it (at the latest by the first posted check).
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
            if (auto set = findSetAfterFunction())
            {
                juce::XWindowSystemUtilities::ScopedXLock lock;
                set (hooked, previous);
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

    ::Display* hooked = nullptr;
    AfterFunction previous = nullptr;
#else
    void hook() {}
#endif
    static inline std::atomic<Poster*> active { nullptr };
};

XEventDrain::XEventDrain() : poster (std::make_unique<Poster>()) {}

XEventDrain::~XEventDrain() = default;

} // namespace tq
