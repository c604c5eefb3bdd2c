// Trigger mode driven block by block: which keys launch which cues, where the cue's notes
// start and stop, sync phase, loop passes and their cap, the tie at the loop point, mono cue
// windows, the modulation routes and leaving trigger mode.

#include "processor/block/BlockDriver.h"

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using test::BlockDriver;
using test::plainNote;

// Holds for rigs at the driver's default rate. The rigs built with 8000 Hz have 4000 samples per
// beat and must not use it.
constexpr double kSpb = BlockDriver::kSamplesPerBeat;

// The cue covers the beats from beat up to endBeat. A negative endBeat means that no end is set,
// and the length then comes from the notes.
TriggerCue makeCue(int note, double beat, double endBeat)
{
    TriggerCue c;
    c.note = note;
    c.beat = beat;
    c.endBeat = endBeat;
    return c;
}

// A processor already in trigger mode, with helpers that each run one block of 512 samples. Time
// therefore moves on with every key event, and the sample positions expected in the tests count
// those blocks as well as the runFor calls.
struct TriggerRig : BlockDriver
{
    explicit TriggerRig(bool poly, int maxBlock = 512, double rate = BlockDriver::kRate) : BlockDriver(maxBlock, rate)
    {
        p.block.playbackMode.store(1);
        p.block.triggerPolyMode.store(poly ? 1 : 0);
    }
    // Host MIDI reaches the host only while an instrument plays it.
    void withInstrument() { p.setBuiltInKind(BuiltInInstrumentType::synth); }
    // The list is replaced first and then published for the blocks to use. Its order matters,
    // since the cue numbers reported by the processor are indices into it.
    void cues(std::vector<TriggerCue> list)
    {
        p.triggerCues = std::move(list);
        p.publishTriggerCues();
    }
    void routes(std::vector<TriggerModRoute> list)
    {
        p.triggerModRoutes = std::move(list);
        p.publishTriggerModRoutes();
    }
    // Runs the block that contains the key, so the launch has already happened on return. The
    // default channel is 2, which leaves channel 1 free for tests that look at it separately.
    void press(int note, int channel = 2, int velocity = 100, int at = 0)
    {
        block(512, [&](juce::MidiBuffer& m) {
            m.addEvent(juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity)), at);
        });
    }
    void release(int note, int channel = 2, int at = 0)
    {
        block(512, [&](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOff(channel, note), at); });
    }
    void send(const juce::MidiMessage& m, int at = 0)
    {
        block(512, [&](juce::MidiBuffer& b) { b.addEvent(m, at); });
    }
};

// ---- which key launches which cue -------------------------------------------------------------------

struct MatchCase
{
    const char* name;
    bool allOctaves;
    int key;
    // Expected index in the list built by the test: 0 is the disabled cue, 1 the cue on note 60
    // and 2 the cue for any key.
    int cue;
};

class TriggerCueMatching : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(TriggerCueMatching, KeyPicksTheCueAndIsConsumed)
{
    const auto& c = GetParam();
    TriggerRig rig(true);
    // Placed first and on the very note that one case presses, so a match that ignored the enabled
    // flag would report 0 instead of 2.
    auto disabled = makeCue(61, 0.0, 4.0);
    disabled.enabled = false;
    auto exact = makeCue(60, 4.0, 8.0);
    // With the flag set, keys a whole number of octaves from 60 match as well: 72 and 48 do, 61
    // does not and falls through to the cue for any key.
    exact.allOctaves = c.allOctaves;
    auto any = makeCue(0, 8.0, 12.0);
    any.anyKey = true;
    rig.cues({ disabled, exact, any });

    rig.press(c.key);
    EXPECT_EQ(rig.p.getCurrentCue(), c.cue);
    EXPECT_EQ(rig.p.getTriggerSlots()[0].cueIndex, c.cue);
    EXPECT_TRUE(rig.p.triggerActive.load());
    EXPECT_TRUE(rig.noteOns(c.key).empty()) << "a trigger key does not reach the host";
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerCueMatching,
                         ::testing::Values(MatchCase{ "ExactNote", false, 60, 1 },
                                           MatchCase{ "DisabledCueFallsToAnyKey", false, 61, 2 },
                                           MatchCase{ "OctaveWithoutAllOctavesIsAnyKey", false, 72, 2 },
                                           MatchCase{ "OctaveWithAllOctaves", true, 72, 1 },
                                           MatchCase{ "OctaveBelowWithAllOctaves", true, 48, 1 },
                                           MatchCase{ "OtherKeyWithAllOctaves", true, 61, 2 }),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty cue list leaves one trigger key, the one in triggerNote. It counts as cue 0 although
// the list has no entries, and it starts the own transport, which the last check sees recorded as
// started by a trigger.
TEST(TriggerCueMatchingSingleNote, WithoutCuesOnlyTheTriggerNoteLaunchesAndOtherKeysPass)
{
    TriggerRig rig(false);
    rig.withInstrument();
    rig.p.triggerNote.store(62);
    rig.press(61);
    EXPECT_FALSE(rig.p.triggerActive.load());
    EXPECT_EQ(rig.noteOns(61).size(), 1u) << "not a trigger key: it passes to the host";
    rig.release(61);

    rig.press(62);
    EXPECT_TRUE(rig.p.triggerActive.load());
    EXPECT_EQ(rig.p.getCurrentCue(), 0);
    EXPECT_TRUE(rig.noteOns(62).empty());
    EXPECT_TRUE(rig.p.ownTransportPlaying.load());
    EXPECT_EQ(rig.p.block.transportStartedByTrigger.load(), 1);
}

// ---- sync phase ------------------------------------------------------------------------------------------

struct SyncCase
{
    const char* name;
    // Chooses the grid: 0 is none, 1 two beats, 2 one bar, 3 two bars and 4 four bars, with four
    // beats to a bar.
    int sync;
    double hostBeat;
    // Expected distance in beats from the last grid line. Host beat 5.3 on a one-bar grid is 5.3 -
    // 4 = 1.3, and 21 on a four-bar grid is 21 - 16 = 5. A key slightly ahead of a line, such as
    // 7.95 before beat 8, counts as on it and gives 0.
    double phase;
};

class TriggerSyncPhase : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P(TriggerSyncPhase, PolySlotStartsThePhaseBeforeItsLaunch)
{
    const auto& c = GetParam();
    TriggerRig rig(true);
    auto cue = makeCue(48, 8.0, 16.0);
    cue.sync = c.sync;
    rig.cues({ cue });
    rig.host.playing = true;
    rig.host.ppq = c.hostBeat;
    rig.press(48);
    const auto& slot = rig.p.getTriggerSlots()[0];
    ASSERT_TRUE(slot.active);
    EXPECT_NEAR(slot.triggeredAt, 0.0, 1e-9);
    // The slot pretends to have begun earlier by the phase. With 1.3 its start lies at -1.3, so at
    // the launch it already reads 1.3 beats into the cue, at source beat 9.3.
    EXPECT_NEAR(slot.startedAt, -c.phase, 1e-9);
    EXPECT_DOUBLE_EQ(slot.sourceStart, 8.0);
    // The gate is the cue's own length, 16 - 8 beats, and the phase does not shorten it.
    EXPECT_DOUBLE_EQ(slot.gateLength, 8.0);
    EXPECT_NEAR(rig.p.publishedTriggerSlots[0].startBeat.load(), -c.phase, 1e-9);
}

TEST_P(TriggerSyncPhase, MonoTransportStartsThePhaseIntoTheCue)
{
    const auto& c = GetParam();
    TriggerRig rig(false);
    auto cue = makeCue(48, 8.0, 16.0);
    cue.sync = c.sync;
    rig.cues({ cue });
    rig.host.playing = true;
    rig.host.ppq = c.hostBeat;
    rig.press(48);
    // Mono mode has no slot offset to shift; the transport itself is placed inside the cue, for
    // example at 8 + 1.3 = 9.3.
    EXPECT_NEAR(rig.p.block.blockStartBeat, 8.0 + c.phase, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerSyncPhase,
                         ::testing::Values(SyncCase{ "OneBarInsideTheBar", 2, 5.3, 1.3 },
                                           SyncCase{ "OneBarJustBeforeTheBarLine", 2, 7.95, 0.0 },
                                           SyncCase{ "TwoBeats", 1, 5.3, 1.3 },
                                           SyncCase{ "TwoBeatsNearTheEdge", 1, 1.95, 0.0 },
                                           SyncCase{ "TwoBars", 3, 5.3, 5.3 },
                                           SyncCase{ "FourBars", 4, 21.0, 5.0 },
                                           SyncCase{ "NoSync", 0, 5.3, 0.0 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerSyncPhaseStopped, WithoutAPlayingTransportThereIsNoPhase)
{
    TriggerRig rig(true);
    auto cue = makeCue(48, 0.0, 4.0);
    // On a one-bar grid the beat reported below would give a phase of 1.3 if the stopped host were
    // taken into account.
    cue.sync = 2;
    rig.cues({ cue });
    rig.host.ppq = 5.3;  // reported, but the host is stopped
    rig.press(48);
    EXPECT_DOUBLE_EQ(rig.p.getTriggerSlots()[0].startedAt, 0.0);
}

// ---- poly slots ------------------------------------------------------------------------------------------

TEST(TriggerPoly, EachKeyPlaysItsCueAndReleasingOneSilencesOnlyItsSlot)
{
    // Follows two overlapping keys through 31 blocks. Both cue notes last a whole beat, longer
    // than their keys are held, so the note-offs seen here come from the key releases and not from
    // the notes' own ends.
    TriggerRig rig(true);
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 1.0), plainNote(67, 8.0, 1.0) });
    rig.cues({ makeCue(48, 0.0, 4.0), makeCue(50, 8.0, 12.0) });

    rig.press(48, 2);
    ASSERT_EQ(rig.noteOns(60).size(), 1u);
    EXPECT_LE(rig.noteOns(60)[0].at, 1);
    EXPECT_TRUE(rig.p.ownTransportPlaying.load()) << "the first key starts the own transport";
    rig.runFor(9 * 512, 512);

    // The key sits 100 samples into its block, yet the cue starts at the block's first sample: one
    // press and nine further blocks put that at 10 * 512.
    rig.press(50, 3, 90, 100);
    ASSERT_EQ(rig.noteOns(67).size(), 1u);
    EXPECT_NEAR(static_cast<double>(rig.noteOns(67)[0].at), 10 * 512, 1.0) << "the slot launches at the block's position";
    EXPECT_EQ(rig.p.getTriggerSlots()[1].capturedVelocity, 90);
    // Maps a held key to its slot so that its release finds the right one; 255 marks a key without
    // a slot.
    EXPECT_EQ(rig.p.getNoteToSlot()[50], 1);
    rig.runFor(9 * 512, 512);

    rig.release(48, 2, 200);
    const auto offs60 = rig.noteOffs(60);
    ASSERT_EQ(offs60.size(), 1u);
    // A release, unlike a launch, keeps its exact sample: twenty blocks have passed, and the key
    // goes up 200 samples into the next.
    EXPECT_EQ(offs60[0].at, 20 * 512 + 200) << "released at the key's sample";
    // The off has to go out on the channel of its note-on, or the receiver would leave the note
    // sounding.
    EXPECT_EQ(offs60[0].message.getChannel(), rig.noteOns(60)[0].message.getChannel());
    EXPECT_TRUE(rig.noteOffs(67).empty());
    EXPECT_FALSE(rig.p.getTriggerSlots()[0].active);
    EXPECT_FALSE(rig.p.publishedTriggerSlots[0].active.load());
    EXPECT_TRUE(rig.p.getTriggerSlots()[1].active);
    EXPECT_TRUE(rig.p.ownTransportPlaying.load());
    rig.runFor(9 * 512, 512);

    rig.release(50, 3, 10);
    ASSERT_EQ(rig.noteOffs(67).size(), 1u);
    EXPECT_EQ(rig.noteOffs(67)[0].at, 30 * 512 + 10);
    EXPECT_FALSE(rig.p.ownTransportPlaying.load()) << "the last key up stops the own transport";
    EXPECT_FALSE(rig.p.triggerActive.load());
    EXPECT_EQ(rig.p.getCurrentCue(), -1);
    EXPECT_EQ(rig.p.publishedTriggerKeyCount.load(), 0);
    EXPECT_EQ(rig.noteOns(60).size(), 1u);
    // Neither trigger key shows up at the host, neither as a note-on nor, for the first, as a
    // note-off.
    EXPECT_TRUE(rig.noteOns(48).empty() && rig.noteOns(50).empty() && rig.noteOffs(48).empty());
}

// A cue without an end lasts to its notes' end in whole bars: a chopped note counts with its own
// end, past where its gapped pieces stop sounding, and notes far after the cue do not count.
class TriggerAutoLength : public ::testing::TestWithParam<bool>
{
};

TEST_P(TriggerAutoLength, CueWithoutAnEndRunsToTheNotesEndInWholeBars)
{
    const bool poly = GetParam();
    TriggerRig rig(poly);
    auto chopped = plainNote(60, 0.0, 4.5);
    chopped.chop = true;
    chopped.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
    chopped.chopSettings.gap = 0.5;  // the last piece ends at 3.375
    // Three slices of 4.5 beats make pieces of 2.25 beats. The second starts at 2.25 and the gap
    // halves it, so sound stops at 3.375, which would round up to one bar. The note's own end at
    // 4.5 rounds up to 8. The note at beat 70 must not stretch the cue further.
    rig.p.mainSequence.setNotes({ chopped, plainNote(62, 1.0, 1.0), plainNote(64, 70.0, 8.0) });
    rig.cues({ makeCue(48, 0.0, -1.0) });

    rig.press(48, 2);
    // The same length is visible in a different place in each mode: as the loop length of the slot
    // in poly, and as the end of the cue window in mono, where the cue starts at 0.
    if (poly)
        EXPECT_DOUBLE_EQ(rig.p.publishedTriggerSlots[0].loopLength.load(), 8.0);
    else
        EXPECT_DOUBLE_EQ(rig.p.getCueWindow().end, 8.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, TriggerAutoLength, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Poly" : "Mono"; });

// One cue for any key lets nine keys ask for slots at once. The first eight fill them; the ninth
// is refused without taking over a running slot, and it stays out of the host's MIDI.
TEST(TriggerPoly, NinthKeyGetsNoSlotButIsConsumed)
{
    TriggerRig rig(true);
    auto any = makeCue(0, 0.0, 4.0);
    any.anyKey = true;
    rig.cues({ any });
    for (int k = 0; k < 9; ++k)
        rig.press(60 + k, 2 + k);
    for (const auto& s : rig.p.getTriggerSlots())
        EXPECT_TRUE(s.active);
    EXPECT_EQ(rig.p.getNoteToSlot()[68], 255);
    EXPECT_TRUE(rig.noteOns(68).empty());
}

struct LoopCase
{
    const char* name;
    bool loopWhileHeld;
    size_t noteOns;
};

class TriggerLoopPasses : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P(TriggerLoopPasses, HeldKeyRepeatsTheCueOnItsLoopLength)
{
    const auto& c = GetParam();
    TriggerRig rig(true);
    rig.p.triggerLoopWhileHeld.store(c.loopWhileHeld);
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 0.5) });
    rig.cues({ makeCue(48, 0.0, 2.0) });
    rig.press(48);
    // The press has used one block, so it is subtracted. Stopping at 7.9 beats keeps the pass at
    // beat 8 out: passes of two beats start at 0, 2, 4 and 6, which makes four note-ons.
    rig.runFor(static_cast<std::int64_t>(7.9 * kSpb) - 512, 512);
    const auto ons = rig.noteOns(60);
    ASSERT_EQ(ons.size(), c.noteOns);
    for (size_t i = 0; i < ons.size(); ++i)
        EXPECT_NEAR(static_cast<double>(ons[i].at), i * 2.0 * kSpb, 1.0) << "pass " << i;
    // Even the last pass, begun at beat 6, has ended its half-beat note by 6.5, so the numbers of
    // ons and offs must agree.
    EXPECT_EQ(rig.noteOffs(60).size(), c.noteOns) << "each pass ends its note";
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerLoopPasses,
                         ::testing::Values(LoopCase{ "LoopWhileHeld", true, 4 }, LoopCase{ "OneShot", false, 1 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerLoopPassCap, OneBeatLoopInAnEightBeatBlockEmitsPassZeroAndFiveRepeats)
{
    // 8000 Hz at 120 bpm: 4000 samples per beat, so one block spans eight beats.
    TriggerRig rig(true, 32000, 8000.0);
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 0.5) });
    rig.cues({ makeCue(48, 0.0, 1.0) });
    rig.block(32000, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(2, 48, 0.8f), 0); });
    const auto& merged = rig.p.getTriggerMergedNotes();
    // Eight passes would fit, but a block takes only the first and five repeats, so notes at beats
    // 0 to 5 are merged and beats 6 and 7 get none.
    ASSERT_EQ(merged.size(), 6u);
    for (size_t k = 0; k < merged.size(); ++k)
    {
        EXPECT_DOUBLE_EQ(merged[k].start, static_cast<double>(k));
        EXPECT_EQ(triggerSlotOfNoteId(merged[k].id), 0);
        // Repeats of one note need different ids, so the pass is stored from bit 23 up. The cast
        // to unsigned keeps the shift from copying a sign bit down.
        EXPECT_EQ(static_cast<std::uint32_t>(merged[k].id) >> 23, k) << "the pass number above the slot bits";
    }
}

struct TieCase
{
    const char* name;
    bool tie;
    size_t noteOns;
};

class TriggerTieAtLoop : public ::testing::TestWithParam<TieCase>
{
};

TEST_P(TriggerTieAtLoop, NoteAcrossTheLoopPointIsHeldInsteadOfRestarted)
{
    const auto& c = GetParam();
    TriggerRig rig(true);
    rig.p.triggerTieAtLoop.store(c.tie);
    // The note is exactly as long as the cue, so its end and its next start fall on the same loop
    // point.
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 2.0) });
    rig.cues({ makeCue(48, 0.0, 2.0) });
    rig.press(48);
    rig.runFor(static_cast<std::int64_t>(5.9 * kSpb), 512);
    EXPECT_EQ(rig.noteOns(60).size(), c.noteOns);
    // In both cases the latest note is still sounding when the run ends. Tied gives one on and no
    // off; restarted gives ons at beats 0, 2 and 4 and offs at 2 and 4.
    EXPECT_EQ(rig.noteOffs(60).size(), c.noteOns - 1);
    EXPECT_FALSE(rig.p.engine.tieOnResync.load()) << "the engine's tie is for mono mode";
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerTieAtLoop,
                         ::testing::Values(TieCase{ "Tied", true, 1 }, TieCase{ "Restarted", false, 3 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerPoly, BackwardWrapOfAnUntriggeredTransportShiftsTheSlots)
{
    TriggerRig rig(true);
    rig.p.setLoopRegion(true, 0.0, 4.0);
    rig.cues({ makeCue(48, 0.0, 4.0) });
    rig.p.ownTransportPosition.store(3.0);
    // The transport runs before the key arrives, so the trigger does not own it and the
    // transport's own loop region of four beats stays in force.
    rig.p.ownTransportPlaying.store(true);
    rig.press(48);
    EXPECT_DOUBLE_EQ(rig.p.getTriggerSlots()[0].startedAt, 3.0);
    EXPECT_EQ(rig.p.block.transportStartedByTrigger.load(), 0);
    rig.runFor(static_cast<std::int64_t>(1.2 * kSpb), 512);
    EXPECT_LT(rig.p.block.blockStartBeat, 1.0) << "the loop wrapped";
    // The jump from beat 4 back to 0 is taken off the slot's times as well: 3 - 4 = -1. The time
    // since the launch, position minus start, thus runs on through the wrap, and the cue does not
    // restart or go negative.
    EXPECT_DOUBLE_EQ(rig.p.getTriggerSlots()[0].startedAt, -1.0);
    EXPECT_DOUBLE_EQ(rig.p.getTriggerSlots()[0].triggeredAt, -1.0);
    EXPECT_DOUBLE_EQ(rig.p.publishedTriggerSlots[0].startBeat.load(), -1.0);
}

TEST(TriggerPoly, LaneAutomationFollowsThePositionInsideTheNewestCue)
{
    TriggerRig rig(true);
    CCAutomationLane lane;
    lane.cc = 20;
    lane.ch = 1;
    CCPoint a, b;
    a.t = 0.0;
    a.v = 0.0;
    b.t = 16.0;
    b.v = 1.0;
    // A straight ramp from 0 to 1 over 16 beats makes the controller value reveal the beat being
    // read: beat 8 gives 0.5 and beat 9 gives 9/16.
    lane.points = { a, b };
    rig.p.mainSequence.setCCLanes({ lane });
    rig.cues({ makeCue(48, 8.0, 12.0) });

    // Returns the newest value of controller 20, or -1 when none has arrived, which no expected
    // value comes near.
    const auto lastCc20 = [&] {
        int value = -1;
        for (const auto& e : rig.received)
            if (e.message.isControllerOfType(20))
                value = e.message.getControllerValue();
        return value;
    };
    rig.press(48);
    EXPECT_NEAR(lastCc20(), 0.5 * 127.0, 1.0) << "the cue starts at beat 8 of the lane";
    // Five beats into a four-beat cue the position has wrapped once, so the lane is read at 8 + 1
    // = 9. Without the wrap it would be read at 13.
    rig.runFor(static_cast<std::int64_t>(5.0 * kSpb) - 512, 512);
    EXPECT_NEAR(lastCc20(), 9.0 / 16.0 * 127.0, 1.5) << "five beats in, a four-beat cue is one beat into its second pass";
}

TEST(TriggerPlaylistClips, ClipNotesPlayTheirCuesLikeKeysAndAJoinedClipCarriesItsPhase)
{
    TriggerRig rig(true);
    rig.p.playlistSequence.setNotes({ plainNote(60, 8.0, 4.0) });  // the playlist plays its own notes
    rig.cues({ makeCue(48, 8.0, 12.0) });
    // These notes act as keys. The one on 48 from beat 1 to 2 launches the cue at beat 8, so the
    // note stored there is heard from host beat 1 until the clip's note lets it go at beat 2.
    rig.p.secondPlaylistSequence.setNotes({ plainNote(48, 1.0, 1.0) });
    rig.p.playlistActive.store(true);
    rig.p.playlistClipsInUse.store(true);
    rig.host.playing = true;

    rig.runFor(static_cast<std::int64_t>(2.5 * kSpb), 512);
    const auto ons = rig.noteOns(60);
    ASSERT_EQ(ons.size(), 1u) << "the clip's note launched the cue";
    EXPECT_NEAR(static_cast<double>(ons[0].at), kSpb, 512.0);
    ASSERT_EQ(rig.noteOffs(60).size(), 1u) << "the clip's note end released it";
    EXPECT_NEAR(static_cast<double>(rig.noteOffs(60)[0].at), 2.0 * kSpb, 512.0);
    EXPECT_TRUE(rig.noteOns(48).empty());

    TriggerRig joined(true);
    joined.cues({ makeCue(48, 8.0, 12.0) });
    joined.p.secondPlaylistSequence.setNotes({ plainNote(48, 1.0, 2.0) });
    joined.p.playlistActive.store(true);
    joined.p.playlistClipsInUse.store(true);
    joined.host.playing = true;
    // The host starts inside the clip's note, which runs from beat 1 to 3, so the cue must join
    // 1.5 - 1 = 0.5 beats in rather than from its beginning.
    joined.host.ppq = 1.5;
    joined.block(512);
    const auto& slot = joined.p.getTriggerSlots()[0];
    ASSERT_TRUE(slot.active);
    EXPECT_NEAR(slot.triggeredAt - slot.startedAt, 0.5, 1e-9) << "joined half a beat into the clip's note";

    joined.p.block.playbackMode.store(0);
    // The mode is a flag that the blocks read, so one more block has to run before the clip voices
    // are dropped.
    joined.block(512);
    EXPECT_FALSE(joined.p.getPlaylistClipPlayer().hasActiveEntries()) << "leaving trigger mode forgets the clip voices";
}

TEST(TriggerTrace, LoopWindowsAndRestBlocksAreTraced)
{
    // The capture has to exist before the blocks run. The lines below are compared literally, so
    // rewording a trace message breaks this test.
    test::TraceCapture trace;
    ASSERT_TRUE(trace.running());
    TriggerRig rig(true, 32000, 8000.0);
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 0.5), plainNote(62, 28.0, 0.5) });
    rig.cues({ makeCue(48, 0.0, 1.0), makeCue(50, 16.0, 32.0) });
    rig.block(32000, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(2, 48, 0.8f), 0); });
    // Moves from the first cue to the second within one block. The new cue starts at 16 and its
    // first note is at 28, twelve beats in, while a block covers only eight, so nothing is merged
    // although a key is held.
    rig.block(32000, [](juce::MidiBuffer& m) {
        m.addEvent(juce::MidiMessage::noteOff(2, 48), 0);
        m.addEvent(juce::MidiMessage::noteOn(2, 50, 0.8f), 0);
    });
    const auto log = trace.text();
    EXPECT_TRUE(log.contains("TRIG window slot=0 kStart=1 kEnd=5 kBase=1.0000 loopSection=1.0000 lbo=0.0000 "
                             "block=[0.0000,8.0000)  <<< PASS CAP HIT"));
    EXPECT_TRUE(log.contains("TRIG poly rest block: cue held, merged empty -> engine gets silence (was: whole-roll fallback)"))
        << "the second cue's first note lies twelve beats in";
}

// ---- mono cue windows ------------------------------------------------------------------------------------

struct WindowCase
{
    const char* name;
    // The beat to which the window returns after its end. A negative value means that none is set
    // and the window repeats from its start.
    double loopBack;
    size_t ons60, ons62;
};

class TriggerMonoWindow : public ::testing::TestWithParam<WindowCase>
{
};

// The window runs from beat 4 to 6 and about 4.9 beats are played. From the start, note 60 sounds
// after 0, 2 and 4 beats and note 62 after 1 and 3. With a loop-back at 5 only the last beat
// repeats, so 60 sounds once and 62 after 1, 2, 3 and 4 beats.
TEST_P(TriggerMonoWindow, HeldKeyLoopsInsideTheCueWindow)
{
    const auto& c = GetParam();
    TriggerRig rig(false);
    rig.p.mainSequence.setNotes({ plainNote(60, 4.0, 0.5), plainNote(62, 5.0, 0.5), plainNote(70, 10.0, 1.0) });
    auto cue = makeCue(48, 4.0, 6.0);
    cue.loopBack = c.loopBack;
    rig.cues({ cue });
    rig.press(48);
    // Start outside any real position, so the first block sets both limits.
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < static_cast<int>(4.9 * kSpb / 512); ++i)
    {
        rig.block(512);
        lowest = std::min(lowest, rig.p.block.blockStartBeat);
        highest = std::max(highest, rig.p.block.blockStartBeat);
    }
    EXPECT_GE(lowest, 4.0);
    EXPECT_LT(highest, 6.0);
    EXPECT_EQ(rig.noteOns(60).size(), c.ons60);
    EXPECT_EQ(rig.noteOns(62).size(), c.ons62);
    EXPECT_TRUE(rig.noteOns(70).empty()) << "notes outside the window never play";
    EXPECT_TRUE(rig.p.getCueWindow().valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerMonoWindow,
                         ::testing::Values(WindowCase{ "FromTheWindowStart", -1.0, 3, 2 },
                                           WindowCase{ "FromTheLoopBackPoint", 5.0, 1, 4 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerMono, NotesEditedWhileTheKeyIsHeldPlayInTheWindow)
{
    TriggerRig rig(false);
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 0.5) });
    rig.cues({ makeCue(48, 0.0, 2.0) });
    rig.press(48);
    rig.runFor(static_cast<std::int64_t>(0.5 * kSpb), 512);
    // The edit comes about half a beat into the first pass, before the new note's beat 1. The run
    // ends near beat 3.5, so note 62 is due at beats 1 and 3. Note 60 counts two from beats 0 and
    // 2; a third would mean that the edit restarted the cue.
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 0.5), plainNote(62, 1.0, 0.5) });
    rig.runFor(static_cast<std::int64_t>(3.0 * kSpb), 512);
    EXPECT_EQ(rig.noteOns(62).size(), 2u) << "the added note plays in the current and the next pass";
    EXPECT_EQ(rig.noteOns(60).size(), 2u);
}

// A one-shot ends by its notes, not by its window. The note stops at 4.5 and half a beat is added,
// so the transport stops at 5 although the window reaches 6 and the key is still down. The two
// runs check at about 0.9 and 1.1 beats after the launch.
TEST(TriggerMono, WithoutLoopWhileHeldTheTransportStopsHalfABeatAfterTheLastNote)
{
    TriggerRig rig(false);
    rig.p.triggerLoopWhileHeld.store(false);
    rig.p.mainSequence.setNotes({ plainNote(60, 4.0, 0.5) });
    rig.cues({ makeCue(48, 4.0, 6.0) });
    rig.press(48);
    rig.runFor(static_cast<std::int64_t>(0.9 * kSpb), 512);
    EXPECT_TRUE(rig.p.ownTransportPlaying.load());
    rig.runFor(static_cast<std::int64_t>(0.2 * kSpb), 512);
    EXPECT_FALSE(rig.p.ownTransportPlaying.load()) << "past 4.5 + 0.5 beats";
    EXPECT_FALSE(rig.p.triggerActive.load());
    EXPECT_EQ(rig.noteOns(60).size(), 1u);
}

TEST(TriggerMono, AnotherKeyOfTheSameCueRunsOnAndAnotherCueJumpsToItsStart)
{
    TriggerRig rig(false);
    auto any = makeCue(0, 16.0, 20.0);
    any.anyKey = true;
    // The cue for note 48 has index 0 and the one for any key index 1. Keys 61 and 62 share the
    // second, while 48 picks the first.
    rig.cues({ makeCue(48, 4.0, 8.0), any });
    rig.press(61);
    EXPECT_NEAR(rig.p.block.blockStartBeat, 16.0, 1e-9);
    rig.runFor(10 * 512, 512);
    const double before = rig.p.block.blockStartBeat;
    rig.press(62, 3);
    EXPECT_GT(rig.p.block.blockStartBeat, before) << "same cue while a key is held: no restart";
    rig.press(48, 4);
    // A different cue takes over at once while the other keys stay down, and the transport jumps
    // to that cue's start.
    EXPECT_NEAR(rig.p.block.blockStartBeat, 4.0, 1e-9);
    EXPECT_EQ(rig.p.getCurrentCue(), 0);
    EXPECT_EQ(rig.p.getHeldTriggerKeyCount(), 3);
    rig.release(48, 4);
    // Keys may go up in any order, even the one whose cue is playing. The transport stops only
    // when no trigger key is left.
    rig.release(61);
    EXPECT_TRUE(rig.p.ownTransportPlaying.load()) << "one key is still held";
    rig.release(62, 3);
    EXPECT_FALSE(rig.p.ownTransportPlaying.load());
}

TEST(TriggerMono, LeavingTriggerModeWithAKeyHeldEndsItsNotes)
{
    TriggerRig rig(false);
    rig.withInstrument();
    rig.p.triggerTieAtLoop.store(true);
    rig.cues({ makeCue(48, 0.0, 4.0) });
    rig.press(48);
    ASSERT_EQ(rig.p.publishedTriggerKeyCount.load(), 1);
    EXPECT_TRUE(rig.p.engine.tieOnResync.load()) << "mono mode ties through the engine";
    rig.p.block.playbackMode.store(0);
    // The mode change takes effect with the next block, which has to clean up for the key that is
    // still down: all notes off, no held keys, no cue, and the engine's tie switched back off.
    rig.block(512);
    EXPECT_FALSE(rig.p.engine.tieOnResync.load());
    EXPECT_TRUE(rig.hostGot([](const juce::MidiMessage& m) { return m.isAllNotesOff() && m.getChannel() == 1; }));
    EXPECT_EQ(rig.p.getHeldTriggerKeyCount(), 0);
    EXPECT_EQ(rig.p.publishedTriggerKeyCount.load(), 0);
    EXPECT_FALSE(rig.p.triggerActive.load());
    EXPECT_EQ(rig.p.getCurrentCue(), -1);
}

// ---- modulation routes -----------------------------------------------------------------------------------

TriggerModRoute route(int source, int target, int binding, double outMin, double outMax, bool override = false)
{
    TriggerModRoute r;
    r.source = source;
    r.target = target;
    r.binding = binding;
    r.outMin = outMin;
    r.outMax = outMax;
    r.override = override;
    return r;
}

struct SlideRouteCase
{
    const char* name;
    bool withRoute;
};

class TriggerSlideRoute : public ::testing::TestWithParam<SlideRouteCase>
{
};

TEST_P(TriggerSlideRoute, SlideOnTheTriggerChannelBendsTheCueOnlyThroughARoute)
{
    const auto& c = GetParam();
    TriggerRig rig(false);
    rig.withInstrument();
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 4.0) });
    rig.cues({ makeCue(48, 0.0, 4.0) });
    if (c.withRoute)
        rig.routes({ route(3, 1, 0, -12.0, 12.0) });
    rig.press(48, 5);
    ASSERT_EQ(rig.noteOns(60).size(), 1u);
    // The bend has to arrive on the channel where the cue's note sounds, which is looked up here
    // rather than assumed to be the key's channel 5.
    const int channel = rig.noteOns(60)[0].message.getChannel();

    rig.send(juce::MidiMessage::controllerEvent(5, 74, 127));
    rig.block(512);
    const bool passed = rig.hostGot([](const juce::MidiMessage& m) { return m.isControllerOfType(74) && m.getChannel() == 5; });
    // A slide is either used by a route or passed on to the host, not both.
    EXPECT_EQ(passed, !c.withRoute);
    // A full slide of 127 maps to the upper end of -12 to 12.
    EXPECT_FLOAT_EQ(rig.p.engine.globalModulation.pitchOffset, c.withRoute ? 12.0f : 0.0f);
    // Taken from the engine's own conversion, so rounding to a 14-bit wheel value cannot make the
    // comparison fail.
    const int bent = PlaybackEngine::bendValue(12.0, 48.0);
    const bool bendSent = rig.hostGot([&](const juce::MidiMessage& m) {
        return m.isPitchWheel() && m.getChannel() == channel && m.getPitchWheelValue() == bent;
    });
    EXPECT_EQ(bendSent, c.withRoute) << "the route raises the cue's pitch by 12 semitones";
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerSlideRoute,
                         ::testing::Values(SlideRouteCase{ "Routed", true }, SlideRouteCase{ "NotRouted", false }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerRoutes, PerSlotPressureFollowsEachKeyAndGlobalRoutesMakeControllers)
{
    TriggerRig rig(true);
    rig.withInstrument();
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 4.0), plainNote(64, 8.0, 4.0) });
    rig.cues({ makeCue(48, 0.0, 4.0), makeCue(50, 8.0, 12.0) });
    auto toCc = route(6, 4, 0, 0.0, 127.0, true);
    toCc.targetCc = 21;
    auto bound = route(6, 5, 1, 0.0, 127.0, true);
    bound.boundCue = 1;
    // Three routes for the three bindings: pressure for each slot on its own, velocity to
    // controller 21 for all, and velocity to velocity only for the slot that plays cue 1.
    rig.routes({ route(2, 2, 2, 0.0, 127.0, true), toCc, bound });

    // Each key has a channel to itself, which is how the pressure messages below are assigned to
    // the right slot.
    rig.press(48, 10, 100);
    rig.press(50, 11, 64);
    rig.block(512, [](juce::MidiBuffer& m) {
        m.addEvent(juce::MidiMessage::channelPressureChange(10, 127), 0);
        m.addEvent(juce::MidiMessage::channelPressureChange(11, 20), 0);
    });
    // Only the key channels 10 and 11 are examined, because the cue's own notes may carry pressure
    // on other channels.
    EXPECT_FALSE(rig.hostGot([](const juce::MidiMessage& m) { return m.isChannelPressure() && m.getChannel() >= 10; }))
        << "a slot's own expression is consumed";
    EXPECT_EQ(rig.p.getTriggerSlots()[0].capturedPressure, 127);
    EXPECT_EQ(rig.p.getTriggerSlots()[1].capturedPressure, 20);

    const auto& slots = rig.p.engine.slotModulation;
    EXPECT_TRUE(rig.p.engine.slotModulationEnabled);
    EXPECT_TRUE(slots[0].pressureOverride);
    EXPECT_FLOAT_EQ(slots[0].pressureValue, 127.0f);
    EXPECT_FLOAT_EQ(slots[1].pressureValue, 20.0f);
    EXPECT_TRUE(slots[1].velocityOverride) << "bound to cue 1";
    EXPECT_FLOAT_EQ(slots[1].velocityValue, 64.0f) << "the last trigger key's velocity";
    EXPECT_FALSE(slots[0].velocityOverride);
    ASSERT_EQ(rig.p.engine.ccRouteCount, 1);
    EXPECT_TRUE(rig.p.engine.ccRoutes[0].active);
    EXPECT_EQ(rig.p.engine.ccRoutes[0].cc, 21);
    // The global route takes the velocity of the newest key, 64, not the 100 of the first one. Its
    // range of 0 to 127 passes the number through unchanged.
    EXPECT_EQ(rig.p.engine.ccRoutes[0].value, 64);

    rig.release(48, 10);
    rig.release(50, 11);
    rig.block(512);
    EXPECT_EQ(rig.p.engine.ccRouteCount, 0) << "without an active trigger the routes are reset";
    EXPECT_FALSE(rig.p.engine.slotModulationEnabled);
    EXPECT_FALSE(rig.p.engine.slotModulation[0].pressureOverride);
}

TEST(TriggerRoutes, PitchWheelOnChannelOneIsCapturedForItsRouteAndLearned)
{
    TriggerRig rig(false);
    rig.withInstrument();
    rig.cues({ makeCue(48, 0.0, 4.0) });
    rig.routes({ route(4, 1, 0, -2.0, 2.0) });
    rig.press(48, 3);
    // Armed after the key press, so the wheel is the first input that learning sees. Learning
    // works once: it records source 4 and switches itself off.
    rig.p.triggerRouteLearn.store(true);
    rig.send(juce::MidiMessage::pitchWheel(1, 16383));
    EXPECT_FALSE(rig.hostGot([](const juce::MidiMessage& m) {
        return m.isPitchWheel() && m.getChannel() == 1 && m.getPitchWheelValue() == 16383;
    }));
    EXPECT_EQ(rig.p.liveInput.livePitchWheel, 16383);
    // The wheel came on channel 1 while the key is on channel 3, yet the global route uses it; the
    // top position 16383 gives the upper end, 2 semitones.
    EXPECT_FLOAT_EQ(rig.p.engine.globalModulation.pitchOffset, 2.0f);
    EXPECT_TRUE(rig.p.triggerRouteTouched.load());
    EXPECT_EQ(rig.p.touchedRouteSource.load(), 4);
    EXPECT_FALSE(rig.p.triggerRouteLearn.load());
}

// ---- real time -------------------------------------------------------------------------------------------

TEST(TriggerRealtime, HeldPolyCuesAllocateNothingAndOnlyTryTheCallbackLock)
{
    TriggerRig rig(true);
    rig.p.mainSequence.setNotes({ plainNote(60, 0.0, 0.5), plainNote(62, 1.0, 0.5), plainNote(64, 8.0, 1.0) });
    rig.cues({ makeCue(48, 0.0, 2.0), makeCue(50, 8.0, 10.0) });
    rig.routes({ route(2, 2, 2, 0.0, 127.0, true) });
    rig.press(48, 2);
    rig.press(50, 3);
    // Eight blocks run before anything is counted, so work done only at the start of the cues is
    // not measured.
    rig.runFor(8 * 512, 512);
    for (int i = 0; i < 300; ++i)
    {
        rig.midi.clear();
        // The pressure changes with each block, which makes the route compute a new value instead
        // of repeating the last one. Event 7 samples in avoids the block's first sample.
        rig.midi.addEvent(juce::MidiMessage::channelPressureChange(2, i % 128), 7);
        juce::AudioBuffer<float> view(rig.audio.getArrayOfWritePointers(), 2, 512);
        // The counters are created after the MIDI and the buffer view have been prepared, so what
        // the test itself allocates is not charged to processBlock.
        test::AllocationCounter allocations;
        test::LockCounter locks;
        rig.p.processBlock(view, rig.midi);
        ASSERT_EQ(allocations.count(), 0) << "block " << i;
        // One attempt at a lock per block is allowed; a second would mean that another lock has
        // entered the audio path.
        ASSERT_LE(locks.count(), 1) << "block " << i;
    }
}

}  // namespace
}  // namespace tq

namespace tq
{
namespace
{

// A sketch loaded with notes replaces the cues; a key held on the old ones is let go.
TEST(TriggerModeLoad, LoadingASketchWithNotesReleasesHeldTriggerKeys)
{
    TriggerRig rig(true);
    rig.cues({ makeCue(60, 0.0, 4.0) });
    rig.press(60);
    ASSERT_TRUE(rig.p.anyTriggerKeyHeld());
    ASSERT_TRUE(rig.p.getTriggerSlots()[0].active);

    juce::MemoryBlock state;
    // The document keeps trigger mode and poly mode on, so the release checked below must come
    // from loading and not from leaving the mode. The new cue sits on 62, so the held key 60 no
    // longer matches anything.
    juce::AudioProcessor::copyXmlToBinary(
        *juce::parseXML(R"(<Tonquill playbackMode="1" triggerPolyMode="1"><Notes/><TriggerCues><Cue note="62"/></TriggerCues></Tonquill>)"),
        state);
    rig.p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // The held key and its slot are checked after a block has run on the loaded state.
    rig.block(512);
    EXPECT_FALSE(rig.p.anyTriggerKeyHeld());
    EXPECT_FALSE(rig.p.getTriggerSlots()[0].active);
    EXPECT_EQ(rig.p.getCurrentCue(), -1);
}

}  // namespace
}  // namespace tq
