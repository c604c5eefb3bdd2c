#pragma once

// The slim strip the editor shows once an update check found a newer version: the version,
// a hint naming the official download site and a "Get update" button. A click anywhere opens
// the download page.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class UpdateBanner : public juce::Component
{
public:
    UpdateBanner();

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override { mouseMove (e); }
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    juce::Rectangle<float> getButtonArea() const noexcept { return buttonArea; }
    bool isHovered() const noexcept { return hovered; }
    // Whether the last paint drew the hint.
    bool isHintShown() const noexcept { return hintShown; }

    // What the banner reads; the process-wide update information and settings by default.
    std::function<juce::String()> latestVersion, downloadUrl, siteName;
    std::function<void (const juce::String&)> openUrl;

private:
    bool hovered = false, hintShown = false;
    juce::Rectangle<float> buttonArea;
};

} // namespace tq
