// The MPE set-up in the processor's MIDI output: the configuration message (RPN 6 on channel 1
// with the member count) and the pitch-bend sensitivity (RPN 0) on every member channel reach
// the host and the MIDI out port whenever their output starts, and ahead of the first note:
// at every start of the host's transport, when the MIDI output or the port is switched on
// while playing, and when the output mode comes back to MPE. They are not repeated block
// after block.

#include "BlockDriver.h"
#include "support/TickGridTake.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tq
{
namespace
{

constexpr int kBlock = 256;

// The whole set-up as the engine writes it: the configuration of 14 member channels on
// channel 1, then RPN 0 on channels 1 to 15 (the members at `range`). Read channel by channel:
// for a host the messages of a channel may lie a few samples apart, between other channels'.
struct SetupSeen
{
    std::int64_t at = -1;  // the sample of its configuration message
    bool complete = false;  // every member channel's range follows it
};

std::vector<SetupSeen> setupsIn(const std::vector<test::HostMessage>& got, int range)
{
    // The next message of `channel` from index k on (got.size() when none).
    const auto next = [&](size_t k, int channel) {
        while (k < got.size() && got[k].message.getChannel() != channel)
            ++k;
        return k;
    };
    const auto cc = [&](size_t k, int number, int value) {
        if (k >= got.size())
            return false;
        const auto& m = got[k].message;
        return m.isController() && m.getControllerNumber() == number && m.getControllerValue() == value;
    };
    std::vector<SetupSeen> out;
    for (size_t k = 0; k < got.size(); ++k)
    {
        if (got[k].message.getChannel() != 1 || !cc(k, 101, 0))
            continue;
        const size_t lsb = next(k + 1, 1);
        if (!cc(lsb, 100, 6))
            continue;
        SetupSeen s;
        s.at = got[k].at;
        s.complete = cc(next(lsb + 1, 1), 6, 14);
        // each member's RPN 0 (101 0, 100 0, 6 range) on its own channel after it
        for (int ch = 2; ch <= 15 && s.complete; ++ch)
        {
            size_t j = next(k, ch);
            while (j < got.size() && !(cc(j, 101, 0) && cc(next(j + 1, ch), 100, 0)))
                j = next(j + 1, ch);
            s.complete = j < got.size() && cc(next(next(j + 1, ch) + 1, ch), 6, range);
        }
        out.push_back(s);
    }
    return out;
}

std::int64_t firstNoteOnFrom(const std::vector<test::HostMessage>& got, std::int64_t from)
{
    for (const auto& e : got)
        if (e.at >= from && e.message.isNoteOn())
            return e.at;
    return -1;
}

// A port sink that records what the bridge sends.
class PortRecorder : public MidiBridgeOut::Sink
{
public:
    explicit PortRecorder(std::vector<test::HostMessage>& to) : log(to) {}
    void send(const juce::MidiMessage& m) override { log.push_back({ 0, m }); }

private:
    std::vector<test::HostMessage>& log;
};

struct Rig : test::BlockDriver
{
    Rig() : BlockDriver(kBlock)
    {
        // a note on every beat, each half a beat long
        NoteList notes;
        for (int k = 0; k < 32; ++k)
            notes.push_back(test::plainNote(60 + k % 12, k, 0.5, k + 1));
        p.mainSequence.setNotes(notes);
    }
    // Plays blocks until `seconds` have passed.
    void play(double seconds) { runFor(static_cast<std::int64_t>(seconds * kRate), kBlock); }
};

struct StartCase
{
    std::string name;
    std::function<void(Rig&)> before;  // the state before the output starts
    std::function<void(Rig&)> start;   // what starts it
    bool playingBefore = true;
};

class MpeSetupOutput : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(MpeSetupOutput, TheSetupArrivesOnceWhenTheOutputStartsAndBeforeTheNextNote)
{
    const auto& c = GetParam();
    Rig rig;
    rig.p.mpePitchBendRange.store(24);
    rig.host.playing = c.playingBefore;
    if (c.before)
        c.before(rig);
    rig.play(1.3);
    rig.received.clear();

    const auto from = rig.position;
    c.start(rig);
    rig.host.playing = true;
    long allocations = -1;
    rig.block(kBlock, {}, &allocations);
    EXPECT_EQ(allocations, 0) << "the block that sends the set-up allocates nothing";
    rig.play(2.0);

    const auto setups = setupsIn(rig.received, 24);
    ASSERT_EQ(setups.size(), 1u) << "once, not every block";
    EXPECT_TRUE(setups[0].complete) << "configuration of 14 members and RPN 0 at 24 on channels 2 to 15";
    EXPECT_GE(setups[0].at, from) << "in the first block";
    EXPECT_LT(setups[0].at, from + kBlock) << "in the first block";
    const auto on = firstNoteOnFrom(rig.received, from);
    ASSERT_GE(on, 0);
    EXPECT_GE(on, setups[0].at);
    // and in the buffer's order: the configuration stands before the first note-on
    for (const auto& e : rig.received)
    {
        if (e.message.isNoteOn())
        {
            ADD_FAILURE() << "a note-on came before the set-up";
            break;
        }
        if (e.message.isController() && e.message.getChannel() == 1 && e.message.getControllerNumber() == 100
            && e.message.getControllerValue() == 6)
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, MpeSetupOutput,
    ::testing::Values(
        StartCase{ "PlaybackStarts", {}, [](Rig&) {}, false },
        // the host played (set-up sent), stopped, and starts again: a host that records only
        // while recording hears nothing of the first start
        StartCase{ "HostTransportStartsAgain",
                   [](Rig& r) {
                       r.host.playing = true;
                       r.play(1.0);
                       r.host.playing = false;
                   },
                   [](Rig&) {}, false },
        StartCase{ "MidiOutputSwitchedOnWhilePlaying", [](Rig& r) { r.p.midiOutputEnabled.store(false); },
                   [](Rig& r) { r.p.midiOutputEnabled.store(true); } },
        StartCase{ "OutputSwitchedBackOnWhilePlaying", [](Rig& r) { r.p.outputEnabled.store(false); },
                   [](Rig& r) { r.p.outputEnabled.store(true); } },
        StartCase{ "ModeBackToMpeWhilePlaying", [](Rig& r) { r.p.midiOutputMode.store(1); },
                   [](Rig& r) { r.p.midiOutputMode.store(0); } },
        StartCase{ "ModeBackToMpeWhileStopped", [](Rig& r) { r.p.midiOutputMode.store(1); },
                   [](Rig& r) { r.p.midiOutputMode.store(0); }, false }),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

struct TakeCase
{
    std::string name;
    double bpm;
    int block;
    double firstNoteBeat;  // beats after the start
    int preRoll = 0;       // samples the host plays before its start (its latency), then a block of 16 at the start
    double startBeat = 0.0;  // where each take starts
    bool loop = false;     // the takes follow each other as the host loops back to the start, playing on
    bool punchIn = false;  // the host plays a beat before each take and starts recording at it
    // How the pre-roll's blocks lie: 0, one block of its length, the start cut there; 1, whole
    // blocks over the start; 2, whole blocks and the rest, cut at the start.
    int preRollBlocks = 0;
};

void PrintTo(const TakeCase& c, std::ostream* os) { *os << c.name; }

class MpeSetupInRecordedTakes : public ::testing::TestWithParam<TakeCase>
{
};

// Three takes, the transport stopped and started between them (or looping back to the take's
// start), in the output mode given (1: Pitch Wheel at `wheelRange`): each as a beat-grid
// recorder keeps it. `arrange` may set the processor up further and change the four notes.
std::vector<std::vector<test::HostMessage>> recordThreeTakes(
    const TakeCase& c, int mode = 0, int wheelRange = 12,
    const std::function<void(TonquillAudioProcessor&, NoteList&)>& arrange = {})
{
    test::BlockDriver rig(c.block);
    rig.host.bpm = c.bpm;
    rig.p.midiOutputMode.store(mode);
    rig.p.monoBendRange.store(wheelRange);
    NoteList notes;
    for (int k = 0; k < 4; ++k)
    {
        auto note = test::plainNote(60 + 4 * k, c.startBeat + c.firstNoteBeat + k, 0.75, k + 1);
        note.PP.push_back({ 0.0, 0.0 });
        note.PP.push_back({ 1.0, k % 2 == 0 ? 2.0 : -1.5 });
        notes.push_back(note);
    }
    if (arrange)
        arrange(rig.p, notes);
    rig.p.mainSequence.setNotes(notes);
    const auto samples = [&](double beats) { return static_cast<std::int64_t>(beats * test::BlockDriver::kRate * 60.0 / c.bpm); };
    rig.runFor(samples(0.5), c.block);  // stopped at first

    std::vector<std::vector<test::HostMessage>> takes;
    for (int takeNo = 0; takeNo < 3; ++takeNo)
    {
        const bool rolling = c.loop && takeNo > 0;
        if (c.punchIn)
        {
            rig.host.playing = true;
            rig.host.ppq = c.startBeat - 1.0;
            rig.runFor(samples(1.0), c.block);
        }
        rig.host.playing = rig.host.recording = true;
        rig.host.ppq = c.startBeat - (rolling || c.punchIn ? 0.0 : static_cast<double>(c.preRoll) / test::BlockDriver::kRate * c.bpm / 60.0);
        const bool preRolls = c.preRoll > 0 && !rolling;
        if (preRolls && c.preRollBlocks == 0)
            rig.block(c.preRoll);  // Ardour rolls its latency ahead of the start, where it cuts a short block
        if (preRolls && c.preRollBlocks == 2)
        {
            for (int left = c.preRoll; left > 0; left -= c.block)
                rig.block(std::min(left, c.block));
        }
        const auto start = rig.position + (preRolls && c.preRollBlocks == 1 ? c.preRoll : 0);
        if (preRolls && c.preRollBlocks == 0)
            rig.block(16);
        rig.runFor(samples(c.firstNoteBeat + 4.0) + (preRolls && c.preRollBlocks == 1 ? c.preRoll : 0), c.block);
        const auto end = rig.position;
        if (!c.loop)
        {
            rig.host.playing = rig.host.recording = false;
            rig.runFor(samples(0.5), c.block);
        }
        takes.push_back(test::recordedTake(rig.received, start, end, c.bpm, test::BlockDriver::kRate));
    }
    return takes;
}

int noteOnsIn(const std::vector<test::HostMessage>& take)
{
    int noteOns = 0;
    for (const auto& e : take)
        noteOns += e.message.isNoteOn() ? 1 : 0;
    return noteOns;
}

// Each take begins with the configuration and every member's bend range, before its first note,
// and keeps its notes.
TEST_P(MpeSetupInRecordedTakes, EachTakeBeginsWithTheSetupBeforeItsFirstNote)
{
    const auto takes = recordThreeTakes(GetParam());
    for (size_t takeNo = 0; takeNo < takes.size(); ++takeNo)
    {
        SCOPED_TRACE("take " + std::to_string(takeNo + 1));
        const auto& take = takes[takeNo];
        const auto read = test::setupBeforeFirstNote(take);
        EXPECT_EQ(read.members, 14) << "the configuration of 14 members before the first note";
        for (int ch = 2; ch <= 15; ++ch)
            EXPECT_EQ(read.range[static_cast<size_t>(ch)], 48) << "the bend range of channel " << ch << " before the first note";
        EXPECT_EQ(noteOnsIn(take), 4) << "every note of the take";
    }
}

const std::vector<TakeCase> kTakeCases{ TakeCase{ "At120BpmFirstNoteLater", 120.0, 1024, 1.0 },
                      TakeCase{ "At30BpmFirstNoteLater", 30.0, 1024, 1.0 },
                      TakeCase{ "At120BpmFirstNoteAtTheStart", 120.0, 1024, 0.0 },
                      TakeCase{ "BlocksOf256At120Bpm", 120.0, 256, 1.0 },
                      TakeCase{ "AfterALatencyPreRollAndAShortBlock", 120.0, 1024, 1.0, 1008 },
                      TakeCase{ "BlocksOf128At120Bpm", 120.0, 128, 1.0 },
                      TakeCase{ "BlocksOf64At120Bpm", 120.0, 64, 1.0 },
                      TakeCase{ "BlocksOf32At120Bpm", 120.0, 32, 1.0 },
                      TakeCase{ "BlocksOf32At30Bpm", 30.0, 32, 1.0 },
                      TakeCase{ "BlocksOf64FirstNoteAtTheStart", 120.0, 64, 0.0 },
                      TakeCase{ "FromALaterPosition", 120.0, 1024, 1.0, 0, 9.5 },
                      TakeCase{ "FromALaterPositionAfterALatencyPreRoll", 120.0, 1024, 1.0, 1008, 9.5 },
                      TakeCase{ "FromALaterPositionFirstNoteThereAfterAPreRoll", 120.0, 1024, 0.0, 1008, 9.5 },
                      TakeCase{ "FromALaterPositionInBlocksOf64", 120.0, 64, 0.5, 0, 17.0 },
                      TakeCase{ "LoopingBackToTheStart", 120.0, 1024, 1.0, 0, 0.0, true },
                      TakeCase{ "LoopingBackToALaterPosition", 120.0, 1024, 0.5, 1008, 9.5, true },
                      TakeCase{ "LoopingInBlocksOf64", 120.0, 64, 1.0, 0, 4.0, true },
                      TakeCase{ "PunchedInWhilePlaying", 120.0, 1024, 1.0, 0, 9.5, false, true },
                      TakeCase{ "PunchedInWhilePlayingInBlocksOf64", 120.0, 64, 0.25, 0, 9.5, false, true },
                      TakeCase{ "FromInsideASoundingNote", 120.0, 1024, -0.25, 0, 9.5 },
                      TakeCase{ "FromInsideASoundingNoteAfterALatencyPreRoll", 120.0, 1024, -0.25, 1008, 9.5 },
                      TakeCase{ "FromInsideASoundingNoteAfterAPreRollInBlocksOf256", 120.0, 256, -0.25, 240, 9.5 },
                      // (a note sounding at such a start still loses its start and the set-up)
                      TakeCase{ "FromALaterPositionAfterAPreRollInsideABlock", 120.0, 1024, 1.0, 300, 9.5, false, false, 1 },
                      TakeCase{ "FromALaterPositionAfterAPreRollOfMoreThanABlock", 120.0, 1024, 1.0, 1500, 9.5, false, false, 2 } };

std::string takeName(const ::testing::TestParamInfo<TakeCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Takes, MpeSetupInRecordedTakes, ::testing::ValuesIn(kTakeCases), takeName);

class PitchWheelRangeInRecordedTakes : public ::testing::TestWithParam<TakeCase>
{
};

// In Pitch Wheel mode each take begins with channel 1's bend range, before its first note, and
// keeps its notes and their bends.
TEST_P(PitchWheelRangeInRecordedTakes, EachTakeBeginsWithTheBendRangeBeforeItsFirstNote)
{
    const auto takes = recordThreeTakes(GetParam(), 1, 24);
    for (size_t takeNo = 0; takeNo < takes.size(); ++takeNo)
    {
        SCOPED_TRACE("take " + std::to_string(takeNo + 1));
        const auto& take = takes[takeNo];
        EXPECT_EQ(test::wheelRangeBeforeFirstNote(take), 24) << "channel 1's bend range before the first note";
        EXPECT_EQ(noteOnsIn(take), 4) << "every note of the take";
        int bends = 0;
        for (const auto& e : take)
        {
            EXPECT_EQ(e.message.getChannel(), 1) << "everything on channel 1";
            bends += e.message.isPitchWheel() && e.message.getPitchWheelValue() != 8192 ? 1 : 0;
        }
        EXPECT_GT(bends, 4) << "the notes' bends";
    }
}

INSTANTIATE_TEST_SUITE_P(Takes, PitchWheelRangeInRecordedTakes, ::testing::ValuesIn(kTakeCases), takeName);

// The multi-channel output: a pool of channels (and a note pinned to a channel outside it).
struct MultiChannelCase
{
    std::string name;
    int low, high;
    int pinned;  // the second note's own channel (0: none)
    TakeCase take;
    bool between = false;  // a short note between each two, so that the takes go round the pool
};

void PrintTo(const MultiChannelCase& c, std::ostream* os) { *os << c.name; }

class MultiChannelRangesInRecordedTakes : public ::testing::TestWithParam<MultiChannelCase>
{
};

// Each note of each take finds the bend range set on its channel before it, as a beat-grid
// recorder keeps the take, and no channel outside the pool (and the pinned one) is touched.
TEST_P(MultiChannelRangesInRecordedTakes, EveryNoteReadsTheBendRangeOfItsChannelBeforeIt)
{
    const auto& c = GetParam();
    const auto takes = recordThreeTakes(c.take, 0, 12, [&](TonquillAudioProcessor& p, NoteList& notes) {
        p.multiChannelOut.store(true);
        p.multiChLo.store(c.low);
        p.multiChHi.store(c.high);
        if (c.pinned > 0)
            notes[1].och = c.pinned;
        for (int k = 0; k < 4 && c.between; ++k)
            notes.push_back(test::plainNote(62 + 4 * k, notes[static_cast<size_t>(k)].start + 0.5, 0.4, 10 + k));
    });
    for (size_t takeNo = 0; takeNo < takes.size(); ++takeNo)
    {
        SCOPED_TRACE("take " + std::to_string(takeNo + 1));
        const auto& take = takes[takeNo];
        const auto ranges = test::rangesAtNoteOns(take);
        EXPECT_EQ(ranges.size(), c.between ? 8u : 4u) << "every note of the take";
        for (const auto& r : ranges)
            EXPECT_EQ(r.range, 48) << "the bend range read on channel " << r.channel << " at its note";
        for (const auto& e : take)
        {
            const int ch = e.message.getChannel();
            const bool ours = (ch >= c.low && ch <= c.high) || ch == c.pinned;
            if (e.message.isController() && !ours)
                ADD_FAILURE() << "controller " << e.message.getControllerNumber() << " on channel " << ch << ", outside the pool";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Takes, MultiChannelRangesInRecordedTakes,
    ::testing::Values(MultiChannelCase{ "PoolOf8FirstNoteAtTheStart", 1, 8, 0, kTakeCases[2] },
                      MultiChannelCase{ "PoolOf15", 1, 15, 0, kTakeCases[0], true },
                      MultiChannelCase{ "PoolOf15InBlocksOf64", 1, 15, 0, kTakeCases[6], true },
                      MultiChannelCase{ "PoolOf15AfterALatencyPreRoll", 1, 15, 0, kTakeCases[4], true },
                      MultiChannelCase{ "PoolOf15LoopingBack", 1, 15, 0, kTakeCases[14], true },
                      MultiChannelCase{ "ANotePinnedOutsideThePool", 3, 6, 12, kTakeCases[0] },
                      MultiChannelCase{ "ANotePinnedOutsideThePoolInBlocksOf32", 3, 6, 12, kTakeCases[7] }),
    [](const ::testing::TestParamInfo<MultiChannelCase>& info) { return info.param.name; });

// Multi-channel switched on while the host records: the notes after it read their channel's
// bend range before them, as a beat-grid recorder keeps the take.
TEST(MultiChannelRangesInRecordedTakes, SwitchedOnWhileRecordingTheNextNotesReadTheirRange)
{
    for (const int blockSize : { 1024, 64 })
    {
        SCOPED_TRACE("blocks of " + std::to_string(blockSize));
        test::BlockDriver rig(blockSize);
        NoteList notes;
        for (int k = 0; k < 4; ++k)
            notes.push_back(test::plainNote(60 + 4 * k, 1.0 + k, 0.75, k + 1));
        rig.p.mainSequence.setNotes(notes);
        rig.runFor(12000, blockSize);
        rig.host.playing = rig.host.recording = true;
        const auto start = rig.position;
        rig.runFor(43200, blockSize);  // the first note in plain MPE
        rig.p.multiChannelOut.store(true);
        rig.p.multiChLo.store(1);
        rig.p.multiChHi.store(15);
        rig.runFor(5 * 24000, blockSize);
        const auto ranges = test::rangesAtNoteOns(test::recordedTake(rig.received, start, rig.position, 120.0, test::BlockDriver::kRate));
        EXPECT_EQ(ranges.size(), 4u);
        for (const auto& r : ranges)
            EXPECT_EQ(r.range, 48) << "the bend range read on channel " << r.channel << " at its note";
    }
}

// A note given a channel of its own while the host records (outside the pool, and one in it
// that no note reached yet): that note and the next ones read their channel's bend range before
// them, as a beat-grid recorder keeps the take.
TEST(MultiChannelRangesInRecordedTakes, ANoteGivenItsOwnChannelWhilePlayingReadsItsRange)
{
    struct Case
    {
        int block;
        int channel;
        double editBeat;  // where the take is when the note gets its channel
    };
    for (const auto& c : { Case{ 1024, 12, 1.5 }, Case{ 64, 12, 1.5 }, Case{ 1024, 5, 1.5 }, Case{ 1024, 12, 2.97 },
                           Case{ 64, 12, 2.995 } })
    {
        SCOPED_TRACE("blocks of " + std::to_string(c.block) + ", channel " + std::to_string(c.channel) + ", at beat "
                     + std::to_string(c.editBeat));
        test::BlockDriver rig(c.block);
        rig.p.multiChannelOut.store(true);
        rig.p.multiChLo.store(3);
        rig.p.multiChHi.store(4);
        NoteList notes;
        for (int k = 0; k < 4; ++k)
            notes.push_back(test::plainNote(60 + 4 * k, 1.0 + k, 0.75, k + 1));
        rig.p.mainSequence.setNotes(notes);
        rig.runFor(12000, c.block);
        rig.host.playing = rig.host.recording = true;
        const auto start = rig.position;
        rig.runFor(static_cast<std::int64_t>(c.editBeat * 24000.0), c.block);
        notes[2].och = c.channel;  // the third note, at beat 3
        rig.p.mainSequence.setNotes(notes);
        rig.runFor(5 * 24000, c.block);
        const auto ranges = test::rangesAtNoteOns(test::recordedTake(rig.received, start, rig.position, 120.0, test::BlockDriver::kRate));
        ASSERT_EQ(ranges.size(), 4u);
        EXPECT_EQ(ranges[2].channel, c.channel);
        for (const auto& r : ranges)
            EXPECT_EQ(r.range, 48) << "the bend range read on channel " << r.channel << " at its note";
    }
}

// A note given a channel of its own while the host records, in the block its note-on goes out
// in (on the block's first samples, or further in): it reads its channel's range, as a
// beat-grid recorder keeps the take, and goes out at most two of the host's ticks late.
TEST(MultiChannelRangesInRecordedTakes, ANoteGivenItsOwnChannelInTheBlockItStartsInReadsItsRange)
{
    struct Case
    {
        int block;
        double noteBeat;  // the third note's start
    };
    // blocks of 16 and longer hold a tick (13 samples at 120 BPM); shorter ones carry the note on
    for (const auto& c : { Case{ 1000, 3.0 }, Case{ 64, 3.0 + 2.0 / 24000.0 }, Case{ 1000, 3.0 + 5.0 / 24000.0 },
                           Case{ 16, 3.0 }, Case{ 1000, 3.0 + 990.0 / 24000.0 }, Case{ 8, 3.0 }, Case{ 12, 3.0 + 5.0 / 24000.0 },
                           Case{ 4, 3.0 + 3.0 / 24000.0 }, Case{ 1, 3.0 } })
    {
        SCOPED_TRACE("blocks of " + std::to_string(c.block) + ", the note at beat " + std::to_string(c.noteBeat));
        NoteList notes;
        for (int k = 0; k < 4; ++k)
            notes.push_back(test::plainNote(60 + 4 * k, 1.0 + k, 0.75, k + 1));
        notes[2].start = c.noteBeat;
        // editAt: where the third note gets channel 12 (-1: never); the third note's note-on.
        const auto play = [&](std::int64_t editAt, std::vector<test::HostMessage>* take) {
            test::BlockDriver rig(c.block);
            rig.p.multiChannelOut.store(true);
            rig.p.multiChLo.store(3);
            rig.p.multiChHi.store(4);
            auto sketch = notes;
            rig.p.mainSequence.setNotes(sketch);
            rig.runFor(12000, c.block);
            rig.host.playing = rig.host.recording = true;
            const auto start = rig.position;
            if (editAt >= 0)
            {
                rig.runFor(editAt - start, c.block);
                sketch[2].och = 12;
                rig.p.mainSequence.setNotes(sketch);
            }
            rig.runFor(6 * 24000 - (rig.position - start), c.block);
            if (take != nullptr)
                *take = test::recordedTake(rig.received, start, rig.position, 120.0, test::BlockDriver::kRate);
            for (const auto& e : rig.received)
                if (e.at >= start && e.message.isNoteOn() && e.message.getNoteNumber() == 68)
                    return e.at;
            return std::int64_t{ -1 };
        };
        const auto on = play(-1, nullptr);
        ASSERT_GE(on, 12000);
        // the channel given just before the block the note-on goes out in
        const auto blockStart = 12000 + (on - 12000) / c.block * c.block;
        std::vector<test::HostMessage> take;
        const auto onAfter = play(blockStart, &take);
        const auto ranges = test::rangesAtNoteOns(take);
        ASSERT_EQ(ranges.size(), 4u);
        EXPECT_EQ(ranges[2].channel, 12);
        for (const auto& r : ranges)
            EXPECT_EQ(r.range, 48) << "the bend range read on channel " << r.channel << " at its note";
        EXPECT_GE(onAfter, on);
        EXPECT_LE(onAfter, on + 2 * 13) << "the note-on at most two ticks late";
    }
}

// A host's clip note on the first sample of each start (beside the sketch's note on beat 1):
// what the host and the instrument get from the start reads the whole set-up before any note,
// and the host's note is kept, once.
TEST(MpeSetupInRecordedTakes, AHostsNoteOnTheStartsFirstSampleFollowsTheSetup)
{
    test::BlockDriver rig(512);
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);  // the host's MIDI goes through the instrument
    rig.p.mainSequence.setNotes({ test::plainNote(60, 0.0, 1.0, 1) });
    rig.runFor(4800, 512);  // stopped at first
    for (int takeNo = 0; takeNo < 3; ++takeNo)
    {
        SCOPED_TRACE("start " + std::to_string(takeNo + 1));
        rig.host.playing = true;
        rig.host.ppq = 0.0;
        const auto start = rig.position;
        rig.at(start, juce::MidiMessage::noteOn(1, 69, 0.8f));
        rig.at(start + 12000, juce::MidiMessage::noteOff(1, 69));
        rig.runFor(24000, 512);
        rig.host.playing = false;
        rig.runFor(12000, 512);
        std::vector<test::HostMessage> got;
        for (const auto& e : rig.received)
            if (e.at >= start && e.at < start + 24000)
                got.push_back(e);
        const auto read = test::setupBeforeFirstNote(got);
        EXPECT_EQ(read.members, 14) << "the configuration before the first note";
        for (int ch = 2; ch <= 15; ++ch)
            EXPECT_EQ(read.range[static_cast<size_t>(ch)], 48) << "the bend range of channel " << ch << " before the first note";
        int hostNotes = 0;
        for (const auto& e : got)
            hostNotes += e.message.isNoteOn() && e.message.getChannel() == 1 && e.message.getNoteNumber() == 69 ? 1 : 0;
        EXPECT_EQ(hostNotes, 1) << "the host's note";
    }
}

// In short blocks the set-up goes over several: the host's own messages (a controller, then a
// note) that arrive while it goes out follow its end, in their order, as the host and the
// instrument get them and as a beat-grid recorder keeps the take.
TEST(MpeSetupInRecordedTakes, HostMessagesArrivingWhileTheSetupGoesOutFollowIt)
{
    struct Case
    {
        int block;
        int at;  // the host's controller, from the start (its note one sample later)
    };
    for (const auto c : { Case{ 32, 40 }, Case{ 64, 70 }, Case{ 32, 100 }, Case{ 100, 110 }, Case{ 64, 0 } })
    {
        SCOPED_TRACE("blocks of " + std::to_string(c.block) + ", the host's messages at " + std::to_string(c.at));
        test::BlockDriver rig(c.block);
        rig.p.setBuiltInKind(BuiltInInstrumentType::synth);  // the host's MIDI goes through the instrument
        rig.p.mainSequence.setNotes({ test::plainNote(60, 1.0, 1.0, 1) });
        rig.runFor(4800, c.block);  // stopped at first
        rig.host.playing = rig.host.recording = true;
        const auto start = rig.position;
        rig.at(start + c.at, juce::MidiMessage::controllerEvent(1, 7, 90));
        rig.at(start + c.at + 1, juce::MidiMessage::noteOn(1, 69, 0.8f));
        rig.at(start + 12000, juce::MidiMessage::noteOff(1, 69));
        rig.runFor(24000, c.block);
        std::vector<test::HostMessage> got;
        for (const auto& e : rig.received)
            if (e.at >= start)
                got.push_back(e);
        const auto take = test::recordedTake(rig.received, start, rig.position, 120.0, test::BlockDriver::kRate);
        const std::vector<test::HostMessage>* both[] = { &got, &take };
        for (const auto* seen : both)
        {
            SCOPED_TRACE(seen == &got ? "as sent" : "as recorded");
            const auto read = test::setupBeforeFirstNote(*seen);
            EXPECT_EQ(read.members, 14) << "the configuration before the host's note";
            for (int ch = 2; ch <= 15; ++ch)
                EXPECT_EQ(read.range[static_cast<size_t>(ch)], 48) << "the bend range of channel " << ch << " before the host's note";
        }
        // the host's controller, then its note, once each, after the set-up's last message
        std::int64_t setupEnd = -1, volume = -1, note = -1;
        int notes = 0;
        for (const auto& e : got)
        {
            const auto& m = e.message;
            if (m.isController() && (m.getControllerNumber() == 100 || m.getControllerNumber() == 101))
                setupEnd = e.at;
            if (m.isController() && m.getControllerNumber() == 7 && volume < 0)
                volume = e.at;
            if (m.isNoteOn() && m.getNoteNumber() == 69)
            {
                note = note < 0 ? e.at : note;
                ++notes;
            }
        }
        EXPECT_EQ(notes, 1);
        EXPECT_GE(volume, setupEnd) << "the host's controller after the set-up";
        EXPECT_GE(note, volume) << "the host's note after its controller";
        EXPECT_LT(note - (start + c.at), 200) << "and not much later than sent";
    }
}

TEST(MpeSetupOutputPort, APortOpenedWhilePlayingGetsTheSetupBeforeItsFirstNote)
{
    Rig rig;
    rig.host.playing = true;
    rig.play(1.3);

    std::vector<test::HostMessage> port;
    rig.p.midiBridge.openSink(std::make_unique<PortRecorder>(port), "Recorder", false);
    rig.play(1.0);
    rig.p.midiBridge.servicePass(1000000);

    const auto setups = setupsIn(port, 48);
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_TRUE(setups[0].complete);
    for (const auto& e : port)
    {
        ASSERT_FALSE(e.message.isNoteOn()) << "a note-on reached the port before the set-up";
        if (e.message.isController() && e.message.getChannel() == 1 && e.message.getControllerNumber() == 100
            && e.message.getControllerValue() == 6)
            break;
    }
    rig.p.midiBridge.closePort();
}

TEST(MpeSetupOutputPort, AChangedBendRangeIsAnnouncedAgainWhilePlaying)
{
    Rig rig;
    rig.host.playing = true;
    rig.play(1.0);
    rig.received.clear();
    rig.p.mpePitchBendRange.store(12);
    rig.play(1.0);
    const auto setups = setupsIn(rig.received, 12);
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_TRUE(setups[0].complete);
}

}  // namespace
}  // namespace tq
