#pragma once

// The roll's popup menus as plain item lists: a function builds each list (tests read it),
// one helper turns a list into a framework menu and shows it asynchronously; the result
// reaches a plain call only while the roll still exists, and a dismissal (0) reaches nothing.

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace tq
{

class PianoRollEditor;

struct RollMenuItem
{
    int id = 0;  // 0 with an empty text: a separator; 0 with sub-items: a submenu; else a header
    juce::String text;
    bool enabled = true;
    bool ticked = false;
    std::optional<juce::Colour> colour {};  // a swatch drawn before the text
    std::vector<juce::Colour> stripes {};   // else a 17 x 16 picture of these stripes, left to right
    std::vector<RollMenuItem> subItems {};

    static RollMenuItem separator() { return {}; }
    bool isSeparator() const { return id == 0 && text.isEmpty() && subItems.empty(); }
};

using RollMenuItems = std::vector<RollMenuItem>;

juce::PopupMenu buildRollPopupMenu (const RollMenuItems& items);

// A framework menu as plain items (section headers left out).
RollMenuItems rollMenuItemsOf (const juce::PopupMenu& menu);

// The first item with this id anywhere in the list (submenus included); null when none.
const RollMenuItem* findRollMenuItem (const RollMenuItems& items, int id);

// Shows the menu at the roll point (a 1 x 1 target in screen coordinates); onResult gets every
// non-zero result while the roll lives.
void showRollPopupMenu (PianoRollEditor& roll, const RollMenuItems& items, juce::Point<float> at,
                        std::function<void (PianoRollEditor&, int)> onResult);
// The same at a point in screen coordinates.
void showRollPopupMenuAtScreen (PianoRollEditor& roll, const RollMenuItems& items, juce::Point<int> screen,
                                std::function<void (PianoRollEditor&, int)> onResult);

} // namespace tq
