#pragma once

// Library pop-up menus as plain item lists, built without a window; the dialogs turn them into
// pop-up menus (tools/library/LibraryPopupMenu.h) and hand the chosen id back to the flows.

#include <juce_core/juce_core.h>

#include <vector>

namespace tq
{

struct LibraryMenuItem
{
    enum class Kind
    {
        item,       // a text item
        separator,
        shapeRow    // a saved shape: a custom row (name, thumbnail, delete zone) with this id
    };

    Kind kind = Kind::item;
    int id = 0;
    juce::String text;
    bool ticked = false;
    bool enabled = true;
    int entry = -1;  // shapeRow: index into the entry list the menu was built from

    static LibraryMenuItem makeItem (int id, const juce::String& text, bool ticked = false, bool enabled = true)
    {
        LibraryMenuItem item;
        item.id = id;
        item.text = text;
        item.ticked = ticked;
        item.enabled = enabled;
        return item;
    }

    static LibraryMenuItem makeSeparator()
    {
        LibraryMenuItem item;
        item.kind = Kind::separator;
        return item;
    }
};

using LibraryMenu = std::vector<LibraryMenuItem>;

} // namespace tq
