// Presses on the Save as Pattern dialog, the custom chord pills and the help strip.

#include "pianoroll/input/press/RollBandPressFixture.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "pianoroll/stamps/RollPatternFeature.h"
#include "pianoroll/stamps/StampFolders.h"
#include "support/ScopedWebAddress.h"

namespace tq::test
{

// Sends presses to the Save as Pattern dialog, the custom chord pills and the help strip, and
// checks what they change. Dialog and pill positions come from the same layout functions the roll
// uses, while the help strip's rectangles are placed by hand. A press may raise a prompt or menu,
// which the test inspects and then answers through answerPrompt or answerMenu. The pattern
// library, chord store, settings and theme are shared between tests, so the fixtures set up a
// known state and clear or restore what they changed. The chord pill fixture builds on the pattern
// one and must first shut the dialog that one opens.
class RollPatternPressTest : public RollBandPressTest
{
protected:
    void SetUp() override
    {
        RollBandPressTest::SetUp();
        // One pattern tagged "drums" and three tagged "bass" give the library four entries and two
        // tags. The chip order and the number in "Pattern 5" rest on these counts.
        for (int i = 0; i < 4; ++i)
            StampFolders::save ("Old " + juce::String (i), i == 0 ? juce::StringArray ("drums") : juce::StringArray ("bass"));
        roll->saveStampDialogOpen = true;
        // Needs the roll's size, so the base set-up has to run first.
        card = patternDialogCard (roll->getWidth(), roll->getHeight());
    }

    juce::Point<float> onCard (float dx, float dy) const { return { card.getX() + dx, card.getY() + dy }; }
    // The dialog's chips as it lays them out: "bass", "drums", then "+ Add".
    juce::Point<float> chip (int i) const
    {
        // Laid out afresh on each call from the current tags, so a point is still right after an
        // earlier press changed the pending ones. The index must be below the number of chips.
        const auto chips = layoutDialogChips (StampLibrary::getInstance().getTagIndex(), roll->bandPress.patternDialog.pendingPatternTags,
                                              card.getX(), card.getY());
        return chips[static_cast<size_t> (i)].getCentre();
    }
    // The add chip follows the two tag chips, so index 2 holds only while the library has exactly
    // the tags from SetUp.
    juce::Point<float> addChip() const { return chip (2); }
    juce::Point<float> saveButton() const { return onCard (200.0f, 340.0f); }

    StampFolders folders;
    juce::Rectangle<float> card;
};

TEST_F (RollPatternPressTest, SavingWithAnEmptyNameNumbersThePattern)
{
    roll->setTool (kToolStamp);
    // Each press toggles the tag: on, off, on. The odd count leaves "drums" selected, and the
    // check below shows that it is listed once.
    pressAt (chip (1));
    pressAt (chip (1));
    pressAt (chip (1));
    EXPECT_EQ (roll->bandPress.patternDialog.pendingPatternTags, juce::StringArray ("drums"));
    pressAt (saveButton());
    auto& library = StampLibrary::getInstance();
    ASSERT_EQ (library.size(), 5);
    // No name was typed, so the pattern is numbered after the four already there.
    EXPECT_EQ (library[4].name, "Pattern 5");
    EXPECT_EQ (library[4].tags, juce::StringArray ("drums"));
    EXPECT_TRUE (library[4].file.existsAsFile());
    EXPECT_FALSE (roll->saveStampDialogOpen);
    // Saving also brings the patterns tab forward and selects the new pattern, whose zero-based
    // index is 4.
    EXPECT_TRUE (roll->chordFeature->patternsTabActive);
    EXPECT_EQ (roll->patternFeature->selectedStampIndex(), 4);
}

TEST_F (RollPatternPressTest, AddTagTakesOnlyAConfirmedNonEmptyTrimmedText)
{
    pressAt (addChip());
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].title, "Add Tag");
    EXPECT_EQ (prompts[0].message, "Enter a new tag:");
    EXPECT_EQ (prompts[0].fieldName, "tag");
    EXPECT_EQ (prompts[0].fieldLabel, "Tag");
    // A reference, so it shows the list as it stands after each answer below.
    auto& tags = roll->bandPress.patternDialog.pendingPatternTags;
    // Result 1 confirms and 0 cancels. An empty text, a blank one and a cancelled one must all
    // leave the list empty.
    answerPrompt (1, {});
    answerPrompt (1, "   ");
    answerPrompt (0, "ignored");
    EXPECT_TRUE (tags.isEmpty());
    // The outer spaces go, but the capital K is kept.
    answerPrompt (1, "  Keys ");
    EXPECT_EQ (tags, juce::StringArray ("Keys"));
    EXPECT_TRUE (roll->saveStampDialogOpen);

    // the answer after the roll is gone
    auto late = answerPrompt;
    roll.reset();
    // The copied callback outlives the roll it was made for, so it has to notice that the roll is
    // gone and do nothing.
    late (1, "late");
}

TEST_F (RollPatternPressTest, EveryPressStaysInTheDialogAndOutsideCloses)
{
    // Compared at the end to show that no press went through the dialog and added or removed a
    // note.
    const int before = noteCount();
    pressAt (onCard (100.0f, 60.0f));  // on the card, on nothing
    EXPECT_TRUE (roll->saveStampDialogOpen);
    pressAt (onCard (60.0f, 340.0f));  // Cancel
    EXPECT_FALSE (roll->saveStampDialogOpen);
    roll->saveStampDialogOpen = true;
    bool editorClosed = false;
    // Stands in for closing the name editor: a press outside the card must close that too, not
    // just clear the dialog flag.
    roll->commandHooks.closePatternNameEditor = [&] { editorClosed = true; };
    pressAt ({ card.getX() - 10.0f, card.getY() + 50.0f });
    EXPECT_FALSE (roll->saveStampDialogOpen);
    EXPECT_TRUE (editorClosed);
    EXPECT_EQ (noteCount(), before);
    // Neither Cancel nor the outside press saved a pattern.
    EXPECT_EQ (StampLibrary::getInstance().size(), 4);
}

class RollChordPillTest : public RollPatternPressTest
{
protected:
    void SetUp() override
    {
        RollPatternPressTest::SetUp();
        // The dialog takes every press while it is open, so the pills could not be reached without
        // this.
        roll->saveStampDialogOpen = false;
        roll->setTool (kToolStamp);
        // The custom chords are offered for editing only while their family is the selected one.
        roll->chordSelection.chordFamilyIndex = kChordFamilyCustomIndex;
        setChords ({ { "Mine", { 0, 4, 7 }, "Custom", false }, { "Other", { 0, 3 }, "Custom", true } });
    }
    void TearDown() override
    {
        // The chord store outlives the test, so it is emptied here while the fixture is still
        // whole.
        setChords ({});
        RollPatternPressTest::TearDown();
    }

    void setChords (const std::vector<CustomChord>& list)
    {
        // A failed ASSERT in a helper returns from the helper only; the test itself would carry on
        // with the failure recorded.
        ASSERT_TRUE (CustomChordStore::shared().change ([&list] (std::vector<CustomChord>& l) { l = list; }));
    }

    // Chord pill k's middle as the palette lays it out.
    juce::Point<float> chordPill (int k) const
    {
        for (const auto& p : roll->chordFeature->layoutPanel().pills)
            if (p.control == PaletteControl::chord && p.value == k)
                return p.r.getCentre();
        // A point outside the roll stands for "no such pill". A press there hits nothing, so the
        // caller's own checks fail.
        return { -100.0f, -100.0f };
    }
};

TEST_F (RollChordPillTest, RightPressOnACustomChordOffersEditAndDelete)
{
    pressAt (chordPill (1), kRight);
    ASSERT_EQ (menus.size(), 1u);
    // Item 1 edits and item 2 deletes. The texts carry the name of the chord under the pointer,
    // index 1, which tells it apart from "Mine".
    const std::vector<std::pair<int, juce::String>> expected { { 1, "Edit \"Other\"" }, { 2, "Delete \"Other\"" } };
    EXPECT_EQ (menuTexts (menus[0]), expected);

    answerMenu (1);
    const auto& e = roll->bandPress.chordEditor;
    EXPECT_TRUE (e.open);
    EXPECT_EQ (e.name, "Other");
    // The editor starts with the chord's own name, intervals and index, not with an empty chord.
    EXPECT_EQ (e.intervals, (std::vector<int> { 0, 3 }));
    EXPECT_EQ (e.editingIndex, 1);
    EXPECT_EQ (e.mode, kChordFamilyCustomIndex);

    // no pill under the point, a left press, or another family: the press goes on
    const auto pill = chordPill (0);
    // False means the press was not taken and may go on to the next handler.
    EXPECT_FALSE (roll->pressChordPillMenu (pointer ({ 5.0f, 400.0f }, kRight)));
    EXPECT_FALSE (roll->pressChordPillMenu (pointer (pill, kLeft)));
    roll->chordSelection.chordFamilyIndex = 2;
    // Laid out again so that the pills belong to family 2 before the same point is tried once
    // more.
    roll->chordFeature->layoutPanel();
    EXPECT_FALSE (roll->pressChordPillMenu (pointer (pill, kRight)));
}

TEST_F (RollChordPillTest, DeletingTheLastChordLeavesIndexZero)
{
    // The last chord is selected and then deleted first, so the selection has to move down. With
    // the list empty it must rest at 0, not at -1.
    roll->chordSelection.chordIndex = 1;
    for (int k : { 1, 0 })
    {
        pressAt (chordPill (k), kRight);
        answerMenu (2);
    }
    EXPECT_TRUE (CustomChordStore::shared().chords().empty());
    EXPECT_EQ (roll->chordSelection.chordIndex, 0);
    const auto file = CustomChordStore::shared().getFile();
    // Each deletion is written to the file, so the emptied store reads as an empty array.
    EXPECT_EQ (file.loadFileAsString().trim(), "[]");
    // a stale answer for a chord that is gone changes nothing
    roll->handleChordPillMenuResult (3, 2);
    EXPECT_EQ (file.loadFileAsString().trim(), "[]");
}

// Tests the strip without painting it: the rectangles that drawing would store are filled in by
// hand, and presses are matched against them. The settings a press can change are saved first and
// restored afterwards.
class RollHelpStripPressTest : public RollBandPressTest
{
protected:
    void SetUp() override
    {
        RollBandPressTest::SetUp();
        auto& s = AppSettings::getInstance();
        // The values must follow the member order of Saved: startup, renderer, scale, skin.
        saved = { s.showQuickStartOnOpen, s.useSoftwareRenderer, s.getUiScalePercent(), getTheme().current };
        roll->helpStripOpen = true;
        // Spans x 100 to 900 and y 300 to 500. The controls below sit inside it in two rows, at y
        // 310 and 470, which leaves the middle free for a press on nothing.
        roll->helpStripRect = { 100.0f, 300.0f, 800.0f, 200.0f };
        auto& h = roll->bandPress.helpStrip;
        h.docsRect = control (120.0f, 310.0f);
        h.shortcutsRect = control (150.0f, 310.0f);
        h.closeRect = control (870.0f, 310.0f);
        h.tabRects = { control (200.0f, 310.0f), control (230.0f, 310.0f), control (260.0f, 310.0f) };
        h.showOnStartupRect = control (120.0f, 470.0f);
        h.themeRect = control (150.0f, 470.0f);
        h.trackpadRect = control (180.0f, 470.0f);
        h.rendererRect = control (210.0f, 470.0f);
        // One rectangle per scale, 30 apart. The scale test relies on index 1 being 100, 3 being
        // 150 and 5 being 200 percent.
        for (size_t i = 0; i < h.scaleRects.size(); ++i)
            h.scaleRects[i] = control (300.0f + 30.0f * static_cast<float> (i), 470.0f);
        // Records the address, without its query parameters, instead of opening a browser.
        h.openPage = [this] (const juce::URL& url) { pages.add (url.toString (false)); };
    }

    void TearDown() override
    {
        auto& s = AppSettings::getInstance();
        s.set (&AppSettings::showQuickStartOnOpen, saved.startup);
        s.set (&AppSettings::useSoftwareRenderer, saved.renderer);
        s.setUiScalePercent (saved.scale);
        getTheme().setSkinIndex (saved.skin);
        // The current tab is static state that outlives the roll; left at 2, it would carry over
        // into the next test.
        RollHelpStripState::currentTab() = 0;
        RollBandPressTest::TearDown();
    }

    struct Saved
    {
        bool startup, renderer;
        int scale, skin;
    } saved {};
    juce::StringArray pages;
};

TEST_F (RollHelpStripPressTest, StripControlsChangeTheirSettings)
{
    auto& h = roll->bandPress.helpStrip;
    auto& s = AppSettings::getInstance();
    {
        // The web address holds for this block only. The docs page is the address with "docs"
        // added.
        const ScopedWebAddress address ("https://example.test/");
        pressAt (h.docsRect.getCentre());
        ASSERT_EQ (pages.size(), 1);
        EXPECT_EQ (pages[0], "https://example.test/docs");
    }

    pressAt (h.tabRects[2].getCentre());
    EXPECT_EQ (RollHelpStripState::currentTab(), 2);

    // The starting value comes from the settings in use, so the test checks for a change rather
    // than for a fixed value.
    const bool startup = s.showQuickStartOnOpen;
    pressAt (h.showOnStartupRect.getCentre());
    EXPECT_NE (s.showQuickStartOnOpen, startup);

    const bool renderer = s.useSoftwareRenderer;
    pressAt (h.rendererRect.getCentre());
    EXPECT_NE (s.useSoftwareRenderer, renderer);

    pressAt (h.trackpadRect.getCentre());
    EXPECT_TRUE (h.trackpad);

    // dark background: light skin 1; from there back to skin 0
    getTheme().setSkinIndex (0);
    // The expected skin depends on how bright skin 0 is: below 0.5 it counts as dark and the press
    // leads to skin 1, otherwise it leads to skin 0.
    const bool darkFirst = perceivedBrightness (getTheme().getBackgroundColour()) < 0.5f;
    pressAt (h.themeRect.getCentre());
    EXPECT_EQ (getTheme().current, darkFirst ? 1 : 0);

    // a press on the strip on nothing is taken and changes nothing; the strip stays open
    const int before = noteCount();
    pressAt ({ 600.0f, 400.0f });
    EXPECT_TRUE (roll->helpStripOpen);
    EXPECT_EQ (noteCount(), before);
}

TEST_F (RollHelpStripPressTest, AllShortcutsOpensTheSheetFromTheTop)
{
    // These three fields get leftover values first, so the checks below can tell a real reset from
    // an untouched default.
    roll->shortcutScrollbar.offset = 120.0f;
    roll->shortcutSheet.statusText = "old";
    roll->shortcutSheet.keyEditorOpen = true;
    pressAt (roll->bandPress.helpStrip.shortcutsRect.getCentre());
    // Opening the sheet closes the strip.
    EXPECT_FALSE (roll->helpStripOpen);
    EXPECT_TRUE (roll->shortcutOverlayOpen);
    EXPECT_FALSE (roll->shortcutSheet.keyEditorOpen);
    EXPECT_TRUE (roll->shortcutSheet.statusText.isEmpty());
    EXPECT_EQ (roll->shortcutScrollbar.offset, 0.0f);

    // Puts the flags back by hand so that the strip's own close control can be tried as well.
    roll->shortcutOverlayOpen = false;
    roll->helpStripOpen = true;
    pressAt (roll->bandPress.helpStrip.closeRect.getCentre());
    EXPECT_FALSE (roll->helpStripOpen);
}

TEST_F (RollHelpStripPressTest, UiScaleResizesAStandaloneParentOnly)
{
    auto& s = AppSettings::getInstance();
    // Fixes the starting scale, so that the first press below hits the one in use whatever the
    // settings held before.
    s.setUiScalePercent (100);
    juce::Component parent;
    parent.setSize (1000, 700);
    parent.addAndMakeVisible (*roll);
    const auto& h = roll->bandPress.helpStrip;

    pressAt (h.scaleRects[1].getCentre());  // 100: the scale in use
    EXPECT_EQ (s.getUiScalePercent(), 100);
    // The scale did not change, so the parent keeps its 1000 instead of going to the 1400 that
    // belongs to 100 percent.
    EXPECT_EQ (parent.getWidth(), 1000);

    // 150: the first editor's 1400 x 850 at the scale, no larger than 2000 x 1200
    pressAt (h.scaleRects[3].getCentre());
    EXPECT_EQ (s.getUiScalePercent(), 150);
    // 1400 x 1.5 is 2100 and 850 x 1.5 is 1275, so both sides end at their limits.
    EXPECT_EQ (parent.getWidth(), 2000);
    EXPECT_EQ (parent.getHeight(), 1200);

    // a managed window keeps its size
    roll->commandHooks.isWindowManaged = [] { return true; };
    pressAt (h.scaleRects[5].getCentre());  // 200
    EXPECT_EQ (s.getUiScalePercent(), 200);
    EXPECT_EQ (parent.getWidth(), 2000);
    // The parent is local to this test while the fixture owns the roll, so the roll is taken out
    // before the parent goes.
    parent.removeChildComponent (roll.get());
}

TEST_F (RollHelpStripPressTest, DocsLinkWithoutAWebAddressOpensNothingAndSaysWhy)
{
    // Cleared so that the hint found below can only come from this press. No web address is set up
    // in this test.
    roll->hintText.clear();
    pressAt (roll->bandPress.helpStrip.docsRect.getCentre());
    EXPECT_TRUE (pages.isEmpty());
    EXPECT_EQ (roll->hintText, kNoProductWebAddressHint);
    EXPECT_TRUE (roll->helpStripOpen);
}

} // namespace tq::test
