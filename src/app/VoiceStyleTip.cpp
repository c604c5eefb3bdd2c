// The rich tooltip look: line kinds, size, placement and painting.

#include "app/UiStyle.h"
#include "app/VoiceStyle.h"
#include "app/VoiceTipPlacement.h"

#include <cmath>

namespace tq::VoiceStyle
{
namespace
{

// Each length is rounded by itself, so sums must be built from the same rounded parts when
// measuring and when painting. At scale 1.25, 10 units become 13 px.
int roundedUnits (float units)
{
    return static_cast<int> (std::round (units * getUiScaleFactor()));
}

juce::Font fontFor (TipLineKind kind)
{
    // Measuring and drawing both take their font from here, so a change keeps them in step.
    return kind == TipLineKind::plain ? makeSairaSemiBoldFont (12.0f) : makeSairaRegularFont (11.0f);
}

juce::StringArray tooltipLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    return lines;
}

int laidOutHeight (const juce::AttributedString& s, float width)
{
    juce::TextLayout layout;
    layout.createLayout (s, width);
    // Rounds up so that a fractional last pixel row still has room.
    return static_cast<int> (std::ceil (layout.getHeight()));
}

// What the line shows, without its colours: the width measure reads the drawn glyphs.
juce::String shownText (const juce::String& line, TipLineKind kind)
{
    // Must yield the same characters as buildTooltipLine, or the measured width no longer fits the
    // drawn text. The key line "Off:  every trigger" becomes "Off: every trigger", with one space.
    const int colon = line.indexOfChar (':');
    if (kind == TipLineKind::tip)
        return line.substring (colon + 1).trim();
    if (kind == TipLineKind::key)
        return line.substring (0, colon + 1) + " " + line.substring (colon + 1).trim();
    return line;
}

} // namespace

juce::Rectangle<int> placeTooltip (int W, int H, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    const int ax = parentArea.getX(), ay = parentArea.getY(), aw = parentArea.getWidth(), ah = parentArea.getHeight();
    // The tip goes left of or above a pointer in the right or lower half, otherwise right of or
    // below it. In a 1000 x 800 area at the origin, a 200 x 60 tip for the pointer (900, 700)
    // lands at (690, 634), and for (100, 100) at (114, 118).
    int x = screenPos.x > ax + aw / 2 ? screenPos.x - W - 10 : screenPos.x + 14;
    int y = screenPos.y > ay + ah / 2 ? screenPos.y - H - 6 : screenPos.y + 18;
    // Pulls the tip back inside the area. One larger than the area starts at its left or top edge
    // and is cut to its size in the return.
    x = std::max (ax, std::min (x, ax + std::max (0, aw - W)));
    y = std::max (ay, std::min (y, ay + std::max (0, ah - H)));
    return { x, y, std::min (aw, W), std::min (ah, H) };
}

void fillTooltipBackground (juce::Graphics& g, int width, int height)
{
    // The half-pixel inset puts the 1 px outline on whole pixels instead of blurring it over two.
    const juce::Rectangle<float> box (0.5f, 0.5f, static_cast<float> (std::max (0, width - 1)),
                                      static_cast<float> (std::max (0, height - 1)));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff15151d), 0.0f, 0.0f, juce::Colour (0xff0a0a11), 0.0f,
                                             static_cast<float> (height), false));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (0xff3a3a48));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
}

TipLineKind classifyTooltipLine (const juce::String& line)
{
    // Tested first, because the colon at index 3 would otherwise make this a key line. The match
    // is exact: " TIP: x" with a leading space becomes a key line, and "TIPS: x" a plain one.
    if (line.startsWith ("TIP:"))
        return TipLineKind::tip;
    const int colon = line.indexOfChar (':');
    if (colon >= 0 && colon <= 13 && ! line.startsWith ("TIP"))
        return TipLineKind::key;
    return TipLineKind::plain;
}

juce::AttributedString buildTooltipLine (const juce::String& line, TipLineKind kind)
{
    // The kind should be the one classifyTooltipLine gave for this same line, since the tip and
    // key cases split the text at its first colon.
    juce::AttributedString s;
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (0.0f);
    const auto font = fontFor (kind);
    const int colon = line.indexOfChar (':');
    switch (kind)
    {
        case TipLineKind::tip:
            s.append (line.substring (colon + 1).trim(), font, juce::Colour (0xffeab308));
            break;
        case TipLineKind::key:
            s.append (line.substring (0, colon + 1) + " ", font, juce::Colour (0xff7c8aa0));
            s.append (line.substring (colon + 1).trim(), font, juce::Colour (0xffcbd5e1));
            break;
        case TipLineKind::plain:
            s.append (line, font, juce::Colours::white);
            break;
    }
    return s;
}

juce::Rectangle<int> TipLnF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea)
{
    const auto lines = tooltipLines (tipText);
    int widest = 0;
    for (const auto& line : lines)
    {
        const auto kind = classifyTooltipLine (line);
        // The 22 units cover the 10 unit margins on both sides plus 2 spare. At scale 1 a 200 px
        // text gives 222, and the layout width below comes back to 200.
        const int w = static_cast<int> (fontFor (kind).getStringWidthFloat (shownText (line, kind))) + roundedUnits (22.0f);
        widest = std::max (widest, w);
    }
    const int lo = roundedUnits (170.0f);
    // The least width wins over a narrow parent. At scale 1 a 300 px parent caps the tip at 280,
    // but a 150 px one still gives 170, which placeTooltip then cuts to 150.
    const int hi = std::max (lo, std::min (roundedUnits (340.0f), parentArea.getWidth() - 20));
    const int W = widest < lo ? lo : std::min (widest, hi);

    int H = 2 * roundedUnits (8.0f);
    const float layoutWidth = static_cast<float> (std::max (40, W - 2 * roundedUnits (10.0f) - 2));
    for (const auto& line : lines)
    {
        // Blank lines take no height here and are skipped in painting too.
        if (line.trim().isEmpty())
            continue;
        const auto kind = classifyTooltipLine (line);
        if (kind == TipLineKind::tip)
            H += 2 * roundedUnits (3.0f);
        H += laidOutHeight (buildTooltipLine (line, kind), layoutWidth);
        H += kind == TipLineKind::tip ? roundedUnits (8.0f) : roundedUnits (3.0f);
    }

    return placeTooltip (W, H, screenPos, parentArea);
}

void TipLnF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    fillTooltipBackground (g, width, height);

    const int left = roundedUnits (10.0f);
    // Same margins as the layout width in getTooltipBounds, so lines wrap as they were measured
    // while the window keeps the measured width.
    const int tw = width - 2 * left - 2;
    int y = roundedUnits (8.0f);
    for (const auto& line : tooltipLines (text))
    {
        if (line.trim().isEmpty())
            continue;
        const auto kind = classifyTooltipLine (line);
        if (kind == TipLineKind::tip)
        {
            y += roundedUnits (3.0f);
            // Skips the separator when the margins leave no width for it; y still advances, which
            // keeps the height in step with the measurement.
            if (width - left > left)
            {
                g.setColour (juce::Colour (0xff262630));
                g.fillRect (left, y, width - 2 * left, 1);
            }
            y += roundedUnits (3.0f);
        }
        const auto attributed = buildTooltipLine (line, kind);
        // The block includes the gap below the line, so adding it to y places the next line. The
        // least width of 40 matches the one used for measuring.
        const int block = laidOutHeight (attributed, static_cast<float> (std::max (40, tw)))
                          + (kind == TipLineKind::tip ? roundedUnits (8.0f) : roundedUnits (3.0f));
        juce::TextLayout layout;
        layout.createLayout (attributed, static_cast<float> (tw));
        layout.draw (g, juce::Rectangle<int> (left, y, tw, block).toFloat());
        y += block;
    }
}

} // namespace tq::VoiceStyle
