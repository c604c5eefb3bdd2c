/*
 * Tests the sample ring behind the scope display at three levels: push and copy on their own, the
 * feed from a processor running through BlockDriver, and a writer thread against a reader. Pushes
 * advance a wrapping write index that names the next slot to fill; copyLatest counts back from it
 * and returns samples oldest first, while copyAll hands over the slots in storage order. The test
 * data is made of whole numbers, so a sample's value tells when it was written.
 */
#include "processor/engine/ScopeCaptureRing.h"

#include "processor/block/BlockDriver.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

std::vector<float> ramp (int from, int count)
{
    std::vector<float> v (static_cast<size_t> (count));
    // Each sample equals its position in the stream, and a float holds whole numbers of this size
    // exactly, so the tests can compare with EXPECT_EQ.
    std::iota (v.begin(), v.end(), static_cast<float> (from));
    return v;
}

TEST (ScopeCaptureRing, CopiesTheNewestSamplesAcrossTheWrap)
{
    ScopeCaptureRing ring;
    const auto first = ramp (0, 16000);
    ring.push (first.data(), 16000);
    const auto second = ramp (16000, 1000);
    ring.push (second.data(), 1000);
    EXPECT_EQ (ring.getWriteIndex(), (17000) % ScopeCaptureRing::kSize);

    std::vector<float> out (600);
    // 17000 samples have gone in, so the newest 600 are 16400 to 16999, whatever slots they
    // occupy.
    ASSERT_EQ (ring.copyLatest (out.data(), 600), 600);
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ (out[static_cast<size_t> (i)], 16400.0f + i) << i;
}

TEST (ScopeCaptureRing, ABlockLongerThanTheRingKeepsItsNewestSamples)
{
    ScopeCaptureRing ring;
    const auto big = ramp (0, 20000);
    ring.push (big.data(), 20000);
    std::vector<float> out (ScopeCaptureRing::kSize);
    ring.copyLatest (out.data(), ScopeCaptureRing::kSize);
    // Of the 20000 samples the first 20000 - kSize are lost, and the oldest one kept comes out
    // first.
    EXPECT_EQ (out.front(), 20000.0f - ScopeCaptureRing::kSize);
    EXPECT_EQ (out.back(), 19999.0f);

    std::vector<float> slots (ScopeCaptureRing::kSize);
    ring.copyAll (slots.data());
    const int w = ring.getWriteIndex();
    // The newest sample lies just before the write index. The wrap is needed for an index of 0,
    // where the slot before it is the last one.
    EXPECT_EQ (slots[static_cast<size_t> (ScopeCaptureRing::wrap (w - 1))], 19999.0f);
}

TEST (ScopeCaptureRing, CountsAreClampedAndNothingIsPushedFromNothing)
{
    ScopeCaptureRing ring;
    ring.push (nullptr, 10);
    // The temporary vector lives until the end of the full expression, so its data is still valid
    // during push. The pointer is good and the count of 0 alone must stop the write.
    ring.push (ramp (0, 4).data(), 0);
    EXPECT_EQ (ring.getWriteIndex(), 0);
    std::vector<float> out (ScopeCaptureRing::kSize);
    // A negative count copies nothing, and one beyond the ring is cut to its size; the return
    // value tells the caller how much of the buffer was filled.
    EXPECT_EQ (ring.copyLatest (out.data(), -5), 0);
    EXPECT_EQ (ring.copyLatest (out.data(), 1 << 20), ScopeCaptureRing::kSize);
}

// The processor feeds both rings, the block fields and one beat mark per beat only while
// the capture flag is set.
TEST (ScopeCaptureFeed, TheBlockFeedsTheRingsAndMarksBeatsWhileCaptureIsOn)
{
    // Declared before the driver, so JUCE is up before the processor is built and is shut down
    // after it is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    test::BlockDriver d (512);
    auto& m = d.p.block.meters;
    d.runFor (4 * 512, 512);
    EXPECT_EQ (m.scopeRingLeft.getWriteIndex(), 0) << "no capture before the flag";

    m.captureEnabled.store (true);
    d.host.playing = true;
    // Rounding up 2.5 beats to whole blocks puts the end well past beat 2 and short of beat 3.
    const int blocks = static_cast<int> (std::ceil (2.5 * test::BlockDriver::kSamplesPerBeat / 512.0));
    d.runFor (static_cast<std::int64_t> (blocks) * 512, 512);
    EXPECT_EQ (m.scopeRingLeft.getWriteIndex(), ScopeCaptureRing::wrap (blocks * 512));
    EXPECT_EQ (m.scopeRingRight.getWriteIndex(), m.scopeRingLeft.getWriteIndex());
    EXPECT_TRUE (m.scopeTransportPlaying.load());
    // This is the ring position where the latest block begins, one block behind the write index.
    EXPECT_EQ (m.scopeBlockStartIndex.load(), ScopeCaptureRing::wrap ((blocks - 1) * 512));
    // beats 0, 1 and 2 fall inside the captured stretch
    EXPECT_EQ (m.scopeBeatCounter.load(), 3);
    // Capture and playback begin together with the ring at 0, so a beat's ring position is its
    // sample position, wrapped. The index kept is that of the newest beat, number 2.
    EXPECT_EQ (m.scopeBeatRingIndex.load(), ScopeCaptureRing::wrap (static_cast<int> (2 * test::BlockDriver::kSamplesPerBeat)));

    m.captureEnabled.store (false);
    const int before = m.scopeRingLeft.getWriteIndex();
    d.runFor (3 * 512, 512);
    EXPECT_EQ (m.scopeRingLeft.getWriteIndex(), before);
}

// A writer pushing blocks while a reader copies: every copied sample is one the writer wrote.
TEST (ScopeCaptureConcurrency, ReadersSeeOnlyWrittenSamples)
{
    ScopeCaptureRing ring;
    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        std::vector<float> block (256);
        for (int b = 1; b <= 4000; ++b)
        {
            // A whole block carries its own number, so any value other than 0 or a whole number up
            // to 4000 can only be a damaged sample.
            std::fill (block.begin(), block.end(), static_cast<float> (b));
            ring.push (block.data(), static_cast<int> (block.size()));
        }
        done.store (true);
    });
    std::vector<float> out (ScopeCaptureRing::kSize);
    int reads = 0;
    // The count makes sure of ten reads even if the writer finishes before the reader gets going.
    while (! done.load() || reads < 10)
    {
        const int n = ring.copyLatest (out.data(), 4096);
        for (int i = 0; i < n; ++i)
        {
            const float v = out[static_cast<size_t> (i)];
            // Zero is allowed for slots that have not been written yet. A copy may mix samples of
            // several blocks, since the order of the values is not checked.
            ASSERT_TRUE (v == 0.0f || (v >= 1.0f && v <= 4000.0f && v == std::floor (v))) << v;
        }
        ++reads;
    }
    writer.join();
}

} // namespace
} // namespace tq
