// The one key table the roll plays from and the Computer Keyboard panel draws: every cell of
// every layout plays what the panel shows, a few cells checked by hand, and the roll's own
// factory opening the real panel.

#include "pianoroll/core/RollProcessorFixture.h"

#include "ui/ComputerKeyLayouts.h"
#include "tools/dialogs/KeyboardMidiDialog.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Compares the key table that the panel draws with the notes the roll plays from it, in all three
// layouts, and then opens the panel through the roll's own hook. The chosen layout lives in the
// shared AppSettings, so the fixture saves it before a test and puts it back afterwards. Notes are
// 12 times the roll's octave plus the cell's semitone. The last test follows values both ways,
// through pointers the panel holds and callbacks it fires.
class ComputerKeyLayoutsTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        RollProcessorTest::SetUp();
        savedLayout = AppSettings::getInstance().keyboardLayout;
    }
    void TearDown() override
    {
        AppSettings::getInstance().keyboardLayout = savedLayout;
        RollProcessorTest::TearDown();
    }
    int savedLayout = 0;
};

TEST_F (ComputerKeyLayoutsTest, EveryCellPlaysWhatThePanelShows)
{
    roll->keyboardOctave = 3;
    for (int layout = 0; layout < 3; ++layout)
    {
        AppSettings::getInstance().keyboardLayout = layout;
        int keys = 0;
        for (const auto& row : getComputerKeyLayout (layout))
            for (const auto& cell : row)
            {
                // Cells with a negative semitone play nothing and are left out of the count.
                if (cell.semitone < 0)
                    continue;
                ++keys;
                // Octave 3 gives the base 3 x 12 = 36. The cast matters where char is signed: a
                // label above 127 would otherwise arrive as a negative key code.
                EXPECT_EQ (roll->computerKeyToNote (static_cast<unsigned char> (cell.label)), 36 + cell.semitone)
                    << "layout " << layout << " key " << cell.label;
                // The panel names the note that plays: Z is C2 and Q is C3 at octave 3.
                EXPECT_EQ (getMidiNoteName (roll->computerKeyToNote (static_cast<unsigned char> (cell.label))),
                           getMidiNoteName (cell.semitone + 12 * 3));
            }
        EXPECT_EQ (keys, 34) << "two rows of 17";
    }
}

struct KeyCase
{
    int layout;
    char key;
    int semitone;  // -1: plays nothing
};

TEST_F (ComputerKeyLayoutsTest, TheThreeLayoutsByHand)
{
    // Case does not matter: z and Z play the same note. The rows overlap in pitch, so in layout 1
    // both ':' and 'Z' play semitone 14.
    const KeyCase cases[] = {
        { 0, 'Z', 0 }, { 0, 'z', 0 }, { 0, 'S', 1 }, { 0, 'M', 11 }, { 0, ';', 15 }, { 0, '/', 16 }, { 0, 'Q', 12 }, { 0, '2', 13 },
        { 0, 'P', 28 }, { 0, 'A', -1 }, { 0, '4', -1 },
        { 1, 'W', 0 }, { 1, ',', 11 }, { 1, ';', 12 }, { 1, ':', 14 }, { 1, '!', 16 }, { 1, 'M', 15 }, { 1, 'A', 12 }, { 1, 'Z', 14 },
        { 1, 'Q', -1 }, { 1, '/', -1 },
        { 2, 'Y', 0 }, { 2, 'Z', 21 }, { 2, 'M', 11 }, { 2, 'Q', 12 },
    };
    // At octave 0 the note equals the semitone, so one expected number serves both checks, with -1
    // for a key that plays nothing.
    roll->keyboardOctave = 0;
    for (const auto& c : cases)
    {
        AppSettings::getInstance().keyboardLayout = c.layout;
        EXPECT_EQ (computerKeySemitone (c.layout, c.key), c.semitone) << c.layout << " " << c.key;
        EXPECT_EQ (roll->computerKeyToNote (c.key), c.semitone) << c.layout << " " << c.key;
    }
    // Compares addresses: an index outside the three layouts gives back layout 0 itself.
    EXPECT_EQ (&getComputerKeyLayout (7), &getComputerKeyLayout (0));
}

TEST_F (ComputerKeyLayoutsTest, TheRollOpensTheRealPanelOnItsValues)
{
    ASSERT_TRUE (roll->commandHooks.showKeyboardMidiDialog) << "the factory is installed";
    roll->commandHooks.showKeyboardMidiDialog();
    auto* panel = dynamic_cast<KeyboardMidiDialog*> (roll->noteDialogs.keyboardMidiDialog.get());
    ASSERT_NE (panel, nullptr);
    // The panel points straight at the roll's own fields, so it sees changes without being told.
    EXPECT_EQ (panel->enabledFlag, &roll->canvas.keyboardMidiActive);
    EXPECT_EQ (panel->octaveValue, &roll->keyboardOctave);
    EXPECT_EQ (panel->heldKeys, &roll->computerKeyboard.heldNotes);
    panel->onEnabledChanged (true);
    EXPECT_TRUE (roll->canvas.keyboardMidiActive);
    panel->onOctaveChanged (5);
    EXPECT_EQ (roll->keyboardOctave, 5);
    EXPECT_EQ (panel->getOctave(), 5);
    // This destroys the panel and leaves the pointer dangling; the checks after it go through the
    // roll only.
    panel->onClosed();
    EXPECT_EQ (roll->noteDialogs.keyboardMidiDialog, nullptr);
    EXPECT_TRUE (roll->canvas.keyboardMidiActive) << "closing leaves Keyboard MIDI as it was";
    // Lets queued messages run before the fixture takes the roll down.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

} // namespace
} // namespace tq::test
