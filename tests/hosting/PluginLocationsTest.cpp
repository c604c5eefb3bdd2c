// Which plug-in paths may be loaded.

#include "HostingTestSupport.h"

#include "hosting/PluginLocations.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;

// One row of the path table. The name ends up in the test's name, so it must be unique and free of
// spaces and punctuation; the path is completed in the test body.
struct LocationCase
{
    const char* name;
    const char* path;  // relative to the test folder unless it starts with "/"
    bool allowed;
};

// GoogleTest builds a new fixture for each row, so the rows do not share a folder tree and can run
// in any order or alone.
class PluginLocations : public ::testing::TestWithParam<LocationCase>
{
protected:
    void SetUp() override
    {
        for (const char* bundle : { "scan/A.vst3", "scan/deeper/B.vst3", "elsewhere/C.vst3", "elsewhere/Found.vst3" })
            folders.root.getChildFile (bundle).createDirectory();
        folders.root.getChildFile ("scan/file.vst3.txt").create();
        folders.root.getChildFile ("scan/Plain.vst3x").createDirectory();
        // create() leaves something that already exists as it is, so the path is cleared first.
        // This way it is certain to be an ordinary file and not a folder.
        folders.root.getChildFile ("scan/NotABundle.vst3").deleteRecursively();
        folders.root.getChildFile ("scan/NotABundle.vst3").create();
    }

    test::ScopedHostingFolders folders;
};

TEST_P (PluginLocations, OnlyBundlesInsideAllowedFoldersOrFoundByTheUsersScan)
{
    const auto root = folders.root.getFullPathName();
    // Registered before the rules are built. forScanPaths gets only folders, so this call is the
    // one thing that can make the bundle in elsewhere/ acceptable.
    addUserScannedPlugin (root + "/elsewhere/Found.vst3");
    // The relative path and the one with ".." must not widen what the first scan path allows.
    const auto rules = PluginLoadRules::forScanPaths ({ root + "/scan", "relative/folder", root + "/../x" });
    const juce::String given (GetParam().path);
    // "scan/A.vst3" gets the root in front, while "/usr/lib/..." stays as written, so the rules
    // see an absolute path in all rows.
    const auto path = given.startsWith ("/") ? given : root + "/" + given;
    EXPECT_EQ (rules.allows (path), GetParam().allowed) << path;
}

// The two rows with dot steps lead to bundles that exist. They are refused for the way the path is
// written, even where, as in dotStep, the bundle itself lies inside the scan path.
INSTANTIATE_TEST_SUITE_P (
    Paths, PluginLocations,
    ::testing::Values (LocationCase { "inScanPath", "scan/A.vst3", true },
                       LocationCase { "belowScanPath", "scan/deeper/B.vst3", true },
                       LocationCase { "scannedElsewhere", "elsewhere/Found.vst3", true },
                       LocationCase { "notInAnyFolder", "elsewhere/C.vst3", false },
                       LocationCase { "dotDotEscape", "scan/../elsewhere/C.vst3", false },
                       LocationCase { "dotStep", "scan/./A.vst3", false },
                       LocationCase { "missingBundle", "scan/Missing.vst3", false },
                       LocationCase { "fileNotFolder", "scan/NotABundle.vst3", false },
                       LocationCase { "otherExtension", "scan/Plain.vst3x", false },
                       LocationCase { "relative", "relative/folder/A.vst3", false },
                       LocationCase { "systemLibrary", "/usr/lib/x86_64-linux-gnu/libc.so.6", false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PluginLoadRules, StandardVst3FoldersAreAlwaysIncluded)
{
    // An empty list of scan paths leaves just the built-in folders, so a match below cannot come
    // from the caller.
    const auto rules = PluginLoadRules::forScanPaths ({});
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_TRUE (rules.folders.contains (home.getChildFile (".vst3")));
    EXPECT_TRUE (rules.folders.contains (juce::File ("/usr/lib/vst3")));
    EXPECT_TRUE (rules.folders.contains (juce::File ("/usr/local/lib/vst3")));
}

} // namespace
