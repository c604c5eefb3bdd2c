/*
 * Gives header controls their common mouse and focus behaviour and paints the chamfered panels
 * behind them. The fill functions look up theme colours on each call, so a theme change shows at
 * the next paint. drawHeaderPanel adds the stroke to fillHeaderPanel, while other callers can
 * stroke the returned outline themselves.
 */
#include "editor/header/HeaderWidget.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{

HeaderWidget::HeaderWidget()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void HeaderWidget::enablementChanged()
{
    // A control whose action is not wired yet is disabled and shown dimmed.
    setAlpha (isEnabled() ? 1.0f : 0.4f);
}

bool HeaderWidget::isInside (const juce::MouseEvent& e) const
{
    // The right and bottom edges are outside: at width 20, x = 19 is in and 20 is out. A release
    // after a drag can arrive with a position beyond the bounds.
    const auto p = e.getPosition();
    return p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight();
}

juce::Colour headerMutedColour()
{
    return getTheme().getMutedCustomColour (juce::Colour (0xFF475569));
}

juce::Path fillHeaderPanel (juce::Graphics& g, float w, float h, bool hovered, float highlightTrim)
{
    const auto& theme = getTheme();
    // The half-pixel inset keeps a thin centred stroke from being cut off at the component's edge.
    // Sizes below one pixel collapse to zero rather than turn negative.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));
    auto outline = makeChamferedPanelPath (r, 4.0f, 7.0f);
    const auto top = hovered ? theme.getCustomColourOr (juce::Colour (0xE8101820), true)
                             : theme.getCustomColourOr (juce::Colour (0xE0080C14), false);
    const auto bottom = theme.getDimmedCustomColour (juce::Colour (0xF0040810));
    g.setGradientFill (juce::ColourGradient::vertical (top, 0.5f, bottom, h - 0.5f));
    g.fillPath (outline);
    g.setColour (theme.getOverlayColour (juce::Colour (0x15FFFFFF)));
    g.fillRect (juce::Rectangle<float> (4.5f, 0.5f, juce::jmax (0.0f, w - highlightTrim), 1.0f));
    return outline;
}

void fillHoverPanelGradient (juce::Graphics& g, const juce::Path& outline, float h, bool hovered)
{
    const auto& theme = getTheme();
    const auto top = hovered ? theme.getCustomColourOr (juce::Colour (0xE8101722), true)
                             : theme.getCustomColourOr (juce::Colour (0xE0080C14), false);
    // The hovered bottom colour is fixed here, whereas fillHeaderPanel keeps the themed one in
    // both states.
    const auto bottom = hovered ? juce::Colour (0xF0060D18) : theme.getDimmedCustomColour (juce::Colour (0xF0040810));
    g.setGradientFill (juce::ColourGradient::vertical (top, 0.5f, bottom, h - 0.5f));
    g.fillPath (outline);
}

void drawHeaderPanel (juce::Graphics& g, float w, float h, bool hovered)
{
    const auto outline = fillHeaderPanel (g, w, h, hovered);
    g.setColour (headerMutedColour());
    g.strokePath (outline, juce::PathStrokeType (0.8f));
}

juce::Colour towardWhite (juce::Colour c, float k)
{
    // Channel 55 with k = 0.5 becomes 255 - 200 x 0.5 = 155. Keep k within 0 to 1, as the result
    // isn't limited before narrowing.
    const auto move = [k] (juce::uint8 v) { return static_cast<juce::uint8> (juce::roundToInt (255.0f - (255.0f - v) * (1.0f - k))); };
    return juce::Colour (move (c.getRed()), move (c.getGreen()), move (c.getBlue()), c.getAlpha());
}

juce::Colour scaledChannels (juce::Colour c, float f)
{
    // Limits before narrowing to a byte, so 200 x 1.5 gives 255 instead of wrapping.
    const auto scale = [f] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v * f))); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

} // namespace tq
