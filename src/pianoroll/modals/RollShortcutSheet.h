#pragma once

// The keyboard cheat sheet and its "CUSTOMIZE SHORTCUTS" key-binding editor: their state,
// the rows of the sheet, and the editor's protocol against the key-binding registry.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

class ToolRegistry;

struct RollShortcutSheetState
{
    juce::String searchText;
    bool searchTextSelected = false;  // Ctrl+A: the next key replaces or clears the whole text
    int category = 0;  // 0 All .. 7 Playback
    juce::Rectangle<float> customizeRect, closeRect;
    bool keyEditorOpen = false;
    int keyEditorTab = 0;  // 0 Keys, 1 Modifiers
    bool captureActive = false;
    int captureAction = -1;
    bool captureAlternate = false;
    juce::String statusText;
    juce::Rectangle<float> resetDefaultsRect, doneRect;
    int keptRowCount = 0;  // rows the list showed at the last paint
};

struct ShortcutRow
{
    juce::String key;
    juce::String action;
    int category = 1;  // 1 Tools .. 7 Playback
};

// The tab labels, "All" first.
const juce::StringArray& shortcutCategoryLabels();
// The 96 rows in their order, key texts from the registry's current bindings.
std::vector<ShortcutRow> buildShortcutRows (const ToolRegistry& registry);
// Rows whose key or action contains the search text, any case ("arrow" finds the arrow keys),
// from every category while there is a search text, else from the category (0: all).
std::vector<ShortcutRow> filterShortcutRows (const std::vector<ShortcutRow>& rows, int category,
                                             const juce::String& searchText);

// The key-binding editor's protocol. Every change that the protocol saves calls `save`.
class RollKeyBindingEditor
{
public:
    RollKeyBindingEditor (RollShortcutSheetState& state, ToolRegistry& registry, std::function<void()> save);

    // A key while a slot waits for one; true when the key was used.
    bool captureKey (const juce::KeyPress& key);
    // Left click on a chip (alternate: the second chip) or elsewhere on the row (primary).
    void startCapture (int actionId, bool alternate);
    void rightClickChip (int actionId, bool alternate);
    void cycleModifier (int actionId);
    // Done or a click outside: false (refused) while two modifier actions conflict.
    bool tryLeave();
    // Escape with no capture running: leaves without the conflict check.
    void leaveWithoutCheck();
    void resetDefaults();

private:
    RollShortcutSheetState& state;
    ToolRegistry& registry;
    std::function<void()> save;
};

} // namespace tq
