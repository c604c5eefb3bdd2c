// The deep scan: the folder walk, effect categories from moduleinfo.json and fx_cache.txt, the
// scan-results cache, and a walk over the built test plug-ins that loads none of them.

#include "HostingTestSupport.h"
#include "ScanTestTree.h"

#include "hosting/PluginFileRule.h"
#include "hosting/PluginScanner.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using namespace tq;
using test::makeBundle;

// Gives the deep scan tests a private folder tree. Tests lay out bundles below plugins, run the
// scan, and check the sorted entries it leaves in the scanner.
struct DeepScanFixture : ::testing::Test
{
    test::ScopedHostingFolders folders;
    // Initialised from folders, so it must stay declared after it.
    juce::File plugins = folders.getRoot().getChildFile ("plugins");

    void SetUp() override { plugins.createDirectory(); }

    // Runs the scan and returns only entries from the test's own root, so plug-ins installed on
    // the machine do not shift the counts and indices that the tests rely on.
    PluginScanner::EntryList deepScan (PluginScanner& scanner, const juce::StringArray& paths)
    {
        scanner.runDeepScan (paths);
        return test::entriesUnder (scanner.copyAllEntries(), folders.getRoot());
    }
};

TEST_F (DeepScanFixture, WalksFourLevelsOnceAndMergesFormats)
{
    // Four folders below the scan path is the deepest level searched: Four is found, while Five,
    // one level further down, is not.
    makeBundle (plugins, "a/b/c/d/Four.vst3");
    makeBundle (plugins, "a/b/c/d/e/Five.vst3");
    makeBundle (plugins, "Both.vst3");
    makeBundle (plugins, "Both.component");
    // This one must be missing from the result although it lies directly in the scan path.
    makeBundle (plugins, "TONQUILL.vst3");
    makeBundle (plugins, "Twice.vst3");
    makeBundle (plugins, "Inner.vst3/Contents/Hidden.vst3"); // bundles are not entered
    const auto other = folders.getRoot().getChildFile ("other");
    makeBundle (other, "Twice.vst3");
    plugins.getChildFile ("Loose.vst3").replaceWithText ("a file counts too");

    PluginScanner scanner;
    // The folder listed twice must not give double entries. Twice.vst3 lies in both folders, and
    // the copy from the first path wins.
    const juce::StringArray paths { plugins.getFullPathName(), other.getFullPathName(), other.getFullPathName() };
    const auto found = deepScan (scanner, paths);
    // Names come back sorted, so index 0 is Both, 1 is Four and 4 is Twice.
    EXPECT_EQ (test::namesOf (found).joinIntoString (","), "Both,Four,Inner,Loose,Twice");
    // Both.vst3 and Both.component merge into one entry, and the VST3 one stays.
    EXPECT_EQ (found[0].format, 0);
    EXPECT_TRUE (found[4].file.isAChildOf (plugins));
    EXPECT_TRUE (scanner.hasFullScan());
    // The scan also hands its finds to PluginFileRule, which is how a bundle outside the allowed
    // folders becomes loadable.
    EXPECT_TRUE (PluginFileRule::getScannedPluginFiles().contains (found[1].file.getFullPathName()));
}

TEST_F (DeepScanFixture, EffectCategoryComesFromModuleInfoThenFxCache)
{
    // "Fx" counts only as an entry of its own, so the joined "Fx|Delay" stays in tier 3. In the
    // cache lines "instrument" settles the matter before a later "fx", while an unknown word is
    // passed over. SynthFilterFx shows that a cache line can still make an effect of a bundle
    // whose categories do not say so.
    const struct { const char* name; const char* moduleInfo; const char* fxLines; int tier; } cases[] = {
        { "SepFxDelay", R"({"Sub Categories": ["Fx", "Delay"]})", "", 2 },
        { "JoinedFxDelay", R"({"Sub Categories": ["Fx|Delay"]})", "", 3 },
        { "SynthFilter", R"({"Sub Categories": ["Synth", "Filter"]})", "", 3 },
        { "SynthFilterFx", R"({"Sub Categories": ["Synth", "Filter"]})", "fx", 2 },
        { "InstrumentFirst", "", "instrument\nfx", 3 },
        { "OtherWordThenFx", "", "something\n  fx  ", 2 },
        { "Nothing", "", "", 3 },
    };
    juce::String fxCache;
    for (const auto& c : cases)
    {
        const auto bundle = makeBundle (plugins, juce::String (c.name) + ".vst3", c.moduleInfo);
        // A row's words become separate "path|word" lines in the same order, since the first word
        // that is recognised decides.
        for (const auto& word : juce::StringArray::fromLines (c.fxLines))
            if (word.isNotEmpty())
                fxCache << bundle.getFullPathName().toLowerCase() << "|" << word << "\n";
    }
    // Upper-case paths do not match: the file holds lower-case paths.
    fxCache << plugins.getChildFile ("Nothing.vst3").getFullPathName() << "|fx\n";
    // The cache file is written by hand here, so its folder has to exist first.
    getFxCategoryFile().getParentDirectory().createDirectory();
    getFxCategoryFile().replaceWithText (fxCache);

    PluginScanner scanner;
    const auto found = deepScan (scanner, { plugins.getFullPathName() });
    // The exact count shows that no bundle is missing and nothing extra is listed.
    ASSERT_EQ (found.size(), std::size (cases));
    for (const auto& c : cases)
    {
        // Looked up by name, because the scan sorts its entries while the table is in no
        // particular order.
        const auto e = std::find_if (found.begin(), found.end(), [&c] (const auto& x) { return x.name == c.name; });
        ASSERT_NE (e, found.end()) << c.name;
        EXPECT_EQ (e->tier, c.tier) << c.name;
        EXPECT_EQ (e->note, c.tier == 2 ? "Effect plugin" : "") << c.name;
    }
}

TEST_F (DeepScanFixture, GuidesAndOverridesDecideBeforeCategories)
{
    // With this module info alone both bundles would land in tier 2, as SepFxDelay does above.
    makeBundle (plugins, "Vital.vst3", R"({"Sub Categories": ["Fx"]})");
    makeBundle (plugins, "Mine.vst3", R"({"Sub Categories": ["Fx"]})");
    PluginScanner scanner ({ { "mine", true } });
    const auto found = deepScan (scanner, { plugins.getFullPathName() });
    ASSERT_EQ (found.size(), 2u);
    // "Mine" sorts before "Vital". It has tier 1 from the user's choice, and Vital has tier 0 from
    // the built-in guide.
    EXPECT_EQ (found[0].tier, 1);
    EXPECT_EQ (found[0].note, "Column set by you (right-click to change)");
    EXPECT_EQ (found[1].tier, 0);
}

TEST_F (DeepScanFixture, ResultsCacheRoundTripsAwkwardFields)
{
    PluginScanner::PluginEntry odd;
    // The cache is a text file with one entry per line and "|" between the fields. This name holds
    // the separator, and the path and note hold line breaks, so writing them unchanged would tear
    // the entry apart.
    odd.name = "Pipe|Name";
    odd.file = plugins.getChildFile ("b64:odd\nname.vst3");
    odd.note = "line\r\nbreak";
    odd.tier = 2;
    odd.format = 1;
    PluginScanner::PluginEntry plain;
    plain.name = "Plain";
    plain.file = plugins.getChildFile ("Plain.vst3");
    plain.note = "a note";
    ASSERT_TRUE (saveScanResultsCache ({ odd, plain }));
    // The order is tier, name, path, note, format. The plain entry sets neither tier nor format,
    // so its line shows the defaults, 3 and VST3.
    EXPECT_TRUE (getScanResultsCacheFile().loadFileAsString().endsWith ("3|Plain|" + plain.file.getFullPathName() + "|a note|VST3\r\n"));

    // A new scanner has no entries of its own, so what it returns must come from the file.
    PluginScanner scanner;
    ASSERT_TRUE (scanner.loadScanResultsCache());
    EXPECT_TRUE (scanner.hasFullScan());
    const auto all = scanner.copyAllEntries();
    ASSERT_EQ (all.size(), 2u);
    EXPECT_EQ (all[0], odd);
    EXPECT_EQ (all[1], plain);
}

TEST_F (DeepScanFixture, ResultsCacheLinesAndFailures)
{
    PluginScanner scanner;
    // These three failures return false and leave the scanner without a full scan, so a caller can
    // tell that there is nothing usable.
    EXPECT_FALSE (scanner.loadScanResultsCache()); // missing
    getScanResultsCacheFile().getParentDirectory().createDirectory();
    getScanResultsCacheFile().replaceWithText ("");
    EXPECT_FALSE (scanner.loadScanResultsCache()); // empty
    getScanResultsCacheFile().replaceWithText ("1|only two\r\n");
    EXPECT_FALSE (scanner.loadScanResultsCache()); // no line with three fields
    EXPECT_FALSE (scanner.hasFullScan());

    // Three fields are enough: the first line gets an empty note and format 0. In the second, "9x"
    // is read as 9 and "AU" becomes format 1. Neither file exists, so loading does not check the
    // disk.
    getScanResultsCacheFile().replaceWithText ("1|Gone|/nowhere/Gone.vst3\r\n9x|Odd|/nowhere/Odd.vst3|n|AU\r\n");
    ASSERT_TRUE (scanner.loadScanResultsCache());
    const auto all = scanner.copyAllEntries();
    ASSERT_EQ (all.size(), 2u);
    EXPECT_EQ (all[0].name, "Gone");
    EXPECT_EQ (all[0].tier, 1);
    EXPECT_EQ (all[0].note, "");
    EXPECT_EQ (all[0].format, 0);
    EXPECT_EQ (all[1].tier, 9);
    EXPECT_EQ (all[1].format, 1);
    // The unusual tier 9 is kept as it is and not moved to tier 3.
    EXPECT_TRUE (scanner.copyEntries (9).size() == 1 && scanner.copyEntries (3).empty());
}

TEST_F (DeepScanFixture, DeepScanWritesTheCacheAndReplacesQuickEntries)
{
    makeBundle (plugins, "Found.vst3");
    PluginScanner scanner;
    PluginScanner::PluginEntry quick;
    quick.name = "Quick Only";
    // This bundle is not created on disk, so the scan cannot find it again by itself.
    quick.file = plugins.getChildFile ("Quick Only.vst3");
    scanner.addEntries ({ quick });
    deepScan (scanner, { plugins.getFullPathName() });
    // Only Found is left: a deep scan replaces the earlier entries and does not add to them.
    EXPECT_EQ (test::namesOf (test::entriesUnder (scanner.copyAllEntries(), plugins)).joinIntoString (","), "Found");
    // The separators on both sides make sure that this is the name field and not part of a path.
    EXPECT_TRUE (getScanResultsCacheFile().loadFileAsString().contains ("|Found|"));
}

#if defined(TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE)
// Runs in a child process, where no other test has loaded the plug-ins.
TEST (PluginScannerBuiltPlugins, DeepScanListsThemWithoutLoadingAny)
{
    // The test has two halves. Without the variable it starts this program again with only this
    // test and the variable set; the child then skips this branch and does the real work, so the
    // restart happens once.
    if (std::getenv ("TQ_SCAN_CHILD") == nullptr)
    {
        const int status = test::runThisProgram ("PluginScannerBuiltPlugins.*", { "TQ_SCAN_CHILD=1" }, false);
        // A child killed by a signal has no exit code, so this is checked before the code is read.
        // Zero means that the child's checks passed; 127 would mean that the program could not be
        // started.
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), 0);
        return;
    }
    test::ScopedHostingFolders folders;
    const juce::File synth (TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE);
    PluginScanner scanner;
    scanner.runDeepScan ({ synth.getParentDirectory().getFullPathName() });
    const auto found = test::entriesUnder (scanner.copyAllEntries(), synth.getParentDirectory());
    EXPECT_GE (found.size(), 3u);
    EXPECT_TRUE (std::any_of (found.begin(), found.end(), [&] (const auto& e) { return e.file == synth; }));
    // Linux lists the files mapped into the process here. A loaded plug-in would appear with its
    // library's path, which contains the bundle's path.
    const auto maps = juce::File ("/proc/self/maps").loadFileAsString();
    for (const auto& e : found)
        EXPECT_FALSE (maps.contains (e.file.getFullPathName())) << e.file.getFullPathName();
}
#endif

} // namespace
