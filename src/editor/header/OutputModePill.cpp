/*
 * Turns the output settings into short runs of text, each with its own opacity, and paints them as
 * one centred line in the header pill. The same segments feed both the plain text used for
 * measuring and the painting, so the two can't drift apart. Entering or leaving with the mouse
 * only asks for a repaint, because the paint code reads the hover state itself.
 */
#include "editor/header/OutputModePill.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{
namespace
{

juce::Font pillFont() { return makeJuraSemiBoldFont (15.0f); }

} // namespace

// The cases are tested in order and the first match wins: compact hides the mode, and a global
// wheel range shows only in the MPE case. Channels 2 to 5 with a bend range of 12 give "MULTI 2-5:
// 12st".
std::vector<PillSegment> outputPillSegments (const OutputPillValues& v, bool compact)
{
    const auto st = [] (int range) { return juce::String (range) + "st"; };
    if (compact)
        return { { st (v.bendRange), 1.0f } };
    if (v.pitchWheelMode)
        return { { "PW: ", 1.0f }, { st (v.bendRange), 1.0f } };
    if (v.multiChannel)
        return { { "MULTI " + juce::String (v.firstChannel) + "-" + juce::String (v.lastChannel) + ": ", 1.0f },
                 { st (v.bendRange), 1.0f } };
    if (v.globalWheelRange > 0)
        return { { "PW: ", 0.62f }, { st (v.globalWheelRange), 0.62f }, { "   MPE: ", 1.0f }, { st (v.bendRange), 1.0f } };
    return { { "MPE: ", 1.0f }, { st (v.bendRange), 1.0f } };
}

juce::String outputPillText (const OutputPillValues& v, bool compact)
{
    juce::String text;
    for (const auto& segment : outputPillSegments (v, compact))
        text << segment.text;
    return text;
}

float OutputModePill::measureText (const juce::String& text)
{
    return pillFont().getStringWidthFloat (text);
}

juce::Colour OutputModePill::modeColour() const
{
    return values.pitchWheelMode ? juce::Colour (kPitchWheelColour) : getTheme().getAccentColour();
}

void OutputModePill::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const bool hovered = isHovered();
    const auto colour = modeColour();
    const auto outline = fillHeaderPanel (g, w, h, hovered, 12.0f);
    g.setColour (colour.withMultipliedAlpha (hovered ? 0.7f : 0.5f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    const auto font = pillFont();
    const auto segments = outputPillSegments (values, compact);
    float total = 0.0f;
    for (const auto& segment : segments)
        total += font.getStringWidthFloat (segment.text);
    // With w 100 and a total of 40 the text starts at 49.5 + 0.5 - 20 = 30.
    float x = (w - 1.0f) / 2.0f + 0.5f - total / 2.0f;
    g.setFont (font);
    for (const auto& segment : segments)
    {
        const float width = font.getStringWidthFloat (segment.text);
        g.setColour (colour.withMultipliedAlpha ((hovered ? 1.0f : 0.85f) * segment.opacity));
        // The box start is cut to a whole pixel, so one extra pixel of width makes up for it; x
        // stays fractional, so the cuts don't add up.
        g.drawText (segment.text, juce::Rectangle<int> (static_cast<int> (x), 0, static_cast<int> (width) + 1, getHeight() - 1),
                    juce::Justification::centredLeft, false);
        x += width;
    }
}

void OutputModePill::mouseDown (const juce::MouseEvent&)
{
    callIfSet (onClick);
}

void OutputModePill::mouseEnter (const juce::MouseEvent&)
{
    requestRepaint();
}

void OutputModePill::mouseExit (const juce::MouseEvent&)
{
    requestRepaint();
}

} // namespace tq
