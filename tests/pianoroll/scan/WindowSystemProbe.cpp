// The framework's X11 declarations come with the X headers, kept to this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowSystemProbe.h"

namespace tq::test
{

bool closeReopenedWindowSystem()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr)
        return false;
    if (auto* display = system->getDisplay())
        juce::X11Symbols::getInstance()->xSync (display, False);
    juce::XWindowSystem::deleteInstance();
    return true;
}

} // namespace tq::test
