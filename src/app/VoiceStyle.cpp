/*
 * Restyles toggles, combo boxes, labels, buttons, tick boxes and menu backgrounds by overriding
 * the framework's drawing hooks. The frames, icon and fonts come from the shared style helpers,
 * while the code here picks colours by state and derives sizes from the widget's own bounds.
 * LinkLnF and AudioSetupLnF hold no state of their own; ModalBtnLF carries an accent, a switch for
 * using it and a font size, which it reads at each paint.
 */
#include "app/VoiceStyle.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq::VoiceStyle
{
namespace
{

juce::Colour withAlphaOf (juce::Colour colour, float alpha)
{
    // Expects alpha within 0..1, since the result must fit a byte: 0.45 becomes 115 and 0.85
    // becomes 217.
    return colour.withAlpha (static_cast<juce::uint8> (juce::roundToInt (alpha * 255.0f)));
}

} // namespace

// ---- LinkLnF ------------------------------------------------------------------------------

void LinkLnF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    juce::Colour colour;
    if (! button.getToggleState())
        colour = withAlphaOf (juce::Colour (0xFF94A3B8), highlighted ? 0.85f : 0.45f);
    else
        colour = juce::Colour (highlighted ? 0xFF4ED07E : 0xFF22C55E);

    const auto bounds = button.getLocalBounds().toFloat();
    // Leaves a 1 px margin; the clamps keep the size from going negative on a tiny button.
    const juce::Rectangle<float> area (bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                                       juce::jmax (0.0f, bounds.getHeight() - 2.0f));
    drawLinkIcon (g, area, colour);
}

// ---- AudioSetupLnF ------------------------------------------------------------------------

void AudioSetupLnF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // The frame is active while the menu is open and, as no colour is passed, takes the skin's
    // accent. isMouseOver (true) also counts child components, so hovering over the text label
    // still lights the box.
    drawPanelFrame (g, { 0.0f, 0.0f, w, h }, box.isPopupActive(), box.isMouseOver (true));

    // Sizes are designed for a 24 px high box and never shrink below that. At 120 x 24 the chevron
    // spans x 105.8 to 112.2, with its tip at y 13.92.
    const float u = juce::jmax (h / 24.0f, 1.0f);
    const float half = 3.2f * u;
    const float x = w - 11.0f * u;
    juce::Path chevron;
    chevron.startNewSubPath (x - half, h / 2.0f - 0.55f * half);
    chevron.lineTo (x, h / 2.0f + 0.6f * half);
    chevron.lineTo (x + half, h / 2.0f - 0.55f * half);
    g.setColour (box.isMouseOver (true) ? lightTextColour() : dimTextColour());
    g.strokePath (chevron, juce::PathStrokeType (1.3f * u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font AudioSetupLnF::getComboBoxFont (juce::ComboBox& box)
{
    // Dividing by the UI scale cancels the factor that the font maker applies, so the limits are
    // in unscaled units. A 24 px box at scale 1 and a 48 px box at scale 2 both ask for size 12.
    // The other font methods of this class work the same way.
    return makeJuraMediumFont (juce::jlimit (10.0f, 12.0f, static_cast<float> (box.getHeight()) * 0.5f / getUiScaleFactor()));
}

void AudioSetupLnF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const float u = juce::jmax (static_cast<float> (box.getHeight()) / 24.0f, 1.0f);
    // The text ends 16 units before the right edge, which leaves it clear of the chevron, whose
    // left end is 14.2 units from that edge.
    label.setBounds (juce::roundToInt (8.0f * u), 0, box.getWidth() - juce::roundToInt (24.0f * u), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, lightTextColour());
}

juce::Font AudioSetupLnF::getLabelFont (juce::Label& label)
{
    // The size comes from the label's height alone; a font set on the label itself is not
    // consulted. A 20 px label at scale 1 gets 12.4.
    return makeJuraMediumFont (juce::jlimit (10.0f, 12.5f, static_cast<float> (label.getHeight()) * 0.62f / getUiScaleFactor()));
}

juce::Font AudioSetupLnF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return makeJuraSemiBoldFont (juce::jlimit (10.0f, 12.5f, static_cast<float> (buttonHeight) * 0.44f / getUiScaleFactor()));
}

void AudioSetupLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    // A pressed button gets the active frame, shifted down by half a pixel. The background colour
    // handed in by the framework is ignored.
    drawPanelFrame (g, { 0.0f, down ? 0.5f : 0.0f, static_cast<float> (button.getWidth()), static_cast<float> (button.getHeight()) },
                    down, highlighted);
}

void AudioSetupLnF::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                 bool enabled, bool highlighted, bool)
{
    const juce::Rectangle<float> box (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    // A ticked box keeps its active frame when disabled; only the hover look is withheld, and the
    // tick turns grey below.
    drawPanelFrame (g, box, ticked, highlighted && enabled);

    if (! ticked)
        return;

    // For w = 20 the box is 18 wide and the tick 8.28 wide: it starts at the left middle, drops to
    // the bottom at 44 % of the width, then rises to the top right corner.
    const auto inner = box.reduced (box.getWidth() * 0.27f);
    juce::Path tick;
    tick.startNewSubPath (inner.getX(), inner.getCentreY());
    tick.lineTo (inner.getX() + 0.44f * inner.getWidth(), inner.getBottom());
    tick.lineTo (inner.getRight(), inner.getY());
    g.setColour (enabled ? getTheme().getAccentColour() : dimTextColour());
    g.strokePath (tick, juce::PathStrokeType (juce::jmax (0.11f * w, 1.4f), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

void AudioSetupLnF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF0F0F14), 0.0f, juce::Colour (0xFF0A0A10),
                                                       static_cast<float> (height)));
    g.fillRect (bounds);
    g.setColour (panelBorderColour());
    g.drawRect (bounds, 1.0f);
}

// ---- ModalBtnLF ---------------------------------------------------------------------------

ModalBtnLF::ModalBtnLF (juce::Colour accent, bool useAccentColour) : accentColour (accent), useAccent (useAccentColour) {}

ModalBtnLF::~ModalBtnLF() = default;

void ModalBtnLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    // Pressing moves the shape down by 1 px, the same step drawButtonText gives the caption, so
    // both move together.
    const float d = down ? 1.5f : 0.5f;
    const float w = static_cast<float> (button.getWidth());
    const float h = static_cast<float> (button.getHeight());
    const auto shape = makeChamferedPanelPath ({ 0.5f, d, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) }, 4.0f, 7.0f);

    const auto top = juce::Colour (highlighted ? 0xE8101820 : 0xE0080C14);
    g.setGradientFill (juce::ColourGradient::vertical (top, d, juce::Colour (0xF0040810), d + h - 1.0f));
    g.fillPath (shape);

    g.setColour (juce::Colour (0x15FFFFFF));
    // A faint 1 px sheen along the top edge, starting where the rounded top-left corner ends (0.5
    // + radius 4).
    g.fillRect (juce::Rectangle<float> (4.5f, d, juce::jmax (0.0f, w - 10.0f), 1.0f));

    juce::Colour outline;
    if (useAccent)
    {
        if (highlighted)
        {
            // The hover tint goes on before the outline is stroked, so it does not wash over the
            // line. withAlpha replaces the accent's own alpha instead of scaling it.
            g.setColour (accentColour.withAlpha (static_cast<juce::uint8> (46)));
            g.fillPath (shape);
        }
        outline = accentColour.withAlpha (highlighted ? 1.0f : 0.62f);
    }
    else
    {
        outline = juce::Colour (highlighted ? 0xFF64748B : 0xFF475569);
    }
    g.setColour (outline);
    g.strokePath (shape, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (! button.isEnabled())
    {
        // The veil comes last so that it darkens fill, sheen and outline alike. The caption is
        // painted after this method, so drawButtonText has to dim itself.
        g.setColour (juce::Colour (0x700A0A10));
        g.fillPath (shape);
    }
}

void ModalBtnLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    juce::Colour colour;
    if (useAccent)
        colour = accentColour.withAlpha (highlighted ? 1.0f : 0.8f);
    else
        colour = juce::Colour (highlighted ? 0xFFE2E8F0 : 0xFFD0D8E0);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.45f);

    g.setColour (colour);
    g.setFont (makeJuraBoldFont (fontSize));
    const int y = button.isDown() ? 1 : 0;
    g.drawText (button.getButtonText(), juce::Rectangle<int> (0, y, button.getWidth(), button.getHeight()),
                juce::Justification::centred, true);
}

} // namespace tq::VoiceStyle
