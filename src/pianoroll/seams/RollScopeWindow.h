#pragma once

// A floating oscilloscope the roll opened and owns. The scope windows bring the real ones; the
// roll only switches them off and stops them when it closes them.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class RollScopeWindow : public juce::Component
{
public:
    // Set when the roll opened the scope; cleared before it is closed.
    virtual void setScopeActive (bool active) = 0;
    // Stops the scope's refresh timer.
    virtual void stopScope() = 0;
};

} // namespace tq
