/*
 * Builds a juce::PopupMenu from the library's item list, in list order, keeping each item's id so
 * that the menu's result identifies the chosen row.
 */
#include "tools/library/LibraryPopupMenu.h"

namespace tq
{

juce::PopupMenu makeLibraryPopupMenu (const LibraryMenu& items, const LibraryRowMaker& makeRow)
{
    juce::PopupMenu menu;
    for (const auto& item : items)
    {
        switch (item.kind)
        {
            case LibraryMenuItem::Kind::separator:
                menu.addSeparator();
                break;
            case LibraryMenuItem::Kind::shapeRow:
                // The break inside the inner block leaves the switch only once a row was made.
                // With no maker, or a maker that returns null, control reaches the plain item
                // below, so the entry is still selectable.
                if (makeRow)
                    if (auto row = makeRow (item))
                    {
                        menu.addCustomItem (item.id, std::move (row), nullptr, item.text);
                        break;
                    }
                menu.addItem (item.id, item.text, item.enabled, item.ticked);
                break;
            case LibraryMenuItem::Kind::item:
                menu.addItem (item.id, item.text, item.enabled, item.ticked);
                break;
        }
    }
    return menu;
}

} // namespace tq
