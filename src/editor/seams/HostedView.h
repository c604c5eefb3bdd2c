#pragma once

// What the editor window asks of the hosted plug-in view (the synth browser, the hosted
// plug-in's editor and its floating window). The hosted-editor feature fills it; until then
// the editor holds none and every rule that reads it treats the view as absent.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tq
{

class HostedView
{
public:
    virtual ~HostedView() = default;

    // Timer, instrument tracking and window fit.
    // The view as a child of the editor (bounds, visibility, layout).
    virtual juce::Component& getComponent() = 0;
    virtual bool hasHostedEditor() const = 0;
    // Installs the hosted plug-in's editor component under the plug-in's name.
    virtual void setHostedEditor (std::unique_ptr<juce::Component> editor, const juce::String& name) = 0;
    virtual void clearHostedEditor() = 0;
    virtual void destroyFloatWindow() = 0;
    virtual bool hasFloatWindow() const = 0;
    virtual void setDetached (bool detached) = 0;
    // The floating window's native handle (0 when none), for the Space lock's focus test.
    virtual std::uintptr_t getFloatWindowHandle() const { return 0; }

    // The synth menu's results and the load completions.
    // The loading screen with the plug-in's name (the browser controls hide while it shows).
    virtual void setLoadingState (bool loading, const juce::String& name) = 0;
    virtual void setBrowserControlsVisible (bool visible) = 0;
    // The "Deep Scan?" question; the scan starts when it is confirmed.
    virtual void confirmDeepScan() = 0;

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
    // Enables or disables the floating window's input (off while an offline render runs).
    virtual void setFloatWindowEnabled (bool enabled)
    {
        if (auto* window = getFloatingWindow())
            window->setEnabled (enabled);
    }
};

} // namespace tq
