// The mapping strip's layout and painting, and the look of its slot combo box and menu.

#include "editor/mapping/ParamMappingStrip.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{
namespace
{
// Used by both resized() and paint(), so the space reserved for the synth name matches the text
// drawn in it.
float textWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}
}

// Lays out the identity line: window buttons packed from the right edge, guide and MPE check
// placed after the name on the left. The four mapping controls get no bounds here, since the panel
// that borrows them places them.
void ParamMappingStrip::resized()
{
    const float s = getUiScaleFactor();
    const auto px = [s] (float v) { return juce::roundToInt (v * s); };
    const int i = px (4), m = px (6);
    const int h = juce::jmax (0, getHeight() - 2 * i);
    const bool named = synthName.isNotEmpty();
    // The window buttons need both a named synth and a docked editor. Their visibility is set here
    // alone, so a change to the name or the detached flag has to be followed by a layout.
    const bool windowButtons = named && ! detached;
    detachButton.setVisible (windowButtons);
    resetSizeButton.setVisible (windowButtons);
    spaceButton.setVisible (windowButtons);

    const auto buttonFont = makeJuraBoldFont (11.0f);
    int right = getWidth() - m;
    int freeWidth = juce::jmax (0, getWidth() - 2 * m);
    // Places a button against the current right edge, then moves that edge left. At scale 1 in a
    // 400 wide strip, right starts at 394 and freeWidth at 388; a 58 wide text gives an 80 wide
    // button at x = 314, leaving right at 310 and freeWidth at 304. The clamps let buttons shrink
    // to zero width in a narrow strip, never below.
    const auto placeRight = [&] (juce::Button& b, const juce::String& widthText)
    {
        const int w = juce::jmin (freeWidth, juce::roundToInt (textWidth (buttonFont, widthText)) + px (22));
        b.setBounds (right - w, i, w, h);
        right -= w + i;
        freeWidth = juce::jmax (0, freeWidth - w - i);
    };
    if (named)
    {
        placeRight (newSynthButton, newSynthButton.getButtonText());
        if (! detached)
        {
            detachButton.setButtonText ("Detach");
            // The width is measured on "Re-dock", so the button has room for that caption as well
            // as for "Detach".
            placeRight (detachButton, "Re-dock");
            placeRight (resetSizeButton, resetSizeButton.getButtonText());
            // Measured on one fixed caption so the button keeps its width when toggling switches
            // it between "Space: Roll" and "Space: Synth".
            placeRight (spaceButton, "Space: Synth");
        }
        else
        {
            for (auto* b : { &detachButton, &resetSizeButton, &spaceButton })
                b->setBounds ({});
        }
        // Matches the name's box in paint(). At scale 1 a 70 wide name is drawn from 6 to 86, and
        // the guide button starts at 90, one 4 pixel gap later. Change the font or padding in both
        // places.
        const int gx = m + i + juce::roundToInt (textWidth (makeSairaSemiBoldFont (15.0f), synthName) + 10.0f * s);
        guideButton.setBounds (gx, i, px (24), h);
        const int cw = juce::roundToInt (textWidth (makeSairaSemiBoldFont (12.0f), "Check MPE") + 20.0f * s);
        checkMpeButton.setBounds (guideButton.getRight() + i, i, cw, h);
    }
    else
    {
        for (auto* b : { &newSynthButton, &detachButton, &resetSizeButton, &spaceButton, &guideButton, &checkMpeButton })
            b->setBounds ({});
    }
}

// Paints one of two faces: the synth's name when there is one, otherwise the centred browser
// heading.
void ParamMappingStrip::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const auto& theme = getTheme();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    if (synthName.isNotEmpty())
    {
        g.fillAll (theme.getCurrentSkin().getShadedBackground());
        g.setColour (theme.getRaisedBackground());
        g.fillRect (0.0f, 0.0f, w, 1.0f);
        const auto font = makeSairaSemiBoldFont (15.0f);
        g.setFont (font);
        // The name's colour follows the theme background: near-black on a light one, near-white on
        // a dark one.
        g.setColour (theme.getBackgroundColour().getBrightness() > 0.5f ? juce::Colour (0xff111111) : juce::Colour (0xfff1f5f9));
        g.drawText (synthName, juce::Rectangle<float> (6.0f * s, 4.0f * s, textWidth (font, synthName) + 10.0f * s, h - 8.0f * s),
                    juce::Justification::centredLeft, false);
        return;
    }
    g.fillAll (theme.getShadowColour());
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x1a)));
    g.fillRect (0.0f, 0.0f, w, 1.0f);

    const auto headFont = makeJuraSemiBoldFont (13.0f);
    const auto hintFont = makeSairaRegularFont (11.0f);
    const juce::String slashes ("// "), title ("SYNTH BROWSER"), hint ("Click a synth to load it   -   the ? opens that synth's guide");
    const float w1 = textWidth (headFont, slashes), w2 = textWidth (headFont, title), w3 = textWidth (hintFont, hint);
    // The hint is drawn only if everything fits with 40 scaled pixels to spare. At scale 1 with
    // widths of 15, 120 and 330, the strip must be wider than 523.
    const bool withHint = w > w1 + w2 + w3 + 18.0f * s + 40.0f * s;
    // The hint counts towards the total only when shown, so the heading is centred either way.
    // With the widths above, a 600 wide strip starts the text at 58.5, and a 500 wide one drops
    // the hint and starts at 182.5.
    const float total = w1 + w2 + (withHint ? 18.0f * s + w3 : 0.0f);
    float x = (w - total) * 0.5f;
    g.setFont (headFont);
    g.setColour (theme.getAccentColour());
    g.drawText (slashes, juce::Rectangle<float> (x, 0.0f, w1, h), juce::Justification::centredLeft, false);
    x += w1;
    g.setColour (juce::Colour (0xfff1f5f9));
    g.drawText (title, juce::Rectangle<float> (x, 0.0f, w2, h), juce::Justification::centredLeft, false);
    x += w2 + 18.0f * s;
    if (withHint)
    {
        g.setFont (hintFont);
        g.setColour (juce::Colour (0xffb0bec5));
        g.drawText (hint, juce::Rectangle<float> (x, 0.0f, w3, h), juce::Justification::centredLeft, false);
    }
}

// ---- the combo box's look --------------------------------------------------------------------

void ParamMappingStrip::GlassComboLF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                                    juce::ComboBox& box)
{
    const float s = getUiScaleFactor();
    // Passing true counts the child label as part of the box. Without it the hover look would
    // vanish over the text.
    const bool over = box.isMouseOver (true);
    // The half-pixel inset keeps the thin outline inside the component, where it is not clipped.
    const auto r = juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)).reduced (0.5f);
    const float corner = 3.0f * s;
    g.setGradientFill (juce::ColourGradient (juce::Colour (over ? 0xe8101820 : 0xe0080c14), 0.0f, r.getY(), juce::Colour (0xf0040810),
                                             0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x15)));
    // A faint highlight line under the top edge, starting 4 scaled pixels in and ending 9 before
    // the right edge; the clamp covers a box too narrow for it.
    g.fillRect (r.getX() + 4.0f * s, r.getY() + 1.0f, juce::jmax (0.0f, r.getWidth() - 13.0f * s), 1.0f);
    // An open menu takes priority over hover, so the accent outline stays while the pointer moves
    // over the box.
    const juce::Colour outline = box.isPopupActive() ? getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (0xcc))
                                 : over              ? juce::Colour (0xff64748b)
                                                     : juce::Colour (0xff475569);
    g.setColour (outline);
    g.drawRoundedRectangle (r, corner, 0.8f);
    // The arrow is centred 11 scaled pixels from the right edge. In a 100 by 24 box at scale 1 it
    // spans x 85.8 to 92.2 and y 10.4 to 13.6.
    const float cx = static_cast<float> (width) - 11.0f * s, cy = static_cast<float> (height) * 0.5f, half = 3.2f * s;
    juce::Path chevron;
    chevron.startNewSubPath (cx - half, cy - half * 0.5f);
    chevron.lineTo (cx, cy + half * 0.5f);
    chevron.lineTo (cx + half, cy - half * 0.5f);
    g.setColour (juce::Colour (over ? 0xffcbd5e1 : 0xff555568));
    g.strokePath (chevron, juce::PathStrokeType (1.3f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font ParamMappingStrip::GlassComboLF::getComboBoxFont (juce::ComboBox&)
{
    return makeSairaRegularFont (11.5f);
}

void ParamMappingStrip::GlassComboLF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const float s = getUiScaleFactor();
    const int x = juce::roundToInt (8.0f * s);
    // Leaves the right side free for the arrow: at scale 1 a 100 wide box has its label from 8 to
    // 84, and the arrow begins near 86. Changing one offset means checking the other.
    label.setBounds (x, 0, juce::jmax (0, box.getWidth() - juce::roundToInt (24.0f * s)), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, juce::Colour (0xffcbd5e1));
    // Drops the label's own inset, so the text starts exactly at the label's left edge.
    label.setBorderSize ({});
}

void ParamMappingStrip::GlassComboLF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf00a1018), 0.0f, 0.0f, juce::Colour (0xf0040810), 0.0f,
                                             static_cast<float> (height), false));
    g.fillAll();
    g.setColour (juce::Colour (0xff475569));
    g.drawRect (0, 0, width, height, 1);
}

// Scaled like the rest of the menu, so the border keeps its proportion at other UI sizes.
int ParamMappingStrip::GlassComboLF::getPopupMenuBorderSize()
{
    return juce::roundToInt (4.0f * getUiScaleFactor());
}

juce::Font ParamMappingStrip::GlassComboLF::getPopupMenuFont()
{
    return makeSairaRegularFont (11.5f);
}

// Draws one menu row. Submenu arrows, shortcuts, icons and custom text colours are not drawn, so a
// menu that relies on them would need this method extended.
void ParamMappingStrip::GlassComboLF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                         bool isActive, bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                                         const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const float s = getUiScaleFactor();
    const auto px = [s] (float v) { return juce::roundToInt (v * s); };
    const auto r = area.toFloat();
    // A separator is just a centred line and has no text, so it returns before the highlight and
    // label code.
    if (isSeparator)
    {
        g.setColour (juce::Colour (0xff252530));
        g.fillRect (r.getX() + 6.0f * s, r.getCentreY(), juce::jmax (0.0f, r.getWidth() - 12.0f * s), 1.0f);
        return;
    }
    const auto accent = getTheme().getAccentColour();
    // Disabled rows get no highlight even when the pointer is on them.
    if (isActive && isHighlighted)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x33)));
        g.fillRoundedRectangle (area.reduced (px (2), px (1)).toFloat(), static_cast<float> (px (1)));
    }
    // Disabled is tested before ticked, so a disabled row stays grey even if it is the current
    // one. The accent colour is the only mark of the ticked row.
    g.setColour (! isActive ? juce::Colour (0xff555568) : isTicked ? accent : juce::Colour (0xffcbd5e1));
    g.setFont (getPopupMenuFont());
    g.drawText (text, r.withTrimmedLeft (10.0f * s), juce::Justification::centredLeft, false);
}

} // namespace tq
