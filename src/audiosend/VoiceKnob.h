#pragma once

// The instrument's small rotary knob: a framework slider (vertical drag, 180 px for the full
// range, no text box, a 270-degree sweep stopping at its ends) that draws its own track,
// value arc and pointer, with its caption below (the value text while hovered or dragged).
//
// Stands in for the header's knob until that control exists in the shared code; the Audio
// Send compiles in this copy.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tq
{

class VoiceKnob : public juce::Slider
{
public:
    explicit VoiceKnob (const juce::String& caption);

    // Double-click sets this value (announced asynchronously).
    void setDefaultValue (double value) { defaultValue = value; }

    // The value arc's colour; the theme accent while none is set.
    void setArcColour (juce::Colour colour) { arcColour = colour; }

    const juce::String& getCaption() const noexcept { return caption; }
    // The text under the knob: the caption, or the value text while hovered or dragged.
    juce::String getLabelText();

    void paint (juce::Graphics& g) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    juce::String caption;
    std::optional<double> defaultValue;
    std::optional<juce::Colour> arcColour;
};

} // namespace tq
