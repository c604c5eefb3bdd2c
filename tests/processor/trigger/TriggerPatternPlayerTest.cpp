/*
 * Renders short note lists block by block and compares the note-ons and note-offs with their exact
 * sample positions. One player lives through all the calls of a test, so notes that started in one
 * block are still sounding in the next. The position given to each call decides whether playback
 * carries on, joins a note midway or has jumped back. Next to the MIDI, the player reports per
 * pitch in offsets how many beats of the note had already passed when it was started.
 */
#include "processor/trigger/TriggerPatternPlayer.h"

#include "processor/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class PatternPlayer : public ::testing::Test
{
protected:
    TriggerPatternPlayer player;
    NoteList notes;
    std::array<double, 128> offsets{};

    // With the defaults a block is 0.25 beat over 256 samples, which makes 1024 samples per beat:
    // 0.0625 beat is 64 samples. The notes are handed over anew on each call, so edits between
    // calls are seen.
    std::vector<Ev> block(double x, double L = 0.25, int n = 256, bool playing = true)
    {
        juce::MidiBuffer midi;
        player.renderBlock(playing, x, L, n, notes.data(), static_cast<int>(notes.size()), offsets, midi);
        return events(midi);
    }
};

TEST_F(PatternPlayer, NotePlaysAtItsExactSamplesOnChannel14)
{
    notes = {makeNote(1, 36, 1.1, 0.9, 110)};
    std::vector<Ev> all;
    // Each event's sample is raised by 1000 times its block index, so one list covers all blocks:
    // 4102 is sample 102 of the block at 1.0.
    for (double x = 0.0; x < 3.0; x += 0.25)
        for (auto e : block(x))
            all.push_back({e.sample + static_cast<int>(x * 4) * 1000, e.bytes});
    // 1.1 lies 0.1 beat into the block at 1.0: sample 102; 2.0 is the start of the block at 2.0.
    EXPECT_EQ(all, (std::vector<Ev>{on(4102, 14, 36, 110), off(8000, 14, 36)}));
    EXPECT_EQ(offsets[36], 0.0);
}

TEST_F(PatternPlayer, EndInsideABlockGetsItsSample)
{
    // The note ends at 1.625, which is 0.125 beat or 128 samples into the block at 1.5.
    notes = {makeNote(1, 36, 1.0, 0.5 + 0.125)};
    block(1.0);
    block(1.25);
    EXPECT_EQ(block(1.5), std::vector<Ev>{off(128, 14, 36)});
}

TEST_F(PatternPlayer, JoiningInsideANoteReportsTheBeatsPlayed)
{
    notes = {makeNote(1, 40, 1.0, 1.0)};
    EXPECT_EQ(block(1.5), std::vector<Ev>{on(0, 14, 40, 100)});
    EXPECT_DOUBLE_EQ(offsets[40], 0.5);
}

TEST_F(PatternPlayer, SamePitchBackToBackEndsThenStartsAtTheSameSample)
{
    // The first note ends exactly where the second starts. They share a pitch, so the off must
    // come before the on, or it would cut the new note.
    notes = {makeNote(1, 50, 0.0, 1.0 + 0.0625), makeNote(2, 50, 1.0625, 1.0)};
    block(0.0);
    block(0.25);
    block(0.5);
    block(0.75);
    EXPECT_EQ(block(1.0), (std::vector<Ev>{off(64, 14, 50), on(64, 14, 50, 100)}));
}

TEST_F(PatternPlayer, BothStartingInOneBlockKeepTheirOrder)
{
    // The list is not in time order, yet events must be: note 1 sounds from sample 64 to 128,
    // where note 2 begins.
    notes = {makeNote(2, 50, 1.125, 1.0), makeNote(1, 50, 1.0625, 0.0625)};
    block(0.75);
    EXPECT_EQ(block(1.0), (std::vector<Ev>{on(64, 14, 50, 100), off(128, 14, 50), on(128, 14, 50, 100)}));
}

TEST_F(PatternPlayer, StoppingReleasesEveryEntryAtSampleZero)
{
    notes = {makeNote(1, 40, 0.0, 4.0), makeNote(2, 43, 0.0, 4.0)};
    block(0.0);
    EXPECT_TRUE(player.hasActiveEntries());
    EXPECT_EQ(block(0.25, 0.25, 256, false), (std::vector<Ev>{off(0, 14, 40), off(0, 14, 43)}));
    EXPECT_FALSE(player.hasActiveEntries());
    EXPECT_FALSE(player.isRunning());
}

TEST_F(PatternPlayer, LoopWrapRestartsSoundingNotesWithOffsets)
{
    notes = {makeNote(1, 40, 0.0, 4.0)};
    block(0.0);
    block(0.25);
    EXPECT_TRUE(block(0.5).empty());
    // The position falls back to 0.125 instead of going on to 0.75. The note covers both places,
    // but it is ended and started again with a fresh offset.
    EXPECT_EQ(block(0.125), (std::vector<Ev>{off(0, 14, 40), on(0, 14, 40, 100)}));
    EXPECT_DOUBLE_EQ(offsets[40], 0.125);
}

TEST_F(PatternPlayer, EditedNoteKeepsSoundingWithItsNewEnd)
{
    notes = {makeNote(1, 40, 0.0, 1.0)};
    block(0.0);
    // The loop passes the old end at 1.0 without any event. The new end at 2.0 falls on a block
    // boundary and belongs to the block starting there.
    notes[0].len = 2.0;
    for (double x = 0.25; x < 2.0; x += 0.25)
        EXPECT_TRUE(block(x).empty()) << x;
    EXPECT_EQ(block(2.0), std::vector<Ev>{off(0, 14, 40)});
}

TEST_F(PatternPlayer, InvalidNotesAndTheSeventeenthAreIgnored)
{
    // Pitch 128 is out of range and the other note has no length. Neither uses up one of the
    // sixteen places, since pitches 20 to 35 all sound and only 36 is dropped.
    notes = {makeNote(1, 128, 0.0, 1.0), makeNote(2, 60, 0.0, 0.0)};
    for (int k = 0; k < 17; ++k)
        notes.push_back(makeNote(10 + k, 20 + k, 0.0, 1.0, 0));
    const auto evs = block(0.0);
    ASSERT_EQ(evs.size(), 16u);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(evs[static_cast<size_t>(k)], on(0, 14, 20 + k, 1));  // velocity clamped to 1
}

}  // namespace
}  // namespace tq::test
