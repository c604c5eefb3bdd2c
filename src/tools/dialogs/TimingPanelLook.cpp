/*
 * Paints the shared parts of a floating panel straight into a juce::Graphics and handles its two
 * keys; only the tooltip class keeps anything between calls. Callers pass rectangles, hover flags
 * and fonts with each paint, and the accent is read from the theme per call, so a repaint is
 * enough to pick up a new one. Each shape is painted back to front: shadow or glow, fill, outline,
 * then text. Selected pills and primary buttons take their gradient from the accent, while the
 * others use fixed dark colours.
 */
#include "tools/dialogs/TimingPanelLook.h"

#include "app/Theme.h"
#include "tools/dialogs/GeneratorWidgets.h"

#include <cmath>

namespace tq
{

void drawTimingPanel (juce::Graphics& g, juce::Rectangle<float> b)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, b.getY(), juce::Colour (0xF2060A12), 0.0f,
                                             b.getBottom(), false));
    g.fillRoundedRectangle (b, 5.0f);
    g.setColour (juce::Colour (0xFF334155));
    // The half-pixel inset keeps the 1-pixel stroke wholly inside b. These lengths are fixed and
    // do not follow a layout unit.
    g.drawRoundedRectangle (b.reduced (0.5f), 5.0f, 1.0f);
    g.setColour (juce::Colour (0x12FFFFFF));
    // The top highlight starts and ends 5 pixels in, the corner radius, so it does not run out
    // over the rounded corners.
    g.fillRect (b.getX() + 5.0f, b.getY() + 1.0f, b.getWidth() - 10.0f, 1.0f);
}

void drawTimingGrip (juce::Graphics& g, float centreX, float unit)
{
    g.setColour (juce::Colour (0x40FFFFFF));
    // Left edges land at -11, -3 and +5 units from centreX, tops at 7 and 13 units. The tops count
    // from the origin of g, so the caller's origin must be the panel's top.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
            g.fillEllipse (centreX + static_cast<float> (8 * c - 11) * unit, static_cast<float> (6 * r + 7) * unit, 3.0f * unit,
                           3.0f * unit);
}

void drawTimingCloseCross (juce::Graphics& g, juce::Rectangle<float> r, bool hovered, const TimingPanelFonts& fonts)
{
    g.setFont (fonts.semiBold (13.0f));
    g.setColour (hovered ? juce::Colours::white : juce::Colour (0xFF64748B));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x95")), r, juce::Justification::centred, false);
}

void drawTimingDivider (juce::Graphics& g, float x0, float x1, float y, float unit, float lineHeight)
{
    // The cast picks the 0..255 overload of withAlpha; the float overload expects 0..1.
    g.setColour (getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (0x33)));
    g.fillRect (x0, y, x1 - x0, lineHeight);
    g.fillRect (x0, y + 2.0f * unit, x1 - x0, lineHeight);
}

void drawTimingPillRow (juce::Graphics& g, const TimingPillRow& row, float unit, const TimingPanelFonts& fonts)
{
    if (row.cells.empty())
        return;
    const auto accent = getTheme().getAccentColour();
    const int n = static_cast<int> (row.cells.size());
    // The shadow is one shape behind the union of the cells; a shadow per cell would darken where
    // neighbours overlap.
    auto whole = row.cells.front();
    for (const auto& c : row.cells)
        whole = whole.getUnion (c);
    if (row.shadow)
    {
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x40)));
        g.fillRoundedRectangle (whole.translated (0.0f, 2.0f * unit), 4.0f * unit);
    }
    for (int i = 0; i < n; ++i)
    {
        const auto f = row.cells[static_cast<size_t> (i)];
        const bool first = i == 0, last = i == n - 1;
        juce::Path p;
        // Only the outer ends of the row are rounded: the first cell on its left corners, the last
        // on its right. A single cell is both first and last and gets all four.
        p.addRoundedRectangle (f.getX(), f.getY(), f.getWidth(), f.getHeight(), 3.0f * unit, 3.0f * unit, first, last, first,
                               last);
        // Selection wins over the ring, so a cell that is both is drawn as selected only. An index
        // of -1 matches no cell.
        const bool on = i == row.selected, ring = i == row.ringed && ! on, hovered = i == row.hovered;
        if (on)
            g.setGradientFill (juce::ColourGradient (scaleColourChannels (accent, 1.0f / 1.1f), 0.0f, f.getY(),
                                                     scaleColourChannels (accent, 1.0f / 1.4f), 0.0f, f.getBottom(), false));
        else
            g.setGradientFill (juce::ColourGradient (juce::Colour (hovered ? 0xE00C1220 : 0xE0080C14), 0.0f, f.getY(),
                                                     juce::Colour (hovered ? 0xF0060C18 : 0xF0040810), 0.0f, f.getBottom(), false));
        g.fillPath (p);
        if (ring)
        {
            g.setColour (accent.withMultipliedAlpha (0.55f));
            g.strokePath (p, juce::PathStrokeType (1.2f * unit));
        }
        else if (row.outlineOthers && ! on)
        {
            g.setColour (juce::Colour (0xFF475569));
            g.strokePath (p, juce::PathStrokeType (0.8f * unit));
        }
        // StringArray returns an empty string for an index past its end, so a row with fewer
        // labels than cells paints blank pills.
        const auto& label = row.labels[i];
        if (on)
        {
            g.setFont (fonts.semiBold (12.5f));
            g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)));
            g.drawText (label, f.translated (0.0f, unit), juce::Justification::centred, true);
            // Takes the same two colours as the gradient above; change both places together or the
            // text is chosen for another background.
            g.setColour (readableOn (scaleColourChannels (accent, 1.0f / 1.1f), scaleColourChannels (accent, 1.0f / 1.4f),
                                     juce::Colours::white));
        }
        else
        {
            g.setFont (fonts.medium (12.5f));
            g.setColour (ring ? accent.withMultipliedAlpha (0.85f) : juce::Colour (0xFF94A3B8));
        }
        g.drawText (label, f, juce::Justification::centred, true);
        // Drawn after this cell's fill, which would otherwise cover the line on its left edge.
        if (i > 0)
        {
            g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x80)));
            g.fillRect (f.getX(), f.getY(), unit, f.getHeight());
        }
    }
}

void drawTimingKnob (juce::Graphics& g, juce::Rectangle<float> f, float pos, float zero, float unit)
{
    const auto accent = getTheme().getAccentColour();
    const auto c = f.getCentre();
    // Glow strength, 0 at the zero point and 1 at full distance above it. With zero 0.5, position
    // 0.75 gives 0.25 / 0.5 = 0.5. The 0.05 floor avoids dividing by zero when the zero point is
    // at 1.
    const float k = juce::jlimit (0.0f, 1.0f, std::abs (pos - zero) / std::max (1.0f - zero, 0.05f));

    g.setColour (accent.withAlpha (0.03f + 0.09f * k));
    g.fillEllipse (f.expanded (4.0f * unit));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF1A2234), c.x, f.getY(), juce::Colour (0xFF070B14), c.x,
                                             f.getBottom(), false));
    g.fillEllipse (f.reduced (6.0f * unit));
    g.setColour (juce::Colour (0xFF334155));
    g.drawEllipse (f.reduced (6.0f * unit), unit);

    // Half the width less 4 units puts the 4-unit stroke between 2 and 6 units from the edge, so
    // it meets the body drawn 6 units in. Only the width is used, so f should be square.
    const float radius = f.getWidth() / 2.0f - 4.0f * unit;
    const float start = juce::degreesToRadians (216.0f), span = juce::degreesToRadians (288.0f);
    // Angles run clockwise from 12 o'clock: 0 is at 216 degrees, 0.5 at 360 (straight up) and 1 at
    // 504, that is 144. The 72 degrees left open are at the bottom.
    const auto angleOf = [&] (float v) { return start + span * juce::jlimit (0.0f, 1.0f, v); };
    const juce::PathStrokeType stroke (4.0f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (c.x, c.y, radius, radius, 0.0f, start, start + span, true);
    g.setColour (juce::Colour (0xFF1E293B));
    g.strokePath (track, stroke);
    const float a0 = angleOf (zero), a1 = angleOf (pos);
    g.setColour (accent);
    // Skips the arc at the zero point, where the rounded caps would still paint a blob. The dot
    // below is drawn either way.
    if (std::abs (a1 - a0) > 0.01f)
    {
        juce::Path arc;
        // The position may lie below the zero point, so the ends are sorted to keep the arc
        // running clockwise between them.
        arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, std::min (a0, a1), std::max (a0, a1), true);
        g.strokePath (arc, stroke);
    }
    const float dot = 3.0f * unit;
    // Sine for x and minus cosine for y match the arc's clockwise-from-top angles.
    g.fillEllipse (c.x + radius * std::sin (a1) - dot, c.y - radius * std::cos (a1) - dot, 2.0f * dot, 2.0f * dot);
}

bool handleTimingPanelKey (const juce::KeyPress& key, const std::function<void()>& onEscape,
                           const std::function<void()>& onReturn)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    // Points at the caller's function instead of copying it, and stays null for other keys, which
    // are then left for others to handle.
    const std::function<void()>* action = nullptr;
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
        action = &onEscape;
    else if (key.getKeyCode() == juce::KeyPress::returnKey)
        action = &onReturn;
    if (action == nullptr)
        return false;
    // An unset action still consumes the key. After the call nothing may read action or the
    // callbacks, as they can belong to the deleted panel.
    if (*action)
        (*action)();  // may delete the panel
    return true;
}

TimingPanelTips::TimingPanelTips (juce::Component& panel)
    : window (&panel, 450)
{
    window.setLookAndFeel (&look);
}

TimingPanelTips::~TimingPanelTips()
{
    // Runs before the members are destroyed, so the window lets go of the look while both still
    // exist.
    window.setLookAndFeel (nullptr);
}

void drawTimingButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary, bool enabled,
                       bool hovered, const TimingPanelFonts& fonts)
{
    if (r.isEmpty())
        return;
    const auto accent = getTheme().getAccentColour();
    const auto f = r.reduced (0.5f);
    // Disabled comes first and so overrides both primary and hovered.
    if (! enabled)
    {
        g.setColour (juce::Colour (0xE0080C14));
        g.fillRoundedRectangle (f, 2.5f);
        g.setColour (juce::Colour (0xFF252530));
        g.drawRoundedRectangle (f, 2.5f, 0.8f);
        g.setFont (fonts.medium (12.5f));
        g.setColour (juce::Colour (0xFF3A4152));
        g.drawText (text, r, juce::Justification::centred, true);
        return;
    }
    if (primary)
    {
        // Hovering brightens the fill: the divisors go from 1.1 and 1.4 at rest to 1.0 and 1.3, so
        // the top edge becomes the plain accent.
        const float u = hovered ? 0.0f : 0.1f;
        g.setGradientFill (juce::ColourGradient (scaleColourChannels (accent, 1.0f / (1.0f + u)), 0.0f, f.getY(),
                                                 scaleColourChannels (accent, 1.0f / (1.3f + u)), 0.0f, f.getBottom(), false));
        g.fillRoundedRectangle (f, 2.5f);
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (46)));
        g.fillRect (f.getX() + 2.5f, f.getY(), f.getWidth() - 5.0f, 1.2f);
        g.setColour (scaleColourChannels (accent, 0.6666667f));
        g.drawRoundedRectangle (f, 2.5f, 0.8f);
        g.setFont (fonts.semiBold (12.5f));
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (89)));
        // The dark copy one pixel lower must go down before the label, which then covers it.
        g.drawText (text, r.translated (0.0f, 1.0f), juce::Justification::centred, true);
        g.setColour (readableOn (scaleColourChannels (accent, 1.0f / (1.0f + u)), scaleColourChannels (accent, 1.0f / (1.3f + u)),
                                 juce::Colours::white));
        g.drawText (text, r, juce::Justification::centred, true);
        return;
    }
    g.setGradientFill (juce::ColourGradient (juce::Colour (hovered ? 0xE00C1220 : 0xE0080C14), 0.0f, f.getY(),
                                             juce::Colour (hovered ? 0xF0060C18 : 0xF0040810), 0.0f, f.getBottom(), false));
    g.fillRoundedRectangle (f, 2.5f);
    g.setColour (juce::Colour (0xFF475569));
    g.drawRoundedRectangle (f, 2.5f, 0.8f);
    g.setFont (fonts.medium (12.5f));
    g.setColour (hovered ? accent : juce::Colour (0xFF94A3B8));
    g.drawText (text, r, juce::Justification::centred, true);
}

} // namespace tq
