// The synth browser's button looks: a bevelled dark button and the gear of the settings button.

#include "editor/synths/SynthBrowser.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/chrome/RollTransportBar.h"

#include <cmath>

namespace tq
{

namespace
{
// Builds the outline in a 24 unit square around (12, 12) from twelve arcs that turn alternately
// one way and the other. The points must stay in order, as each arc starts where the last one
// ended. The longest chord, 4.659, is just under the diameter of 4.68, so a smaller radius could
// not span it.
juce::Path makeGearOutline()
{
    static const juce::Point<float> points[] = {
        { 14.33f, 4.136f }, { 17.649f, 6.051f }, { 19.979f, 10.084f }, { 19.979f, 13.915f },
        { 17.649f, 17.948f }, { 14.33f, 19.863f }, { 9.671f, 19.863f }, { 6.351f, 17.948f },
        { 4.021f, 13.915f }, { 4.021f, 10.084f }, { 6.35f, 6.051f }, { 9.669f, 4.136f }
    };
    juce::Path p;
    p.startNewSubPath (9.671f, 4.136f);
    bool clockwise = true;
    for (const auto& pt : points)
    {
        appendArcSegment (p, pt, 2.34f, clockwise);  // the arc as one cubic segment
        clockwise = ! clockwise;
    }
    p.closeSubPath();
    return p;
}
} // namespace

void SynthBrowser::BevelLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool hovered, bool pressed)
{
    const float w = static_cast<float> (button.getWidth()), h = static_cast<float> (button.getHeight());
    // An 82 x 26 button gives 80 x 24 here and a 79 x 23 shape; the jmax calls keep tiny buttons
    // from giving negative sizes.
    const float iw = juce::jmax (0.0f, w - 2.0f), ih = juce::jmax (0.0f, h - 2.0f);
    const auto shape = makeChamferedPanelPath ({ 1.5f, 1.5f, juce::jmax (0.0f, iw - 1.0f), juce::jmax (0.0f, ih - 1.0f) }, 4.0f, 6.0f);
    const juce::Colour bottom (0xf0040810);
    // Pressed wins over hovered, and equal end colours make the gradient a flat fill.
    const juce::Colour top = pressed ? bottom : hovered ? juce::Colour (0xe8141c28) : juce::Colour (0xe0101820);
    g.setGradientFill (juce::ColourGradient (top, 1.0f, 1.0f, bottom, 1.0f, ih + 1.0f, false));
    g.fillPath (shape);
    g.setColour (juce::Colour (0x15ffffff));
    g.fillRect (5.0f, 1.5f, iw - 9.0f, 1.0f);
    g.setColour (hovered ? getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (0xcc)) : juce::Colour (0xff475569));
    g.strokePath (shape, juce::PathStrokeType (0.8f));
}

void SynthBrowser::BevelLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool hovered, bool)
{
    g.setFont (makeJuraSemiBoldFont (10.5f));
    g.setColour (hovered ? juce::Colours::white : juce::Colour (0xffe2e8f0));
    // Only the drawing is in capitals; the button's text stays as set.
    g.drawText (button.getButtonText().toUpperCase(),
                juce::Rectangle<int> (1, 1, juce::jmax (0, button.getWidth() - 2), juce::jmax (0, button.getHeight() - 2)),
                juce::Justification::centred, false);
}

// Draws the gear in place of a label, so the settings button needs no text.
void SynthBrowser::GearBtnLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool hovered, bool)
{
    static const juce::Path gear = makeGearOutline();
    const float w = static_cast<float> (juce::jmax (0, button.getWidth() - 2));
    const float h = static_cast<float> (juce::jmax (0, button.getHeight() - 2));
    // The gear square takes 58 percent of the shorter side: a 30 x 26 button leaves 28 x 24, so k
    // is 0.58 and the square about 13.9 pixels.
    const float k = 0.58f * juce::jmin (w, h) / 24.0f;
    const juce::Point<float> centre (w / 2.0f + 1.0f, h / 2.0f + 1.0f);
    // The gear's centre is moved to the origin before scaling; otherwise the scaling would shift
    // it away from the button's centre.
    const auto placed = juce::AffineTransform::translation (-12.0f, -12.0f).scaled (k).translated (centre);

    juce::Path shape (gear);
    shape.applyTransform (placed);
    // Added after the transform, so its centre and radius are already in button pixels.
    shape.addEllipse (centre.x - 3.0f * k, centre.y - 3.0f * k, 6.0f * k, 6.0f * k);
    g.setColour (hovered ? juce::Colours::white : juce::Colour (0xffcbd5e1));
    g.strokePath (shape, juce::PathStrokeType (1.5f * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace tq
