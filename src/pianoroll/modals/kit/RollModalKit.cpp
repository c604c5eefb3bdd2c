/*
 * Draws the building blocks of the piano roll's modal panels with JUCE graphics: backdrop and
 * frame, captions, checkbox and slider rows, buttons and list rows. The row functions stack
 * downwards by sharing the cursor k.y: each places itself there and then moves it on by its own
 * height. With k.measureOnly set they skip the drawing but move the cursor equally, so the same
 * calls in the same order give the height of a form without painting it. Rows that can be pressed
 * return their hit rectangle in both modes. Backdrop and panel have to be drawn before the
 * content, since they fill the area beneath it.
 */
#include "pianoroll/modals/kit/RollModalKit.h"

#include "app/ExactBlend.h"
#include "app/ExactText.h"
#include "app/PanelGradient.h"
#include "app/Theme.h"
#include "app/UiStyle.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
const juce::Colour kSlate64 (0xFF64748B);

// Rounds first and clamps after, so a scaled channel of 300 becomes 255 instead of wrapping round
// in eight bits.
juce::uint8 channel (float v) { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v))); }

// Text is placed in a whole-pixel box, while the shapes around it keep their fractional positions.
// Neither font nor colour is passed in, so callers set both on the graphics context first.
void text (juce::Graphics& g, const juce::String& t, juce::Rectangle<float> r, juce::Justification j, int lines = 1)
{
    const auto whole = r.toNearestInt();
    if (lines <= 1)
        tq::exactDrawText (g, t, whole, j, true);
    else
        tq::exactDrawFittedText (g, t, whole, j, lines, 1.0f);
}
} // namespace

// Divides each colour channel by 1 + a and keeps alpha: with a = 0.2 a channel of 200 becomes 167,
// and a = 0 changes nothing. The amount must stay above -1, where the divisor reaches zero.
juce::Colour modalDarkened (juce::Colour c, float a)
{
    const float d = 1.0f + a;
    return juce::Colour (channel (c.getRed() / d), channel (c.getGreen() / d), channel (c.getBlue() / d), c.getAlpha());
}

// Multiplies instead of dividing, so k is the share that remains: 0.704 turns 200 into 141. A k
// above 1 brightens until the channel clamps at 255.
juce::Colour modalScaled (juce::Colour c, float k)
{
    return juce::Colour (channel (c.getRed() * k), channel (c.getGreen() * k), channel (c.getBlue() * k), c.getAlpha());
}

juce::Colour modalWithAlpha (juce::Colour c, juce::uint8 alpha) { return c.withAlpha (alpha); }

// Shrinks each channel's distance to 255 by about 13 percent, so 100 becomes 120 and 0 becomes 33,
// while 255 stays. Unlike scaling, this also lifts black.
juce::Colour modalLightened (juce::Colour c)
{
    const auto up = [] (juce::uint8 v) { return channel (255.0f - (255.0f - v) * 0.8696f); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

// The weights add up to 1, so the result runs from 0 for black to 1 for white. Pure green gives
// about 0.83 and pure blue about 0.26. Alpha plays no part.
float modalPerceivedBrightness (juce::Colour c)
{
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

// Each flag sets the upper and lower corner of its side together. A middle segment with both flags
// false is a plain rectangle, so neighbours in a row meet without notches.
juce::Path modalSegmentPath (juce::Rectangle<float> r, float corner, bool roundLeft, bool roundRight)
{
    juce::Path p;
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, roundLeft, roundRight,
                           roundLeft, roundRight);
    return p;
}

// ---- frame ------------------------------------------------------------------------------------

namespace
{
const juce::Colour kBackdrop (0xCC0A0F1A);
const juce::Colour kPanelTop (0xF20E1220);
const juce::Colour kPanelBottom (0xF2060A12);

void drawModalOutline (juce::Graphics& g, juce::Rectangle<float> panel, float s, float corner, ModalFrame frame)
{
    // A hairline stays one pixel at any scale; the other frame grows with the scale but never gets
    // thinner than a pixel.
    const float o = frame == ModalFrame::hairline ? 1.0f : std::max (s, 1.0f);
    g.setColour (juce::Colour (0xFF334155));
    // The stroke is centred on its rectangle, so moving in by half its thickness keeps the whole
    // line inside the panel.
    g.drawRoundedRectangle (panel.reduced (o / 2.0f), corner, o);
    g.setColour (juce::Colour (0x12FFFFFF));
    // The faint highlight stops 5 units short of each side to stay clear of the corners. The
    // hairline frame has it one pixel down, just under the border; otherwise it lies over the top
    // border itself.
    if (frame == ModalFrame::hairline)
        g.fillRect (panel.getX() + 5.0f * s, panel.getY() + 1.0f, panel.getWidth() - 10.0f * s, 1.0f);
    else
        g.fillRect (panel.getX() + 5.0f * s, panel.getY(), panel.getWidth() - 10.0f * s, o);
}
} // namespace

void drawModalBackdropAndPanel (juce::Graphics& g, juce::Rectangle<float> rollArea, juce::Rectangle<float> panel, float s,
                                float corner, ModalFrame frame, ModalShadow shadow)
{
    // The shadow is the panel grown by 1.5 px on each side and moved down by 3 units, so it shows
    // mostly below.
    const PanelDropShadow drop { panel.expanded (1.5f).translated (0.0f, 3.0f * s), shadow.corner,
                                 juce::Colours::black.withAlpha (shadow.alpha) };
    // Dim layer, shadow and panel fill go through one call, and a shadow alpha of 0 passes no
    // shadow at all. The outline has to follow, as the panel fill would cover it.
    fillDimAndVerticalGradientRoundedRect (g, rollArea, kBackdrop, panel, corner, kPanelTop, kPanelBottom,
                                           shadow.alpha > 0.0f ? &drop : nullptr);
    drawModalOutline (g, panel, s, corner, frame);
}

juce::Rectangle<float> drawModalCloseGlyph (const RollModalKit& k, float right, float titleTop, float titleHeight)
{
    // The press area is at least 24 units square, however low the title is, and is centred on the
    // title's height. At scale 1 a title 16 high gives a square of 24 that starts 4 px above it.
    const float c = std::max (titleHeight, 24.0f * k.s);
    const juce::Rectangle<float> square (right - c, titleTop + (titleHeight - c) / 2.0f, c, c);
    if (! k.measureOnly)
    {
        k.g.setFont (makeJuraSemiBoldFont (16.0f));
        k.g.setColour (k.hovered (square) ? juce::Colours::white : kSlate64);
        text (k.g, juce::String::charToString (0x2715), square, juce::Justification::centred);
    }
    return square;
}

// Works on the given rectangle alone: it neither moves the cursor nor looks at measureOnly, so it
// paints whenever it is called.
void drawModalCaption (const RollModalKit& k, juce::Rectangle<float> r, const juce::String& t)
{
    k.g.setFont (makeSairaSemiBoldFont (10.0f));
    k.g.setColour (kSlate64);
    text (k.g, t, r, juce::Justification::centredLeft);
}

// ---- camera form ------------------------------------------------------------------------------

void modalSectionCaptionRow (RollModalKit& k, const juce::String& t, bool first)
{
    if (! first)
        k.y += 12.0f * k.s;
    const auto font = makeJuraSemiBoldFont (12.0f);
    const float h = std::max (5.0f * k.s + font.getHeight(), 18.0f * k.s);
    if (! k.measureOnly)
    {
        k.g.setFont (font);
        k.g.setColour (k.accent);
        text (k.g, t, { k.x, k.y, k.w, h }, juce::Justification::centredLeft);
    }
    k.y += h + 7.0f * k.s;
}

juce::Rectangle<float> modalCheckboxRow (RollModalKit& k, const juce::String& label, const juce::String& description, bool on)
{
    const auto labelFont = makeJuraSemiBoldFont (12.0f), descFont = makeJuraMediumFont (11.0f);
    const float s = k.s;
    // Heights come from the font with a scaled minimum, so text is not cut when the font outgrows
    // the scale. At scale 1 with fonts 12 and 11 high, d is 16, c is 13 and e is 15, and the row
    // takes 16 + 1 + 15 = 32.
    const float d = std::max (4.0f * s + labelFont.getHeight(), 16.0f * s);
    const float c = std::max (0.85f * labelFont.getHeight(), 13.0f * s);
    const float e = std::max (4.0f * s + descFont.getHeight(), 14.0f * s);
    const float y0 = k.y;
    if (! k.measureOnly)
    {
        const juce::Rectangle<float> box (k.x, y0 + d / 2.0f - c / 2.0f, c, c);
        k.g.setColour (on ? k.accent : juce::Colour (0xFF334155));
        k.g.fillRoundedRectangle (box, 2.5f * s);
        k.g.setColour (juce::Colour (0x25FFFFFF));
        k.g.drawRoundedRectangle (box, 2.5f * s, std::max (0.6f * s, 0.6f));
        if (on)
        {
            k.g.setColour (juce::Colours::white);
            k.g.setFont (makeJuraSemiBoldFont (11.0f));
            text (k.g, juce::String::charToString (0x2713), box, juce::Justification::centred);
        }
        k.g.setColour (juce::Colours::white);
        k.g.setFont (labelFont);
        text (k.g, label, { k.x + c + 9.0f * s, y0, k.w - c - 9.0f * s, d }, juce::Justification::centredLeft);
    }
    // Label and box react over the full row width; the description below is not part of the hit
    // area. It must be built from y0, before the cursor moves on.
    const juce::Rectangle<float> hit (k.x, y0, k.w, d);
    k.y += s + d;
    if (! k.measureOnly)
    {
        k.g.setFont (descFont);
        k.g.setColour (kSlate64);
        text (k.g, description, { k.x + c + 9.0f * s, k.y, k.w - c - 9.0f * s, e }, juce::Justification::centredLeft);
    }
    k.y += e;
    return hit;
}

ModalSliderRects modalCameraSliderRow (RollModalKit& k, const juce::String& label, float v, const juce::String& valueText,
                                       const juce::String& leftLabel, const juce::String& rightLabel)
{
    const float s = k.s;
    const auto labelFont = makeJuraSemiBoldFont (12.0f), endFont = makeJuraMediumFont (11.0f);
    const float d = std::max (4.0f * s + labelFont.getHeight(), 16.0f * s);
    // Radius of the thumb, which also sets the height of the track area and the inset at its ends.
    const float r = std::max (0.6f * endFont.getHeight(), 7.0f * s);
    const float e = std::max (4.0f * s + endFont.getHeight(), 14.0f * s);
    // Only the thumb and the fill depend on v; the number shown is the caller's valueText, so
    // clamping here does not alter it.
    v = juce::jlimit (0.0f, 1.0f, v);
    auto& g = k.g;
    if (! k.measureOnly)
    {
        g.setColour (juce::Colours::white);
        g.setFont (labelFont);
        text (g, label, { k.x, k.y, k.w, d }, juce::Justification::centredLeft);
        g.setFont (makeJuraSemiBoldFont (11.0f));
        text (g, valueText, { k.x, k.y, k.w, d }, juce::Justification::centredRight);
    }
    k.y += 2.0f * s + d;
    const float b = k.y;
    ModalSliderRects out;
    // The hit area reaches 2 units above and below the thumb and spans the whole row. The track is
    // shorter by a radius at each end, so the thumb stays inside the row at 0 and 1. With a width
    // of 200 and radius 7 the track is 186 wide, and v = 0.5 puts the thumb's centre 100 px in.
    // The minimum of 1 keeps the width usable as a divisor.
    out.hit = { k.x, b - 2.0f * s, k.w, 2.0f * r + 4.0f * s };
    out.track = { k.x + r, b, std::max (k.w - 2.0f * r, 1.0f), 2.0f * r };
    const float tx = out.track.getX(), tw = out.track.getWidth(), cy = b + r;
    if (! k.measureOnly)
    {
        const float t = std::max (4.0f * s, 4.0f);
        const juce::Rectangle<float> bar (tx, cy - t / 2.0f, tw, t);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0E1220), 0.0f, bar.getY(), juce::Colour (0xFF1A2030), 0.0f,
                                                 bar.getBottom(), false));
        g.fillRoundedRectangle (bar, t / 2.0f);
        // At 0 there is nothing to fill, and both ends of the gradient would fall on the same
        // point. Otherwise the gradient ends at the thumb, so the full accent is reached there at
        // any value.
        if (v > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (modalDarkened (k.accent, 0.2f), tx, 0.0f, k.accent, tx + tw * v, 0.0f, false));
            g.fillRoundedRectangle (bar.withWidth (tw * v), t / 2.0f);
        }
        const float gx = tx + tw * v;
        const juce::Rectangle<float> thumb (gx - r, cy - r, 2.0f * r, 2.0f * r);
        // Drawn before the thumb so that the thumb covers its middle. The shadow takes whole
        // pixels, hence the rounding, and the minimum of 1 keeps it from vanishing at small
        // scales.
        juce::DropShadow (juce::Colour (0x60000000), juce::roundToInt (std::max (3.0f * s, 1.0f)),
                          { 0, juce::roundToInt (std::max (s, 1.0f)) })
            .drawForRectangle (g, thumb.toNearestInt());
        g.setGradientFill (juce::ColourGradient (modalLightened (k.accent), 0.0f, thumb.getY(), modalDarkened (k.accent, 0.2f),
                                                 0.0f, thumb.getBottom(), false));
        g.fillEllipse (thumb);
        const float dot = std::max (2.0f * s, 2.0f);
        // The cast picks the overload that takes alpha as 0 to 255; the other one takes a float
        // from 0 to 1, and a plain int would be ambiguous between them.
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xE6)));
        g.fillEllipse (gx - dot, cy - dot, 2.0f * dot, 2.0f * dot);
    }
    k.y += 2.0f * r + 2.0f * s;
    if (! k.measureOnly)
    {
        g.setFont (endFont);
        g.setColour (kSlate64);
        text (g, leftLabel, { k.x, k.y, k.w / 2.0f, e }, juce::Justification::centredLeft);
        text (g, rightLabel, { k.x + k.w / 2.0f, k.y, k.w / 2.0f, e }, juce::Justification::centredRight);
    }
    k.y += e;
    return out;
}

// ---- expression defaults form -----------------------------------------------------------------

juce::Rectangle<float> modalExpressionTrack (float x, float y, float w, float labelHeight, float s)
{
    return { x, y + labelHeight + 6.0f * s, w, 4.0f * s };
}

juce::Rectangle<float> modalExpressionSliderRow (RollModalKit& k, const juce::String& label, double value, float h, bool dimmed)
{
    const float s = k.s;
    // Clamped so that fill and knob stay on the track; the percentage text is made from the value
    // as passed.
    const float v = static_cast<float> (juce::jlimit (0.0, 1.0, value));
    const auto track = modalExpressionTrack (k.x, k.y, k.w, h, s);
    auto& g = k.g;
    if (! k.measureOnly)
    {
        const juce::Rectangle<float> row (k.x, k.y, k.w, h);
        g.setFont (makeSairaSemiBoldFont (11.5f));
        g.setColour (juce::Colour (dimmed ? 0xFF8A99ADu : 0xFF9FB0C8u));
        text (g, label, row, juce::Justification::centredLeft);
        g.setFont (makeJuraSemiBoldFont (11.0f));
        g.setColour (juce::Colour (dimmed ? 0xFF8A99ADu : 0xFFE4EBF5u));
        text (g, juce::String (juce::roundToInt (value * 100.0)) + "%", row, juce::Justification::centredRight);

        const float kh = track.getHeight();
        g.setColour (juce::Colour (0x1EFFFFFF));
        g.fillRoundedRectangle (track, kh / 2.0f);
        g.setColour (k.accent.withAlpha (static_cast<juce::uint8> (dimmed ? 0x59 : 0xD9)));
        // At least 3 units are filled, so a value of 0 still shows a short piece of accent.
        g.fillRoundedRectangle (track.withWidth (std::max (v * k.w, 3.0f * s)), kh / 2.0f);
        // The knob's centre runs over the full row width, so at 0 and 1 half of it extends past
        // the row, unlike the camera slider with its inset track. The halo goes first because the
        // knob sits on top of it.
        const float gx = k.x + v * k.w, cy = track.getY() + 2.0f * s;
        g.setColour (k.accent.withAlpha (static_cast<juce::uint8> (0x2E)));
        g.fillEllipse (gx - 6.5f * s, cy - 6.5f * s, 13.0f * s, 13.0f * s);
        g.setColour (dimmed ? juce::Colour (0xFF94A3B8) : juce::Colours::white);
        g.fillEllipse (gx - 4.0f * s, cy - 4.0f * s, 8.0f * s, 8.0f * s);
    }
    // Reaches 6 units above and below the track, so it starts right at the label's lower edge and
    // ends 16 units under it. The cursor moves 28 units past the label, which leaves 12 units
    // between the hit areas and the next row.
    const juce::Rectangle<float> hit (k.x, track.getY() - 6.0f * s, k.w, 12.0f * s + track.getHeight());
    k.y += h + 28.0f * s;
    return hit;
}

void modalCaptionRow (RollModalKit& k, const juce::String& t, const juce::Font& font, juce::Colour colour, float h)
{
    if (! k.measureOnly)
    {
        k.g.setFont (font);
        // This replaces the alpha of the colour passed in, so a translucent colour does not come
        // out fainter.
        k.g.setColour (colour.withAlpha (static_cast<juce::uint8> (0xD9)));
        text (k.g, t, { k.x, k.y, k.w, h }, juce::Justification::centredLeft);
    }
    k.y += h;
}

// The height is both the thickness of the line and the distance the cursor moves; space around it
// is up to the caller.
void modalDivider (RollModalKit& k, float h)
{
    if (! k.measureOnly)
    {
        k.g.setColour (juce::Colour (0x16FFFFFF));
        k.g.fillRect (k.x, k.y, k.w, h);
    }
    k.y += h;
}

// Only the minimum is scaled, as the font already has its final height: a font 14 high with
// minimum 12 at scale 1.5 gives 18.
float modalRowHeight (const juce::Font& font, float minimum, float s) { return std::max (font.getHeight(), minimum * s); }

// ---- buttons ----------------------------------------------------------------------------------

void drawModalSegment (const RollModalKit& k, juce::Rectangle<float> r, bool selected, bool roundLeft, bool roundRight,
                       const juce::String& label)
{
    auto& g = k.g;
    const float s = k.s;
    // A selected segment ignores the pointer, so its look does not change under it.
    const bool hover = ! selected && k.hovered (r);
    const auto shape = modalSegmentPath (r, 3.0f * s, roundLeft, roundRight);
    if (selected)
        g.setGradientFill (juce::ColourGradient (modalDarkened (k.accent, 0.1f), 0.0f, r.getY(), modalDarkened (k.accent, 0.4f),
                                                 0.0f, r.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (hover ? 0xE8141C28u : 0xE0080C14u), 0.0f, r.getY(),
                                                 juce::Colour (0xF0040810), 0.0f, r.getBottom(), false));
    // The radius repeats the one the path was built with; the two have to change together.
    exactFillPath (g, shape, exactRoundedInterior (r, 3.0f * s));
    g.setColour (selected ? modalDarkened (k.accent, 0.5f) : juce::Colour (hover ? 0xFF5B6B82u : 0xFF475569u));
    g.strokePath (shape, juce::PathStrokeType (std::max (0.8f * s, 0.8f)));
    g.setFont (makeSairaSemiBoldFont (10.0f));
    // The label colour is chosen against the same two stops as the selected fill, so a change to
    // the fill's amounts belongs here too.
    g.setColour (selected ? readableOn (modalDarkened (k.accent, 0.1f), modalDarkened (k.accent, 0.4f), juce::Colours::white)
                          : juce::Colour (hover ? 0xFFD0D8E0u : 0xFF94A3B8u));
    text (g, label, r, juce::Justification::centred);
}

void drawModalActionButton (const RollModalKit& k, juce::Rectangle<float> r, const juce::String& label, bool primary)
{
    auto& g = k.g;
    const bool hover = k.hovered (r);
    // Half a pixel of inset leaves room for the outer half of the 0.8 px outline, which would
    // otherwise spill over the button's edge.
    const auto inner = r.reduced (0.5f);
    const auto shape = makeChamferedPanelPath (inner.withSize (std::max (0.0f, inner.getWidth()), std::max (0.0f, inner.getHeight())),
                                               4.0f, 6.0f);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x4C)));
    // The same shape in translucent black, 1.5 units lower and drawn first, leaves a thin shadow
    // under the button.
    g.fillPath (shape, juce::AffineTransform::translation (0.0f, 1.5f * k.s));
    // Hovering brightens only the upper stop. For an accent channel of 200 the gradient runs from
    // 179 to 141, or from 200 to 141 under the pointer. Both stops are named because the label
    // colour is chosen from them as well.
    const auto primaryTop = hover ? k.accent : modalDarkened (k.accent, 0.12f), primaryBottom = modalScaled (k.accent, 0.704f);
    if (primary)
        g.setGradientFill (juce::ColourGradient (primaryTop, 0.0f, r.getY(), primaryBottom, 0.0f, r.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (hover ? 0xE8141C28u : 0xE0101820u), 0.0f, r.getY(),
                                                 juce::Colour (0xF0040810), 0.0f, r.getBottom(), false));
    exactFillPath (g, shape, exactRoundedInterior (inner, 6.0f));
    if (primary)
        g.setColour (modalScaled (k.accent, 0.645f));
    else
        g.setColour (hover ? k.accent.withAlpha (static_cast<juce::uint8> (0xCC)) : juce::Colour (0xFF475569));
    g.strokePath (shape, juce::PathStrokeType (0.8f));
    g.setFont (makeSairaSemiBoldFont (11.0f));
    g.setColour (primary ? readableOn (primaryTop, primaryBottom, juce::Colours::white)
                         : hover ? juce::Colours::white : juce::Colour (0xFFE2E8F0));
    text (g, label, r, juce::Justification::centred);
}

// ---- list -------------------------------------------------------------------------------------

void modalListGroupHeader (RollModalKit& k, const juce::String& t, float listTop, float visibleHeight)
{
    const float s = k.s;
    // A header is drawn while any of its 22 units can still show. With the list top at 100 and
    // scale 1, one at y 80 is drawn and one at 70 is not, but the cursor moves on either way so
    // that the rows below keep their places. No clip is set here, so cutting off a partly scrolled
    // header is left to the caller.
    if (! k.measureOnly && k.y >= listTop - 22.0f * s && k.y < listTop + visibleHeight)
    {
        const auto font = makeSairaSemiBoldFont (10.0f);
        k.g.setFont (font);
        k.g.setColour (kSlate64);
        text (k.g, t, { k.x + 6.0f * s, k.y + 3.0f * s, k.w, 19.0f * s }, juce::Justification::centredLeft);
        const float tw = font.getStringWidthFloat (t);
        k.g.setColour (juce::Colour (0xFF1F2937));
        // The rule starts 6 units after the text and ends 6 units before the right edge, at
        // mid-height of the text box. With width 200 and a text 50 wide it runs from 62 to 194; a
        // text too long leaves a width of 0.
        k.g.fillRect (k.x + 12.0f * s + tw, k.y + 3.0f * s + 9.5f * s, std::max (k.w - 18.0f * s - tw, 0.0f), 1.0f);
    }
    k.y += 22.0f * s;
}

juce::Rectangle<float> modalListRow (RollModalKit& k, const ModalListRow& row, juce::Rectangle<float> clip)
{
    const float s = k.s;
    // Only the part inside the clip counts for hovering and is returned for presses. With the clip
    // top at 100 and scale 1, a row at y 90 answers from 100 to 116.
    const auto visible = juce::Rectangle<float> (k.x, k.y, k.w, 26.0f * s).getIntersection (clip);
    const float y = k.y;
    // Moved before the early returns, so rows scrolled out of view still take up their 26 units.
    // Those return an empty rectangle, which no press can hit.
    k.y += 26.0f * s;
    if (visible.isEmpty())
        return {};
    if (k.measureOnly)
        return visible;
    auto& g = k.g;
    const bool hover = k.hovered (visible);
    const juce::Rectangle<float> box (k.x, y + s, k.w, 24.0f * s);
    if (row.selectedOn)
    {
        g.setGradientFill (juce::ColourGradient (k.accent.withAlpha (static_cast<juce::uint8> (0x4C)), 0.0f, box.getY(),
                                                 k.accent.withAlpha (static_cast<juce::uint8> (0x29)), 0.0f, box.getBottom(), false));
        g.fillRoundedRectangle (box, 3.0f * s);
        g.setColour (k.accent.withAlpha (static_cast<juce::uint8> (0xBF)));
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f * s, 1.0f);
    }
    else if (hover)
    {
        g.setColour (juce::Colour (0x12FFFFFF));
        g.fillRoundedRectangle (box, 3.0f * s);
    }
    const float mx = k.x + 12.0f * s, my = y + 13.0f * s;
    // selectedOn wins if both flags are set: it gets the tick, selectedOff alone gets a small
    // ring, and with neither the mark column stays blank.
    if (row.selectedOn)
    {
        juce::Path check;
        check.startNewSubPath (mx - 4.0f * s, my);
        check.lineTo (mx - 1.2f * s, my + 3.0f * s);
        check.lineTo (mx + 4.5f * s, my - 3.5f * s);
        g.setColour (juce::Colours::white);
        g.strokePath (check, juce::PathStrokeType (1.8f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (row.selectedOff)
    {
        g.setColour (kSlate64);
        g.drawEllipse (mx - 3.0f * s, my - 3.0f * s, 6.0f * s, 6.0f * s, 1.2f);
    }
    // The name starts at the same indent with or without a mark, so names line up, and it ends 6
    // units before the right edge.
    const juce::Rectangle<float> name (k.x + 26.0f * s, y, k.w - 32.0f * s, 26.0f * s);
    if (row.selectedOn)
    {
        g.setFont (makeJuraSemiBoldFont (12.0f));
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setFont (makeJuraMediumFont (12.0f));
        // A row that is not usable keeps its grey name under the pointer; only its background
        // reacts.
        g.setColour (! row.usable ? kSlate64 : juce::Colour (hover ? 0xFFE2E8F0u : 0xFFCBD5E1u));
    }
    // Restores the former clip when the function returns, so the narrowed region does not carry
    // over to whatever is drawn next.
    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (clip.toNearestInt());
    text (g, row.name, name, juce::Justification::centredLeft);
    return visible;
}

} // namespace tq
