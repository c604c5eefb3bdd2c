// Every label that names a key reads the current binding: keys rebound in Customize Shortcuts
// (the key editor's capture, as a user presses the keys) show at once in the File menu, the
// Equation dialog, the hint bar, the header scope's tooltip and menu, the note menus, the tool
// dialogs' hints and Quick Start; a command left without a key is named with none.

#include "EditorFixture.h"
#include "editor/core/EditorMenuCapture.h"

#include "app/AppSettings.h"
#include "app/ToolRegistry.h"
#include "pianoroll/commands/RollNoteCommandsState.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/RollShortcutSheet.h"
#include "pianoroll/modals/settings/RollQuickStartHints.h"
#include "tools/dialogs/EquationDialog.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class KeyLabelsFollowBindings : public SteppedEditorTest
{
protected:
    void SetUp() override
    {
        SteppedEditorTest::SetUp();
        getToolRegistry().resetToDefaults();
    }
    void TearDown() override
    {
        getToolRegistry().resetToDefaults();
        SteppedEditorTest::TearDown();
    }

    // Customize Shortcuts: a click on the action's key chip, then the key pressed.
    juce::String bind (int actionId, char key)
    {
        RollKeyBindingEditor keys (sheet, getToolRegistry(), [] {});
        keys.startCapture (actionId, false);
        keys.captureKey (juce::KeyPress (key, {}, static_cast<juce::juce_wchar> (key)));
        return sheet.statusText;
    }
    // A right-click on the action's key chip (with no alternative key it clears the binding).
    void unbind (int actionId)
    {
        RollKeyBindingEditor keys (sheet, getToolRegistry(), [] {});
        keys.rightClickChip (actionId, false);
        if (getToolRegistry().hasKey (actionId))
            keys.rightClickChip (actionId, false);
    }

    juce::String fileMenuText (TonquillAudioProcessorEditor& e, int id)
    {
        menus.attach (e);
        e.showFileMenu();
        return menus.item (id).text;
    }

    juce::String hintForTool (TonquillAudioProcessorEditor& e, int tool)
    {
        e.roll.tool = tool;
        e.roll.status.hoverHint.clear();
        e.roll.hintText.clear();  // (a timed hint, such as the File menu's about web pages)
        e.roll.statusText.clear();
        const juce::Image* icon = nullptr;
        return e.roll.updateStatusHint (icon);
    }

    RollShortcutSheetState sheet;
    EditorMenuCapture menus;
};

constexpr int kOpenVisualizer = 400;  // the header scope's menu item

juce::String textOf (const RollMenuItems& items, int id)
{
    const auto* found = findRollMenuItem (items, id);
    return found != nullptr ? found->text : juce::String ("(none)");
}

TEST_F (KeyLabelsFollowBindings, YBoundToBrushLeavesEquationWithoutAKeyEverywhere)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    processor->outputModeChosen.store (true);
    auto& e = openSteppedEditor();
    EXPECT_EQ (fileMenuText (e, fileEquation), "Equation to MIDI...  (Y)");

    EXPECT_EQ (bind (toolBrush, 'y'), "Unbound \"Equation\" (was Y)");
    EXPECT_EQ (fileMenuText (e, fileEquation), "Equation to MIDI...");
    ASSERT_TRUE (e.roll.showEquationDialog());
    ASSERT_NE (e.roll.editDialogs.equationDialog, nullptr);
    EXPECT_TRUE (e.roll.editDialogs.equationDialog->getSubtitle().endsWith ("Cmd/Ctrl+Enter: place"))
        << e.roll.editDialogs.equationDialog->getSubtitle();
    EXPECT_TRUE (hintForTool (e, kToolBrush).startsWith ("(Y) Brush")) << hintForTool (e, kToolBrush);
    const auto quickStart = quickStartHints (5, getToolRegistry(), 0).joinIntoString ("\n");
    EXPECT_TRUE (quickStart.contains ("Y=Brush")) << quickStart;
    EXPECT_FALSE (quickStart.contains ("B=Brush")) << quickStart;

    // Equation on Q: named with Q.
    bind (actionEquation, 'q');
    EXPECT_EQ (fileMenuText (e, fileEquation), "Equation to MIDI...  (Q)");
    ASSERT_TRUE (e.roll.showEquationDialog());
    EXPECT_TRUE (e.roll.editDialogs.equationDialog->getSubtitle().endsWith ("place  (Q)"))
        << e.roll.editDialogs.equationDialog->getSubtitle();
}

TEST_F (KeyLabelsFollowBindings, EveryLabelNamesTheKeyAsBoundOrNone)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    processor->outputModeChosen.store (true);
    auto& e = openSteppedEditor();
    auto& roll = e.roll;
    auto& keys = getToolRegistry();

    // O to Select: the Visualizer has no key.
    bind (toolSelect, 'o');
    EXPECT_EQ (fileMenuText (e, fileVisualizer), "Visualizer");
    EXPECT_FALSE (e.headerScope.getTooltip().contains ("(O)")) << e.headerScope.getTooltip();
    EXPECT_EQ (textOf (e.headerScope.getMenuItems(), kOpenVisualizer), "Open Visualizer");
    EXPECT_TRUE (hintForTool (e, kToolSelect).startsWith ("(O) Select")) << hintForTool (e, kToolSelect);
    // The Visualizer on I: named with I.
    bind (toggleOscilloscope, 'i');
    EXPECT_EQ (fileMenuText (e, fileVisualizer), "Visualizer  (I)");
    EXPECT_TRUE (e.headerScope.getTooltip().contains ("Visualizer (I)")) << e.headerScope.getTooltip();
    EXPECT_EQ (textOf (e.headerScope.getMenuItems(), kOpenVisualizer), "Open Visualizer  (I)");

    // Two selected notes: the selection menu names Join, Strum, Unison and Chop by their keys.
    const int a = processor->mainSequence.addNote (60, 0.0, 1.0);
    const int b = processor->mainSequence.addNote (64, 1.0, 1.0);
    roll.refreshNoteCache();
    roll.selectedNoteIds = { a, b };
    bind (quickJoin, 'n');
    bind (actionStrum, 'a');
    unbind (actionUnison);
    unbind (actionChop);
    auto items = roll.getNoteMenuItems (a);
    EXPECT_EQ (textOf (items, 3), "Join 2 notes  (N)");
    EXPECT_EQ (textOf (items, 13), "Strum 2 notes  (Ctrl+A)");
    EXPECT_EQ (textOf (items, 10), "Detuned Unison...");
    EXPECT_EQ (textOf (items, 20), "Chop...");
    // The note's own menu.
    RollNoteMenuContext context;
    context.targetNoteId = a;
    items = roll.getNoteContextMenuItems (context);
    EXPECT_EQ (textOf (items, noteMenuUnison), "Detuned Unison...");
    EXPECT_EQ (textOf (items, noteMenuChop), "Chop...");
    EXPECT_EQ (textOf (items, noteMenuLfo), "LFO...  (Ctrl+L)");
    bind (quickLFO, 'd');
    EXPECT_EQ (textOf (roll.getNoteContextMenuItems (context), noteMenuLfo), "LFO...  (Ctrl+D)");

    // The tool dialogs' hints and Quick Start.
    EXPECT_EQ (keys.quickApplyText (quickJoin), "Quick Apply: N   Settings: Ctrl+N");
    EXPECT_EQ (keys.quickApplyText (actionChop), "");
    const auto editing = quickStartHints (1, keys, 0).joinIntoString ("\n");
    EXPECT_TRUE (editing.contains ("N = join notes/points")) << editing;
    EXPECT_TRUE (editing.contains ("D = quick LFO, Ctrl+D = editor")) << editing;
    EXPECT_FALSE (editing.contains ("Ctrl+L")) << editing;

    // A tool without a key: its hint names none.
    unbind (toolCut);
    EXPECT_TRUE (hintForTool (e, kToolCut).startsWith ("Cut  |")) << hintForTool (e, kToolCut);
    const auto tools = quickStartHints (5, keys, 0).joinIntoString ("\n");
    EXPECT_FALSE (tools.contains ("=Cut")) << tools;
    for (const auto& row : buildShortcutRows (keys))
        EXPECT_FALSE (row.key.startsWith ("Hold +") || row.key.startsWith (" ")) << row.key;
}

} // namespace
} // namespace tq::test
