// The plug-in scan paths menu: its items, adding and removing scan folders, the display mode,
// and the deep-scan question after every folder change.

#include "editor/core/EditorFixture.h"

#include "editor/hosted/HostedViewTestSupport.h"
#include "hosting/PluginScanner.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;

// Drives the editor's scan-path menu through its own entry points: tests flatten the built menu to
// text, or hand the editor a menu result id or a chosen folder, then read the outcome from
// AppSettings. Those settings are one shared instance that outlives a test, so the fixture saves
// the paths and the mode first and puts them back afterwards. The deep-scan and reopen hooks are
// replaced by counters, so a test sees how often the editor asked without starting either.
struct ScanPathsMenuTest : test::EditorTest
{
    juce::StringArray savedPaths;
    int savedMode = 0;
    int deepScanQuestions = 0;
    int reopened = 0;

    void SetUp() override
    {
        EditorTest::SetUp();
        savedPaths = AppSettings::getInstance().getCustomScanPathsCopy();
        savedMode = AppSettings::getInstance().pluginHostingMode;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        auto& e = openEditor();
        e.confirmDeepScan = [this] { ++deepScanQuestions; };
        e.reopenHostedEditor = [this] { ++reopened; };
    }

    void TearDown() override
    {
        AppSettings::getInstance().setCustomScanPaths (savedPaths);
        AppSettings::getInstance().pluginHostingMode = savedMode;
        EditorTest::TearDown();
    }

    static juce::StringArray describe (const juce::PopupMenu& menu) { return test::describeMenu (menu); }

    // Creates the folder as well as naming it, because a chosen folder that does not exist is
    // ignored. The same name gives the same path again, so a test can call this once to set up and
    // once to compare.
    juce::File folder (const juce::String& name)
    {
        const auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        f.createDirectory();
        return f;
    }
};

TEST_F (ScanPathsMenuTest, MenuListsDefaultsCustomPathsAndDisplayMode)
{
    AppSettings::getInstance().setCustomScanPaths ({ folder ("one").getFullPathName() });
    AppSettings::getInstance().pluginHostingMode = 2;
    juce::StringArray expected { "#Plugin Scan Paths" };
    // The default folders depend on the platform, so the expected lines are built from the same
    // list; they are disabled and have no submenu, unlike the custom path.
    for (const auto& f : getDefaultVst3Folders())
        expected.add (f.getFullPathName() + "  (default) (off)");
    expected.addArray ({ folder ("one").getFullPathName() + " >", "-", "Add scan path... =100", "-", "#Plugin Display Mode",
                         "Plugin Display Mode:  Native Window >" });
    const auto menu = editor->buildPluginScanPathsMenu();
    EXPECT_EQ (describe (menu).joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // Both loops share one iterator: the first stops at the custom path's submenu, and the second
    // moves on from there to the display mode's.
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next() && it.getItem().subMenu == nullptr) {}
    EXPECT_EQ (describe (*it.getItem().subMenu).joinIntoString ("|"), "Remove this path =200");
    while (it.next() && it.getItem().subMenu == nullptr) {}
    EXPECT_EQ (describe (*it.getItem().subMenu).joinIntoString ("|"),
               "Auto (recommended) =301|Embedded =302|Native Window [x] =303|-|Auto: detects per-plugin (default) (off)|"
               "Embedded: fixes black-screen plugins (off)|Native Window: fixes crashing plugins (off)");
}

TEST_F (ScanPathsMenuTest, FolderChangesAskTheDeepScanQuestion)
{
    const auto a = folder ("ScanA"), b = folder ("scana");
    editor->onScanPathChosen (a);
    editor->onScanPathChosen (a);                                   // already listed: still asks
    editor->onScanPathChosen (b);                                   // differs in case: another folder here
    editor->onScanPathChosen (a.getChildFile ("missing"));          // nothing, no question
    EXPECT_EQ (AppSettings::getInstance().getCustomScanPathsCopy(), (juce::StringArray { a.getFullPathName(), b.getFullPathName() }));
    EXPECT_EQ (deepScanQuestions, 3);

    // Ids from 200 up are positions in the custom list: 200 removes the first entry, a, and leaves
    // b, while 205 would be the sixth of one.
    editor->onScanPathsMenuResult (200);
    editor->onScanPathsMenuResult (205);                            // beyond the list: removes nothing, still asks
    EXPECT_EQ (AppSettings::getInstance().getCustomScanPathsCopy(), juce::StringArray { b.getFullPathName() });
    EXPECT_EQ (deepScanQuestions, 5);
    editor->onScanPathsMenuResult (0);                              // dismissed
    EXPECT_EQ (deepScanQuestions, 5);
}

TEST_F (ScanPathsMenuTest, DisplayModeIsStoredAndReopensOnlyALoadedSynth)
{
    // The stored mode is the id less 301, so 302 gives 1 and 303 gives 2.
    editor->onScanPathsMenuResult (302);
    EXPECT_EQ (AppSettings::getInstance().pluginHostingMode, 1);
    editor->onScanPathsMenuResult (303);
    EXPECT_EQ (AppSettings::getInstance().pluginHostingMode, 2);
    EXPECT_EQ (reopened, 0); // no plug-in loaded
}

TEST_F (ScanPathsMenuTest, ProcessorCreatesOneScannerWithTheUsersColumnChoices)
{
    auto& settings = AppSettings::getInstance();
    // The fixture does not save the overrides, so this test restores them itself.
    const auto savedOverrides = settings.synthTierOverrides;
    settings.synthTierOverrides = { { "vital", 1 } };
    // A second processor is made after the override is set, so its scanner is created with that
    // choice in place.
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    auto& scanner = processor->getPluginScanner();
    EXPECT_EQ (&scanner, &processor->getPluginScanner());
    PluginScanner::PluginEntry e;
    e.name = "Vital";
    e.file = juce::File ("/plugins/Vital.vst3");
    scanner.addEntries ({ e });
    EXPECT_EQ (scanner.copyEntries (1).size(), 1u);
    settings.synthTierOverrides = savedOverrides;
}

} // namespace
