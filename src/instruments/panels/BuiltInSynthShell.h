#pragma once

// The card in which the editor shows the three built-in instrument panels, one at a time: a
// rounded, shadowed box with a title bar (drag to move), float and close buttons and a resize
// grip; while the current panel floats in the editor's window, a placeholder with "Re-dock".
// The editor owns the panels and binds the three callbacks. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class BuiltInSynthShell : public juce::Component
{
public:
    std::function<void()> onFloat;
    std::function<void()> onClose;
    std::function<void()> onRedock;

    BuiltInSynthShell(juce::Component* synthPanel, juce::Component* samplerPanel, juce::Component* soundFontPanel);

    void showSynthTab() { showTab(0); }
    void showSamplerTab() { showTab(1); }
    void showSoundFontTab() { showTab(2); }
    void setDetached(bool shouldBeDetached);
    void updatePanelVisibility();
    juce::Rectangle<float> getContentBounds() const;

    int getSelectedTab() const noexcept { return selectedTab; }
    bool isDetached() const noexcept { return detached; }
    bool isShown() const noexcept { return shown; }
    void setShown(bool s) noexcept { shown = s; }
    juce::Component* getPanel(int tab) const noexcept { return panels[juce::jlimit(0, 2, tab)]; }
    static juce::String tabName(int tab);

    juce::Rectangle<float> getFloatButtonBounds() const noexcept { return floatButtonBounds; }
    juce::Rectangle<float> getCloseButtonBounds() const noexcept { return closeButtonBounds; }
    juce::Rectangle<float> getRedockButtonBounds() const noexcept { return redockButtonBounds; }
    juce::Rectangle<float> getGripBounds() const;
    float getCardOffsetX() const noexcept { return cardOffsetX; }
    float getCardOffsetY() const noexcept { return cardOffsetY; }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void showTab(int tab);
    float scale() const;
    float titleHeight() const;

    juce::Component* panels[3];
    int selectedTab = 0;
    bool detached = false;
    bool shown = false;
    float cardWidth = 0, cardHeight = 0;
    float cardOffsetX = 0, cardOffsetY = 0;
    int dragMode = 0;  // 0 none, 1 moving, 2 resizing
    juce::Point<float> pressPosition, offsetAtPress;
    juce::Rectangle<float> cardAtPress;
    bool gripHover = false, floatHover = false, closeHover = false;
    juce::Point<float> lastMouse { -100.0f, -100.0f };
    juce::Rectangle<float> floatButtonBounds, closeButtonBounds, redockButtonBounds;
};

}  // namespace tq
