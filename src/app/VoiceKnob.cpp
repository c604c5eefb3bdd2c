/*
 * Draws a rotary slider whose look follows the size of its bounds. On a repaint, paint takes the
 * geometry from layoutVoiceKnob, turns the value into a 0..1 proportion, and uses that for both
 * the value arc and the pointer. showsValue is the one switch behind the hover colours and the
 * caption text, so the two change together.
 */
#include "app/VoiceKnob.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{
namespace
{

// Angles run clockwise from 12 o'clock: 1.25 pi is lower left, 2 pi the top and middle of the
// sweep, 2.75 pi lower right.
constexpr float kStartAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float kEndAngle = juce::MathConstants<float>::pi * 2.75f;
constexpr float kDisabledAlpha = 0.38f;

} // namespace

VoiceKnobLayout layoutVoiceKnob (int w, int h)
{
    // The dial takes 36/50 of the height, or the width if that is less, but at least 12 px; the
    // caption gets the rest. A 40 x 50 knob has a 36 px dial, a 14 px caption and its centre at
    // (20, 18). At 40 x 10 the dial stays 12, the caption is 0 and top becomes -1.
    VoiceKnobLayout l;
    const int fromHeight = juce::roundToInt (36.0 * h / 50.0);
    l.dial = juce::jmax (12, juce::jmin (fromHeight, w));
    l.caption = juce::jlimit (0, juce::jmax (0, h), h - l.dial);
    l.left = (w - l.dial) / 2;
    l.top = (h - l.caption - l.dial) / 2;
    l.unit = static_cast<float> (l.dial) / 36.0f;
    l.centre = { static_cast<float> (l.left) + static_cast<float> (l.dial) / 2.0f,
                 static_cast<float> (l.top) + static_cast<float> (l.dial) / 2.0f };
    return l;
}

double voiceKnobProportion (double value, double minimum, double maximum)
{
    // Written as a negated "less than" so that NaN limits also end here instead of reaching the
    // division.
    if (! (minimum < maximum))
        return 0.0;
    return juce::jlimit (0.0, 1.0, (value - minimum) / (maximum - minimum));
}

std::optional<std::pair<float, float>> voiceKnobArc (double proportion, bool bipolar)
{
    // A bipolar arc grows from the top. At proportion 0.25 the angle is 1.625 pi, left of the top,
    // so the pair is sorted to (1.625 pi, 2 pi); at 0.5 there is no arc.
    const float a = kStartAngle + static_cast<float> (proportion) * juce::MathConstants<float>::pi * 1.5f;
    const float s0 = bipolar ? juce::MathConstants<float>::twoPi : kStartAngle;
    if (std::abs (a - s0) <= 0.001f)
        return std::nullopt;
    return std::make_pair (juce::jmin (a, s0), juce::jmax (a, s0));
}

VoiceKnob::VoiceKnob (const juce::String& labelText) : label (labelText)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseDragSensitivity (180);
    setRotaryParameters (kStartAngle, kEndAngle, true);
}

bool VoiceKnob::showsValue()
{
    // A disabled knob keeps its label and resting colours even under the pointer.
    return isEnabled() && isPointerEngaged();
}

juce::String VoiceKnob::getCaptionText()
{
    if (! showsValue())
        return label;
    auto text = getTextFromValue (getValue());
    if (text.isEmpty())
        text = juce::String (getValue(), decimals);
    if (suffix.isNotEmpty())
        text << suffix;
    return text;
}

void VoiceKnob::paint (juce::Graphics& g)
{
    const auto l = layoutVoiceKnob (getWidth(), getHeight());
    const bool enabled = isEnabled();
    const bool hovered = showsValue();
    const float dim = enabled ? 1.0f : kDisabledAlpha;
    const float u = l.unit, D = static_cast<float> (l.dial);
    const auto dialSquare = juce::Rectangle<float> (static_cast<float> (l.left), static_cast<float> (l.top), D, D);
    const auto face = dialSquare.reduced (4.0f * u);
    const float x0 = l.centre.x, y0 = l.centre.y;

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (hovered ? 0xFF141420 : 0xFF0F0F14), dialSquare.getY(),
                                                       juce::Colour (hovered ? 0xFF0F0F18 : 0xFF0A0A10), dialSquare.getBottom()));
    g.fillEllipse (face);
    g.setColour (juce::Colour (hovered ? 0xFF3A3A48 : 0xFF252530).withMultipliedAlpha (dim));
    g.drawEllipse (face, juce::jmax (0.8f * u, 0.8f));

    // With a 36 px dial the ring's radius is 15.5 and its stroke covers 14.25 to 16.75, just
    // outside the face's radius of 14.
    const float r = D / 2.0f - 2.5f * u;
    const juce::PathStrokeType stroke (juce::jmax (2.5f * u, 2.5f), juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    juce::Path track;
    track.addCentredArc (x0, y0, r, r, 0.0f, kStartAngle, kEndAngle, true);
    g.setColour (juce::Colour (0xFF1C1C26));
    g.strokePath (track, stroke);

    const double t = voiceKnobProportion (getValue(), getMinimum(), getMaximum());
    const auto colour = arcColour.getAlpha() != 0 ? arcColour : getTheme().getAccentColour();
    if (const auto arc = voiceKnobArc (t, bipolar))
    {
        juce::Path valueArc;
        valueArc.addCentredArc (x0, y0, r, r, 0.0f, arc->first, arc->second, true);
        g.setColour (colour.withMultipliedAlpha (dim));
        g.strokePath (valueArc, stroke);
    }

    // Must stay the same formula as in voiceKnobArc, or the pointer no longer meets the end of the
    // arc.
    const float a = kStartAngle + static_cast<float> (t) * juce::MathConstants<float>::pi * 1.5f;
    const auto at = [&] (float q) { return juce::Point<float> (x0 + q * std::sin (a), y0 - q * std::cos (a)); };
    g.setColour (juce::Colour (hovered ? 0xFFFFFFFF : 0xFFCBD5E1).withMultipliedAlpha (dim));
    g.drawLine ({ at (r - 7.0f * u), at (r - 2.0f * u) }, juce::jmax (1.6f * u, 1.6f));

    if (l.caption <= 0)
        return;
    // The font factory multiplies by the UI scale, so it is divided out here and the caption
    // follows the knob's own height: 100 px at scale 2 gives 9, drawn with the factor 2 again.
    const float fontSize = juce::jmax (7.0f, (static_cast<float> (getHeight()) / 50.0f) / juce::jmax (getUiScaleFactor(), 0.01f) * 9.0f);
    g.setFont (makeSairaSemiBoldFont (fontSize));
    g.setColour (hovered ? colour : juce::Colour (0xFF555568));
    g.drawFittedText (getCaptionText(), juce::Rectangle<int> (0, getHeight() - l.caption, getWidth(), l.caption),
                      juce::Justification::centred, 1, 0.65f);
}

void VoiceKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The synchronous notification means listeners have run before this returns. Without a reset
    // value, the slider's own double-click handling applies.
    if (hasResetValue)
        setValue (resetValue, juce::sendNotificationSync);
    else if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void VoiceKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    // The caption and colours depend on the hover state, so both entering and leaving need a fresh
    // paint.
    repaint();
}

void VoiceKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    repaint();
}

} // namespace tq
