/*
 * Paints the labels, buttons, switches and sliders of a panel at a running position and records
 * where each control can be hit. The painter's `x`, `y`, `width` and scale `s` are shared by the
 * methods: a full row paints at `y` and then moves it down, while a chip moves `x` to the right.
 * The order of calls is therefore the layout. Rectangles passed by reference receive the area just
 * painted, so they are valid only for the latest paint.
 */
#include "pianoroll/scan/RollScanWidgets.h"

#include "app/ExactBlend.h"
#include "app/ExactText.h"
#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

namespace
{

const juce::Colour kLabel { 0xffcbd5e1 }, kValue { 0xffe4ebf5 };

// Measures the laid-out glyphs; -1 takes them all, and `true` counts white space.
float textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

} // namespace

// Multiplies red, green and blue and keeps the alpha. The clamp matters for factors above 1, and
// the fraction is cut off: 200 * 0.714 = 142.8 becomes 142.
juce::Colour ScanWidgetPainter::scaled (juce::Colour c, float k)
{
    const auto ch = [k] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, v * k)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

// Divides each channel's distance to white by 1 + a, so a positive amount can't overshoot 255. A
// channel of 155 with 0.25 becomes 255 - 100 / 1.25 = 175.
juce::Colour ScanWidgetPainter::brightened (juce::Colour c, float a)
{
    const auto ch = [a] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - v) / (1.0f + a)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

float ScanWidgetPainter::rowHeight (float minimumUnits, const juce::Font& font) const
{
    return std::max (font.getHeight(), minimumUnits * s);
}

// Leaves `y` where it is and returns the row height, so the caller can place its control beside
// the label before moving on.
float ScanWidgetPainter::drawRowLabel (const juce::String& label, float minimumUnits, juce::Colour colour)
{
    const auto font = makeSairaSemiBoldFont (12.0f);
    const float h = rowHeight (minimumUnits, font);
    g.setFont (font);
    g.setColour (colour);
    tq::exactDrawText (g, label, juce::Rectangle<float> (x, y, width, h), juce::Justification::centredLeft, false);
    return h;
}

// Paints in the given rectangle without moving the running position; the caller does the layout.
juce::Rectangle<float> ScanWidgetPainter::drawScanButton (juce::Rectangle<float> r, const juce::String& label, bool active)
{
    const auto top = active ? scaled (accent, 0.909f) : juce::Colour (0xe0080c14);
    const auto bottom = active ? scaled (accent, 0.714f) : juce::Colour (0xf0040810);
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    juce::Path shape;
    shape.addRoundedRectangle (r, 3.0f * s);
    exactFillPath (g, shape, exactRoundedInterior (r, 3.0f * s));
    g.setColour (active ? scaled (accent, 0.667f) : juce::Colour (0xff475569));
    g.drawRoundedRectangle (r, 3.0f * s, 0.8f * s);
    g.setFont (makeJuraSemiBoldFont (10.5f));
    // The active text colour is worked out from both ends of the gradient, so it follows the
    // accent.
    g.setColour (active ? readableOn (top, bottom, juce::Colours::white) : juce::Colour (0xff94a3b8));
    tq::exactDrawText (g, label, r, juce::Justification::centred, false);
    return r;
}

// Here `y` is the middle of the chip, not its top as in the rows. Only `x` moves: a 20-unit chip
// at scale 2 is 40 pixels wide and shifts `x` by 44, which includes the gap.
void ScanWidgetPainter::drawScanChip (juce::Rectangle<float>& hit, const juce::String& label, float widthUnits, bool active)
{
    hit = { x, y - 8.0f * s, widthUnits * s, 16.0f * s };
    g.setColour (active ? accent.withAlpha (static_cast<juce::uint8> (0x40)) : juce::Colour (0x12ffffff));
    g.fillRoundedRectangle (hit, 3.0f * s);
    g.setFont (makeSairaSemiBoldFont (8.5f));
    g.setColour (active ? brightened (accent, 0.25f) : juce::Colour (0xff8291a6));
    tq::exactDrawText (g, label, hit, juce::Justification::centred, false);
    x += (widthUnits + 2.0f) * s;
}

void ScanWidgetPainter::drawScanActionButton (const juce::String& label, bool enabled, bool primary, juce::Rectangle<float>& hit)
{
    // This button moves `y` by its own 34 units, a gap of 6 and a height of 28, and doesn't use
    // `advance`.
    y += 6.0f * s;
    const juce::Rectangle<float> r (x, y, width, 28.0f * s);
    juce::Colour fill, outline, text;
    if (primary)
    {
        fill = accent.withAlpha (enabled ? 0.16f : 0.06f);
        outline = accent.withAlpha (enabled ? 0.55f : 0.2f);
        text = enabled ? brightened (accent, 0.2f) : juce::Colour (0xff64748b);
    }
    else
    {
        fill = juce::Colour (enabled ? 0x18ffffff : 0x08ffffff);
        outline = juce::Colour (enabled ? 0x33ffffff : 0x14ffffff);
        text = juce::Colour (enabled ? 0xffe4ebf5 : 0xff64748b);
    }
    g.setColour (fill);
    g.fillRoundedRectangle (r, 6.0f * s);
    g.setColour (outline);
    g.drawRoundedRectangle (r.reduced (0.5f * s), 6.0f * s, 1.0f * s);
    g.setFont (makeSairaSemiBoldFont (12.0f));
    g.setColour (text);
    tq::exactDrawText (g, label, r, juce::Justification::centred, false);
    // An empty rectangle contains no point, so a disabled button can't be hit, and the area from
    // an earlier paint is cleared.
    hit = enabled ? r : juce::Rectangle<float>();
    y += 28.0f * s;
}

// Button widths depend on their text, so the row is laid out from the right edge leftwards and the
// last choice ends flush with it.
void ScanWidgetPainter::drawScanChoiceRow (const juce::String& label, std::initializer_list<juce::String> choices,
                                           int selected, std::initializer_list<juce::Rectangle<float>*> hits)
{
    const auto labelFont = makeSairaSemiBoldFont (12.0f);
    const float h = rowHeight (18.0f, labelFont);
    g.setFont (labelFont);
    g.setColour (kLabel);
    tq::exactDrawText (g, label, juce::Rectangle<float> (x, y, 0.45f * width, h), juce::Justification::centredLeft, false);

    const auto choiceFont = makeJuraSemiBoldFont (10.5f);
    std::vector<juce::String> labels (choices);
    // Copies the pointers only, so writing through a slot still fills the caller's rectangle.
    std::vector<juce::Rectangle<float>*> slots (hits);
    float right = x + width;
    // The index is signed so that the loop can end below 0; an empty list starts at -1 and draws
    // nothing.
    for (int i = static_cast<int> (labels.size()) - 1; i >= 0; --i)
    {
        // At scale 1, a 30-pixel text gives a 46-pixel button. With the right edge at 300 it spans
        // 254 to 300, and the next one ends at 250.
        const float w = textWidth (choiceFont, labels[static_cast<size_t> (i)]) + 16.0f * s;
        const juce::Rectangle<float> r (right - w, y + 0.5f * s, w, 19.0f * s);
        drawScanButton (r, labels[static_cast<size_t> (i)], i == selected);
        // The hit list may be shorter than the choices or hold nulls; such a choice is drawn
        // without its area being stored.
        if (static_cast<size_t> (i) < slots.size() && slots[static_cast<size_t> (i)] != nullptr)
            *slots[static_cast<size_t> (i)] = r;
        right = r.getX() - 4.0f * s;
    }
    y += advance;
}

// Starts at `stepperX`, which the caller must set first, and moves it past the button and a gap of
// 2 units.
void ScanWidgetPainter::drawScanSmallButton (juce::Rectangle<float>& hit, const juce::String& label, float rowTop, float rowH)
{
    hit = { stepperX, rowTop, 18.0f * s, rowH };
    g.setColour (juce::Colour (0x22ffffff));
    g.fillRoundedRectangle (hit, 4.0f * s);
    g.setFont (makeJuraSemiBoldFont (12.0f));
    g.setColour (juce::Colour (0xffdfe7f2));
    tq::exactDrawText (g, label, hit, juce::Justification::centred, false);
    stepperX += hit.getWidth() + 2.0f * s;
}

void ScanWidgetPainter::drawScanStepperRow (const juce::String& label, const juce::String& value, float boxUnits,
                                            juce::Rectangle<float>& minus, juce::Rectangle<float>& plus)
{
    const float h = drawRowLabel (label, 19.0f, kLabel);
    // Button, gap, box, gap, button: a 40-unit box makes 80 units, so the plus button ends at the
    // right edge.
    stepperX = x + width - (18.0f + 2.0f + boxUnits + 2.0f + 18.0f) * s;
    drawScanSmallButton (minus, "-", y, h);
    // Reads `stepperX` after the minus button has moved it, so these drawing steps can't be
    // reordered.
    const juce::Rectangle<float> box (stepperX, y, boxUnits * s, h);
    g.setColour (juce::Colour (0x14ffffff));
    g.fillRoundedRectangle (box, 4.0f * s);
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.setColour (kValue);
    tq::exactDrawText (g, value, box, juce::Justification::centred, false);
    stepperX += box.getWidth() + 2.0f * s;
    drawScanSmallButton (plus, "+", y, h);
    y += advance;
}

void ScanWidgetPainter::drawScanValueRow (const juce::String& label, const juce::String& value, float boxUnits,
                                          juce::Rectangle<float>& hit)
{
    const float h = drawRowLabel (label, 19.0f, kLabel);
    // The whole value box is the hit area, and it ends at the row's right edge.
    hit = { x + width - boxUnits * s, y, boxUnits * s, h };
    g.setColour (juce::Colour (0x1affffff));
    g.fillRoundedRectangle (hit, 4.0f * s);
    g.setColour (juce::Colour (0x22ffffff));
    g.drawRoundedRectangle (hit.reduced (0.5f * s), 4.0f * s, 1.0f * s);
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.setColour (kValue);
    tq::exactDrawText (g, value, hit, juce::Justification::centred, true);
    y += advance;
}

juce::Rectangle<float> ScanWidgetPainter::drawScanSwitch (float left, float top, bool on)
{
    const juce::Rectangle<float> track (left, top, 36.0f * s, 18.0f * s);
    g.setColour (on ? accent.withAlpha (static_cast<juce::uint8> (0xd9)) : juce::Colour (0x26ffffff));
    g.fillRoundedRectangle (track, 9.0f * s);
    const float d = 14.0f * s;
    // The knob keeps 2 units from the track's end: it starts at 2 units when off and at 36 - 2 -
    // 14 = 20 when on.
    const float kx = on ? track.getRight() - 2.0f * s - d : track.getX() + 2.0f * s;
    g.setColour (on ? juce::Colours::white : juce::Colour (0xff8b99ad));
    g.fillEllipse (kx, track.getY() + 2.0f * s, d, d);
    // The returned hit area is larger than the track, 44 by 24 units instead of 36 by 18.
    return track.expanded (4.0f * s, 3.0f * s);
}

void ScanWidgetPainter::drawScanToggleRow (const juce::String& label, bool on, juce::Rectangle<float>& hit)
{
    drawRowLabel (label, 18.0f, on ? juce::Colour (0xffdfe7f2) : kLabel);
    hit = drawScanSwitch (x + width - 36.0f * s, y + 1.0f * s, on);
    y += advance;
}

void ScanWidgetPainter::drawScanSliderRow (const juce::String& label, float fraction, const juce::String& value,
                                           juce::Rectangle<float>& hit)
{
    const float h = drawRowLabel (label, 16.0f, kLabel);
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.setColour (kValue);
    tq::exactDrawText (g, value, juce::Rectangle<float> (x, y, width, h), juce::Justification::centredRight, false);
    // Values outside 0 to 1 are pinned to the ends, so neither the fill nor the knob's centre
    // leaves the track.
    const float f = juce::jlimit (0.0f, 1.0f, fraction);
    const juce::Rectangle<float> track (x, y + 21.0f * s, width, 5.0f * s);
    g.setColour (juce::Colour (0x1effffff));
    g.fillRoundedRectangle (track, 2.5f * s);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xd9)));
    // At least 3 units are filled, so the bar shows a trace of accent even at 0.
    g.fillRoundedRectangle (track.withWidth (std::max (f * width, 3.0f * s)), 2.5f * s);
    // The middle of the track: its top at 21 units plus half its height of 5.
    const juce::Point<float> knob (x + f * width, y + 23.5f * s);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x2e)));
    g.fillEllipse (juce::Rectangle<float> (16.0f * s, 16.0f * s).withCentre (knob));
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre (knob));
    // Taller than the thin track, from 14 to 33 units, so it covers the knob's height. It shares
    // the track's left edge and width, so a position across it maps straight to a fraction.
    hit = { x, y + 14.0f * s, width, 19.0f * s };
    y += advance;
}

} // namespace tq
