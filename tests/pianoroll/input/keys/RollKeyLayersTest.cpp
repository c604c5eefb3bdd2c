// The modal layers of the roll's key chain: the shortcut sheet and its key capture, the naming
// fields, the Escape chain, the hold-to-erase key and keys nobody takes.

#include "RollKeyTestKeys.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Feeds key presses to the roll while one of its modal layers is open, and checks both the
// returned "used" flag and the state left behind. The tests open a layer by setting its flag
// directly, replace the hooks with lambdas that record or count, then send keys through press and
// pressCode. The order of layers is what matters: an open sheet, naming field or dialog sees a key
// before the tools do, so many checks pair "the key was used" with "the tool did not change". The
// key registry is shared and goes back to its defaults around each test.
TEST_F (RollKeyTest, SheetSearchTakesEveryKeyAndQuestionMarkCloses)
{
    roll->shortcutOverlayOpen = true;
    // A scrolled sheet to start with, so the check for 0 below shows that typing a search jumps
    // back to the top of the list.
    roll->shortcutScrollbar.offset = 40.0f;
    EXPECT_TRUE (press ('p'));
    EXPECT_TRUE (press ('e'));
    EXPECT_EQ (roll->getTool(), kToolPencil);  // the tool keys never saw them
    EXPECT_EQ (roll->shortcutSheet.searchText, "pe");
    EXPECT_FLOAT_EQ (roll->shortcutScrollbar.offset, 0.0f);
    EXPECT_TRUE (pressCode (juce::KeyPress::backspaceKey));
    EXPECT_EQ (roll->shortcutSheet.searchText, "p");
    EXPECT_TRUE (pressCode (juce::KeyPress::F5Key));  // unprintable: claimed, nothing typed
    EXPECT_EQ (roll->shortcutSheet.searchText, "p");

    // Built by hand because the key code and the typed character differ here: the code is '/' with
    // Shift held and the text is '?'. charKey would use '?' for both. The search must not take
    // this character although it is printable.
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('/', juce::ModifierKeys (kShiftKey), '?')));
    EXPECT_FALSE (roll->shortcutOverlayOpen);
    EXPECT_TRUE (roll->shortcutSheet.searchText.isEmpty());

    EXPECT_TRUE (press ('/'));  // toggleHelp opens it again
    EXPECT_TRUE (roll->shortcutOverlayOpen);
    EXPECT_TRUE (pressCode (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->shortcutOverlayOpen);
}

TEST_F (RollKeyTest, CaptureTakesAKeyFromAnotherAction)
{
    auto& sheet = roll->shortcutSheet;
    roll->shortcutOverlayOpen = true;
    sheet.keyEditorOpen = true;
    // The second argument picks the slot: false captures the main key, true the alternate one, as
    // the next test does.
    roll->keyBindingEditor().startCapture (actionChop, false);
    EXPECT_TRUE (press ('r'));
    // R belongs to Quick Ramp in the defaults restored by SetUp. A captured key moves rather than
    // being shared: Chop gains it, Quick Ramp is left with no key, and the status line names the
    // action that lost it.
    EXPECT_EQ (sheet.statusText, "Unbound \"Quick Ramp\" (was R)");
    EXPECT_FALSE (sheet.captureActive);
    EXPECT_EQ (getToolRegistry().getBinding (actionChop).key, 'r');
    EXPECT_FALSE (getToolRegistry().hasKey (quickRamp));

    // Escape with no capture leaves the editor; a second Escape closes the sheet
    EXPECT_TRUE (pressCode (juce::KeyPress::escapeKey));
    EXPECT_FALSE (sheet.keyEditorOpen);
    // Leaving the editor also drops the "Unbound" message, so it doesn't linger on the sheet.
    EXPECT_TRUE (sheet.statusText.isEmpty());
    EXPECT_TRUE (roll->shortcutOverlayOpen);
    EXPECT_TRUE (pressCode (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->shortcutOverlayOpen);
}

TEST_F (RollKeyTest, CaptureOfTheAlternateSlotAndItsRemoval)
{
    auto& sheet = roll->shortcutSheet;
    roll->shortcutOverlayOpen = true;
    sheet.keyEditorOpen = true;
    roll->keyBindingEditor().startCapture (toolCut, true);
    EXPECT_TRUE (press (' '));  // space is never offered: capture goes on
    EXPECT_TRUE (sheet.captureActive);
    // No default action holds 9 (UnmatchedKeysAreNotUsed relies on that too), so nothing is
    // unbound and the status stays empty, unlike the R case above.
    EXPECT_TRUE (press ('9'));
    EXPECT_TRUE (sheet.statusText.isEmpty());
    EXPECT_EQ (getToolRegistry().getBinding (toolCut).altKey, '9');

    // The capture ended with the 9, so it has to be started again. During a capture Delete empties
    // the slot instead of becoming its key.
    roll->keyBindingEditor().startCapture (toolCut, true);
    EXPECT_TRUE (pressCode (juce::KeyPress::deleteKey));
    EXPECT_EQ (sheet.statusText, "Removed alt key");
    EXPECT_FALSE (getToolRegistry().hasAltKey (toolCut));
}

// One run of the naming test: which field is open, the characters typed into it, and the name the
// save hook must receive.
struct NamingCase
{
    const char* name;
    bool gradient;
    juce::String typed;
    juce::String saved;
};

class RollNamingKeyTest : public RollKeyTest, public ::testing::WithParamInterface<NamingCase>
{
};

// Types a name, adds an x, takes it back with Backspace and saves with Enter. For "warm" the text
// goes warm, warmx, warm. The x and Backspace cancel out unless the field is full, and the empty
// cases end up empty again, which is where the numbered name comes in.
TEST_P (RollNamingKeyTest, EnterSavesTheTypedOrNumberedName)
{
    const auto c = GetParam();
    auto& k = roll->keyCommands;
    juce::String saved;
    // A value that no expected result uses, so a hook that never ran can't pass for one that was
    // given note 7.
    int savedNote = -2;
    // An unnamed entry is numbered one past the saved count: 3 saved gradients give "Gradient 4"
    // and 1 saved design gives "Design 2".
    k.hooks.savedGradientCount = [] { return 3; };
    k.hooks.savedDesignCount = [] { return 1; };
    k.hooks.saveGradient = [&] (const juce::String& name, int note) { saved = name, savedNote = note; };
    k.hooks.saveDesign = [&] (const juce::String& name) { saved = name; };
    roll->colourPickerOpen = true;
    // The note the gradient is being designed for. Enter must hand this id on to saveGradient.
    k.designNoteId = 7;
    (c.gradient ? k.gradientName : k.designName).active = true;
    for (const auto ch : c.typed)
        EXPECT_TRUE (press (ch));
    EXPECT_TRUE (press ('x'));  // hold-to-erase never sees it
    EXPECT_FALSE (roll->toolHold.active);
    EXPECT_TRUE (pressCode (juce::KeyPress::backspaceKey));
    EXPECT_TRUE (pressCode (juce::KeyPress::returnKey));
    EXPECT_EQ (saved, c.saved);
    // Only the gradient hook takes a note id; in the design cases savedNote keeps its starting
    // value.
    if (c.gradient)
    {
        EXPECT_EQ (savedNote, 7);
    }
    EXPECT_FALSE (k.gradientName.active || k.designName.active);
    EXPECT_TRUE (k.gradientName.text.isEmpty() && k.designName.text.isEmpty());
}

// The lambda turns the case name into the test's suffix, so names must be unique and hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P (Fields, RollNamingKeyTest,
                          ::testing::Values (NamingCase { "emptyGradient", true, "", "Gradient 4" },
                                             NamingCase { "typedGradient", true, "warm", "warm" },
                                             NamingCase { "emptyDesign", false, "", "Design 2" },
                                             // 25 typed, 20 kept, then x refused and Backspace: 19
                                             NamingCase { "longDesign", false, "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrs" }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Two spaces count as no name, so Enter saves the fallback "My Theme". The second round types 30
// letters, of which 24 stay, and leaves with Escape.
TEST_F (RollKeyTest, ThemeNameOfSpacesIsMyThemeAndTheLimitIs24)
{
    auto& k = roll->keyCommands;
    juce::StringArray saved;
    k.hooks.saveTheme = [&] (const juce::String& name) { saved.add (name); };
    roll->designModalOpen = true;
    k.themeName.active = true;
    press (' ');
    press (' ');
    pressCode (juce::KeyPress::returnKey);
    k.themeName.active = true;
    for (int i = 0; i < 30; ++i)
        press ('a');
    EXPECT_EQ (k.themeName.text.length(), 24);
    pressCode (juce::KeyPress::escapeKey);  // dropped
    EXPECT_FALSE (k.themeName.active);
    // A single entry in the list also proves that the Escape above saved nothing.
    EXPECT_EQ (saved, juce::StringArray ("My Theme"));
}

// The expected order is export, design, camera, set pitch, then a cancellable dialog, then the
// equation dialog. The flags are set in a different order on purpose, since the order of closing
// must not depend on the order of opening.
TEST_F (RollKeyTest, EscapeClosesOneModalAtATimeInOrder)
{
    auto& k = roll->keyCommands;
    int cancels = 0, equationCloses = 0;
    // Starts as true so that closing the design modal has to switch it off to pass.
    bool eyedropper = true;
    k.hooks.setEyedropperActive = [&] (bool on) { eyedropper = on; };
    // Answers true on the first call and false afterwards, like a dialog that is gone once
    // cancelled. The equation hook below works the same way, which lets later presses of Escape
    // fall through to the next layer.
    k.hooks.cancelOpenDialog = [&] { return cancels++ == 0; };
    k.hooks.closeEquationDialog = [&] { return equationCloses++ == 0; };
    roll->designModalOpen = true;
    // The name field is inactive but still holds text. An active field would take the Escape for
    // itself, as the theme name test shows; an inactive one lets it reach the modal, which clears
    // the leftover text as it closes.
    k.themeName = { false, "kept" };
    roll->setPitchOpen = true;
    roll->cameraModalOpen = true;
    roll->exportModalOpen = true;

    const auto escape = [this] { return pressCode (juce::KeyPress::escapeKey); };
    EXPECT_TRUE (escape());
    EXPECT_FALSE (roll->exportModalOpen);
    EXPECT_TRUE (roll->designModalOpen);
    EXPECT_TRUE (escape());
    EXPECT_FALSE (roll->designModalOpen);
    EXPECT_TRUE (k.themeName.text.isEmpty());
    EXPECT_FALSE (eyedropper);
    EXPECT_TRUE (roll->cameraModalOpen && roll->setPitchOpen);
    EXPECT_TRUE (escape());
    EXPECT_FALSE (roll->cameraModalOpen);
    EXPECT_TRUE (roll->setPitchOpen);
    EXPECT_TRUE (escape());
    EXPECT_FALSE (roll->setPitchOpen);
    // Four presses have closed four modals, and the dialog hook has not been asked to cancel
    // anything yet.
    EXPECT_EQ (cancels, 0);
    EXPECT_TRUE (escape());  // the first dialog with a cancel callback
    EXPECT_EQ (cancels, 1);
    EXPECT_EQ (equationCloses, 0);
    EXPECT_TRUE (escape());
    EXPECT_EQ (equationCloses, 1);
    // nothing left, no processor: Escape is not used
    EXPECT_FALSE (escape());
}

TEST_F (RollKeyTest, HoldEraseKeyStartsTheHoldOnceAndAltPassesOn)
{
    EXPECT_TRUE (press ('x'));
    EXPECT_TRUE (roll->toolHold.active);
    EXPECT_EQ (roll->toolHold.keyCode, 'X');
    // Overwrites the stored key as a marker. If the repeated press began the hold again, it would
    // write 'X' back and the check for 0 would fail.
    roll->toolHold.keyCode = 0;
    EXPECT_TRUE (press ('x'));  // already held: not begun again
    EXPECT_EQ (roll->toolHold.keyCode, 0);
    // Ends the hold by hand, so the Alt press is judged as a fresh press and not as a repeat of a
    // held key.
    roll->toolHold.active = false;
    EXPECT_FALSE (press ('x', kAltKey));
    EXPECT_FALSE (roll->toolHold.active);
}

TEST_F (RollKeyTest, AuditionKeyPickerTakesKeysOnlyWithABox)
{
    int seen = 0;
    roll->keyCommands.hooks.auditionKeyPickerKeyPressed = [&seen] (const juce::KeyPress&) { return ++seen > 0; };
    roll->auditionKeyPickerOpen = true;
    // Any box with an area will do; the picker takes keys while its box is not empty.
    roll->auditionKeyPickerRect = { 10.0f, 10.0f, 100.0f, 40.0f };
    EXPECT_TRUE (press ('p'));
    EXPECT_EQ (seen, 1);
    EXPECT_EQ (roll->getTool(), kToolPencil);
    roll->auditionKeyPickerRect = {};
    EXPECT_TRUE (press ('p'));  // an empty box closes the picker; the key goes on to the tools
    EXPECT_FALSE (roll->auditionKeyPickerOpen);
    EXPECT_EQ (seen, 1);
    EXPECT_EQ (roll->getTool(), kToolPoint);
}

TEST_F (RollKeyTest, CtrlTStartsFreeTransformWhenTheSettingIsOn)
{
    // The setting lives in a process-wide object, so its old value is kept and put back at the
    // end. The checks between are EXPECTs, which don't leave the test early, so the last line is
    // reached even when one fails.
    int starts = 0;
    roll->commandHooks.startFreeTransform = [&starts] (const RollCommandHooks::NoteIds&) { ++starts; };
    auto& setting = AppSettings::getInstance().freeTransformShortcut;
    const bool saved = setting;
    setting = true;
    EXPECT_TRUE (press ('t', kCtrlKey));
    EXPECT_EQ (starts, 1);
    EXPECT_FALSE (press ('t', kCtrlKey | kShiftKey));
    setting = false;
    // The return value is left unchecked; with the setting off, what counts is that no second
    // transform starts.
    press ('t', kCtrlKey);
    EXPECT_EQ (starts, 1);
    setting = saved;
}

// The roll must return false for these keys so that whoever comes next can still have them. The
// undo depth shows that none of them edited the notes on the way through.
TEST_F (RollKeyTest, UnmatchedKeysAreNotUsed)
{
    for (const auto& key : { codeKey (juce::KeyPress::F7Key), charKey ('9'), charKey ('i'), charKey ('i', kCtrlKey),
                             codeKey (juce::KeyPress::upKey, kAltKey), codeKey (juce::KeyPress::tabKey) })
        EXPECT_FALSE (roll->keyPressed (key)) << key.getTextDescription();
    EXPECT_EQ (seq.getUndoDepth(), 0);
}

} // namespace
} // namespace tq::test
