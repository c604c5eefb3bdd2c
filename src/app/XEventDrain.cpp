// The framework exposes its X display and symbol table only to code that asks for its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XEventDrain.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace tq
{

namespace
{

constexpr int kDrainPeriodMs = 8;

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

struct XEventDrain::Ticker : private juce::Timer
{
    Ticker() { startTimer (kDrainPeriodMs); }
    ~Ticker() override { stopTimer(); }
    void timerCallback() override { XEventDrain::drainNow(); }
};

XEventDrain::XEventDrain() : ticker (std::make_unique<Ticker>()) {}

XEventDrain::~XEventDrain() = default;

} // namespace tq
