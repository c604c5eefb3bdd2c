// Key matching, conflicts and rebinding in the key-binding registry, the modifier actions'
// conflicts, the key-binding editor's protocol and its status texts.

#include "app/ToolRegistry.h"
#include "pianoroll/modals/RollShortcutSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The key code is upper-cased while the text character keeps its case, the way JUCE reports letter
// keys: press ('v') has code 'V' and text 'v'.
juce::KeyPress press (juce::juce_wchar c, int modifiers = 0)
{
    return juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (c)), juce::ModifierKeys (modifiers), c);
}

TEST (ToolRegistryKeys, MatchingTable)
{
    const ToolRegistry r;
    struct Case { int action; juce::juce_wchar c; int mods; bool matches; };
    // Cut refuses Ctrl but lets Alt through, while Pencil and Select accept their keys under Ctrl
    // as well. The Select row also shows that the alt slot counts the same as the primary one.
    const Case cases[] = {
        { toolPencil, 'v', 0, true },
        { toolPencil, 'M', 0, true },                                  // alt key, any case
        { toolPencil, 'v', juce::ModifierKeys::ctrlModifier, true },   // not plain-key-only
        { toolSelect, 'h', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, true },
        { toolCut, 'c', 0, true },
        { toolCut, 'c', juce::ModifierKeys::ctrlModifier, false },     // Ctrl+C is not the Cut tool
        { toolCut, 'c', juce::ModifierKeys::altModifier, true },
        { toggleHelp, '?', juce::ModifierKeys::shiftModifier, true },
        { toolPerform, 0, 0, false },                                  // no keys: never matches
        { openLFODialog, 'l', 0, false },                              // no record
        { quickLFO, 'l', 0, true },
        { quickLFO, 'k', 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.action) + " '" + juce::String::charToString (c.c) + "'");
        EXPECT_EQ (r.keyMatchesAction (c.action, press (c.c, c.mods)), c.matches);
    }
}

// The result carries two answers: valid says whether the character can be bound, conflict whether
// another action holds it. A free key is therefore valid without conflict.
TEST (ToolRegistryKeys, ConflictLookupRefusesWhitespaceAndReportsTheFirstHolder)
{
    ToolRegistry r;
    for (const int c : { 0, int ('\t'), int ('\n'), int (' ') })
        EXPECT_FALSE (r.findActionForKey (toolPencil, c).valid) << c;

    const auto zoom = r.findActionForKey (toolPencil, 'Z');
    EXPECT_TRUE (zoom.valid);
    EXPECT_TRUE (zoom.conflict);
    EXPECT_EQ (zoom.actionId, zoomToFit);
    EXPECT_EQ (zoom.name, "Zoom to Fit");

    EXPECT_FALSE (r.findActionForKey (zoomToFit, 'z').conflict);  // its own key
    const auto free = r.findActionForKey (toolPencil, 'q');
    EXPECT_TRUE (free.valid);
    EXPECT_FALSE (free.conflict);
    EXPECT_EQ (free.actionId, kNoShortcutAction);

    // Two actions holding one character (an edited file): the lower id is reported.
    r.bindings.at (quickRamp).altKey = 'j';
    // The duplicate exists only because altKey was written straight into bindings; setAltKey would
    // have taken 'j' away from quickJoin first.
    EXPECT_EQ (r.findActionForKey (toolPencil, 'j').actionId, quickJoin);
}

TEST (ToolRegistryKeys, BindingStealsFromEveryOtherSlotAndTextsFollow)
{
    ToolRegistry r;
    // Stored in lower case and taken from the action that had it, so the character does not end up
    // on two actions.
    r.setAltKey (toolPencil, 'Z');
    EXPECT_EQ (r.getBinding (toolPencil).altKey, 'z');
    EXPECT_EQ (r.getBinding (zoomToFit).key, 0);
    EXPECT_EQ (r.getKeyText (zoomToFit), "");
    EXPECT_EQ (r.getBindingText (toolPencil), "V/Z");

    r.setKey (toolCut, 'h');  // Select's alt key
    EXPECT_EQ (r.getBinding (toolSelect).altKey, 0);
    EXPECT_EQ (r.getBindingText (toolSelect), "E");
    // Key and alt are joined by a slash, and this key is itself a slash: '/' + '/' + '?'.
    EXPECT_EQ (r.getBindingText (toggleHelp), "//?");

    r.clearAltKey (toolPencil);
    EXPECT_FALSE (r.hasAltKey (toolPencil));
    EXPECT_EQ (r.getAltKeyText (toolPencil), "");
    r.setKey (openLFODialog, 'q');  // no record: nothing happens anywhere
    // -1 is no action's id, so the search leaves nobody out and would find 'q' on any record.
    EXPECT_FALSE (r.findActionForKey (-1, 'q').conflict);

    // Only what differs from the defaults is stored, the stolen-from actions included.
    const auto stored = juce::JSON::toString (r.writeShortcuts(), true);
    // Cleared slots are written as "" and not left out, because loading keeps the default alt when
    // the field is missing: without it the pencil would get its 'm' back.
    EXPECT_EQ (stored, juce::String (R"({"toolPencil": {"key": "v", "alt": ""}, "toolSelect": {"key": "e", "alt": ""}, )"
                                     R"("toolCut": {"key": "h", "alt": ""}, "zoomToFit": {"key": "", "alt": ""}})"));
    ToolRegistry reloaded;
    reloaded.loadShortcuts (r.writeShortcuts());
    for (const int id : getShortcutActionList())
    {
        EXPECT_EQ (reloaded.getBinding (id).key, r.getBinding (id).key) << id;
        EXPECT_EQ (reloaded.getBinding (id).altKey, r.getBinding (id).altKey) << id;
    }
}

TEST (ToolRegistryKeys, ModifierHeldAndConflicts)
{
    ToolRegistry r;
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier), alt (juce::ModifierKeys::altModifier),
        shift (juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (r.isModifierActionHeld (highlightSelect, ctrl));
    EXPECT_FALSE (r.isModifierActionHeld (highlightSelect, alt));
    EXPECT_TRUE (r.isModifierActionHeld (addPitchPoints, alt));
    // An id without a modifier action is not held, counts as being at its default and gives an
    // empty conflict text.
    EXPECT_FALSE (r.isModifierActionHeld (7, ctrl));
    EXPECT_FALSE (r.hasAnyModifierConflict());

    r.setModifierKind (addPitchPoints, modifierRawCtrl);
    EXPECT_TRUE (r.isModifierActionHeld (addPitchPoints, ctrl));
    EXPECT_FALSE (r.hasModifierConflict (addPitchPoints));  // raw Ctrl is a kind of its own
    EXPECT_FALSE (r.isModifierAtDefault (addPitchPoints));
    EXPECT_TRUE (r.isModifierAtDefault (99));

    // Unlike setKey, setModifierKind takes nothing away from the other action. Both end up on
    // Shift, and each reports the other by name.
    r.setModifierKind (addPitchPoints, modifierShift);
    r.setModifierKind (highlightSelect, modifierShift);
    EXPECT_TRUE (r.isModifierActionHeld (highlightSelect, shift));
    EXPECT_TRUE (r.hasModifierConflict (highlightSelect));
    EXPECT_TRUE (r.hasAnyModifierConflict());
    EXPECT_EQ (r.getModifierConflictText (highlightSelect), "Add Pitch Points");
    EXPECT_EQ (r.getModifierConflictText (addPitchPoints), "Highlight Select");
    EXPECT_EQ (r.getModifierConflictText (99), "");
}

TEST (ToolRegistryKeys, DisplayOrders)
{
    const auto& keys = getShortcutActionList();
    // Stops the test on a mismatch, because the fixed indexes below need the entries to exist. The
    // order is for display and not by id: the equation action has id 22 yet sits at index 14.
    ASSERT_EQ (keys.size(), 22u);
    EXPECT_EQ (keys.front(), toolPencil);
    EXPECT_EQ (keys[14], actionEquation);  // the equation action sits with the editing ones
    EXPECT_EQ (keys[15], zoomToFit);
    EXPECT_EQ (keys.back(), holdErase);
    EXPECT_EQ (getModifierActionList(), (std::vector<int> { highlightSelect, addPitchPoints }));
}

class KeyBindingEditorTest : public ::testing::Test
{
protected:
    RollShortcutSheetState state;
    ToolRegistry registry;
    int saves = 0;
    // Declared last, since it is built from the state and registry above and its save callback
    // counts into saves.
    RollKeyBindingEditor editor { state, registry, [this] { ++saves; } };
};

// The flag of startCapture picks the slot: true for alt, false for primary. An accepted key ends
// the capture, writes the binding and saves once.
TEST_F (KeyBindingEditorTest, CapturingAKeyNamesTheActionItTookItFrom)
{
    editor.startCapture (toolPencil, true);
    EXPECT_TRUE (editor.captureKey (press ('z')));
    EXPECT_EQ (state.statusText, "Unbound \"Zoom to Fit\" (was Z)");
    EXPECT_FALSE (state.captureActive);
    EXPECT_EQ (registry.getBinding (toolPencil).altKey, 'z');
    EXPECT_EQ (saves, 1);

    editor.startCapture (toolBrush, false);
    editor.captureKey (press ('q'));
    EXPECT_EQ (state.statusText, "");
    EXPECT_EQ (registry.getBinding (toolBrush).key, 'q');
}

TEST_F (KeyBindingEditorTest, EscapeDeleteAndUnprintableKeys)
{
    editor.startCapture (toolCut, false);
    // Planted so that the empty text after Escape proves it was cleared.
    state.statusText = "old";
    editor.captureKey (juce::KeyPress (juce::KeyPress::backspaceKey));  // primary slot: nothing
    EXPECT_TRUE (state.captureActive);
    EXPECT_EQ (registry.getBinding (toolCut).key, 'c');
    // The registry refuses a space as a binding, so the capture keeps waiting for another key.
    editor.captureKey (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    EXPECT_TRUE (state.captureActive);
    editor.captureKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (state.captureActive);
    EXPECT_EQ (state.statusText, "");
    EXPECT_EQ (saves, 0);

    // In the alt slot Delete is a command that empties the slot and saves, where Escape left
    // without saving.
    editor.startCapture (toolSelect, true);
    editor.captureKey (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (state.statusText, "Removed alt key");
    EXPECT_FALSE (registry.hasAltKey (toolSelect));
    EXPECT_EQ (saves, 1);
}

TEST_F (KeyBindingEditorTest, RightClicksOnChips)
{
    editor.rightClickChip (toolPencil, true);
    EXPECT_EQ (state.statusText, "Cleared alt key for \"Pencil\"");
    EXPECT_EQ (registry.getBindingText (toolPencil), "V");

    // With an alt key present, clearing the primary promotes it: E/H becomes H. The next right
    // click finds no alt left and empties the action.
    editor.rightClickChip (toolSelect, false);
    EXPECT_EQ (state.statusText, "Moved alt key to primary for \"Select\"");
    EXPECT_EQ (registry.getBindingText (toolSelect), "H");

    editor.rightClickChip (toolSelect, false);
    EXPECT_EQ (state.statusText, "Cleared \"Select\"");
    EXPECT_FALSE (registry.hasKey (toolSelect));
    EXPECT_EQ (saves, 3);
}

TEST_F (KeyBindingEditorTest, ModifierCyclingConflictsBlockLeavingUntilFixed)
{
    editor.cycleModifier (addPitchPoints);  // Alt -> Shift
    EXPECT_EQ (state.statusText, "Add Pitch Points set to Shift");
    EXPECT_EQ (saves, 1);
    editor.cycleModifier (highlightSelect);  // Ctrl -> Alt
    // The registry does take the conflicting Shift; only the save callback is held back, so saves
    // stays at 2.
    editor.cycleModifier (highlightSelect);  // Alt -> Shift: conflict, not saved
    EXPECT_EQ (state.statusText, "Highlight Select conflicts with Add Pitch Points");
    EXPECT_EQ (saves, 2);

    state.keyEditorOpen = true;
    // Starts on tab 0 so that the refused leave visibly moves the editor to tab 1.
    state.keyEditorTab = 0;
    EXPECT_FALSE (editor.tryLeave());
    EXPECT_EQ (state.statusText, "Fix conflicts first!");
    EXPECT_EQ (state.keyEditorTab, 1);
    EXPECT_TRUE (state.keyEditorOpen);

    editor.cycleModifier (highlightSelect);  // Shift -> Ctrl
    EXPECT_TRUE (editor.tryLeave());
    EXPECT_FALSE (state.keyEditorOpen);

    // Set directly, since the cycle Ctrl, Alt, Shift, Ctrl does not pass through raw Ctrl.
    registry.setModifierKind (addPitchPoints, modifierRawCtrl);
    editor.cycleModifier (addPitchPoints);  // raw Ctrl goes to Ctrl
    EXPECT_EQ (registry.getModifierBinding (addPitchPoints).modifier, modifierCtrl);
}

TEST_F (KeyBindingEditorTest, ResetRestoresEverything)
{
    // This also takes 'z' from Zoom to Fit, so the reset has two key records to bring back. Calls
    // made on the registry itself do not save, hence the single save below.
    registry.setKey (toolBrush, 'z');
    registry.setModifierKind (highlightSelect, modifierShift);
    editor.resetDefaults();
    EXPECT_EQ (state.statusText, "Reset to defaults");
    EXPECT_TRUE (registry.writeShortcuts().isVoid());
    EXPECT_TRUE (registry.writeModifiers().isVoid());
    EXPECT_EQ (saves, 1);
}

} // namespace
} // namespace tq
