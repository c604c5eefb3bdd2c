// The erase-hold key, the tool cursors, the editable area and the Stamp audition key.

#include "RollKeyboardFixture.h"

namespace tq::test
{
namespace
{

// Checks an eraser that lasts as long as a key is held, the cursor shown for each tool, which
// points of the roll count as editable, and the matching of a configurable audition key. SetUp
// puts the faked pointer at the centre of the roll's content and swaps the erase stroke for a
// recorder, so a test can count strokes and read their positions in `erased`. A key has to be
// pressed in the faked keyboard before the hold begins, because the hold is polled against that
// keyboard's state. The hover setting lives in the shared AppSettings, so it is saved before a
// test and put back after it.
class RollToolHoldTest : public RollKeyboardTest
{
protected:
    void SetUp() override
    {
        RollKeyboardTest::SetUp();
        const auto area = roll->getRollContentArea();
        clock.pointer = area.getCentre();
        clock.pointerOver = true;
        savedHover = AppSettings::getInstance().holdEraseHover;
        roll->inputHooks.eraseStrokeStep = [this] (float x, float y) { erased.emplace_back (x, y); };
    }

    void TearDown() override
    {
        AppSettings::getInstance().holdEraseHover = savedHover;
        RollKeyboardTest::TearDown();
    }

    static constexpr int kX = 'X';
    std::vector<juce::Point<float>> erased;
    bool savedHover = false;
};

TEST_F (RollToolHoldTest, HoldShowsTheEraserUntilTheKeyIsUp)
{
    // With hover erasing off, the hold changes the cursor but makes no stroke, which is why
    // `erased` has to stay empty below.
    AppSettings::getInstance().holdEraseHover = false;
    keys.press (kX);
    roll->beginToolHoldKey (kX);
    EXPECT_TRUE (roll->toolHold.active);
    EXPECT_TRUE (roll->getMouseCursor() == roll->toolArt.eraserCursor);
    EXPECT_TRUE (erased.empty());
    EXPECT_TRUE (roll->isToolHoldKeyDown());

    keys.release (kX);
    // Asking is not a plain read: the poll that finds the key up also ends the hold, so the next
    // two checks depend on this call coming first.
    EXPECT_FALSE (roll->isToolHoldKeyDown());  // the poll sees the release
    EXPECT_FALSE (roll->toolHold.active);
    EXPECT_TRUE (roll->getMouseCursor() == roll->getToolCursor (kToolPencil));
}

TEST_F (RollToolHoldTest, HoverEraseRunsOnceWhenNoButtonIsHeld)
{
    AppSettings::getInstance().holdEraseHover = true;
    keys.press (kX);
    // A held mouse button keeps the start of the hold from erasing under the pointer, even with
    // hover erasing on.
    clock.buttonDown = true;
    roll->beginToolHoldKey (kX);
    EXPECT_TRUE (erased.empty());
    roll->updateToolCursor();
    clock.buttonDown = false;
    roll->beginToolHoldKey (kX);
    // A fatal check, because the next line reads erased[0] and that would be out of bounds on an
    // empty vector.
    ASSERT_EQ (erased.size(), 1u);
    EXPECT_EQ (erased[0], clock.pointer);

    // Outside the editable area: no eraser and no erase, but the hold runs.
    roll->updateToolCursor();
    // A point near the top left corner, outside the roll's content area, so the stroke count has
    // to stay at 1.
    clock.pointer = { 5.0f, 5.0f };
    roll->beginToolHoldKey (kX);
    EXPECT_TRUE (roll->toolHold.active);
    EXPECT_EQ (erased.size(), 1u);
    keys.release (kX);
    // The result is false although the call ended the hold: in JUCE that leaves the key change
    // unconsumed for other components.
    EXPECT_FALSE (roll->keyStateChanged (false));  // the release ends the hold
    EXPECT_FALSE (roll->toolHold.active);
}

// Two different guards: an open sheet stops a hold from starting, while a modal that opens later
// ends one already running.
TEST_F (RollToolHoldTest, NoHoldOverTheShortcutSheetOrAModal)
{
    keys.press (kX);
    roll->shortcutOverlayOpen = true;
    roll->beginToolHoldKey (kX);
    EXPECT_FALSE (roll->toolHold.active);
    roll->shortcutOverlayOpen = false;

    roll->beginToolHoldKey (kX);
    roll->preferencesOpen = true;  // a modal opening ends the hold at the next poll
    // The key is still pressed in the faked keyboard, so the false result comes from the modal and
    // not from a release.
    EXPECT_FALSE (roll->isToolHoldKeyDown());
    EXPECT_FALSE (roll->toolHold.active);
    roll->preferencesOpen = false;
}

TEST_F (RollToolHoldTest, ToolCursorsAndTheDragThatKeepsTheEraser)
{
    roll->setTool (kToolCamera);
    roll->updateToolCursor();
    EXPECT_TRUE (roll->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    // A number that matches no tool falls back to the Pencil's cursor.
    roll->setTool (42);
    roll->updateToolCursor();
    EXPECT_TRUE (roll->getMouseCursor() == roll->getToolCursor (kToolPencil));
    roll->setTool (kToolCut);
    roll->updateToolCursor();
    EXPECT_TRUE (roll->getMouseCursor() == roll->toolArt.toolCursors[kToolCut].get());

    roll->setMouseCursor (roll->toolArt.eraserCursor);
    // The tool is still Cut, so without this flag the refresh below would replace the eraser with
    // Cut's cursor in the middle of an erase drag.
    roll->toolHold.eraseDragging = true;
    roll->updateToolCursor();
    EXPECT_TRUE (roll->getMouseCursor() == roll->toolArt.eraserCursor);
    roll->toolHold.eraseDragging = false;
}

// The tool itself stays the same here; modifierKeysChanged swaps just the cursor, and letting go
// of Ctrl brings the tool's own cursor back.
TEST_F (RollToolHoldTest, CtrlTurnsThePencilIntoTheSelectCursor)
{
    roll->setTool (kToolPencil);
    roll->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (roll->getMouseCursor() == roll->getToolCursor (kToolSelect));
    roll->modifierKeysChanged (juce::ModifierKeys());
    EXPECT_TRUE (roll->getMouseCursor() == roll->getToolCursor (kToolPencil));

    roll->setTool (kToolPoint);
    // Set by hand as if the crosshair had been drawn: Alt keeps it with the Point tool, and the
    // change to no modifiers hides it.
    roll->canvas.crosshairVisible = true;
    roll->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_TRUE (roll->canvas.crosshairVisible);
    roll->modifierKeysChanged (juce::ModifierKeys());
    EXPECT_FALSE (roll->canvas.crosshairVisible);
}

TEST_F (RollToolHoldTest, EditableAreaLeavesOutThePaletteAndHelpStrip)
{
    const auto area = roll->getRollContentArea();
    // The area is half open: its left and top edges belong to it, its right and bottom edges do
    // not.
    EXPECT_TRUE (roll->isPointInEditableRoll (area.getX(), area.getY()));
    EXPECT_FALSE (roll->isPointInEditableRoll (area.getRight(), area.getY()));
    EXPECT_FALSE (roll->isPointInEditableRoll (area.getX(), area.getBottom()));
    const auto inside = area.getCentre();
    // A 10 x 10 palette centred on the tested point, so the point is covered whenever the palette
    // counts.
    roll->stampPaletteRect = juce::Rectangle<float> (inside.x - 5.0f, inside.y - 5.0f, 10.0f, 10.0f);
    EXPECT_TRUE (roll->isPointInEditableRoll (inside.x, inside.y));  // not the Stamp tool
    roll->setTool (kToolStamp);
    EXPECT_FALSE (roll->isPointInEditableRoll (inside.x, inside.y));
    roll->setTool (kToolPencil);
    // The same rectangle now stands for the help strip. It blocks the point once the strip is also
    // open; a leftover rectangle alone does not.
    roll->helpStripRect = roll->stampPaletteRect;
    EXPECT_TRUE (roll->isPointInEditableRoll (inside.x, inside.y));
    roll->helpStripOpen = true;
    EXPECT_FALSE (roll->isPointInEditableRoll (inside.x, inside.y));
    roll->helpStripOpen = false;
}

TEST_F (RollToolHoldTest, StampAuditionKey)
{
    // A reference, so the assignments below change the shared setting itself, while `saved` is a
    // copy that survives them. The checks are non-fatal, so the restoring line at the end is
    // reached even when a case fails.
    auto& setting = AppSettings::getInstance().stampAuditionKey;
    const auto saved = setting;
    struct Case { const char* stored; const char* text; juce::KeyPress matching, other; };
    // Each case holds a stored text, the text shown for it, a press that has to match and a near
    // miss. An empty setting means Shift+Space, so plain Space fails; "alt + a" accepts Alt+A and
    // refuses Ctrl+A, which shows that the modifier counts as much as the key.
    const Case cases[] = {
        { "", "Shift+Space", juce::KeyPress (' ', juce::ModifierKeys::shiftModifier, ' '), juce::KeyPress (' ') },
        { "alt + a", "Alt+A", juce::KeyPress ('A', juce::ModifierKeys::altModifier, 'a'),
          juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier, 'a') },
        { "ctrl + shift + F5", "Shift+F5",
          juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0),
          juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::shiftModifier, 0) },
        { "b", "B", juce::KeyPress ('b'), juce::KeyPress ('c') },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        setting = c.stored;
        EXPECT_EQ (roll->formatAuditionKeyText(), c.text);
        EXPECT_TRUE (roll->isAuditionKeyPress (c.matching));
        EXPECT_FALSE (roll->isAuditionKeyPress (c.other));
    }
    // Mouse buttons held with the key do not matter.
    setting = "";
    EXPECT_TRUE (roll->isAuditionKeyPress (juce::KeyPress (
        ' ', juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier), ' ')));
    setting = saved;
}

TEST (PhysicalKeys, FrameworkCodesMapToKeySymbols)
{
    // Both cases of a letter give the lower-case symbol, 0x61, since they are one physical key.
    EXPECT_EQ (platform::keySymbolForKeyCode ('A'), 0x61u);
    EXPECT_EQ (platform::keySymbolForKeyCode ('a'), 0x61u);
    EXPECT_EQ (platform::keySymbolForKeyCode (','), 0x2cu);
    EXPECT_EQ (platform::keySymbolForKeyCode (0x1b), 0xff1bu);  // Escape
    // Special keys land in the 0xff00 range that X11 uses for them, while printable ones such as
    // the comma keep their character code.
    EXPECT_EQ (platform::keySymbolForKeyCode (juce::KeyPress::leftKey), 0xff51u);
    EXPECT_EQ (platform::keySymbolForKeyCode (juce::KeyPress::numberPadAdd), 0xffabu);
    // Zero means that there is no symbol for the code, and a query for such a key then reports it
    // as up.
    EXPECT_EQ (platform::keySymbolForKeyCode (0x20ac), 0u);
    EXPECT_FALSE (platform::physicalKeys().isKeyDown (0x20ac));
}

} // namespace
} // namespace tq::test
