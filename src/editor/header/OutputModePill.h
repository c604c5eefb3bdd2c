#pragma once

// The output-mode read-out in the header: MPE with its per-note range, a single pitch wheel, or
// a multi-channel range. Any press asks the owner to open the MIDI settings.

#include "editor/core/EditorLayout.h"
#include "editor/header/HeaderWidget.h"

#include <vector>

namespace tq
{

struct PillSegment
{
    juce::String text;
    float opacity = 1.0f;

    bool operator== (const PillSegment& o) const { return text == o.text && opacity == o.opacity; }
};

// The painted segments for the values (the bend range alone when compact).
std::vector<PillSegment> outputPillSegments (const OutputPillValues& v, bool compact);

class OutputModePill : public HeaderWidget
{
public:
    static constexpr juce::uint32 kPitchWheelColour = 0xFF22C55E;

    OutputModePill() { setTooltip ("MIDI output - how notes and bends are sent (MPE, one pitch wheel or several channels); click for the MIDI settings"); }

    OutputPillValues values;
    bool compact = false;
    std::function<void()> onClick;

    // The full text, which the owner measures.
    juce::String updateText() const { return outputPillText (values, false); }
    // A text's width in the pill's font.
    static float measureText (const juce::String& text);
    // Green in Pitch Wheel mode, else the skin's accent.
    juce::Colour modeColour() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
};

} // namespace tq
