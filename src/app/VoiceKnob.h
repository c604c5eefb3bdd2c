#pragma once

// The small rotary knob of the voice panel and the Audio Send editor: a framework slider
// (vertical drag, 180 px for the whole range, no text box, a 270-degree sweep stopping at its
// ends) that draws its own face, track, value arc and pointer, with a caption row under the dial
// showing the label, or the value while hovered or dragged.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <utility>

namespace tq
{

struct VoiceKnobLayout
{
    int dial = 12;      // diameter D
    int caption = 0;    // caption row height at the bottom
    int left = 0, top = 0;
    float unit = 12.0f / 36.0f;
    juce::Point<float> centre;
};
VoiceKnobLayout layoutVoiceKnob (int width, int height);

// The value proportion, linear in the value whatever the skew (0 for an empty range).
double voiceKnobProportion (double value, double minimum, double maximum);
// The value arc's start and end angles for a proportion; none when it would be empty.
std::optional<std::pair<float, float>> voiceKnobArc (double proportion, bool bipolar);

class VoiceKnob : public juce::Slider
{
public:
    explicit VoiceKnob (const juce::String& label);

    juce::String label;
    juce::String suffix;
    juce::Colour arcColour { 0x00000000 };  // transparent: the skin's accent
    double resetValue = 0.0;
    bool hasResetValue = false;
    bool bipolar = false;
    int decimals = 1;

    // The caption row's text: the label, or the value text while hovered or dragged.
    juce::String getCaptionText();
    bool showsValue();

    void paint (juce::Graphics& g) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

protected:
    // The pointer is over the knob or dragging it.
    virtual bool isPointerEngaged() { return isMouseOverOrDragging(); }
};

} // namespace tq
