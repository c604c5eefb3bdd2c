// The Quick Start help panel over the lower right of the roll: title, header buttons, seven
// tabs of hints and a footer with the startup switch, Dark/Light, the UI scale and the
// renderer options. Its presses are in RollHelpStripPresses.cpp.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/RollColours.h"
#include "pianoroll/design/RollColourPicker.h"
#include "pianoroll/lanes/RollExpressionPanelState.h"
#include "pianoroll/modals/kit/RollModalKit.h"
#include "pianoroll/modals/settings/RollHelpStripPlacement.h"
#include "pianoroll/modals/settings/RollQuickStartHints.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace tq
{

namespace
{

// A tab-bar segment: first has a rounded top-left (radius 3) and a 5 px chamfer bottom-left,
// last a 5 px chamfer top-right and a rounded bottom-right; others plain.
juce::Path helpSegment (juce::Rectangle<float> r, bool first, bool last)
{
    const float x = r.getX(), y = r.getY(), R = r.getRight(), B = r.getBottom();
    juce::Path p;
    if (first)
    {
        p.startNewSubPath (x + 3.0f, y);
        p.lineTo (R, y);
        p.lineTo (R, B);
        p.lineTo (x + 5.0f, B);
        p.lineTo (x, B - 5.0f);
        p.lineTo (x, y + 3.0f);
        p.quadraticTo (x, y, x + 3.0f, y);
    }
    else if (last)
    {
        p.startNewSubPath (x, y);
        p.lineTo (R - 5.0f, y);
        p.lineTo (R, y + 5.0f);
        p.lineTo (R, B - 3.0f);
        p.quadraticTo (R, B, R - 3.0f, B);
        p.lineTo (x, B);
    }
    else
    {
        p.addRectangle (r);
        return p;
    }
    p.closeSubPath();
    return p;
}

// The label of a lit segment: white, unless the accent's fill is too light for it.
juce::Colour litSegmentText (juce::Colour accent)
{
    return readableOn (modalScaled (accent, 0.909f), modalScaled (accent, 0.714f), juce::Colours::white);
}

void drawHelpSegment (juce::Graphics& g, juce::Rectangle<float> r, bool active, bool first, bool last, juce::Colour accent,
                      bool highlightLine)
{
    const auto path = helpSegment (r, first, last);
    if (active)
    {
        g.setGradientFill (juce::ColourGradient (modalScaled (accent, 0.909f), 0.0f, r.getY(), modalScaled (accent, 0.714f), 0.0f,
                                                 r.getBottom(), false));
        g.fillPath (path);
        if (highlightLine)
        {
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            const float from = r.getX() + (first ? 3.0f : 0.0f), to = r.getRight() - (last ? 5.0f : 0.0f);
            g.fillRect (from, r.getY(), to - from, 1.2f);
        }
        g.setColour (modalScaled (accent, 0.667f));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xE0080C14), 0.0f, r.getY(), juce::Colour (0xF0040810), 0.0f,
                                                 r.getBottom(), false));
        g.fillPath (path);
        if (highlightLine)
        {
            g.setColour (juce::Colour (0x15FFFFFF));
            g.fillRect (r.getX(), r.getY(), r.getWidth(), 1.0f);
        }
        g.setColour (juce::Colour (0xFF475569));
    }
    g.strokePath (path, juce::PathStrokeType (0.8f));
}

void divider (juce::Graphics& g, float x, juce::Rectangle<float> bar)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (x - 0.5f, bar.getY() + 2.0f, 1.0f, bar.getHeight() - 4.0f);
}

void checkbox (juce::Graphics& g, juce::Rectangle<float> box, bool on, juce::Colour accent, const juce::Font& tickFont)
{
    g.setColour (on ? accent : juce::Colour (0xFF475569));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (box, 3.0f, 0.8f);
    if (on)
    {
        g.setColour (juce::Colours::white);
        g.setFont (tickFont);
        g.drawText (juce::String::charToString (0x2713), box.toNearestInt(), juce::Justification::centred, false);
    }
}

} // namespace

namespace
{

using Panels = std::vector<juce::Rectangle<float>>;

bool meetsAny (const Panels& panels, juce::Rectangle<float> r)
{
    return std::any_of (panels.begin(), panels.end(), [r] (const auto& p) { return p.intersects (r); });
}

// The rightmost room in the rows [top, top + height) from `left` to `right` that no panel meets,
// `gap` apart from them, at least `narrowest` and at most `widest` wide.
std::optional<juce::Rectangle<float>> rightmostRoom (const Panels& panels, float left, float right, float top, float height,
                                                     float narrowest, float widest, float gap)
{
    Panels band;
    for (const auto& p : panels)
        if (p.intersects (juce::Rectangle<float> (left, top, right - left, height)))
            band.push_back (p);
    std::vector<float> edges { right };
    for (const auto& p : band)
        edges.push_back (p.getX() - gap);
    std::sort (edges.begin(), edges.end(), std::greater<>());
    for (const float edge : edges)
    {
        if (edge > right || edge - left < narrowest)
            continue;
        float from = left;
        bool inside = false;
        for (const auto& p : band)
            if (p.getX() < edge)
            {
                inside = inside || p.getRight() + gap > edge;
                from = std::max (from, p.getRight() + gap);
            }
        const float w = std::min (widest, edge - from);
        if (! inside && w >= narrowest)
            return juce::Rectangle<float> (edge - w, top, w, height);
    }
    return std::nullopt;
}

} // namespace

std::vector<juce::Rectangle<float>> quickStartStripPanels (const PianoRollEditor& roll, bool withOwners)
{
    Panels panels { withOwners ? getHelpStripOwnerPanel (roll) : juce::Rectangle<float>(), roll.scanPanelRect, roll.stampPaletteRect,
                    roll.playbackCursor.brushPanelRect, roll.overlayPicture.panelRect };
    if (roll.linkPanelOpen && roll.isPluginBuild())
        panels.push_back (roll.linkPanelRect);
    if (roll.colourPickerOpen && roll.colourPickerFeature != nullptr)
        panels.push_back (roll.colourPickerFeature->hits.panel);
    panels.erase (std::remove_if (panels.begin(), panels.end(), [] (const auto& p) { return p.isEmpty(); }), panels.end());
    return panels;
}

juce::Rectangle<float> quickStartStripBeside (juce::Rectangle<float> strip, const Panels& panels, const QuickStartRoom& room, float s)
{
    if (! meetsAny (panels, strip))
        return strip;
    const auto besideFrom = [&] (float left, float bottom)
    {
        const float top = bottom - strip.getHeight();
        if (top < room.highestTop)
            return std::optional<juce::Rectangle<float>>();
        return rightmostRoom (panels, left, strip.getRight(), top, strip.getHeight(), room.narrowest, strip.getWidth(), 8.0f * s);
    };
    if (const auto beside = besideFrom (room.leftmost, strip.getBottom()))
        return *beside;
    if (room.liftedBottom < strip.getBottom())
        if (const auto lifted = besideFrom (room.liftedLeftmost, room.liftedBottom))
            return *lifted;
    return strip;
}

std::optional<juce::Rectangle<float>> quickStartStripWindow (juce::Rectangle<float> strip, const Panels& panels,
                                                             const QuickStartRoom& room, float s)
{
    if (! meetsAny (panels, strip))
        return std::nullopt;
    const bool lift = room.liftedBottom < strip.getBottom() && room.liftedBottom - strip.getHeight() >= room.highestTop;
    const float left = lift ? room.liftedLeftmost : room.leftmost;
    const float bottom = lift ? room.liftedBottom : strip.getBottom();
    return rightmostRoom (panels, left, strip.getRight(), bottom - strip.getHeight(), strip.getHeight(), 160.0f * s, strip.getWidth(),
                          8.0f * s);
}

float quickStartStripNarrowest (float s)
{
    // The footer's startup switch and its label, then the scale buttons and Dark/Light; the tabs.
    return std::max (16.0f * s + 14.0f * s + 5.0f + 104.0f * s + 8.0f * s + 334.0f * s, 434.0f * s + 32.0f * s);
}

void setHelpStripOwnerPanel (PianoRollEditor& roll, juce::Rectangle<float> area)
{
    auto& placed = roll.bandPress.helpStrip.ownerPanel;
    if (placed == area)
        return;
    placed = area;
    if (roll.helpStripOpen)
        roll.repaint();
}

juce::Rectangle<float> getHelpStripOwnerPanel (const PianoRollEditor& roll) { return roll.bandPress.helpStrip.ownerPanel; }

void PianoRollEditor::drawHelpStrip (juce::Graphics& g)
{
    auto& h = bandPress.helpStrip;
    const auto& settings = AppSettings::getInstance();
    const float s = uiScale();
    const auto accent = getTheme().getAccentColour();
    const int tab = juce::jlimit (0, 6, RollHelpStripState::currentTab());
    const auto hints = quickStartHints (tab, settings.getRegistry(), settings.rightClickMode);

    float W = std::min (static_cast<float> (getWidth()) - 40.0f, 560.0f * s);
    // As tall as the tab with the most hints, whichever is shown: a tab switch moves neither the
    // close button nor the footer from under the pointer.
    size_t most = 0;
    for (int t = 0; t < 7; ++t)
        most = std::max (most, static_cast<size_t> (quickStartHints (t, settings.getRegistry(), settings.rightClickMode).size()));
    const int rows = static_cast<int> ((std::max (most, static_cast<size_t> (hints.size())) + 1) / 2);
    const float e = h.rendererOptionsOpen ? 30.0f * s : 0.0f;
    const float H = 30.0f * s + 45.0f * s + 8.0f * s + static_cast<float> (rows) * 30.0f * s + 8.0f * s + 38.0f * s + e;
    const auto button = canvas.helpButtonRect;
    // Beside the panels it stays clear of the EXPRESSION tab when it reaches down to it, or
    // lifts above the tab to find the room.
    QuickStartRoom room;
    room.leftmost = room.liftedLeftmost = static_cast<float> (keyboardWidth);
    room.liftedBottom = button.getBottom();
    room.highestTop = getRollContentArea().getY() + 8.0f * s;
    room.narrowest = quickStartStripNarrowest (s);
    if (button.getBottom() > getRollContentArea().getBottom())
    {
        room.leftmost = std::max (room.leftmost, expressionLabelTabWidth (s) + 8.0f * s);
        room.liftedBottom = getRollContentArea().getBottom() - 8.0f * s;
    }
    // Left of the curve tools when they cannot keep above it, 20 pixels in from the roll's left.
    const float right = quickStartStripRight (*this, button.getRight(), button.getBottom() - H);
    W = std::min (W, right - 20.0f);
    const juce::Rectangle<float> atItsPlace (right - W, button.getBottom() - H, W, H);
    auto panels = quickStartStripPanels (*this, true);
    auto panel = quickStartStripBeside (atItsPlace, panels, room, s);
    auto window = quickStartStripWindow (panel, panels, room, s);
    // No room clear of them all: the owner's panel, drawn over the strip and keeping its own
    // presses, is let lie over it; the roll's own panels stay clear.
    if (! window && meetsAny (panels, panel))
    {
        panels = quickStartStripPanels (*this, false);
        panel = quickStartStripBeside (atItsPlace, panels, room, s);
        window = quickStartStripWindow (panel, panels, room, s);
    }
    // No place beside the panels: the strip shows through the room left of them, scrolled.
    auto shown = panel;
    h.maxScrollX = 0.0f;
    if (window)
    {
        shown = *window;
        h.maxScrollX = panel.getWidth() - shown.getWidth();
        panel = shown.withWidth (panel.getWidth()).translated (-juce::jlimit (0.0f, h.maxScrollX, h.scrollX), 0.0f);
    }
    h.scrollX = shown.getX() - panel.getX();
    const float x = panel.getX(), y = panel.getY();
    W = panel.getWidth();
    quickBar.helpStripTop = y;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220), 0.0f, y, juce::Colour (0xF2060A12), 0.0f, y + H, false));
    g.fillRoundedRectangle (shown, 6.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (shown.reduced (0.5f), 6.0f, 1.0f);
    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (shown.getSmallestIntegerContainer());

    // title: "Quick Start " + "// " + "Help"
    {
        const auto font = makeJuraSemiBoldFont (20.0f);
        g.setFont (font);
        float tx = x + 16.0f * s;
        const float limit = x + W - 44.0f * s;
        const std::pair<const char*, juce::Colour> pieces[] = { { "Quick Start ", juce::Colours::white }, { "// ", accent },
                                                                { "Help", juce::Colours::white } };
        for (const auto& [text, colour] : pieces)
        {
            const float width = std::min (font.getStringWidthFloat (text) + 2.0f, std::max (0.0f, limit - tx));
            g.setColour (colour);
            g.drawText (text, juce::Rectangle<float> (tx, y + 8.0f * s, width, 26.0f * s).toNearestInt(),
                        juce::Justification::centredLeft, true);
            tx += font.getStringWidthFloat (text);
        }
    }

    // close and the header buttons
    h.closeRect = { x + W - 38.0f * s, y + 8.0f * s, 24.0f * s, 24.0f * s };
    g.setColour (juce::Colour (0xFF64748B));
    g.setFont (makeJuraSemiBoldFont (15.0f));
    g.drawText (juce::String::charToString (0x2715), h.closeRect.toNearestInt(), juce::Justification::centred, false);
    const auto headerFont = makeSairaSemiBoldFont (9.0f);
    const float bw1 = headerFont.getStringWidthFloat ("ALL SHORTCUTS") + 18.0f * s;
    h.shortcutsRect = { h.closeRect.getX() - 8.0f * s - bw1, h.closeRect.getY() + 2.0f * s, bw1, 20.0f * s };
    const float bw2 = headerFont.getStringWidthFloat ("ASK THE DOCS") + 18.0f * s;
    h.docsRect = { h.shortcutsRect.getX() - 6.0f * s - bw2, h.shortcutsRect.getY(), bw2, 20.0f * s };
    const auto headerButton = [&] (juce::Rectangle<float> r, const char* label, bool hovered)
    {
        g.setColour (hovered ? accent.withAlpha (static_cast<juce::uint8> (0x29)) : juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x0A)));
        g.fillRoundedRectangle (r, 4.0f * s);
        g.setColour (hovered ? accent.withAlpha (static_cast<juce::uint8> (0xCC)) : juce::Colour (0xFF334155));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f * s, 1.0f);
        g.setFont (headerFont);
        g.setColour (hovered ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        g.drawText (label, r.toNearestInt(), juce::Justification::centred, false);
    };
    headerButton (h.shortcutsRect, "ALL SHORTCUTS", hover.hoveredHelpButton == 2);
    headerButton (h.docsRect, "ASK THE DOCS", hover.hoveredHelpButton == 1);

    // tabs
    const float x0 = x + (W - 434.0f * s) / 2.0f, tabTop = y + 45.0f * s;
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (x0 + 0.5f, y + 47.0f * s, 434.0f * s - 1.0f, 26.0f * s, 4.0f);
    h.tabRects.clear();
    const auto tabFont = makeSairaSemiBoldFont (13.0f);
    for (int j = 0; j < 7; ++j)
    {
        const juce::Rectangle<float> r (x0 + static_cast<float> (j) * 62.0f * s, tabTop, 62.0f * s, 26.0f * s);
        h.tabRects.push_back (r);
        drawHelpSegment (g, r, j == tab, j == 0, j == 6, accent, true);
        if (j > 0)
            divider (g, r.getX(), r);
        g.setFont (tabFont);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawText (kQuickStartTabs[static_cast<size_t> (j)], r.translated (0.0f, 1.0f).toNearestInt(), juce::Justification::centred, false);
        g.setColour (j == tab ? litSegmentText (accent) : juce::Colour (0xFF94A3B8));
        g.drawText (kQuickStartTabs[static_cast<size_t> (j)], r.toNearestInt(), juce::Justification::centred, false);
    }

    // hints
    const float c = (W - 48.0f * s) / 2.0f;
    g.setFont (makeJuraMediumFont (15.0f));
    for (int i = 0; i < hints.size(); ++i)
    {
        const float cx = x + 24.0f * s + static_cast<float> (i % 2) * c;
        const float ry = y + 83.0f * s + static_cast<float> (i / 2) * 30.0f * s;
        g.setColour (accent.withAlpha (0.65f));
        g.fillEllipse (cx, ry + 15.0f * s - 3.5f, 7.0f, 7.0f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        // The last hint of an odd count has the row to itself: its text may run on into the empty cell.
        const bool alone = i % 2 == 0 && i + 1 == hints.size();
        const float width = (alone ? 2.0f * c : c) - 18.0f * s;
        g.drawText (hints[i], juce::Rectangle<float> (cx + 14.0f * s, ry, width, 30.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, true);
    }

    // footer
    const float f = y + H - 38.0f * s - e;
    g.setColour (juce::Colour (0xFF334155).withAlpha (0.5f));
    g.fillRect (x + 16.0f * s, f, W - 32.0f * s, 1.0f);
    const juce::Rectangle<float> box (x + 16.0f * s, f + (38.0f * s - 14.0f * s) / 2.0f, 14.0f * s, 14.0f * s);
    checkbox (g, box, settings.showQuickStartOnOpen, accent, makeSairaSemiBoldFont (11.0f));
    g.setColour (juce::Colour (0xFFCBD5E1));
    g.setFont (makeJuraMediumFont (11.0f));
    g.drawText ("Show on Startup", juce::Rectangle<float> (box.getRight() + 5.0f, box.getY(), 104.0f * s, box.getHeight()).toNearestInt(),
                juce::Justification::centredLeft, false);
    h.showOnStartupRect = { box.getX(), box.getY() - 2.0f, 120.0f * s, 14.0f * s + 4.0f };

    // Dark / Light
    const bool dark = perceivedBrightness (getTheme().getBackgroundColour()) < 0.5f;
    const juce::Rectangle<float> pair (x + W - 16.0f * s - 104.0f * s, f + (38.0f * s - 26.0f * s) / 2.0f, 104.0f * s, 26.0f * s);
    h.themeRect = pair;
    const auto pairFont = makeSairaSemiBoldFont (11.0f);
    for (int i = 0; i < 2; ++i)
    {
        const auto r = pair.withWidth (52.0f * s).translated (static_cast<float> (i) * 52.0f * s, 0.0f);
        const bool active = (i == 0) == dark;
        drawHelpSegment (g, r, active, i == 0, i == 1, accent, false);
        g.setFont (pairFont);
        g.setColour (active ? litSegmentText (accent) : juce::Colour (0xFF94A3B8));
        g.drawText (i == 0 ? "Dark" : "Light", r.toNearestInt(), juce::Justification::centred, false);
    }
    divider (g, pair.getX() + 52.0f * s, pair);

    // UI scale
    const float scaleRight = pair.getX() - 10.0f * s, scaleLeft = scaleRight - 6.0f * 34.0f * s;
    // The row marks the scale chosen; a window or screen too small for it shows a smaller one
    // and says so in the notice.
    const int chosen = settings.getChosenUiScalePercent();
    const juce::Font scaleFont (getSairaSemiBoldTypeface());
    const auto labelFont = scaleFont.withHeight (12.54f * s);
    for (size_t i = 0; i < kHelpStripScales.size(); ++i)
    {
        const juce::Rectangle<float> r (scaleLeft + static_cast<float> (i) * 34.0f * s, pair.getY(), 34.0f * s, 26.0f * s);
        h.scaleRects[i] = r;
        const bool on = kHelpStripScales[i] == chosen;
        drawHelpSegment (g, r, on, i == 0, i + 1 == kHelpStripScales.size(), accent, false);
        if (i + 1 < kHelpStripScales.size())
            divider (g, r.getRight(), r);
        g.setFont (labelFont);
        g.setColour (on ? litSegmentText (accent) : juce::Colour (0xFF94A3B8));
        g.drawText (juce::String (kHelpStripScales[i]) + "%", r.toNearestInt(), juce::Justification::centred, false);
    }

    // "Laggy or glitchy?" and the renderer row
    h.laggyRect = {};
    h.rendererRect = {};
    const float laggyLeft = x + 138.0f * s, laggyRight = scaleLeft - 8.0f * s;
    if (laggyRight - laggyLeft > 76.0f * s)
    {
        h.laggyRect = { laggyLeft, f, laggyRight - laggyLeft, 38.0f * s };
        g.setFont (makeJuraMediumFont (11.0f));
        g.setColour (h.rendererOptionsOpen ? accent : juce::Colour (124, 139, 161));
        g.drawText ("Laggy or glitchy?", h.laggyRect.toNearestInt(), juce::Justification::centred, false);
    }
    if (h.rendererOptionsOpen)
    {
        const float rowTop = f + 38.0f * s;
        g.setColour (juce::Colour (0xFF334155).withAlpha (0.5f));
        g.fillRect (x + 16.0f * s, rowTop, W - 32.0f * s, 1.0f);
        const juce::Rectangle<float> rbox (x + 16.0f * s, rowTop + (30.0f * s - 14.0f * s) / 2.0f, 14.0f * s, 14.0f * s);
        checkbox (g, rbox, settings.useSoftwareRenderer, accent, makeJuraSemiBoldFont (11.0f));
        g.setColour (juce::Colour (0xFFCBD5E1));
        g.setFont (makeJuraMediumFont (11.0f));
        g.drawText ("Compatibility renderer - slower, fixes rare display glitches",
                    juce::Rectangle<float> (rbox.getRight() + 6.0f * s, rowTop, W - 32.0f * s - 20.0f * s, 30.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, true);
        h.rendererRect = { rbox.getX(), rowTop, W - 32.0f * s, 30.0f * s };
    }

    if (h.maxScrollX > 0.0f)
    {
        // Only what is shown answers; a bar under it tells how far it is scrolled.
        for (auto* r : { &h.docsRect, &h.shortcutsRect, &h.closeRect, &h.showOnStartupRect, &h.themeRect, &h.rendererRect, &h.laggyRect })
            *r = r->getIntersection (shown);
        for (auto& r : h.tabRects)
            r = r.getIntersection (shown);
        for (auto& r : h.scaleRects)
            r = r.getIntersection (shown);
        const float track = shown.getWidth() - 32.0f * s, thumb = track * shown.getWidth() / W;
        g.setColour (juce::Colour (0xFF334155));
        g.fillRoundedRectangle (shown.getX() + 16.0f * s, shown.getBottom() - 5.0f * s, track, 3.0f * s, 1.5f * s);
        g.setColour (accent.withAlpha (0.8f));
        g.fillRoundedRectangle (shown.getX() + 16.0f * s + (track - thumb) * h.scrollX / h.maxScrollX, shown.getBottom() - 5.0f * s, thumb,
                                3.0f * s, 1.5f * s);
    }
    helpStripRect = shown;
    auto& regions = hover.regions;
    regions.helpOverlay = shown;
    regions.helpHeaderButtons = { h.docsRect, h.shortcutsRect };
}

} // namespace tq
