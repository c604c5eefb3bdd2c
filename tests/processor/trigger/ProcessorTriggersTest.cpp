/*
 * Drives a whole TonquillAudioProcessor through its trigger calls, from held keys to modulation
 * records and emitted notes. Each test builds its own processor. The two that need a playing slot
 * fill one in through triggerSlotForTest and mark it active, then run the pass or the emitter and
 * read the engine records or the output list.
 */
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST(ProcessorTriggers, HeldKeysCountEachKeyOnce)
{
    TonquillAudioProcessor p;
    EXPECT_FALSE(p.anyTriggerKeyHeld());
    p.holdTriggerKey(60, 2);
    p.holdTriggerKey(60, 3);  // already held: the cue changes, the count does not
    p.holdTriggerKey(64, 0);
    // Keys outside 0 to 127 are ignored, so 128 and -1 add nothing and only 60 and 64 count.
    p.holdTriggerKey(128, 1);
    p.holdTriggerKey(-1, 1);
    EXPECT_EQ(p.getHeldTriggerKeyCount(), 2);
    EXPECT_EQ(p.heldTriggerKeyCue(60), 3);

    EXPECT_FALSE(p.releaseTriggerKey(61));
    EXPECT_FALSE(p.releaseTriggerKey(200));
    EXPECT_TRUE(p.releaseTriggerKey(60));
    EXPECT_FALSE(p.releaseTriggerKey(60));
    EXPECT_TRUE(p.anyTriggerKeyHeld());

    p.releaseAllTriggerKeys();
    EXPECT_FALSE(p.anyTriggerKeyHeld());
    EXPECT_EQ(p.heldTriggerKeyCue(64), -1);
}

TEST(ProcessorTriggers, RoutePassWritesTheEngineRecords)
{
    TonquillAudioProcessor p;
    auto& slot = p.triggerSlotForTest(3);
    slot.active = true;
    slot.cueIndex = 1;
    slot.capturedBend = 16383;
    p.liveInput.livePitchWheel = 0;

    TriggerModRoute perSlot;
    perSlot.source = 1;
    perSlot.target = 1;
    perSlot.binding = 2;
    perSlot.outMin = -2;
    perSlot.outMax = 2;
    TriggerModRoute wheel = perSlot;
    wheel.source = 4;
    wheel.binding = 0;

    p.runTriggerRoutePass({ perSlot, wheel });
    // With the range -2 to 2 a full bend gives 4 * (1 - 0.5) = 2 in slot 3 alone, and the wheel at
    // 0 gives 4 * (0 - 0.5) = -2 in the global record.
    EXPECT_FLOAT_EQ(p.engine.slotModulation[3].pitchOffset, 2.0f);
    EXPECT_FLOAT_EQ(p.engine.slotModulation[2].pitchOffset, 0.0f);
    EXPECT_FLOAT_EQ(p.engine.globalModulation.pitchOffset, -2.0f);
    EXPECT_EQ(p.readSlotSource(perSlot, 3), 16383);
    EXPECT_EQ(p.readLiveSource(wheel), 0);
}

TEST(ProcessorTriggers, EmitUsesTheSlotWindow)
{
    TonquillAudioProcessor p;
    auto& slot = p.triggerSlotForTest(6);
    slot.active = true;
    slot.startedAt = 16.0;
    slot.triggeredAt = 16.0;
    slot.sourceStart = 4.0;
    slot.gateLength = 2.0;
    slot.loopBack = 0.0;

    NoteData n;
    n.id = 77;
    n.start = 5.0;
    n.len = 0.5;
    NoteList out;
    p.emitTriggerSlot(6, { n }, { true, false }, 16.0, 19.5, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(out[0].start, 17.0);
    EXPECT_DOUBLE_EQ(out[1].start, 19.0);  // the first repeat starts at the gate end, 18
    EXPECT_EQ(triggerSlotOfNoteId(out[0].id), 6);
    EXPECT_EQ(out[1].id, makeTriggerNoteId(77, 6, 1));
}

}  // namespace
}  // namespace tq
