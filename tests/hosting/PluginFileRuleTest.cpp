// Which plug-in paths a document may make us load.

#include "HostingTestSupport.h"

#include "hosting/PluginFileRule.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;

// One row of the path table. The test body expands the path and hands it to the rule; the lambda
// at the instantiation turns the name into the end of the test's name.
struct LocationCase
{
    // GoogleTest accepts only letters, digits and underscores here, and two rows may not share a
    // name.
    const char* name;
    const char* path; // a leading "%" stands for the test folder; anything else is taken as written
    bool allowed;
};

// The test folder holds scan/ (a scan path) and elsewhere/ (no allowed folder); the user's scan
// found elsewhere/Found.vst3.
class PluginFileRulePaths : public ::testing::TestWithParam<LocationCase>
{
protected:
    void SetUp() override
    {
        // Bundles are folders, so they are made as folders. The one under relative/folder exists
        // on disk, so a missing bundle cannot be why its row is refused.
        for (const char* bundle : { "scan/A.vst3", "scan/deeper/B.vst3", "elsewhere/C.vst3", "elsewhere/Found.vst3",
                                    "relative/folder/A.vst3" })
            root().getChildFile (bundle).createDirectory();
        root().getChildFile ("scan/file.vst3.txt").create();
        root().getChildFile ("scan/lib.so").replaceWithText ("x");
        // The extension has one letter more than .vst3, which a test for the text ".vst3" alone
        // would let through.
        root().getChildFile ("scan/Plain.vst3x").createDirectory();
        // Right name and right place, but an ordinary file instead of a folder.
        root().getChildFile ("scan/NotABundle.vst3").create();
        // The file the call is made on is the target and the argument is the link, so
        // scan/Link.vst3 points at elsewhere/C.vst3. If this fails, GoogleTest skips the test
        // body.
        ASSERT_TRUE (root().getChildFile ("elsewhere/C.vst3").createSymbolicLink (root().getChildFile ("scan/Link.vst3"), true));
        ASSERT_TRUE (root().getChildFile ("scan/A.vst3").createSymbolicLink (root().getChildFile ("elsewhere/LinkIn.vst3"), true));
        PluginFileRule::setScannedPluginFiles ({ root().getChildFile ("elsewhere/Found.vst3").getFullPathName() });
    }

    // The list of scanned files is static and outlives the fixture; left in place, it would reach
    // later tests in the same process.
    void TearDown() override { PluginFileRule::setScannedPluginFiles ({}); }

    juce::File root() const { return folders.root; }

    test::ScopedHostingFolders folders;
};

TEST_P (PluginFileRulePaths, OnlyBundlesInsideAllowedFoldersOrFoundByTheUsersScan)
{
    const auto rootPath = root().getFullPathName();
    // Only the first scan path is absolute and free of ".." steps. The other two must not open up
    // further folders, as the relativeScanPath and notInAnyFolder rows show.
    const auto rule = PluginFileRule::forScanPaths ({ rootPath + "/scan", "relative/folder", rootPath + "/../x" });
    // With the root /tmp/t, "%/scan/A.vst3" becomes "/tmp/t/scan/A.vst3". Rows without "%" reach
    // the rule unchanged.
    const auto path = juce::String (GetParam().path).replace ("%", rootPath);
    EXPECT_EQ (rule.allows (path), GetParam().allowed) << path;
}

INSTANTIATE_TEST_SUITE_P (
    Paths, PluginFileRulePaths,
    ::testing::Values (LocationCase { "inScanPath", "%/scan/A.vst3", true },
                       LocationCase { "belowScanPath", "%/scan/deeper/B.vst3", true },
                       LocationCase { "scannedElsewhere", "%/elsewhere/Found.vst3", true },
                       LocationCase { "notInAnyFolder", "%/elsewhere/C.vst3", false },
                       // a link counts where it is (the user placed it there), not where it points
                       LocationCase { "linkInsideToOutside", "%/scan/Link.vst3", true },
                       LocationCase { "linkOutsideToInside", "%/elsewhere/LinkIn.vst3", false },
                       LocationCase { "dotDotEscape", "%/scan/../elsewhere/C.vst3", false },
                       LocationCase { "dotStep", "%/scan/./A.vst3", false },
                       LocationCase { "missingBundle", "%/scan/Missing.vst3", false },
                       LocationCase { "fileNotFolder", "%/scan/NotABundle.vst3", false },
                       LocationCase { "otherExtension", "%/scan/Plain.vst3x", false },
                       LocationCase { "notVst3File", "%/scan/lib.so", false },
                       LocationCase { "theScanPathItself", "%/scan", false },
                       LocationCase { "relativeScanPath", "%/relative/folder/A.vst3", false },
                       LocationCase { "relativePath", "scan/A.vst3", false },
                       LocationCase { "empty", "", false },
                       LocationCase { "systemLibrary", "/usr/lib/x86_64-linux-gnu/libc.so.6", false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PluginFileRule, StandardFoldersAreTheUsersAndTheSystemsVst3Folders)
{
    const auto folders = PluginFileRule::standardFolders();
    // The count is checked as well, so a folder added to the list fails here and does not slip in
    // unnoticed.
    ASSERT_EQ (folders.size(), 3);
    EXPECT_EQ (folders[0], juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"));
    EXPECT_EQ (folders[1], juce::File ("/usr/lib/vst3"));
    EXPECT_EQ (folders[2], juce::File ("/usr/local/lib/vst3"));
}

TEST (PluginFileRule, StandardFoldersAreAlwaysAllowed)
{
    const auto rule = PluginFileRule::forScanPaths ({});
    for (const auto& folder : PluginFileRule::standardFolders())
        EXPECT_TRUE (rule.getAllowedFolders().contains (folder)) << folder.getFullPathName();
}

TEST (PluginFileRule, ScannedFilesAreRemembered)
{
    test::ScopedHostingFolders folders;
    const auto found = folders.root.getChildFile ("Found.vst3");
    // The bundle must exist, because a missing one is refused whatever the list says.
    found.createDirectory();
    PluginFileRule::setScannedPluginFiles ({ found.getFullPathName() });
    // The first argument is empty, so only the scanned list can allow the path.
    EXPECT_TRUE (PluginFileRule ({}, PluginFileRule::getScannedPluginFiles()).allows (found.getFullPathName()));
    PluginFileRule::setScannedPluginFiles ({});
    // The bundle is still on disk; only the emptied list changes the answer.
    EXPECT_FALSE (PluginFileRule ({}, PluginFileRule::getScannedPluginFiles()).allows (found.getFullPathName()));
}

} // namespace
