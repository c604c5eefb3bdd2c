// Copying a finished file into place through a temporary sibling.

#include "SafeWriteFolder.h"
#include "platform/SafeFileWrite.h"

#include <gtest/gtest.h>

namespace tq::platform
{
namespace
{

using SafeFileWrite = SafeWriteFolder;

TEST_F(SafeFileWrite, CopiesOverAnExistingTargetAndKeepsTheSource)
{
    const auto source = folder.getChildFile("built.mid");
    const auto target = folder.getChildFile("out").getChildFile("deeper").getChildFile("song.mid");
    ASSERT_TRUE(source.replaceWithText("new bytes"));
    ASSERT_TRUE(writeViaTempFile(source, target));  // missing folders are made
    EXPECT_EQ(target.loadFileAsString(), "new bytes");
    ASSERT_TRUE(source.replaceWithText("newer"));
    ASSERT_TRUE(writeViaTempFile(source, target));
    EXPECT_EQ(target.loadFileAsString(), "newer");
    EXPECT_TRUE(source.existsAsFile());
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(SafeFileWrite, FailuresLeaveTheTargetAndNoTemporary)
{
    const auto source = folder.getChildFile("built.mid");
    ASSERT_TRUE(source.replaceWithText("bytes"));
    const auto target = folder.getChildFile("song.mid");
    ASSERT_TRUE(target.replaceWithText("old"));
    const auto plainFile = folder.getChildFile("plain");
    ASSERT_TRUE(plainFile.replaceWithText("x"));
    const auto aFolder = folder.getChildFile("dir.mid");
    ASSERT_TRUE(aFolder.createDirectory().wasOk());

    struct Case
    {
        const char* name;
        juce::File from, to;
    };
    const Case cases[] = {
        { "missing source", folder.getChildFile("missing.mid"), target },
        { "source is a folder", aFolder, target },
        { "folder cannot be made", source, plainFile.getChildFile("sub").getChildFile("a.mid") },
        { "target is a folder", source, aFolder },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(writeViaTempFile(c.from, c.to)) << c.name;
        EXPECT_EQ(leftovers(), 0) << c.name;
    }
    EXPECT_EQ(target.loadFileAsString(), "old");
    EXPECT_TRUE(aFolder.isDirectory());
}

TEST_F(SafeFileWrite, BytesReplaceTheTargetWholeOrNotAtAll)
{
    const auto target = folder.getChildFile("cache").getChildFile("scan.cache");
    const std::string first = "one\ntwo\n", second = "three";
    ASSERT_TRUE(writeBytesViaTempFile(first.data(), first.size(), target));
    EXPECT_EQ(target.loadFileAsString(), "one\ntwo\n");
    ASSERT_TRUE(writeBytesViaTempFile(second.data(), second.size(), target));
    EXPECT_EQ(target.loadFileAsString(), "three");
    ASSERT_TRUE(writeBytesViaTempFile(nullptr, 0, target));
    EXPECT_EQ(target.getSize(), 0);

    const auto aFolder = folder.getChildFile("dir.cache");
    ASSERT_TRUE(aFolder.createDirectory().wasOk());
    EXPECT_FALSE(writeBytesViaTempFile(second.data(), second.size(), aFolder));
    EXPECT_TRUE(aFolder.isDirectory());
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(SafeFileWrite, TempSiblingIsRemovedUnlessMoved)
{
    {
        TempSibling t;
        ASSERT_TRUE(t.create(folder, "a.tmp-1"));
        EXPECT_FALSE(TempSibling().create(folder, "a.tmp-1")) << "an existing name is never reused";
        ASSERT_TRUE(t.write("abc", 3));
    }
    EXPECT_EQ(leftovers(), 0);

    TempSibling t;
    ASSERT_TRUE(t.create(folder, "b.tmp-2"));
    ASSERT_TRUE(t.write("abc", 3));
    ASSERT_TRUE(t.finish());
    juce::String error;
    const auto target = folder.getChildFile("b");
    ASSERT_TRUE(target.replaceWithText("old"));
    EXPECT_FALSE(t.moveOnto(target, false, error));
    EXPECT_EQ(error, "exists");
    ASSERT_TRUE(t.moveOnto(target, true, error));
    t.discard();
    EXPECT_EQ(target.loadFileAsString(), "abc");
}

}  // namespace
}  // namespace tq::platform
