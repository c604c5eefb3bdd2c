// A host that runs its blocks and its windows on one thread: the window's timers tell from the
// processor's blocks when that thread is held in our code (its next block late), and then give
// it back, letting a tick through now and then.

#include "BlockDriver.h"
#include "processor/block/BlockThreadMark.h"

#include <gtest/gtest.h>

#include <thread>

namespace tq
{
namespace
{

struct HeldCase
{
    const char* name;
    int block;
    double rate;
    bool blocksOnThisThread;
    juce::uint32 sinceLastBlockMs;
    bool held;
};

TEST(HostThreadGiveWay, TheHostsThreadIsHeldWhenItsNextBlockIsLateOnThisThread)
{
    for (const auto& c : { HeldCase{ "a block just ran here", 512, 48000.0, true, 10, false },
                           HeldCase{ "none for 60 ms after blocks of 512", 512, 48000.0, true, 60, true },
                           HeldCase{ "none for 60 ms after blocks of 4096: not late yet", 4096, 44100.0, true, 60, false },
                           HeldCase{ "none for 400 ms after blocks of 4096", 4096, 44100.0, true, 400, true },
                           HeldCase{ "blocks on the host's audio thread", 512, 48000.0, false, 2000, false } })
    {
        SCOPED_TRACE(c.name);
        test::BlockDriver rig(c.block, c.rate);
        if (c.blocksOnThisThread)
            rig.runFor(4 * c.block, c.block);
        else
            std::thread([&] { rig.runFor(4 * c.block, c.block); }).join();
        const auto now = juce::Time::getMillisecondCounter();
        EXPECT_EQ(rig.p.block.threadMark.hostThreadHeldHere(now + c.sinceLastBlockMs), c.held);
    }
    BlockThreadMark none;
    EXPECT_FALSE(none.hostThreadHeldHere(juce::Time::getMillisecondCounter() + 5000)) << "no block yet";
}

// Ticks of 16 ms over a second: held, one in 200 ms runs; once a block ran, every one.
TEST(HostThreadGiveWay, AHeldThreadRunsATickEvery200MsAndEveryOneOnceBlocksCome)
{
    test::BlockDriver rig(512);
    rig.runFor(2048, 512);
    const auto& mark = rig.p.block.threadMark;
    const auto from = juce::Time::getMillisecondCounter();
    HostThreadGiveWay way;
    int ran = 0;
    for (juce::uint32 t = 0; t < 1000; t += 16)
        ran += way.skips(mark, from + 100 + t) ? 0 : 1;
    EXPECT_EQ(ran, 5);  // at 0, 208, 416, 624, 832
    EXPECT_EQ(way.ticksSkipped(), 63u - 5u);

    rig.runFor(512, 512);
    const auto now = juce::Time::getMillisecondCounter();
    for (juce::uint32 t = 0; t < 40; t += 16)
        EXPECT_FALSE(way.skips(mark, now + t)) << "a block ran " << t << " ms before";
}

}  // namespace
}  // namespace tq
