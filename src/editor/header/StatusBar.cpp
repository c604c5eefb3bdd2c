/*
 * Splits a status message into fields, fits them to the bar's width and paints them on a
 * translucent panel. A message lives twice: the target values say what is wanted now, the shown
 * values what is on screen, and clearing touches only the targets so that the old text stays
 * drawable while it fades. Each animation step moves alpha and hover towards their goals and drops
 * the shown message once alpha reaches zero. Painting picks the layout from the shown glyph and
 * records the panel's bounds.
 */
#include "editor/header/StatusBar.h"

#include "app/Theme.h"
#include "app/UiStyle.h"

#include <cmath>

namespace tq
{
namespace
{

const juce::Colour kBodyColour (0xFFE2E8F0);

juce::Font bodyFont() { return makeSairaRegularFont (11.0f); }
juce::Font headFont() { return makeSairaBoldFont (11.5f); }
const char* const kPartSeparator = "  |  ";

// Expects a above 0, as the callers pass it: the fill's alpha is capped only at the top. The byte
// casts select the 0..255 overload of withAlpha. The outline is inset by half a pixel so its 1
// pixel stroke stays inside the panel.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> panel, float a, float s)
{
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (217.0f * a)))));
    g.fillRoundedRectangle (panel, 4.0f * s);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (48.0f * a)))));
    g.drawRoundedRectangle (panel.reduced (0.5f), 4.0f * s, 1.0f);
}

} // namespace

// "C4 | vel 90 | ch 1" gives the head "C4:", the tail "vel 90 | ch 1" and two parts. Without a
// bar, or with one at index 0, the result stays empty, tail included, and the caller has to use
// the text itself.
StatusLineFields splitStatusLine (const juce::String& text)
{
    StatusLineFields f;
    const int k = text.indexOfChar ('|');
    if (k < 1)
        return f;
    f.hasHead = true;
    f.head = text.substring (0, k).trimEnd() + ":";
    f.tail = text.substring (k + 1).trimStart();
    f.parts = juce::StringArray::fromTokens (f.tail, "|", {});
    for (auto& part : f.parts)
        part = part.trim();
    return f;
}

// "Key C4 | 120 BPM | Key E4" gives the key line "Key C4   Key E4" and the info line "120 BPM";
// the order within each line is kept.
StatusTwoLines splitStatusTwoLines (const juce::String& text)
{
    juce::StringArray keys, info;
    for (auto field : juce::StringArray::fromTokens (text, "|", {}))
    {
        field = field.trim();
        if (field.isEmpty())
            continue;
        (field.startsWith ("Key") ? keys : info).add (field);
    }
    StatusTwoLines lines;
    lines.keyLine = keys.isEmpty() ? juce::String::charToString (0x2014) : keys.joinIntoString ("   ");
    lines.infoLine = info.joinIntoString ("   ");
    return lines;
}

juce::Colour statusEmphasisColour (juce::Colour accent)
{
    // The weights add up to 1, so white scores 1. Pure blue scores the square root of 0.068, about
    // 0.26, and is lifted.
    const float r = accent.getFloatRed(), g = accent.getFloatGreen(), b = accent.getFloatBlue();
    if (std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b) >= 0.45f)
        return accent;
    // Shrinks a channel's distance to 255 by 1.9: 0 becomes 121 and 255 stays, so the hue is kept
    // roughly while the colour gets paler.
    const auto lift = [] (juce::uint8 c) { return static_cast<juce::uint8> (juce::roundToInt (255.0f - (255.0f - c) / 1.9f)); };
    return juce::Colour (lift (accent.getRed()), lift (accent.getGreen()), lift (accent.getBlue()), accent.getAlpha());
}

// Clicks and hovering pass through to whatever lies below, which is why hoverTarget has to come
// from the owner.
StatusBar::StatusBar()
{
    setInterceptsMouseClicks (false, false);
}

void StatusBar::setMessage (const juce::String& glyph, const juce::String& text, const juce::Image& image)
{
    targetGlyph = glyph;
    targetText = text;
    targetImage = image;
    // An unchanged message returns early, so calling this on every tick costs no repaint. It also
    // leaves alpha alone: a message that comes back during its fade-out is raised again step by
    // step in animate.
    if (glyph == shownGlyph && text == shownText && image == shownImage)
        return;
    shownGlyph = glyph;
    shownText = text;
    shownImage = image;
    alpha = 1.0f;
    requestRepaint();
}

// The shown fields stay as they are; animate fades them out and then empties them.
void StatusBar::clear()
{
    targetGlyph.clear();
    targetText.clear();
    targetImage = {};
}

void StatusBar::animate()
{
    const float h = hoverTarget ? 1.0f : 0.0f;
    if (std::abs (h - hover) > 0.001f)
    {
        // Covers a quarter of the remaining distance per tick: 0, 0.25, 0.4375 and so on. The snap
        // below ends the approach, which would otherwise keep asking for repaints.
        hover += (h - hover) * 0.25f;
        if (std::abs (h - hover) <= 0.001f)
            hover = h;
        requestRepaint();
    }

    if (targetText.isNotEmpty())
    {
        if (alpha < 1.0f)
        {
            alpha = juce::jmin (alpha + 0.1f, 1.0f);
            requestRepaint();
        }
    }
    else if (alpha > 0.0f)
    {
        // From full alpha the fade takes 17 ticks. The shown fields are emptied only at the end,
        // after which even the same text counts as new and appears at full alpha.
        alpha -= 0.06f;
        if (alpha <= 0.0f)
        {
            alpha = 0.0f;
            shownGlyph.clear();
            shownText.clear();
            shownImage = {};
        }
        requestRepaint();
    }
}

void StatusBar::paint (juce::Graphics& g)
{
    if (shownText.isEmpty() || alpha <= 0.0f)
    {
        // Resetting the width lets the next two-line message start at its own size, as
        // paintTwoLines only ever widens it.
        panelBounds = {};
        panelWidth = 0.0f;
        return;
    }
    const float s = getUiScaleFactor();
    const auto emphasis = statusEmphasisColour (getTheme().getAccentColour());
    if (isTwoLineMode())
        paintTwoLines (g, s, emphasis);
    else
        paintOneLine (g, s, emphasis);
}

// The line as it fits in `room` pixels: whole parts after the head (the rest dropped), or a plain
// text's whole words and "..." after them. Nothing is drawn cut.
StatusLineFields fitStatusLine (const juce::String& text, const juce::Font& body, const juce::Font& head, float headGap, float room)
{
    auto fields = splitStatusLine (text);
    if (! fields.hasHead)
    {
        if (body.getStringWidthFloat (text) <= room)
        {
            fields.tail = text;
            return fields;
        }
        const auto words = juce::StringArray::fromTokens (text, " ", {});
        juce::String shown;
        for (const auto& word : words)
        {
            const auto longer = shown.isEmpty() ? word : shown + " " + word;
            // Each try is measured with the dots included, so the shortened line still fits once
            // they are added. If not even the first word fits, the tail stays empty.
            if (body.getStringWidthFloat (longer + "...") > room)
                break;
            shown = longer;
        }
        fields.tail = shown.isEmpty() ? juce::String() : shown.trimEnd() + "...";
        return fields;
    }
    const float separator = body.getStringWidthFloat (kPartSeparator);
    float used = head.getStringWidthFloat (fields.head) + headGap;
    juce::StringArray kept;
    for (const auto& part : fields.parts)
    {
        // With room 200, head and gap 47, separator 15 and parts of 60, 50 and 40, the sum runs
        // 107, then 172; the third would reach 227 and is dropped. The loop stops there, so a
        // later, shorter part is not moved up.
        const float w = (kept.isEmpty() ? 0.0f : separator) + body.getStringWidthFloat (part);
        if (used + w > room)
            break;
        used += w;
        kept.add (part);
    }
    if (kept.size() < fields.parts.size())
    {
        fields.parts = kept;
        fields.tail = kept.joinIntoString (kPartSeparator);
    }
    return fields;
}

void StatusBar::paintOneLine (juce::Graphics& g, float s, juce::Colour emphasis)
{
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const float a = alpha;
    const auto body = bodyFont(), head = headFont();
    const bool hasImage = shownImage.isValid();

    // What fits between the text's start and the panel's right edge at the bar's end.
    const float lead = 4.0f * s + (hasImage ? 16.0f * s + 10.0f : 8.0f);
    const auto fields = fitStatusLine (shownText, body, head, 7.0f * s, W - lead - 8.0f * s);
    const juce::String plain = fields.hasHead ? juce::String() : fields.tail;

    // At scale 1 without an image, a text 100 wide gives m = 108 and a panel of 120: the text
    // starts at 12 and leaves 8 at the right.
    float m = 8.0f * s + (hasImage ? 16.0f * s + 10.0f : 0.0f);
    const float headWidth = fields.hasHead ? head.getStringWidthFloat (fields.head) : 0.0f;
    // (a text of which no word fits takes the whole bar, drawn empty)
    m += fields.hasHead ? headWidth + 7.0f * s + body.getStringWidthFloat (fields.tail)
                        : body.getStringWidthFloat (plain.isEmpty() ? shownText : plain);

    const float rowH = juce::jmin (22.0f * s, H);
    // Keeps one pixel free above and below within the row: a bar 40 high with a 22 row has its
    // panel from 19 to 39.
    panelBounds = { 0.0f, H - rowH + 1.0f, juce::jmin (12.0f * s + m, W), juce::jmax (rowH - 2.0f, 0.0f) };
    drawPanel (g, panelBounds, a, s);

    float x = 4.0f * s;
    const float right = panelBounds.getRight();
    if (hasImage)
    {
        const auto square = juce::Rectangle<float> (x + 6.0f, panelBounds.getCentreY() - 8.0f * s, 16.0f * s, 16.0f * s);
        g.setOpacity (a);
        g.drawImage (shownImage, square, juce::RectanglePlacement::centred);
        x += juce::jmin (16.0f * s + 10.0f, right - x);
    }
    else
    {
        x += 8.0f;
    }

    // Reads panelBounds, so it may be used only after they are set. Negative widths become zero.
    const auto box = [&] (float left, float width)
    {
        return juce::Rectangle<float> (left, panelBounds.getY(), juce::jmax (0.0f, width), panelBounds.getHeight()).toNearestInt();
    };
    if (! fields.hasHead)
    {
        if (plain.isEmpty())
            return;
        g.setFont (body);
        g.setColour (kBodyColour.withMultipliedAlpha (a));
        g.drawText (plain, box (x, body.getStringWidthFloat (plain) + 2.0f), juce::Justification::centredLeft, false);
        return;
    }

    g.setFont (head);
    g.setColour (emphasis.withMultipliedAlpha (a));
    const float headBox = headWidth + 7.0f * s;
    g.drawText (fields.head, box (x, headBox), juce::Justification::centredLeft, false);
    x += headBox;
    g.setFont (body);
    const float separatorWidth = body.getStringWidthFloat (kPartSeparator);
    for (int i = 0; i < fields.parts.size(); ++i)
    {
        if (i > 0)
        {
            g.setColour (emphasis.withMultipliedAlpha (0.9f * a));
            g.drawText (kPartSeparator, box (x, separatorWidth + 2.0f), juce::Justification::centredLeft, false);
            x += separatorWidth;
        }
        // The box gets 2 pixels of slack against clipping, but x moves on by the measured width
        // alone, which keeps the spacing even.
        const float partWidth = body.getStringWidthFloat (fields.parts[i]);
        g.setColour (kBodyColour.withMultipliedAlpha (a));
        g.drawText (fields.parts[i], box (x, partWidth + 2.0f), juce::Justification::centredLeft, false);
        x += partWidth;
    }
}

void StatusBar::paintTwoLines (juce::Graphics& g, float s, juce::Colour emphasis)
{
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    // At rest the panel has half the message's alpha; full hover brings it to all of it.
    const float a = alpha * (0.5f + 0.5f * hover);
    const auto lines = splitStatusTwoLines (shownText);
    const auto keyFont = makeSairaSemiBoldFont (11.5f), infoFont = makeSairaRegularFont (10.5f);
    // The width can grow but not shrink while a message is visible, so the panel doesn't jump as
    // its values change.
    panelWidth = juce::jmax (panelWidth, 24.0f * s + juce::jmax (keyFont.getStringWidthFloat (lines.keyLine),
                                                                 infoFont.getStringWidthFloat (lines.infoLine)));
    const float w = juce::jmin (panelWidth, W);
    const float c = centreX >= 0.0f ? centreX : W / 2.0f;
    // Keeps the panel inside the bar: with W 400, w 100 and a centre at 380 the left edge would be
    // 330 and is held at 300. The inner jmax keeps the upper limit from falling below zero.
    const float x = juce::jlimit (0.0f, juce::jmax (W - w, 0.0f), c - w / 2.0f);
    const float y = H - 38.0f * s - 1.0f;
    panelBounds = { x, y, w, 38.0f * s };
    drawPanel (g, panelBounds, a, s);

    // Two rows of 16 units after a margin of 3 end at 35 of the panel's 38 units, leaving the same
    // margin below.
    const juce::Rectangle<float> keyBox (x + 8.0f * s, y + 3.0f * s, juce::jmax (w - 16.0f * s, 0.0f), 16.0f * s);
    g.setFont (keyFont);
    g.setColour (kBodyColour.withMultipliedAlpha (a));
    g.drawText (lines.keyLine, keyBox, juce::Justification::centred, true);
    g.setFont (infoFont);
    g.setColour (emphasis.withMultipliedAlpha (0.9f * a));
    g.drawText (lines.infoLine, keyBox.translated (0.0f, 16.0f * s), juce::Justification::centred, true);
}

} // namespace tq
