// The solo count is stored by the roll on the message thread and by a state restore on the
// host's thread while the roll reads it and the audio thread plays; run under ThreadSanitizer
// as well.

#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tq
{
namespace
{

TEST(SoloCountConcurrency, StoresFromTwoThreadsWhileItIsReadAndBlocksRun)
{
    TonquillAudioProcessor p;
    p.prepareToPlay(48000.0, 64);
    std::atomic<bool> done{ false };
    std::atomic<int> outOfRange{ 0 };

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        while (!done.load())
        {
            midi.clear();
            p.processBlock(buffer, midi);
        }
    });
    // The restore on the host's thread stores the counts of the sketches it reads.
    std::thread restore([&] {
        for (int i = 0; i < 20000; ++i)
            p.setSoloCount(i % 3);
    });
    // The note pass reads the count while both store it.
    std::thread reader([&] {
        while (!done.load())
        {
            const int seen = p.soloCount;
            if (seen < 0 || seen > 4)
                outOfRange.fetch_add(1);
        }
    });
    for (int i = 0; i < 20000; ++i)
        p.setSoloCount(2 + i % 3);  // the roll's solo commands

    restore.join();
    p.setSoloCount(3);
    done.store(true);
    audio.join();
    reader.join();

    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_EQ(static_cast<int>(p.soloCount), 3);
    EXPECT_EQ(p.engine.soloCount.load(), 3) << "the engine's copy follows";
}

}  // namespace
}  // namespace tq
