#pragma once

// What the hosted plug-in view asks of the synth browser card (search, scan buttons and the
// four compatibility columns). The browser feature fills it; without one the view shows its
// background only and every scan or list request does nothing.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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

// Wraps a browser component that offers these calls under the same names into the card the
// view owns; the view can then hand the browser's own controls its callbacks.
template <typename Browser>
class SynthBrowserCardOf : public SynthBrowserCard
{
public:
    explicit SynthBrowserCardOf (std::unique_ptr<Browser> b) : browser (std::move (b)) {}
    Browser& get() { return *browser; }
    juce::Component& getComponent() override { return *browser; }
    void setControlsVisible (bool visible) override { browser->setControlsVisible (visible); }
    bool isMpeColumnEmpty() const override { return browser->isMpeColumnEmpty(); }
    void rebuildSynthList() override { browser->rebuildSynthList(); }
    void startQuickScan (bool force) override { browser->startQuickScan (force); }
    void confirmDeepScan() override { browser->confirmDeepScan(); }

private:
    std::unique_ptr<Browser> browser;
};

} // namespace tq
