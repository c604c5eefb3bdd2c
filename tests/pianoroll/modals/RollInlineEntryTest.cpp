// The inline entries over the canvas: the hex colour entry (parse, the custom skin, the
// playhead slot, focus loss) and the scan set-up's tempo entry (filter and guess).

#include "pianoroll/core/RollFixture.h"
#include "app/Theme.h"
#include "support/TestSupport.h"

namespace tq::test
{
namespace
{

// Checks how typed colours and tempos are read and how the roll's two inline text entries behave.
// The two table tests call free functions and need no roll. The fixture tests open an entry on the
// roll, end it through a key callback or closeInlineTextEditor, then look at the theme, the roll's
// fields and its child components. An accepted colour is written into the shared theme, so the
// fixture saves the skins before a test and puts them back afterwards.
TEST (RollHexColourText, ParseTable)
{
    struct Case { const char* text; std::optional<std::uint32_t> colour; };
    // Six digits get alpha 0xFF; eight digits carry their own alpha first, so 80112233 keeps 0x80.
    // A # may stand anywhere and outer spaces or a 0x prefix are dropped, but an inner space or
    // another digit count gives nullopt.
    const Case cases[] = {
        { "00ff00", 0xFF00FF00u },   { "#FF00FF00", 0xFF00FF00u }, { "  0x80112233 ", 0x80112233u },
        { "#ab#cd#ef", 0xFFABCDEFu }, { "0XaBcDeF", 0xFFABCDEFu }, { "fff", std::nullopt },
        { "1234567", std::nullopt },  { "gg0000", std::nullopt },   { "", std::nullopt },
        { "12 34 56", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseHexColourText (c.text), c.colour) << c.text;
}

TEST (RollScanTempo, GuessFromFileNames)
{
    struct Case { const char* name; double bpm; };
    // 0.0 means no guess. The number may stand before or after "bpm", and 20 and 400 are turned
    // down as tempos. In a_30bpm_b_120bpm the 30 is passed over and 120 is taken.
    const Case cases[] = {
        { "Loop_128bpm", 128.0 }, { "pad", 0.0 },       { "beat 90 BPM", 90.0 }, { "bpm_174_break", 174.0 },
        { "slow_20bpm", 0.0 },    { "x_400bpm", 0.0 },  { "take_97.5bpm", 97.5 }, { "bpm", 0.0 },
        { "a_30bpm_b_120bpm", 120.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (guessBpmFromFileName (c.name), c.bpm) << c.name;
    EXPECT_EQ (formatGuessedTempo (128.0), "128");
    EXPECT_EQ (formatGuessedTempo (97.5), "97.5");
}

class RollInlineEntryTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& theme = getTheme();
        // The whole list is copied, not just the index, because a typed colour changes the
        // contents of a skin.
        savedSkins = theme.skins;
        savedCurrent = theme.current;
    }

    void TearDown() override
    {
        auto& theme = getTheme();
        theme.skins = savedSkins;
        theme.current = savedCurrent;
        RollTest::TearDown();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);  // closed entries are deleted by a posted call
    }

    // Opens the hex entry and fills it without a change message. Nothing is applied yet: the
    // caller still has to end the entry.
    void type (const juce::String& text)
    {
        roll->showDesignHexEditor ({ 10, 10, 120, 24 }, {});
        roll->hexColourEditor->setText (text, false);
    }

    std::vector<Skin> savedSkins;
    int savedCurrent = 0;
};

TEST_F (RollInlineEntryTest, PlayheadSlotCopiesTheBuiltInSkinIntoTheCustomOne)
{
    auto& theme = getTheme();
    theme.setSkinIndex (1);
    // A copy by value, so the later comparison doesn't depend on what the edit does to the list.
    const auto builtIn = theme.skins[1];
    // Slot 6 is the playhead colour, while slot 2 in the tests below is the accent.
    roll->inlineEntry.pickerColourSlot = 6;
    type ("#00ff00");
    roll->hexColourEditor->onReturnKey();
    EXPECT_EQ (roll->hexColourEditor, nullptr);
    // Editing while a built-in skin is current moves the theme to the last skin, the custom one,
    // and the colour lands there.
    EXPECT_EQ (theme.current, theme.getLastSkinIndex());
    const auto& custom = theme.skins[static_cast<size_t> (theme.getLastSkinIndex())];
    EXPECT_EQ (custom.playhead, 0xFF00FF00u);
    EXPECT_EQ (custom.accent, builtIn.accent);  // the built-in skin's colours came along
    EXPECT_EQ (roll->playheadColor, 0xFF00FF00u);
    // Pure green lies at 120 of 360 degrees, so the picker's hue becomes 1/3 at full saturation.
    EXPECT_NEAR (roll->inlineEntry.pickerHue, 1.0f / 3.0f, 1e-4);
    EXPECT_NEAR (roll->inlineEntry.pickerSaturation, 1.0f, 1e-4);
}

TEST_F (RollInlineEntryTest, OtherSlotsLeaveThePlayheadAndBadTextChangesNothing)
{
    auto& theme = getTheme();
    // With the custom skin already current, the edit happens in place and no skin is copied over
    // it first.
    theme.setSkinIndex (theme.getLastSkinIndex());
    const auto playhead = roll->playheadColor;
    roll->inlineEntry.pickerColourSlot = 2;
    type ("80112233");
    // Passing true applies the text, as Return does in the test above.
    roll->closeInlineTextEditor (true);
    EXPECT_EQ (theme.getCurrentSkin().accent, 0x80112233u);
    EXPECT_EQ (roll->playheadColor, playhead);

    const auto before = theme.getCurrentSkin().accent;
    type ("fff");
    roll->closeInlineTextEditor (true);  // closes, changes nothing
    EXPECT_EQ (roll->hexColourEditor, nullptr);
    EXPECT_EQ (theme.getCurrentSkin().accent, before);
}

TEST_F (RollInlineEntryTest, FocusLossKeepsTheEntryAndEscapeAbandonsIt)
{
    roll->inlineEntry.pickerColourSlot = 2;
    type ("00ff00");
    // With no callback set, losing the focus can neither apply the text nor close the entry.
    EXPECT_FALSE (roll->hexColourEditor->onFocusLost);
    roll->hexColourEditor->focusLost (juce::Component::focusChangedDirectly);
    ASSERT_NE (roll->hexColourEditor, nullptr);
    EXPECT_EQ (roll->hexColourEditor->getParentComponent(), roll.get());
    // Read while 00ff00 is still only typed, so the check after Escape shows that the text was
    // dropped.
    const auto accent = getTheme().getCurrentSkin().accent;
    roll->hexColourEditor->onEscapeKey();
    EXPECT_EQ (roll->hexColourEditor, nullptr);
    EXPECT_EQ (getTheme().getCurrentSkin().accent, accent);
    EXPECT_EQ (roll->getNumChildComponents(), 0);
    roll->closeInlineTextEditor (true);  // nothing open: nothing happens
}

TEST_F (RollInlineEntryTest, ScanTempoEntryFiltersAndGuesses)
{
    // Files that are there: the set-up refuses a name that leads to nothing.
    const TempFolder music ("tq-scan-tempo-");
    // Only the first file has a tempo in its own name; the second has it in its folder's name.
    // Both folder names contain a dot, which must not be taken for the start of the file's
    // extension.
    const auto loop = music.child ("loops.v2/Loop_128bpm.wav"), pad = music.child ("128bpm.loops/pad.wav");
    for (const auto& f : { loop, pad })
        ASSERT_TRUE (f.create().wasOk() && f.replaceWithText ("RIFF"));
    roll->openInlineNumberEditor (loop.getFullPathName());
    ASSERT_NE (roll->scanTempoEditor, nullptr);
    EXPECT_EQ (roll->scanTempoEditor->getText(), "128");
    // A guessed tempo switches matching on; the second file, with no guess, leaves it off.
    EXPECT_TRUE (roll->inlineEntry.scanMatchProjectTempo);
    EXPECT_TRUE (roll->scanConfirmOpen);
    EXPECT_EQ (roll->inlineEntry.pendingScanFile, loop.getFullPathName());

    roll->openInlineNumberEditor (pad.getFullPathName());  // the folder's name does not count
    EXPECT_EQ (roll->scanTempoEditor->getText(), "");
    EXPECT_EQ (roll->scanTempoEditor->getTextToShowWhenEmpty(), "project");
    EXPECT_FALSE (roll->inlineEntry.scanMatchProjectTempo);
    EXPECT_EQ (roll->getNumChildComponents(), 1);  // the earlier entry went

    auto& editor = *roll->scanTempoEditor;
    // insertTextAtCaret goes through the input filter, which setText would bypass. The letter is
    // dropped, giving 123.4567, and the text is cut to two decimals: 123.45.
    editor.insertTextAtCaret ("12a3.4567");
    EXPECT_EQ (editor.getText(), "123.45");
    EXPECT_FALSE (editor.onReturnKey);
    EXPECT_FALSE (editor.onFocusLost);
}

} // namespace
} // namespace tq::test
