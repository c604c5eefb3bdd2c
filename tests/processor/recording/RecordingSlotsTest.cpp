/*
 * Checks how slots in the recording table are found, reset for reuse and initialised, using a
 * start helper that fills a slot by index.
 */
#include "processor/recording/RecordingSlots.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

RecordingSlot& start(RecordingSlotTable& t, int index, int channel, int note, double beat)
{
    auto& s = t[static_cast<size_t>(index)];
    s.active = true;
    s.channel = channel;
    s.note = note;
    s.startBeat = beat;
    return s;
}

// Free slots are handed out from the lowest index, and a match needs both channel and note. The
// latest slot is searched within one channel, so the start at 9.0 on channel 5 does not count for
// channel 2.
TEST(RecordingSlots, Lookups)
{
    RecordingSlotTable t;
    EXPECT_EQ(findFreeRecordingSlot(t), &t[0]);
    start(t, 0, 2, 60, 1.0);
    start(t, 1, 2, 64, 3.0);
    start(t, 2, 2, 67, 3.0);
    start(t, 3, 5, 60, 9.0);
    EXPECT_EQ(findFreeRecordingSlot(t), &t[4]);
    EXPECT_EQ(findRecordingSlot(t, 2, 64), &t[1]);
    EXPECT_EQ(findRecordingSlot(t, 3, 64), nullptr);
    EXPECT_EQ(findLatestRecordingSlot(t, 2), &t[1]) << "the first of equal starts";
    EXPECT_EQ(findLatestRecordingSlot(t, 7), nullptr);

    for (int i = 0; i < 32; ++i)
        t[static_cast<size_t>(i)].active = true;
    EXPECT_EQ(findFreeRecordingSlot(t), nullptr);
}

// Clearing the lists must keep their capacity, so that reuse needs no new allocation up to the
// reserved size. Velocity and start beat keep their old values, so whoever takes the slot next has
// to set both.
TEST(RecordingSlots, ResetKeepsVelocityStartAndStorage)
{
    RecordingSlotTable t;
    auto& s = start(t, 0, 3, 62, 4.5);
    s.velocity = 90;
    s.referenceValue = 0.25;
    s.pitch.reserve(RecordingSlot::kReservedPoints);
    s.pitch.push_back({ 4.5, 0.1 });
    s.pan.push_back({ 4.5, 0.5 });
    resetRecordingSlot(s);
    EXPECT_FALSE(s.active);
    EXPECT_EQ(s.channel, 0);
    EXPECT_EQ(s.note, 0);
    EXPECT_EQ(s.referenceValue, 0.0);
    EXPECT_TRUE(s.pitch.empty() && s.pan.empty());
    EXPECT_GE(s.pitch.capacity(), static_cast<size_t>(RecordingSlot::kReservedPoints));
    EXPECT_EQ(s.velocity, 90);
    EXPECT_EQ(s.startBeat, 4.5);
}

TEST(RecordingSlots, Defaults)
{
    RecordingSlot s;
    EXPECT_FALSE(s.active);
    EXPECT_EQ(s.velocity, 100);
    LiveRecordingNote n;
    EXPECT_FALSE(n.active);
    EXPECT_EQ(n.velocity, 100);
    EXPECT_EQ(n.pitchCount, 0);
    float peak = 0.2f;
    keepPeak(peak, 0.1f);
    EXPECT_EQ(peak, 0.2f);
    keepPeak(peak, 0.7f);
    EXPECT_EQ(peak, 0.7f);
}

}  // namespace
}  // namespace tq
