// Presses on the keyboard cheat sheet and its key-binding editor while the sheet is open: the
// list's scrollbar, the sheet's tabs and buttons, the editor's tabs, key slots and modifier
// buttons. Every press ends here.

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{

// Answers true for every press while the sheet is open, even one that hits nothing, and false only
// when it is closed. The first hit wins: scrollbar, then either the cheat sheet or the key editor.
// Some rectangles come from shared state, others are worked out again here from window size and
// scale, so those numbers must stay in step with the drawn layout.
bool PianoRollEditor::pressShortcutSheet (const RollPointer& pointer)
{
    if (! shortcutOverlayOpen)
        return false;

    auto& sheet = shortcutSheet;
    auto& bar = shortcutScrollbar;
    const float x = pointer.position.x, y = pointer.position.y;
    const float s = uiScale();
    const float w = std::min (780.0f * s, static_cast<float> (getWidth()) - 40.0f);
    const float h = std::min (720.0f * s, static_cast<float> (getHeight()) - 40.0f);
    const float L = (static_cast<float> (getWidth()) - w) / 2.0f, T = (static_cast<float> (getHeight()) - h) / 2.0f;
    const bool insidePanel = rectHolds ({ L, T, w, h }, x, y);
    const auto closeSheet = [this, &sheet, &bar]
    {
        shortcutOverlayOpen = false;
        sheet.keyEditorOpen = false;
        sheet.captureActive = false;
        sheet.statusText.clear();
        bar.offset = 0.0f;
    };

    // The bar is tested first so that a press on it does not also reach a row, a tab or the
    // outside test.
    if (! bar.track.isEmpty() && bar.maxScroll > 0.0f && rectHolds (bar.track.expanded (4.0f, 0.0f), x, y))
    {
        bar.dragging = true;
        if (rectHolds (bar.thumb.expanded (4.0f), x, y))
            chromePress.shortcutScrollGrab = y - bar.thumb.getY();
        else
        {
            // A press off the thumb centres the thumb on the pointer. With a track 400 high at y
            // 100, a thumb of 100 and maxScroll 600, a press at y 300 gives (300 - 50 - 100) / 300
            // = 0.5, so offset 300. The floor of 1 avoids dividing by zero when the thumb fills
            // the track.
            chromePress.shortcutScrollGrab = bar.thumb.getHeight() / 2.0f;
            const float travel = std::max (1.0f, bar.track.getHeight() - bar.thumb.getHeight());
            bar.offset = juce::jlimit (0.0f, 1.0f, (y - chromePress.shortcutScrollGrab - bar.track.getY()) / travel) * bar.maxScroll;
        }
        repaint();
        return true;
    }

    if (! sheet.keyEditorOpen)
    {
        if (rectHolds (sheet.closeRect, x, y))
            closeSheet();
        else if (rectHolds (sheet.customizeRect, x, y))
        {
            sheet.keyEditorOpen = true;
            sheet.captureActive = false;
            sheet.statusText.clear();
            bar.offset = 0.0f;
        }
        else if (rectHolds ({ L + 20.0f * s, T + 78.0f * s, w - 40.0f * s, 20.0f * s }, x, y))
        {
            // Eight tabs share what seven gaps of 4 leave: at scale 1 and w 780 each is 89 wide
            // and steps by 93, so 200 px into the strip is tab 2. A gap counts for the tab on its
            // left.
            const float tabW = (w - 40.0f * s - 28.0f * s) / 8.0f;
            sheet.category = juce::jlimit (0, 7, static_cast<int> ((x - (L + 20.0f * s)) / (tabW + 4.0f * s)));
            bar.offset = 0.0f;
        }
        else if (! insidePanel)
            closeSheet();
        repaint();
        return true;
    }

    auto& registry = getToolRegistry();
    auto bindings = keyBindingEditor();
    const auto endCapture = [&sheet] { sheet.captureActive = false; sheet.statusText.clear(); };

    if (rectHolds (sheet.doneRect, x, y))
    {
        // Done hands the keys back to the roll: the sheet's search view would take the next
        // letters as search text.
        if (bindings.tryLeave())
        {
            closeSheet();
            AppSettings::getInstance().saveSettings();
        }
        repaint();
        return true;
    }
    if (rectHolds (sheet.resetDefaultsRect, x, y))
    {
        bindings.resetDefaults();
        // Unlike endCapture, this keeps the status text as resetDefaults left it.
        sheet.captureActive = false;
        repaint();
        return true;
    }
    const float tabsLeft = L + (w - 326.0f * s) / 2.0f;
    for (int tab = 0; tab < 2; ++tab)
        if (rectHolds ({ tabsLeft + static_cast<float> (tab) * 166.0f * s, T + 56.0f * s, 160.0f * s, 40.0f * s }, x, y))
        {
            sheet.keyEditorTab = tab;
            endCapture();
            bar.offset = 0.0f;
            // Emptied so that the scrollbar test at the top cannot match the previous tab's bar
            // before new rectangles are set.
            bar.track = bar.thumb = {};
            repaint();
            return true;
        }

    if (sheet.keyEditorTab == 1)
    {
        const auto& actions = getModifierActionList();
        for (size_t i = 0; i < actions.size(); ++i)
        {
            const float top = T + 138.0f * s + 48.0f * s * static_cast<float> (i);
            if (rectHolds ({ L + 30.0f * s, top + 10.0f * s, 60.0f * s, 28.0f * s }, x, y))
            {
                bindings.cycleModifier (actions[i]);
                repaint();
                return true;
            }
        }
        if (! insidePanel)
        {
            // During a conflict tryLeave refuses, so the sheet stays open.
            if (registry.hasAnyModifierConflict())
                bindings.tryLeave();
            else
                closeSheet();
        }
        repaint();
        return true;
    }

    const float listTop = T + 106.0f * s, rowH = 38.0f * s;
    if (rectHolds ({ L + 20.0f * s, listTop, w - 40.0f * s, h - 160.0f * s }, x, y))
    {
        const auto& actions = getShortcutActionList();
        // With offset 100 at scale 1, a press 50 px below the list top gives 150 / 38 = 3.9, so
        // row 3, whose top lies 114 - 100 = 14 px below the list top.
        const int row = static_cast<int> (std::floor ((y - listTop + bar.offset) / rowH));
        if (row >= 0 && row < static_cast<int> (actions.size()))
        {
            const int id = actions[static_cast<size_t> (row)];
            const float top = listTop + rowH * static_cast<float> (row) - bar.offset;
            int slot = -1;
            for (int k = 0; k < 2; ++k)
                if (rectHolds ({ L + 30.0f * s + static_cast<float> (k) * 50.0f * s, top + 7.0f * s, 44.0f * s, 24.0f * s }, x, y))
                    slot = k;
            // Slot -1 means the press fell beside both chips; either button then starts a capture
            // for the first chip.
            if (slot >= 0 && pointer.modifiers.isRightButtonDown())
                bindings.rightClickChip (id, slot == 1);
            else
                bindings.startCapture (id, slot == 1);
        }
    }
    else if (! insidePanel)
        closeSheet();
    repaint();
    return true;
}

} // namespace tq
