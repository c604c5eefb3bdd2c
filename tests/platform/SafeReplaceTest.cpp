// Replacing a file's bytes in place: permission bits kept, symbolic links written through, and
// the old file kept whole when the writing process is killed or runs out of file size.

#include "SafeWriteFolder.h"
#include "platform/SafeFileWrite.h"
#include "support/PlantedLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace tq::platform
{
namespace
{

class SafeReplace : public SafeWriteFolder
{
protected:
    static unsigned modeOf(const juce::File& f)
    {
        struct stat st {};
        return ::stat(f.getFullPathName().toRawUTF8(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
    }

    static bool write(const juce::String& text, const juce::File& target)
    {
        return writeBytesViaTempFile(text.toRawUTF8(), text.getNumBytesAsUTF8(), target);
    }
};

// A buffer filled with one byte value, so a mixed or cut file is easy to tell.
std::vector<char> filled(std::size_t size, char value)
{
    return std::vector<char>(size, value);
}

// Whether the file holds exactly `size` bytes of `value`.
bool holdsWhole(const juce::File& f, std::size_t size, char value)
{
    juce::MemoryBlock data;
    if (!f.loadFileAsData(data) || data.getSize() != size)
        return false;
    const auto* bytes = static_cast<const char*>(data.getData());
    return std::all_of(bytes, bytes + size, [value](char c) { return c == value; });
}

TEST_F(SafeReplace, ReplacedFileKeepsItsPermissionBits)
{
    for (const unsigned mode : { 0600u, 0640u, 0664u, 0444u })
    {
        const auto target = folder.getChildFile("song.tq");
        ASSERT_TRUE(target.replaceWithText("old"));
        ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_TRUE(write("new", target)) << std::oct << mode;
        EXPECT_EQ(modeOf(target), mode) << std::oct << mode;
        EXPECT_EQ(target.loadFileAsString(), "new");
        ::chmod(target.getFullPathName().toRawUTF8(), 0644);
        target.deleteFile();
    }
    // A new file gets the usual bits less the umask.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const auto fresh = folder.getChildFile("fresh.tq");
    ASSERT_TRUE(write("x", fresh));
    EXPECT_EQ(modeOf(fresh), 0644u & ~static_cast<unsigned>(mask));
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(SafeReplace, SymbolicLinkIsWrittenWhereItPoints)
{
    const auto real = folder.getChildFile("elsewhere").getChildFile("real.tq");
    ASSERT_TRUE(real.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(real.replaceWithText("old"));
    const auto links = folder.getChildFile("links");
    ASSERT_TRUE(links.createDirectory().wasOk());
    const auto relative = links.getChildFile("relative.tq");
    const auto chained = links.getChildFile("chained.tq");
    ASSERT_EQ(::symlink("../elsewhere/real.tq", relative.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink(relative.getFullPathName().toRawUTF8(), chained.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE(write("through the link", relative));
    EXPECT_TRUE(relative.isSymbolicLink());
    EXPECT_EQ(real.loadFileAsString(), "through the link");
    ASSERT_TRUE(write("through two links", chained));
    EXPECT_TRUE(chained.isSymbolicLink());
    EXPECT_TRUE(relative.isSymbolicLink());
    EXPECT_EQ(real.loadFileAsString(), "through two links");
    EXPECT_EQ(leftovers(), 0);

    // A link to a missing file creates the file it names.
    const auto dangling = links.getChildFile("dangling.tq");
    ASSERT_EQ(::symlink("../elsewhere/new.tq", dangling.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE(write("created", dangling));
    EXPECT_EQ(folder.getChildFile("elsewhere/new.tq").loadFileAsString(), "created");
}

// The kernel's rule for links in sticky folders, on owner and mode values (the tests run as the
// superuser, whom the rule binds like anyone).
TEST(LinkRule, FollowsWhereTheKernelWould)
{
    struct Case
    {
        uid_t user, linkOwner, folderOwner;
        unsigned folderMode;
        bool follows;
    };
    const uid_t me = 1000, other = 1001, root = 0;
    for (const auto& c : std::vector<Case> {
             { me, other, root, 041777, false },   // another user's link in /tmp
             { root, other, root, 041777, false }, // the superuser is held to it as well
             { me, me, root, 041777, true },       // the user's own link
             { me, root, root, 041777, true },     // the folder owner's link
             { me, other, other, 041777, true },   // the folder's owner made it
             { me, other, me, 041777, false },     // the user's own shared folder: still not
             { me, other, root, 041770, true },    // sticky, not writable by all
             { me, other, root, 040777, true },    // writable by all, not sticky
             { me, other, root, 040755, true },
         })
        EXPECT_EQ(mayFollowLink(c.user, c.linkOwner, c.folderOwner, c.folderMode), c.follows)
            << c.user << " " << c.linkOwner << " " << c.folderOwner << " " << std::oct << c.folderMode;
}

// In a sticky folder open to all, a link another user planted is not written through: the file
// it names keeps its bytes and no file is left. A link of the user's own there is followed.
TEST_F(SafeReplace, APlantedLinkInASharedFolderIsNotWrittenThrough)
{
    const auto victim = folder.getChildFile("mine").getChildFile("notes.txt");
    ASSERT_TRUE(victim.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(victim.replaceWithText("the user's notes"));
    const auto made = tq::test::plantLink(folder, "planted.tq", victim);
    ASSERT_TRUE(made.ok);
    const auto& shared = made.shared;
    const auto& planted = made.link;

    const auto own = shared.getChildFile("own.tq");
    ASSERT_EQ(::symlink(victim.getFullPathName().toRawUTF8(), own.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ(linkRefusal(own), "");
    ASSERT_TRUE(write("through my link", own));
    EXPECT_TRUE(own.isSymbolicLink());
    EXPECT_EQ(victim.loadFileAsString(), "through my link");
    ASSERT_TRUE(victim.replaceWithText("the user's notes"));

    if (!made.madeByAnother)
        GTEST_SKIP() << "cannot give a link to another user without the superuser's rights";
    const auto follow = followLinksForWrite(planted);
    EXPECT_EQ(follow.refusedLink, planted);
    EXPECT_EQ(follow.refusedTarget, victim);
    EXPECT_TRUE(linkRefusal(planted).contains(victim.getFullPathName())) << linkRefusal(planted);
    EXPECT_FALSE(write("the sketch", planted));
    EXPECT_EQ(victim.loadFileAsString(), "the user's notes");
    EXPECT_TRUE(planted.isSymbolicLink());

    // The same link reached through a link of the user's own elsewhere is refused as well.
    const auto mine = folder.getChildFile("mine").getChildFile("via.tq");
    ASSERT_EQ(::symlink(planted.getFullPathName().toRawUTF8(), mine.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ(followLinksForWrite(mine).refusedLink, planted);
    EXPECT_FALSE(write("the sketch", mine));
    EXPECT_EQ(victim.loadFileAsString(), "the user's notes");

    // Without the sticky bit the folder's own permissions decide, as the kernel has it.
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 0777), 0);
    EXPECT_TRUE(write("followed", planted));
    EXPECT_EQ(victim.loadFileAsString(), "followed");
    EXPECT_EQ(leftovers(), 0);
}

// What is no regular file of the user's to replace is refused with its reason and left as it
// was: a pipe, a link to a device, another user's file in a sticky folder open to all. The
// user's own file there, and the folder owner's, are written.
TEST_F(SafeReplace, APipeADeviceOrAnotherUsersFileInASharedFolderIsRefused)
{
    const auto pipe = folder.getChildFile("pipe.tq");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = folder.getChildFile("zero.tq");
    ASSERT_EQ(::symlink("/dev/zero", device.getFullPathName().toRawUTF8()), 0);
    const auto shared = folder.getChildFile("shared");
    ASSERT_TRUE(shared.createDirectory().wasOk());
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 01777), 0);
    const auto mine = shared.getChildFile("mine.tq");
    ASSERT_TRUE(mine.replaceWithText("mine"));
    const auto theirs = shared.getChildFile("theirs.tq");
    ASSERT_TRUE(theirs.replaceWithText("theirs"));
    const bool givenAway = ::chown(theirs.getFullPathName().toRawUTF8(), ::geteuid() + 4242, static_cast<gid_t>(-1)) == 0;

    EXPECT_EQ(writeRefusal(pipe), pipe.getFullPathName() + " is not a regular file; Tonquill does not write over it.");
    EXPECT_EQ(writeRefusal(device), "/dev/zero is not a regular file; Tonquill does not write over it.");
    EXPECT_EQ(writeRefusal(mine), "");
    EXPECT_EQ(writeRefusal(folder), "") << "a folder is left to the writer's own reason";
    EXPECT_EQ(writeRefusal(folder.getChildFile("new.tq")), "");
    for (const auto& f : { pipe, device })
    {
        juce::String reason;
        EXPECT_FALSE(writeViaTempFile(mine, f, reason));
        EXPECT_EQ(reason, writeRefusal(f));
    }
    struct stat st {};
    ASSERT_EQ(::lstat(pipe.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(device.isSymbolicLink());
    EXPECT_TRUE(write("written", mine));
    EXPECT_EQ(mine.loadFileAsString(), "written");

    if (!givenAway)
        GTEST_SKIP() << "cannot give a file to another user without the superuser's rights";
    EXPECT_EQ(writeRefusal(theirs), theirs.getFullPathName() + " belongs to another user in a shared folder; Tonquill does not replace it.");
    EXPECT_FALSE(write("over theirs", theirs));
    EXPECT_EQ(theirs.loadFileAsString(), "theirs");
    // Outside a sticky folder the folder's own permissions decide, as the kernel has it.
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 0777), 0);
    EXPECT_EQ(writeRefusal(theirs), "");
    EXPECT_EQ(leftovers(), 0);
}

// A child process saves a large file over an existing one and is killed at many points: the
// target always holds the old bytes or the new bytes, complete.
TEST_F(SafeReplace, KilledWriterNeverLeavesAHalfFile)
{
    constexpr std::size_t oldSize = 3 * 1024 * 1024, newSize = 5 * 1024 * 1024;
    const auto target = folder.getChildFile("big.tq");
    const auto oldBytes = filled(oldSize, 'o');
    const auto newBytes = filled(newSize, 'n');
    int sawOld = 0, sawNew = 0;

    for (int point = 0; point < 40; ++point)
    {
        ASSERT_TRUE(writeBytesViaTempFile(oldBytes.data(), oldBytes.size(), target));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(ready[0]);
            const char go = 1;
            (void) !::write(ready[1], &go, 1);
            const bool ok = writeBytesViaTempFile(newBytes.data(), newBytes.size(), target);
            ::_exit(ok ? 0 : 1);
        }
        ::close(ready[1]);
        char go = 0;
        (void) !::read(ready[0], &go, 1);
        ::close(ready[0]);
        // From at once to well after the save finished.
        ::usleep(static_cast<useconds_t>(point * point * 15));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const bool isOld = holdsWhole(target, oldSize, 'o');
        const bool isNew = holdsWhole(target, newSize, 'n');
        EXPECT_TRUE(isOld || isNew) << "kill point " << point;
        sawOld += isOld ? 1 : 0;
        sawNew += isNew ? 1 : 0;
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*.tmp-*"))
            f.deleteFile();  // a killed writer cannot clean up after itself
    }
    // The points reach both sides of the move.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// Under a file-size limit the write fails (no SIGXFSZ death), the old file stays and no
// temporary file is left.
TEST_F(SafeReplace, FileSizeLimitFailsAndKeepsTheOldFile)
{
    const auto target = folder.getChildFile("limited.tq");
    const auto oldBytes = filled(1000, 'o');
    ASSERT_TRUE(writeBytesViaTempFile(oldBytes.data(), oldBytes.size(), target));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto newBytes = filled(1024 * 1024, 'n');
        const bool ok = writeBytesViaTempFile(newBytes.data(), newBytes.size(), target);
        ::_exit(ok ? 10 : 20);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 20);  // the failure was reported
    EXPECT_TRUE(holdsWhole(target, 1000, 'o'));
    EXPECT_EQ(leftovers(), 0);
}

}  // namespace
}  // namespace tq::platform
