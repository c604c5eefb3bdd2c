// One column of the synth browser: row geometry, status colours and tooltips, where a click
// goes, the built-in row's caption and the column's own layout and scroll-bar colour.

#include "app/Theme.h"
#include "editor/dialogs/DialogTestSupport.h"
#include "editor/synths/SynthTestSupport.h"
#include "editor/synths/TierPanel.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::synthEntry;

// Checks a browser column from the inside out: the list's row arithmetic and mouse handling, the
// free functions that choose a row's colour, tooltip and caption, and the panel that sizes the
// list under its header. Events are handed straight to the component, and painting goes to an
// image. The order matters where painting leaves something behind: the info buttons' rectangles
// and the scroll bar's colour are read only after a paint. Scale and skin are global, so tests set
// the scale before they build or query, and the panel fixture puts the skin back.
class SynthListTest : public test::SynthSettingsTest
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        SynthSettingsTest::SetUp();
        list.setSize (300, 400);
        // Three rows with a note, without one and with one again, so hover and click tests meet
        // both kinds.
        list.entries = { synthEntry ("Alpha", 0, "MPE ready out of the box"), synthEntry ("Beta", 3),
                         synthEntry ("Gamma", 1, "No MPE support -- basic MIDI only") };
    }

    // Sends only the release, with no press before it: the list picks its action when the button
    // comes up.
    void release (juce::Point<float> at, juce::ModifierKeys mods)
    {
        list.mouseUp (test::mouseAt (list, at, mods));
    }

    SynthListBox list;
};

TEST_F (SynthListTest, RowUnderTheMouseFollowsTheRowsAndGaps)
{
    struct Case
    {
        int scalePercent;
        float rowHeight;
        float y;
        int row;
    };
    // Rows start at y = 2 and repeat every scaled row height plus 2. At 100 percent and 28 that is
    // 30: y 31 gives 29 / 30 = 0, y 32 gives 30 / 30 = 1, and y 92 gives 3, past the last of three
    // rows, so -1. At 150 percent the step is 44, and (46 - 2) / 44 = 1.
    const Case cases[] = {
        { 100, 28.0f, 1.0f, 0 },    // above the first row truncates towards zero
        { 100, 28.0f, 2.0f, 0 },
        { 100, 28.0f, 31.0f, 0 },   // in the gap under row 0
        { 100, 28.0f, 32.0f, 1 },
        { 100, 28.0f, 91.9f, 2 },
        { 100, 28.0f, 92.0f, -1 },  // below the last row
        { 100, 28.0f, -40.0f, -1 },
        { 150, 28.0f, 45.0f, 0 },   // rows of 42 + 2
        { 150, 28.0f, 46.0f, 1 },
        { 100, 44.0f, 47.0f, 0 },
        { 100, 44.0f, 48.0f, 1 },
    };
    for (const auto& c : cases)
    {
        // The scale is set on a list that already exists and rowAt must use it at once, without a
        // new layout.
        AppSettings::getInstance().uiScale = c.scalePercent;
        list.rowHeight = c.rowHeight;
        EXPECT_EQ (list.rowAt (c.y), c.row) << c.scalePercent << "% row " << c.rowHeight << " y " << c.y;
    }
}

TEST (SynthRowText, StatusColourFollowsTheNotesWords)
{
    // The order of the tests decides when a note fits several: an effect that also says "no MPE"
    // stays blue, and "No MPE support" is red although it speaks of MPE. An empty note is grey,
    // and the notes here that match no other group are amber.
    const std::pair<const char*, juce::uint32> cases[] = {
        { "", 0xff64748b },
        { "Effect plugin", 0xff38bdf8 },
        { "effect plugin, no MPE", 0xff38bdf8 },  // effects are tested first
        { "No MPE support -- basic MIDI only", 0xffef4444 },
        { "Not supported", 0xffef4444 },
        { "May crash the host", 0xffef4444 },
        { "MPE ready out of the box", 0xff22c55e },
        { "Works out of the box", 0xff22c55e },
        { "Load the MPE presets", 0xff22c55e },
        { "Column set by you (right-click to change)", 0xfff59e0b },
        { "Enable MPE in settings", 0xfff59e0b },
    };
    for (const auto& [note, argb] : cases)
        EXPECT_EQ (synthStatusColour (note).getARGB(), argb) << note;
}

TEST (SynthRowText, TooltipJoinsGuideStepsAndOffersTheMove)
{
    const juce::String sep = juce::String::charToString (guideStepSeparator);
    // The two trailing separators make empty steps, which are dropped; otherwise the text would
    // end in stray semicolons.
    EXPECT_EQ (synthRowTooltip (synthEntry ("A", 0, "Open settings" + sep + "Turn MPE on" + sep + sep)),
               "MPE Guide: Open settings; Turn MPE on\n\nRight-click: move this synth to another column");
    EXPECT_EQ (synthRowTooltip (synthEntry ("A", 0, "Effect plugin")),
               "MPE Guide: Effect plugin\n\nRight-click: move this synth to another column");
    // Without a note the tooltip is empty altogether; the line about moving the synth is left out
    // too.
    EXPECT_EQ (synthRowTooltip (synthEntry ("A", 3)), "");
}

TEST (SynthRowText, BuiltInCaptionNamesWhatTheInstrumentHolds)
{
    EXPECT_EQ (builtInRowCaption ("Tonquill Synth"), "BASIC SYNTH, SAMPLER, .SF2 LOADER");
    // The word synth is found in any case, even inside a longer word, whereas Tonquill has to
    // match exactly.
    EXPECT_EQ (builtInRowCaption ("Tonquill SYNTHESIS"), "BASIC SYNTH, SAMPLER, .SF2 LOADER");
    EXPECT_EQ (builtInRowCaption ("Tonquill Drums"), "WORK IN PROGRESS");
    EXPECT_EQ (builtInRowCaption ("tonquill synth"), "");  // the name is compared with case
    EXPECT_EQ (builtInRowCaption ("Other Synth"), "");
}

TEST_F (SynthListTest, HoverSetsTheRowCursorAndTooltip)
{
    // With the 30-pixel step, y 40 gives 38 / 30 = 1 and y 70 gives 68 / 30 = 2, while y 300 is
    // far below the last row.
    test::hover (list, { 100.0f, 40.0f });  // row 1, no note
    EXPECT_EQ (list.hoveredRow, 1);
    EXPECT_EQ (list.getTooltip(), "");
    test::hover (list, { 100.0f, 70.0f });
    EXPECT_EQ (list.hoveredRow, 2);
    EXPECT_TRUE (list.getTooltip().startsWith ("MPE Guide: No MPE support"));
    EXPECT_EQ (list.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    test::hover (list, { 100.0f, 300.0f });
    EXPECT_EQ (list.hoveredRow, -1);
    EXPECT_EQ (list.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    test::hover (list, { 100.0f, 5.0f });
    // Leaving the list has to clear both the row and its tooltip, or the old guide text would stay
    // behind.
    list.mouseExit (test::mouseAt (list, { 100.0f, 5.0f }));
    EXPECT_EQ (list.hoveredRow, -1);
    EXPECT_EQ (list.getTooltip(), "");
}

TEST_F (SynthListTest, ClicksGoToPickInfoOrMoveByPlaceAndButton)
{
    test::paintToImage (list);  // records the info buttons
    ASSERT_EQ (list.infoRects.size(), 3u);
    const auto info0 = list.infoRects.at (0);
    const auto info1 = list.infoRects.at (1);

    struct Case
    {
        const char* name;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        juce::String expected;
    };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // The info circle takes clicks a little outside its edge: 3 pixels to the left still counts, 5
    // picks the synth. The right button is decided before the place, so even on the circle it asks
    // for a move.
    const Case cases[] = {
        { "name picks", { 20.0f, info0.getCentreY() }, left, "pick /nowhere/Alpha.vst3" },
        { "info circle", info0.getCentre(), left, "info Alpha|MPE ready out of the box" },
        { "3 px left of the circle", { info0.getX() - 3.0f, info0.getCentreY() }, left, "info Alpha|MPE ready out of the box" },
        { "5 px left of the circle", { info0.getX() - 5.0f, info0.getCentreY() }, left, "pick /nowhere/Alpha.vst3" },
        { "info without a note", info1.getCentre(), left,
          "info Beta|Beta may or may not be MPE compatible.\nPlease refer to Beta's documentation for MPE setup instructions." },
        { "right click on the info circle moves", info0.getCentre(), right, "move Alpha" },
        { "right click on a name moves", { 20.0f, 70.0f }, right, "move Gamma" },
        { "below the rows", { 20.0f, 300.0f }, left, "" },
    };
    for (const auto& c : cases)
    {
        // Starts empty in each round, so an empty result means that no callback ran. The callbacks
        // are set again each time because they capture this round's string by reference.
        juce::String got;
        list.onPick = [&] (const juce::File& f) { got = "pick " + f.getFullPathName(); };
        list.onInfo = [&] (const juce::String& n, const juce::String& t) { got = "info " + n + "|" + t; };
        list.onRightClick = [&] (const PluginScanner::PluginEntry& e) { got = "move " + e.name; };
        release (c.at, c.mods);
        EXPECT_EQ (got, c.expected) << c.name;
    }
}

TEST_F (SynthListTest, AuRowsMoveTheInfoButtonBehindTheirBadge)
{
    // Both rows have the same name, so the text width cancels out and the difference is the badge
    // alone: a 4-pixel gap plus 26 pixels of badge, 30 in all.
    list.entries = { synthEntry ("Same", 0, {}, {}, 0), synthEntry ("Same", 0, {}, {}, 1) };
    test::paintToImage (list);
    EXPECT_NEAR (list.infoRects.at (1).getX() - list.infoRects.at (0).getX(), 4.0f + 26.0f, 0.01f);
}

// The theme is one object for the whole process, so the skin in use is remembered and put back for
// the tests that follow.
class TierPanelTest : public test::SynthSettingsTest
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        SynthSettingsTest::SetUp();
        savedSkin = getTheme().current;
    }
    void TearDown() override
    {
        getTheme().setSkinIndex (savedSkin);
        SynthSettingsTest::TearDown();
    }
    int savedSkin = 0;
};

TEST_F (TierPanelTest, ListIsSizedByItsRowsUnderTheHeader)
{
    struct Case
    {
        int scalePercent;
        int rows;
        int viewportY, listHeight;
    };
    // The header is 28 pixels times the scale, 42 at 150 percent and 35 at 125. Each row takes the
    // truncated sum of its scaled height and 2, and the list adds 4 at the end: three rows at 100
    // percent make 3 x 36 + 4 = 112, two at 125 percent 2 x 44 + 4 = 92.
    const Case cases[] = {
        { 100, 0, 28, 20 },                // an empty column keeps a 20-pixel list
        { 100, 3, 28, 3 * 36 + 4 },
        { 150, 3, 42, 3 * 53 + 4 },        // trunc (1.5 x 34 + 2) = 53
        { 125, 2, 35, 2 * 44 + 4 },        // trunc (1.25 x 34 + 2) = 44
    };
    for (const auto& c : cases)
    {
        AppSettings::getInstance().uiScale = c.scalePercent;
        TierPanel panel;
        panel.list.rowHeight = 34.0f;
        panel.setBounds (0, 0, 240, 300);
        PluginScanner::EntryList rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back (synthEntry ("S" + juce::String (i), 3));
        // Set before setEntries, as the list is expected to have the panel's accent once the
        // entries are in.
        panel.accentColour = juce::Colour (0xff64748b);
        panel.setEntries (rows);
        EXPECT_EQ (panel.viewport.getY(), c.viewportY) << c.scalePercent;
        EXPECT_EQ (panel.viewport.getHeight(), 300 - c.viewportY);
        // The list is 8 pixels narrower than the 240-pixel panel, whatever the scale or the number
        // of rows.
        EXPECT_EQ (panel.list.getWidth(), 232);
        EXPECT_EQ (panel.list.getHeight(), c.listHeight) << c.scalePercent << "% " << c.rows;
        EXPECT_EQ (panel.list.accentColour, panel.accentColour);
    }
}

TEST_F (TierPanelTest, CountBadgeAndBodyArePainted)
{
    TierPanel panel;
    panel.title = "UNKNOWN";
    panel.setBounds (0, 0, 240, 200);
    // No entries, so the body pixel read below has no row painted over it and the badge shows a
    // zero.
    panel.setEntries ({});
    const auto image = test::paintToImage (panel);
    EXPECT_EQ (image.getPixelAt (120, 150).getARGB(), 0xff070b12u);  // body
    // The badge sits at the right of the header: its fill shows between the outline and the digit.
    EXPECT_EQ (image.getPixelAt (235, 6).getARGB(), 0xff0b1018u);
}

TEST_F (TierPanelTest, ThemeChangeRecoloursTheThumbAtTheNextPaint)
{
    TierPanel panel;
    panel.setBounds (0, 0, 200, 200);
    // Reads the scroll bar's colour anew on each call, so the same check serves before and after
    // the change. The thumb is the accent colour with an alpha of 0xa6, which is 166 of 255.
    const auto thumb = [&] { return panel.viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId); };
    EXPECT_EQ (thumb(), getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (0xa6)));

    const auto before = getTheme().getAccentColour();
    // Two skins may share an accent, so this steps through them and stops at the first one whose
    // accent really differs.
    for (int i = 0; i <= getTheme().getLastSkinIndex() && getTheme().getAccentColour() == before; ++i)
        getTheme().setSkinIndex (i);
    ASSERT_NE (getTheme().getAccentColour(), before);
    // The new colour is expected only after this paint; changing the skin does not have to touch
    // the panel.
    test::paintToImage (panel);
    EXPECT_EQ (thumb(), getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (0xa6)));
    // The remembered colour is the plain accent without the alpha, so it must not be compared with
    // the thumb's own colour.
    EXPECT_EQ (panel.lastThumbColour, getTheme().getAccentColour());
    EXPECT_EQ (panel.viewport.getVerticalScrollBar().findColour (juce::ScrollBar::trackColourId), juce::Colours::transparentBlack);
}

} // namespace
} // namespace tq
