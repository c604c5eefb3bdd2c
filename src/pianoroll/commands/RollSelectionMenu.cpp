// The small menu of actions on the selected notes, opened at the gamepad cursor.

#include "pianoroll/core/PianoRollEditor.h"
#include "ui/WindowMenuOptions.h"

namespace tq
{
namespace
{

// Builds a popup of actions for the selected notes, opens it at the screen point of the gamepad
// cursor and carries out the choice. These ids tie the two ends together: buildSelectionMenu puts
// them on the items and handleSelectionMenuResult switches on the one that comes back. Delete and
// ghost edit the sequence directly, while copy, simplify and join go out through input hooks.
// Numbering starts at 1 because JUCE reports 0 for a menu closed without a choice.
enum SelectionMenuItem
{
    deleteItem = 1,
    copyItem,
    ghostItem,
    simplifyItem,
    joinItem
};

} // namespace

juce::PopupMenu PianoRollEditor::buildSelectionMenu() const
{
    const auto count = static_cast<int> (selectedNoteIds.size());
    const juce::String notes = juce::String (count) + (count > 1 ? " notes" : " note");
    juce::PopupMenu menu;
    menu.addItem (deleteItem, "Delete " + notes);
    menu.addItem (copyItem, "Copy " + notes);
    menu.addSeparator();
    menu.addItem (ghostItem, "Ghost " + notes);
    menu.addItem (simplifyItem, "Simplify Pitch Points");
    menu.addSeparator();
    menu.addItem (joinItem, "Join notes");
    return menu;
}

void PianoRollEditor::showSelectionMenu()
{
    if (selectedNoteIds.empty())
        return;
    const auto& c = gamepad.cursor;
    const auto x = static_cast<int> (static_cast<float> (keyboardWidth)
                                     + static_cast<float> (c.snappedBeat - viewStartBeat) * getPixelsPerBeat());
    const auto y = static_cast<int> (noteNumberToY (c.noteNumber));
    const auto screen = localPointToGlobal (juce::Point<int> (x, y));
    auto menu = buildSelectionMenu();
    // With this hook set, the first item's text and the screen point go to it and no menu opens.
    if (inputHooks.selectionMenuShown)
    {
        juce::PopupMenu::MenuItemIterator first (menu);
        inputHooks.selectionMenuShown (first.next() ? first.getItem().text : juce::String(), screen);
        return;
    }
    // The editor may be deleted while the menu is open; the callback then finds a null pointer and
    // does nothing.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    showWindowMenu (menu, windowMenuOptions (*this, { screen.x, screen.y, 1, 1 }),
                    [safe] (int result)
                    {
                        if (safe != nullptr)
                            safe->handleSelectionMenuResult (result);
                    });
}

void PianoRollEditor::deleteSelectedNotes()
{
    // Ids that have left the sequence are dropped first, so a wholly stale selection returns
    // before an undo step is pushed.
    const auto present = idsStillInSequence (*sequence, selectedNoteIds);
    if (present.empty())
        return;
    sequence->pushUndo();
    strikeNotesById (present);
    {
        SequenceEditScope scope (*sequence);
        NoteList none;
        // An empty replacement list makes this a plain removal.
        sequence->replaceNotes (present, none);
    }
    selectedNoteIds.clear();
    focusedNoteId = -1;
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::handleSelectionMenuResult (int result)
{
    // Calling an empty std::function throws, so an unset hook is skipped.
    const auto call = [] (const std::function<void()>& f) { if (f) f(); };
    switch (result)
    {
        case deleteItem: deleteSelectedNotes(); break;
        case copyItem: call (inputHooks.copySelection); break;
        case ghostItem:
            for (const int id : selectedNoteIds)
                sequence->setNoteGhostById (id, true);
            refreshNoteCache();
            repaint();
            break;
        case simplifyItem: call (inputHooks.simplifySelection); break;
        case joinItem: call (inputHooks.joinSelection); break;
        default: break;
    }
}

} // namespace tq
