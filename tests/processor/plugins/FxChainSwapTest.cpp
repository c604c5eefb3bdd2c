// Exchanging two effect slots with the built test effect (output = input x gain + offset;
// defaults gain 2, offset 0.25).

#include "processor/plugins/FxChain.h"

#include "PluginSlotTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

using namespace tq;

constexpr double rate = 48000.0;
constexpr int block = 128;

class FxChainSwapTest : public ::testing::Test
{
protected:
    FxChainSwapTest()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        chain.prepare (rate, block);
    }

    // done is set only by a successful load, so a failure ends in the wait's timeout and not in a
    // test on an empty slot.
    void loadEffect (int slot)
    {
        bool done = false;
        chain.loadSlot (slot, test::testEffectBundle().getFullPathName(), formats, [&] (bool ok, const juce::String&) { done = ok; });
        ASSERT_TRUE (test::pumpUntil ([&] { return done; }));
    }

    // Fills the block with a constant and returns one sample. The effect is a gain plus an offset,
    // so a constant input gives a constant output and one sample stands for the block.
    float runOnce (float input)
    {
        juce::AudioBuffer<float> buffer (2, block);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), input, block);
        chain.processSlotsLocked (buffer, nullptr, nullptr);
        return buffer.getSample (0, 0);
    }

    // Declared before the formats and the chain, so it is destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    FxChain chain;
};

TEST_F (FxChainSwapTest, ExchangesPluginsAndTheirSettingsButNotThePosition)
{
    loadEffect (0);
    loadEffect (2);
    // Slot 0's plug-in gains 1 (x 1 + 0.25); slot 2's keeps 2 (x 2 + 0.25).
    ASSERT_TRUE (chain.trySetSlotParameter (0, 0, 0.25f));
    chain.slots[0].name = "First";
    chain.slots[0].bypass = true;
    chain.slots[0].mix = 0.25f;
    chain.slots[0].gain = 0.5f;
    chain.slots[0].recvMidi = true;
    chain.slots[2].name = "Third";
    chain.slots[2].mix = 0.75f;
    chain.slots[2].gain = 2.0f;
    // Raw addresses, kept to show that the same instances change places and are not created anew.
    const auto* first = chain.slots[0].instance.get();
    const auto* third = chain.slots[2].instance.get();
    std::vector<int> willChange;
    chain.onSlotWillChange = [&] (int slot) { willChange.push_back (slot); };
    // Read just before the swap, because the two loads have already raised it.
    const int revision = chain.revision.load();

    chain.swapSlots (0, 2);

    EXPECT_EQ (chain.slots[0].instance.get(), third);
    EXPECT_EQ (chain.slots[2].instance.get(), first);
    EXPECT_EQ (chain.slots[0].name, "Third");
    EXPECT_EQ (chain.slots[2].name, "First");
    EXPECT_FALSE (chain.slots[0].bypass.load());
    EXPECT_TRUE (chain.slots[2].bypass.load());
    EXPECT_EQ (chain.slots[0].mix.load(), 0.75f);
    EXPECT_EQ (chain.slots[2].mix.load(), 0.25f);
    EXPECT_EQ (chain.slots[0].gain.load(), 2.0f);
    EXPECT_EQ (chain.slots[2].gain.load(), 0.5f);
    // the MIDI flag stays with the position
    EXPECT_TRUE (chain.slots[0].recvMidi.load());
    EXPECT_FALSE (chain.slots[2].recvMidi.load());
    // One step for the exchange as a whole, not one for each slot.
    EXPECT_EQ (chain.revision.load(), revision + 1);
    EXPECT_TRUE (willChange.empty());  // nothing is released, so no editor closes

    // Now slot 0 (x 2 + 0.25, mix 0.75, gain 2) runs; slot 2 is bypassed.
    const float wet = 0.1f * 2.0f + 0.25f;
    // The wet signal is 0.45, so the result is 2 x (0.3375 + 0.025) = 0.725. Slot 2 adds nothing:
    // with bypass on, its mix of 0.25 and gain of 0.5 have no effect.
    EXPECT_NEAR (runOnce (0.1f), 2.0f * (0.75f * wet + 0.25f * 0.1f), 1e-5f);
}

TEST_F (FxChainSwapTest, IgnoresEqualAndOutOfRangeSlots)
{
    loadEffect (1);
    const auto* instance = chain.slots[1].instance.get();
    const int revision = chain.revision.load();
    // Valid indexes run from 0 to 3. The pairs cover equal slots, one below the range, and one
    // above it on either side.
    const std::pair<int, int> cases[] = { { 1, 1 }, { -1, 1 }, { 1, 4 }, { 4, 1 } };
    for (const auto& [a, b] : cases)
    {
        chain.swapSlots (a, b);
        EXPECT_EQ (chain.slots[1].instance.get(), instance) << a << " " << b;
        // An unchanged revision shows that a refused swap is not announced as a change.
        EXPECT_EQ (chain.revision.load(), revision) << a << " " << b;
    }
}

// An empty slot is a valid partner: the plug-in, its name and its file move together, and the old
// position is left as empty as the new one was.
TEST_F (FxChainSwapTest, SwapsWithAnEmptySlotMoveThePluginThere)
{
    loadEffect (3);
    chain.swapSlots (3, 0);
    EXPECT_NE (chain.slots[0].instance, nullptr);
    EXPECT_EQ (chain.slots[3].instance, nullptr);
    EXPECT_EQ (chain.slots[0].name, "Tonquill Test Effect");
    EXPECT_TRUE (chain.slots[3].name.isEmpty());
    EXPECT_TRUE (chain.slots[3].file.isEmpty());
}

// The audio thread keeps processing while the message thread reorders.
class FxChainSwapConcurrencyTest : public FxChainSwapTest {};

TEST_F (FxChainSwapConcurrencyTest, SwapsWhileTheBlockRuns)
{
    loadEffect (0);
    loadEffect (1);
    std::atomic<bool> stop { false };
    // The buffer belongs to this thread; the chain is the one object both threads use.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, block);
        while (! stop.load())
        {
            buffer.clear();
            chain.processSlotsLocked (buffer, nullptr, nullptr);
        }
    });
    // Alternates between (0, 1) and (1, 0), so both argument orders are used. Each call exchanges
    // the slots again, and after an even 300 the plug-ins are back where they started.
    for (int i = 0; i < 300; ++i)
        chain.swapSlots (i % 2, 1 - i % 2);
    stop = true;
    audio.join();
    // Both instances must still be there: no swap may lose one or leave a slot empty.
    EXPECT_NE (chain.slots[0].instance, nullptr);
    EXPECT_NE (chain.slots[1].instance, nullptr);
}

} // namespace
