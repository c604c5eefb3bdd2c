#pragma once

// What the hosted plug-in view asks of the synth browser card (search, scan buttons and the
// four compatibility columns). The browser feature fills it; without one the view shows its
// background only and every scan or list request does nothing.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class SynthBrowserCard
{
public:
    virtual ~SynthBrowserCard() = default;
    // Added as a child covering the whole view.
    virtual juce::Component& getComponent() = 0;
    // Shows or hides the browser's controls together.
    virtual void setControlsVisible (bool visible) = 0;
    // True while the "MPE COMPATIBLE" column holds no entry.
    virtual bool isMpeColumnEmpty() const = 0;
    virtual void rebuildSynthList() = 0;
    virtual void startQuickScan (bool force) = 0;
    virtual void confirmDeepScan() = 0;
};

} // namespace tq
