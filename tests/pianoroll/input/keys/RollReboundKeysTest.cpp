// A key bound in the key-binding editor acts at once, also where a fixed key of the roll used to
// take the letter first: bound through the sheet's own presses, then pressed with a note focused
// or selected.

#include "RollKeyTestKeys.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "support/PointBuilders.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class RollReboundKeyTest : public RollKeyTest
{
protected:
    void click (juce::Point<float> at)
    {
        roll->mouseDown (rollMouseEvent (*roll, at.x, at.y));
        roll->mouseUp (rollMouseEvent (*roll, at.x, at.y));
    }

    // Customize Shortcuts as a user goes: the sheet, CUSTOMIZE SHORTCUTS, the action's key slot,
    // the key and Done, which closes the sheet.
    void bindThroughTheSheet (int row, juce::juce_wchar key)
    {
        auto& sheet = roll->shortcutSheet;
        press ('/');
        ASSERT_TRUE (roll->shortcutOverlayOpen);
        paintSlot (PaintSlot::shortcutOverlay);
        click (sheet.customizeRect.getCentre());
        ASSERT_TRUE (sheet.keyEditorOpen);
        paintSlot (PaintSlot::shortcutOverlay);
        const float s = roll->uiScale();
        const float w = std::min (780.0f * s, roll->getWidth() - 40.0f), h = std::min (720.0f * s, roll->getHeight() - 40.0f);
        const float L = (roll->getWidth() - w) / 2.0f, T = (roll->getHeight() - h) / 2.0f;
        click ({ L + 30.0f * s + 20.0f * s, T + 106.0f * s + 38.0f * s * static_cast<float> (row) + 19.0f * s });
        ASSERT_TRUE (sheet.captureActive);
        press (key);
        ASSERT_FALSE (sheet.captureActive);
        paintSlot (PaintSlot::shortcutOverlay);
        click (sheet.doneRect.getCentre());
        ASSERT_FALSE (sheet.keyEditorOpen);
        ASSERT_FALSE (roll->shortcutOverlayOpen);
    }
};

// Done in Customize Shortcuts gives the keys back to the roll: "v" then picks the Pencil, as
// before the sheet opened, rather than typing into the sheet's search.
TEST_F (RollReboundKeyTest, DoneGivesTheNextKeysToTheRoll)
{
    auto& sheet = roll->shortcutSheet;
    roll->setTool (kToolSelect);
    press ('/');
    ASSERT_TRUE (roll->shortcutOverlayOpen);
    paintSlot (PaintSlot::shortcutOverlay);
    click (sheet.customizeRect.getCentre());
    ASSERT_TRUE (sheet.keyEditorOpen);
    paintSlot (PaintSlot::shortcutOverlay);
    click (sheet.doneRect.getCentre());
    EXPECT_FALSE (sheet.keyEditorOpen);
    EXPECT_FALSE (roll->shortcutOverlayOpen) << "Done left the sheet open";
    press ('v');
    press ('n');
    EXPECT_EQ (sheet.searchText, "") << "the keys went to the sheet's search";
    EXPECT_EQ (roll->tool, kToolPencil);
}

TEST_F (RollReboundKeyTest, ALetterBoundToAToolSelectsItAtOnceWithANoteFocusedOrSelected)
{
    struct Case
    {
        const char* name;
        juce::juce_wchar key;
        bool selected;  // else only focused
    };
    // N aligns note-ons and Q re-quantizes while no action holds the letter.
    for (const auto& c : { Case { "n focused", 'n', false }, Case { "n selected", 'n', true }, Case { "q selected", 'q', true } })
    {
        SCOPED_TRACE (c.name);
        getToolRegistry().resetToDefaults();
        seq.clear();
        const int id = add (curve (60, 0.0, 2.0, tq::testing::pitchCurve ({ { 0.0, 1.0 }, { 1.0, 2.0 } })));
        roll->setTool (kToolPencil);
        ASSERT_NO_FATAL_FAILURE (bindThroughTheSheet (2, c.key));  // row 2: the Perform tool
        ASSERT_EQ (getToolRegistry().getKeyText (toolPerform), juce::String::charToString (c.key).toUpperCase());

        roll->focusedNoteId = id;
        roll->selectedNoteIds.clear();
        if (c.selected)
            roll->selectedNoteIds.insert (id);
        const auto before = seq.getNotes();
        EXPECT_TRUE (press (c.key));
        EXPECT_EQ (roll->getTool(), kToolPerform);
        EXPECT_FALSE (seq.canUndo()) << "the letter's fixed command ran as well";
        EXPECT_EQ (seq.getNotes().front().start, before.front().start);
    }
}

TEST_F (RollReboundKeyTest, TheFixedLettersKeepTheirCommandsWhileNoActionHoldsThem)
{
    const int id = add (curve (60, 0.0, 2.0, tq::testing::pitchCurve ({ { 0.0, 1.0 }, { 1.0, 2.0 } })));
    roll->setTool (kToolPencil);
    roll->focusedNoteId = id;
    EXPECT_TRUE (press ('n'));  // Align Note-On
    EXPECT_EQ (roll->getTool(), kToolPencil);
    EXPECT_TRUE (seq.canUndo());
}

} // namespace
} // namespace tq::test
