/*
 * Draws a small gradient button and runs its action on a left release inside it. Colours are asked
 * for at each paint through the palette callback, so a theme change shows at the next repaint, and
 * hovering or the active flag picks between shades derived from them. The public fields are plain
 * data: changing one does not repaint by itself.
 */
#include "video/VideoChromeButton.h"

#include "app/UiStyle.h"

namespace tq
{

VideoChromeButton::VideoChromeButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Moves each channel towards 255 and keeps alpha: 100 with a = 0.25 gives 255 - 155 / 1.25 = 131.
juce::Colour VideoChromeButton::brighten (juce::Colour c, float a)
{
    auto ch = [a] (juce::uint8 v) { return static_cast<juce::uint8> (juce::roundToInt (255.0f - (255.0f - v) / (1.0f + a))); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

// Scales each channel towards 0 and keeps alpha: 100 with a = 0.25 gives 80.
juce::Colour VideoChromeButton::darken (juce::Colour c, float a)
{
    auto ch = [a] (juce::uint8 v) { return static_cast<juce::uint8> (juce::roundToInt (v / (1.0f + a))); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::Path VideoChromeButton::stepIcon (juce::Rectangle<float> r, bool forward)
{
    // The bar stays at least 1.5 wide on small icons; at width 20 it is 3.2.
    const float bar = std::max (0.16f * r.getWidth(), 1.5f);
    juce::Path p;
    if (forward)
    {
        p.addRectangle (r.getRight() - bar, r.getY(), bar, r.getHeight());
        // The tip stops 2 short of the bar, so the two shapes stay apart.
        p.addTriangle (r.getX(), r.getY(), r.getX(), r.getBottom(), r.getRight() - bar - 2.0f, r.getCentreY());
    }
    else
    {
        p.addRectangle (r.getX(), r.getY(), bar, r.getHeight());
        p.addTriangle (r.getRight(), r.getY(), r.getRight(), r.getBottom(), r.getX() + bar + 2.0f, r.getCentreY());
    }
    return p;
}

void VideoChromeButton::paint (juce::Graphics& g)
{
    const auto pal = palette ? palette() : VideoWindow::Palette {};
    const auto& c = pal.colours;
    const bool hover = isMouseOver();
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    juce::Colour text;
    if (! active)
    {
        g.setGradientFill (juce::ColourGradient::vertical (hover ? brighten (c[9], 0.14f) : c[9], r.getY(), c[10], r.getBottom()));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (c[11]);
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        g.setColour (c[12]);
        g.fillRect (4.5f, 0.5f, getWidth() - 9.0f, 1.0f);
        text = hover ? brighten (c[4], 0.2f) : c[4];
    }
    else
    {
        g.setGradientFill (juce::ColourGradient::vertical (darken (c[7], 0.28f), r.getY(), hover ? brighten (c[7], 0.12f) : c[7],
                                                           r.getBottom()));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (juce::Colour (0x30ffffff));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        g.setColour (darken (c[7], 0.45f));
        g.fillRect (4.5f, 0.5f, getWidth() - 9.0f, 1.0f);
        // Dark text on a bright active colour, white on a darker one, so the label stays readable
        // with any palette.
        text = juce::Colour (c[7].getBrightness() > 0.55f ? 0xff0a0e1a : 0xffffffff);
    }
    g.setColour (text);
    // An icon replaces the label entirely.
    if (icon)
    {
        const auto b = getLocalBounds().toFloat();
        g.fillPath (icon (b.reduced (b.getWidth() * 0.28f, b.getHeight() * 0.28f)));
        return;
    }
    g.setFont (makeSairaSemiBoldFont (fontHeight));
    g.drawFittedText (label, 4, 0, getWidth() - 8, getHeight(), juce::Justification::centred, 1, 0.85f);
}

void VideoChromeButton::mouseUp (const juce::MouseEvent& e)
{
    // On release the modifiers still name the button that was held, so a right click is told apart
    // here.
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
        return;
    // Dragging off the button before letting go cancels the click.
    if (getLocalBounds().contains (e.getPosition()) && action)
        action (e);
}

} // namespace tq
