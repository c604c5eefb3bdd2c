// Live recording driven block by block: plain notes, MPE voices with their thinned curves,
// keys held into the take, loop wraps, the record offset, voice eviction, the manager
// channel's bend, lane events, the editor's snapshots and a take longer than ten minutes.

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
using test::RecordRig;

// 24000 samples to a beat, so a block of 512 lasts about 0.0213 beat and sample 1024 lies at beat
// 0.0427.
constexpr double kSpb = BlockDriver::kSamplesPerBeat;

// Rounds to the nearest sample, so a product just below a whole number does not lose one:
// sampleOf(0.5) is 12000.
std::int64_t sampleOf(double beat) { return static_cast<std::int64_t>(std::llround(beat * kSpb)); }

// ---- plain notes ------------------------------------------------------------------------------------------

TEST(RecordingPlain, PlayedNoteBecomesANoteWithItsStartLengthAndVelocity)
{
    // The flag picks the recorder: false records plain notes, true records voices with curves.
    RecordRig rig(false);
    // Positions count samples from the start of the run. 1280 lies 256 samples into the third
    // block and 25600 exactly on a block boundary, so both places must give sample-accurate beats.
    rig.at(1280, juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(90)));
    rig.at(25600, juce::MidiMessage::noteOff(1, 60));
    rig.runFor(26000, 512);
    const auto notes = rig.popNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].nn, 60);
    EXPECT_EQ(notes[0].vel, 90);
    EXPECT_NEAR(notes[0].start, 1280.0 / kSpb, 1e-9);
    EXPECT_NEAR(notes[0].len, (25600.0 - 1280.0) / kSpb, 1e-9);
    EXPECT_TRUE(notes[0].PP.empty());
    EXPECT_EQ(rig.p.recordingStatus.finishedPlainNotes.load(), 1);
    EXPECT_EQ(rig.p.recordingStatus.lastNoteOnKey.load(), 60 + 256);
}

TEST(RecordingPlain, ShortNoteIsAtLeastASixteenthAndNothingIsPostedWhenNotesAreOff)
{
    RecordRig rig(false);
    // Eight samples are about 0.0003 beat, which the recorder lengthens to its minimum of 0.0625,
    // a sixteenth of a beat.
    rig.at(512, juce::MidiMessage::noteOn(1, 62, 0.5f));
    rig.at(520, juce::MidiMessage::noteOff(1, 62));
    rig.runFor(2048, 512);
    auto notes = rig.popNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(notes[0].len, 0.0625);

    rig.p.noteRecordingArmed.store(false);
    // The run has already moved on, so new events are placed relative to the current position.
    rig.at(rig.position + 10, juce::MidiMessage::noteOn(1, 64, 0.5f));
    rig.at(rig.position + 5000, juce::MidiMessage::noteOff(1, 64));
    rig.runFor(6000, 512);
    EXPECT_TRUE(rig.popNotes().empty());
}

TEST(RecordingPlain, KeyHeldIntoTheTakeStartsAtTheFirstRecordingBlockAndSoundsAgain)
{
    RecordRig rig(false);
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);  // host MIDI is echoed while an instrument plays
    // The key goes down while the transport stands still, so no take is running yet and the note
    // is merely echoed.
    rig.host.playing = false;
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(3, 60, 0.8f), 0); });
    rig.runFor(1024, 512);
    EXPECT_EQ(rig.noteOns(60).size(), 1u);
    rig.host.playing = true;
    // The take begins at beat 2, which must become the note's start, as its real note-on came
    // before the take.
    rig.host.ppq = 2.0;
    const auto takeStart = rig.position;
    rig.block(512);
    const auto ons = rig.noteOns(60);
    ASSERT_EQ(ons.size(), 2u) << "sounded once more at the take's start";
    EXPECT_EQ(ons[1].at, takeStart);
    EXPECT_EQ(ons[1].message.getChannel(), 3);
    // The length adds up to the first recording block of 512 samples plus these 24000, since the
    // release sits at offset 0 of the block after them: 24512 samples, or about 1.0213 beats.
    rig.runFor(24000, 512);
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOff(3, 60), 0); });
    const auto notes = rig.popNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(notes[0].start, 2.0);
    EXPECT_NEAR(notes[0].len, 24512.0 / kSpb, 1e-9);
    // 0.8 * 127 = 101.6, which rounds to 102.
    EXPECT_EQ(notes[0].vel, 102);
}

// One offset with the beat at which the key is played and the beat expected in the recorded note.
struct OffsetCase
{
    const char* name;
    int offsetMs;
    double playedBeat;
    double recordedBeat;
};

class RecordingOffset : public ::testing::TestWithParam<OffsetCase>
{
};

// 40 ms are 1920 samples, or 0.08 beat, so a note played at beat 1 is recorded at 1.08 or 0.92. At
// beat 0 the negative offset would give -0.08, which is held at 0.
TEST_P(RecordingOffset, OffsetMovesRecordedBeatsButNeverBeforeZero)
{
    const auto& c = GetParam();
    RecordRig rig(false);
    rig.p.recordOffsetMs.store(c.offsetMs);
    rig.at(sampleOf(c.playedBeat), juce::MidiMessage::noteOn(1, 60, 0.5f));
    rig.at(sampleOf(c.playedBeat + 1.0), juce::MidiMessage::noteOff(1, 60));
    // Runs half a beat beyond the release so that the note is finished before the notes are
    // fetched.
    rig.runFor(sampleOf(c.playedBeat + 1.5), 512);
    const auto notes = rig.popNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NEAR(notes[0].start, c.recordedBeat, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingOffset,
                         ::testing::Values(OffsetCase{ "Later", 40, 1.0, 1.08 }, OffsetCase{ "Earlier", -40, 1.0, 0.92 },
                                           OffsetCase{ "NotBeforeZero", -40, 0.0, 0.0 }, OffsetCase{ "None", 0, 1.0, 1.0 }),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- loop wraps ---------------------------------------------------------------------------------------------

class RecordingWrap : public ::testing::TestWithParam<bool>
{
};

// The sample position runs on while the beat wraps. A note from beat 1 to beat 10 in a loop of
// four gives 1 to 4, then about 0 to 4, then about 0 to 2, because 10 - 2 * 4 = 2.
TEST_P(RecordingWrap, NoteHeldAcrossTwoWrapsBecomesThreeNotes)
{
    RecordRig rig(GetParam());
    rig.p.setLoopRegion(true, 0.0, 4.0);
    rig.at(sampleOf(1.0), juce::MidiMessage::noteOn(2, 60, 0.5f));
    rig.at(sampleOf(10.0), juce::MidiMessage::noteOff(2, 60));
    rig.runFor(sampleOf(11.0), 512);
    const auto notes = rig.popNotes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_NEAR(notes[0].start, 1.0, 1e-9);
    EXPECT_NEAR(notes[0].start + notes[0].len, 4.0, 1e-9) << "ends at the loop end";
    // The first wrap falls inside a block, as four beats are 96000 samples or 187.5 blocks. The
    // restart waits for the next block start, so it may lie a little after beat 0; 0.03 beat is
    // 720 samples, more than one block.
    EXPECT_LT(notes[1].start, 0.03) << "restarts with the first block after the wrap";
    EXPECT_NEAR(notes[1].start + notes[1].len, 4.0, 1e-9);
    EXPECT_LT(notes[2].start, 0.03);
    EXPECT_NEAR(notes[2].start + notes[2].len, 2.0, 1e-9);
    for (const auto& n : notes)
        EXPECT_EQ(n.nn, 60);
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordingWrap, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Voices" : "PlainNotes"); });

TEST(RecordingStop, StoppingTheTransportEndsHeldNotesAtTheLastRecordingBlock)
{
    RecordRig rig(true);
    rig.at(100, juce::MidiMessage::noteOn(2, 60, 0.5f));
    // Channel 1 is the manager channel, yet a note on it is recorded beside the member voice and
    // must end the same way.
    rig.at(200, juce::MidiMessage::noteOn(1, 48, 0.5f));
    rig.runFor(512 * 20, 512);
    // Read before the stopped block runs. It is the start of the twentieth block, 19 * 512 = 9728
    // samples or about 0.4053 beat, and the notes end there rather than at that block's end.
    const double lastStart = rig.p.block.blockStartBeat;
    rig.host.playing = false;
    // Held notes are closed by the first block that finds the transport stopped, so one such block
    // has to run before fetching.
    rig.block(512);
    const auto notes = rig.popNotes();
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& n : notes)
        EXPECT_NEAR(n.start + n.len, lastStart, 1e-9);
    EXPECT_FALSE(rig.p.isTakeRecording());
}

// ---- MPE voices and their curves ----------------------------------------------------------------------------

TEST(RecordingExpression, MpePhraseWithBendsAndPressureGivesThinnedCurves)
{
    RecordRig rig(true);
    const double blockBeats = 512.0 / kSpb;
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(2, 64, static_cast<juce::uint8>(100)), 0); });
    rig.block(512, [](juce::MidiBuffer& m) {
        // Bend values are measured from the centre 8192, and a member channel spans 48 semitones:
        // 512 / 8192 * 48 = 3.
        m.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + 512), 0);     // 3 semitones: kept
        m.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + 513), 48);    // 0.002 beat later: replaces it
        m.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + 514), 240);   // too close and too small: dropped
        m.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + 600), 480);   // far enough: kept
        // The buffer sorts by sample position, so these pressure events mix with the bends above
        // although they are added after them.
        m.addEvent(juce::MidiMessage::channelPressureChange(2, 64), 0);  // kept
        m.addEvent(juce::MidiMessage::channelPressureChange(2, 65), 96); // small step: dropped
        m.addEvent(juce::MidiMessage::channelPressureChange(2, 100), 192);
    });
    rig.block(512);
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOff(2, 64, static_cast<juce::uint8>(40)), 0); });

    const auto notes = rig.popNotes();
    ASSERT_EQ(notes.size(), 1u);
    const auto& n = notes[0];
    EXPECT_EQ(n.nn, 64);
    EXPECT_EQ(n.vel, 100);
    EXPECT_EQ(n.relVel, 40);
    EXPECT_NEAR(n.start, 0.0, 1e-12);
    const double len = 3 * blockBeats;
    EXPECT_NEAR(n.len, len, 1e-9);

    const double unit = 48.0 / 8192.0;
    // Point times are fractions of the note's length, here three blocks or 1536 samples. The
    // replacing bend sits at (512 + 48) / 1536, about 0.365, with its own time and value, and the
    // last one at (512 + 480) / 1536, about 0.646.
    const std::vector<std::pair<double, double>> pitch{ { 0.0, 0.0 },
                                                        { (blockBeats + 48 / kSpb) / len, 513 * unit },
                                                        { (blockBeats + 480 / kSpb) / len, 600 * unit } };
    ASSERT_EQ(n.PP.size(), pitch.size());
    for (size_t i = 0; i < pitch.size(); ++i)
    {
        EXPECT_NEAR(n.PP[i].t, pitch[i].first, 1e-9) << i;
        EXPECT_NEAR(n.PP[i].p, pitch[i].second, 1e-9) << i;
    }
    // Pressure is scaled to 0..1 by 127. The curve begins with a zero point at the note-on, so two
    // kept events give three points.
    const std::vector<std::pair<double, double>> pressure{ { 0.0, 0.0 },
                                                           { blockBeats / len, 64.0 / 127.0 },
                                                           { (blockBeats + 192 / kSpb) / len, 100.0 / 127.0 } };
    ASSERT_EQ(n.PressP.size(), pressure.size());
    for (size_t i = 0; i < pressure.size(); ++i)
    {
        EXPECT_NEAR(n.PressP[i].t, pressure[i].first, 1e-9) << i;
        EXPECT_NEAR(n.PressP[i].v, pressure[i].second, 1e-9) << i;
    }
    EXPECT_TRUE(n.prEd);
    EXPECT_TRUE(n.SlideP.empty()) << "slide never moved";
    EXPECT_FALSE(n.slEd);
    EXPECT_TRUE(n.PanP.empty());
    EXPECT_FALSE(n.paEd);
}

TEST(RecordingExpression, BendSlideAndPanFeedTheirCurvesAndADisabledCurveStaysEmpty)
{
    RecordRig rig(true);
    rig.p.recordPressure.store(false);
    // Bends the channel before the key goes down. The curve must still open at 0, and the later
    // bend must read -1, its distance from the centre, not +1 as it would if measured from this
    // earlier bend.
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::pitchWheel(4, RecordRig::bendFor(-2.0)), 0); });
    rig.block(512, [](juce::MidiBuffer& m) {
        m.addEvent(juce::MidiMessage::noteOn(4, 50, 0.5f), 0);
        m.addEvent(juce::MidiMessage::pitchWheel(4, RecordRig::bendFor(-1.0)), 400);
        // Sent although pressure recording is off, so that an empty curve proves the switch and
        // not a lack of events.
        m.addEvent(juce::MidiMessage::channelPressureChange(4, 120), 400);
        m.addEvent(juce::MidiMessage::controllerEvent(4, 74, 100), 400);
        m.addEvent(juce::MidiMessage::controllerEvent(4, 10, 0), 400);
    });
    rig.runFor(4096, 512);
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOff(4, 50), 0); });
    const auto notes = rig.popNotes();
    ASSERT_EQ(notes.size(), 1u);
    const auto& n = notes[0];
    ASSERT_EQ(n.PP.size(), 2u);
    EXPECT_NEAR(n.PP[0].p, 0.0, 1e-9) << "a bend before the note-on is not part of the note";
    // The tolerance leaves room for the wheel's resolution; one step is 48 / 8192, about 0.006
    // semitone.
    EXPECT_NEAR(n.PP[1].p, -1.0, 0.01);
    EXPECT_TRUE(n.PressP.empty()) << "pressure recording is off";
    ASSERT_EQ(n.SlideP.size(), 2u);
    EXPECT_NEAR(n.SlideP[1].v, 100.0 / 127.0, 1e-9);
    ASSERT_EQ(n.PanP.size(), 2u);
    EXPECT_DOUBLE_EQ(n.PanP[1].v, 0.0);
}

// Wheel setting and the number of pitch points each of the two notes must then have.
struct WheelCase
{
    const char* name;
    bool wheel;
    size_t pitchPoints;
};

class RecordingManagerBend : public ::testing::TestWithParam<WheelCase>
{
};

// With the wheel on, one bend on channel 1 adds a point to the voices on channels 2 and 3 alike,
// after their opening point. With it off no pitch movement reaches them and their curves stay
// empty.
TEST_P(RecordingManagerBend, ChannelOneBendsEveryVoiceOnlyWithTheWheelOn)
{
    const auto& c = GetParam();
    RecordRig rig(true);
    rig.p.block.mpeWheelEnabled.store(c.wheel);
    // Channel 1 has a range of its own, two semitones here, apart from the 48 of the member
    // channels. The highest wheel value 16383 lies 8191 steps above the centre, so it gives
    // slightly less than 2.
    rig.p.block.mpeManagerBendRange.store(2);
    rig.block(512, [](juce::MidiBuffer& m) {
        m.addEvent(juce::MidiMessage::noteOn(2, 60, 0.5f), 0);
        m.addEvent(juce::MidiMessage::noteOn(3, 64, 0.5f), 0);
    });
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::pitchWheel(1, 16383), 0); });
    rig.runFor(2048, 512);
    rig.block(512, [](juce::MidiBuffer& m) {
        m.addEvent(juce::MidiMessage::noteOff(2, 60), 0);
        m.addEvent(juce::MidiMessage::noteOff(3, 64), 0);
    });
    const auto notes = rig.popNotes();
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& n : notes)
    {
        // An assertion, because back() below needs a curve with points.
        ASSERT_EQ(n.PP.size(), c.pitchPoints) << n.nn;
        if (c.wheel)
        {
            EXPECT_NEAR(n.PP.back().p, 8191.0 / 8192.0 * 2.0, 1e-9);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingManagerBend,
                         ::testing::Values(WheelCase{ "WheelOn", true, 2 }, WheelCase{ "WheelOff", false, 0 }),
                         [](const auto& info) { return std::string(info.param.name); });

// The voice table holds 32. These start 100 samples apart on channels 2 to 16, with keys 30 to 61,
// so channels are shared and the start time decides who goes. The new note at sample 5000 ends key
// 30 at that moment, about 0.208 beat long.
TEST(RecordingExpression, ThirtyThirdMemberVoiceEvictsTheOldest)
{
    RecordRig rig(true);
    for (int i = 0; i < 32; ++i)
        rig.at(i * 100, juce::MidiMessage::noteOn(2 + i % 15, 30 + i, 0.5f));
    rig.at(5000, juce::MidiMessage::noteOn(5, 100, 0.5f));
    rig.runFor(6000, 512);
    const auto notes = rig.popNotes();
    // The other voices are still sounding, so the evicted one is the single finished note.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].nn, 30) << "the voice that started first";
    EXPECT_NEAR(notes[0].start, 0.0, 1e-12);
    EXPECT_NEAR(notes[0].len, 5000.0 / kSpb, 1e-9);
    int active = 0;
    bool newest = false;
    for (const auto& v : rig.p.getRecordingVoices())
    {
        active += v.active ? 1 : 0;
        newest = newest || (v.active && v.note == 100 && v.channel == 5);
    }
    EXPECT_EQ(active, 32);
    EXPECT_TRUE(newest);
}

TEST(RecordingExpression, ArmedButStoppedRecordsNothingAndDisarmingClearsVoices)
{
    RecordRig rig(true);
    // Recording is armed but the transport stands still, so a complete key press must leave
    // neither a finished note nor an active voice.
    rig.host.playing = false;
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(2, 60, 0.5f), 0); });
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOff(2, 60), 0); });
    EXPECT_TRUE(rig.popNotes().empty());
    for (const auto& v : rig.p.getRecordingVoices())
        EXPECT_FALSE(v.active);
}

// The host's record state reaches `isRecording` with every block; a block without a play head
// (the standalone) leaves the flag as it is.
TEST(RecordingHostFlag, TheHostsRecordStateIsMirroredEveryBlock)
{
    BlockDriver d;
    d.block(64);
    EXPECT_FALSE(d.p.isRecording.load());
    d.host.playing = true;
    d.block(64);
    EXPECT_FALSE(d.p.isRecording.load()) << "playing is not recording";
    d.host.recording = true;
    d.block(64);
    EXPECT_TRUE(d.p.isRecording.load());
    d.host.recording = false;
    d.block(64);
    EXPECT_FALSE(d.p.isRecording.load()) << "the host stopped recording and plays on";
    d.host.recording = true;
    d.block(64);
    // Without a play head there is no host state to mirror. The flag is checked with both values:
    // true, left by the last host block, and false, stored by hand while the driver's host still
    // says it is recording.
    d.p.setPlayHead(nullptr);
    d.block(64);
    EXPECT_TRUE(d.p.isRecording.load());
    d.p.isRecording.store(false);
    d.block(64);
    EXPECT_FALSE(d.p.isRecording.load());
}

// ---- lane events and the editor's snapshots -------------------------------------------------------------------

TEST(RecordingLanes, RoutedControllersBendAndPressureReachTheLaneRing)
{
    RecordRig rig(false);
    // The first number is the controller and the second the channel; -1 selects the pitch wheel
    // and -2 channel pressure, and the recorded events carry the same codes.
    rig.p.setLaneRouting({ { 74, 2, 0 }, { -1, 3, 1 }, { -2, 2, 2 } });
    rig.block(512, [](juce::MidiBuffer& m) {
        m.addEvent(juce::MidiMessage::controllerEvent(2, 74, 64), 0);
        m.addEvent(juce::MidiMessage::controllerEvent(3, 74, 64), 10);  // no lane for channel 3
        m.addEvent(juce::MidiMessage::pitchWheel(3, 16383), 256);
        // The last sample of the block, which must still be taken into this block's events.
        m.addEvent(juce::MidiMessage::channelPressureChange(2, 127), 511);
    });
    std::vector<RecordedControllerEvent> events;
    RecordedControllerEvent e;
    while (rig.p.popRecordedEvent(e))
        events.push_back(e);
    // Four events went in. Controller 74 on channel 3 has no route and leaves no trace in the
    // ring.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].controller, 74);
    EXPECT_EQ(events[0].channel, 2);
    EXPECT_NEAR(events[0].value, 64.0 / 127.0, 1e-12);
    EXPECT_DOUBLE_EQ(events[0].beat, 0.0);
    EXPECT_EQ(events[1].controller, -1);
    // Lane values run from 0 to 1 and the highest wheel value gives exactly 1, unlike the note
    // curves, which hold semitones.
    EXPECT_DOUBLE_EQ(events[1].value, 1.0);
    EXPECT_NEAR(events[1].beat, 256.0 / kSpb, 1e-12);
    EXPECT_EQ(events[2].controller, -2);
    EXPECT_DOUBLE_EQ(events[2].value, 1.0);
}

TEST(RecordingSnapshots, EveryEighthArmedBlockShowsTheSoundingVoicesAndDisarmingClearsThem)
{
    RecordRig rig(true);
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(2, 67, static_cast<juce::uint8>(77)), 0); });
    // With the first block this makes seventeen armed blocks, enough for two snapshots at one in
    // eight. The bend grows by 100 steps a block, so the voice's curve has points to show.
    for (int i = 0; i < 16; ++i)
        rig.block(512, [i](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + 100 * i), 0); });
    const auto counter = rig.p.liveRecordingCounter.load();
    EXPECT_GE(counter, 2);
    // Read straight from the table without the copying reader, which works here because the blocks
    // run on this same thread.
    const auto& s = rig.p.liveRecordingNotes[0];
    ASSERT_TRUE(s.active);
    EXPECT_EQ(s.note, 67);
    EXPECT_EQ(s.velocity, 77);
    ASSERT_GT(s.pitchCount, 1);
    // The note is still sounding, so its times are fractions of the length reached so far and must
    // stay within 0..1.
    for (int i = 0; i < s.pitchCount; ++i)
    {
        EXPECT_GE(s.pitch[static_cast<size_t>(i)].first, 0.0f);
        EXPECT_LE(s.pitch[static_cast<size_t>(i)].first, 1.0f);
    }
    EXPECT_FALSE(rig.p.liveRecordingNotes[1].active);

    // One more block after disarming publishes a table without voices. The counter has to move as
    // well, or a reader comparing it would keep showing the old notes.
    rig.p.recordingArmed.store(false);
    rig.block(512);
    EXPECT_FALSE(rig.p.liveRecordingNotes[0].active);
    EXPECT_GT(rig.p.liveRecordingCounter.load(), counter);
}

// ---- trace log ----------------------------------------------------------------------------------------------

TEST(RecordingTrace, RecordingWritesItsMidiVoiceAndEvictionLines)
{
    // Capturing begins before the rig exists, so the lines of its first block are in the log too.
    test::TraceCapture trace;
    ASSERT_TRUE(trace.running());
    RecordRig rig(true);
    // All 32 notes start within the first block, at samples 0 to 310; the next one at sample 512
    // finds the table full and evicts key 30.
    for (int i = 0; i < 32; ++i)
        rig.at(i * 10, juce::MidiMessage::noteOn(2 + i % 15, 30 + i, static_cast<juce::uint8>(100)));
    rig.at(512, juce::MidiMessage::noteOn(5, 100, static_cast<juce::uint8>(90)));
    rig.at(1024, juce::MidiMessage::pitchWheel(5, 9000));
    rig.at(1536, juce::MidiMessage::noteOff(5, 100));
    rig.runFor(2048, 512);
    const auto log = trace.text();
    const auto logged = [&](const char* line) { return log.contains(line); };
    EXPECT_TRUE(logged("MIDI NOTE_ON  ch=2 note=30 vel=100 beat=0.0000 recBeat=0.0000 recActive=1 effPlaying=1"));
    EXPECT_TRUE(logged("VOICE_ON: ch=2 note=30 vel=100 startBeat=0.0000"));
    EXPECT_TRUE(logged("POOL_FULL: evicted oldest voice ch=2 note=30"));
    EXPECT_TRUE(logged("MIDI PB ch=5 val=9000 beat=0.0427"));
    EXPECT_TRUE(logged("MIDI NOTE_OFF ch=5 note=100 vel=0 beat=0.0640"));
    // The voice lasts from sample 512 to 1536, about 0.0427 beat, and is logged with the minimum
    // of 0.0625. Its two pitch points are the opening one and the bend at sample 1024.
    EXPECT_TRUE(logged("VOICE_OFF: ch=5 note=100 start=0.0213 len=0.0625 pitchPts=2 pressPts=1"));
}

// ---- real time ------------------------------------------------------------------------------------------------

TEST(RecordingRealtime, RecordingBlocksAllocateNothingAndOnlyTryTheCallbackLock)
{
    RecordRig rig(true);
    rig.p.setLaneRouting({ { 1, 2, 0 } });
    // Eight blocks run uncounted, so work done once at the start of a run does not spoil the
    // counts.
    rig.runFor(4096, 512);
    for (int i = 0; i < 200; ++i)
    {
        rig.midi.clear();
        if (i % 50 == 0)
            rig.midi.addEvent(juce::MidiMessage::noteOn(2, 60 + i / 50, 0.5f), 0);
        rig.midi.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + 40 * (i % 100)), 100);
        rig.midi.addEvent(juce::MidiMessage::channelPressureChange(2, i % 128), 200);
        rig.midi.addEvent(juce::MidiMessage::controllerEvent(2, 1, i % 128), 300);
        // The view points at the rig's own channel memory and copies no samples.
        juce::AudioBuffer<float> view(rig.audio.getArrayOfWritePointers(), 2, 512);
        // The counters start after the MIDI and the view are built, because building them may
        // allocate; what they count belongs to processBlock.
        test::AllocationCounter allocations;
        test::LockCounter locks;
        rig.p.processBlock(view, rig.midi);
        ASSERT_EQ(allocations.count(), 0) << "block " << i;
        ASSERT_LE(locks.count(), 1) << "block " << i;
        // Takes out this block's routed controller event so the ring does not fill up over 200
        // blocks.
        RecordedControllerEvent e;
        while (rig.p.popRecordedEvent(e))
        {
        }
    }
}

// ---- a long take --------------------------------------------------------------------------------------------

TEST(RecordingLongTake, ElevenMinutesRecordEveryNoteAndTheHeldNoteWhole)
{
    // 120 bpm for eleven minutes: 1320 beats. A member-channel note is held throughout with
    // vibrato and pressure; a second channel plays a short note every two beats; a routed
    // controller moves every block. The editor's timer empties the rings every 25 blocks.
    constexpr int kBlock = 4096;
    RecordRig rig(true, kBlock);
    rig.p.setLaneRouting({ { 1, 4, 0 } });
    // 31,680,000 samples, which is no multiple of 4096: the run takes 7735 blocks and the last one
    // reaches beyond the total.
    const std::int64_t total = static_cast<std::int64_t>(11 * 60 * BlockDriver::kRate);
    const std::int64_t noteEvery = sampleOf(2.0), shortLength = sampleOf(0.5);

    std::vector<NoteData> notes;
    std::int64_t laneEvents = 0;
    int blocks = 0;
    while (rig.position < total)
    {
        const auto from = rig.position;
        rig.block(kBlock, [&](juce::MidiBuffer& m) {
            if (from == 0)
                m.addEvent(juce::MidiMessage::noteOn(2, 57, 0.8f), 0);
            // A bend every 512 samples makes eight a block, close to 62,000 in the whole take, far
            // more than the thinned curve may keep.
            for (int k = 0; k < kBlock; k += 512)
            {
                const double phase = static_cast<double>(from + k) / 3000.0;
                m.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + static_cast<int>(1500.0 * std::sin(phase))), k);
            }
            m.addEvent(juce::MidiMessage::channelPressureChange(2, static_cast<int>((from / kBlock) % 100)), 7);
            m.addEvent(juce::MidiMessage::controllerEvent(4, 1, static_cast<int>((from / kBlock) % 128)), 9);
            // Rounds the block start up to the next multiple of 48000. Block 11 starts at 45056,
            // which gives 48000 and thus offset 2944; a block without a multiple in it skips the
            // loop.
            for (auto s = (from + noteEvery - 1) / noteEvery * noteEvery; s < from + kBlock; s += noteEvery)
                m.addEvent(juce::MidiMessage::noteOn(3, 72, 0.5f), static_cast<int>(s - from));
            // The same rounding, shifted by the note's length. At the very start the dividend is
            // still positive, -12000 + 47999 = 35999, so the quotient is 0 and the first release
            // falls on sample 12000.
            for (auto s = (from - shortLength + noteEvery - 1) / noteEvery * noteEvery + shortLength; s < from + kBlock;
                 s += noteEvery)
                if (s >= from)
                    m.addEvent(juce::MidiMessage::noteOff(3, 72), static_cast<int>(s - from));
            // The held key is released on the last sample of the eleven minutes, inside the last
            // block, so the expected length is total - 1 samples.
            if (from + kBlock >= total)
                m.addEvent(juce::MidiMessage::noteOff(2, 57), static_cast<int>(total - 1 - from));
        });
        // The increment stands first so that it happens for each block. The second condition
        // empties the rings once more at the end, when the block count is no multiple of 25.
        if (++blocks % 25 == 0 || rig.position >= total)
        {
            for (auto& n : rig.popNotes())
                notes.push_back(std::move(n));
            RecordedControllerEvent e;
            while (rig.p.popRecordedEvent(e))
                ++laneEvents;
        }
    }

    const double takeBeats = static_cast<double>(total) / kSpb;
    ASSERT_GT(takeBeats, 1200.0);
    EXPECT_EQ(laneEvents, blocks) << "no controller event was lost";

    // The pointers refer into notes, which must not grow or be moved from after this point.
    std::vector<const NoteData*> held, shorts;
    for (const auto& n : notes)
        (n.nn == 57 ? held : shorts).push_back(&n);
    // Counts the releases before the end: (31680000 - 12000 + 47999) / 48000 = 660. One more short
    // note starts exactly at the total, within the last block, but is not released and so does not
    // arrive.
    const auto expectedShorts = static_cast<size_t>((total - shortLength + noteEvery - 1) / noteEvery);
    ASSERT_EQ(shorts.size(), expectedShorts) << "every short note arrived";
    for (size_t i = 0; i < shorts.size(); ++i)
    {
        // Comparing by index also requires the notes to arrive in the order they were played.
        ASSERT_NEAR(shorts[i]->start, 2.0 * static_cast<double>(i), 1e-6) << i;
        ASSERT_NEAR(shorts[i]->len, 0.5, 1e-6) << i;
    }

    ASSERT_EQ(held.size(), 1u);
    const auto& n = *held[0];
    EXPECT_DOUBLE_EQ(n.start, 0.0);
    EXPECT_NEAR(n.len, (total - 1.0) / kSpb, 1e-6) << "the whole held length is kept";
    // Of the bends sent, thinning may keep roughly a fifth to two fifths. Too few would mean lost
    // detail or a curve cut short, too many that thinning stopped working.
    ASSERT_GE(n.PP.size(), 12000u);
    ASSERT_LE(n.PP.size(), 24000u);
    EXPECT_DOUBLE_EQ(n.PP.front().t, 0.0);
    EXPECT_GT(n.PP.back().t, 0.999) << "the curve reaches the note's end";
    double widestGap = 0.0;
    for (size_t i = 1; i < n.PP.size(); ++i)
        widestGap = std::max(widestGap, n.PP[i].t - n.PP[i - 1].t);
    // Times are fractions of about 1320 beats, so 0.0005 allows a gap of 0.66 beat at most.
    EXPECT_LT(widestGap, 0.0005) << "no stretch of the take is missing from the curve";
    ASSERT_FALSE(n.PressP.empty());
    EXPECT_GT(n.PressP.back().t, 0.999);
}

}  // namespace
}  // namespace tq
