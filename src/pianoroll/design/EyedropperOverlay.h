#pragma once

// A transparent cover over the roll's window while the eyedropper is on: a crosshair, a label
// with the colour under the mouse and its code; a left click takes the colour, a right click
// or Escape ends without one.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class EyedropperOverlay : public juce::Component
{
public:
    EyedropperOverlay();

    // (screen point in logical pixels, colour out) -> read
    std::function<bool (juce::Point<float>, juce::Colour&)> sampler;
    std::function<void (juce::Colour)> onPick;
    std::function<void()> onCancel;

    bool hasColour() const { return colourValid; }
    juce::Colour getColour() const { return colour; }
    juce::Point<int> getLastMouse() const { return lastMouse; }
    // The label's box for a mouse position.
    static juce::Rectangle<int> labelBounds (juce::Point<int> mouse) { return { mouse.x + 15, mouse.y + 15, 118, 28 }; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override { follow (e); }
    void mouseEnter (const juce::MouseEvent& e) override { follow (e); }
    void mouseDrag (const juce::MouseEvent& e) override { follow (e); }
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    juce::Point<int> lastMouse;
    juce::Colour colour;
    bool colourValid = false;

    void follow (const juce::MouseEvent& e);
};

} // namespace tq
