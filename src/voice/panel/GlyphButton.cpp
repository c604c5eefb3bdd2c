/*
 * Draws its icons as vector shapes scaled to the button's size, and repaints when a different icon
 * is set.
 */
#include "voice/panel/GlyphButton.h"

#include "app/UiStyle.h"

namespace tq
{

void GlyphButton::setGlyph (int newGlyph)
{
    if (newGlyph == glyph)
        return;
    glyph = newGlyph;
    repaint();
}

void GlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    drawPanelFrame (g, { 0.0f, 0.0f, w, h }, false, highlighted || down);

    // The icon box is centred: a 100 by 50 button gives a 40 by 22 box at (30, 14).
    const float gx = 0.3f * w, gy = 0.28f * h, gw = 0.4f * w, gh = 0.44f * h;
    g.setColour (findColour (juce::TextButton::textColourOffId));

    if (glyph == play)
    {
        juce::Path p;
        p.addTriangle (gx, gy, gx, gy + gh, gx + gw, gy + gh / 2.0f);
        g.fillPath (p);
        return;
    }
    if (glyph == pause)
    {
        g.fillRect (juce::Rectangle<float> (gx, gy, 0.34f * gw, gh));
        g.fillRect (juce::Rectangle<float> (gx + gw - 0.34f * gw, gy, 0.34f * gw, gh));
        return;
    }

    // Play and pause have returned by now, so this speaker body serves both remaining icons.
    const float b = 0.3f * gw, cy = gy + gh / 2.0f;
    g.fillRect (juce::Rectangle<float> (gx, cy - 0.2f * gh, 0.7f * b, 0.4f * gh));
    juce::Path cone;
    cone.addTriangle (gx + 0.7f * b, cy, gx + 1.7f * b, gy, gx + 1.7f * b, gy + gh);
    g.fillPath (cone);

    const float ax = gx + 1.9f * b;
    if (glyph == speaker)
    {
        juce::Path waves;
        // JUCE measures arc angles clockwise from the top, so 0.7 to 2.44 radians is centred on
        // the right-hand side.
        for (const float r : { 0.15f * gw, 0.3f * gw })
            waves.addCentredArc (ax, cy, r, r, 0.0f, 0.7f, 2.44f, true);
        g.strokePath (waves, juce::PathStrokeType (1.3f));
    }
    else
    {
        // Any value other than the first three ends here and gets the slash.
        g.drawLine (ax, cy - 0.24f * gh, ax + 0.26f * gw, cy + 0.24f * gh, 1.4f);
    }
}

} // namespace tq
