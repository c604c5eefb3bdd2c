/*
 * Draws a rotary slider by hand and leaves the dragging and the value range to the framework's
 * slider. Painting turns the value into an angle between the two rotary limits, which places both
 * the value arc and the pointer. Hover and drag state chooses the text and its colour, so entering
 * and leaving the knob have to trigger a repaint.
 */
#include "audiosend/VoiceKnob.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

VoiceKnob::VoiceKnob (const juce::String& captionText) : caption (captionText)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseDragSensitivity (180);
    // Angles run clockwise from the top: 225 degrees is lower left and 495 (135 plus a full turn)
    // lower right, so the middle of the range points straight up. The end must exceed the start
    // for the sweep to pass over the top.
    setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    setNumDecimalPlacesToDisplay (1);
}

juce::String VoiceKnob::getLabelText()
{
    return isMouseOverOrDragging() ? getTextFromValue (getValue()) : caption;
}

void VoiceKnob::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float labelHeight = juce::jmin (12.0f * getUiScaleFactor(), bounds.getHeight() * 0.3f);
    const auto knobArea = bounds.withTrimmedBottom (labelHeight).reduced (2.0f);
    // At 52 x 50 with a scale factor of 1, the label takes 12, the knob area is 48 x 34 and the
    // radius is 15; the stroke is then 2.4 and the inner disc's radius 11.4.
    const float radius = juce::jmax (1.0f, juce::jmin (knobArea.getWidth(), knobArea.getHeight()) * 0.5f - 2.0f);
    const auto centre = knobArea.getCentre();

    const auto params = getRotaryParameters();
    const auto proportion = static_cast<float> (valueToProportionOfLength (getValue()));
    const float angle = params.startAngleRadians + proportion * (params.endAngleRadians - params.startAngleRadians);
    const float stroke = juce::jmax (1.5f, radius * 0.16f);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, params.startAngleRadians, params.endAngleRadians, true);
    g.setColour (juce::Colour (0xFF252530));
    g.strokePath (track, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (proportion > 0.0f)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, params.startAngleRadians, angle, true);
        g.setColour (arcColour.value_or (getTheme().getAccentColour()));
        g.strokePath (arc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const float inner = radius - stroke * 1.5f;
    if (inner > 1.0f)
    {
        g.setColour (juce::Colour (0xFF0F0F14));
        g.fillEllipse (juce::Rectangle<float> (inner * 2.0f, inner * 2.0f).withCentre (centre));
        // With the angle measured from the top and y growing downwards, sine gives x and minus
        // cosine gives y.
        const juce::Point<float> tip (centre.x + std::sin (angle) * inner * 0.8f, centre.y - std::cos (angle) * inner * 0.8f);
        g.setColour (lightTextColour());
        g.drawLine ({ centre.getPointOnCircumference (inner * 0.25f, angle), tip }, 1.5f);
    }

    const bool showingValue = isMouseOverOrDragging();
    g.setColour (showingValue ? lightTextColour() : dimTextColour());
    g.setFont (makeJuraSemiBoldFont (9.0f));
    g.drawFittedText (getLabelText(), bounds.withTop (bounds.getBottom() - labelHeight).toNearestInt(),
                      juce::Justification::centred, 1, 0.8f);
}

void VoiceKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Without a default value the double-click keeps the framework slider's own behaviour.
    if (defaultValue.has_value())
        setValue (*defaultValue, juce::sendNotificationAsync);
    else
        juce::Slider::mouseDoubleClick (e);
}

void VoiceKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    repaint();
}

void VoiceKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    repaint();
}

} // namespace tq
