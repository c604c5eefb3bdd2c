// The synth browser: the card layout, how the columns are filled and filtered, where a click on
// a synth goes, column moves stored in the settings, the scans and the guide overlay.

#include "editor/dialogs/DialogTestSupport.h"
#include "editor/synths/SynthBrowser.h"
#include "editor/synths/SynthTestSupport.h"
#include "ui/ConfirmDialog.h"
#include "editor/dialogs/MpeGuideDialog.h"
#include "support/DisplayRequirement.h"
#include "support/ImageBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::namesOf;
using test::synthEntry;

TEST (SynthBrowserLayout, CardFollowsThePanelAndTheScale)
{
    struct Case
    {
        int w, h;
        float s;
        SynthBrowser::CardLayout expected;  // cardX, cardW, cardH, top, controlsY, listsTop, bottom
    };
    // The sizes scale with s: the card is at most 1040 x 820 times s and keeps margins of 16 s at
    // the sides and 8 s above and below. The controls start 54 s under the top and the lists 36 s
    // under the controls. In the first row the spare height is 884 - 820 = 64, two fifths of it is
    // 25 after rounding down, and adding 8 gives the top of 33.
    const Case cases[] = {
        { 1200, 900, 1.0f, { 80, 1040, 820, 33, 87, 123, 853 } },
        { 800, 500, 1.0f, { 16, 768, 484, 8, 62, 98, 492 } },         // narrow and short: the card fills
        { 1600, 1000, 1.5f, { 24, 1552, 976, 12, 93, 147, 988 } },   // 1600 - 48 is narrower than 1560
        { 2000, 1400, 1.5f, { 220, 1560, 1230, 70, 151, 205, 1300 } }, // top: 2 x (1376 - 1230) / 5 + 12
    };
    for (const auto& c : cases)
    {
        const auto l = SynthBrowser::getBrowserCardLayout (c.w, c.h, c.s);
        const auto& e = c.expected;
        // Tying the seven fields compares them in one go, without the layout type needing a
        // comparison of its own.
        EXPECT_EQ (std::tie (l.cardX, l.cardW, l.cardH, l.top, l.controlsY, l.listsTop, l.bottom),
                   std::tie (e.cardX, e.cardW, e.cardH, e.top, e.controlsY, e.listsTop, e.bottom))
            << c.w << "x" << c.h << " at " << c.s;
    }
}

TEST (SynthBrowserColumns, TopLeftPutsTheHeadThenReadyThenOthers)
{
    // The notes decide the group and the names the order within it, ignoring case. "alpha", "Beta"
    // and "Gamma" have notes that count as ready; an empty note, or one that asks for a setting to
    // be enabled, puts "Delta" and "zeta" behind them.
    const PluginScanner::EntryList tier0 = {
        synthEntry ("zeta", 0, "Enable MPE in the settings"),
        synthEntry ("Beta", 0, "MPE ready out of the box"),
        synthEntry ("alpha", 0, "Load the MPE presets"),
        synthEntry ("Delta", 0, ""),
        synthEntry ("Gamma", 0, "Works out of the box"),
    };
    // The lists are passed in column order, not in tier order: tier 3 (unknown) comes before tier
    // 2 (incompatible). Swapping the last two would fill the wrong columns without a compile
    // error.
    const auto columns = buildSynthColumns (tier0, { synthEntry ("B2", 1), synthEntry ("B1", 1) }, { synthEntry ("U", 3) },
                                            { synthEntry ("N", 2) }, {});
    EXPECT_EQ (namesOf (columns[mpeColumn]), juce::StringArray ({ "Tonquill Synth", "alpha", "Beta", "Gamma", "Delta", "zeta" }));
    EXPECT_EQ (columns[mpeColumn][0].note, "MPE ready out of the box");
    // The empty file marks the built-in synth; pickSynth turns it into the built-in action.
    EXPECT_EQ (columns[mpeColumn][0].file, juce::File());
    EXPECT_EQ (namesOf (columns[basicMidiColumn]), juce::StringArray ({ "B2", "B1" }));  // the catalogue's own order
    EXPECT_EQ (namesOf (columns[unknownColumn]), juce::StringArray ({ "U" }));
    EXPECT_EQ (namesOf (columns[incompatibleColumn]), juce::StringArray ({ "N" }));

    // An empty catalogue leaves the built-in entry alone.
    const auto empty = buildSynthColumns ({}, {}, {}, {}, {});
    EXPECT_EQ (namesOf (empty[mpeColumn]), juce::StringArray ({ "Tonquill Synth" }));
    EXPECT_TRUE (empty[basicMidiColumn].empty());

    // The last entry naming the instrument takes the head; the word is compared with case.
    const auto named = buildSynthColumns ({ synthEntry ("Tonquill A", 0), synthEntry ("Tonquill B", 0), synthEntry ("tonquill c", 0) },
                                          {}, {}, {}, {});
    // "Tonquill B" replaces the standard head, and "Tonquill A" is dropped rather than listed
    // further down. "tonquill c" doesn't match the word and stays an ordinary entry.
    EXPECT_EQ (namesOf (named[mpeColumn]), juce::StringArray ({ "Tonquill B", "tonquill c" }));
}

TEST (SynthBrowserColumns, SearchKeepsMatchingNamesInEveryColumn)
{
    const PluginScanner::EntryList tier0 = { synthEntry ("Vital", 0, "ready"), synthEntry ("Pigments", 0) };
    struct Case
    {
        const char* search;
        std::array<juce::StringArray, 4> names;
    };
    // The search text is trimmed and compared without case, and it may match anywhere in the name,
    // as "vit" does in "OldVit". The built-in head is filtered like the rest, so "vit" hides it.
    // With no search text "Vital" stands before "Pigments" because its note counts as ready.
    const Case cases[] = {
        { "vit", { juce::StringArray ({ "Vital" }), juce::StringArray ({ "Vitalic Keys" }), juce::StringArray ({ "OldVit" }), juce::StringArray() } },
        { "  VIT ", { juce::StringArray ({ "Vital" }), juce::StringArray ({ "Vitalic Keys" }), juce::StringArray ({ "OldVit" }), juce::StringArray() } },
        { "tonq", { juce::StringArray ({ "Tonquill Synth" }), juce::StringArray(), juce::StringArray(), juce::StringArray() } },
        { "", { juce::StringArray ({ "Tonquill Synth", "Vital", "Pigments" }), juce::StringArray ({ "Vitalic Keys" }),
                juce::StringArray ({ "OldVit" }), juce::StringArray ({ "Reverb" }) } },
    };
    for (const auto& c : cases)
    {
        const auto columns = buildSynthColumns (tier0, { synthEntry ("Vitalic Keys", 1) }, { synthEntry ("OldVit", 3) },
                                                { synthEntry ("Reverb", 2, "Effect plugin") }, c.search);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (namesOf (columns[i]), c.names[i]) << "'" << c.search << "' column " << i;
    }
}

// Gives each test a scanner with one known entry per tier and a browser showing them. Popup menus
// are caught instead of opened, so a test reads the items from shownMenu and plays the user by
// calling menuAnswer with an item id.
class SynthBrowserTest : public test::SynthSettingsTest
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        SynthSettingsTest::SetUp();
        // The settings are one object shared by the process, and a stored column would move the
        // entries added below.
        AppSettings::getInstance().synthTierOverrides.clear();
        AppSettings::getInstance().customScanPaths.clear();
        scanner = std::make_unique<PluginScanner>();
        // The fetcher answers with no text, so the guides don't depend on a network.
        scanner->setGuideFetcher ([] (const auto&, const auto&) { return std::optional<juce::String>(); });
        scanner->addEntries ({ synthEntry ("Qqx Ready", 0, "MPE ready out of the box"), synthEntry ("Qqx Basic", 1),
                               synthEntry ("Qqx Unknown", 3), synthEntry ("Qqx Reverb", 2, "Effect plugin") });
        browser = std::make_unique<SynthBrowser>();
        browser->setScanner (scanner.get());
        browser->setBounds (0, 0, 1200, 900);
        // The answer function is kept for later, as a real menu also answers after the call that
        // opened it has returned.
        browser->menuPresenter = [this] (const juce::PopupMenu& menu, std::function<void (int)> answer)
        {
            shownMenu = menu;
            ++menusShown;
            menuAnswer = std::move (answer);
        };
        browser->rebuildSynthList();
    }
    void TearDown() override
    {
        // The browser holds a plain pointer to the scanner, so it has to go first. The messages
        // are run afterwards so that notices still queued are delivered before the next test
        // starts.
        browser.reset();
        scanner.reset();
        test::runMessages (20);
        SynthSettingsTest::TearDown();
    }

    juce::StringArray column (int c) const { return namesOf (browser->columns[static_cast<size_t> (c)].list.entries); }

    // id -> (enabled, ticked)
    std::map<int, std::pair<bool, bool>> menuItems() const
    {
        std::map<int, std::pair<bool, bool>> items;
        // Separators and headings have the id 0 in a popup menu and are left out, so the map holds
        // only what can be chosen.
        for (juce::PopupMenu::MenuItemIterator it (shownMenu); it.next();)
            if (it.getItem().itemID != 0)
                items[it.getItem().itemID] = { it.getItem().isEnabled, it.getItem().isTicked };
        return items;
    }

    // Runs the message loop in short turns, because the scans report back through it and a plain
    // sleep would hold them up. It gives up after 400 turns and returns the condition's final
    // state, so a timeout shows as false.
    bool waitFor (const std::function<bool()>& done)
    {
        for (int i = 0; i < 400 && ! done(); ++i)
            test::runMessages (10);
        return done();
    }

    // Declared before the browser, so that the browser is also destroyed first when the members
    // are torn down in reverse order.
    std::unique_ptr<PluginScanner> scanner;
    std::unique_ptr<SynthBrowser> browser;
    juce::PopupMenu shownMenu;
    int menusShown = 0;
    std::function<void (int)> menuAnswer;
};

TEST_F (SynthBrowserTest, ColumnsAreFilledAndLaidOutInTheCard)
{
    EXPECT_EQ (column (mpeColumn), juce::StringArray ({ "Tonquill Synth", "Qqx Ready" }));
    EXPECT_EQ (column (basicMidiColumn), juce::StringArray ({ "Qqx Basic" }));
    EXPECT_EQ (column (unknownColumn), juce::StringArray ({ "Qqx Unknown" }));
    EXPECT_EQ (column (incompatibleColumn), juce::StringArray ({ "Qqx Reverb" }));

    // 1200 x 900 at scale 1: cw = 515, dh = 730, a = 401.
    EXPECT_EQ (browser->columns[mpeColumn].getBounds(), juce::Rectangle<int> (80, 123, 515, 391));
    // The card is 1040 wide, and two columns with a gap of 10 leave (1040 - 10) / 2 = 515 each, so
    // the right one starts at 80 + 515 + 10 = 605. The upper row is 401 - 10 = 391 high; the lower
    // starts at 123 + 401 = 524 and gets the remaining 730 - 401 = 329.
    EXPECT_EQ (browser->columns[basicMidiColumn].getBounds(), juce::Rectangle<int> (605, 123, 515, 391));
    EXPECT_EQ (browser->columns[unknownColumn].getBounds(), juce::Rectangle<int> (80, 524, 515, 329));
    EXPECT_EQ (browser->columns[incompatibleColumn].getBounds(), juce::Rectangle<int> (605, 524, 515, 329));
    EXPECT_EQ (browser->quickScanButton.getBounds(), juce::Rectangle<int> (80, 87, 82, 26));
    EXPECT_EQ (browser->deepScanButton.getBounds(), juce::Rectangle<int> (166, 87, 82, 26));
    EXPECT_EQ (browser->helpButton.getBounds(), juce::Rectangle<int> (252, 87, 26, 26));
    // The search box takes what the buttons leave: it starts 10 after the help button (252 + 26 +
    // 10 = 288) and ends 10 before Browse (986 - 10 = 976). The settings button ends at 1120, the
    // right edge of the card.
    EXPECT_EQ (browser->getSearchBox().getBounds(), juce::Rectangle<int> (288, 87, 688, 26));
    EXPECT_EQ (browser->browseButton.getBounds(), juce::Rectangle<int> (986, 87, 100, 26));
    EXPECT_EQ (browser->settingsButton.getBounds(), juce::Rectangle<int> (1090, 87, 30, 26));
    EXPECT_EQ (browser->columns[unknownColumn].warning, "WARNING: loading an unknown synth could crash your DAW");
    EXPECT_EQ (browser->columns[mpeColumn].list.rowHeight, 44.0f);
    EXPECT_EQ (browser->columns[basicMidiColumn].list.fontSize, 18.0f);

    // The card's tint lies beside the columns; painting draws every button look.
    const auto image = test::paintToImage (*browser);
    // The tint reaches past the columns, which start at x 80: 70 is still inside it and 40 is
    // outside.
    EXPECT_EQ (image.getPixelAt (70, 500).getAlpha(), 0x30);
    EXPECT_EQ (image.getPixelAt (40, 500).getAlpha(), 0);

    // Hidden controls (an editor is hosted) take the card with them.
    EXPECT_FALSE (browser->isMpeColumnEmpty());
    browser->setControlsVisible (false);
    for (auto* c : browser->getChildren())
        EXPECT_FALSE (c->isVisible());
    EXPECT_EQ (test::paintToImage (*browser).getPixelAt (70, 500).getAlpha(), 0);
    browser->setControlsVisible (true);
    EXPECT_TRUE (browser->columns[incompatibleColumn].isVisible());

    // Help, Browse and Settings are disabled until their owner's action is set.
    EXPECT_FALSE (browser->browseButton.isEnabled());
    browser->onBrowse = [] {};
    // Setting the action alone doesn't enable the button; the buttons are brought up to date by
    // this call, so it has to follow a change of the actions.
    browser->updateWiredButtons();
    EXPECT_TRUE (browser->browseButton.isEnabled());
    EXPECT_TRUE (browser->quickScanButton.getTriggeredOnMouseDown());
}

// Every live text editor keeps the framework's pointer poll running: the field waits for the
// browser's first drawing, and that drawing already shows it in its place.
TEST_F (SynthBrowserTest, TheSearchFieldIsMadeWhenTheBrowserIsFirstDrawn)
{
    // findSearchBox only looks, while getSearchBox makes the field when there is none yet. Using
    // the latter here would create what the test says is missing.
    EXPECT_EQ (browser->findSearchBox(), nullptr);
    browser->setControlsVisible (false);
    test::paintToImage (*browser);
    EXPECT_EQ (browser->findSearchBox(), nullptr) << "hidden controls draw no field";
    browser->setControlsVisible (true);
    // Showing the controls again is not enough to make the field; it takes a drawing.
    EXPECT_EQ (browser->findSearchBox(), nullptr);

    const auto first = test::paintToImage (*browser);
    auto* box = browser->findSearchBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (288, 87, 688, 26));
    // The late field is slotted in directly before Browse in the child order instead of being
    // added at the end.
    EXPECT_EQ (browser->getIndexOfChildComponent (box) + 1, browser->getIndexOfChildComponent (&browser->browseButton));
    EXPECT_TRUE (test::sameBytes (first, test::paintToImage (*browser))) << "the first drawing shows the field";
    // Once the field exists getSearchBox returns the same one and doesn't make a second.
    EXPECT_EQ (&browser->getSearchBox(), box);

    browser->setControlsVisible (false);
    EXPECT_FALSE (box->isVisible());
}

TEST_F (SynthBrowserTest, TypingFiltersAndEscapeShowsEverythingAgain)
{
    // A text editor reports a change through a posted message, so the columns are filtered only
    // once the message loop has run.
    browser->getSearchBox().setText ("unk", true);
    test::runMessages (30);
    EXPECT_EQ (column (mpeColumn), juce::StringArray());
    EXPECT_EQ (column (unknownColumn), juce::StringArray ({ "Qqx Unknown" }));
    EXPECT_EQ (column (incompatibleColumn), juce::StringArray());

    browser->getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    test::runMessages (30);
    EXPECT_EQ (browser->getSearchBox().getText(), "");
    EXPECT_EQ (column (mpeColumn), juce::StringArray ({ "Tonquill Synth", "Qqx Ready" }));
    EXPECT_EQ (column (incompatibleColumn), juce::StringArray ({ "Qqx Reverb" }));
}

TEST_F (SynthBrowserTest, PickedSynthGoesToItsAction)
{
    test::TempFolder folder;
    const auto bundle = folder.child ("Foo Synth.vst3");
    bundle.createDirectory();
    const auto plainFile = folder.child ("Bar.vst3");
    plainFile.replaceWithText ("x");

    juce::StringArray calls;
    browser->onBuiltInSynthChosen = [&] { calls.add ("built-in"); };
    browser->onSamplerChosen = [&] { calls.add ("sampler"); };
    browser->onPluginChosen = [&] (const juce::File& f) { calls.add ("plugin " + f.getFileName()); };
    // The first two files don't exist on disk and still lead to an action, so the empty file and
    // the sampler's name are recognised before existence is checked. A plug-in has to exist, as a
    // folder or as a file; the missing one triggers no action at all.
    const std::pair<juce::File, const char*> cases[] = {
        { juce::File(), "built-in" },
        { folder.child (samplerSentinelName), "sampler" },
        { bundle, "plugin Foo Synth.vst3" },  // a bundle is a folder
        { plainFile, "plugin Bar.vst3" },
        { folder.child ("Gone.vst3"), "" },
    };
    for (const auto& [file, expected] : cases)
    {
        calls.clear();
        browser->pickSynth (file);
        EXPECT_EQ (calls.joinIntoString (","), expected) << file.getFullPathName();
    }

    // A click on the built-in row of the real list reaches the same action.
    calls.clear();
    auto& list = browser->columns[mpeColumn].list;
    // Rows are 44 high, so y 10 falls in the first one, which holds the built-in synth.
    list.mouseUp (test::mouseAt (list, { 20.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (calls.joinIntoString (","), "built-in");
}

TEST_F (SynthBrowserTest, ColumnMovesAreStoredAndShownInTheMenu)
{
    // A copy, not a reference: each column choice rebuilds the lists, and a reference into them
    // would be left dangling.
    const auto unknown = browser->columns[unknownColumn].list.entries.at (0);
    browser->showColumnMenu (unknown);
    ASSERT_EQ (menusShown, 1);
    using Item = std::pair<bool, bool>;
    // Items 1 and 2 move the synth to the MPE and the basic MIDI column, and item 3 takes a stored
    // choice back. Nothing is stored yet, so item 3 is disabled.
    EXPECT_EQ (menuItems(), (std::map<int, Item> { { 1, { true, false } }, { 2, { true, false } }, { 3, { false, false } } }));

    menuAnswer (2);
    // The stored tier is one less than the menu id, here 2 - 1 = 1, and the key is the name in
    // lower case.
    EXPECT_EQ (AppSettings::getInstance().synthTierOverrides, (std::map<juce::String, int> { { "qqx unknown", 1 } }));
    EXPECT_EQ (column (basicMidiColumn), juce::StringArray ({ "Qqx Basic", "Qqx Unknown" }));
    EXPECT_EQ (column (unknownColumn), juce::StringArray());
    EXPECT_EQ (browser->columns[basicMidiColumn].list.entries[1].note, "Column set by you (right-click to change)");

    browser->showColumnMenu (browser->columns[basicMidiColumn].list.entries[1]);
    // The column chosen by the user is ticked and can't be chosen again, and item 3 is now enabled
    // because there is a choice to take back.
    EXPECT_EQ (menuItems(), (std::map<int, Item> { { 1, { true, false } }, { 2, { false, true } }, { 3, { true, false } } }));
    menuAnswer (1);
    EXPECT_EQ (AppSettings::getInstance().synthTierOverrides, (std::map<juce::String, int> { { "qqx unknown", 0 } }));
    EXPECT_TRUE (column (mpeColumn).contains ("Qqx Unknown"));

    // The copy taken before the moves still works, since the stored choice is found by name and
    // not by the entry's tier.
    browser->showColumnMenu (unknown);
    menuAnswer (3);
    EXPECT_TRUE (AppSettings::getInstance().synthTierOverrides.empty());
    browser->showColumnMenu (unknown);
    EXPECT_EQ (menuItems().at (3), Item (false, false));

    // A dismissed menu changes nothing; the built-in synth and the sampler get no menu.
    menuAnswer (0);
    EXPECT_TRUE (AppSettings::getInstance().synthTierOverrides.empty());
    const int before = menusShown;
    browser->showColumnMenu (builtInSynthEntry());
    // The sampler is recognised by its file name in whatever folder it is said to be.
    browser->showColumnMenu (synthEntry ("Sampler", 0, {}, juce::File ("/x/" + juce::String (samplerSentinelName))));
    EXPECT_EQ (menusShown, before);

    // A right click on a row opens the menu.
    auto& list = browser->columns[incompatibleColumn].list;
    list.mouseUp (test::mouseAt (list, { 20.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (menusShown, before + 1);
}

TEST_F (SynthBrowserTest, StoredColumnsAreStillReadWithOtherSpelling)
{
    AppSettings::getInstance().synthTierOverrides = { { " Qqx Unknown ", 1 } };
    EXPECT_EQ (SynthBrowser::storedColumnOf ("QQX UNKNOWN"), 1);
    // The choice replaces the record with the old spelling instead of adding a second one beside
    // it: one key remains, trimmed and in lower case, with tier 0 for menu id 1.
    browser->applyColumnChoice ("Qqx Unknown", 1);
    EXPECT_EQ (AppSettings::getInstance().synthTierOverrides, (std::map<juce::String, int> { { "qqx unknown", 0 } }));

    // A name that is empty once trimmed gets no column; the lists are rebuilt all the same.
    browser->applyColumnChoice ("   ", 2);
    EXPECT_EQ (AppSettings::getInstance().synthTierOverrides.size(), 1u);
}

TEST_F (SynthBrowserTest, QuickScanRunsOnceAndRestoresItsButton)
{
    browser->startQuickScan (true);
    // The running flag and the button change within the call itself, before the message loop runs,
    // and that is what lets the second call below be turned away.
    EXPECT_TRUE (browser->quickScanRunning);
    EXPECT_EQ (browser->quickScanButton.getButtonText(), "Scanning...");
    EXPECT_FALSE (browser->quickScanButton.isEnabled());
    browser->startQuickScan (true);  // ignored while running
    ASSERT_TRUE (waitFor ([this] { return ! browser->quickScanRunning; }));
    EXPECT_EQ (browser->quickScanButton.getButtonText(), "Quick Scan");
    EXPECT_TRUE (browser->quickScanButton.isEnabled());
    // What a scan finds depends on the machine, so only the built-in head is certain to be there.
    EXPECT_EQ (column (mpeColumn)[0], "Tonquill Synth");
}

TEST_F (SynthBrowserTest, DeepScanAsksFirstAndRunsOnScan)
{
    browser->confirmDeepScan();
    auto* ask = dynamic_cast<ConfirmDialog*> (browser->confirmDialog.get());
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->title, "Deep Scan?");
    EXPECT_EQ (ask->confirmLabel, "Scan");
    EXPECT_EQ (ask->getParentComponent(), browser.get());
    EXPECT_EQ (ask->getBounds(), browser->getLocalBounds());
    // The browser owns the dialog and lets go of it on this key, so ask must not be used from here
    // on.
    ask->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (browser->confirmDialog, nullptr);
    EXPECT_FALSE (browser->deepScanRunning);

    browser->confirmDeepScan();
    ASSERT_NE (browser->confirmDialog, nullptr);
    browser->confirmDialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (browser->confirmDialog, nullptr);
    EXPECT_TRUE (browser->deepScanRunning);
    EXPECT_EQ (browser->deepScanButton.getButtonText(), "Scanning...");
    EXPECT_FALSE (browser->deepScanButton.isEnabled());
    // A deep scan locks both scan buttons, and both are released when it ends.
    EXPECT_FALSE (browser->quickScanButton.isEnabled());

    browser->confirmDeepScan();  // no question while a deep scan runs
    EXPECT_EQ (browser->confirmDialog, nullptr);

    ASSERT_TRUE (waitFor ([this] { return ! browser->deepScanRunning; }));
    EXPECT_EQ (browser->deepScanButton.getButtonText(), "Deep Scan");
    EXPECT_TRUE (browser->deepScanButton.isEnabled());
    EXPECT_TRUE (browser->quickScanButton.isEnabled());
}

TEST_F (SynthBrowserTest, InfoButtonShowsTheGuideOverTheBrowser)
{
    auto& list = browser->columns[mpeColumn].list;
    // The list works out the places of its info buttons while it paints; without this drawing
    // there would be no rectangle to click.
    test::paintToImage (list);
    // Index 1 is the second row, "Qqx Ready", under the built-in head.
    const auto info = list.infoRects.at (1);
    list.mouseUp (test::mouseAt (list, info.getCentre(), juce::ModifierKeys::leftButtonModifier));
    auto* guide = dynamic_cast<MpeGuideDialog*> (browser->guideOverlay.get());
    ASSERT_NE (guide, nullptr);
    EXPECT_EQ (guide->title, "Qqx Ready");
    EXPECT_EQ (guide->steps, juce::StringArray ({ "MPE ready out of the box" }));
    EXPECT_EQ (guide->getBounds(), browser->getLocalBounds());

    browser->showGuide ("Other", "a,b");  // replaces the first
    ASSERT_NE (browser->guideOverlay, nullptr);
    // Only the pointer's value is compared with the children, so the check works even though the
    // first guide has been replaced.
    EXPECT_EQ (browser->getIndexOfChildComponent (guide), -1);
    dynamic_cast<MpeGuideDialog&> (*browser->guideOverlay).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (browser->guideOverlay, nullptr);
}

// A browser that was never given a scanner must take these calls without a crash, a dialog or a
// menu.
TEST (SynthBrowserWithoutScanner, ScansMovesAndRebuildsDoNothing)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    SynthBrowser browser;
    int menus = 0;
    browser.menuPresenter = [&] (const juce::PopupMenu&, std::function<void (int)>) { ++menus; };
    browser.rebuildSynthList();
    browser.startQuickScan (true);
    browser.confirmDeepScan();
    browser.showColumnMenu (synthEntry ("X", 3));
    // Even the built-in head is missing here: with no scanner the rebuild adds nothing, whereas an
    // empty catalogue still gives the head.
    EXPECT_TRUE (browser.isMpeColumnEmpty());
    EXPECT_FALSE (browser.quickScanRunning);
    EXPECT_EQ (browser.confirmDialog, nullptr);
    EXPECT_EQ (menus, 0);
}

} // namespace
} // namespace tq
