// The Design modal's frame and THEMES tab: placement at each UI scale and tab, the skin cards,
// skin changes, editing a built-in skin, naming and saving, the saved-themes menu, closing.

#include "pianoroll/design/DesignModalFixture.h"
#include "support/GlyphInk.h"

#include "pianoroll/design/RollColourPicker.h"

#include "ui/RollColours.h"

namespace tq::test
{

// Runs 27 combinations of scale, roll height and tab, so that small rolls at a large scale, where
// the height limits compete, are covered along with the roomy ones.
TEST_F (DesignModalTest, PlacementKeepsItsClampsAtEveryScaleAndTab)
{
    for (const int percent : { 75, 100, 200 })
        for (const int height : { 300, 600, 1000 })
            for (int tab = 0; tab < 3; ++tab)
            {
                SCOPED_TRACE (juce::String (percent) + "% " + juce::String (height) + " tab " + juce::String (tab));
                setScale (percent);
                const float s = static_cast<float> (percent) / 100.0f;
                roll->setSize (1046, height);
                roll->design.tab = tab;
                const auto image = paintDesign();
                const auto panel = hits().panel;
                const float H = static_cast<float> (height);
                EXPECT_NEAR (panel.getWidth(), 480.0f * s, 0.01f);
                // Half the roll's width of 1046: the panel is centred whatever its scale.
                EXPECT_NEAR (panel.getCentreX(), 523.0f, 0.01f);
                EXPECT_GE (panel.getY(), 4.0f * s - 0.01f);
                const float tabs = hits().body.getY() - panel.getY() - 56.0f * s;  // the tab bar's height
                // The panel may reach down to 92.5 % of the roll's height, but its limit never
                // falls under the tab bar plus 88 scaled pixels. At height 1000 with the panel's
                // top at 100, the first term is 925 - 100 = 825.
                const float upper = std::max (0.925f * H - panel.getY(), tabs + 88.0f * s);
                EXPECT_LE (panel.getHeight(), upper + 0.01f);
                // The minimum of 200 scaled pixels gives way to the upper limit. At 200 % it would
                // be 400 px, yet a roll 300 px high leaves at most 277.5 - 8 = 269.5 by the first
                // term above.
                EXPECT_GE (panel.getHeight(), std::min (upper, 200.0f * s) - 0.01f);
                // the footer: the current scale's button lit, the others dark
                const size_t current = percent == 75 ? 0 : percent == 100 ? 1 : 5;
                const auto lit = at (image, hits().scales[current].getCentre().translated (0, 9.0f * s));
                const auto dark = at (image, hits().scales[2].getCentre().translated (0, 9.0f * s));
                EXPECT_GT (lit.getBrightness(), dark.getBrightness() + 0.2f);
                // A tab that is not shown leaves its hit areas empty, so a press cannot reach a
                // card or switch from another tab.
                EXPECT_EQ (hits().cards.empty(), tab != 0);
                EXPECT_EQ (hits().toggles[0].isEmpty(), tab != 2);
            }
}

TEST_F (DesignModalTest, DraggingTheHeaderStopsWithSixtyPixelsInside)
{
    paintDesign();
    const auto header = hits().header.getCentre();
    pressAt (header);
    dragTo (header, header.translated (-5000.0f, 0.0f));
    releaseAt (header.translated (-5000.0f, 0.0f));
    // The panel's rectangle is renewed by painting, so it has to be painted before the new place
    // can be read.
    paintDesign();
    EXPECT_NEAR (hits().panel.getRight(), 60.0f, 0.01f);
    pressAt (hits().header.getCentre());
    dragTo (hits().header.getCentre(), hits().header.getCentre().translated (9000.0f, 0.0f));
    // The release is at the origin, far from the last drag point, and the panel must still stay
    // where the drag left it.
    releaseAt ({});
    paintDesign();
    // On the right the limit applies to the left edge: 1046 - 60 = 986.
    EXPECT_NEAR (hits().panel.getX(), 1046.0f - 60.0f, 0.01f);
}

TEST_F (DesignModalTest, CardGridSkipsThreeSkinsUnlessCurrent)
{
    auto& theme = getTheme();
    const auto indexOf = [&] (const juce::String& name)
    {
        for (int i = 0; i < static_cast<int> (theme.skins.size()); ++i)
            if (theme.skins[static_cast<size_t> (i)].name == name)
                return i;
        return -1;
    };
    struct Case
    {
        const char* current;
        size_t cards;
    };
    // Ember, Slate and Neon are left out of the grid unless in use. Midnight therefore gives 10
    // cards, while Ember or Neon adds its own card for 11.
    for (const auto& c : { Case { "Midnight", 10 }, Case { "Ember", 11 }, Case { "Neon", 11 } })
    {
        theme.setSkinIndex (indexOf (c.current));
        paintDesign();
        EXPECT_EQ (hits().cards.size(), c.cards) << c.current;
        for (const auto& [skin, card] : hits().cards)
        {
            const auto& name = theme.skins[static_cast<size_t> (skin)].name;
            if (name == "Ember" || name == "Slate" || name == "Neon")
            {
                // Of the three, only the current skin may have a card; the count alone would not
                // tell which one was added.
                EXPECT_EQ (name, c.current);
            }
        }
    }
}

TEST_F (DesignModalTest, ChoosingASkinRecoloursNotesOnTheOldDefaults)
{
    auto& theme = getTheme();
    const auto& midnight = theme.skins[0];
    const int follower = addNote (60, 0.0, 1.0);
    // This note carries Midnight's default pair, the note colour and its darkened partner, which
    // marks it as following the skin. The other note has colours of its own and must keep them.
    seq.setNoteColours (follower, midnight.note, darkenBy (juce::Colour (midnight.note), 0.8695652f).getARGB());
    const int own = addNote (62, 1.0, 1.0);
    seq.setNoteColours (own, 0xff123456, 0xff654321);
    roll->refreshNoteCache();
    paintDesign();
    // Each entry pairs a skin index with its rectangle, so the card is found by index and not by
    // its place in the grid.
    const auto card = std::find_if (hits().cards.begin(), hits().cards.end(), [] (const auto& c) { return c.first == 1; });
    ASSERT_NE (card, hits().cards.end());
    press (card->second);
    EXPECT_EQ (theme.current, 1);
    // No cache refresh is called here after the press, so the skin change itself has to renew the
    // cached note colours.
    EXPECT_EQ (cached (follower).colA, theme.skins[1].note);
    EXPECT_EQ (cached (own).colA, 0xff123456u);
    EXPECT_EQ (roll->playheadColor, theme.skins[1].playhead);
    EXPECT_NEAR (roll->uiGridOp, theme.skins[1].gridOpacity, 1e-6) << "a light skin takes its own opacity";
}

TEST_F (DesignModalTest, EditingABuiltInSkinCopiesItIntoCustom)
{
    auto& theme = getTheme();
    auto& custom = theme.skins.back();
    // A value unlike the usual one, to show that copying a built-in skin takes over its colours
    // but leaves Custom's opacity alone.
    custom.gridOpacity = 0.4f;
    // Taken before the edit, as the reference for what must be copied.
    const auto midnight = getSkinColours (theme.skins[0]);
    paintDesign();
    press (hits().swatches[6]);
    EXPECT_EQ (roll->inlineEntry.pickerColourSlot, 6);
    // The colour bars appear only once a swatch is picked and the modal painted again.
    paintDesign();
    ASSERT_FALSE (hits().colourBars[0].isEmpty());
    pressSlider (hits().colourBars[2], 0.5f);  // brightness
    EXPECT_EQ (theme.current, theme.getLastSkinIndex());
    EXPECT_EQ (custom.name, "Custom");
    EXPECT_EQ (custom.gridOpacity, 0.4f);
    auto expected = midnight;
    // Slot 6 is filled from the result itself, so the comparison below proves only that the other
    // slots were copied unchanged. That the playhead did change is checked separately after it.
    expected[6] = custom.playhead;
    EXPECT_EQ (getSkinColours (custom), expected);
    EXPECT_NE (custom.playhead, midnight[6]);
    EXPECT_EQ (roll->playheadColor, custom.playhead) << "the playhead slot moves the roll's playhead";
    const auto first = custom.playhead;
    // The edit goes on during the drag, now within Custom: the right end of the bar is full
    // brightness.
    dragTo (hits().colourBars[2].getCentre(), { hits().colourBars[2].getRight(), hits().colourBars[2].getCentreY() });
    EXPECT_NE (custom.playhead, first);
    EXPECT_NEAR (juce::Colour (custom.playhead).getBrightness(), 1.0f, 0.01f);
    releaseAt ({});

    // Another tab forgets the swatch.
    press (hits().tabs[1]);
    EXPECT_EQ (roll->inlineEntry.pickerColourSlot, -1);
}

TEST_F (DesignModalTest, NamingSavesAThemeThatTheMenuAppliesAndDeletes)
{
    paintDesign();
    press (hits().saveButton);
    ASSERT_TRUE (roll->keyCommands.themeName.active);
    // Types 30 letters, a to z and then a to d. The name stops at 24, so it ends with x.
    for (int i = 0; i < 30; ++i)
        roll->keyPressed (juce::KeyPress ('a' + i % 26, juce::ModifierKeys(), static_cast<juce::juce_wchar> ('a' + i % 26)));
    EXPECT_EQ (roll->keyCommands.themeName.text.length(), 24);
    paintDesign();
    press (hits().okButton);
    EXPECT_FALSE (roll->keyCommands.themeName.active);
    ASSERT_EQ (getSavedThemeCount(), 1);
    // A copy, because the entry is erased from the list further down while its file is still
    // checked at the end.
    const auto saved = getSavedThemes()[0];
    EXPECT_EQ (saved.name, "abcdefghijklmnopqrstuvwx");
    EXPECT_TRUE (saved.file.existsAsFile());

    // Enter with nothing typed saves "My Theme".
    paintDesign();
    press (hits().saveButton);
    roll->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (getSavedThemeCount(), 2);
    EXPECT_EQ (getSavedThemes()[1].name, "My Theme");

    RollMenuItems shown;
    std::function<void (int)> answer;
    // Stands in for the real menu: it keeps the items and the callback, so the test can answer
    // later, after changing the list in between.
    roll->menuPresenter = [&] (const RollMenuItems& items, juce::Point<int>, std::function<void (int)> done)
    {
        shown = items;
        answer = std::move (done);
    };
    paintDesign();
    press (hits().dropdown);
    ASSERT_EQ (shown.size(), 4u);
    EXPECT_EQ (shown[0].id, 1);
    EXPECT_EQ (shown[0].stripes.size(), 5u);
    EXPECT_FALSE (shown[0].ticked);
    ASSERT_EQ (shown[3].subItems.size(), 2u);
    EXPECT_EQ (shown[3].text, "Delete");
    // Ids count from 1: applying the second theme is 2, deleting it is 1002.
    EXPECT_EQ (shown[3].subItems[1].id, 1002);
    EXPECT_EQ (shown[3].subItems[1].text, "Delete \"My Theme\"");

    // The answer names the file it was shown for, even after the list changed.
    getSavedThemes().erase (getSavedThemes().begin());
    // Moves to another skin first, so that applying the saved theme makes a visible change.
    getTheme().setSkinIndex (1);
    // Id 2 was "My Theme" when the menu opened. It is now the first entry, and an index looked up
    // at this point would miss it.
    answer (2);
    EXPECT_EQ (getTheme().current, getTheme().getLastSkinIndex());
    EXPECT_EQ (getTheme().getCurrentSkin().name, "My Theme");
    paintDesign();
    press (hits().dropdown);
    ASSERT_EQ (shown.size(), 3u);
    EXPECT_TRUE (shown[0].ticked) << "the theme in use";
    // This answer belongs to the newly opened menu, where "My Theme" has become number 1, so 1001
    // deletes it.
    answer (1001);
    EXPECT_EQ (getSavedThemeCount(), 0);
    EXPECT_TRUE (saved.file.existsAsFile()) << "the first theme's entry was gone: its file stays";
    answer (5);  // nothing of that id
}

TEST_F (DesignModalTest, FooterScaleEscapeAndOutsidePress)
{
    auto& settings = AppSettings::getInstance();
    paintDesign();
    press (hits().scales[1]);  // 100 %: already the scale
    EXPECT_EQ (settings.getUiScalePercent(), 100);
    press (hits().scales[2]);
    EXPECT_EQ (settings.getUiScalePercent(), 125);
    EXPECT_TRUE (roll->designModalOpen);

    roll->hover.scrolls.designModalScroll = 40.0f;
    roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->designModalOpen);
    EXPECT_EQ (roll->hover.scrolls.designModalScroll, 0.0f);

    roll->designModalOpen = true;
    paintDesign();
    roll->hover.scrolls.designModalScroll = 40.0f;
    // Outside the panel: at 125 % it is 480 * 1.25 = 600 px wide, and centred at 523 it ends at
    // 823.
    pressAt ({ 1040.0f, 300.0f });
    EXPECT_FALSE (roll->designModalOpen);
    EXPECT_GT (roll->hover.scrolls.designModalScroll, 0.0f) << "only Escape scrolls back";
}

TEST_F (DesignModalTest, EyedropperButtonTogglesTheOverlay)
{
    paintDesign();
    press (hits().swatches[0]);
    // The eyedropper button has a hit area only after a swatch is picked and the modal painted
    // again.
    paintDesign();
    ASSERT_FALSE (hits().eyedropper.isEmpty());
    auto& picker = *roll->colourPickerFeature;
    press (hits().eyedropper);
    EXPECT_TRUE (roll->designModalOpen);
    EXPECT_TRUE (roll->hover.regions.designEyedropperArmed);
    EXPECT_NE (picker.getEyedropperOverlay(), nullptr);
    paintDesign();
    press (hits().eyedropper);
    EXPECT_FALSE (roll->hover.regions.designEyedropperArmed);
    EXPECT_EQ (picker.getEyedropperOverlay(), nullptr);
    // Another tab ends it too.
    press (hits().eyedropper);
    ASSERT_NE (picker.getEyedropperOverlay(), nullptr);
    roll->setDesignTab (kDesignTabLayout);
    EXPECT_EQ (picker.getEyedropperOverlay(), nullptr);
    // Lets messages that are still posted run before the fixture is torn down.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// The close mark is drawn as a cross, not as the font's missing-glyph box, at both scales.
TEST_F (DesignModalTest, TheCloseMarkIsACross)
{
    for (const int percent : { 100, 200 })
    {
        setScale (percent);
        roll->design.tab = 0;
        // This paint also sets the close button's rectangle, so image and rectangle belong to the
        // same scale.
        const auto image = paintDesign();
        EXPECT_TRUE (closeMarkIsACross (image, hits().close)) << percent;
    }
}

} // namespace tq::test
