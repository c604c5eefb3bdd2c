// Copying a finished file into place through a temporary sibling.

#include "SafeWriteFolder.h"
#include "platform/SafeFileWrite.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
    // A plain file in the place of a parent folder makes creating the folder fail for any user,
    // the superuser included, which permission bits would not.
    const auto plainFile = folder.getChildFile("plain");
    ASSERT_TRUE(plainFile.replaceWithText("x"));
    const auto aFolder = folder.getChildFile("dir.mid");
    ASSERT_TRUE(aFolder.createDirectory().wasOk());

    struct Case
    {
        const char* name;
        juce::File from, to;
    };
    // The first two cases fail on the source and the last two on the target. Only the first two
    // name song.mid as the target, so its "old" text shows that a bad source does not touch it.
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
    // A null pointer with size 0 is valid input: it empties the target and counts as success.
    ASSERT_TRUE(writeBytesViaTempFile(nullptr, 0, target));
    EXPECT_EQ(target.getSize(), 0);

    const auto aFolder = folder.getChildFile("dir.cache");
    ASSERT_TRUE(aFolder.createDirectory().wasOk());
    EXPECT_FALSE(writeBytesViaTempFile(second.data(), second.size(), aFolder));
    EXPECT_TRUE(aFolder.isDirectory());
    EXPECT_EQ(leftovers(), 0);
}

// A fill that writes at offsets, out of order, gives the bytes; one that fails leaves the target as it was. A large file replaced while a
// reader holds it open stays whole for that reader.
TEST_F(SafeFileWrite, AFillWritesAtOffsetsAndAFailedOneKeepsTheTarget)
{
    const auto target = folder.getChildFile("song.tq");
    std::string old(6u << 20, 'o');
    // Marks every 4099 bytes, 3 more than 4096, fall at a shifting offset in successive 4 KiB
    // blocks, so swapped or mixed blocks show up in the comparison.
    for (std::size_t i = 0; i < old.size(); i += 4099)
        old[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(writeBytesViaTempFile(old.data(), old.size(), target));
    // Opened before the replacement and read after it. The open stream stays on the old 6 MiB file
    // because the save moves a new file onto the name; writing in place would change the bytes
    // under the reader.
    juce::FileInputStream reader(target);
    ASSERT_TRUE(reader.openedOk());

    std::string bytes(20u << 20, '\0');
    // Neighbouring bytes differ (i = 1 gives 131 >> 7 = 1, i = 2 gives 262 >> 7 = 2), so a span
    // written a few bytes off would not compare equal.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131) >> 7);
    // The three writes cover 100 to 9 MiB, 9 MiB to 20 MiB and then 0 to 100, with no gap or
    // overlap. The chained && stops at the first write that fails and passes the failure on as the
    // fill's result.
    const std::size_t head = 100, middle = 9u << 20;
    ASSERT_TRUE(writeThroughTempFile(target, [&](TempSibling& t) {
        return t.writeAt(head, bytes.data() + head, middle - head)
               && t.writeAt(middle, bytes.data() + middle, bytes.size() - middle)
               && t.writeAt(0, bytes.data(), head);
    }));
    juce::MemoryBlock written;
    ASSERT_TRUE(target.loadFileAsData(written));
    ASSERT_EQ(written.getSize(), bytes.size());
    EXPECT_EQ(std::memcmp(written.getData(), bytes.data(), bytes.size()), 0);

    juce::MemoryBlock held;
    reader.readIntoMemoryBlock(held);
    ASSERT_EQ(held.getSize(), old.size());
    EXPECT_EQ(std::memcmp(held.getData(), old.data(), old.size()), 0);

    // The fill writes its bytes and then reports failure, so the save must drop them. An empty
    // function is refused too, and the target keeps its 20 MiB.
    EXPECT_FALSE(writeThroughTempFile(target, [&](TempSibling& t) { return t.writeAt(0, "partial", 7) && false; }));
    EXPECT_FALSE(writeThroughTempFile(target, nullptr));
    EXPECT_EQ(target.getSize(), static_cast<juce::int64>(bytes.size()));
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(SafeFileWrite, TempSiblingIsRemovedUnlessMoved)
{
    {
        // Neither finished nor moved, so leaving the scope must remove the file. While it exists,
        // a second sibling cannot take its name.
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
    // Without leave to replace, an existing target is refused with "exists". The refusal does not
    // use up the sibling: the same object then moves with replacing allowed.
    EXPECT_FALSE(t.moveOnto(target, false, error));
    EXPECT_EQ(error, "exists");
    ASSERT_TRUE(t.moveOnto(target, true, error));
    // After the move the file belongs to the target name, so discarding must not delete it.
    t.discard();
    EXPECT_EQ(target.loadFileAsString(), "abc");
}

// A save killed part-way leaves its temporary sibling; the next save of that target removes it,
// unless a writer (in this process or another) still holds it.
TEST_F(SafeFileWrite, TheNextSaveRemovesTemporariesNoWriterHolds)
{
    const auto target = folder.getChildFile("song.tq");
    // Builds the target's name, ".tmp-" and one character repeated 32 times, the form the next
    // save looks for when it cleans up.
    const auto siblingName = [](const juce::File& t, char digit) { return t.getFileName() + ".tmp-" + juce::String::repeatedString(juce::String::charToString(digit), 32); };
    ASSERT_TRUE(target.replaceWithText("old"));

    // Left by a writer that is gone, and files that only look alike.
    const auto abandoned = folder.getChildFile(siblingName(target, 'a'));
    ASSERT_TRUE(abandoned.replaceWithText("half a sketch"));
    // Each one misses the form in a single way: a suffix that is not 32 characters of the right
    // kind, the name of another target, and 31 characters instead of 32. The clean-up must leave
    // all three.
    const juce::File lookalikes[] = { folder.getChildFile("song.tq.tmp-notours"), folder.getChildFile(siblingName(folder.getChildFile("other.tq"), 'b')),
                                      folder.getChildFile("song.tq.tmp-" + juce::String::repeatedString("c", 31)) };
    for (const auto& f : lookalikes)
        ASSERT_TRUE(f.replaceWithText("x"));

    // Held by a live writer here and by one in another process.
    TempSibling live;
    ASSERT_TRUE(live.create(folder, siblingName(target, 'd')));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const auto childName = siblingName(target, 'e');
    // Kills and reaps the child if an ASSERT returns early; otherwise it would stay in pause()
    // after the test.
    struct Reaped
    {
        pid_t pid = -1;
        ~Reaped()
        {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    } reaped;
    const pid_t child = reaped.pid = ::fork();
    ASSERT_GE(child, 0);
    // The child reports over the pipe once its file exists, then holds it until killed. It ends by
    // signal or _exit, so no destructor runs there, and its copy of live cannot remove the
    // parent's file.
    if (child == 0)
    {
        TempSibling writer;
        const char byte = writer.create(folder, childName) && writer.write("x", 1) ? 1 : 0;
        (void) ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char started = 0;
    // Blocks until the child has reported. Saving earlier could run before the child's file
    // exists, and the check that it survives would prove nothing.
    ASSERT_EQ(::read(ready[0], &started, 1), 1);
    ASSERT_EQ(started, 1);

    const std::string text = "new";
    ASSERT_TRUE(writeBytesViaTempFile(text.data(), text.size(), target));
    EXPECT_EQ(target.loadFileAsString(), "new");
    EXPECT_FALSE(abandoned.exists());
    for (const auto& f : lookalikes)
        EXPECT_TRUE(f.existsAsFile()) << f.getFileName();
    EXPECT_TRUE(live.file().existsAsFile());
    EXPECT_TRUE(folder.getChildFile(childName).existsAsFile());

    // Killed mid-write: its file is left, and the next save removes it.
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child to be gone means its descriptors are closed, so nothing holds its file
    // when the next save looks.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Already reaped, so the destructor must not signal this number, which the system may give to
    // another process.
    reaped.pid = -1;
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(folder.getChildFile(childName).existsAsFile());
    ASSERT_TRUE(writeBytesViaTempFile(text.data(), text.size(), target));
    EXPECT_FALSE(folder.getChildFile(childName).exists());
    EXPECT_TRUE(live.file().existsAsFile());

    // The live writer still finishes its own save.
    ASSERT_TRUE(live.write("mine", 4));
    ASSERT_TRUE(live.finish());
    juce::String error;
    // Two saves of the same target have run since live was created, and its file is still there to
    // be moved.
    ASSERT_TRUE(live.moveOnto(target, true, error)) << error;
    EXPECT_EQ(target.loadFileAsString(), "mine");
}

}  // namespace
}  // namespace tq::platform
