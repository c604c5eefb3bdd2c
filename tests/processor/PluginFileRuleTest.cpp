/*
 * Checks the rule that decides which plug-in paths may be loaded, using real folders, files and
 * links in temporary places. One table test covers single paths, one pins the standard folders and
 * their order, and one takes the list of scanned files through its static setter and getter. That
 * list outlives a single rule object, so the test that fills it also empties it.
 */
#include "processor/PluginFileRule.h"

#include "PluginSlotTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;

TEST (PluginFileRule, AllowsOnlyVst3FilesInsideTheAllowedFoldersOrFoundByTheScan)
{
    test::TempFolder allowed, elsewhere;
    // The accepted plug-ins here are folders named .vst3, as VST3 bundles are; a plain file with
    // that ending serves as a refused case.
    const auto inside = allowed.folder.getChildFile ("Sub").getChildFile ("Good.vst3");
    inside.createDirectory();
    const auto notVst3 = allowed.folder.getChildFile ("lib.so");
    notVst3.replaceWithText ("x");
    const auto fileNotBundle = allowed.folder.getChildFile ("Single.vst3");
    fileNotBundle.replaceWithText ("x");
    const auto outside = elsewhere.folder.getChildFile ("Bad.vst3");
    outside.createDirectory();
    const auto scanned = elsewhere.folder.getChildFile ("Scanned.vst3");
    scanned.createDirectory();
    const auto linkOut = allowed.folder.getChildFile ("Link.vst3");
    // The links must exist for their rows to mean anything, so a failure here ends the test.
    ASSERT_TRUE (outside.createSymbolicLink (linkOut, true));
    const auto linkIn = elsewhere.folder.getChildFile ("LinkIn.vst3");
    ASSERT_TRUE (inside.createSymbolicLink (linkIn, true));

    // Only one of the two bundles in the other folder is listed as scanned, so the pair shows that
    // a listing admits that path and not its neighbours.
    const PluginFileRule rule ({ allowed.folder }, { scanned.getFullPathName() });

    struct Case { juce::String path; bool allowed; };
    // The row with "/./" names the accepted bundle by another spelling and is still refused.
    const Case cases[] = {
        { inside.getFullPathName(), true },
        { linkIn.getFullPathName(), false },                    // where it is, not where it points
        { scanned.getFullPathName(), true },
        { outside.getFullPathName(), false },
        { linkOut.getFullPathName(), true },                    // the user placed it there
        { allowed.folder.getFullPathName() + "/./Sub/Good.vst3", false },
        { allowed.folder.getFullPathName() + "/../" + elsewhere.folder.getFileName() + "/Bad.vst3", false },
        { notVst3.getFullPathName(), false },
        { fileNotBundle.getFullPathName(), false },
        { allowed.folder.getChildFile ("Missing.vst3").getFullPathName(), false },
        { "Sub/Good.vst3", false },
        { "", false },
        { allowed.folder.getFullPathName(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rule.allows (c.path), c.allowed) << c.path;
}

TEST (PluginFileRule, StandardFoldersAreTheUsersAndTheSystemsVst3Folders)
{
    const auto folders = PluginFileRule::standardFolders();
    // Stops the test on a wrong count, so the indexing below stays in range.
    ASSERT_EQ (folders.size(), 3);
    EXPECT_EQ (folders[0], juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"));
    EXPECT_EQ (folders[1], juce::File ("/usr/lib/vst3"));
    EXPECT_EQ (folders[2], juce::File ("/usr/local/lib/vst3"));
}

TEST (PluginFileRule, ScannedFilesAreRemembered)
{
    test::TempFolder folder;
    const auto found = folder.folder.getChildFile ("Found.vst3");
    found.createDirectory();
    PluginFileRule::setScannedPluginFiles ({ found.getFullPathName() });
    // No folder is allowed here, so only the scanned list can admit the path.
    EXPECT_TRUE (PluginFileRule ({}, PluginFileRule::getScannedPluginFiles()).allows (found.getFullPathName()));
    // An empty list replaces the old one instead of adding to it, and leaves nothing behind for
    // later tests.
    PluginFileRule::setScannedPluginFiles ({});
    EXPECT_FALSE (PluginFileRule ({}, PluginFileRule::getScannedPluginFiles()).allows (found.getFullPathName()));
}

} // namespace
