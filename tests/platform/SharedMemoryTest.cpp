#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using tq::platform::SharedMemory;

juce::String uniqueName()
{
    static int counter = 0;
    return "tqtest_shm_" + juce::String (::getpid()) + "_" + juce::String (++counter);
}

juce::String devShmPath (const juce::String& name)
{
    return "/dev/shm" + SharedMemory::systemName (name);
}

class SharedMemoryTest : public ::testing::Test
{
protected:
    void TearDown() override { SharedMemory::remove (name); }
    juce::String name = uniqueName();
};

TEST_F (SharedMemoryTest, NewObjectIsZeroedOwnerOnlyAndPerUser)
{
    const auto oldMask = ::umask (0);  // a permissive umask must not widen the mode
    SharedMemory memory;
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
    EXPECT_NE (a.getData(), b.getData());

    std::memcpy (a.getData(), "voice", 5);
    EXPECT_EQ (std::memcmp (b.getData(), "voice", 5), 0);
}

TEST_F (SharedMemoryTest, LastCloseDiscardsTheObject)
{
    SharedMemory a, b;
    ASSERT_TRUE (a.open (name, 256));
    ASSERT_TRUE (b.open (name, 256));
    static_cast<unsigned char*> (a.getData())[7] = 42;

    a.close();  // b still holds it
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
    EXPECT_FALSE (b.open (name, 8192));
    EXPECT_FALSE (b.isOpen());
    EXPECT_FALSE (b.open (name, 100));
}

TEST_F (SharedMemoryTest, ExistingObjectOpenToOthersIsRefused)
{
    SharedMemory a, b;
    ASSERT_TRUE (a.open (name, 4096));
    ASSERT_EQ (::chmod (devShmPath (name).toRawUTF8(), 0666), 0);
    EXPECT_FALSE (b.open (name, 4096));
}

TEST_F (SharedMemoryTest, ExistingObjectOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving the object away needs root";

    SharedMemory a, b;
    ASSERT_TRUE (a.open (name, 4096));
    ASSERT_EQ (::chown (devShmPath (name).toRawUTF8(), 65534, 65534), 0);
    EXPECT_FALSE (b.open (name, 4096));
}

TEST_F (SharedMemoryTest, NamesCannotLeaveTheirFolder)
{
    const auto systemName = SharedMemory::systemName ("../a/b c");
    EXPECT_TRUE (systemName.startsWith ("/"));
    EXPECT_FALSE (systemName.substring (1).containsChar ('/'));
    EXPECT_TRUE (systemName.startsWith ("/___a_b_c."));

    SharedMemory memory;
    EXPECT_FALSE (memory.open (name, 0));
}

} // namespace

namespace
{

// An object whose creator never sized it (it stopped between creating and sizing) is sized by
// the next user instead of blocking the name.
TEST_F (SharedMemoryTest, UnsizedObjectOfTheUserIsSized)
{
    const int fd = ::shm_open (SharedMemory::systemName (name).toRawUTF8(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE (fd, 0);
    ::close (fd);

    SharedMemory memory;
    ASSERT_TRUE (memory.open (name, 2048));
    EXPECT_TRUE (memory.existedBefore());
    EXPECT_EQ (static_cast<unsigned char*> (memory.getData())[2047], 0);
}

} // namespace
