// Moving files into a redirected home trash.

#include "SafeWriteFolder.h"
#include "platform/Trash.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tq::platform
{
namespace
{

// Points XDG_DATA_HOME at a directory inside the test's own folder, so moveFileToTrash fills a
// throwaway trash. The base's SetUp runs first and its TearDown last, because the redirected path
// is built from the base's folder.
class Trash : public SafeWriteFolder
{
protected:
    juce::String previous;
    // Tells an unset variable from one set to an empty string, since previous is empty in both
    // cases and TearDown must unset only the first.
    bool hadPrevious = false;

    void SetUp() override
    {
        SafeWriteFolder::SetUp();
        hadPrevious = std::getenv ("XDG_DATA_HOME") != nullptr;
        // Copied into a String because the setenv below may invalidate the pointer from getenv.
        previous = hadPrevious ? juce::String (std::getenv ("XDG_DATA_HOME")) : juce::String();
        ::setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override
    {
        if (hadPrevious)
            ::setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
        SafeWriteFolder::TearDown();
    }
};

TEST_F (Trash, MovesTheFileAndRecordsWhereItCameFrom)
{
    // The space and the percent sign need escaping in the record's Path but stay plain in the
    // names under files and info.
    const auto take = folder.getChildFile ("rec dir").getChildFile ("take_1%.wav");
    ASSERT_TRUE (take.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (take.replaceWithText ("RIFF"));
    juce::String error;
    ASSERT_TRUE (moveFileToTrash (take, error)) << error;

    const auto trash = folder.getChildFile ("data/Trash");
    EXPECT_EQ (getHomeTrashFolder(), trash);
    EXPECT_FALSE (take.exists());
    EXPECT_EQ (trash.getChildFile ("files/take_1%.wav").loadFileAsString(), "RIFF");
    const auto info = juce::StringArray::fromLines (trash.getChildFile ("info/take_1%.wav.trashinfo").loadFileAsString());
    ASSERT_GE (info.size(), 3);
    EXPECT_EQ (info[0], "[Trash Info]");
    // Spaces are replaced first and the percent sign only within take_1%, so the new %20 is not
    // escaped again: "rec dir/take_1%.wav" becomes "rec%20dir/take_1%25.wav".
    const auto expectedPath = take.getFullPathName().replace (" ", "%20").replace ("take_1%", "take_1%25");
    EXPECT_EQ (info[1], "Path=" + expectedPath);
    EXPECT_TRUE (info[2].startsWith ("DeletionDate="));
    // The time differs on each run, so only its length is compared.
    EXPECT_EQ (info[2].length(), juce::String ("DeletionDate=2026-01-31T15:45:02").length());
}

TEST_F (Trash, ATakenNameGetsANumber)
{
    juce::String error;
    for (int i = 0; i < 3; ++i)
    {
        const auto take = folder.getChildFile ("take.wav");
        ASSERT_TRUE (take.replaceWithText (juce::String (i)));
        ASSERT_TRUE (moveFileToTrash (take, error)) << error;
    }
    const auto files = folder.getChildFile ("data/Trash/files");
    // The contents show which round landed where: numbering starts at 2, goes before the
    // extension, and overwrites nothing.
    EXPECT_EQ (files.getChildFile ("take.wav").loadFileAsString(), "0");
    EXPECT_EQ (files.getChildFile ("take 2.wav").loadFileAsString(), "1");
    EXPECT_EQ (files.getChildFile ("take 3.wav").loadFileAsString(), "2");
    EXPECT_TRUE (folder.getChildFile ("data/Trash/info/take 3.wav.trashinfo").existsAsFile());
}

TEST_F (Trash, RefusesWhatIsNoFile)
{
    const auto aFolder = folder.getChildFile ("dir.wav");
    ASSERT_TRUE (aFolder.createDirectory().wasOk());
    juce::String error;
    EXPECT_FALSE (moveFileToTrash (folder.getChildFile ("missing.wav"), error));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_FALSE (moveFileToTrash (aFolder, error));
    EXPECT_TRUE (aFolder.isDirectory());
    // A refused move must not leave an info record without its file.
    EXPECT_EQ (folder.getChildFile ("data/Trash/info").getNumberOfChildFiles (juce::File::findFiles), 0);
}

} // namespace
} // namespace tq::platform
