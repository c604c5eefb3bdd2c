// The framework exposes its X display only to code that asks for its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XErrorShield.h"

#include "platform/XConnectionErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

void* frameworkXDisplay()
{
#if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr && system->isX11Available() ? static_cast<void*> (system->getDisplay()) : nullptr;
#else
    return nullptr;
#endif
}

void shieldFrameworkXConnection()
{
#if JUCE_LINUX || JUCE_BSD
    juce::XWindowSystem::getInstance();  // the framework's display, opened now when not yet
#endif
    platform::shieldXConnection (frameworkXDisplay());
}

} // namespace tq
