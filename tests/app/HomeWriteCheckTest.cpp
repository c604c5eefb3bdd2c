// The start's check of the folders the standalone keeps things in: a folder that takes no new
// file (made real without relying on permissions: its place, or a place above it, is a file) is
// told once, with the folder and the reason; folders that take files, or are still to be made in
// one that does, are not.

#include "app/HomeWriteCheck.h"
#include "app/StartupNotices.h"
#include "platform/FolderWriteCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (HomeWriteCheck, AFolderThatTakesNoFileIsToldOnceWithTheReason)
{
    test::TempFolder home ("tq-home-check-");
    ASSERT_TRUE (home.child (".Tonquill").replaceWithText ("a file where the folder should be"));
    ASSERT_TRUE (home.child (".config").replaceWithText ("a file above the folder"));
    takeStartupNotices();

    const auto state = home.child (".Tonquill");
    const auto app = home.child (".config/Tonquill");
    EXPECT_TRUE (tellWhenHomeTakesNoFiles ({ state, app, juce::File() }));
    const auto notices = takeStartupNotices();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].title, "Settings and the session cannot be saved");
    EXPECT_TRUE (notices[0].text.startsWith (platform::pathForNotice (state) + " and " + platform::pathForNotice (app) + ": Not a directory"))
        << notices[0].text;
    EXPECT_TRUE (notices[0].text.contains ("File > Save Sketch As")) << notices[0].text;
}

TEST (HomeWriteCheck, FoldersThatTakeFilesAreNotTold)
{
    test::TempFolder home ("tq-home-check-");
    ASSERT_TRUE (home.child (".Tonquill").createDirectory().wasOk());
    takeStartupNotices();
    // One that exists, and one still to be made under folders that take files.
    EXPECT_FALSE (tellWhenHomeTakesNoFiles ({ home.child (".Tonquill"), home.child (".config/Tonquill") }));
    EXPECT_TRUE (takeStartupNotices().empty());
    EXPECT_EQ (home.get().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1) << "the probe is gone";
}

// A folder in the home is named from "~/", one elsewhere in whole.
TEST (HomeWriteCheck, FoldersInTheHomeAreNamedFromIt)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (platform::pathForNotice (home.getChildFile (".config/Tonquill")), "~/.config/Tonquill");
    EXPECT_EQ (platform::pathForNotice (juce::File ("/var/lib/x")), "/var/lib/x");
}

} // namespace
} // namespace tq
