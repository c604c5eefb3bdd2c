/*
 * Exercises the exchange of trigger data between the processor's editable lists and the snapshots
 * its readers acquire. Tests change triggerCues, publish, and then look at what an acquired
 * snapshot holds; a replaced snapshot that is still held waits in a retired list. Learned notes
 * take the other direction: a request is parked with a token, and a later servicing call checks
 * it, writes the cue and publishes again.
 */
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST(TriggerPublishing, ConstructorPublishesEmptySnapshots)
{
    TonquillAudioProcessor p;
    auto cues = p.acquireTriggerCues();
    auto routes = p.acquireTriggerModRoutes();
    ASSERT_TRUE(cues);
    ASSERT_TRUE(routes);
    EXPECT_EQ(cues->count, 0);
    EXPECT_TRUE(routes->routes.empty());
    // Slots past count still hold default cues, so count has to tell which ones are in use.
    EXPECT_EQ(cues->cues[5].note, 60);
    EXPECT_EQ(cues->cues[5].endBeat, -1.0);
}

TEST(TriggerPublishing, MoreThanSixteenCuesAreCut)
{
    TonquillAudioProcessor p;
    for (int i = 0; i < 20; ++i)
    {
        TriggerCue c;
        c.note = 40 + i;
        p.triggerCues.push_back(c);
    }
    p.republishTriggerData();
    // The editable list is cut as well as the snapshot. Slot 15 holds 40 + 15 = 55, so the first
    // sixteen cues stay and the last four go.
    EXPECT_EQ(p.triggerCues.size(), 16u);
    auto cues = p.acquireTriggerCues();
    EXPECT_EQ(cues->count, 16);
    EXPECT_EQ(cues->cues[15].note, 55);
}

TEST(TriggerPublishing, SnapshotInUseSurvivesUntilReleased)
{
    TonquillAudioProcessor p;
    // Clears whatever construction may have retired, so the counts below come from this test's own
    // publishes.
    p.collectRetiredTriggerCues();
    auto held = p.acquireTriggerCues();
    const auto* first = held.get();

    p.triggerCues.push_back(TriggerCue{});
    p.publishTriggerCues();
    EXPECT_EQ(p.numRetiredTriggerCues(), 1u) << "the snapshot the audio thread holds is kept";
    p.triggerCues.push_back(TriggerCue{});
    p.publishTriggerCues();
    EXPECT_EQ(p.numRetiredTriggerCues(), 1u) << "the second is freed at once, the held one stays";
    EXPECT_EQ(held.get(), first);
    EXPECT_EQ(held->count, 0);

    // Releasing makes the old snapshot collectable, and the servicing call then empties the
    // retired list.
    held.release();
    p.serviceTriggerPublishing();
    EXPECT_EQ(p.numRetiredTriggerCues(), 0u);
    EXPECT_EQ(p.acquireTriggerCues()->count, 2);
}

TEST(TriggerPublishing, LearnedNoteReachesTheCueBeingTaught)
{
    TonquillAudioProcessor p;
    p.triggerCues.resize(3);
    p.triggerCues[2].learning = 1;
    p.startTriggerLearn(2);
    const auto token = p.getLearnToken();
    EXPECT_EQ(token % 2, 0u);

    EXPECT_TRUE(p.requestTriggerLearn(2, 60, token));
    EXPECT_FALSE(p.requestTriggerLearn(2, 61, token)) << "a second request while one is pending";
    NoteData unused;
    // No recorded note is waiting, so the call returns false, but it still applies the pending
    // learn and publishes the result.
    EXPECT_FALSE(p.popRecordedNote(unused));  // the editor's poll services the learn
    EXPECT_EQ(p.triggerCues[2].note, 60);
    EXPECT_EQ(p.triggerCues[2].learning, 0);
    EXPECT_EQ(p.getCueBeingTaught(), -1);
    EXPECT_EQ(p.acquireTriggerCues()->cues[2].note, 60);
}

TEST(TriggerPublishing, StaleOrInvalidLearnRequestsAreDiscarded)
{
    TonquillAudioProcessor p;
    p.triggerCues.resize(3);
    p.startTriggerLearn(2);
    const auto token = p.getLearnToken();
    // Cancelling makes the token stale. Requests carrying it are still accepted into the pending
    // slot and are thrown out only when applied, which frees the slot for the next one.
    EXPECT_EQ(p.cancelTriggerLearn(), 2);
    EXPECT_TRUE(p.requestTriggerLearn(2, 60, token));
    p.applyPendingTriggerLearn();
    EXPECT_EQ(p.triggerCues[2].note, 60 /* default, unchanged */);
    EXPECT_TRUE(p.requestTriggerLearn(2, 64, token)) << "the pending flag was cleared";
    p.applyPendingTriggerLearn();
    EXPECT_EQ(p.triggerCues[2].note, 60);

    p.startTriggerLearn(1);
    // The token is current here but 130 is above the highest note, 127. The value is dropped while
    // cue 1 stays in learning, so a further request can follow.
    EXPECT_TRUE(p.requestTriggerLearn(1, 130, p.getLearnToken()));
    p.applyPendingTriggerLearn();
    EXPECT_EQ(p.triggerCues[1].note, 60);
    EXPECT_EQ(p.getCueBeingTaught(), 1);
    EXPECT_TRUE(p.requestTriggerLearn(1, 50, p.getLearnToken()));
}

}  // namespace
}  // namespace tq
