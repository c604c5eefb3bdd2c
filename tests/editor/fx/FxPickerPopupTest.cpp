// The effect picker: the filter's order, Return, the scroll bounds, the empty texts, presses,
// and the rows the effect and generator pickers are given.

#include "editor/hosted/HostedViewTestSupport.h"
#include "editor/fx/FxPickerPopup.h"
#include "editor/fx/FxPluginLoader.h"
#include "editor/fx/FxSlotEditors.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using Entry = FxPickerPopup::Entry;

// Follows the filtered indices into the entries, so the result is the rows' names in display order
// and not in catalogue order.
juce::StringArray names (const FxPickerPopup& p)
{
    juce::StringArray out;
    for (const int i : p.filtered)
        out.add (p.entries[static_cast<size_t> (i)].name);
    return out;
}

struct FxPickerPopupTest : ::testing::Test
{
    test::HostedSettingsGuard guard;
    // The pixel sums in these tests count on a scale of 1; the scroll test sets its own
    // percentages.
    void SetUp() override { AppSettings::getInstance().uiScale = 100; }

    // Categorised and uncategorised entries alternate here, so a filter that merely kept the
    // catalogue's order would fail the tests.
    static std::vector<Entry> sample()
    {
        return { { "Echo Pro", "/p/echo.vst3", true },
                 { "Odd Echo", "/p/odd.vst3", false },
                 { "Delay", "/p/delay.vst3", true },
                 { "ECHO Room", "/p/room.vst3", true },
                 { "Shimmer", "/p/shimmer.vst3", false } };
    }

    // The text box tells its listener through posted messages.
    static void type (FxPickerPopup& p, const juce::String& text)
    {
        p.search.setText (text, true);
        test::runMessages (20);
    }

    // Calls the text box's key handler directly, so no keyboard focus is needed. The box posts its
    // Return notice, hence the message run before a test looks at the result.
    static void pressReturn (FxPickerPopup& p)
    {
        p.search.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        test::runMessages (20);
    }
};

TEST_F (FxPickerPopupTest, FilterKeepsCategorisedMatchesFirstWhateverTheCaseAndSpaces)
{
    struct Case
    {
        const char* query;
        juce::StringArray expected;
    };
    // Within each group the catalogue's order stays: "  eCHo " is trimmed and matched without
    // case, giving Echo Pro and ECHO Room from the categorised entries, then Odd Echo.
    const Case cases[] = {
        { "", { "Echo Pro", "Delay", "ECHO Room", "Odd Echo", "Shimmer" } },
        { "  eCHo ", { "Echo Pro", "ECHO Room", "Odd Echo" } },
        { "shim", { "Shimmer" } },
        { "zzz", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.query);
        FxPickerPopup p (sample(), true);
        // A JUCE text box reports nothing when its text is set to what it already holds. Typing
        // "z" first makes even the empty query a real change that rebuilds the rows.
        type (p, "z");
        // A nonzero start, so that the check for 0 below proves a reset.
        p.scroll = 10;
        type (p, c.query);
        EXPECT_EQ (names (p), c.expected);
        EXPECT_EQ (p.scroll, 0) << "a text change scrolls back to the top";
    }
}

TEST_F (FxPickerPopupTest, ReturnPicksTheTopRowEvenWithAnotherHoveredAndNothingWithoutRows)
{
    FxPickerPopup p (sample(), true);
    juce::StringArray picked;
    p.onPick = [&] (const juce::String& f) { picked.add (f); };
    type (p, "echo");
    // Row 2 of the "echo" matches is Odd Echo, yet Return takes row 0.
    p.hoveredRow = 2;
    pressReturn (p);
    EXPECT_EQ (picked, juce::StringArray ("/p/echo.vst3"));

    type (p, "nothing like it");
    pressReturn (p);
    EXPECT_EQ (picked.size(), 1);

    p.pick (99);  // outside the entries: an empty path
    EXPECT_EQ (picked[1], "");
}

TEST_F (FxPickerPopupTest, ScrollStaysBetweenTopAndTheLastRowAtTheBottom)
{
    // Forty rows are far more than fit, so there is a real scroll range at both scales.
    std::vector<Entry> many;
    for (int i = 0; i < 40; ++i)
        many.push_back ({ "Effect " + juce::String (i), "/p/" + juce::String (i), true });
    for (const int percent : { 100, 150 })
    {
        SCOPED_TRACE (percent);
        AppSettings::getInstance().uiScale = percent;
        FxPickerPopup p (many, true);
        const float s = percent / 100.0f;
        EXPECT_EQ (p.getWidth(), juce::roundToInt (272 * s));
        // A row is 24 pixels at 100 percent and 36 at 150, so forty rows take 960 or 1440 pixels.
        const int r = static_cast<int> (24 * s);
        // The furthest scroll is the height of all rows less the visible list, which is the
        // popup's height without 46 units above and 40 below. The cast cuts the fraction off, so
        // the sum has to be formed in this order to match to the pixel.
        const int expectedMax = r * 40 - static_cast<int> (p.getHeight() - 46.0f * s - 40.0f * s);
        EXPECT_EQ (p.maxScroll(), expectedMax);

        juce::MouseWheelDetails wheel {};
        // Far more than the whole range, to show that the offset is held at its limit; a negative
        // delta moves towards the last row.
        wheel.deltaY = -100.0f;
        p.mouseWheelMove (test::mouseAt (p, { 50, 100 }), wheel);
        EXPECT_EQ (p.scroll, expectedMax);
        // Half a wheel unit moves 45 pixels, and the same 45 is expected at both scales: the wheel
        // step does not grow with the interface.
        wheel.deltaY = 0.5f;
        p.mouseWheelMove (test::mouseAt (p, { 50, 100 }), wheel);
        EXPECT_EQ (p.scroll, expectedMax - 45);
        wheel.deltaY = 100.0f;
        p.mouseWheelMove (test::mouseAt (p, { 50, 100 }), wheel);
        EXPECT_EQ (p.scroll, 0);
    }

    FxPickerPopup few (sample(), true);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -3.0f;
    few.mouseWheelMove (test::mouseAt (few, { 50, 100 }), wheel);
    EXPECT_EQ (few.scroll, 0) << "rows that fit never scroll";
}

TEST_F (FxPickerPopupTest, EmptyTexts)
{
    struct Case
    {
        const char* name;
        bool withEntries, fullScan;
        juce::String query, noun;
        juce::StringArray expected;
    };
    // The scan hint appears only when the catalogue is empty, no full scan was made and nothing is
    // typed. A typed query takes precedence, so an empty catalogue then says "No matches". The
    // noun goes into the first line only.
    const Case cases[] = {
        { "no entries, no full scan", false, false, "", "effects", { "No effects found", "Run Deep Scan in the Synth tab" } },
        { "no entries after a full scan", false, true, "", "MIDI generators", { "No MIDI generators found" } },
        { "a search without matches", true, false, "qqq", "effects", { "No matches" } },
        { "a search in an empty catalogue", false, false, "qqq", "effects", { "No matches" } },
        { "rows show", true, false, "", "effects", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FxPickerPopup p (c.withEntries ? sample() : std::vector<Entry>(), c.fullScan);
        p.noun = c.noun;
        type (p, c.query);
        EXPECT_EQ (p.emptyMessageLines(), c.expected);
    }
}

TEST_F (FxPickerPopupTest, PressesOnRowsTheGapAndTheBrowseFooter)
{
    FxPickerPopup p (sample(), true);
    juce::StringArray picked;
    int browses = 0;
    p.onPick = [&] (const juce::String& f) { picked.add (f); };
    p.onBrowse = [&] { ++browses; };

    // Odd Echo is second in the catalogue but fourth on screen, because uncategorised entries
    // follow the three categorised ones. Twelve is half a row, which puts the point in the row's
    // middle.
    const float rowY = p.listTop + 24.0f * 3 + 12.0f;  // the fourth row: "Odd Echo"
    p.mouseMove (test::mouseAt (p, { 100.0f, rowY }));
    EXPECT_EQ (p.hoveredRow, 3);
    test::click (p, { 100.0f, rowY });
    EXPECT_EQ (picked, juce::StringArray ("/p/odd.vst3"));

    const float gapY = p.listTop + p.listHeight() + 2.0f;  // between the list and the footer
    // If the gap were too small, the next click would land on the footer and test something else,
    // so the test stops here.
    ASSERT_LT (gapY, p.browseBand().getY());
    test::click (p, { 100.0f, gapY });
    test::click (p, { 2.0f, rowY });  // left of the rows' hit areas
    EXPECT_EQ (picked.size(), 1);
    EXPECT_EQ (browses, 0);

    // Row hover and footer hover exclude each other: entering the footer sets hoveredRow back to
    // -1.
    p.mouseMove (test::mouseAt (p, p.browseBand().getCentre()));
    EXPECT_TRUE (p.browseHovered);
    EXPECT_EQ (p.hoveredRow, -1);
    test::click (p, p.browseBand().getCentre());
    EXPECT_EQ (browses, 1);
}

TEST_F (FxPickerPopupTest, RowsAreClippedToTheListAndTheHoveredRowIsTinted)
{
    FxPickerPopup p (sample(), true);
    // Ten pixels of the first 24-pixel row are scrolled out above the list, which leaves the hit
    // area of 14 checked below.
    p.scroll = 10;
    p.hoveredRow = 1;
    // The hit areas are read after this paint, which already sees the scroll offset and the
    // hovered row.
    const auto image = test::paintToImage (p);
    ASSERT_EQ (p.rowAreas.size(), 5u);
    EXPECT_FLOAT_EQ (p.rowAreas[0].getY(), p.listTop) << "the first row's hit area starts at the list's top";
    EXPECT_FLOAT_EQ (p.rowAreas[0].getHeight(), 14.0f);
    const auto background = juce::Colour (0xff0d1220u);
    const auto hovered = image.getPixelAt (10, juce::roundToInt (p.rowAreas[1].getCentreY()));
    EXPECT_NE (hovered, background);
    EXPECT_EQ (image.getPixelAt (10, juce::roundToInt (p.rowAreas[2].getCentreY())), background);
}

// Tier 2 entries come first and tier 3 entries after them, marked uncategorised, each group in
// catalogue order. Tiers 0 and 1 are left out. The "?" added below makes the categorised flag
// visible in the compared names.
TEST (FxPickerRows, EffectRowsTakeTheEffectsColumnThenTheUnknownOne)
{
    PluginScanner::EntryList catalogue;
    auto entry = [] (const char* name, int tier) { PluginScanner::PluginEntry e; e.name = name; e.file = juce::File ("/p").getChildFile (name); e.tier = tier; return e; };
    catalogue = { entry ("Unknown A", 3), entry ("Synth", 0), entry ("Comp", 2), entry ("Unknown B", 3), entry ("Verb", 2), entry ("Basic", 1) };
    const auto rows = effectPickerEntries (catalogue);
    juce::StringArray got;
    for (const auto& r : rows)
        got.add (r.name + (r.categorised ? "" : "?"));
    EXPECT_EQ (got, juce::StringArray ({ "Comp", "Verb", "Unknown A?", "Unknown B?" }));
}

TEST (FxPickerRows, GeneratorRowsByNameFragmentExistingFilesOnce)
{
    // The random part of the name keeps runs at the same time out of each other's folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tq-gen-rows-" + juce::Uuid().toString(), "");
    folder.createDirectory();
    // An empty folder is enough for a bundle here, since the rows ask only that the path exists.
    auto bundle = [&] (const char* n) { auto f = folder.getChildFile (n); f.createDirectory(); return f; };
    const auto scaler = bundle ("Scaler 2.vst3"), cthulhu = bundle ("Cthulhu.vst3"), verb = bundle ("Verb.vst3");
    auto entry = [] (const char* name, const juce::File& file) { PluginScanner::PluginEntry e; e.name = name; e.file = file; return e; };
    const PluginScanner::EntryList catalogue = {
        entry ("Scaler 2", scaler),
        entry ("Xfer Cthulhu", cthulhu),
        entry ("Cthulhu (copy)", cthulhu),                          // the same file again
        entry ("RipChord", folder.getChildFile ("Gone.vst3")),      // deleted since the scan
        entry ("Harvest", juce::File()),                            // no file
        entry ("Big Verb", verb),                                   // no fragment
    };
    juce::StringArray got;
    for (const auto& r : generatorPickerEntries (catalogue))
        got.add (r.name);
    // Of two entries with one file the first is kept, so "Xfer Cthulhu" stays and the copy goes.
    EXPECT_EQ (got, juce::StringArray ({ "Scaler 2", "Xfer Cthulhu" }));
    folder.deleteRecursively();
}

TEST (FxPickerRows, ThePickersLoadTheScanResultsCacheOnlyWithoutSuitableEntries)
{
    auto entry = [] (const char* name, int tier)
    {
        PluginScanner::PluginEntry e;
        e.name = name;
        e.file = juce::File ("/p").getChildFile (juce::String (name) + ".vst3");
        e.tier = tier;
        return e;
    };
    // The cache's folder may not exist yet, and the save needs it.
    getScanResultsCacheFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (saveScanResultsCache ({ entry ("Cached Verb", 2) }));

    FxChain chain;
    MidiGeneratorSlot generator;
    juce::AudioPluginFormatManager formats;
    FxSlotEditors editors (chain, generator);
    FxPluginLoader loader (chain, generator, formats, editors);
    struct Case
    {
        const char* name;
        PluginScanner::EntryList catalogue;
        juce::StringArray expected;
        bool fullScan;
    };
    // An entry counts as suitable here with tier 2 or 3. A lone synth has tier 0, so the cache is
    // read, which also sets the full-scan flag; with Mystery the cache stays unread and the flag
    // stays false.
    const Case cases[] = {
        { "only synths: the cache is read", { entry ("Synth", 0) }, { "Cached Verb" }, true },
        { "an unknown entry is enough", { entry ("Mystery", 3) }, { "Mystery" }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new scanner for each case, because entries and the full-scan flag from a cache read
        // would carry over.
        PluginScanner scanner;
        scanner.addEntries (c.catalogue);
        loader.scanner = &scanner;
        const auto picker = loader.makeEffectPicker (1);
        EXPECT_EQ (names (*picker), c.expected);
        EXPECT_EQ (picker->fullScanDone, c.fullScan);
        EXPECT_EQ (picker->noun, "effects");
    }

    PluginScanner empty;
    loader.scanner = &empty;
    const auto generators = loader.makeGeneratorPicker();
    EXPECT_TRUE (empty.hasFullScan()) << "an empty catalogue reads the cache for the generator picker";
    EXPECT_EQ (generators->noun, "MIDI generators");
    getScanResultsCacheFile().deleteFile();
}

// Slots are counted from 0 in code and from 1 in the text, and an empty name is replaced by the
// word "effect".
TEST (FxPickerRows, MissingEffectNoticeText)
{
    EXPECT_EQ (missingEffectNotice (2, "Echo"), "Slot 3: Echo not found - kept, will re-save");
    EXPECT_EQ (missingEffectNotice (0, ""), "Slot 1: effect not found - kept, will re-save");
}

} // namespace
} // namespace tq
