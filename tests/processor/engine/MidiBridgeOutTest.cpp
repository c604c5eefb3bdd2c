/*
 * Drives MidiBridgeOut by hand and compares what reaches a recording sink with the expected
 * messages. In the fixture, push() places a block in the ring and a pass at a chosen millisecond
 * drains it, sending each message or parking it until its interval is over. Pacing therefore
 * depends only on the times a test passes in. Further tests cover the static classification of
 * messages, opening ports by name, and the bridge running its own thread.
 */
#include "processor/engine/MidiBridgeOut.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace tq
{
namespace
{

// The time is the clock reading when the sink is called, not when the message was pushed.
struct Sent
{
    std::uint32_t at;
    juce::MidiMessage message;
};

// Holds references to the log and the clock, so both must outlive the bridge that owns the sink.
class RecordingSink : public MidiBridgeOut::Sink
{
public:
    RecordingSink(std::vector<Sent>& log, const std::uint32_t& clock) : sent(log), now(clock) {}
    void send(const juce::MidiMessage& m) override { sent.push_back({ now, m }); }

private:
    std::vector<Sent>& sent;
    const std::uint32_t& now;
};

// A bridge on a recording sink, driven by hand with a fake clock (no bridge thread).
class Bridge : public ::testing::Test
{
protected:
    // The final false keeps the bridge thread off, so nothing leaves the ring until pass() is
    // called.
    void SetUp() override { bridge.openSink(std::make_unique<RecordingSink>(sent, now), "Fake Port", false); }

    void push(const juce::MidiBuffer& out, const juce::MidiBuffer& incoming = {}) { bridge.push(out, incoming); }
    void pass(std::uint32_t at)
    {
        // The clock is set before the pass so that the messages sent in it are stamped with this
        // time.
        now = at;
        bridge.servicePass(at);
    }

    // The clock and the log are declared before the bridge. Members are destroyed in reverse
    // order, so the bridge and its sink go first, while the references are still valid.
    std::uint32_t now = 100000;
    std::vector<Sent> sent;
    MidiBridgeOut bridge;
};

// Gives each message its own sample position, 0, 1, 2 and so on, so the buffer keeps the listed
// order.
juce::MidiBuffer bufferOf(std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer b;
    int i = 0;
    for (const auto& m : messages)
        b.addEvent(m, i++);
    return b;
}

TEST_F(Bridge, PitchBendsAreCoalescedToTheRate)
{
    bridge.rate.store(100);  // base 10 ms
    juce::MidiBuffer out;
    for (int i = 0; i < 50; ++i)
        out.addEvent(juce::MidiMessage::pitchWheel(1, 8192 + i * 10), i);
    push(out);
    // The first bend goes out at once because its key has no running interval. The other 49 are
    // parked, each replacing the one before, until 10 ms have passed.
    pass(100000);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.getPitchWheelValue(), 8192);
    pass(100005);
    EXPECT_EQ(sent.size(), 1u);
    pass(100010);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].message.getPitchWheelValue(), 8192 + 49 * 10) << "only the newest value leaves the park slot";
    // The slot was emptied at 100010, so a later pass has nothing to repeat.
    pass(100040);
    EXPECT_EQ(sent.size(), 2u);
}

struct IntervalCase { juce::MidiMessage message; int expectedInterval; };

// With a base of 10 ms, controller 7 waits four times the base, controller 74 and channel pressure
// twice, pitch bend once, and controller 64 not at all.
TEST_F(Bridge, IntervalsPerControllerKind)
{
    bridge.rate.store(100);
    const IntervalCase cases[] = {
        { juce::MidiMessage::controllerEvent(1, 7, 0), 40 },
        { juce::MidiMessage::controllerEvent(1, 74, 0), 20 },
        { juce::MidiMessage::channelPressureChange(1, 0), 20 },
        { juce::MidiMessage::pitchWheel(1, 0), 10 },
        { juce::MidiMessage::controllerEvent(1, 64, 0), 0 },
    };
    std::uint32_t t = 200000;
    for (const auto& c : cases)
    {
        sent.clear();
        auto first = c.message;
        auto second = c.message;
        push(bufferOf({ first }));
        pass(t);
        // A second value right away is held back for the interval (or sent at once when the
        // controller is never paced).
        juce::MidiBuffer b;
        b.addEvent(second, 0);
        push(b);
        pass(t + 1);
        if (c.expectedInterval == 0)
        {
            EXPECT_EQ(sent.size(), 2u) << c.message.getDescription();
        }
        else
        {
            EXPECT_EQ(sent.size(), 1u) << c.message.getDescription();
            // Probes both sides of the limit: for controller 7 the second value is still held at t
            // + 39 and leaves at t + 40.
            pass(t + static_cast<std::uint32_t>(c.expectedInterval) - 1);
            EXPECT_EQ(sent.size(), 1u) << c.message.getDescription();
            pass(t + static_cast<std::uint32_t>(c.expectedInterval));
            EXPECT_EQ(sent.size(), 2u) << c.message.getDescription();
        }
        // A step of 1000 ms is far longer than the longest interval of 40 ms, so no wait reaches
        // into the next case.
        t += 1000;
    }
}

TEST_F(Bridge, NotesGoOutAtOnceAndOvertakeAParkedBend)
{
    bridge.rate.store(100);
    push(bufferOf({ juce::MidiMessage::pitchWheel(2, 100) }));
    pass(100000);
    push(bufferOf({ juce::MidiMessage::pitchWheel(2, 200), juce::MidiMessage::noteOn(2, 60, 0.5f),
                    juce::MidiMessage::noteOff(2, 60) }));
    // One millisecond after the first bend the second must wait, but the notes behind it in the
    // same block do not wait with it.
    pass(100001);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[1].message.isNoteOn());
    EXPECT_TRUE(sent[2].message.isNoteOff());
    pass(100010);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].message.getPitchWheelValue(), 200);
}

// The rate stays at its default here. All 20 values share one coalescing key, yet none replaces
// another.
TEST_F(Bridge, RateZeroSendsEverythingInOrder)
{
    juce::MidiBuffer out;
    for (int i = 0; i < 20; ++i)
        out.addEvent(juce::MidiMessage::controllerEvent(1, 7, i), i);
    push(out);
    pass(100000);
    ASSERT_EQ(sent.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sent[static_cast<size_t>(i)].message.getControllerValue(), i);
}

TEST_F(Bridge, EchoesOfIncomingMidiAreHeldBack)
{
    const auto incomingNote = juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100));
    const auto engineNote = juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(90));
    // The two notes differ only in velocity, so the comparison with the incoming MIDI must include
    // it: the copy with 100 is held back and the one with 90 passes.
    push(bufferOf({ incomingNote, engineNote }), bufferOf({ incomingNote }));
    pass(100000);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.getVelocity(), 90);
    EXPECT_EQ(bridge.echoCount.load(), 1);

    // With passthrough on, the same echo is sent, which brings the log from one message to two.
    bridge.passthrough.store(true);
    push(bufferOf({ incomingNote }), bufferOf({ incomingNote }));
    pass(100001);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(Bridge, AFullRingDropsControllersButNeverNoteOffs)
{
    // One huge block: controllers, 128 notes on channel 3, enough notes on channel 4 to fill
    // the ring, then the note-offs of channel 3.
    juce::MidiBuffer out;
    // The controllers alone outnumber the ring's slots. They must stop kControllerReserve slots
    // early, otherwise the note-ons that follow would find no room.
    for (int i = 0; i < 8800; ++i)
        out.addEvent(juce::MidiMessage::controllerEvent(1 + i % 16, 7, i % 128), 0);
    for (int i = 0; i < 128; ++i)
        out.addEvent(juce::MidiMessage::noteOn(3, i, 0.5f), 1);
    for (int i = 0; i < 1000; ++i)
        out.addEvent(juce::MidiMessage::noteOn(4, i % 128, 0.5f), 2);
    // These arrive when the ring is already full, and losing one would leave a note hanging at the
    // receiver.
    for (int i = 0; i < 128; ++i)
        out.addEvent(juce::MidiMessage::noteOff(3, i), 3);
    push(out);
    EXPECT_EQ(bridge.numWaiting(), MidiBridgeOut::kCapacity - 1);
    EXPECT_GT(bridge.droppedCount.load(), 0);
    // The default rate coalesces nothing, so one pass delivers every accepted controller and the
    // count below can be exact.
    pass(100000);

    std::set<int> ons, offs;
    int controllers = 0;
    for (const auto& s : sent)
    {
        if (s.message.getChannel() == 3 && s.message.isNoteOn())
            ons.insert(s.message.getNoteNumber());
        else if (s.message.getChannel() == 3 && s.message.isNoteOff())
        {
            // The set grows as the log is read in order, so a count of 0 means the note-off came
            // too early.
            EXPECT_EQ(ons.count(s.message.getNoteNumber()), 1u) << "note-off before its note-on";
            offs.insert(s.message.getNoteNumber());
        }
        else if (s.message.isController())
            ++controllers;
    }
    EXPECT_EQ(ons.size(), 128u);
    EXPECT_EQ(offs.size(), 128u) << "every note-off arrives although the ring was full";
    EXPECT_EQ(controllers, MidiBridgeOut::kCapacity - 1 - MidiBridgeOut::kControllerReserve);
}

TEST_F(Bridge, AnEmptyRingTakes8191Messages)
{
    juce::MidiBuffer out;
    for (int i = 0; i < 9000; ++i)
        out.addEvent(juce::MidiMessage::noteOn(1 + i % 16, i % 128, 0.5f), 0);
    push(out);
    // Of the 9000 notes, 809 find no slot.
    EXPECT_EQ(bridge.numWaiting(), 8191);
    pass(100000);
    EXPECT_EQ(sent.size(), 8191u);
}

TEST(BridgeStatics, KeysAndImmediacy)
{
    // A key is (channel - 1) * 131 plus a slot: the controller number, 128 for pitch bend or 129
    // for channel pressure. Bend on channel 16 gives 15 * 131 + 128 = 2093. Messages that are
    // never coalesced give -1.
    EXPECT_EQ(MidiBridgeOut::coalesceKey(juce::MidiMessage::controllerEvent(1, 7, 0)), 7);
    EXPECT_EQ(MidiBridgeOut::coalesceKey(juce::MidiMessage::controllerEvent(3, 7, 0)), 2 * 131 + 7);
    EXPECT_EQ(MidiBridgeOut::coalesceKey(juce::MidiMessage::pitchWheel(16, 0)), 15 * 131 + 128);
    EXPECT_EQ(MidiBridgeOut::coalesceKey(juce::MidiMessage::channelPressureChange(1, 5)), 129);
    EXPECT_EQ(MidiBridgeOut::coalesceKey(juce::MidiMessage::noteOn(1, 60, 0.5f)), -1);
    // The two lists meet at the range edges: 31 is paced and 32 immediate, 69 immediate and 70
    // paced, and likewise at 97/98, 101/102 and 119/120.
    for (int cc : { 6, 32, 64, 69, 98, 101, 120, 123, 127 })
        EXPECT_TRUE(MidiBridgeOut::isImmediate(juce::MidiMessage::controllerEvent(1, cc, 0))) << cc;
    for (int cc : { 0, 5, 7, 31, 70, 74, 97, 102, 119 })
        EXPECT_FALSE(MidiBridgeOut::isImmediate(juce::MidiMessage::controllerEvent(1, cc, 0))) << cc;
    EXPECT_TRUE(MidiBridgeOut::isImmediate(juce::MidiMessage::programChange(1, 3)));
    EXPECT_TRUE(MidiBridgeOut::isImmediate(juce::MidiMessage::aftertouchChange(1, 60, 3)));
    EXPECT_FALSE(MidiBridgeOut::isImmediate(juce::MidiMessage::pitchWheel(1, 0)));
}

TEST(BridgePorts, UnknownPortLeavesTheBridgeClosed)
{
    MidiBridgeOut bridge;
    EXPECT_TRUE(bridge.openPort(""));
    EXPECT_FALSE(bridge.isOpen());
    EXPECT_FALSE(bridge.openPort("No Such Port 12345"));
    EXPECT_FALSE(bridge.isOpen());
    EXPECT_EQ(bridge.getPortName(), "");
    juce::MidiBuffer out;
    out.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    bridge.push(out, {});
    // A closed bridge ignores push(), so no messages pile up for a port opened later.
    EXPECT_EQ(bridge.numWaiting(), 0);
}

TEST(BridgePortsConcurrency, ThreadDrainsAndCloseDiscardsWaitingMessages)
{
    std::vector<Sent> sent;
    // The bridge thread reads this clock through the sink, so it must not be written while the
    // thread runs.
    std::uint32_t now = 0;
    MidiBridgeOut bridge;
    bridge.openSink(std::make_unique<RecordingSink>(sent, now), "Fake", true);
    EXPECT_TRUE(bridge.isThreadRunning());
    juce::MidiBuffer out;
    out.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    bridge.push(out, {});
    // The thread may or may not have sent the note by now. The test therefore makes no claim about
    // the log, only that nothing is waiting afterwards.
    bridge.closePort();
    EXPECT_FALSE(bridge.isThreadRunning());
    EXPECT_EQ(bridge.numWaiting(), 0);
    EXPECT_EQ(bridge.getPortName(), "");
}

}  // namespace
}  // namespace tq
