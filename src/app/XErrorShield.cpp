// The framework exposes its X display only to code that asks for its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XErrorShield.h"

#include "platform/XErrorGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

void* XErrorShield::frameworkDisplay()
{
#if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr && system->isX11Available() ? static_cast<void*> (system->getDisplay()) : nullptr;
#else
    return nullptr;
#endif
}

XErrorShield::XErrorShield()
{
#if JUCE_LINUX || JUCE_BSD
    juce::XWindowSystem::getInstance();  // the framework's display, opened now when not yet
#endif
    if (auto* display = frameworkDisplay())
        guard = std::make_shared<platform::XErrorGuard> (display);
}

XErrorShield::~XErrorShield()
{
    if (guard == nullptr)
        return;
    // The guard goes with the posted call, run or dropped: after the framework destroyed the
    // editor's window (the answers to its last requests awaited while the framework's display
    // is still open), or at once when nothing can be posted.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([held = std::move (guard)]() mutable
                                         {
                                             if (held->getDisplay() == frameworkDisplay())
                                                 held->waitForAnswers();
                                             held.reset();
                                         });
}

} // namespace tq
