/*
 * Paints panel controls straight onto a JUCE Graphics context and keeps no state between calls.
 * Painter carries that context and an accent colour; a control's fill goes down before its outline
 * and label, so the order of the lines inside a method decides what covers what. Lit controls
 * derive their shades from darker and brighter, while unlit ones use fixed dark colours. Segments
 * also hands back the rectangles it painted. Colour, font and gradient stay set on the context
 * after a call, so the next shape has to set its own.
 */
#include "pianoroll/tools/ToolPanelArt.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq::toolart
{

// The cast drops the fraction: a channel of 200 with a = 0.45 gives 200 / 1.45 = 137.9, stored as
// 137. Alpha passes through unchanged.
juce::Colour darker (juce::Colour c, float a)
{
    const auto f = [a] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<float> (v) / (1.0f + a)); };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

juce::Colour brighter (juce::Colour c, float a)
{
    const auto f = [a] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (v)) / (1.0f + a)); };
    return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
}

// Runs clockwise from the top edge, with the true corner as control point of both curves. Width
// and height need to be at least corner + cut, or the points along a side pass each other.
juce::Path makeMarkerPath (juce::Rectangle<float> r, float corner, float cut)
{
    const float x0 = r.getX(), y0 = r.getY(), x1 = r.getRight(), y1 = r.getBottom();
    juce::Path p;
    p.startNewSubPath (x0 + corner, y0);
    p.lineTo (x1 - cut, y0);
    p.lineTo (x1, y0 + cut);
    p.lineTo (x1, y1 - corner);
    p.quadraticTo (x1, y1, x1 - corner, y1);
    p.lineTo (x0 + cut, y1);
    p.lineTo (x0, y1 - cut);
    p.lineTo (x0, y0 + corner);
    p.quadraticTo (x0, y0, x0 + corner, y0);
    p.closeSubPath();
    return p;
}

void drawText (juce::Graphics& g, const juce::String& t, const juce::Font& font, juce::Colour colour, juce::Rectangle<float> r,
               juce::Justification j)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (t, r, j, true);
}

bool applyOrCancelKey (const juce::KeyPress& key, const std::function<void()>& apply, const std::function<void()>& cancel)
{
    // Mouse buttons are masked out, so the keys still work while a button is held; Ctrl, Shift or
    // Alt with the key makes it fall through to the caller.
    if (key.getModifiers().withoutMouseButtons() != juce::ModifierKeys())
        return false;
    const auto* run = key.getKeyCode() == juce::KeyPress::escapeKey   ? &cancel
                      : key.getKeyCode() == juce::KeyPress::returnKey ? &apply
                                                                      : nullptr;
    if (run == nullptr)
        return false;
    // An empty callback is skipped, yet the key still counts as handled.
    if (*run)
        (*run)();
    return true;
}

void Painter::body (juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, juce::Colour outline, float radius) const
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, radius);
    g.setColour (outline);
    // The one pixel stroke is centred on its path, so the half pixel inset keeps all of it within
    // r.
    g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (r.getX() + radius, r.getY() + 1.0f, r.getWidth() - 2.0f * radius, 1.0f);
}

void Painter::text (const juce::String& t, const juce::Font& font, juce::Colour colour, juce::Rectangle<float> r,
                    juce::Justification j) const
{
    drawText (g, t, font, colour, r, j);
}

void Painter::sectionLabel (const juce::String& t, juce::Rectangle<float> r) const
{
    text (t, makeSairaSemiBoldFont (9.0f), juce::Colour (0xff8a98ad), r);
}

void Painter::segments (const std::vector<juce::String>& names, int selected, juce::Rectangle<float> r, juce::Colour colour,
                        std::array<juce::Rectangle<float>, 6>& slots) const
{
    // Names beyond the sixth are neither drawn nor counted in the width.
    const size_t n = std::min<size_t> (names.size(), slots.size());
    // Cleared before the early return, so rectangles from a call with more names cannot linger,
    // even when names is empty.
    for (auto& slot : slots)
        slot = {};
    if (n == 0)
        return;
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (r.getX() + 0.5f, r.getY() + 2.0f, r.getWidth() - 1.0f, r.getHeight(), 5.0f);
    const float w = r.getWidth() / static_cast<float> (n);
    for (size_t i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> seg { r.getX() + w * static_cast<float> (i), r.getY(), w, r.getHeight() };
        slots[i] = seg;
        const bool first = i == 0, last = i + 1 == n;
        juce::Path shape;
        // The flags run top left, top right, bottom left, bottom right: the first segment rounds
        // its left side, the last its right, and a single segment all four corners.
        shape.addRoundedRectangle (seg.getX(), seg.getY(), seg.getWidth(), seg.getHeight(), 4.0f, 4.0f, first, last, first, last);
        // A selected index outside 0..n-1 lights no segment.
        const bool on = static_cast<int> (i) == selected;
        if (on)
            g.setGradientFill (juce::ColourGradient (darker (colour, 0.1f), 0.0f, seg.getY(), darker (colour, 0.45f), 0.0f, seg.getBottom(), false));
        else
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xe0101625), 0.0f, seg.getY(), juce::Colour (0xf0080c14), 0.0f, seg.getBottom(), false));
        g.fillPath (shape);
        // Matches the 4 pixel corner radius, so the light line along the top stays off the rounded
        // ends.
        const float inset = (first || last) ? 4.0f : 0.0f;
        g.setColour (on ? juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x2e)) : juce::Colour (0x15ffffff));
        g.fillRect (seg.getX() + (first ? inset : 0.0f), seg.getY(), seg.getWidth() - (first ? inset : 0.0f) - (last ? inset : 0.0f),
                    on ? 1.2f : 1.0f);
        g.setColour (on ? darker (colour, 0.55f) : juce::Colour (0xff3b475a));
        g.strokePath (shape, juce::PathStrokeType (0.8f));
        // The ink is chosen against the same two shades as the lit gradient above, so the two
        // places have to change together.
        text (names[i], makeSairaSemiBoldFont (on ? 9.5f : 9.0f),
              on ? readableOn (darker (colour, 0.1f), darker (colour, 0.45f), juce::Colours::white) : juce::Colour (0xff9fb0c6), seg,
              juce::Justification::centred);
        if (! last)
        {
            // Straddles the shared edge; the next segment is painted later and covers the right
            // half.
            g.setColour (juce::Colour (0x80000000));
            g.fillRect (seg.getRight() - 0.5f, seg.getY() + 2.0f, 1.0f, seg.getHeight() - 4.0f);
        }
    }
}

// Takes the same shades as a segment in both states, so pills and segments match side by side.
void Painter::pill (const juce::String& t, bool on, juce::Rectangle<float> r, juce::Colour colour) const
{
    if (on)
        g.setGradientFill (juce::ColourGradient (darker (colour, 0.1f), 0.0f, r.getY(), darker (colour, 0.45f), 0.0f, r.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xe0101625), 0.0f, r.getY(), juce::Colour (0xf0080c14), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (on ? darker (colour, 0.55f) : juce::Colour (0xff3b475a));
    g.drawRoundedRectangle (r, 4.0f, 0.8f);
    text (t, makeSairaSemiBoldFont (9.0f),
          on ? readableOn (darker (colour, 0.1f), darker (colour, 0.45f), juce::Colours::white) : juce::Colour (0xff9fb0c6), r,
          juce::Justification::centred);
}

// Expects v in 0..1 and does not clamp it; a value beyond that range puts the knob outside the
// track.
void Painter::slider (juce::Rectangle<float> r, float v, juce::Colour colour) const
{
    const float cy = r.getCentreY();
    const juce::Rectangle<float> track { r.getX(), cy - 3.0f, r.getWidth(), 6.0f };
    g.setColour (juce::Colour (0xff080c14));
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (juce::Colour (0x22ffffff));
    g.drawRoundedRectangle (track, 3.0f, 0.6f);
    g.setGradientFill (juce::ColourGradient (darker (colour, 0.1f), track.getX(), 0.0f, darker (colour, 0.4f), track.getRight(), 0.0f, false));
    // At least 6 pixels, twice the end radius, so the fill keeps its round ends near zero: 100
    // pixels at v = 0.02 fill 6, not 2.
    g.fillRoundedRectangle (track.withWidth (std::max (6.0f, r.getWidth() * v)), 3.0f);
    // The knob's centre travels the full width, so at either end it sticks out of r by 7 pixels.
    const float tx = r.getX() + r.getWidth() * v;
    g.setColour (juce::Colour (0x80000000));
    g.fillEllipse (tx - 7.0f, cy - 6.0f, 14.0f, 14.0f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (tx - 7.0f, cy - 7.0f, 14.0f, 14.0f);
    g.setColour (colour);
    g.drawEllipse (tx - 7.0f, cy - 7.0f, 14.0f, 14.0f, 1.6f);
}

void Painter::keyHintButton (const juce::String& label, const juce::String& hint, juce::Rectangle<float> r, bool primary) const
{
    const auto shape = makeMarkerPath (r, 4.0f, 5.0f);
    if (primary)
        g.setGradientFill (juce::ColourGradient (brighter (accent, 0.08f), 0.0f, r.getY(), darker (accent, 0.3f), 0.0f, r.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c2534), 0.0f, r.getY(), juce::Colour (0xff101724), 0.0f, r.getBottom(), false));
    g.fillPath (shape);
    g.setColour (primary ? brighter (accent, 0.35f).withAlpha (static_cast<juce::uint8> (0xcc)) : juce::Colour (0xff475569));
    g.strokePath (shape, juce::PathStrokeType (0.9f));
    const auto labelFont = makeSairaSemiBoldFont (10.5f), hintFont = makeSairaSemiBoldFont (8.5f);
    const float lw = labelFont.getStringWidthFloat (label), hw = hintFont.getStringWidthFloat (hint);
    // Centres label, gap and hint as one group: widths 30 and 20 make 56 with the gap, so the
    // label starts 28 left of the centre.
    const float x = r.getCentreX() - (lw + 6.0f + hw) / 2.0f;
    const auto ink = readableOn (brighter (accent, 0.08f), darker (accent, 0.3f), juce::Colours::white);
    // The extra pixel of width keeps rounding from cutting a text that just fits into an ellipsis.
    text (label, labelFont, primary ? ink : juce::Colour (0xffcbd5e1), { x, r.getY(), lw + 1.0f, r.getHeight() });
    text (hint, hintFont, primary ? ink.withAlpha (static_cast<juce::uint8> (0xb2)) : juce::Colour (0xff7c8aa0),
          { x + lw + 6.0f, r.getY() + 1.0f, hw + 1.0f, r.getHeight() });
}

} // namespace tq::toolart
