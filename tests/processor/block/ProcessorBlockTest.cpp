// What this processor's block does so far: the user interface's MIDI and the host's MIDI
// reach the host, the built-in instrument and the MIDI output bridge, without allocating or
// waiting once prepared.

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include "BlockDriver.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq
{
namespace
{

// Stands in for a MIDI port. The bridge takes ownership of the sink itself, so messages are
// written through a reference to the test's own vector, where the test can still read them
// afterwards.
class CollectingSink : public MidiBridgeOut::Sink
{
public:
    explicit CollectingSink(std::vector<juce::MidiMessage>& out) : sent(out) {}
    void send(const juce::MidiMessage& m) override { sent.push_back(m); }

private:
    std::vector<juce::MidiMessage>& sent;
};

TEST(ProcessorBlock, UiAndHostMidiReachTheBridgeWithoutEchoes)
{
    TonquillAudioProcessor p;
    std::vector<juce::MidiMessage> sent;
    p.midiBridge.openSink(std::make_unique<CollectingSink>(sent), "Fake", false);
    p.prepareToPlay(44100.0, 128);
    p.setBuiltInKind(BuiltInInstrumentType::synth);

    p.postUiEvent(juce::MidiMessage::noteOn(16, 64, static_cast<juce::uint8>(80)));
    juce::AudioBuffer<float> audio(2, 128);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 5);
    p.processBlock(audio, midi);
    // The sink's messages are checked only after a service pass, because processBlock alone is not
    // expected to have delivered them.
    p.midiBridge.servicePass(100000);

    ASSERT_EQ(sent.size(), 1u) << "the host's own note is not sent back out";
    EXPECT_EQ(sent[0].getNoteNumber(), 64);
    // The buffer is both input and output: the host's note 60 stays in it and the interface's note
    // 64 is merged in, making two.
    EXPECT_EQ(midi.getNumEvents(), 2) << "the host receives both";

    // This flag governs only what goes back to the host. The buffer must come out empty while the
    // bridge still carries the note-off, and since sent accumulates, it grows from one message to
    // two.
    p.midiOutputEnabled.store(false);
    p.postUiEvent(juce::MidiMessage::noteOff(16, 64));
    midi.clear();
    p.processBlock(audio, midi);
    EXPECT_TRUE(midi.isEmpty());
    p.midiBridge.servicePass(100010);
    EXPECT_EQ(sent.size(), 2u) << "the port still gets the note-off";
}

TEST(ProcessorBlock, OutputDisabledDiscardsWaitingUiMidi)
{
    TonquillAudioProcessor p;
    p.prepareToPlay(44100.0, 64);
    p.outputEnabled.store(false);
    p.postUiEvent(juce::MidiMessage::noteOn(16, 64, 0.5f));
    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    p.processBlock(audio, midi);
    for (const auto e : midi)
        EXPECT_FALSE(e.getMessage().isNoteOn()) << "switching off only ends notes";
    // The next two blocks show that the waiting note was dropped rather than held back: it must
    // not appear in a later block, nor once output is switched on again.
    midi.clear();
    p.processBlock(audio, midi);
    EXPECT_TRUE(midi.isEmpty());
    p.outputEnabled.store(true);
    p.processBlock(audio, midi);
    EXPECT_TRUE(midi.isEmpty());
}

TEST(ProcessorBlock, PreparedBlocksAllocateNothingAndOnlyTryTheCallbackLock)
{
    TonquillAudioProcessor p;
    p.prepareToPlay(48000.0, 512);
    p.setBuiltInKind(BuiltInInstrumentType::synth);
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    // Storage is reserved up front because merging events into a full buffer would make it grow,
    // and that would count as an allocation inside the block.
    midi.ensureSize(4096);
    p.processBlock(audio, midi);  // first block settles the synth

    for (int block = 0; block < 50; ++block)
    {
        p.postUiEvent(juce::MidiMessage::noteOn(16, 60 + block % 12, 0.7f));
        p.postTimedUiEvent(juce::MidiMessage::pitchWheel(16, 8192 + block));
        p.postUiEvent(juce::MidiMessage::noteOff(16, 60 + block % 12));
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, 48, 0.5f), 3);
        // The counters start after the events are posted and added, so only processBlock is
        // measured.
        test::AllocationCounter allocations;
        test::LockCounter locks;
        p.processBlock(audio, midi);
        EXPECT_EQ(allocations.count(), 0) << "block " << block;
        // One lock operation per block is tolerated, the single try on the callback lock; a second
        // one fails the test.
        EXPECT_LE(locks.count(), 1) << "block " << block;
    }
}

// Every edit brings a new revision; the block takes its playback list as published.
TEST(ProcessorBlock, BlocksAfterEditsOfAChoppedSketchAllocateNothing)
{
    TonquillAudioProcessor p;
    test::DriverPlayHead host;
    host.playing = true;
    p.setPlayHead(&host);
    p.prepareToPlay(48000.0, 256);
    NoteList notes;
    // Notes start a quarter beat apart and last a whole beat, so up to four overlap. Every third
    // one is chopped, which mixes both kinds in the playback list.
    for (int i = 0; i < 64; ++i)
    {
        NoteData n;
        n.nn = 48 + i % 24;
        n.start = i * 0.25;
        n.len = 1.0;
        n.PP = { { 0.0, 0.0 }, { 1.0, 1.0 } };
        n.chop = i % 3 == 0;
        n.chopSettings.CSlice = { 0.0, 0.5, 1.0 };
        notes.push_back(n);
    }
    p.mainSequence.setNotes(notes);
    // The notes are read back because the edits below address them by id, and the local list never
    // sets one.
    const auto ids = p.mainSequence.getNotes();
    juce::AudioBuffer<float> audio(2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 14);
    p.processBlock(audio, midi);

    int noteOns = 0;
    for (int block = 0; block < 40; ++block)
    {
        // Velocity runs from 1 to 40, so it is never zero and differs in every block. The second
        // edit steps through the ids by 7, which shares no factor with 64, so no note is moved
        // twice in 40 blocks.
        p.mainSequence.setNoteVelocity(ids[static_cast<size_t>(block % 64)].id, 1 + block);
        p.mainSequence.setNotePitchAndStartById(ids[static_cast<size_t>((block * 7) % 64)].id, 60, block * 0.25);
        // At 48 kHz, 24000 samples per beat is 120 bpm. Block 39 therefore starts at 39 * 256 /
        // 24000 = 0.416 beats, past the notes placed at 0 and 0.25.
        host.ppq = block * 256.0 / 24000.0;
        midi.clear();
        test::AllocationCounter allocations;
        p.processBlock(audio, midi);
        EXPECT_EQ(allocations.count(), 0) << "block " << block;
        for (const auto e : midi)
            noteOns += e.getMessage().isNoteOn() ? 1 : 0;
    }
    // Guards against an empty pass: blocks that played nothing would also allocate nothing.
    EXPECT_GT(noteOns, 0);
}

}  // namespace
}  // namespace tq
