// The quick scan: guide-table names probed in the scan folders, its cache file and the result
// shared by every scanner of the process.

#include "HostingTestSupport.h"
#include "ScanTestTree.h"

#include "hosting/PluginScanner.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using namespace tq;
using test::makeBundle;

// Each row is tier, text and display name. Only one row has a display name, so the other names a
// scan lists come from the key itself: "surge xt" is listed as "Surge Xt".
SynthGuideMap smallTable()
{
    return { { "surge xt", SynthGuide { 0, "surge text", {} } },
             { "vital", SynthGuide { 0, "vital text", {} } },
             { "synplant", SynthGuide { 0, "synplant text", "Synplant 2" } },
             { "diva", SynthGuide { 0, "diva text", {} } },
             { "chroma", SynthGuide { 2, "Effect plugin", {} } },
             { "hive", SynthGuide { 1, "hive text", {} } } };
}

// The tests scan one folder below their own root and read the scan log from there. scan() keeps
// only entries under that folder, so exact counts and indexes can be checked.
struct QuickScanFixture : ::testing::Test
{
    test::ScopedHostingFolders folders;
    // The members are initialised in this order: plugins needs the root made by folders, and paths
    // needs plugins. Reordering them would read a member before it is built.
    juce::File plugins = folders.getRoot().getChildFile ("plugins");
    juce::StringArray paths { plugins.getFullPathName() };

    void SetUp() override { plugins.createDirectory(); }

    PluginScanner::EntryList scan (PluginScanner& scanner, bool force)
    {
        // The result is copied straight after the call, so runQuickScan must have finished the
        // list by the time it returns.
        scanner.runQuickScan (force, paths);
        return test::entriesUnder (scanner.copyAllEntries(), plugins);
    }
};

TEST_F (QuickScanFixture, ProbesTitleFormKeyTitleFolderAndVendorFolders)
{
    const auto surge = makeBundle (plugins, "Surge XT.vst3");        // letter case differs from the title form
    const auto vital = makeBundle (plugins, "Vendor/Vital.vst3");    // vendor sub-folder
    makeBundle (plugins, "Deep/Nested/Diva.vst3");                   // two levels down: not probed
    makeBundle (plugins, "Chroma.vst3");                             // tier 2: never probed
    const auto synplant = makeBundle (plugins, "Synplant/Synplant.vst3"); // title folder, direct probe
    const auto hive = makeBundle (plugins, "Other/hive.vst3");       // key form inside a vendor folder

    PluginScanner scanner ({}, smallTable());
    const auto found = scan (scanner, true);
    // Of the six rows, the tier 2 one and the one nested two levels down are absent. The remaining
    // names come out in alphabetical order, which the indexes below rely on.
    ASSERT_EQ (test::namesOf (found).joinIntoString (","), "Hive,Surge Xt,Synplant 2,Vital");
    EXPECT_EQ (found[0].file, hive);
    EXPECT_EQ (found[0].tier, 1);
    // The file keeps its spelling on disk ("XT") although the name is built from the key ("Xt").
    // Where juce::File compares letter case, an entry holding the probed spelling would fail here.
    EXPECT_EQ (found[1].file, surge);
    EXPECT_EQ (found[1].note, "surge text");
    EXPECT_EQ (found[2].file, synplant);
    EXPECT_EQ (found[3].file, vital);
    EXPECT_EQ (found[3].format, 0);
    EXPECT_TRUE (folders.readLog().contains ("  [scan] forced quick scan"));
    EXPECT_TRUE (folders.readLog().contains ("quick scan done: "));
}

TEST_F (QuickScanFixture, KnownBundleIsNotAddedAgain)
{
    makeBundle (plugins, "Vital.vst3");
    PluginScanner scanner ({}, smallTable());
    PluginScanner::PluginEntry known;
    known.name = "My Vital";
    // This path is never created and differs from the real bundle in folder and letter case, and
    // the entry's name differs too. What the two still share is the file name, compared without
    // case.
    known.file = plugins.getChildFile ("Elsewhere/VITAL.vst3");
    scanner.addEntries ({ known });
    const auto found = scan (scanner, true);
    // The known entry also lies under the plugins folder, so it is counted. A second entry for the
    // probed bundle would make this 2.
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].name, "My Vital");
}

TEST_F (QuickScanFixture, CacheIsWrittenByteExactAndReadBack)
{
    const auto vital = makeBundle (plugins, "Vital.vst3");
    PluginScanner scanner ({}, smallTable());
    scan (scanner, true);

    const auto signature = buildScanSignature (collectScanFolders (paths));
    // The length is taken in UTF-8 bytes, without the terminator. A character count would cut off
    // text that is not plain ASCII.
    const auto b64 = [] (const juce::String& s) { return juce::Base64::toBase64 (s.toRawUTF8(), std::strlen (s.toRawUTF8())); };
    // The format is a version line, the encoded signature, then one line per entry: tier, name,
    // path, note and format. Base64 text never contains "|", so the fields split cleanly. Each
    // line ends in CR LF, the last one included.
    const auto expected = "TONQUILL_QUICK_V2\r\n" + b64 (signature) + "\r\n0|" + b64 ("Vital") + "|"
                          + b64 (vital.getFullPathName()) + "|" + b64 ("vital text") + "|VST3\r\n";
    EXPECT_EQ (getQuickScanCacheFile().loadFileAsString(), expected);

    PluginScanner::EntryList read;
    // With true as the last argument the stored signature has to match the one passed in, so it is
    // built here from the same paths as the scan.
    ASSERT_TRUE (loadQuickScanCache (signature, read, true));
    ASSERT_EQ (read.size(), 1u);
    EXPECT_EQ (read[0], scanner.copyAllEntries()[0]);
    EXPECT_FALSE (folders.readLog().contains ("dropped"));
}

TEST_F (QuickScanFixture, DamagedOldStaleAndMissingCachesAreMisses)
{
    const auto vital = makeBundle (plugins, "Vital.vst3");
    const auto signature = buildScanSignature (collectScanFolders (paths));
    const auto b64 = [] (const juce::String& s) { return juce::Base64::toBase64 (s.toRawUTF8(), std::strlen (s.toRawUTF8())); };
    const auto line = [&] (const juce::String& path) { return "1|" + b64 ("V") + "|" + b64 (path) + "|" + b64 ("n") + "|AU\r\n"; };
    const auto header = "TONQUILL_QUICK_V2\r\n" + b64 (signature) + "\r\n";
    // strictOk is the result when the signature must match, lenientOk when it need not. They
    // differ only for the file with another signature and a usable row. In the seventh case the
    // missing path and the row with too few fields are dropped, which gives "2 cached entries
    // dropped", and the remaining row still makes a hit.
    const struct { juce::String text; bool strictOk; bool lenientOk; const char* logLine; } cases[] = {
        { {}, false, false, "no cache file yet" },
        { "TONQUILL_QUICK_V1\r\n" + b64 (signature) + "\r\n" + line (vital.getFullPathName()), false, false, "old format" },
        { "TONQUILL_QUICK_V2", false, false, "old format" },
        { "TONQUILL_QUICK_V2\r\n", false, false, "cache signature differs" },
        { "TONQUILL_QUICK_V2\r\n" + b64 ("other") + "\r\n" + line (vital.getFullPathName()), false, true, "cache signature differs" },
        { header + line ("/nowhere/X.vst3"), false, false, "cache listed no plugin that still exists" },
        { header + line (vital.getFullPathName()) + line ("/nowhere/X.vst3") + "1|a|b|c\r\n", true, true, "2 cached entries dropped" },
        { header + "7|" + b64 ("V") + "|!!|x|AU\r\n" + line (vital.getFullPathName()), true, true, "1 cached entries dropped" },
    };
    for (const auto& c : cases)
    {
        // Both files go before each case. A log line left by an earlier case, such as "old
        // format", could otherwise satisfy the check of a later one.
        getQuickScanCacheFile().deleteFile();
        getPluginBreadcrumbFile().deleteFile();
        // An empty text stands for a missing file, so nothing is written for it.
        if (c.text.isNotEmpty())
            getQuickScanCacheFile().replaceWithText (c.text);
        PluginScanner::EntryList strict, lenient;
        EXPECT_EQ (loadQuickScanCache (signature, strict, true), c.strictOk) << c.logLine;
        EXPECT_EQ (loadQuickScanCache (signature, lenient, false), c.lenientOk) << c.logLine;
        EXPECT_TRUE (folders.readLog().contains (c.logLine)) << c.logLine << "\n" << folders.readLog();
        // In the table every strict hit is also a lenient one, so checking the lenient list covers
        // each case that yields an entry.
        if (c.lenientOk)
        {
            ASSERT_EQ (lenient.size(), 1u);
            EXPECT_EQ (lenient[0].file, vital);
            // The rows are written with "AU", which reads back as format 1; "VST3" belongs to
            // format 0.
            EXPECT_EQ (lenient[0].format, 1);
        }
    }
}

TEST_F (QuickScanFixture, WriteFailureKeepsTheListAndLeavesNoTemporary)
{
    makeBundle (plugins, "Vital.vst3");
    getQuickScanCacheFile().createDirectory(); // a folder where the cache file should go
    PluginScanner scanner ({}, smallTable());
    EXPECT_EQ (scan (scanner, true).size(), 1u);
    EXPECT_TRUE (folders.readLog().contains ("cache NOT SAVED (write failed) - the list will be rebuilt next time -> "
                                             + getQuickScanCacheFile().getFullPathName()));
    // The folder blocking the cache path must survive the failed write, and the next check looks
    // beside it for leftover temporary files.
    EXPECT_TRUE (getQuickScanCacheFile().isDirectory());
    EXPECT_EQ (getQuickScanCacheFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp-*").size(), 0);

    const juce::MemoryBlock bytes ("abc", 3);
    // Neither "new" nor "sub" exists yet, so the write has to create the parent folders itself.
    EXPECT_TRUE (writeScanFile (folders.getRoot().getChildFile ("new/sub/file.txt"), bytes));
    EXPECT_EQ (folders.getRoot().getChildFile ("new/sub/file.txt").loadFileAsString(), "abc");
    folders.getRoot().getChildFile ("plain").replaceWithText ("x");
    // "plain" is a file, so no folder can be made at that path and the write must report failure.
    EXPECT_FALSE (writeScanFile (folders.getRoot().getChildFile ("plain/below.txt"), bytes));
}

TEST_F (QuickScanFixture, MatchingCacheIsUsedWithoutProbing)
{
    const auto vital = makeBundle (plugins, "Vital.vst3");
    const auto signature = buildScanSignature (collectScanFolders (paths));
    PluginScanner::PluginEntry cached;
    // A probe would name this bundle "Vital", so finding "Cached Name" shows that the entry came
    // from the cache file.
    cached.name = "Cached Name";
    cached.file = vital;
    cached.tier = 1;
    ASSERT_TRUE (saveQuickScanCache (signature, { cached }));
    // The shared result outlives a single scanner. Publishing one under a different signature
    // makes sure the scan cannot be answered from it and has to turn to the file.
    publishQuickScanShare ("another signature", {});

    PluginScanner scanner ({}, smallTable());
    const auto found = scan (scanner, false);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].name, "Cached Name");
    EXPECT_TRUE (folders.readLog().contains ("cache hit (signature matches): 1 entries, no scan"));
    EXPECT_FALSE (folders.readLog().contains ("quick scan done"));
}

using QuickScanConcurrency = QuickScanFixture;

TEST_F (QuickScanConcurrency, TwoScannersShareOneScan)
{
    makeBundle (plugins, "Vital.vst3");
    makeBundle (plugins, "Diva.vst3");
    PluginScanner first ({}, smallTable()), second ({}, smallTable());
    std::thread a ([&] { first.runQuickScan (false, paths); });
    std::thread b ([&] { second.runQuickScan (false, paths); });
    a.join();
    b.join();
    EXPECT_EQ (test::entriesUnder (second.copyAllEntries(), plugins).size(), 2u);
    EXPECT_EQ (test::entriesUnder (second.copyAllEntries(), plugins), test::entriesUnder (first.copyAllEntries(), plugins));
    // One of them probed; the other waited for it (or came later) and took its result.
    int probes = 0, shared = 0;
    for (const auto& l : juce::StringArray::fromLines (folders.readLog()))
    {
        probes += l.contains ("quick scan done: 2 entries, cache saved") ? 1 : 0;
        shared += l.contains ("another instance's quick results: 2 entries, no scan") ? 1 : 0;
    }
    // Either thread may win, so only the totals are fixed: one probe and one shared result.
    EXPECT_EQ (probes, 1) << folders.readLog();
    EXPECT_EQ (shared, 1) << folders.readLog();
}

TEST_F (QuickScanConcurrency, WaitForAnotherInstanceEndsWhenThisScannerStops)
{
    auto& share = getQuickScanShare();
    {
        const std::lock_guard<std::mutex> lock (share.mutex);
        share.running = true; // another instance that never finishes
    }
    {
        PluginScanner scanner ({}, smallTable());
        scanner.startQuickScan (false, paths, {});
        // This gives the scan thread time to reach its wait on the running flag before it is told
        // to stop.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        // The flag is still set here, so the join can only return if stopping ends the wait.
        scanner.stopAndJoin();
    }
    {
        const std::lock_guard<std::mutex> lock (share.mutex);
        // The share belongs to the whole process. Left set, the flag would make later unforced
        // scans wait for an instance that does not exist.
        share.running = false;
    }
    EXPECT_FALSE (folders.readLog().contains ("quick scan done"));
}

TEST_F (QuickScanFixture, SignatureFollowsTopLevelChangesOnly)
{
    const auto before = buildScanSignature (collectScanFolders (paths));
    EXPECT_TRUE (before.startsWith ("quick-v2\n"));
    // Each folder appears as its lower-case path, an "@" and a value, so spelling a path in
    // another letter case gives the same text.
    EXPECT_TRUE (before.contains ("\n" + plugins.getFullPathName().toLowerCase() + "@"));
    // A folder that does not exist still takes part, with the value 0, and no line break follows
    // the last folder.
    EXPECT_TRUE (buildScanSignature ({ juce::File ("/nowhere/at/all") }).endsWith ("/nowhere/at/all@0"));
    auto more = paths;
    more.add (folders.getRoot().getFullPathName());
    EXPECT_NE (buildScanSignature (collectScanFolders (more)), before);
}

} // namespace
