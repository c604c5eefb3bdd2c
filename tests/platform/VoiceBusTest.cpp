/*
 * Exercises a shared-memory audio bus: a writer copies sample blocks into a ring, and a reader
 * takes them out through another handle opened under the same name. Both sides meet only in the
 * block's header, which holds the magic, positions, ids, call counters and sample rate. The tests
 * therefore either drive the two handles in turn or plant header values directly and watch how the
 * handles react. They cover opening and takeover, wrapped and impossible positions, collisions
 * between users of one side, separation of system users, and a threaded stream.
 */
#include "platform/VoiceBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace tq;
using platform::SharedMemory;

// The process id keeps test programs running at the same time apart, and the counter keeps tests
// within one process apart, so no test meets another's block.
juce::String uniqueBusName()
{
    static std::atomic<int> counter { 0 };
    return "tqtest_bus_" + juce::String (::getpid()) + "_" + juce::String (++counter);
}

// Consecutive values make a sample's position readable from its value: with start 1, sample i is i
// + 1. Whole numbers stay exact in a float up to 2^24, far above what these tests reach, so
// comparing with == is sound.
std::vector<float> ramp (int count, float start = 1.0f)
{
    std::vector<float> v (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
        v[static_cast<size_t> (i)] = start + static_cast<float> (i);
    return v;
}

// A test bus under its own name, with a raw view of the block for planting header values.
class VoiceBusTest : public ::testing::Test
{
protected:
    // GoogleTest calls this even after a failed ASSERT, so a test that stops early still has its
    // name removed.
    void TearDown() override { SharedMemory::remove (name); }

    // Maps the block on first use. The tests open a bus handle under the name before they first
    // plant or peek, so the header has already been set up by then.
    unsigned char* raw()
    {
        if (! rawView.isOpen())
            rawView.open (name, voicebus::blockBytes);
        return static_cast<unsigned char*> (rawView.getData());
    }

    // The size of T decides how many bytes change, so callers name the type when passing a
    // literal: a plain 0 is an int and would overwrite only half of a 64-bit counter. Copying
    // bytes also avoids any demand on alignment.
    template <typename T>
    void plant (size_t offset, T value) { std::memcpy (raw() + offset, &value, sizeof value); }

    template <typename T>
    T peek (size_t offset)
    {
        T value;
        std::memcpy (&value, raw() + offset, sizeof value);
        return value;
    }

    juce::String name = uniqueBusName();
    SharedMemory rawView;
};

TEST (VoiceBusNames, LettersAreClampedToAToH)
{
    // Indexes 0 to 7 map to A to H. Outside that range the nearest end is used, so -3 gives A and
    // 9 gives H.
    struct Case { int index; const char* name; };
    for (auto c : { Case { 0, "TonquillVoiceBus_A" }, Case { 2, "TonquillVoiceBus_C" }, Case { 7, "TonquillVoiceBus_H" },
                    Case { -3, "TonquillVoiceBus_A" }, Case { 9, "TonquillVoiceBus_H" } })
        EXPECT_EQ (voicebus::busName (c.index), juce::String (c.name)) << c.index;
}

TEST (VoiceBusLayout, BlockIsHeaderPlusRing)
{
    // The ring holds 32768 floats of 4 bytes, 131072 bytes, which leaves 120 for the header. Every
    // process that maps the block relies on the same layout, so a changed size has to show up
    // here.
    EXPECT_EQ (voicebus::blockBytes, 131192u);
    VoiceBus a (0), b (2);
    // The lowest bit of an id is set on construction, so 0 becomes odd and 2 becomes 3. No handle
    // can then have id 0, which in the header means that nobody has signed yet.
    EXPECT_EQ (a.getOwnId() & 1u, 1u);
    EXPECT_EQ (b.getOwnId(), 3u);
    EXPECT_NE (VoiceBus().getOwnId(), 0u);
}

TEST_F (VoiceBusTest, ReaderFirstThenWriterShareOneStream)
{
    // The reader opens first and must stamp the magic itself, so that a writer arriving later
    // finds a valid block and does not treat it as foreign.
    VoiceBusReader reader (0x10);
    ASSERT_TRUE (reader.openNamed (name, 0));
    EXPECT_EQ (peek<std::uint32_t> (voicebus::magicOffset), voicebus::magic);

    VoiceBus writer (0x20);
    ASSERT_TRUE (writer.openNamed (name, 0));
    EXPECT_FALSE (writer.isForeign());

    const auto first = ramp (256), second = ramp (128, 1000.0f);
    writer.writeBlock (first.data(), 256, 48000.0);
    writer.writeBlock (second.data(), 128, 48000.0);

    EXPECT_EQ (reader.available(), 384);
    // The heartbeat counts writeBlock calls, not samples: two blocks, though 384 samples.
    EXPECT_EQ (reader.writerHeartbeat(), 2u);
    EXPECT_EQ (reader.getBus().getSenderSampleRate(), 48000.0);
    EXPECT_EQ (reader.getBus().getSenderId(), 0x21u);

    std::vector<float> out (500, -1.0f);
    // This read crosses the border between the two blocks: 256 samples come from the first and 44
    // from the second, so the last one is 1000 + 43. The next read gets the remaining 84, ending
    // at 1127.
    ASSERT_EQ (reader.read (out.data(), 300), 300);
    EXPECT_TRUE (std::equal (first.begin(), first.end(), out.begin()));
    EXPECT_EQ (out[256], 1000.0f);
    EXPECT_EQ (out[299], 1043.0f);
    EXPECT_EQ (reader.read (out.data(), 500), 84);
    EXPECT_EQ (out[83], 1127.0f);
    EXPECT_EQ (reader.read (out.data(), 500), 0);

    // Three read calls were made, and the one that returned nothing counts too.
    EXPECT_EQ (writer.getReaderCounter(), 3u);
    EXPECT_EQ (writer.getReaderId(), 0x11u);
    EXPECT_EQ (writer.getReadPosition(), 384u);
    EXPECT_EQ (writer.getCollisionCount(), 0);
    EXPECT_EQ (reader.getBus().getCollisionCount(), 0);
}

TEST_F (VoiceBusTest, BlockWithMagicZeroIsZeroedAndStamped)
{
    {
        VoiceBus holder;  // keeps the object alive while it is spoiled
        ASSERT_TRUE (holder.openNamed (name, 0));
        // A magic of zero marks a block that nobody has set up. The leftover position and sender
        // id must be cleared with it, or the new writer would start at 777 and appear to follow
        // sender 99.
        plant<std::uint32_t> (voicebus::magicOffset, 0);
        plant<std::uint32_t> (voicebus::writePositionOffset, 777);
        plant<std::uint64_t> (voicebus::senderIdOffset, 99);

        VoiceBus writer;
        ASSERT_TRUE (writer.openNamed (name, 0));
        EXPECT_FALSE (writer.isForeign());
        EXPECT_EQ (writer.getMagic(), voicebus::magic);
        EXPECT_EQ (writer.getWritePosition(), 0u);
        EXPECT_EQ (writer.getSenderId(), 0u);
    }
}

TEST_F (VoiceBusTest, ForeignBlockIsLeftAloneUntilItsCountersStandStill)
{
    VoiceBus holder;
    ASSERT_TRUE (holder.openNamed (name, 0));
    // Any nonzero magic other than voicebus::magic makes the block foreign. Opening still
    // succeeds, but reads and writes must leave the header untouched, which the peeks below
    // confirm.
    plant<std::uint32_t> (voicebus::magicOffset, 0x53564231);
    plant<std::uint32_t> (voicebus::writePositionOffset, 500);
    plant<std::uint64_t> (voicebus::writerCounterOffset, 10);

    VoiceBus writer (0x40);
    VoiceBusReader reader (0x50);
    ASSERT_TRUE (writer.openNamed (name, 3));
    ASSERT_TRUE (reader.openNamed (name, 3));
    EXPECT_TRUE (writer.isForeign());
    EXPECT_EQ (writer.getBusIndex(), 3);

    const auto samples = ramp (64);
    writer.writeBlock (samples.data(), 64, 44100.0);
    EXPECT_EQ (peek<std::uint32_t> (voicebus::writePositionOffset), 500u);
    EXPECT_EQ (peek<std::uint64_t> (voicebus::senderIdOffset), 0u);
    float out[64];
    EXPECT_EQ (reader.available(), 0);
    EXPECT_EQ (reader.read (out, 64), 0);
    EXPECT_EQ (peek<std::uint64_t> (voicebus::readerCounterOffset), 0u);

    EXPECT_TRUE (writer.checkForeign (10000.0));   // first look: the sum is new
    EXPECT_TRUE (writer.checkForeign (11999.0));
    plant<std::uint64_t> (voicebus::readerCounterOffset, 1);  // the other version is alive
    // The changed counter restarts the wait at 11999.5. At 13999.0 only 1999.5 ms have passed, so
    // the block is still foreign; at 13999.5 the full 2000 ms are reached.
    EXPECT_TRUE (writer.checkForeign (11999.5));
    EXPECT_TRUE (writer.checkForeign (13999.0));
    EXPECT_FALSE (writer.checkForeign (13999.5));  // 2000 ms without a change: taken over

    EXPECT_FALSE (writer.isForeign());
    EXPECT_EQ (peek<std::uint32_t> (voicebus::magicOffset), voicebus::magic);
    // Taking over clears the old counters and positions, which is why the next block of 64 ends at
    // position 64 and not at 564.
    EXPECT_EQ (peek<std::uint64_t> (voicebus::writerCounterOffset), 0u);
    EXPECT_FALSE (writer.checkForeign (20000.0));

    writer.writeBlock (samples.data(), 64, 44100.0);
    EXPECT_EQ (peek<std::uint32_t> (voicebus::writePositionOffset), 64u);

    // The reader's handle still thinks the block foreign until it reopens.
    EXPECT_EQ (reader.read (out, 64), 0);
    ASSERT_TRUE (reader.openNamed (name, 3));
    EXPECT_FALSE (reader.getBus().isForeign());
    EXPECT_EQ (reader.read (out, 64), 64);
    EXPECT_EQ (out[63], 64.0f);
}

TEST_F (VoiceBusTest, PositionsWrapPast32Bits)
{
    VoiceBus writer;
    VoiceBusReader reader;
    ASSERT_TRUE (writer.openNamed (name, 0));
    ASSERT_TRUE (reader.openNamed (name, 0));
    // Both positions start 256 below 2^32. Writing 512 samples carries the write position through
    // zero to 0x100, and the unsigned difference is still 512. Positions count samples without end
    // and are not offsets into the ring.
    plant<std::uint32_t> (voicebus::writePositionOffset, 0xFFFFFF00u);
    plant<std::uint32_t> (voicebus::readPositionOffset, 0xFFFFFF00u);

    const auto samples = ramp (512);
    writer.writeBlock (samples.data(), 512, 48000.0);
    EXPECT_EQ (writer.getWritePosition(), 0x100u);
    EXPECT_EQ (reader.available(), 512);

    std::vector<float> out (512);
    ASSERT_EQ (reader.read (out.data(), 512), 512);
    EXPECT_EQ (out, samples);
    EXPECT_EQ (reader.getBus().getReadPosition(), 0x100u);
}

TEST_F (VoiceBusTest, LappedReaderSkipsToTheNewestRing)
{
    VoiceBus writer;
    VoiceBusReader reader;
    ASSERT_TRUE (writer.openNamed (name, 0));
    ASSERT_TRUE (reader.openNamed (name, 0));

    const auto samples = ramp (1000);
    // Together the blocks form one ramp from 1 to 40000, more than the ring's 32768 samples. The
    // first 7232 are overwritten before anything is read, so the oldest sample left is 7233.
    for (int block = 0; block < 40; ++block)
    {
        auto shifted = samples;
        for (auto& s : shifted)
            s += static_cast<float> (block * 1000);
        writer.writeBlock (shifted.data(), 1000, 48000.0);
    }

    EXPECT_EQ (reader.available(), 32768);
    std::vector<float> out (40000);
    ASSERT_EQ (reader.read (out.data(), 40000), 32768);
    EXPECT_EQ (out[0], static_cast<float> (40000 - 32768 + 1));
    EXPECT_EQ (out[32767], 40000.0f);
    EXPECT_EQ (reader.available(), 0);
}

TEST_F (VoiceBusTest, ResyncDropsTheBacklog)
{
    VoiceBus writer;
    VoiceBusReader reader;
    ASSERT_TRUE (writer.openNamed (name, 0));
    ASSERT_TRUE (reader.openNamed (name, 0));
    const auto samples = ramp (300);
    writer.writeBlock (samples.data(), 300, 48000.0);
    reader.resync();
    EXPECT_EQ (reader.available(), 0);
    // Only 10 samples arrive after the resync. The read below asks for 20, so a backlog that had
    // survived would show in the count.
    writer.writeBlock (samples.data(), 10, 48000.0);
    float out[20];
    EXPECT_EQ (reader.read (out, 20), 10);
    EXPECT_EQ (out[0], 1.0f);
}

// Positions no working writer can produce: the reader reads nothing, stays inside the ring
// and continues with the writer's next samples.
TEST_F (VoiceBusTest, AbsurdPositionsReadNothing)
{
    struct Case { std::uint32_t write, read; };
    // In the first case the reader is 4900 samples ahead of the writer. In the other three the
    // distance is exactly 2^31, where ahead and behind cannot be told apart in 32 bits. All four
    // must count as nothing to read.
    for (auto c : { Case { 100, 5000 }, Case { 0xFFFFFFFFu, 0x7FFFFFFFu }, Case { 0x7FFFFFFFu, 0xFFFFFFFFu }, Case { 1, 0x80000001u } })
    {
        VoiceBus writer;
        VoiceBusReader reader;
        ASSERT_TRUE (writer.openNamed (name, 0));
        ASSERT_TRUE (reader.openNamed (name, 0));
        plant (voicebus::writePositionOffset, c.write);
        plant (voicebus::readPositionOffset, c.read);

        std::vector<float> out (40000, -1.0f);
        EXPECT_EQ (reader.available(), 0) << c.write << " " << c.read;
        // The read that returns nothing must also move the read position up to the writer's.
        // Otherwise the 16 samples written next would not be the only ones waiting.
        EXPECT_EQ (reader.read (out.data(), 40000), 0);
        EXPECT_EQ (out[0], -1.0f);

        const auto samples = ramp (16);
        writer.writeBlock (samples.data(), 16, 48000.0);
        ASSERT_EQ (reader.read (out.data(), 40000), 16);
        EXPECT_EQ (out[15], 16.0f);
    }
}

TEST_F (VoiceBusTest, UntrustedSampleRateReadsAsZero)
{
    VoiceBus bus;
    ASSERT_TRUE (bus.openNamed (name, 0));
    // The rate comes from shared memory, where any bit pattern can stand. Values that are not
    // finite, negative or absurdly large become 0, so a caller can test for one value before
    // computing with the rate.
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -48000.0, 1.0e300 })
    {
        plant (voicebus::sampleRateOffset, bad);
        EXPECT_EQ (bus.getSenderSampleRate(), 0.0);
    }
}

TEST_F (VoiceBusTest, SenderCountsOneCollisionForAGoneSenderAndEveryBlockForALiveOne)
{
    const auto samples = ramp (32);
    VoiceBusReader keepAlive;
    ASSERT_TRUE (keepAlive.openNamed (name, 2));
    {
        VoiceBus old (0x100);
        ASSERT_TRUE (old.openNamed (name, 2));
        old.writeBlock (samples.data(), 32, 48000.0);
    }

    VoiceBus first (0x200), second (0x300);
    ASSERT_TRUE (first.openNamed (name, 2));
    // A collision is counted when the header holds another sender's id at the time of a write. The
    // first write finds the id left by old and replaces it; the second finds its own, so the count
    // stays at 1.
    first.writeBlock (samples.data(), 32, 48000.0);
    first.writeBlock (samples.data(), 32, 48000.0);
    EXPECT_EQ (first.getCollisionCount(), 1);

    ASSERT_TRUE (second.openNamed (name, 2));
    for (int i = 0; i < 5; ++i)
    {
        // The two senders overwrite each other's id in turn, so each write finds the other's. That
        // gives second 5 collisions, and first 5 more on top of the 1 from old.
        second.writeBlock (samples.data(), 32, 48000.0);
        first.writeBlock (samples.data(), 32, 48000.0);
    }
    EXPECT_EQ (second.getCollisionCount(), 5);
    EXPECT_EQ (first.getCollisionCount(), 6);
}

TEST_F (VoiceBusTest, TwoReadersCountReaderCollisions)
{
    VoiceBus writer;
    VoiceBusReader a (0x2), b (0x4);
    ASSERT_TRUE (writer.openNamed (name, 0));
    ASSERT_TRUE (a.openNamed (name, 0));
    ASSERT_TRUE (b.openNamed (name, 0));
    float out[8];
    // Reads sign the header even when no samples are waiting. The first finds no id, b then finds
    // a's, and a finds b's, so each counts one collision in three calls.
    a.read (out, 8);
    b.read (out, 8);
    a.read (out, 8);
    EXPECT_EQ (a.getBus().getCollisionCount(), 1);
    EXPECT_EQ (b.getBus().getCollisionCount(), 1);
    EXPECT_EQ (writer.getReaderCounter(), 3u);
}

TEST_F (VoiceBusTest, AReaderThatOnlyFollowsTakesNothingFromTheReader)
{
    VoiceBus writer;
    VoiceBusReader reader (0x2), follower (0x4);
    // An unclaimed reader keeps its own position and does not write its id or read position into
    // the header. That lets it listen beside the real reader without taking samples from it.
    follower.setClaimed (false);
    ASSERT_TRUE (writer.openNamed (name, 0));
    ASSERT_TRUE (reader.openNamed (name, 0));
    ASSERT_TRUE (follower.openNamed (name, 0));
    // Places the follower's own position at the writer's before anything is written, so it follows
    // the stream from here.
    follower.resync();
    const auto samples = ramp (40);
    writer.writeBlock (samples.data(), 40, 48000.0);
    float seen[40] = {}, got[40] = {};
    EXPECT_EQ (follower.available(), 40);
    EXPECT_EQ (follower.read (seen, 25), 25);
    EXPECT_EQ (follower.read (seen + 25, 40), 15);
    EXPECT_EQ (follower.available(), 0);
    // The block is as the follower found it, but for its calls in the reader counter (the
    // sender sees an instrument there): the reader gets everything and meets nobody.
    EXPECT_EQ (writer.getReadPosition(), 0u);
    EXPECT_EQ (writer.getReaderCounter(), 2u);
    EXPECT_EQ (writer.getReaderId(), 0u);
    EXPECT_EQ (reader.available(), 40);
    EXPECT_EQ (reader.read (got, 40), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (seen[i], got[i]) << i;
    EXPECT_EQ (reader.getBus().getCollisionCount(), 0);
    EXPECT_EQ (follower.getBus().getCollisionCount(), 0);
    // Lapped by the writer, it keeps the newest ring's worth, as a reader does.
    for (int i = 0; i < 1000; ++i)
        writer.writeBlock (samples.data(), 40, 48000.0);
    EXPECT_EQ (follower.available(), static_cast<int> (voicebus::ringSamples));
}

// Two users on one machine each run a send and an instrument on the same bus letter: each
// hears only their own. The other user is a child process that gives up root (needs root).
TEST_F (VoiceBusTest, TwoUsersEachHearOnlyTheirOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user needs root to become";
    constexpr uid_t other = 65534;

    VoiceBus send, instrument;
    ASSERT_TRUE (send.openNamed (name, 0));
    ASSERT_TRUE (instrument.openNamed (name, 0));
    const auto own = ramp (64, 1.0f);
    send.writeBlock (own.data(), 64, 48000.0);

    int fds[2];
    ASSERT_EQ (::pipe (fds), 0);
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (fds[0]);
        // Exit codes: 2 could not become the other user, 3 the bus did not open, 4 wrong samples.
        if (::setresgid (other, other, other) != 0 || ::setresuid (other, other, other) != 0)
            ::_exit (2);
        int result = 0;
        {
            VoiceBus otherSend, otherInstrument;
            if (! otherSend.openNamed (name, 0) || ! otherInstrument.openNamed (name, 0))
                result = 3;
            else
            {
                const auto theirs = ramp (32, 500.0f);
                otherSend.writeBlock (theirs.data(), 32, 44100.0);
                std::vector<float> heard (256, 0.0f);
                const int n = otherInstrument.read (heard.data(), 256);
                // If both users shared one block, this read would find the parent's 64 samples as
                // well and return 96, starting at 1 instead of 500.
                if (n != 32 || heard[0] != 500.0f || heard[31] != 531.0f || otherInstrument.getSenderSampleRate() != 44100.0)
                    result = 4;
            }
            const auto systemName = SharedMemory::systemName (name);
            if (::write (fds[1], systemName.toRawUTF8(), systemName.getNumBytesAsUTF8()) < 0)
                result = 5;
        }
        ::close (fds[1]);
        ::_exit (result);
    }
    ASSERT_GT (child, 0);
    ::close (fds[1]);
    char theirName[256] = {};
    // One byte of the zeroed buffer is held back as terminator, since the child sends the name
    // without one. The parent has closed its own write end, so a child that dies before writing
    // ends this read instead of blocking it.
    const auto got = ::read (fds[0], theirName, sizeof theirName - 1);
    ::close (fds[0]);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    ASSERT_EQ (WEXITSTATUS (status), 0);
    ASSERT_GT (got, 0);
    EXPECT_NE (juce::String (theirName), SharedMemory::systemName (name)) << "each user has a name of their own";
    EXPECT_TRUE (juce::String (theirName).endsWith ("." + juce::String (other)));

    std::vector<float> heard (256, 0.0f);
    ASSERT_EQ (instrument.read (heard.data(), 256), 64);
    EXPECT_EQ (heard[0], 1.0f);
    EXPECT_EQ (heard[63], 64.0f);
    EXPECT_EQ (instrument.getSenderSampleRate(), 48000.0);
}

// A block under the user's name that another user owns is refused: checked on the open
// descriptor's owner, not on what its mode lets anyone do (root may read anything).
TEST_F (VoiceBusTest, ABlockAnotherUserOwnsIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a block away needs root";

    const int fd = ::shm_open (SharedMemory::systemName (name).toRawUTF8(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE (fd, 0);
    // Given its full size so that the owner, and not a block that is too short, is the reason for
    // refusal.
    ASSERT_EQ (::ftruncate (fd, static_cast<off_t> (voicebus::blockBytes)), 0);
    ASSERT_EQ (::fchown (fd, 65534, 65534), 0);

    VoiceBus bus;
    EXPECT_FALSE (bus.openNamed (name, 0));
    EXPECT_FALSE (bus.isOpen());
    ::close (fd);
}

TEST_F (VoiceBusTest, ClosedHandleDoesNothing)
{
    VoiceBus bus;
    const auto samples = ramp (4);
    bus.writeBlock (samples.data(), 4, 48000.0);
    float out[4];
    EXPECT_EQ (bus.read (out, 4), 0);
    EXPECT_EQ (bus.available(), 0);
    EXPECT_EQ (bus.getBusIndex(), -1);
    EXPECT_EQ (bus.writerHeartbeat(), 0u);
    EXPECT_FALSE (bus.checkForeign (0.0));

    ASSERT_TRUE (bus.openNamed (name, 5));
    // A null target or a count of zero returns before the header is touched, so the reader counter
    // stays at 0 even though the bus is open.
    EXPECT_EQ (bus.read (nullptr, 4), 0);
    EXPECT_EQ (bus.read (out, 0), 0);
    EXPECT_EQ (bus.getReaderCounter(), 0u);
    bus.close();
    EXPECT_EQ (bus.getBusIndex(), -1);
}

// A writer and a reader thread on two mappings of one bus; the writer keeps at most half a
// ring ahead, so the reader must see every sample of the ramp exactly once, in order.
class VoiceBusConcurrency : public VoiceBusTest {};

TEST_F (VoiceBusConcurrency, WriterAndReaderStreamARamp)
{
    VoiceBus writer;
    VoiceBusReader reader;
    ASSERT_TRUE (writer.openNamed (name, 0));
    ASSERT_TRUE (reader.openNamed (name, 0));

    constexpr int blocks = 4000, blockSize = 64;
    std::atomic<bool> done { false };
    std::thread writing ([&] {
        std::vector<float> block (blockSize);
        float next = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            for (auto& s : block)
                s = next++;
            // The unsigned difference stays right across a wrap. At most 16384 samples are waiting
            // when a block of 64 goes in, so the ring of 32768 cannot lap the reader and any gap
            // in the ramp is a real error.
            while (writer.getWritePosition() - writer.getReadPosition() > 16384)
                std::this_thread::yield();
            writer.writeBlock (block.data(), blockSize, 48000.0);
        }
        // Set only after the last block is in the ring. The reading loop checks done before
        // available(), so once it sees true, an empty ring really means the end of the stream.
        done = true;
    });

    std::vector<float> out (512);
    float last = -1.0f;
    int total = 0;
    // Failures are collected in a flag, not asserted inside the loop: a fatal ASSERT would leave
    // the test before join, and destroying a thread that is still joinable ends the program.
    bool ordered = true;
    while (! done.load() || reader.available() > 0)
    {
        const int n = reader.read (out.data(), 512);
        for (int i = 0; i < n; ++i)
        {
            if (out[static_cast<size_t> (i)] != last + 1.0f)
                ordered = false;
            last = out[static_cast<size_t> (i)];
        }
        total += n;
    }
    writing.join();

    EXPECT_TRUE (ordered);
    // 4000 blocks of 64 make 256000 samples, the last being 255999. The total catches lost or
    // repeated samples, and the flag catches wrong order.
    EXPECT_EQ (total, blocks * blockSize);
    EXPECT_EQ (last, static_cast<float> (blocks * blockSize - 1));
}

} // namespace

