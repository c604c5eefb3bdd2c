/*
 * Checks named shared memory both through SharedMemory handles and from the system's side, by the
 * object's entry under /dev/shm and by raw shm_open calls. Several handles or forked processes
 * open one name, and the tests pin down when they join the same bytes, when the object starts over
 * zeroed and when an open is refused. The fixture gives each test a name of its own and removes
 * that name at the end.
 */
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using tq::platform::SharedMemory;

juce::String uniqueName()
{
    // The process id keeps test processes running side by side apart, the counter the tests within
    // one: process 4711 gets tqtest_shm_4711_1, then tqtest_shm_4711_2.
    static int counter = 0;
    return "tqtest_shm_" + juce::String (::getpid()) + "_" + juce::String (++counter);
}

juce::String devShmPath (const juce::String& name)
{
    // No separator is added, as the system name starts with its own slash. Linux shows shm_open
    // objects as files in this folder.
    return "/dev/shm" + SharedMemory::systemName (name);
}

class SharedMemoryTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a broken test leaves no object behind.
    void TearDown() override { SharedMemory::remove (name); }
    juce::String name = uniqueName();
};

TEST_F (SharedMemoryTest, NewObjectIsZeroedOwnerOnlyAndPerUser)
{
    const auto oldMask = ::umask (0);  // a permissive umask must not widen the mode
    SharedMemory memory;
    // Kept and asserted only once the mask is back: a failing ASSERT leaves the test at once, and
    // the mask of 0 would stay for the whole process.
    const bool opened = memory.open (name, 4096);
    ::umask (oldMask);
    ASSERT_TRUE (opened);
    EXPECT_FALSE (memory.existedBefore());

    const auto* bytes = static_cast<const unsigned char*> (memory.getData());
    for (size_t i = 0; i < 4096; ++i)
        ASSERT_EQ (bytes[i], 0) << i;

    struct stat info {};
    ASSERT_EQ (::stat (devShmPath (name).toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (info.st_uid, ::geteuid());
    EXPECT_TRUE (SharedMemory::systemName (name).endsWith ("." + juce::String (static_cast<juce::uint64> (::geteuid()))));
}

TEST_F (SharedMemoryTest, TwoHandlesShareTheBytes)
{
    SharedMemory a, b;
    ASSERT_TRUE (a.open (name, 1024));
    ASSERT_TRUE (b.open (name, 1024));
    EXPECT_TRUE (b.existedBefore());
    // Two addresses mean two mappings, so the bytes compared below did pass through the shared
    // object.
    EXPECT_NE (a.getData(), b.getData());

    std::memcpy (a.getData(), "voice", 5);
    EXPECT_EQ (std::memcmp (b.getData(), "voice", 5), 0);
}

TEST_F (SharedMemoryTest, LastCloseDiscardsTheObject)
{
    SharedMemory a, b;
    ASSERT_TRUE (a.open (name, 256));
    ASSERT_TRUE (b.open (name, 256));
    // A marker: reading 42 later means the same object, reading 0 means a new one.
    static_cast<unsigned char*> (a.getData())[7] = 42;

    a.close();  // b still holds it
    // Opened after the creator has closed: the object lives by its remaining holders, not by who
    // made it.
    SharedMemory c;
    ASSERT_TRUE (c.open (name, 256));
    EXPECT_TRUE (c.existedBefore());
    EXPECT_EQ (static_cast<unsigned char*> (c.getData())[7], 42);

    b.close();
    c.close();
    EXPECT_FALSE (juce::File (devShmPath (name)).exists());

    SharedMemory d;
    ASSERT_TRUE (d.open (name, 256));
    EXPECT_FALSE (d.existedBefore());
    EXPECT_EQ (static_cast<unsigned char*> (d.getData())[7], 0);
}

TEST_F (SharedMemoryTest, ExistingObjectOfAnotherSizeIsRefused)
{
    SharedMemory a, b;
    ASSERT_TRUE (a.open (name, 4096));
    // One size above the real one and, below, one under it: neither may resize or reuse the object
    // while a holds it.
    EXPECT_FALSE (b.open (name, 8192));
    EXPECT_FALSE (b.isOpen());
    EXPECT_FALSE (b.open (name, 100));
}

TEST_F (SharedMemoryTest, ExistingObjectOpenToOthersIsRefused)
{
    SharedMemory a, b;
    ASSERT_TRUE (a.open (name, 4096));
    // The size still matches and a still holds the object, so the wider mode is the only ground
    // for refusal.
    ASSERT_EQ (::chmod (devShmPath (name).toRawUTF8(), 0666), 0);
    EXPECT_FALSE (b.open (name, 4096));
}

TEST_F (SharedMemoryTest, ExistingObjectOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving the object away needs root";

    SharedMemory a, b;
    ASSERT_TRUE (a.open (name, 4096));
    // Size and mode stay right, so only the owner can be the reason for the refusal.
    ASSERT_EQ (::chown (devShmPath (name).toRawUTF8(), 65534, 65534), 0);
    EXPECT_FALSE (b.open (name, 4096));
}

TEST_F (SharedMemoryTest, NamesCannotLeaveTheirFolder)
{
    const auto systemName = SharedMemory::systemName ("../a/b c");
    EXPECT_TRUE (systemName.startsWith ("/"));
    EXPECT_FALSE (systemName.substring (1).containsChar ('/'));
    // Each dot, slash and space becomes an underscore: "../a/b c" gives "___a_b_c", followed by a
    // dot and the user id.
    EXPECT_TRUE (systemName.startsWith ("/___a_b_c."));

    SharedMemory memory;
    EXPECT_FALSE (memory.open (name, 0));
}

} // namespace

namespace
{

// An object whose holders all ended without closing it (a crash) starts over like one whose
// last holder closed: zeroed, at the expected size.
TEST_F (SharedMemoryTest, ObjectLeftWithoutHoldersStartsFresh)
{
    // Left empty, as by a holder that ended between creating and sizing it, at a wrong size, and
    // at the very size asked for, where the size alone does not give it away.
    for (off_t leftSize : { off_t (0), off_t (100), off_t (2048) })
    {
        const auto path = SharedMemory::systemName (name);
        // O_EXCL makes this fail if the round before left its object behind.
        const int fd = ::shm_open (path.toRawUTF8(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::ftruncate (fd, leftSize), 0);
        // An empty object is not mapped, since mmap refuses a length of 0.
        if (leftSize > 0)
        {
            void* p = ::mmap (nullptr, static_cast<size_t> (leftSize), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ASSERT_NE (p, MAP_FAILED);
            // Filled with non-zero bytes, so the zeros read below can only come from a reset.
            std::memset (p, 0xAB, static_cast<size_t> (leftSize));
            ::munmap (p, static_cast<size_t> (leftSize));
        }
        ::close (fd);

        SharedMemory memory;
        ASSERT_TRUE (memory.open (name, 2048)) << leftSize;
        EXPECT_FALSE (memory.existedBefore());
        const auto* bytes = static_cast<const unsigned char*> (memory.getData());
        EXPECT_EQ (bytes[0], 0);
        EXPECT_EQ (bytes[2047], 0);
        memory.close();
        EXPECT_FALSE (juce::File (devShmPath (name)).exists());
    }
}

// Processes opening and closing the object all the time never discard or reset it while
// someone holds it: every increment lands in the one object.
TEST_F (SharedMemoryTest, ChurningProcessesShareTheHeldObject)
{
    // Opened before the forks and kept to the end, so no child's close is ever the last one.
    SharedMemory held;
    ASSERT_TRUE (held.open (name, 4096));
    auto* counter = static_cast<std::uint32_t*> (held.getData());

    constexpr int children = 6, rounds = 200;
    std::vector<pid_t> pids;
    for (int c = 0; c < children; ++c)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            // The child leaves through _exit, which runs no destructors, so its inherited copy of
            // held is never closed by it.
            bool ok = true;
            for (int r = 0; r < rounds && ok; ++r)
            {
                // Lives for one round only, so each round opens and closes the object anew.
                SharedMemory memory;
                ok = memory.open (name, 4096);
                if (ok)
                    __atomic_fetch_add (static_cast<std::uint32_t*> (memory.getData()), 1u, __ATOMIC_SEQ_CST);
            }
            ::_exit (ok ? 0 : 1);
        }
        pids.push_back (pid);
    }

    for (auto pid : pids)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }
    // All children have been waited for, so the sum is final: 6 * 200 = 1200. Less would mean that
    // some increments went to another object or were wiped by a reset.
    EXPECT_EQ (__atomic_load_n (counter, __ATOMIC_SEQ_CST), static_cast<std::uint32_t> (children * rounds));
}

} // namespace
