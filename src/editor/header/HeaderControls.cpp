/*
 * Draws the header's framed labels, turns mouse releases into click callbacks, formats the tempo
 * and shows the status message. HeaderControl, BpmDisplay and OutputModePill share one drawing
 * function and differ in the text and lit state they pass. The status bar works over time:
 * setMessage() stores a message at zero opacity, repeated animate() calls raise it, and paint()
 * multiplies its colours by that fade.
 */
#include "editor/header/HeaderControls.h"

#include "app/UiStyle.h"

#include <cmath>

namespace tq
{

HeaderControl::HeaderControl (juce::String captionText) : caption (std::move (captionText))
{
}

void HeaderControl::setCaption (const juce::String& text)
{
    caption = text;
    repaint();
}

namespace
{

// A plain framed label: the stand-in drawing of every header control.
void drawFramedLabel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool on)
{
    // Inset by half a pixel so that the one-pixel outline lies inside the bounds and isn't cut at
    // the edge.
    const auto frame = area.reduced (0.5f);
    g.setColour (on ? juce::Colour (0xFF2A3A52) : juce::Colour (0xFF1A1A22));
    g.fillRoundedRectangle (frame, 4.0f);
    g.setColour (mutedBorderColour());
    g.drawRoundedRectangle (frame, 4.0f, 1.0f);
    g.setColour (on ? juce::Colours::white : lightTextColour());
    g.setFont (makeJuraSemiBoldFont (juce::jmax (9.0f, area.getHeight() * 0.42f)));
    g.drawFittedText (text, area.toNearestInt().reduced (3, 0), juce::Justification::centred, 1, 0.7f);
}

} // namespace

void HeaderControl::paint (juce::Graphics& g)
{
    drawFramedLabel (g, getLocalBounds().toFloat(), caption, showsOn());
}

void HeaderControl::mouseUp (const juce::MouseEvent& e)
{
    if (! getLocalBounds().contains (e.getPosition()))
        return;
    // Decided before onClick: a popup release with no onRightClick does nothing rather than
    // counting as a click.
    if (e.mods.isPopupMenu())
    {
        if (onRightClick)
            onRightClick();
    }
    else if (onClick)
    {
        onClick();
    }
}

juce::String BpmDisplay::formatTempo (double tempo)
{
    // Within 0.0005 of a whole number the decimals are dropped: 119.9996 gives "120", while 128.5
    // becomes "128.5000" and is then stripped to "128.5".
    if (std::abs (tempo - std::round (tempo)) <= 0.0005)
        return juce::String (static_cast<int> (std::round (tempo)));
    auto text = juce::String (tempo, 4);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    return text.trimCharactersAtEnd (".");
}

void BpmDisplay::paint (juce::Graphics& g)
{
    drawFramedLabel (g, getLocalBounds().toFloat(), formatTempo (getShownTempo()), false);
}

void OutputModePill::paint (juce::Graphics& g)
{
    drawFramedLabel (g, getLocalBounds().toFloat(), getText(), false);
}

void StatusBar::setMessage (const juce::String& iconText, const juce::String& messageText,
                            const juce::StringArray& keyList)
{
    // Repeating the current message must not restart the fade, or a caller that sets it
    // continually would keep it invisible.
    if (iconText == icon && messageText == text && keyList == keys)
        return;
    icon = iconText;
    text = messageText;
    keys = keyList;
    fade = 0.0f;
    repaint();
}

void StatusBar::clear()
{
    if (text.isEmpty() && icon.isEmpty() && keys.isEmpty())
        return;
    icon.clear();
    text.clear();
    keys.clear();
    repaint();
}

void StatusBar::animate()
{
    const float target = highlightTarget ? 1.0f : 0.0f;
    // Closes a quarter of the remaining distance per call: 0, 0.25, 0.4375 and so on towards 1.
    // This alone would only creep up on the target, hence the snap below.
    highlight += (target - highlight) * 0.25f;
    if (std::abs (target - highlight) < 0.001f)
        highlight = target;
    // Ten calls bring a new message to full opacity.
    fade = juce::jmin (1.0f, fade + 0.1f);
    repaint();
}

void StatusBar::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xE0101016).withMultipliedAlpha (fade));
    g.fillRoundedRectangle (area, area.getHeight() * 0.5f);
    g.setColour (lightTextColour().withMultipliedAlpha (fade));
    g.setFont (makeSairaRegularFont (juce::jmax (9.0f, area.getHeight() * 0.55f)));
    auto line = icon.isEmpty() ? text : icon + "  " + text;
    if (! keys.isEmpty())
        line << "   " << keys.joinIntoString ("  ");
    // The offset moves only the text; the pill behind it stays put.
    g.drawFittedText (line, getLocalBounds().reduced (10, 0).translated (juce::roundToInt (centringOffset), 0),
                      juce::Justification::centredLeft, 1, 0.8f);
}

} // namespace tq
