/*
 * Feeds messages into a TonquillAudioProcessor as if they came from hardware, and checks what its
 * queue holds and which activity stamps change. Messages enter through receiveHardwareMidi(), wait
 * in midiInputQueue while midiInputOpen is set, and leave through processBlock() or a direct
 * drain. The tests set the flag and the port names themselves, so no real device is needed.
 */
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Empties the queue as a side effect. The messages are discarded and only the number reported by
// drain() is kept.
int drainCount(TonquillAudioProcessor& p)
{
    return p.midiInputQueue.drain([](const juce::MidiMessage&) {});
}

TEST(HardwareMidiInput, FilteredSystemMessages)
{
    for (int b : { 0xFE, 0xF8, 0xFA, 0xFC, 0xFB, 0xF2 })
        EXPECT_TRUE(MidiInputQueue::isFilteredSystemMessage(juce::MidiMessage(b, 0, 0))) << b;
    const juce::uint8 sysex[] = { 1, 2, 3 };
    EXPECT_TRUE(MidiInputQueue::isFilteredSystemMessage(juce::MidiMessage::createSysExMessage(sysex, 3)));
    EXPECT_FALSE(MidiInputQueue::isFilteredSystemMessage(juce::MidiMessage::noteOn(1, 60, 0.5f)));
    EXPECT_FALSE(MidiInputQueue::isFilteredSystemMessage(juce::MidiMessage::pitchWheel(1, 0)));
    // Not all system messages are filtered: the tune request 0xF6 passes.
    EXPECT_FALSE(MidiInputQueue::isFilteredSystemMessage(juce::MidiMessage(0xF6)));
}

TEST(HardwareMidiInput, ClockStampsActivityButIsNotQueued)
{
    TonquillAudioProcessor p;
    // A port's position in this list is its stamp index, so "Pads" is 1 and "Keys" is 0.
    p.midiInputQueue.setPortNames({ "Keys", "Pads" });
    p.midiInputOpen.store(true);
    const juce::String pads("Pads");
    p.receiveHardwareMidi(&pads, juce::MidiMessage::midiClock());
    // A stamp of 0 means no activity yet. The clock sets the stamp for any message but leaves the
    // one for channel messages untouched.
    EXPECT_NE(p.midiInputQueue.getAnyStamp(1), 0u);
    EXPECT_EQ(p.midiInputQueue.getChannelStamp(1), 0u);
    EXPECT_EQ(p.midiInputQueue.getAnyStamp(0), 0u);
    EXPECT_EQ(p.midiInputQueue.numWaiting(), 0);
    EXPECT_GE(p.msSinceDeviceActivity("Pads", false), 0);
    // The second argument restricts the question to channel messages. The answer is -1 when there
    // were none, and also for an unknown name.
    EXPECT_EQ(p.msSinceDeviceActivity("Pads", true), -1);
    EXPECT_EQ(p.msSinceDeviceActivity("Nope", false), -1);

    p.receiveHardwareMidi(&pads, juce::MidiMessage::noteOn(1, 60, 0.5f));
    EXPECT_NE(p.midiInputQueue.getChannelStamp(1), 0u);
    EXPECT_EQ(p.midiInputQueue.numWaiting(), 1);
}

TEST(HardwareMidiInput, UnknownPortIsQueuedWithoutStamp)
{
    TonquillAudioProcessor p;
    p.midiInputQueue.setPortNames({ "Keys" });
    p.midiInputOpen.store(true);
    const juce::String other("Other");
    p.receiveHardwareMidi(&other, juce::MidiMessage::noteOn(1, 60, 0.5f));
    EXPECT_EQ(p.midiInputQueue.getAnyStamp(0), 0u);
    EXPECT_EQ(p.midiInputQueue.numWaiting(), 1);
}

TEST(HardwareMidiInput, NothingIsQueuedWhileNoPortIsOpen)
{
    TonquillAudioProcessor p;
    // The flag is left at its initial value, and the note is dropped instead of waiting for a port
    // to open.
    p.receiveHardwareMidi(nullptr, juce::MidiMessage::noteOn(1, 60, 0.5f));
    EXPECT_EQ(p.midiInputQueue.numWaiting(), 0);
}

TEST(HardwareMidiInput, QueueLimitAndDrainIntoTheBlock)
{
    TonquillAudioProcessor p;
    p.midiInputOpen.store(true);
    for (int i = 0; i < 4096; ++i)
        p.receiveHardwareMidi(nullptr, juce::MidiMessage::controllerEvent(1, 7, i % 128));
    EXPECT_EQ(p.midiInputQueue.numWaiting(), 4095) << "the 4096th waiting message is dropped";

    p.prepareToPlay(44100.0, 64);
    p.setBuiltInKind(BuiltInInstrumentType::synth);
    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    // One 64-sample block must take over the whole backlog of 4095 messages, however short it is.
    p.processBlock(audio, midi);
    EXPECT_EQ(p.midiInputQueue.numWaiting(), 0);
    EXPECT_EQ(midi.getNumEvents(), 4095);

    // After the drain the queue accepts messages again, so hitting the limit has no lasting
    // effect.
    p.receiveHardwareMidi(nullptr, juce::MidiMessage::noteOn(1, 60, 0.5f));
    EXPECT_EQ(p.midiInputQueue.numWaiting(), 1);
    EXPECT_EQ(drainCount(p), 1);
}

TEST(HardwareMidiInput, EnablingUnknownDevicesFailsAndChangesNothing)
{
    TonquillAudioProcessor p;
    EXPECT_TRUE(p.setMidiInputEnabled("", true));
    EXPECT_FALSE(p.setMidiInputEnabled("No Such Device 4711", true));
    EXPECT_TRUE(p.getMidiInputDeviceNames().isEmpty());
    EXPECT_FALSE(p.midiInputOpen.load());
    p.setMidiInputDeviceNames({ "A", "A" });
    EXPECT_TRUE(p.setMidiInputEnabled("A", false));
    EXPECT_TRUE(p.getMidiInputDeviceNames().isEmpty()) << "every occurrence of the name goes";
}

}  // namespace
}  // namespace tq
