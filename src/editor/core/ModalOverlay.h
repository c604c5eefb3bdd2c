#pragma once

// The transparent component over the whole editor window while the synth quick-start notice is
// up: it draws nothing and hands the mouse to the notice (its controls' hit test and click),
// showing the pointing hand over a control.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class ModalOverlay : public juce::Component
{
public:
    struct Target
    {
        juce::Component* window = nullptr;           // positions are taken in its coordinates
        std::function<bool (int x, int y)> hitTest;  // on one of the notice's controls
        std::function<void (int x, int y)> click;
        std::function<void()> repaintWindow;
    };

    explicit ModalOverlay (Target target);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}

    bool hovered = false;

private:
    juce::Point<int> inWindow (const juce::MouseEvent& e) const;
    void setHovered (bool hit);

    Target target;
};

} // namespace tq
