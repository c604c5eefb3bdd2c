#pragma once

// A button of the video window's own chrome: a label or an icon on a gradient, an active state.

#include "video/VideoWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class VideoChromeButton final : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void (const juce::MouseEvent&)> action;
    std::function<VideoWindow::Palette()> palette;
    std::function<juce::Path (juce::Rectangle<float>)> icon;
    juce::String label;
    bool active = false;
    float fontHeight = 11.5f;

    VideoChromeButton();
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    // Brightening and darkening of the chrome: c -> 255 - (255 - c) / (1 + a), c -> c / (1 + a).
    static juce::Colour brighten (juce::Colour c, float a);
    static juce::Colour darken (juce::Colour c, float a);
    // The two frame-step icons.
    static juce::Path stepIcon (juce::Rectangle<float> r, bool forward);
};

} // namespace tq
