/*
 * Checks the engine in its default MPE output, where each sounding note has a member channel of
 * its own: slot k plays on channel k + 2, and channel 1 is the manager. A block first deals with
 * jumps and ended notes, then sends a new note's bend, pressure and controllers ahead of its
 * note-on, and after that follows curves and modulation in sub-steps. Slots are handed out from a
 * moving cursor and stolen when none is free. Block calls share the engine, so the order and the
 * beat positions of the calls decide whether a block continues the run or resynchronises. The last
 * test covers both output modes.
 */
#include "processor/engine/PlaybackEngine.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class MpeEngine : public ::testing::Test
{
protected:
    PlaybackEngine engine;
    NoteList notes;

    std::vector<Ev> block(double x, double e, int n = 1024, bool playing = true)
    {
        juce::MidiBuffer midi;
        engine.renderNotesForBlock(midi, notes, x, e, n, playing);
        return events(midi);
    }

    // Full setup of a fresh engine with the default ranges (member 48, wheel off).
    static std::vector<Ev> setup()
    {
        // Parameter 6 on channel 1 declares the MPE zone, here with 14 member channels. It
        // precedes the bend ranges, which go to the manager first and then to channels 2 to 15.
        std::vector<Ev> s{cc(0, 1, 101, 0), cc(0, 1, 100, 6), cc(0, 1, 6, 14), cc(0, 1, 38, 0)};
        append(s, sensitivity(1, 0));
        for (int ch = 2; ch <= 15; ++ch)
            append(s, sensitivity(ch, 48));
        s.push_back(bend(0, 1, 8192));
        return s;
    }
};

TEST_F(MpeEngine, StartInsideANoteSendsSetupThenJoinsTheNote)
{
    notes = {makeNote(1, 60, 1.0, 2.0)};
    auto expected = setup();
    append(expected, {bend(0, 2, 8192), pressure(0, 2, 127), cc(0, 2, 74, 63), cc(0, 2, 10, 63), on(1, 2, 60, 100)});
    // The note began at 1.0 and the block begins at 2.0, so it is joined late. Its expression
    // takes sample 0 and the note-on follows on sample 1.
    EXPECT_EQ(block(2.0, 2.25, 512), expected);
    EXPECT_EQ(engine.getActiveMemberCount(), 1);
}

TEST_F(MpeEngine, ManagerAnnouncesItsRangeOnlyWithTheWheelEnabled)
{
    engine.setManagerBendRange(12);
    auto first = block(0.0, 0.25);
    // The first four messages declare the zone and the next six are the manager's range. With the
    // wheel off that range is announced as 0, even though 12 is stored.
    EXPECT_EQ(std::vector<Ev>(first.begin() + 4, first.begin() + 10), sensitivity(1, 0));

    engine.setMpeWheelEnabled(true);
    // Enabling the wheel makes the next block repeat the setup in the middle of a run, now with
    // the stored 12.
    auto again = block(0.25, 0.5);
    ASSERT_GE(again.size(), 10u);
    EXPECT_EQ(std::vector<Ev>(again.begin() + 4, again.begin() + 10), sensitivity(1, 12));
}

TEST_F(MpeEngine, BendRangeSetterClampsAndResendsSetupOnlyWhenChanged)
{
    struct Case { int in; int stored; };
    // Each setter pins its input to 1..96 and returns what it stored, so a caller can show the
    // real value.
    for (auto c : {Case{0, 1}, Case{-5, 1}, Case{200, 96}, Case{24, 24}, Case{96, 96}})
    {
        PlaybackEngine e;
        EXPECT_EQ(e.setMpeBendRange(c.in), c.stored);
        EXPECT_EQ(e.getMpeBendRange(), c.stored);
        EXPECT_EQ(e.setManagerBendRange(c.in), c.stored);
        EXPECT_EQ(e.setMonoBendRange(c.in), c.stored);
    }

    block(0.0, 0.25);
    engine.setMpeBendRange(48);  // unchanged
    // The blocks follow on without a gap and there are no notes, so any output here could come
    // from a needless setup.
    EXPECT_TRUE(block(0.25, 0.5).empty());
    engine.setMpeBendRange(24);
    auto resent = block(0.5, 0.75);
    ASSERT_EQ(resent.size(), setup().size());
    // Four zone messages and six for the manager come first, so index 10 begins the range of
    // channel 2.
    EXPECT_EQ(std::vector<Ev>(resent.begin() + 10, resent.begin() + 16), sensitivity(2, 24));
}

TEST(MpeConversion, BendValuesRoundHalvesToEvenAndClamp)
{
    struct Case { double semis; double range; int value; };
    // The value is 8192 + semis / range * 8192, rounded and then held in 0..16383. Full bend up
    // would give 16384, one more than 14 bits can carry, so it becomes 16383. Half a semitone in
    // 48 is 85.3 steps and gives 8277.
    const Case cases[] = {
        {48.0, 48.0, 16383}, {-48.0, 48.0, 0}, {0.5, 48.0, 8277}, {0.0, 48.0, 8192},
        {60.0, 48.0, 16383}, {-60.0, 48.0, 0},
        {2.0 * 0.5 / 8192.0, 2.0, 8192},  // 0.5 step goes down to even 0
        {2.0 * 1.5 / 8192.0, 2.0, 8194},  // 1.5 goes up to 2
        {2.0 * 2.5 / 8192.0, 2.0, 8194},  // 2.5 goes down to 2
        {-2.0 * 0.5 / 8192.0, 2.0, 8192},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaybackEngine::bendValue(c.semis, c.range), c.value) << c.semis << " / " << c.range;

    // The fraction is dropped here: 0.5 * 127 = 63.5 gives 63 and 0.999 * 127 = 126.9 gives 126.
    // Pressure in the sub-steps is rounded instead, so the two conversions are not
    // interchangeable.
    EXPECT_EQ(PlaybackEngine::sevenBit(0.5), 63);
    EXPECT_EQ(PlaybackEngine::sevenBit(1.0), 127);
    EXPECT_EQ(PlaybackEngine::sevenBit(1.7), 127);
    EXPECT_EQ(PlaybackEngine::sevenBit(-0.2), 0);
    EXPECT_EQ(PlaybackEngine::sevenBit(0.999), 126);
}

TEST_F(MpeEngine, NoteBendCarriesMicroPitch)
{
    // An empty block first takes the setup out of the way, which leaves the note's own bend as the
    // first event of the next one.
    block(0.0, 1.0);
    auto n = makeNote(3, 62, 1.0 + 100.0 / 1024.0, 1.0);
    n.mp = 0.5;
    notes = {n};
    auto evs = block(1.0, 2.0);
    ASSERT_FALSE(evs.empty());
    EXPECT_EQ(evs.front(), bend(99, 2, 8277));
}

TEST_F(MpeEngine, ExpressionArrivesOneSampleBeforeTheNoteOn)
{
    struct Case { int offset; int expr; int noteOn; };
    // Expression goes one sample ahead so that the synth has it when the note sounds. A note at
    // offset 0 has no such sample inside the block, so its note-on is put back to sample 1
    // instead.
    for (auto c : {Case{100, 99, 100}, Case{0, 0, 1}, Case{1, 0, 1}, Case{1023, 1022, 1023}})
    {
        PlaybackEngine e;
        NoteList list{makeNote(5, 64, 1.0 + c.offset / 1024.0, 4.0, 90)};
        juce::MidiBuffer first, second;
        // The note is already in the list here but does not start, even at offset 0: a block's end
        // beat belongs to the next block.
        e.renderNotesForBlock(first, list, 0.0, 1.0, 1024, true);
        e.renderNotesForBlock(second, list, 1.0, 2.0, 1024, true);
        const std::vector<Ev> expected{bend(c.expr, 2, 8192), pressure(c.expr, 2, 127), cc(c.expr, 2, 74, 63),
                                       cc(c.expr, 2, 10, 63), on(c.noteOn, 2, 64, 90)};
        EXPECT_EQ(events(second), expected) << "offset " << c.offset;
    }
}

TEST_F(MpeEngine, NotesEndAtTheFirstBlockStartingAtOrAfterTheirEnd)
{
    auto n = makeNote(1, 60, 0.0, 0.3);
    n.relVel = 77;
    notes = {n};
    block(0.0, 0.25);
    // The end at 0.3 lies inside this block, yet nothing is sent until the block that starts at
    // 0.5. The note-off then carries the note's release velocity.
    EXPECT_TRUE(block(0.25, 0.5).empty());
    EXPECT_EQ(block(0.5, 0.75), std::vector<Ev>{off(0, 2, 60, 77)});
    EXPECT_EQ(engine.getActiveMemberCount(), 0);
}

TEST_F(MpeEngine, VanishedNoteEndsWithVelocityZero)
{
    notes = {makeNote(1, 60, 0.0, 4.0)};
    block(0.0, 0.25);
    notes.clear();
    // A note that has left the list can no longer supply a release velocity, so the slot is closed
    // with 0.
    EXPECT_EQ(block(0.25, 0.5), std::vector<Ev>{off(0, 2, 60, 0)});
}

// 14 notes sounding from the first block, starting at samples 0..13 in slot order.
NoteList fourteenNotes()
{
    NoteList list;
    for (int k = 0; k < 14; ++k)
        list.push_back(makeNote(k + 1, 60 + k, k / 1024.0, 10.0));
    return list;
}

TEST_F(MpeEngine, FifteenthNoteStealsTheEarliestAndSoundsBentFromItsFirstSample)
{
    // The staggered starts make slot 0 hold the earliest note, and filling all 14 slots brings the
    // cursor round to 0 again.
    notes = fourteenNotes();
    block(0.0, 1.0);
    ASSERT_EQ(engine.getActiveMemberCount(), 14);

    auto n = makeNote(15, 80, 1.0 + 100.0 / 1024.0, 1.0);
    n.mp = 0.3;  // a constant offset: bend 8243 for the whole note
    notes.push_back(n);
    const auto evs = block(1.0, 2.0);

    // The new expression goes out on sample 99 while the old note still sounds. On sample 100 the
    // channel is centred and the old note ended, which undoes that bend, so it is sent once more
    // before the note-on. Without the repeat the new note would start at 8192 rather than 8243
    // (0.3 / 48 * 8192 = 51.2).
    const std::vector<Ev> expected{bend(99, 2, 8243), pressure(99, 2, 127), cc(99, 2, 74, 63), cc(99, 2, 10, 63),
                                   bend(100, 2, 8192), off(100, 2, 60, 0), bend(100, 2, 8243), on(100, 2, 80, 100)};
    EXPECT_EQ(onChannel(evs, 2), expected);
    EXPECT_EQ(bendAtNoteOn(evs, 2, 80), 8243);
    EXPECT_EQ(engine.getMemberSlots()[0].noteId, 15);
    // The cursor moves on past a stolen slot just as it does past a free one.
    EXPECT_EQ(engine.getSlotCursor(), 1);
    EXPECT_EQ(engine.getActiveMemberCount(), 14);

    // The sub-steps have nothing to resend, and the bend stays.
    const auto later = block(2.0, 3.0);
    EXPECT_TRUE(onChannel(later, 2).empty());
}

TEST_F(MpeEngine, StolenChannelWithFlatPitchCurveSoundsBent)
{
    notes = fourteenNotes();
    block(0.0, 1.0);
    auto n = makeNote(15, 80, 1.0 + 300.0 / 1024.0, 1.0);
    n.PP = {PitchPoint{0.0, 2.0}, PitchPoint{1.0, 2.0}};
    notes.push_back(n);
    const auto evs = block(1.0, 2.0);
    // This is the bend in force at the note-on; a channel left centred by the steal would give
    // 8192.
    EXPECT_EQ(bendAtNoteOn(evs, 2, 80), 8533);  // 2 / 48 * 8192 = 341.3
}

TEST_F(MpeEngine, StealAtTheBlockStartPutsTheNewBendAfterTheCentre)
{
    notes = fourteenNotes();
    block(0.0, 1.0);
    auto n = makeNote(15, 80, 1.0, 1.0);
    n.mp = 0.3;
    notes.push_back(n);
    const auto evs = block(1.0, 2.0);
    // Everything before the note-on shares sample 0, so only the order in the buffer counts. The
    // centre and the old note-off must precede the new bend, or the centre would cancel it.
    const std::vector<Ev> expected{bend(0, 2, 8192), off(0, 2, 60, 0), bend(0, 2, 8243), pressure(0, 2, 127),
                                   cc(0, 2, 74, 63), cc(0, 2, 10, 63), on(1, 2, 80, 100)};
    EXPECT_EQ(onChannel(evs, 2), expected);
}

TEST_F(MpeEngine, MoreNotesThanChannelsAtAResyncLeaveNoHangingNote)
{
    for (int k = 0; k < 16; ++k)
        notes.push_back(makeNote(k + 1, 40 + k, 0.0, 10.0));
    // All 16 notes are already under way at 0.5, so they are joined at once and compete for 14
    // slots.
    const auto evs = block(0.5, 0.75);

    std::vector<std::pair<int, int>> expected;
    for (int k = 0; k < PlaybackEngine::kNumMemberSlots; ++k)
    {
        const auto& s = engine.getMemberSlots()[static_cast<size_t>(k)];
        ASSERT_TRUE(s.active);
        expected.emplace_back(k + 2, s.noteNumber);
    }
    std::sort(expected.begin(), expected.end());
    // Playing the events through must leave exactly the notes that the slots hold. A pitch whose
    // slot was taken over without a note-off would show up as an extra pair.
    EXPECT_EQ(soundingAfter(evs), expected);
    // Equal starts: both extra notes steal slot 0, the lowest.
    EXPECT_EQ(engine.getMemberSlots()[0].noteId, 16);
    EXPECT_EQ(engine.getMemberSlots()[1].noteId, 2);
}

TEST_F(MpeEngine, StealingTakesTheSmallestStartThenTheLowestSlot)
{
    // Every note starts together; then two later notes steal slots 0 and 1 in that order.
    for (int k = 0; k < 14; ++k)
        notes.push_back(makeNote(k + 1, 40 + k, 0.0, 10.0));
    block(0.0, 1.0);
    // Once note 20 is in slot 0 its start is 1.25, no longer among the smallest, so note 21 goes
    // to slot 1.
    notes.push_back(makeNote(20, 90, 1.25, 1.0));
    notes.push_back(makeNote(21, 91, 1.5, 1.0));
    const auto evs = block(1.0, 2.0);
    EXPECT_EQ(engine.getMemberSlots()[0].noteId, 20);
    EXPECT_EQ(engine.getMemberSlots()[1].noteId, 21);
    EXPECT_EQ(engine.getSlotCursor(), 2);
    // Four expression messages and the centring bend come first on the channel, which puts the
    // stolen note's release at index 5. Beat 1.25 is sample 256 of 1024 and beat 1.5 is sample
    // 512.
    EXPECT_EQ(onChannel(evs, 2)[5], off(256, 2, 40, 0));
    EXPECT_EQ(onChannel(evs, 3)[5], off(512, 3, 41, 0));
}

TEST_F(MpeEngine, FreeSlotsAreTakenRoundRobinFromTheCursor)
{
    notes = {makeNote(1, 60, 0.0, 0.2), makeNote(2, 61, 0.5, 0.2), makeNote(3, 62, 1.0, 0.2)};
    block(0.0, 0.25);
    // This block releases note 1, whose end was 0.2, so slot 0 is free again when note 2 starts.
    // The block at 0.75 does the same for note 2.
    block(0.25, 0.5);
    block(0.5, 0.75);
    block(0.75, 1.0);
    block(1.0, 1.25);
    // Each note found the previous slot free but the cursor moved on.
    EXPECT_EQ(engine.getMemberSlots()[2].noteId, 3);
    EXPECT_EQ(engine.getSlotCursor(), 3);
}

TEST_F(MpeEngine, JumpsResynchroniseAndSteadyBlocksDoNot)
{
    struct Case { double previous; double next; bool resync; };
    // The previous block is 0.25 beat long, so the expected next position is previous + 0.25. The
    // allowance is not symmetric: about 0.1 beat forward, but half a block, here 0.125, backward.
    const Case cases[] = {
        {7.75, 0.0, true},     // loop wrap
        {0.5, 1.0, true},      // forward jump of 0.25 beat
        {0.5, 0.75, false},    // exactly one block on
        {0.5, 0.8, false},     // 0.05 ahead: within 0.1
        {0.5, 0.7, false},     // 0.05 back
        {0.5, 0.6, true},      // 0.15 back: more than half a block
    };
    for (const auto& c : cases)
    {
        PlaybackEngine e;
        NoteList list{makeNote(1, 60, 0.0, 100.0)};
        juce::MidiBuffer a, b;
        e.renderNotesForBlock(a, list, c.previous, c.previous + 0.25, 512, true);
        e.renderNotesForBlock(b, list, c.next, c.next + 0.25, 512, true);
        const auto evs = events(b);
        // A resynchronisation shows as a release with velocity 0 at the head of the block. The
        // restarted note then comes on channel 3, because the cursor had moved past slot 0.
        const bool cut = !evs.empty() && evs.front() == off(0, 2, 60, 0);
        EXPECT_EQ(cut, c.resync) << c.previous << " -> " << c.next;
        if (c.resync)
        {
            EXPECT_EQ(evs.back(), on(1, 3, 60, 100));
        }
    }
}

TEST_F(MpeEngine, RequestedResyncIsTakenByTheNextPlayingBlock)
{
    notes = {makeNote(1, 60, 0.0, 100.0)};
    block(0.0, 0.25);
    engine.requestResync();
    // A stopped block must not use up the request, or the next run would start without it.
    EXPECT_FALSE(block(0.25, 0.25, 512, false).empty());  // stopped: releases, keeps the request
    EXPECT_TRUE(engine.resyncRequested.load());
    block(0.25, 0.5);
    EXPECT_FALSE(engine.resyncRequested.load());

    engine.requestResync();
    const auto evs = block(0.5, 0.75);  // a steady block, resynchronised on request
    // The note is on channel 3 by now: ending a run with a stopped block leaves the cursor where
    // it was, unlike stop(), which puts it back to 0.
    EXPECT_EQ(evs.front(), off(0, 3, 60, 0));
    EXPECT_EQ(evs.back(), on(1, 4, 60, 100));
}

TEST_F(MpeEngine, TieOnResyncKeepsASamePitchNoteAcrossTheLoop)
{
    notes = {makeNote(1, 60, 7.0, 1.0), makeNote(2, 60, 0.0, 1.0), makeNote(3, 64, 7.5, 0.5)};
    engine.tieOnResync = true;
    // Note 1 is joined in slot 0 and note 3 in slot 1, so they sound on channels 2 and 3 before
    // the loop wraps.
    block(7.5, 7.75);
    block(7.75, 8.0);
    const auto evs = block(0.0, 0.25);
    // The channel of note 1 now carries note 2: no note-off, no note-on for it.
    EXPECT_EQ(engine.getMemberSlots()[0].noteId, 2);
    EXPECT_TRUE(onChannel(evs, 2).empty());
    // Note 3 has no partner and is cut.
    EXPECT_EQ(onChannel(evs, 3), std::vector<Ev>{off(0, 3, 64, 0)});
}

TEST_F(MpeEngine, WithoutTieEveryNoteIsCutAndRestarted)
{
    notes = {makeNote(1, 60, 7.0, 1.0), makeNote(2, 60, 0.0, 1.0)};
    block(7.75, 8.0);
    const auto evs = block(0.0, 0.25);
    const std::vector<Ev> expected{off(0, 2, 60, 0)};
    // The restarted note uses the next slot, so channel 2 gets nothing after its note-off.
    EXPECT_EQ(onChannel(evs, 2), expected);
    EXPECT_EQ(onChannel(evs, 3).back(), on(1, 3, 60, 100));
}

TEST_F(MpeEngine, HeldEditedNoteSoundsUntilItsNewEnd)
{
    for (bool hold : {true, false})
    {
        PlaybackEngine e;
        e.holdEditedNotes = hold;
        NoteList list{makeNote(1, 60, 0.0, 1.0)};
        auto run = [&](double x) {
            juce::MidiBuffer m;
            e.renderNotesForBlock(m, list, x, x + 0.25, 256, true);
            return events(m);
        };
        run(0.0);
        // The note now runs from 0.5 to 1.5, which leaves the playhead at 0.25 in front of a note
        // that is already sounding.
        list[0].start = 0.5;  // dragged later while sounding
        const auto moved = run(0.25);
        if (hold)
        {
            EXPECT_TRUE(moved.empty());
            EXPECT_TRUE(run(0.5).empty());  // its new start: already sounding
            for (double x = 0.75; x < 1.5; x += 0.25)
                EXPECT_TRUE(run(x).empty()) << x;
            // The end follows the edit, from 1.0 to 1.5, and the release velocity is the note's
            // own rather than the 0 of a cut.
            EXPECT_EQ(run(1.5), std::vector<Ev>{off(0, 2, 60, 64)});
        }
        else
        {
            // Without holding, the note ends as soon as its start lies ahead, and it starts afresh
            // on the next channel when the playhead gets there.
            EXPECT_EQ(moved, std::vector<Ev>{off(0, 2, 60, 64)});
            EXPECT_EQ(run(0.5).back(), on(1, 3, 60, 100));
        }
    }
}

TEST_F(MpeEngine, StopReleasesAndTheNextRunResendsTheRangesOnly)
{
    notes = {makeNote(1, 60, 0.0, 100.0)};
    block(0.0, 0.25);
    juce::MidiBuffer stopped;
    engine.stop(stopped);
    EXPECT_EQ(events(stopped), std::vector<Ev>{off(0, 2, 60, 0)});
    EXPECT_EQ(engine.getActiveMemberCount(), 0);
    EXPECT_EQ(engine.getSlotCursor(), 0);
    // After stop() there is no earlier block to continue from, so the next position, here 4.0,
    // counts as a new run and not as a jump.
    EXPECT_EQ(engine.getLastBlockEnd(), -1.0);

    auto evs = block(4.0, 4.25);
    // Compared with a first run, the zone declaration and the manager's centring bend are left
    // out; the receiver got them earlier. The note is back on channel 2 because the cursor was
    // reset.
    std::vector<Ev> expected = sensitivity(1, 0);
    for (int ch = 2; ch <= 15; ++ch)
        append(expected, sensitivity(ch, 48));
    append(expected, {bend(0, 2, 8192), pressure(0, 2, 127), cc(0, 2, 74, 63), cc(0, 2, 10, 63), on(1, 2, 60, 100)});
    EXPECT_EQ(evs, expected);
}

TEST_F(MpeEngine, FirstStoppedBlockReleasesEverythingOnce)
{
    notes = {makeNote(1, 60, 0.0, 100.0), makeNote(2, 62, 0.0, 100.0)};
    block(0.0, 0.25);
    EXPECT_EQ(block(0.25, 0.5, 512, false), (std::vector<Ev>{off(0, 2, 60, 0), off(0, 3, 62, 0)}));
    // The slots are already empty, so a host that keeps calling while stopped does not get the
    // releases again.
    EXPECT_TRUE(block(0.25, 0.5, 512, false).empty());
    EXPECT_FALSE(engine.isPlayingRun());
}

TEST_F(MpeEngine, OutputModeChangeReleasesBothPaths)
{
    notes = {makeNote(1, 60, 0.0, 100.0)};
    block(0.0, 0.25);
    engine.setOutputMode(1);
    // The change is taken even by a stopped block. The mono path sends its all-notes-off on
    // channel 1 first, then the MPE slot is released, so neither mode leaves a note behind.
    EXPECT_EQ(block(0.25, 0.5, 512, false), (std::vector<Ev>{cc(0, 1, 123, 0), off(0, 2, 60, 0)}));
    // The new mode needs other setup messages, so they count as not yet sent.
    EXPECT_FALSE(engine.isSetupSent());
}

TEST_F(MpeEngine, SubStepsFollowThePitchCurveEvery32Samples)
{
    block(0.0, 1.0, 512);
    auto n = makeNote(1, 60, 1.0, 1.0);
    // The curve climbs 48 semitones over one beat of 512 samples, so each step bends by a
    // different amount: at sample 32 it stands at 3 semitones, which is 8192 + 512 = 8704.
    n.PP = {PitchPoint{0.0, 0.0}, PitchPoint{1.0, 48.0}};  // one bend step per 1/8192 of the note
    n.prEd = true;
    n.PressP = {CCPoint{0.0, 0.0}, CCPoint{1.0, 1.0}};
    notes = {n};
    const auto evs = onChannel(block(1.0, 2.0, 512), 2);
    // Note-on at 1; steps at 32, 64, ... 480 (16 steps of 32 samples).
    std::vector<int> bendSamples, pressureValues;
    for (const auto& e : evs)
    {
        // Samples 0 and 1 hold the start expression and the note-on, so the filter leaves just the
        // sub-steps, and 15 of them follow the one at sample 0.
        if (e.isBend() && e.sample > 1)
        {
            bendSamples.push_back(e.sample);
            EXPECT_EQ(e.bendValue(), PlaybackEngine::bendValue(48.0 * e.sample / 512.0, 48.0));
        }
        if (e.kind() == 0xd0 && e.sample > 1)
            pressureValues.push_back(e.bytes[1]);
    }
    ASSERT_EQ(bendSamples.size(), 15u);
    EXPECT_EQ(bendSamples.front(), 32);
    EXPECT_EQ(bendSamples.back(), 480);
    EXPECT_EQ(pressureValues.front(), 8);  // round(32/512 * 127) = round(7.94)
}

TEST_F(MpeEngine, ModulationShiftsClampsAndOverrides)
{
    block(0.0, 1.0, 512);
    notes = {makeNote(1, 60, 1.0, 4.0)};
    // The offsets act from the sub-steps on: the start expression stays at 8192 and 127, and the
    // step at 32 brings 1 / 48 * 8192 = 170.7, hence 8363.
    engine.globalModulation.pitchOffset = 1.0f;
    engine.globalModulation.pressureOffset = -27.5f;  // 127 - 27.5 = 99.5, rounds to 100
    engine.ccRoutes[0] = CcRoute{true, 20, 70, false, 50};
    // The first field is the switch: this route is filled in and counted, but no controller 21 may
    // appear.
    engine.ccRoutes[1] = CcRoute{false, 21, 70, true, 0};
    engine.ccRoutes[2] = CcRoute{true, 22, 33, true, 0};
    engine.ccRouteCount = 3;
    const auto evs = onChannel(block(1.0, 2.0, 64), 2);
    // Note-on at 1; one step at 32 (steps of 32 for 64 samples).
    const std::vector<Ev> expected{bend(0, 2, 8192), pressure(0, 2, 127), cc(0, 2, 74, 63), cc(0, 2, 10, 63),
                                   on(1, 2, 60, 100), bend(32, 2, 8363), pressure(32, 2, 100),
                                   cc(32, 2, 20, 84), cc(32, 2, 22, 33)};
    EXPECT_EQ(evs, expected);

    engine.globalModulation.pitchOffset = 60.0f;  // beyond the range: pinned to it
    engine.globalModulation.pressureOverride = true;
    engine.globalModulation.pressureValue = 10.0f;
    // The route records stay in the array; the count alone keeps them from being sent.
    engine.ccRouteCount = 0;
    const auto next = onChannel(block(2.0, 3.0, 64), 2);
    // The pressure offset still applies on top of the override. Both values reach their limit at
    // sample 0, and the step at 32 sends nothing because unchanged values are not repeated.
    EXPECT_EQ(next, (std::vector<Ev>{bend(0, 2, 16383), pressure(0, 2, 0)}));  // 10 - 27.5 clamps to 0
}

TEST_F(MpeEngine, VelocityFollowsTheTriggerSlotRecord)
{
    struct Case { bool slotEnabled; bool override; float value; float offset; int velocity; };
    // Velocity is the override value, or the note's own 100, plus the offset; the fraction is
    // dropped and the result held in 1..127. So 100 + 10.7 gives 110 and 100 - 150 gives 1. The
    // floor is 1 because a note-on with velocity 0 means a note-off in MIDI.
    const Case cases[] = {
        {false, false, 0.0f, 0.0f, 100}, {true, false, 0.0f, 10.7f, 110}, {true, true, 200.0f, 0.0f, 127},
        {true, false, 0.0f, -150.0f, 1},  {false, true, 5.9f, 0.0f, 5},
    };
    for (const auto& c : cases)
    {
        PlaybackEngine e;
        // The trigger slot sits in the id above bit 19, so this note belongs to slot 3.
        const int id = (3 << 20) | 5;
        NoteList list{makeNote(id, 60, 0.0, 1.0)};
        e.slotModulationEnabled = c.slotEnabled;
        auto& rec = c.slotEnabled ? e.slotModulation[3] : e.globalModulation;
        rec.velocityOverride = c.override;
        rec.velocityValue = c.value;
        rec.velocityOffset = c.offset;
        // With slot modulation off, the slot's record is filled with an override of 50 that must
        // not show, which proves that the global record is the one read.
        if (!c.slotEnabled)
            e.slotModulation[3].velocityOverride = true, e.slotModulation[3].velocityValue = 50.0f;
        juce::MidiBuffer m;
        e.renderNotesForBlock(m, list, 0.0, 0.25, 256, true);
        EXPECT_EQ(events(m).back(), on(1, 2, 60, c.velocity));
    }
}

TEST_F(MpeEngine, TriggerSlotOfNegativeIdsIsSeven)
{
    // In two's complement both negative ids have all bits from 20 upward set, so their three slot
    // bits read 7. For other ids the low 20 bits play no part, as 1234 and 99 show.
    EXPECT_EQ(PlaybackEngine::triggerSlotOf(-1), 7);
    EXPECT_EQ(PlaybackEngine::triggerSlotOf(-1048576), 7);
    EXPECT_EQ(PlaybackEngine::triggerSlotOf((5 << 20) | 1234), 5);
    EXPECT_EQ(PlaybackEngine::triggerSlotOf(99), 0);
}

TEST_F(MpeEngine, ReleaseTriggerSlotNotesEndsOnlyThatSlotsNotes)
{
    notes = {makeNote((2 << 20) | 1, 60, 0.0, 9.0), makeNote((5 << 20) | 1, 62, 0.0, 9.0),
             makeNote((2 << 20) | 2, 64, 0.0, 9.0)};
    block(0.0, 0.25);
    juce::MidiBuffer m;
    // The note-offs go straight into the given buffer at sample 17, with no block rendered. The
    // notes of slot 2 sit on channels 2 and 4; the one between them must stay.
    engine.releaseTriggerSlotNotes(m, 17, 2);
    EXPECT_EQ(events(m), (std::vector<Ev>{off(17, 2, 60, 0), off(17, 4, 64, 0)}));
    EXPECT_EQ(engine.getActiveMemberCount(), 1);
    EXPECT_TRUE(engine.getMemberSlots()[1].active);
}

TEST_F(MpeEngine, GhostedAndNonSoloNotesDoNotStart)
{
    auto ghost = makeNote(1, 60, 0.0, 1.0);
    ghost.ghosted = true;
    auto solo = makeNote(2, 62, 0.0, 1.0);
    solo.solo = true;
    notes = {ghost, solo, makeNote(3, 64, 0.0, 1.0)};
    // The count switches soloing on: with it at 1, a note without the solo flag is passed over
    // even if it is not ghosted.
    engine.soloCount = 1;
    const auto evs = block(0.0, 0.25);
    int noteOns = 0;
    for (const auto& e : evs)
        if (e.isNoteOn())
        {
            ++noteOns;
            EXPECT_EQ(e.bytes[1], 62);
        }
    EXPECT_EQ(noteOns, 1);
}

TEST_F(MpeEngine, ZeroLengthBlockSendsNoSubSteps)
{
    notes = {makeNote(1, 60, 0.0, 1.0)};
    const auto evs = block(0.0, 0.00005, 1);
    // With a single sample there is no room for the expression to go first in time, so it shares
    // sample 0 with the note-on and precedes it only in buffer order.
    EXPECT_EQ(evs.back(), on(0, 2, 60, 100));  // note-on clamped into the one-sample block
    EXPECT_EQ(engine.getMemberSlots()[0].noteOnSample, 0);  // marks stay without steps
}

TEST_F(MpeEngine, ResetClearsSlotsSilently)
{
    notes = {makeNote(1, 60, 0.0, 100.0)};
    block(0.0, 0.25);
    // No buffer is passed, so no note-off can be sent. Where notes may still be sounding at the
    // receiver, stop() is the call that releases them.
    engine.reset();
    EXPECT_EQ(engine.getActiveMemberCount(), 0);
    EXPECT_FALSE(engine.getMemberSlots()[0].active);
    EXPECT_EQ(engine.getSlotCursor(), 0);
}

}  // namespace
}  // namespace tq::test

namespace tq::test
{
namespace
{

// A host's position for a block may run a hair past where the block before ended (rounded to
// its own time format): a note that starts in between still starts, in both output modes.
TEST(EngineBlockBoundary, ANoteBetweenOneBlocksEndAndTheHostsNextPositionStarts)
{
    for (const int mode : {0, 1})
    {
        SCOPED_TRACE(mode == 1 ? "pitch wheel" : "MPE");
        PlaybackEngine e;
        e.setOutputMode(mode);
        // The start lies 1e-10 beat after the first block's end and 1e-10 before the second
        // block's position, so neither block contains it by its own bounds. The second has to look
        // for starts from where the first one ended.
        const NoteList list = {makeNote(1, 60, 0.5 + 1.0e-10, 1.0)};
        juce::MidiBuffer midi;
        e.renderNotesForBlock(midi, list, 0.25, 0.5, 512, true);
        midi.clear();
        e.renderNotesForBlock(midi, list, 0.5 + 2.0e-10, 0.75, 512, true);
        int ons = 0;
        for (const auto m : midi)
            ons += m.getMessage().isNoteOn() && m.getMessage().getNoteNumber() == 60 ? 1 : 0;
        // Exactly one: the note must be neither lost in the gap nor started twice.
        EXPECT_EQ(ons, 1);
    }
}

}  // namespace
}  // namespace tq::test
