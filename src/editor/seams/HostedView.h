#pragma once

// What the editor window asks of the hosted plug-in view (the synth browser, the hosted
// plug-in's editor and its floating window). The hosted-editor feature fills it; until then
// the editor holds none and every rule that reads it treats the view as absent.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class HostedView
{
public:
    virtual ~HostedView() = default;

    // Timer, instrument tracking and window fit.

    // Floating window stacking (the z-order listener).
    // Whether the hosted editor is detached into its own floating window, and that window
    // (null when there is none).
    virtual bool isDetached() const { return false; }
    virtual juce::Component* getFloatingWindow() const { return nullptr; }
    // Set once the floating window was put behind the editor, until it goes back on top.
    virtual bool isRestacked() const { return false; }
    virtual void setRestacked (bool) {}
    // While set, the floating window is never restacked.
    virtual bool isBlocking() const { return false; }
    // Puts the floating window back on top of all windows when it was restacked and no modal
    // component is active, and clears the restacked flag (bringFloatingWindowToTop does the
    // stacking).
    virtual void raiseFloatTopmost() {}
};

} // namespace tq
