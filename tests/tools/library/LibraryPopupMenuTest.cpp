// Library menus as pop-up menus: ids, texts, ticks, disabled items, separators and the custom
// rows of saved shapes.

#include "tools/library/LibraryPopupMenu.h"

#include "tools/generators/ChopPresetFile.h"
#include "tools/timing/SavedShapeFile.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Builds the Chop preset and saved shape menus, converts them to pop-up menus and compares each as
// a single line of text. describe walks the finished menu and writes id and text, with marks for
// disabled, ticked and custom items, so one comparison covers order and state together.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("---");
        else
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)")
                       + (item.isTicked ? " (ticked)" : "") + (item.customComponent != nullptr ? " (row)" : ""));
    }
    return lines.joinIntoString ("|");
}

// Stands in for a shape's custom row. It counts constructions in the caller's variable, which
// shows how often the row factory really made one.
class Row : public juce::PopupMenu::CustomComponent
{
public:
    explicit Row (int& made) { ++made; }
    void getIdealSize (int& w, int& h) override { w = 100, h = 20; }
};

TEST (LibraryPopupMenu, ItemsKeepIdsTicksAndDisabledState)
{
    // JUCE must be initialised before components such as Row are created, and has to outlive them.
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::Array<juce::File> files { juce::File ("/p/A.tqchop"), juce::File ("/p/b.tqchop") };
    EXPECT_EQ (describe (makeLibraryPopupMenu (buildChopPresetMenu (files, "b"))),
               "1 A|2 b (ticked)|---|9001 Save current as preset...|9002 Open presets folder");
    // With no files the placeholder takes the id -1 and is disabled, so it can't be mistaken for
    // the first preset, whose id is 1.
    EXPECT_EQ (describe (makeLibraryPopupMenu (buildChopPresetMenu ({}, {}))),
               "-1 No presets yet - set up a chop and hit Save (disabled)|---|9001 Save current as preset...|9002 Open presets folder");

    std::vector<SavedShapeEntry> entries (2);
    entries[0].name = "Shape 01";
    entries[1].name = "Depth 01";
    int made = 0;
    // The factory's null result leaves an ordinary text item. Only items that stand for a saved
    // shape have an entry of 0 or more, so two entries make two rows and the import and export
    // commands get none.
    const auto withRows = makeLibraryPopupMenu (buildShapeMenu (entries), [&made] (const LibraryMenuItem& item)
                                                { return item.entry >= 0 ? std::make_unique<Row> (made) : nullptr; });
    EXPECT_EQ (made, 2);
    EXPECT_EQ (describe (withRows), "1 Shape 01 (row)|2 Depth 01 (row)|---|9001 Import shape from file...|9002 Export current shape...");
    EXPECT_EQ (describe (makeLibraryPopupMenu (buildShapeMenu (entries))),
               "1 Shape 01|2 Depth 01|---|9001 Import shape from file...|9002 Export current shape...");
}

} // namespace
} // namespace tq
