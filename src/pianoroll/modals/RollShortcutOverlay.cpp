// The keyboard cheat sheet over the whole roll and its key-binding editor, drawn by paint
// while the sheet is open; the rectangles the mouse handlers test are stored here.

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/ToolRegistry.h"
#include "app/UiStyle.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>

namespace tq
{
namespace
{

// The gradient runs between the top and bottom of r, not of the path, so callers pass the
// rectangle the path was made from. The final false makes it linear rather than radial.
void fillVertical (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillPath (path);
}

// Returned as a path so that a caller can fill and outline exactly the same shape.
juce::Path rounded (juce::Rectangle<float> r, float radius)
{
    juce::Path p;
    p.addRoundedRectangle (r, radius);
    return p;
}

// Leaves its colour and font set on g, so whatever is drawn next has to choose its own. The final
// true shortens text that is too wide with an ellipsis.
void text (juce::Graphics& g, const juce::String& t, juce::Rectangle<float> r, juce::Colour c, const juce::Font& f,
           juce::Justification j)
{
    g.setColour (c);
    g.setFont (f);
    g.drawText (t, r, j, true);
}

// A cut-corner button: gradient, outline, centred label.
void drawCutButton (juce::Graphics& g, juce::Rectangle<float> r, float s, float radius, float chamfer, juce::Colour top,
                    juce::Colour bottom, juce::Colour stroke, juce::Colour label, const juce::String& caption,
                    const juce::Font& font)
{
    // The radius and chamfer arrive already scaled; s is used here only for the outline's width.
    // The order matters: fill, outline, then caption on top.
    const auto path = makeChamferedPanelPath (r, radius, chamfer);
    fillVertical (g, path, r, top, bottom);
    g.setColour (stroke);
    g.strokePath (path, juce::PathStrokeType (0.8f * s));
    text (g, caption, r, label, font, juce::Justification::centred);
}

} // namespace

// Builds an editor on each call over the sheet's state and the shared tool registry. Saving is
// passed in as a function that captures nothing, so it does not depend on the roll staying alive.
RollKeyBindingEditor PianoRollEditor::keyBindingEditor()
{
    return RollKeyBindingEditor (shortcutSheet, getToolRegistry(), [] { AppSettings::getInstance().saveSettings(); });
}

// Draws one of two pages: the searchable sheet, which returns early, or the key-binding editor
// below it. Each page stores the rectangles of its own buttons and empties the other's, so a press
// cannot hit a button that is not on screen.
void PianoRollEditor::drawShortcutOverlay (juce::Graphics& g)
{
    auto& sheet = shortcutSheet;
    const auto& registry = getToolRegistry();
    const float s = uiScale();
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const auto accent = getTheme().getAccentColour();

    g.fillAll (juce::Colour (0xcc000000));
    // The card shrinks with a small roll and keeps 20 pixels free on each side, whatever the
    // scale. At scale 1 a roll 700 wide gives a card of 660 instead of 780.
    const float w = std::min (780.0f * s, W - 40.0f), h = std::min (720.0f * s, H - 40.0f);
    const float x = (W - w) / 2.0f, y = (H - h) / 2.0f;
    const juce::Rectangle<float> card (x, y, w, h);
    // The shadow is the card's own shape moved down by 3 units. It must be painted before the
    // card, which then covers all but the lower edge.
    g.setColour (juce::Colour (0x55000000));
    g.fillRoundedRectangle (card.translated (0.0f, 3.0f * s), 8.0f * s);
    fillVertical (g, rounded (card, 8.0f * s), card, juce::Colour (0xf4141c2c), juce::Colour (0xf40b111c));
    g.setColour (juce::Colour (0x2affffff));
    // A stroke is centred on its line, so moving it inwards by half its width keeps the whole
    // outline inside the card.
    g.drawRoundedRectangle (card.reduced (s / 2.0f), 8.0f * s, s);
    g.setColour (juce::Colour (0x12ffffff));
    // The highlight starts 8 units in and stops 8 units short, the corner radius, so it does not
    // run past the rounded corners.
    g.fillRect (juce::Rectangle<float> (x + 8.0f * s, y + 1.0f, w - 16.0f * s, s));
    // The shared left edge and width of the content, with a margin of 20 units on both sides.
    const float L = x + 20.0f * s, contentW = w - 40.0f * s;

    if (! sheet.keyEditorOpen)
    {
        // These two buttons belong to the key editor; an empty rectangle contains no point, so
        // they cannot be pressed from this page.
        sheet.resetDefaultsRect = sheet.doneRect = {};
        text (g, "TONQUILL SHORTCUTS", { L, y + 16.0f * s, contentW, 20.0f * s }, juce::Colours::white,
              makeJuraSemiBoldFont (15.0f), juce::Justification::centredLeft);
        text (g, "? closes  |  type to search", { x + w - 220.0f * s, y + 16.0f * s, 200.0f * s, 20.0f * s },
              juce::Colour (0xff64748b), makeSairaRegularFont (10.0f), juce::Justification::centredRight);

        const juce::Rectangle<float> search (L, y + 44.0f * s, contentW, 26.0f * s);
        g.setColour (juce::Colour (0xff080c14));
        g.fillRoundedRectangle (search, 6.0f * s);
        // The outline takes the accent colour while a search is filtering the list.
        g.setColour (sheet.searchText.isEmpty() ? juce::Colour (0x22ffffff) : accent.withAlpha (0.6f));
        g.drawRoundedRectangle (search, 6.0f * s, s);
        g.setColour (juce::Colour (0xff64748b));
        // The circle and the short slanted line form the magnifier; the text starts 22 units in to
        // stay clear of them.
        g.drawEllipse (L + 6.0f * s, y + 52.0f * s, 7.0f * s, 7.0f * s, 1.2f * s);
        g.drawLine (L + 12.0f * s, y + 58.5f * s, L + 15.5f * s, y + 62.0f * s, 1.4f * s);
        const juce::Rectangle<float> searchText (L + 22.0f * s, y + 44.0f * s, w - 64.0f * s, 26.0f * s);
        if (sheet.searchText.isEmpty())
            text (g, "Search shortcuts...", searchText, juce::Colour (0xff64748b), makeSairaRegularFont (12.0f),
                  juce::Justification::centredLeft);
        else
        {
            if (sheet.searchTextSelected)
            {
                const auto font = makeSairaRegularFont (12.0f);
                // The highlight is as wide as the text plus a little, but never wider than the
                // field.
                const float textW = std::min (searchText.getWidth(), font.getStringWidthFloat (sheet.searchText) + 2.0f * s);
                g.setColour (accent.withAlpha (0.45f));
                // The width is set first, which keeps the left edge on the text. Only then is the
                // height reduced around the centre; resizing the full field in one step would
                // centre the highlight in it.
                g.fillRect (searchText.withWidth (textW).withSizeKeepingCentre (textW, 16.0f * s));
            }
            text (g, sheet.searchText, searchText, juce::Colours::white, makeSairaRegularFont (12.0f),
                  juce::Justification::centredLeft);
        }

        // Eight tabs have seven gaps of 4 units, so 40 + 28 = 68 units come off the card's width.
        // At 780 that gives 712 / 8 = 89 a tab, and the last one ends at 7 * 93 + 89 = 740, the
        // content's right edge.
        const float tabW = (w - 68.0f * s) / 8.0f;
        for (int i = 0; i < 8; ++i)
        {
            const juce::Rectangle<float> tab (L + static_cast<float> (i) * (tabW + 4.0f * s), y + 78.0f * s, tabW, 20.0f * s);
            // The loop index is the category number itself, so the order of the labels has to
            // match the values stored in sheet.category.
            const bool selected = i == sheet.category;
            const auto path = rounded (tab, 4.0f * s);
            fillVertical (g, path, tab, selected ? accent.darker (0.1f) : juce::Colour (0xe0101625),
                          selected ? accent.darker (0.45f) : juce::Colour (0xf0080c14));
            g.setColour (selected ? accent.darker (0.55f) : juce::Colour (0xff3b475a));
            g.strokePath (path, juce::PathStrokeType (0.8f * s));
            text (g, shortcutCategoryLabels()[i], tab,
                  selected ? readableOn (accent.darker (0.1f), accent.darker (0.45f), juce::Colours::white) : juce::Colour (0xff9fb0c6),
                  makeJuraSemiBoldFont (9.0f), juce::Justification::centred);
        }

        // One filtered list serves the rows, the count in the footer and the scroll length, so the
        // three agree. It is built again at every paint and therefore follows the search text and
        // any changed key.
        const auto rows = filterShortcutRows (buildShortcutRows (registry), sheet.category, sheet.searchText);
        sheet.keptRowCount = static_cast<int> (rows.size());
        const auto keyFont = makeJuraSemiBoldFont (11.0f);
        float widest = 0.0f;
        for (const auto& row : rows)
            widest = std::max (widest, keyFont.getStringWidthFloat (row.key));
        // The key column grows with the widest key in the list, from at least 200 units up to half
        // the card. At scale 1 and width 780, a widest key of 240 gives 268; the action text then
        // starts 286 past L and has 454 left.
        const float kw = std::min (std::max (200.0f * s, widest + 28.0f * s), w / 2.0f);
        const float ax = L + 10.0f * s + kw + 8.0f * s;
        // The floor of 40 pixels keeps the width positive on a very narrow card.
        const float actionW = std::max (40.0f, L + w - 40.0f * s - ax);

        // The header uses the same column positions as the rows but is drawn outside the clipped
        // block, so it stays put while they scroll.
        const juce::Rectangle<float> header (L, y + 106.0f * s, contentW, 20.0f * s);
        g.setColour (juce::Colour (0xff0b111c));
        g.fillRoundedRectangle (header, 4.0f * s);
        g.setColour (juce::Colour (0x22ffffff));
        g.drawRoundedRectangle (header, 4.0f * s, 0.8f * s);
        text (g, "SHORTCUT", { L + 10.0f * s, header.getY(), kw, header.getHeight() }, juce::Colour (0xff8a98ad),
              makeJuraSemiBoldFont (8.5f), juce::Justification::centredLeft);
        text (g, "ACTION", { ax, header.getY(), actionW, header.getHeight() }, juce::Colour (0xff8a98ad),
              makeJuraSemiBoldFont (8.5f), juce::Justification::centredLeft);

        // The list starts 130 units down and ends 70 above the card's bottom, clear of the footer
        // at 52. A card 720 high shows 520 units, a little over 16 rows.
        const float t = y + 130.0f * s, v = h - 200.0f * s, rowH = 32.0f * s;
        {
            // The saved state ends with this block and lifts the clip; otherwise the footer and
            // its buttons would be cut away.
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (juce::Rectangle<float> (L, t, contentW, v).getSmallestIntegerContainer());
            for (size_t k = 0; k < rows.size(); ++k)
            {
                // The offset is in pixels, so rows can stop part of the way; the clip cuts the
                // partial ones at both ends.
                const float top = t + rowH * static_cast<float> (k) - shortcutScrollbar.offset;
                // Rows more than one row height outside the view are skipped, which saves their
                // text layout. With an offset of ten rows, row 7 is skipped and row 8 is the first
                // one drawn.
                if (top + rowH < t - rowH || top > t + v + rowH)
                    continue;
                // Striping follows the row's index, not its place on screen, so the stripes move
                // with the rows.
                if (k % 2 == 0)
                {
                    g.setColour (juce::Colour (0x0affffff));
                    g.fillRoundedRectangle ({ L, top, contentW, rowH }, 3.0f * s);
                }
                // An action without a key (the Perform tool's, by default) says so, as the key editor does.
                const bool noKey = rows[k].key.isEmpty();
                // The replacement text is chosen before the chip is measured; measuring the empty
                // key would leave only the 16 units of padding.
                const juce::String keyText = noKey ? juce::String ("none") : rows[k].key;
                const juce::Rectangle<float> chip (L + 10.0f * s, top + 6.0f * s,
                                                   keyFont.getStringWidthFloat (keyText) + 16.0f * s, 20.0f * s);
                const auto chipPath = rounded (chip, 4.0f * s);
                fillVertical (g, chipPath, chip, juce::Colour (0xff1c2534), juce::Colour (0xff101724));
                g.setColour (juce::Colour (0xff3b475a));
                g.strokePath (chipPath, juce::PathStrokeType (0.8f * s));
                text (g, keyText, chip, juce::Colour (noKey ? 0xff64748b : 0xffe2e8f0), keyFont, juce::Justification::centred);
                text (g, rows[k].action, { ax, top, actionW, rowH }, juce::Colour (0xffb6c2d4), makeSairaRegularFont (13.0f),
                      juce::Justification::centredLeft);
            }
            // The content height uses the same row height as the placing of the rows, so the
            // scroll range matches the list's real length.
            drawOverlayScrollbar (g, x + w - 28.0f * s, t, v, static_cast<float> (rows.size()) * rowH, s);
        }

        const float footer = y + h - 52.0f * s;
        text (g, juce::String (static_cast<int> (rows.size())) + " commands", { L, footer, 200.0f * s, 36.0f * s },
              juce::Colour (0xff64748b), makeSairaRegularFont (11.0f), juce::Justification::centredLeft);
        // Stored first and then used for the drawing, so the pressed area and the painted button
        // are the same rectangle. Customize ends 126 units from the card's right edge and Close
        // starts at 116, a gap of 10.
        sheet.closeRect = { x + w - 116.0f * s, footer, 96.0f * s, 36.0f * s };
        sheet.customizeRect = { x + w - 316.0f * s, footer, 190.0f * s, 36.0f * s };
        drawCutButton (g, sheet.customizeRect, s, 3.0f * s, 6.0f * s, juce::Colour (0xff1c2534), juce::Colour (0xff101724),
                       juce::Colour (0xff475569), juce::Colour (0xffe2e8f0), "CUSTOMIZE SHORTCUTS", makeJuraSemiBoldFont (11.0f));
        drawCutButton (g, sheet.closeRect, s, 3.0f * s, 6.0f * s, accent.darker (0.1f), accent.darker (0.4f),
                       accent.darker (0.5f), juce::Colours::white, "CLOSE", makeJuraSemiBoldFont (11.0f));
        // Without this return the key editor would be painted over the sheet and would empty the
        // two rectangles just stored.
        return;
    }

    // The sheet's buttons are not drawn on this page, so their press areas are removed.
    sheet.customizeRect = sheet.closeRect = {};
    // Inset by one unit on the sides and top to leave the card's outline visible. It ends above
    // the list, which starts at 106.
    const juce::Rectangle<float> band (x + s, y + s, w - 2.0f * s, 102.0f * s);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf2141418), band.getX(), band.getY(), juce::Colour (0xf2121216),
                                             band.getX(), band.getBottom(), false));
    g.fillRect (band);
    text (g, "Customize Shortcuts", { L, y + 10.0f * s, contentW, 24.0f * s }, juce::Colours::white,
          makeSairaSemiBoldFont (18.0f), juce::Justification::centredLeft);
    text (g, "Work in progress - rebinding may cause unexpected interactions", { L, y + 32.0f * s, contentW, 18.0f * s },
          juce::Colour (0xfffbbf24), makeSairaSemiBoldFont (12.0f), juce::Justification::centredLeft);
    text (g, "Click to rebind  |  RClick clear  |  Esc cancel", { x + w - 320.0f * s, y + 12.0f * s, 300.0f * s, 22.0f * s },
          juce::Colour (0xff64748b), makeSairaRegularFont (11.0f), juce::Justification::centredRight);

    // Two tabs of 160 units and a gap of 6 make 326, centred on the card. The step of 166 in the
    // loop is one tab plus the gap.
    const float tabsLeft = x + (w - (320.0f * s + 6.0f * s)) / 2.0f;
    const char* tabNames[] = { "Keys", "Modifiers" };
    for (int i = 0; i < 2; ++i)
    {
        const juce::Rectangle<float> tab (tabsLeft + static_cast<float> (i) * 166.0f * s, y + 56.0f * s, 160.0f * s, 40.0f * s);
        const bool selected = i == sheet.keyEditorTab;
        const auto path = makeChamferedPanelPath (tab, 4.0f * s, 7.0f * s);
        fillVertical (g, path, tab, selected ? accent.darker (0.1f) : juce::Colour (0xe0080c14),
                      selected ? accent.darker (0.4f) : juce::Colour (0xf0040810));
        g.setColour (selected ? juce::Colours::white.withAlpha (0.18f) : juce::Colour (0x15ffffff));
        // The light line along the top is 149 units: the tab's 160 less the corner radius of 4 and
        // the chamfer of 7.
        g.fillRect (juce::Rectangle<float> (tab.getX() + 4.0f * s, tab.getY(), 149.0f * s, selected ? 1.2f * s : s));
        g.setColour (selected ? accent.darker (0.5f) : juce::Colour (0xff475569));
        g.strokePath (path, juce::PathStrokeType (0.8f * s));
        text (g, tabNames[i], tab,
              selected ? readableOn (accent.darker (0.1f), accent.darker (0.4f), juce::Colours::white) : juce::Colour (0xff94a3b8),
              makeSairaSemiBoldFont (16.0f),
              juce::Justification::centred);
    }

    // Read once for both tabs, since a modifier conflict changes the Done button and the message
    // on the Keys tab too.
    const bool conflict = registry.hasAnyModifierConflict();
    if (sheet.keyEditorTab == 0)
    {
        const auto& actions = getShortcutActionList();
        // The list ends 54 units above the card's bottom and the buttons start at 50, which leaves
        // a gap of 4. Rows step by 38 but are filled only 36 high, so a thin line separates them.
        const float rowH = 38.0f * s, listTop = y + 106.0f * s, listH = h - 160.0f * s;
        {
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (juce::Rectangle<float> (x + 10.0f * s, listTop, w - 20.0f * s, listH).getSmallestIntegerContainer());
            for (size_t i = 0; i < actions.size(); ++i)
            {
                const int id = actions[i];
                const float top = listTop + rowH * static_cast<float> (i) - shortcutScrollbar.offset;
                // The same test as in the sheet: rows up to one height outside the view are still
                // drawn, and the clip trims them.
                if (top + rowH < listTop - rowH || top > listTop + listH + rowH)
                    continue;
                // Both fields are needed: captureAction counts only while captureActive is set.
                const bool capturing = sheet.captureActive && sheet.captureAction == id;
                if (capturing)
                {
                    g.setColour (juce::Colour (0xff1e3a5f));
                    g.fillRoundedRectangle ({ L, top, contentW, 36.0f * s }, 5.0f * s);
                }
                else if (i % 2 == 0)
                {
                    g.setColour (juce::Colour (0x0cffffff));
                    g.fillRoundedRectangle ({ L, top, contentW, 36.0f * s }, 5.0f * s);
                }
                // Asked once per action, not per slot, so both chips turn blue when the binding
                // differs from its default.
                const auto keyColour = registry.isDefaultBinding (id) ? juce::Colour (0xff334155) : juce::Colour (0xff2563eb);
                for (int slot = 0; slot < 2; ++slot)
                {
                    const bool alternate = slot == 1;
                    // Slot 0 is the main key and slot 1 the alternate. The second chip ends at 10
                    // + 50 + 44 = 104 units, 10 before the action's name at 114.
                    const juce::Rectangle<float> chip (L + 10.0f * s + static_cast<float> (slot) * 50.0f * s, top + 7.0f * s,
                                                       44.0f * s, 24.0f * s);
                    juce::Colour fill, ink;
                    juce::String label;
                    auto font = makeSairaSemiBoldFont (14.0f);
                    // Capture is tested first, so the slot that waits for a key shows dots even if
                    // it already has one. The action's other slot keeps its usual look.
                    if (capturing && sheet.captureAlternate == alternate)
                    {
                        fill = accent;
                        ink = readableOn (accent, accent, juce::Colours::white);
                        label = "...";
                    }
                    else if (alternate ? registry.hasAltKey (id) : registry.hasKey (id))
                    {
                        fill = keyColour;
                        ink = juce::Colours::white;
                        label = alternate ? registry.getAltKeyText (id) : registry.getKeyText (id);
                    }
                    else if (alternate)
                    {
                        // A missing alternate is ordinary and gets a quiet plus sign, while a
                        // missing main key is marked in red below.
                        fill = juce::Colour (0x20ffffff);
                        ink = juce::Colour (0xff64748b);
                        label = "+";
                    }
                    else
                    {
                        fill = juce::Colour (0x40ef4444);
                        ink = juce::Colour (0xffef4444);
                        label = "none";
                        font = makeSairaSemiBoldFont (12.0f);
                    }
                    g.setColour (fill);
                    g.fillRoundedRectangle (chip, 5.0f * s);
                    text (g, label, chip, ink, font, juce::Justification::centred);
                }
                const auto& binding = registry.getBinding (id);
                // The name may run to 136 units from the content's right end and the category
                // starts at 130, so long names are shortened before they reach it.
                text (g, binding.name, { L + 114.0f * s, top, w - 250.0f * s, rowH }, juce::Colour (0xffe2e8f0),
                      makeSairaRegularFont (14.0f), juce::Justification::centredLeft);
                text (g, binding.category, { L + w - 130.0f * s, top, 80.0f * s, rowH }, juce::Colour (0xff64748b),
                      makeSairaRegularFont (12.0f), juce::Justification::centredRight);
            }
            drawOverlayScrollbar (g, x + w - 28.0f * s, listTop, listH, static_cast<float> (actions.size()) * rowH, s);
        }
    }
    else
    {
        // This tab does not scroll. The scrollbar's areas are emptied because those left by the
        // Keys tab would still accept presses where no bar is drawn.
        shortcutScrollbar.track = shortcutScrollbar.thumb = {};
        shortcutScrollbar.maxScroll = 0.0f;
        text (g, juce::String ("Click modifier to cycle: ") + "Ctrl / Alt / Shift", { L, y + 110.0f * s, contentW, 22.0f * s },
              juce::Colour (0xff94a3b8), makeSairaRegularFont (13.0f), juce::Justification::centredLeft);
        const auto& actions = getModifierActionList();
        for (size_t i = 0; i < actions.size(); ++i)
        {
            const int id = actions[i];
            const auto& action = registry.getModifierBinding (id);
            // Rows are 46 units high on a step of 48. Nothing clips or skips them here, so the
            // whole list has to fit between the hint and the buttons.
            const float top = y + 138.0f * s + 48.0f * s * static_cast<float> (i);
            const bool clash = registry.hasModifierConflict (id);
            // A conflict replaces the striping, so a clashing row is tinted whether its index is
            // odd or even.
            if (clash || i % 2 == 0)
            {
                g.setColour (clash ? juce::Colour (0x30ef4444) : juce::Colour (0x0cffffff));
                g.fillRoundedRectangle ({ L, top, contentW, 46.0f * s }, 5.0f * s);
            }
            const juce::Rectangle<float> chip (L + 10.0f * s, top + 10.0f * s, 60.0f * s, 28.0f * s);
            // The conflict is tested before the default state, because two actions can clash while
            // one of them still has its default modifier.
            g.setColour (clash ? juce::Colour (0xffdc2626)
                               : registry.isModifierAtDefault (id) ? juce::Colour (0xff334155) : juce::Colour (0xff2563eb));
            g.fillRoundedRectangle (chip, 5.0f * s);
            text (g, formatModifierName (action), chip, juce::Colours::white, makeSairaSemiBoldFont (13.0f),
                  juce::Justification::centred);
            text (g, action.name, { L + 80.0f * s, top, w - 140.0f * s, 24.0f * s },
                  clash ? juce::Colour (0xfffca5a5) : juce::Colour (0xffe2e8f0), makeSairaRegularFont (14.0f),
                  juce::Justification::centredLeft);
            const juce::Rectangle<float> below (L + 80.0f * s, top + 22.0f * s, w - 140.0f * s, 20.0f * s);
            // The reason for a conflict takes the place of the help text, as both use the same
            // line under the name.
            if (clash)
                text (g, "Conflicts with " + registry.getModifierConflictText (id), below, juce::Colour (0xffef4444),
                      makeSairaSemiBoldFont (12.0f), juce::Justification::centredLeft);
            else
                text (g, action.help, below, juce::Colour (0xff64748b), makeSairaRegularFont (12.0f),
                      juce::Justification::centredLeft);
        }
    }

    const float buttonsTop = y + h - 50.0f * s;
    // Stored for both tabs. Reset ends 110 units from the card's right edge and Done starts at
    // 100, a gap of 10.
    sheet.resetDefaultsRect = { x + w - 250.0f * s, buttonsTop, 140.0f * s, 36.0f * s };
    sheet.doneRect = { x + w - 100.0f * s, buttonsTop, 80.0f * s, 36.0f * s };
    drawCutButton (g, sheet.resetDefaultsRect, s, 3.0f * s, 6.0f * s, juce::Colour (0xff5f1a1a), juce::Colour (0xff3f0d0d),
                   juce::Colour (0xffef4444).withAlpha (0.4f), juce::Colour (0xfffca5a5), "Reset Defaults",
                   makeSairaSemiBoldFont (14.0f));
    // Only the look changes here: doneRect is stored in either case, so the greyed button does not
    // by itself refuse a press.
    if (conflict)
        drawCutButton (g, sheet.doneRect, s, 3.0f * s, 6.0f * s, juce::Colour (0xe0101820), juce::Colour (0xf0040810),
                       juce::Colour (0xff475569), juce::Colour (0xff94a3b8), "Done", makeSairaSemiBoldFont (14.0f));
    else
        drawCutButton (g, sheet.doneRect, s, 3.0f * s, 6.0f * s, accent.darker (0.1f), accent.darker (0.4f),
                       accent.darker (0.5f), juce::Colours::white, "Done", makeSairaSemiBoldFont (14.0f));

    // The message gets the space left of Reset less a gap of 8 units: on a card 780 wide, 780 - 20
    // - 258 = 502.
    const juce::Rectangle<float> message (L, buttonsTop, sheet.resetDefaultsRect.getX() - 8.0f * s - L, 36.0f * s);
    // The conflict message takes precedence over the status text, since there is room for one line
    // and it explains why Done is greyed.
    if (conflict)
        text (g, "Resolve modifier conflicts to continue", message, juce::Colour (0xffef4444), makeSairaSemiBoldFont (12.0f),
              juce::Justification::centredLeft);
    else if (sheet.statusText.isNotEmpty())
        text (g, sheet.statusText, message, juce::Colour (0xfffbbf24), makeSairaRegularFont (12.0f),
              juce::Justification::centredLeft);
}

} // namespace tq
