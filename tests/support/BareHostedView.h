#pragma once

// A hosted view with no hosted editor and no floating window: tests derive from it and
// override only what they look at.

#include "editor/seams/HostedView.h"

namespace tq::test
{

struct BareHostedView : HostedView
{
    juce::Component& getComponent() override { return component; }
    bool hasHostedEditor() const override { return false; }
    void setHostedEditor (std::unique_ptr<juce::Component>, const juce::String&) override {}
    void clearHostedEditor() override {}
    void destroyFloatWindow() override {}
    bool hasFloatWindow() const override { return false; }
    void setDetached (bool) override {}
    void setLoadingState (bool, const juce::String&) override {}
    void setBrowserControlsVisible (bool) override {}
    void confirmDeepScan() override {}

    juce::Component component;
};

} // namespace tq::test
