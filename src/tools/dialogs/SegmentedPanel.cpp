/*
 * Paints the body, dividers and segment rows of generator panels, and sets up their two buttons. A
 * row is a list of rectangles: a panel builds it with splitSegments or by hand, passes it to
 * paintSegmentRow to draw, and passes the same list to hitSegment when the mouse is pressed. One
 * index therefore names the same segment in painting, labels and hit testing. Nothing is kept
 * between calls, so the panel holds the selection and has to repaint after changing it.
 */
#include "tools/dialogs/SegmentedPanel.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "tools/dialogs/GeneratorWidgets.h"

#include <algorithm>

namespace tq
{

void addApplyCancelButtons (juce::Component& panel, GlowButton& apply, GlowButton& cancel, std::function<void()>& onApply,
                            std::function<void()>& onCancel)
{
    apply.setText ("Apply");
    apply.setAccentColour (juce::Colour (0xFF22C55E));
    apply.onClick = callingWhenSet (onApply);
    cancel.setText ("Cancel");
    cancel.setAccentColour (juce::Colour (0xFFEF4444));
    cancel.onClick = callingWhenSet (onCancel);
    panel.addAndMakeVisible (apply);
    panel.addAndMakeVisible (cancel);
}

void paintGeneratorPanel (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour top, juce::Colour bottom, bool topHighlight)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (juce::Colour (0xFF334155));
    // A stroke is centred on its path, so the half-pixel inset keeps the 1 px outline inside the
    // bounds; without it the outer half would be clipped.
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, 1.0f);
    // The line skips both 5 px corners, so a body 10 px wide or less leaves it no length.
    if (topHighlight && b.getWidth() > 10.0f)
    {
        g.setColour (juce::Colour (0x12FFFFFF));
        g.fillRect (b.getX() + 5.0f, b.getY(), b.getWidth() - 10.0f, 1.0f);
    }
}

void paintDotGrip (juce::Graphics& g, const int (&xs)[3], const int (&ys)[2], float diameter)
{
    g.setColour (juce::Colour (0x40FFFFFF));
    for (const int x : xs)
        for (const int y : ys)
            g.fillEllipse (static_cast<float> (x), static_cast<float> (y), diameter, diameter);
}

void paintDoubleDivider (juce::Graphics& g, int y, int x0, int x1, juce::Colour accent)
{
    // An empty or reversed range draws nothing. Otherwise y and y + 2 are filled and y + 1 stays
    // clear, so a divider takes three pixels of height.
    if (x1 <= x0)
        return;
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x33)));
    g.fillRect (x0, y, x1 - x0, 1);
    g.fillRect (x0, y + 2, x1 - x0, 1);
}

void paintSegmentRow (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& segments, const juce::StringArray& labels,
                      int selected, int hovered, const SegmentLook& look, juce::Colour accent)
{
    if (segments.empty())
        return;
    const int n = static_cast<int> (segments.size());
    if (look.backdrop)
    {
        // Starting from the first segment is possible because the empty check has passed. One
        // union gives one shadow, without seams between segments.
        auto group = segments.front();
        for (const auto& r : segments)
            group = group.getUnion (r);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x40)));
        g.fillRoundedRectangle (group.translated (0.0f, 2.0f), 4.0f);
    }
    const auto darker = scaleColourChannels (accent, 2.0f / 3.0f);
    // the translucent fills sit on the dark panel, where white reads
    const auto chosenText = look.fill == SegmentFill::solid
                                ? readableOn (scaleColourChannels (accent, 1.0f / 1.1f), scaleColourChannels (accent, 1.0f / 1.4f),
                                              juce::Colours::white)
                                : juce::Colours::white;
    for (int i = 0; i < n; ++i)
    {
        const auto r = segments[static_cast<size_t> (i)];
        const bool first = i == 0, last = i == n - 1;
        juce::Path path;
        // The four flags are top left, top right, bottom left and bottom right. Only the row's
        // outer corners are rounded, and a lone segment, being both first and last, gets all four.
        path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), look.corner, look.corner, first, last, first,
                                  last);
        const bool chosen = i == selected, hover = i == hovered;
        if (chosen)
        {
            juce::Colour top, bottom, outline;
            switch (look.fill)
            {
                case SegmentFill::soft:
                    top = accent.withAlpha (0.1f), bottom = accent.withAlpha (0.4f), outline = accent.withAlpha (0.5f);
                    break;
                case SegmentFill::solid:
                    top = scaleColourChannels (accent, 1.0f / 1.1f), bottom = scaleColourChannels (accent, 1.0f / 1.4f);
                    outline = darker;
                    break;
                case SegmentFill::tinted:
                    // Hover matters only in the tinted look; soft and solid rows paint the same
                    // whether hovered or not.
                    top = accent.withAlpha (hover ? 0.05f : 0.2f), bottom = accent.withAlpha (0.55f), outline = darker;
                    break;
            }
            g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
            g.fillPath (path);
            if (look.fill != SegmentFill::tinted)
            {
                // The cast selects withAlpha's byte overload; a plain int would be ambiguous
                // between that and the float one.
                g.setColour (look.fill == SegmentFill::soft ? juce::Colours::white.withAlpha (0.18f)
                                                            : juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x2E)));
                // The line keeps clear of rounded corners. With corner 3, a segment 58 wide gets a
                // line of 55 at either end of the row, 58 in the middle and 52 when it stands
                // alone. The clamp to zero covers segments narrower than their corners.
                const float inset = first || last ? look.corner : 0.0f;
                g.fillRect (r.getX() + (first ? inset : 0.0f), r.getY(),
                            std::max (0.0f, r.getWidth() - (first ? inset : 0.0f) - (last ? inset : 0.0f)), look.litLineHeight);
            }
            g.setColour (outline);
        }
        else
        {
            const auto top = look.fill == SegmentFill::tinted && hover ? juce::Colour (0xE0101828) : juce::Colour (0xE0080C14);
            g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), juce::Colour (0xF0040810), 0.0f, r.getBottom(), false));
            g.fillPath (path);
            if (look.plainTopLine)
            {
                g.setColour (juce::Colour (0x15FFFFFF));
                g.fillRect (r.getX() + (first ? look.corner : 0.0f), r.getY(),
                            std::max (0.0f, r.getWidth() - (first ? look.corner : 0.0f) - (last ? look.corner : 0.0f)), 1.0f);
            }
            g.setColour (juce::Colour (0xFF475569));
        }
        g.strokePath (path, juce::PathStrokeType (0.8f));

        // StringArray returns an empty string for an index past its end, so a row with fewer
        // labels than segments paints the rest blank.
        const auto text = labels[i];
        g.setFont (chosen || look.semiBoldLabels ? makeJuraSemiBoldFont (look.labelSize) : makeJuraMediumFont (look.labelSize));
        const auto ri = r.toNearestInt();
        // The shadow goes down first, one pixel lower, so that the label covers it.
        if (look.labelShadowAlpha > 0.0f)
        {
            g.setColour (juce::Colours::black.withAlpha (look.labelShadowAlpha));
            g.drawText (text, ri.translated (0, 1), juce::Justification::centred, true);
        }
        g.setColour (chosen ? chosenText : juce::Colour (0xFF94A3B8));
        g.drawText (text, ri, juce::Justification::centred, true);
    }
    // Separators wait until all segments are done, because a neighbour's fill and outline would
    // cover them. Each is centred on a shared edge, so n segments get n - 1 of them.
    g.setColour (juce::Colours::black.withAlpha (look.separatorAlpha));
    for (int i = 0; i + 1 < n; ++i)
    {
        const auto r = segments[static_cast<size_t> (i)];
        const float top = r.getY() + look.separatorInset, bottom = r.getBottom() - look.separatorInset;
        if (bottom > top)
            g.fillRect (r.getRight() - 0.5f, top, 1.0f, bottom - top);
    }
}

int hitSegment (const std::vector<juce::Rectangle<float>>& segments, juce::Point<float> p)
{
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const auto& r = segments[i];
        // With segments 0 to 10 and 10 to 20, x = 10 gives index 1 and x = 20 gives -1.
        if (r.getX() <= p.x && p.x < r.getRight() && r.getY() <= p.y && p.y < r.getBottom())
            return static_cast<int> (i);
    }
    return -1;
}

std::vector<juce::Rectangle<float>> splitSegments (float x0, float x1, float y, float h, int count)
{
    std::vector<juce::Rectangle<float>> out;
    if (count <= 0)
        return out;
    // The 10 px minimum wins over x1: six segments between 0 and 30 come out 10 wide each and end
    // at 60, so a caller short of room must allow for the overrun.
    const float w = std::max (10.0f, (x1 - x0) / static_cast<float> (count));
    // Each width reaches the next segment's x, so a press on a shared edge finds one segment.
    for (int i = 0; i < count; ++i)
    {
        const float left = x0 + w * static_cast<float> (i), right = x0 + w * static_cast<float> (i + 1);
        out.emplace_back (left, y, right - left, h);
    }
    return out;
}

} // namespace tq
