// The MPE set-up in the processor's MIDI output: the configuration message (RPN 6 on channel 1
// with the member count) and the pitch-bend sensitivity (RPN 0) on every member channel reach
// the host and the MIDI out port whenever their output starts, and ahead of the first note:
// at every start of the host's transport, when the MIDI output or the port is switched on
// while playing, and when the output mode comes back to MPE. They are not repeated block
// after block.

#include "BlockDriver.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tq
{
namespace
{

constexpr int kBlock = 256;

// The whole set-up as the engine writes it: the configuration of 14 member channels on
// channel 1, then RPN 0 on channels 1 to 15 (the members at `range`).
struct SetupSeen
{
    std::int64_t at = -1;  // the sample of its configuration message
    bool complete = false;  // every member channel's range follows it
};

std::vector<SetupSeen> setupsIn(const std::vector<test::HostMessage>& got, int range)
{
    const auto cc = [&](size_t k, int channel, int number, int value) {
        if (k >= got.size())
            return false;
        const auto& m = got[k].message;
        return m.isController() && m.getChannel() == channel && m.getControllerNumber() == number
               && m.getControllerValue() == value;
    };
    std::vector<SetupSeen> out;
    for (size_t k = 0; k + 2 < got.size(); ++k)
    {
        if (!(cc(k, 1, 101, 0) && cc(k + 1, 1, 100, 6)))
            continue;
        SetupSeen s;
        s.at = got[k].at;
        s.complete = cc(k + 2, 1, 6, 14);
        // each member's RPN 0 (101 0, 100 0, 6 range) in channel order after it
        size_t j = k + 3;
        for (int ch = 2; ch <= 15 && s.complete; ++ch)
        {
            while (j + 2 < got.size() && !(cc(j, ch, 101, 0) && cc(j + 1, ch, 100, 0)))
                ++j;
            s.complete = cc(j, ch, 101, 0) && cc(j + 1, ch, 100, 0) && cc(j + 2, ch, 6, range) && got[j].at == s.at;
            j += 3;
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
    EXPECT_EQ(setups[0].at, from) << "at the first block's start";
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
