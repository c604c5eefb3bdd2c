// The processor's block driven like a host drives it: notes of the sketch through the engine
// into each built-in instrument and out to the host, the host's and the own transport with
// loops, state switching at the bar line, panic, stop and output off, controller lanes, the
// metronome and the meters.

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include "BlockDriver.h"
#include "hosting/FakeInstance.h"
#include "instruments/Sf2Builder.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace tq
{
namespace
{

// Each test builds a rig around a real processor, sets its atomics, parameters or sequences, and
// pushes audio and MIDI blocks through processBlock. The rig stores what comes back with absolute
// sample positions, and moves the host's play head on after the block, so a test can compare
// events with positions worked out from 48 kHz and the tempo. Work belonging to the message thread
// runs only where a test polls for it between blocks. The real-time tests call processBlock
// directly, so that their counters see nothing but the processor's own work.
constexpr double kRate = 48000.0;
constexpr double kSamplesPerBeat = 24000.0;  // 120 bpm at 48 kHz

using FakeHostPlayHead = test::DriverPlayHead;

// One MIDI message the host received, with its sample position counted from the first block.
struct HostEvent
{
    // Block start plus the event's offset inside the block, so events of different blocks compare
    // directly.
    std::int64_t at;
    juce::MidiMessage message;
};

// Start and length are in beats; every other field keeps the default of NoteData.
NoteData makeNote(int pitch, double start, double len)
{
    NoteData n;
    n.nn = pitch;
    n.start = start;
    n.len = len;
    return n;
}

// Owns the processor, a play head and the buffers, and plays the part of the host. The state
// carries over from block to block: position counts all samples run through block(), and received
// grows until a test clears it.
struct BlockRig
{
    TonquillAudioProcessor p;
    FakeHostPlayHead host;
    std::vector<HostEvent> received;
    std::int64_t position = 0;
    // Peak of the latest block alone, over both channels. Use the result of runFor for the peak of
    // a longer stretch.
    float lastPeak = 0.0f;
    // Set by NaN and by infinity, and never reset, so one check at the end of a test covers all
    // its blocks.
    bool sawNaN = false;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;

    // Without a host no play head is set, and the tests then drive the processor's own transport.
    // maxBlock also fixes the size of the audio buffer, so it is the upper limit for the n of
    // block().
    explicit BlockRig(int maxBlock = 512, bool withHost = true)
    {
        if (withHost)
            p.setPlayHead(&host);
        p.prepareToPlay(kRate, maxBlock);
        audio.setSize(2, maxBlock);
        // Reserved up front, so that adding events in the allocation tests need not grow the
        // buffer.
        midi.ensureSize(65536);
    }

    // Runs one block of n samples; `hostInput` fills the host's MIDI first.
    void block(int n, const std::function<void(juce::MidiBuffer&)>& hostInput = {})
    {
        // The view borrows the memory of audio and copies nothing, which is why n must not exceed
        // the maxBlock given to the constructor.
        juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), 2, n);
        view.clear();
        midi.clear();
        if (hostInput)
            hostInput(midi);
        // The same buffer goes in with the host's input and comes out with the processor's output,
        // so it is read only after the call.
        p.processBlock(view, midi);
        for (const auto e : midi)
            received.push_back({ position + e.samplePosition, e.getMessage() });
        lastPeak = view.getMagnitude(0, n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                if (!std::isfinite(view.getSample(ch, i)))
                    sawNaN = true;
        // Moved on after the events were stored, because their positions count from the start of
        // this block.
        position += n;
        // 512 samples at 120 bpm add 512 / 48000 * 2 = 0.0213 beats. A stopped host keeps its
        // position.
        if (host.playing)
            host.ppq += n / kRate * host.bpm / 60.0;
    }

    void run(int blocks, int n)
    {
        for (int i = 0; i < blocks; ++i)
            block(n);
    }

    // Runs blocks until `samples` have passed; returns the largest peak seen.
    float runFor(std::int64_t samples, int n)
    {
        // Whole blocks only, so the run may overshoot: 12000 samples in blocks of 512 take 24
        // blocks, which is 12288 samples.
        float peak = 0.0f;
        const auto end = position + samples;
        while (position < end)
        {
            block(n);
            peak = std::max(peak, lastPeak);
        }
        return peak;
    }

    // A negative pitch matches every note. A note-on with velocity 0 counts as a note-off and is
    // left out.
    std::vector<HostEvent> noteOns(int pitch = -1) const
    {
        std::vector<HostEvent> out;
        for (const auto& e : received)
            if (e.message.isNoteOn() && (pitch < 0 || e.message.getNoteNumber() == pitch))
                out.push_back(e);
        return out;
    }
};

// ---- routing to each built-in instrument -----------------------------------------------------------

struct TempFolder
{
    // The random part of the name keeps test processes that run at the same time out of each
    // other's folders.
    juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("tq_block_" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
};

// One second of a 440 Hz sine at half scale, mono and 16 bit. The writer owns the stream and is
// destroyed on return, so the file is complete before the caller loads it.
juce::File writeSineWav(const juce::File& file)
{
    juce::AudioBuffer<float> sine(1, 48000);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample(0, i, 0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0)));
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(new juce::FileOutputStream(file), 48000.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer(sine, 0, sine.getNumSamples());
    return file;
}

// The parameter is the built-in instrument, so one test body covers all three.
class InstrumentRouting : public ::testing::TestWithParam<BuiltInInstrumentType>
{
};

// Follows one note from the sketch to the audio and to the host, then stops the host in the middle
// of the note and waits for silence.
TEST_P(InstrumentRouting, SketchNotesSoundInTheInstrumentAndReachTheHostThenFallSilentAfterStop)
{
    // Declared before the rig and so destroyed after it: the files outlive the processor that
    // loaded them.
    TempFolder tmp;
    BlockRig rig;
    const auto kind = GetParam();
    if (kind == BuiltInInstrumentType::sampler)
    {
        ASSERT_TRUE(rig.p.builtInSampler.loadSample(writeSineWav(tmp.dir.getChildFile("sine.wav")).getFullPathName()));
    }
    else if (kind == BuiltInInstrumentType::soundFont)
    {
        test::Sf2Builder b;
        b.samples.push_back(test::Sf2Builder::sine("s", 441, 4000, 69));
        b.instruments.push_back({ "i", { test::Sf2Builder::Zone{ { test::Sf2Builder::gen(54, 1), test::Sf2Builder::gen(53, 0) } } } });
        b.presets.push_back({ "p", 0, 0, { test::Sf2Builder::Zone{ { test::Sf2Builder::gen(41, 0) } } } });
        // The font has one sample, one instrument and one preset. It is built in memory, then
        // written out because loadFile takes a path.
        const auto bytes = b.build();
        auto file = tmp.dir.getChildFile("s.sf2");
        file.replaceWithData(bytes.data(), bytes.size());
        juce::String error;
        ASSERT_TRUE(rig.p.soundFontPlayer.loadFile(file.getFullPathName(), error)) << error;
    }
    rig.p.setBuiltInKind(kind);
    rig.p.mainSequence.setNotes({ makeNote(60, 0.0, 1.0) });

    rig.host.playing = true;
    // Half a beat ends well before the note's end at sample 24000, so the note is still held when
    // the host stops.
    const float playingPeak = rig.runFor(static_cast<std::int64_t>(kSamplesPerBeat / 2), 512);
    EXPECT_GT(playingPeak, 0.01f) << "the note sounds";
    const auto ons = rig.noteOns(60);
    // Must stop the test on failure, since the checks below index the first element.
    ASSERT_EQ(ons.size(), 1u);
    // A note at the host's start follows the MPE set-up, which goes a tick of 1920 a beat
    // apart for each of its 14 steps (13 samples at 120 BPM and 48 kHz).
    EXPECT_LE(ons[0].at, 14 * 13) << "the engine's note-on follows the set-up at the host's start";
    EXPECT_EQ(ons[0].message.getChannel(), 2) << "first member channel of the MPE output";

    // The only cause of the note-off looked for below: the play head stands still from here and
    // never reaches the end of the note.
    rig.host.playing = false;
    // Four seconds give the release of each instrument time to fade before the level is checked.
    rig.runFor(static_cast<std::int64_t>(kRate * 4), 512);
    bool noteOff = false;
    for (const auto& e : rig.received)
        noteOff = noteOff || (e.message.isNoteOff() && e.message.getNoteNumber() == 60);
    EXPECT_TRUE(noteOff);
    rig.block(512);
    EXPECT_LT(rig.lastPeak, 0.0005f) << "silent after the transport stopped";
    EXPECT_FALSE(rig.sawNaN);
}

INSTANTIATE_TEST_SUITE_P(Kinds, InstrumentRouting,
                         ::testing::Values(BuiltInInstrumentType::synth, BuiltInInstrumentType::sampler,
                                           BuiltInInstrumentType::soundFont));

// With an instrument chosen, host MIDI comes back out at its own sample position. With MIDI output
// off, the same path returns an empty buffer.
TEST(ProcessorBlockRouting, HostMidiPassesThroughAndMidiOutputOffSendsTheHostNothing)
{
    BlockRig rig;
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.block(256, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 50, 0.8f), 17); });
    ASSERT_EQ(rig.noteOns(50).size(), 1u);
    EXPECT_EQ(rig.noteOns(50)[0].at, 17) << "the host's note keeps its sample position";
    EXPECT_GT(rig.lastPeak, 0.0f);

    rig.p.midiOutputEnabled.store(false);
    rig.received.clear();
    // Even a note-off is held back from the host while MIDI output is off.
    rig.block(256, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOff(1, 50), 3); });
    EXPECT_TRUE(rig.received.empty());
}

// No built-in kind is set and no plug-in is loaded. The two pitches tell the sources apart: 64
// comes from the sketch, 50 from the host.
TEST(ProcessorBlockRouting, WithoutAnInstrumentTheAudioIsClearedAndHostMidiIsNotEchoed)
{
    BlockRig rig;
    rig.p.mainSequence.setNotes({ makeNote(64, 0.0, 1.0) });
    rig.host.playing = true;
    // The set-up at the host's start takes up to 14 * 13 = 182 samples, so a block of 256 still
    // has room for the note-on behind it.
    rig.block(256, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 50, 0.8f), 0); });
    EXPECT_EQ(rig.noteOns(64).size(), 1u) << "the engine's notes still reach the host";
    EXPECT_TRUE(rig.noteOns(50).empty());
    EXPECT_EQ(rig.lastPeak, 0.0f);
}

// Both notes start together and the range 5 to 6 has just two channels, so each note must get a
// channel of its own.
TEST(ProcessorBlockRouting, ChannelRotationMovesMemberNotesOntoTheRangeAfterResets)
{
    BlockRig rig;
    rig.p.multiChannelOut.store(true);
    rig.p.multiChLo.store(5);
    rig.p.multiChHi.store(6);
    rig.p.mainSequence.setNotes({ makeNote(60, 0.0, 1.0), makeNote(64, 0.0, 1.0) });
    rig.host.playing = true;
    rig.block(256);
    int resets = 0;
    for (const auto& e : rig.received)
        if (e.message.isAllNotesOff())
            ++resets;
    EXPECT_EQ(resets, 15) << "the rotation switching on resets channels 1 to 15";
    const auto ons = rig.noteOns();
    ASSERT_EQ(ons.size(), 2u);
    for (const auto& e : ons)
    {
        EXPECT_GE(e.message.getChannel(), 5);
        EXPECT_LE(e.message.getChannel(), 6);
    }
    EXPECT_NE(ons[0].message.getChannel(), ons[1].message.getChannel());
}

// Learning takes one note and ends at once. After that the learned note drives two flags: held
// follows the key, latched changes on the note-on.
TEST(ProcessorBlockRouting, VoiceTriggerNoteIsLearnedWithoutTriggeringThenToggles)
{
    BlockRig rig;
    auto& b = rig.p.block;
    b.voiceTriggerLearn.store(true);
    rig.block(64, [](juce::MidiBuffer& m) {
        m.addEvent(juce::MidiMessage::noteOn(1, 36, 0.8f), 0);
        // A second note in the same block must not replace the first: 36 has already ended the
        // learning when 38 arrives at sample 5.
        m.addEvent(juce::MidiMessage::noteOn(1, 38, 0.8f), 5);
    });
    EXPECT_EQ(b.voiceTriggerNote.load(), 36);
    EXPECT_FALSE(b.voiceTriggerLearn.load());
    EXPECT_FALSE(b.voiceTriggerHeld.load()) << "the learning note-on is no trigger";
    EXPECT_FALSE(b.voiceTriggerLatched.load());

    rig.block(64, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 36, 0.8f), 0); });
    EXPECT_TRUE(b.voiceTriggerHeld.load());
    EXPECT_TRUE(b.voiceTriggerLatched.load());
    // The release clears held and leaves latched alone, so latched survives until another note-on.
    rig.block(64, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOff(1, 36), 0); });
    EXPECT_FALSE(b.voiceTriggerHeld.load());
    EXPECT_TRUE(b.voiceTriggerLatched.load());
}

// Learning takes two steps: the block catches the note, then applyPendingTriggerLearn writes it
// into the cue list outside the block. Without the second call the cue would keep its old note.
TEST(ProcessorBlockRouting, TriggerLearnTakesTheFirstPlayedNoteOrAWaitingPreview)
{
    BlockRig rig;
    rig.p.triggerCues = TriggerCueList(3);
    // The cue list was replaced directly, so the data derived from it has to be published again
    // before a block uses it.
    rig.p.republishTriggerData();
    rig.p.startTriggerLearn(2);
    rig.block(64, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 61, 0.8f), 9); });
    rig.p.applyPendingTriggerLearn();
    EXPECT_EQ(rig.p.triggerCues[2].note, 61);

    rig.p.startTriggerLearn(1);
    rig.p.postUiEvent(juce::MidiMessage::noteOn(16, 47, 0.8f));
    rig.block(64);
    rig.p.applyPendingTriggerLearn();
    EXPECT_EQ(rig.p.triggerCues[1].note, 47) << "a preview note waiting in the ring teaches too";
}

// The ignore flag alone must not cut the user off: no hardware input is open here, so the host's
// note still gets through.
TEST(ProcessorBlockRouting, IgnoringHostMidiNeedsAnOpenHardwareInput)
{
    BlockRig rig;
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.p.block.midiInIgnoreHost.store(true);
    rig.block(64, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 52, 0.8f), 0); });
    EXPECT_EQ(rig.noteOns(52).size(), 1u);
}

// ---- hosted instrument ----------------------------------------------------------------------------

struct HostedRig : BlockRig
{
    // Points into the instance that the synth host owns after the adoption, so it must not be used
    // once the plug-in is unloaded.
    test::FakeInstance* fake = nullptr;
    HostedRig() : BlockRig(4096)
    {
        auto instance = std::make_unique<test::FakeInstance>();
        // Taken before the move, which leaves the unique_ptr empty.
        fake = instance.get();
        EXPECT_TRUE(p.synthHost.adoptPluginInstance(std::move(instance), test::FakeInstance::describe()));
        EXPECT_TRUE(p.synthHost.isPluginLoaded());
        // A new instance stays quiet for a moment before it gets blocks.
        for (int i = 0; i < 100 && fake->calls.load() == 0; ++i)
            block(4096);
        EXPECT_GT(fake->calls.load(), 0);
        // Drops what the waiting blocks sent to the host. The fake's own event list is not
        // cleared, so it still holds everything the instrument got so far.
        received.clear();
    }

    std::vector<juce::MidiMessage> instrumentGot(int channel) const
    {
        std::vector<juce::MidiMessage> out;
        // The low four bits of the status byte hold the channel counted from 0, so 0x9d is a
        // note-on for channel 14.
        for (const auto& e : fake->events)
            if ((e.bytes[0] & 0x0f) + 1 == channel)
                out.push_back(juce::MidiMessage(e.bytes[0], e.bytes[1], e.bytes[2]));
        return out;
    }
};

// The preview is posted on channel 16 and has to reach the instrument on channel 14 instead, with
// pressure, controller 74 and controller 10 ahead of the note-on, so that the voice starts with
// its expression in place.
TEST(ProcessorBlockHosted, PreviewNoteWhileStoppedArrivesOnChannel14AfterTheLastExpression)
{
    HostedRig rig;
    rig.block(256);
    rig.p.postUiEvent(juce::MidiMessage::noteOn(16, 64, 0.5f));
    rig.block(256);
    const auto got = rig.instrumentGot(14);
    // Exactly four events: the block before the preview must have sent nothing on channel 14.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[0].isChannelPressure());
    EXPECT_EQ(got[0].getChannelPressureValue(), 127);
    EXPECT_TRUE(got[1].isControllerOfType(74));
    EXPECT_EQ(got[1].getControllerValue(), 64);
    EXPECT_TRUE(got[2].isControllerOfType(10));
    EXPECT_TRUE(got[3].isNoteOn());
    EXPECT_EQ(got[3].getNoteNumber(), 64);
    EXPECT_TRUE(rig.instrumentGot(16).empty());
}

// Mode 1 is not MPE: the same preview note goes to channel 1, and nothing may bend channel 16,
// where the preview was posted.
TEST(ProcessorBlockHosted, OutsideMpeModePreviewsGoToChannelOneAndTheirBendIsDropped)
{
    HostedRig rig;
    rig.p.midiOutputMode.store(1);
    rig.block(256);
    rig.p.postUiEvent(juce::MidiMessage::pitchWheel(16, 9000));
    rig.p.postUiEvent(juce::MidiMessage::noteOn(16, 65, 0.5f));
    rig.block(256);
    bool bend = false, note = false;
    for (const auto& e : rig.fake->events)
    {
        // Status 0xe0 is pitch bend, and the low nibble 15 means channel 16.
        bend = bend || ((e.bytes[0] & 0xf0) == 0xe0 && (e.bytes[0] & 0x0f) == 15);
        note = note || (e.bytes[0] == 0x90 && e.bytes[1] == 65);
    }
    EXPECT_FALSE(bend);
    EXPECT_TRUE(note) << "note-on on channel 1";
}

// The switch silences the instrument's audio only; MIDI keeps flowing to the host.
TEST(ProcessorBlockHosted, InternalAudioOffClearsTheInstrumentButKeepsItsMidi)
{
    HostedRig rig;
    rig.block(512);
    // The fake sounds without any note, so the silence further down can only come from the switch.
    EXPECT_GT(rig.lastPeak, 0.0f);
    rig.p.internalAudioEnabled.store(false);
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(2, 61, 0.5f), 0); });
    EXPECT_EQ(rig.lastPeak, 0.0f);
    EXPECT_EQ(rig.noteOns(61).size(), 1u) << "the host still receives the MIDI";
}

// ---- transport and loops --------------------------------------------------------------------------

TEST(ProcessorBlockTransport, OwnTransportLoopPlaysTheNoteAgainRightAfterTheWrap)
{
    // The loop of two beats lasts 48000 samples. Running 4.5 beats, or 108000 samples, passes the
    // loop start three times, while the note at beat 1.5 comes round twice, at 36000 and 84000.
    BlockRig rig(512, false);
    rig.p.setLoopRegion(true, 0.0, 2.0);
    rig.p.mainSequence.setNotes({ makeNote(60, 0.0, 0.5), makeNote(62, 1.5, 0.25) });
    rig.p.getPlayTriggerParameter()->setValueNotifyingHost(0.6f);
    rig.runFor(static_cast<std::int64_t>(kSamplesPerBeat * 4.5), 500);  // 500 samples: the loop is 96 blocks

    const auto first = rig.noteOns(60);
    ASSERT_EQ(first.size(), 3u);
    const auto lead = first[0].at;  // the engine's note-on offset inside its block
    EXPECT_LE(lead, 1);
    // A wrap that lost or added even one sample would show here, as the distance must be exactly
    // one loop.
    EXPECT_EQ(first[1].at, 48000 + lead);
    EXPECT_EQ(first[2].at, 96000 + lead);
    const auto second = rig.noteOns(62);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].at, 36000 + lead);
    EXPECT_EQ(second[1].at, 84000 + lead);
}

// The sketch position is the host position less the start bar's beat, then folded into the loop.
// Both steps are checked through blockStartBeat, which holds the result for the latest block.
TEST(ProcessorBlockTransport, HostPositionMapsThroughStartBarAndLoop)
{
    BlockRig rig;
    rig.p.block.loopStartBar.store(3.0);  // the sketch starts at host bar 3 (beat 8)
    rig.p.mainSequence.setNotes({ makeNote(60, 0.0, 0.5) });
    rig.host.ppq = 16.0;
    rig.host.playing = true;
    rig.block(64);
    // Host beat 16 less the 8 beats before bar 3 gives 8.
    EXPECT_DOUBLE_EQ(rig.p.block.blockStartBeat, 8.0);
    EXPECT_TRUE(rig.noteOns(60).empty());

    rig.p.setLoopRegion(true, 0.0, 4.0);
    rig.host.ppq = 8.0 + 4.0;  // sketch beat 4 wraps to 0
    rig.block(64);
    EXPECT_DOUBLE_EQ(rig.p.block.blockStartBeat, 0.0);
    EXPECT_EQ(rig.noteOns(60).size(), 1u);
}

// The region of 4 beats plays twice and so covers host beats 0 to 8. Beat 5 is in the second pass
// and maps to 5 - 4 = 1; beat 9 lies past the repeats and stays 9.
TEST(ProcessorBlockTransport, RegionRepeatsLoopCountTimesUnderTheHost)
{
    BlockRig rig;
    rig.p.setTransportRange(0.0, 4.0);
    rig.p.block.loopCount.store(2.0);
    rig.host.playing = true;
    const std::vector<std::pair<double, double>> cases{ { 2.0, 2.0 }, { 5.0, 1.0 }, { 9.0, 9.0 } };
    for (const auto& [ppq, expected] : cases)
    {
        // Set anew for each case, because the rig moves the position on after every block.
        rig.host.ppq = ppq;
        rig.block(16);
        EXPECT_DOUBLE_EQ(rig.p.block.blockStartBeat, expected) << "host ppq " << ppq;
    }
}

// The trigger parameter works on edges: crossing upwards starts from beat 0, crossing downwards
// stops. The stop takes two blocks, one that posts the request and one that carries it out.
TEST(ProcessorBlockTransport, PlayTriggerStartsAtZeroAndItsReleaseStopsInTheNextBlock)
{
    BlockRig rig(512, false);
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.p.mainSequence.setNotes({ makeNote(60, 0.0, 8.0) });
    // A position other than 0, so the test can tell a start at zero from a start at the old
    // position.
    rig.p.ownTransportPosition.store(3.0);
    auto* trigger = rig.p.getPlayTriggerParameter();
    trigger->setValueNotifyingHost(0.4f);
    // This block sees the low value first, which makes the next value a rising edge.
    rig.block(512);
    EXPECT_TRUE(rig.noteOns().empty());
    trigger->setValueNotifyingHost(0.6f);
    rig.block(512);
    ASSERT_EQ(rig.noteOns(60).size(), 1u);
    // One block has already passed, so 512 is taken off to get the offset within the starting
    // block.
    EXPECT_LE(rig.noteOns(60)[0].at - 512, 1);
    EXPECT_DOUBLE_EQ(rig.p.block.blockStartBeat, 0.0) << "the rising edge starts at beat 0";
    EXPECT_TRUE(rig.p.ownTransportPlaying.load());

    trigger->setValueNotifyingHost(0.4f);
    rig.block(512);  // falling edge: the transport stops and posts the stop
    EXPECT_FALSE(rig.p.ownTransportPlaying.load());
    EXPECT_TRUE(rig.p.ownTransportStopRequest.load());
    rig.block(512);  // the stop path
    EXPECT_FALSE(rig.p.ownTransportStopRequest.load());
    bool off = false;
    for (const auto& e : rig.received)
        off = off || (e.message.isNoteOff() && e.message.getNoteNumber() == 60);
    EXPECT_TRUE(off) << "the engine's note ends";
    rig.runFor(static_cast<std::int64_t>(kRate * 4), 512);
    EXPECT_LT(rig.lastPeak, 0.0005f);
    EXPECT_FALSE(rig.sawNaN);
}

// Suspended blocks are silent and cannot end notes themselves. They stop the transport and leave a
// stop request, which the first block after the suspension carries out.
TEST(ProcessorBlockTransport, SuspensionStopsTheOwnTransportOnceAndTheNextBlockRunsTheStop)
{
    BlockRig rig(512, false);
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.p.mainSequence.setNotes({ makeNote(60, 0.0, 8.0) });
    rig.p.getPlayTriggerParameter()->setValueNotifyingHost(0.6f);
    rig.run(2, 512);
    ASSERT_EQ(rig.noteOns(60).size(), 1u);

    rig.p.suspendProcessing(true);
    rig.block(512);
    EXPECT_TRUE(rig.p.block.blockSilenced.load());
    EXPECT_FALSE(rig.p.ownTransportPlaying.load());
    EXPECT_TRUE(rig.p.ownTransportStopRequest.load());
    EXPECT_EQ(rig.lastPeak, 0.0f);
    // Cleared by hand to see whether the second suspended block would post it again.
    rig.p.ownTransportStopRequest.store(false);
    rig.block(512);
    EXPECT_FALSE(rig.p.ownTransportStopRequest.load()) << "only the first suspended block posts the stop";

    // Puts back the request taken away above, so that the resumed block has a stop to run.
    rig.p.ownTransportStopRequest.store(true);
    rig.p.suspendProcessing(false);
    rig.received.clear();
    rig.block(512);
    bool off = false;
    for (const auto& e : rig.received)
        off = off || (e.message.isNoteOff() && e.message.getNoteNumber() == 60);
    EXPECT_TRUE(off);
    EXPECT_FALSE(rig.p.block.blockSilenced.load());
}

// Stopping goes back to the start of the preview, beat 2 here, and not to beat 0.
TEST(ProcessorBlockTransport, StopWithAPreviewReturnsToThePreviewStart)
{
    BlockRig rig(512, false);
    rig.p.previewSequence.setNotes({ makeNote(67, 2.0, 1.0) });
    rig.p.previewStart.store(2.0);
    rig.p.previewEnd.store(3.0);
    rig.p.previewActive.store(true);
    rig.p.ownTransportPosition.store(2.0);
    rig.p.ownTransportPlaying.store(true);
    // Ten blocks are 5120 samples, about 0.21 beats: enough to move the position while the note of
    // one beat is still held.
    rig.run(10, 512);
    EXPECT_EQ(rig.noteOns(67).size(), 1u) << "the preview's notes play";
    EXPECT_GT(rig.p.ownTransportPosition.load(), 2.0);
    rig.p.ownTransportStopRequest.store(true);
    rig.block(512);
    EXPECT_DOUBLE_EQ(rig.p.ownTransportPosition.load(), 2.0);
}

// The end of a preview without a loop has to do three things: clear the preview flag, stop the
// transport and end the note that sounds.
TEST(ProcessorBlockTransport, NonLoopingPreviewStopsTheOwnTransportAtItsEnd)
{
    BlockRig rig(512, false);
    rig.p.previewSequence.setNotes({ makeNote(67, 0.0, 0.5) });
    rig.p.previewEnd.store(0.5);
    rig.p.previewLoop.store(false);
    rig.p.previewActive.store(true);
    rig.p.ownTransportPlaying.store(true);
    // The preview ends at sample 12000, inside the 24th block. The extra 512 samples add a 25th
    // block, in case the note-off comes one block later.
    rig.runFor(static_cast<std::int64_t>(kSamplesPerBeat * 0.5) + 512, 512);
    EXPECT_FALSE(rig.p.previewActive.load());
    EXPECT_FALSE(rig.p.ownTransportPlaying.load());
    bool off = false;
    for (const auto& e : rig.received)
        off = off || (e.message.isNoteOff() && e.message.getNoteNumber() == 67);
    EXPECT_TRUE(off);
}

// ---- state switching ---------------------------------------------------------------------------------

struct StateCase
{
    // 0 switches at the next note, 1 at the next bar.
    int timing;
    std::int64_t expectedSwitchSample;  // first note-on of the new state
};

class StateSwitching : public ::testing::TestWithParam<StateCase>
{
};

// Both states share one rhythm and differ in pitch, 72 for A and 60 for B, so the pitch of a
// note-on tells which state played it and its position tells when the switch took effect.
TEST_P(StateSwitching, StateSelectSwitchesTheNotesAtTheRightSample)
{
    BlockRig rig;
    auto& seq = rig.p.mainSequence;
    seq.setNotes({ makeNote(72, 0.0, 0.5), makeNote(72, 1.0, 0.5), makeNote(72, 2.0, 0.5), makeNote(72, 3.0, 0.5),
                   makeNote(72, 4.0, 0.5), makeNote(72, 5.0, 0.5) });
    ASSERT_NE(seq.addState("A"), 0);
    seq.setNotes({ makeNote(60, 0.0, 0.5), makeNote(60, 1.0, 0.5), makeNote(60, 2.0, 0.5), makeNote(60, 3.0, 0.5),
                   makeNote(60, 4.0, 0.5), makeNote(60, 5.0, 0.5) });
    // B was stored last and its notes are the current ones, so playback starts with pitch 60.
    ASSERT_NE(seq.addState("B"), 0);
    rig.p.block.stateAutoTiming.store(GetParam().timing);
    // Longer than the 6 beats run below, so no wrap disturbs the sample positions.
    rig.p.setLoopRegion(true, 0.0, 8.0);

    rig.host.playing = true;
    // Rounded up to 71 blocks, this ends at sample 36352, just past the notes at beat 1. The next
    // note is at beat 2 and the next bar at beat 4.
    rig.runFor(static_cast<std::int64_t>(kSamplesPerBeat * 1.5), 512);  // into beat 1.5
    rig.p.getStateSelectParameter()->setValueNotifyingHost(1.0f / 8.0f);  // state 1: "A"
    rig.block(512);
    // The test has no message loop, so it polls by hand. The block only signals the choice;
    // without this call no state would be queued.
    rig.p.getStateSwitchAsync().pollSignal();  // the message thread queues the state
    ASSERT_NE(seq.getQueuedStateId(), 0);
    while (rig.position < static_cast<std::int64_t>(kSamplesPerBeat * 6))
    {
        rig.block(512);
        // Polled after every block, because completing the switch is message thread work too.
        rig.p.getStateSwitchAsync().pollSignal();
    }

    const auto newNotes = rig.noteOns(72);
    ASSERT_FALSE(newNotes.empty());
    EXPECT_NEAR(static_cast<double>(newNotes[0].at), static_cast<double>(GetParam().expectedSwitchSample), 1.0);
    for (const auto& e : rig.noteOns(60))
        EXPECT_LT(e.at, newNotes[0].at) << "the old state stops once the new one plays";
    EXPECT_EQ(seq.getQueuedStateId(), 0) << "the switch completes on the message thread";
    EXPECT_EQ(seq.getNotes()[0].nn, 72);
}

INSTANTIATE_TEST_SUITE_P(Timings, StateSwitching,
                         ::testing::Values(StateCase{ 0, 2 * 24000 },  // instant: the next note
                                           StateCase{ 1, 4 * 24000 }));  // next bar: beat 4

// ---- panic, stop and output off ------------------------------------------------------------------

TEST(ProcessorBlockPanic, PanicEndsPreviewInputAndEngineNotesThenResetsEveryChannel)
{
    // Three notes from three sources are held at once: the engine's on channel 2, a preview on 16
    // and the host's on 3. Panic has to end each one with its own note-off besides the resets on
    // all channels.
    BlockRig rig;
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.p.mainSequence.setNotes({ makeNote(60, 0.0, 8.0) });
    rig.host.playing = true;
    rig.p.postUiEvent(juce::MidiMessage::noteOn(16, 64, 0.5f));
    rig.block(256, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(3, 50, 0.8f), 0); });
    // Note 50 is bit 50 of the first mask word. The shift binds tighter than the &, so this
    // isolates that bit.
    EXPECT_EQ(rig.p.block.heldNoteMask[0].load() >> 50 & 1u, 1u) << "the held input note is published";

    rig.received.clear();
    rig.p.block.panicRequested.store(true);
    rig.block(256);
    // Channel and note must both match: the preview needs a note-off on channel 16 and another on
    // 14, and one must not pass for the other.
    auto has = [&](int channel, int note) {
        for (const auto& e : rig.received)
            if (e.message.isNoteOff() && e.message.getChannel() == channel && e.message.getNoteNumber() == note)
                return true;
        return false;
    };
    EXPECT_TRUE(has(2, 60)) << "the engine's note";
    EXPECT_TRUE(has(16, 64)) << "the preview note";
    EXPECT_TRUE(has(14, 64)) << "the preview note on the MPE preview channel";
    EXPECT_TRUE(has(3, 50)) << "the host's note";
    int soundOff = 0, notesOff = 0;
    for (const auto& e : rig.received)
    {
        soundOff += e.message.isAllSoundOff() ? 1 : 0;
        notesOff += e.message.isAllNotesOff() ? 1 : 0;
    }
    EXPECT_EQ(soundOff, 16);
    EXPECT_EQ(notesOff, 16);
    EXPECT_FALSE(rig.p.block.panicRequested.load());

    rig.p.midiOutputEnabled.store(false);
    rig.received.clear();
    rig.p.block.panicRequested.store(true);
    rig.block(256);
    EXPECT_TRUE(rig.received.empty()) << "MIDI output off: the host gets nothing";
}

// The note-off has to follow the note-on: in mode 1 the preview sounded on channel 1, and a
// note-off elsewhere would leave it hanging.
TEST(ProcessorBlockPanic, PreviewNoteOffGoesToChannelOneOutsideMpeMode)
{
    BlockRig rig;
    rig.p.midiOutputMode.store(1);
    rig.p.postUiEvent(juce::MidiMessage::noteOn(16, 70, 0.5f));
    rig.block(64);
    rig.received.clear();
    rig.p.block.panicRequested.store(true);
    rig.block(64);
    bool channelOne = false;
    for (const auto& e : rig.received)
        channelOne = channelOne || (e.message.isNoteOff() && e.message.getChannel() == 1 && e.message.getNoteNumber() == 70);
    EXPECT_TRUE(channelOne);
}

// The first block after the switch ends what is held and resets the 16 channels. Later blocks send
// nothing, and events posted meanwhile are discarded rather than kept for later.
TEST(ProcessorBlockPanic, SwitchingOutputOffEndsHeldNotesOnceThenStaysSilent)
{
    BlockRig rig;
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.block(256, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 48, 0.8f), 0); });
    EXPECT_GT(rig.lastPeak, 0.0f);

    rig.p.outputEnabled.store(false);
    rig.received.clear();
    rig.block(256);
    bool off = false;
    int allOff = 0;
    for (const auto& e : rig.received)
    {
        off = off || (e.message.isNoteOff() && e.message.getNoteNumber() == 48);
        allOff += e.message.isAllNotesOff() ? 1 : 0;
    }
    EXPECT_TRUE(off) << "the held host note is not left hanging";
    EXPECT_EQ(allOff, 16);
    EXPECT_EQ(rig.lastPeak, 0.0f);

    // Posted while the output is off. The block below must take it out of the queue, or it would
    // sound late once the output is back on.
    rig.p.postUiEvent(juce::MidiMessage::noteOn(16, 66, 0.5f));
    rig.received.clear();
    rig.block(256);
    EXPECT_TRUE(rig.received.empty()) << "only once";
    rig.p.outputEnabled.store(true);
    rig.runFor(2048, 256);
    EXPECT_TRUE(rig.noteOns(66).empty()) << "a preview clicked while off never sounds";
    EXPECT_LT(rig.lastPeak, 0.0005f);
}

// The host never releases note 48, so a voice left alive in the synth would be heard again when
// the synth comes back.
TEST(ProcessorBlockPanic, BuiltInSwitchFlushesTheOldInstrumentOnlyWhenThereWasOne)
{
    BlockRig rig;
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.block(256, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 48, 0.8f), 0); });
    EXPECT_GT(rig.lastPeak, 0.0f);
    rig.p.setBuiltInKind(BuiltInInstrumentType::sampler);  // no sample loaded: silent
    rig.block(256);
    EXPECT_EQ(rig.lastPeak, 0.0f);
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.block(256);
    EXPECT_EQ(rig.lastPeak, 0.0f) << "the synth was flushed with all notes off when it was left";
}

// Calls processBlock directly with a buffer of two channels and no samples. The input note must be
// gone afterwards, or the host would get its own event back.
TEST(ProcessorBlockPanic, ZeroSampleBlockClearsHostMidiAndLeavesAudio)
{
    BlockRig rig;
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    rig.p.processBlock(empty, midi);
    EXPECT_TRUE(midi.isEmpty());
}

// With the synth chosen, the host's note would normally sound and be echoed; while an export
// renders, neither happens.
TEST(ProcessorBlockPanic, ExportRenderingSilencesEveryBlock)
{
    BlockRig rig;
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.p.block.exportRendering.store(true);
    rig.block(256, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 48, 0.8f), 0); });
    EXPECT_TRUE(rig.received.empty());
    EXPECT_EQ(rig.lastPeak, 0.0f);
}

// ---- controller lanes ------------------------------------------------------------------------------

CCAutomationLane makeLane(int cc, int channel, double value)
{
    CCAutomationLane lane;
    lane.cc = cc;
    lane.ch = channel;
    lane.defVal = value;
    // Two points of equal value make a flat lane over 64 beats, longer than any run that uses it
    // unchanged.
    CCPoint a, b;
    a.t = 0.0;
    a.v = value;
    b.t = 64.0;
    b.v = value;
    lane.points = { a, b };
    return lane;
}

// Channel 0 stands for all channels, so one lane value makes 16 messages, while the lane on
// channel 3 stays there. A value is sent again only when it changes.
TEST(ProcessorBlockLanes, LanesSendChangedValuesAtTheirSubBlockPoints)
{
    BlockRig rig;
    CCLaneList lanes{ makeLane(7, 0, 0.5), makeLane(CCAutomationLane::kPitchBend, 3, 1.0) };
    rig.p.mainSequence.setCCLanes(lanes);
    rig.host.playing = true;
    rig.block(256);
    int volume = 0;
    bool bendTop = false;
    for (const auto& e : rig.received)
    {
        if (e.message.isController() && e.message.getControllerNumber() == 7)
        {
            ++volume;
            EXPECT_EQ(e.at, 0);
        }
        if (e.message.isPitchWheel() && e.message.getChannel() == 3)
            bendTop = e.message.getPitchWheelValue() == 16383;
    }
    EXPECT_EQ(volume, 16) << "a lane on channel 0 speaks on all 16 channels";
    EXPECT_TRUE(bendTop);

    rig.received.clear();
    rig.run(4, 256);
    for (const auto& e : rig.received)
        EXPECT_FALSE(e.message.isController() && e.message.getControllerNumber() == 7) << "an unchanged lane stays quiet";
}

// Longer blocks get more points, up to a limit: 65 samples give two points 65 / 2 = 32 apart, and
// 1024 samples give eight points 128 apart rather than sixteen 64 apart.
TEST(ProcessorBlockLanes, PointsSplitTheBlockInSixtyFourSampleSteps)
{
    struct Case
    {
        int samples;
        std::vector<int> offsets;
    };
    for (const auto& c : std::vector<Case>{ { 48, { 0 } }, { 64, { 0 } }, { 65, { 0, 32 } }, { 1024, { 0, 128, 256, 384, 512, 640, 768, 896 } } })
    {
        // A new processor for each case: lanes send only changed values, so values left from the
        // case before could suppress a message.
        TonquillAudioProcessor p;
        p.prepareToPlay(kRate, 1024);
        // A ramp changes the value at every point.
        CCAutomationLane lane;
        lane.cc = 1;
        lane.ch = 1;
        CCPoint a, b;
        a.v = 0.0;
        b.t = 0.05;
        b.v = 1.0;
        lane.points = { a, b };
        p.mainSequence.setCCLanes({ lane });
        juce::MidiBuffer out;
        // Called directly with the block's beat range. The ramp spans the whole range, so even
        // with eight points the value moves by an eighth, or about 16 controller steps, from one
        // to the next.
        p.applyAutomationInBlock(0.0, 0.05, c.samples, out);
        std::vector<int> seen;
        for (const auto e : out)
            seen.push_back(e.samplePosition);
        EXPECT_EQ(seen, c.offsets) << c.samples << " samples";
    }
}

// ---- metronome and meters --------------------------------------------------------------------

TEST(ProcessorBlockMetronome, MidiClicksLandOnTheBeatsWithAccentedDownbeats)
{
    // With sound 2 the clicks go out as MIDI notes, which gives them exact sample positions to
    // check.
    BlockRig rig;
    auto& m = rig.p.block.metronome;
    m.on.store(true);
    m.sound.store(2);
    m.midiChannel.store(10);
    rig.host.playing = true;
    // 5.5 beats hold the clicks at beats 0 to 5 and also the note-off of the last one, at 120000 +
    // 5760.
    rig.runFor(static_cast<std::int64_t>(kSamplesPerBeat * 5.5), 512);

    std::vector<HostEvent> clicks;
    // Filtered by channel and type, since received also holds whatever else the processor sent to
    // the host.
    for (const auto& e : rig.received)
        if (e.message.getChannel() == 10 && (e.message.isNoteOn() || e.message.isNoteOff()))
            clicks.push_back(e);
    ASSERT_EQ(clicks.size(), 12u);
    for (int k = 0; k < 6; ++k)
    {
        // A click of 5760 samples ends long before the next one at 24000, so note-on and note-off
        // strictly alternate and can be paired by index.
        const auto& on = clicks[static_cast<size_t>(2 * k)];
        const auto& off = clicks[static_cast<size_t>(2 * k + 1)];
        EXPECT_TRUE(on.message.isNoteOn());
        EXPECT_EQ(on.at, k * 24000);
        // Beats 0 and 4 open a bar of four and get the accent's note and velocity.
        EXPECT_EQ(on.message.getNoteNumber(), k % 4 == 0 ? 76 : 69);
        EXPECT_EQ(on.message.getVelocity(), k % 4 == 0 ? 110 : 80);
        EXPECT_EQ(off.at - on.at, 5760) << "0.12 s at 120 bpm";
    }
    EXPECT_EQ(m.ringCounter.load(), 6u);
}

struct ClickCase
{
    int numerator, denominator;
    double bpm;
    int clickSamples;           // note-on to note-off
    double beatsBetweenClicks;  // in quarter notes
    int beatsPerBar;
};

class MetronomeTimings : public ::testing::TestWithParam<ClickCase>
{
};

// A click lasts a quarter of the time between clicks, kept within 0.04 and 0.12 s. In 6/8 at 120
// bpm the clicks are 0.25 s apart, so each lasts 0.0625 s, or 3000 samples.
TEST_P(MetronomeTimings, ClickSpacingAccentsAndLength)
{
    const auto c = GetParam();
    BlockRig rig;
    rig.p.setTimeSignature(c.numerator, c.denominator);
    rig.host.bpm = c.bpm;
    auto& m = rig.p.block.metronome;
    m.on.store(true);
    m.sound.store(2);
    rig.host.playing = true;
    // The tempo is always in quarter notes, whatever the denominator; beatsBetweenClicks turns it
    // into the spacing of the clicks.
    const double samplesPerQuarter = kRate * 60.0 / c.bpm;
    // One bar and half a beat more, so the run takes in the first click of the next bar. For 6/8
    // that is 6.5 * 12000 = 78000 samples and seven clicks.
    rig.runFor(static_cast<std::int64_t>(samplesPerQuarter * c.beatsBetweenClicks * (c.beatsPerBar + 0.5)), 256);

    std::vector<HostEvent> ons, offs;
    for (const auto& e : rig.received)
    {
        if (e.message.isNoteOn())
            ons.push_back(e);
        else if (e.message.isNoteOff())
            offs.push_back(e);
    }
    ASSERT_EQ(ons.size(), static_cast<size_t>(c.beatsPerBar + 1));
    for (size_t k = 0; k < ons.size(); ++k)
    {
        EXPECT_NEAR(static_cast<double>(ons[k].at), k * c.beatsBetweenClicks * samplesPerQuarter, 1.0);
        EXPECT_EQ(ons[k].message.getNoteNumber(), k % static_cast<size_t>(c.beatsPerBar) == 0 ? 76 : 69);
    }
    ASSERT_FALSE(offs.empty());
    EXPECT_NEAR(static_cast<double>(offs[0].at - ons[0].at), c.clickSamples, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Signatures, MetronomeTimings,
                         ::testing::Values(ClickCase{ 4, 4, 120.0, 5760, 1.0, 4 },   // 0.125 s clamped to 0.12
                                           ClickCase{ 4, 4, 300.0, 2400, 1.0, 4 },   // 0.05 s
                                           ClickCase{ 4, 4, 600.0, 1920, 1.0, 4 },   // 0.025 s clamped to 0.04
                                           ClickCase{ 6, 8, 120.0, 3000, 0.5, 6 }));  // eighth notes, accent every sixth

// A stopped transport is still reported as playing for four seconds. The two checks lie 1024
// samples before and after the 192000 samples of that span, which leaves room for the two blocks a
// stop takes.
TEST(ProcessorBlockTransport, HostedInstrumentsSeeTheTransportPlayForFourSecondsAfterStop)
{
    BlockRig rig(512, false);
    rig.p.getPlayTriggerParameter()->setValueNotifyingHost(0.6f);
    rig.run(4, 512);
    EXPECT_TRUE(rig.p.playHead.isPlaying.load());
    rig.p.getPlayTriggerParameter()->setValueNotifyingHost(0.4f);
    rig.runFor(static_cast<std::int64_t>(kRate * 4) - 1024, 512);
    EXPECT_TRUE(rig.p.playHead.isPlaying.load()) << "the release tail";
    rig.runFor(2048, 512);
    EXPECT_FALSE(rig.p.playHead.isPlaying.load());
}

// Sends one lone spike through a silent output and checks that its neighbouring samples are
// counted with it but recorded as a single click.
TEST(ProcessorBlockMeters, TimingProbeCountsTheClickAtASpike)
{
    BlockRig rig;
    rig.p.perfTraceEnabled.store(true);
    rig.block(512);  // silence: no click, and the carry is zero
    EXPECT_EQ(rig.p.block.timing.clickCount.load(), 0);
    rig.p.block.testTone.samplesRemaining.store(0);
    // A block that is silent but for one sample of 1.0: the test tone cannot make that, so
    // the spike comes from a pad sample of one sample.
    auto& pads = rig.p.block.pads;
    pads.samples[0].setSize(1, 1);
    // Divided by 0.9 so that the pad comes out at exactly 1.0.
    pads.samples[0].setSample(0, 0, 1.0f / 0.9f);
    // Requests a hit of pad 0, which the next block picks up.
    pads.pendingHit.store(0);
    rig.block(8);
    EXPECT_EQ(rig.p.block.timing.clickCount.load(), 3) << "the spike and the two samples after it";
    EXPECT_EQ(rig.p.block.timing.numClickRecords.load(), 1);
    EXPECT_EQ(rig.p.block.timing.clickRecords[0].clickIndex, 0);
    // The one timed block is the first, of 512 samples.
    EXPECT_EQ(rig.p.block.timing.timedBlocks.load(), 1) << "a block of 8 samples is not timed";
}

// Fixes the mixing order: metronome clicks join after the level is measured, so the peak meter
// stays at 0 while the host hears them.
TEST(ProcessorBlockMetronome, SampleClicksAreMixedAfterTheMetersAndTheTestToneFades)
{
    BlockRig rig;
    rig.p.block.metronome.on.store(true);
    rig.host.playing = true;
    rig.block(512);
    EXPECT_GT(rig.lastPeak, 0.1f) << "the accent click at beat 0";
    EXPECT_EQ(rig.p.block.meters.peak.load(), 0.0f) << "clicks are not metered";

    rig.host.playing = false;
    rig.p.block.metronome.on.store(false);
    // One second with the metronome off lets the tail of the click end before the tone is
    // measured.
    rig.runFor(48000, 512);
    rig.p.block.testTone.samplesRemaining.store(4800);
    // A buffer of its own, because the rig's holds only 512 samples and the whole tone should fall
    // into one block.
    juce::AudioBuffer<float> buffer(2, 4800);
    buffer.clear();
    juce::MidiBuffer midi;
    rig.p.processBlock(buffer, midi);
    EXPECT_EQ(rig.p.block.testTone.samplesRemaining.load(), 0);
    // Looks at the first 4000 samples only, where the tone is at full level and the fade has not
    // begun.
    EXPECT_NEAR(buffer.getMagnitude(0, 0, 4000), 0.5f, 0.01f);
    // At most one step of the fade may be left at the last sample: 0.5 / 96 is about 0.0052.
    EXPECT_LT(std::abs(buffer.getSample(0, 4799)), 0.5f / 96.0f + 1e-4f) << "96-sample fade";
}

// The meters read the signal ahead of the mute: the host gets silence while the peak shows the
// synth.
TEST(ProcessorBlockMeters, MutedOutputIsStillMetered)
{
    BlockRig rig;
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.p.outputMuted.store(true);
    rig.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0); });
    EXPECT_EQ(rig.lastPeak, 0.0f);
    EXPECT_GT(rig.p.block.meters.peak.load(), 0.0f);
    EXPECT_EQ(rig.p.block.meters.leftPeak.load(), rig.p.block.meters.peak.load());
    // 512 / 16 = 32.
    EXPECT_EQ(rig.p.block.meters.scopeCounter.load(), 32u) << "one scope point per 16 samples";
}

// ---- real-time behaviour ---------------------------------------------------------------------------

TEST(ProcessorBlockRealtime, BlocksOfAnySizeAllocateNothingAndOnlyTryTheCallbackLock)
{
    // Loads the block with all it may have to do at once: state changes, pressure curves,
    // controller lanes, previews, host notes and the metronome. Then it counts allocations and
    // locks for block sizes from 1 to 4096.
    BlockRig rig(4096);
    auto& seq = rig.p.mainSequence;
    auto notesFor = [](int pitch) {
        NoteList notes;
        for (int i = 0; i < 32; ++i)
        {
            // 32 notes a quarter beat apart fill the loop of 8 beats.
            auto n = makeNote(pitch + i % 5, i * 0.25, 0.2);
            n.PressP = { CCPoint{ 0.0, 0.2 }, CCPoint{ 1.0, 0.9 } };
            notes.push_back(n);
        }
        return notes;
    };
    seq.setNotes(notesFor(48));
    ASSERT_NE(seq.addState("A"), 0);
    seq.setNotes(notesFor(60));
    ASSERT_NE(seq.addState("B"), 0);
    CCLaneList lanes;
    for (int i = 0; i < 8; ++i)
    {
        // Half the lanes speak on all 16 channels and half on channel 2. Each ramps over the whole
        // loop, so the values keep changing.
        auto lane = makeLane(20 + i, i % 2 == 0 ? 0 : 2, 0.0);
        lane.points[1].v = 1.0;
        lane.points[1].t = 8.0;
        lanes.push_back(lane);
    }
    seq.setCCLanes(lanes);
    rig.p.setBuiltInKind(BuiltInInstrumentType::synth);
    rig.p.setLoopRegion(true, 0.0, 8.0);
    rig.p.block.metronome.on.store(true);
    rig.host.playing = true;

    // Warm-up: both states once, so the playback list has held notes of both shapes.
    rig.runFor(4096, 512);
    for (float value : { 1.0f / 8.0f, 2.0f / 8.0f })
    {
        // The first value selects state A and the second B. Each gets six blocks with a poll after
        // every one, so the switch can be queued and carried out.
        rig.p.getStateSelectParameter()->setValueNotifyingHost(value);
        for (int i = 0; i < 6; ++i)
        {
            rig.block(512);
            rig.p.getStateSwitchAsync().pollSignal();
        }
    }

    // Chosen again just before the measured rounds, so that a state switch falls inside them.
    rig.p.getStateSelectParameter()->setValueNotifyingHost(1.0f / 8.0f);
    const int sizes[] = { 1, 4096, 37, 512, 64, 1000, 2 };
    long allocations = 0, locks = 0;
    for (int round = 0; round < 60; ++round)
    {
        const int n = sizes[round % 7];
        rig.p.postUiEvent(juce::MidiMessage::noteOn(16, 60 + round % 12, 0.7f));
        rig.p.postUiEvent(juce::MidiMessage::noteOff(16, 60 + round % 12));
        // Does not use rig.block(), whose list of received events may allocate and would blur the
        // picture.
        juce::AudioBuffer<float> view(rig.audio.getArrayOfWritePointers(), 2, n);
        rig.midi.clear();
        rig.midi.addEvent(juce::MidiMessage::noteOn(1, 40, 0.5f), 0);
        {
            // The scope holds processBlock alone, so the counters miss the test's own posting and
            // buffer set-up.
            test::AllocationCounter allocationCounter;
            test::LockCounter lockCounter;
            rig.p.processBlock(view, rig.midi);
            allocations += allocationCounter.count();
            // One lock is the allowed try of the callback lock; a block that takes more counts as
            // a failure.
            locks += lockCounter.count() > 1 ? 1 : 0;
        }
        // Done by hand, as block() is not used: 120 bpm is 2 beats a second.
        rig.host.ppq += n / kRate * 2.0;
        if (round == 20)
            rig.p.getStateSwitchAsync().pollSignal();  // the state switch completes mid-run
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0) << "blocks that took more than the callback lock's try";
}

// The same rule with a plug-in in place of the synth and with channel rotation on, which puts
// hosting and rotation on the measured path.
TEST(ProcessorBlockRealtime, HostedInstrumentBlocksAllocateNothingAndOnlyTryTheCallbackLock)
{
    HostedRig rig;
    rig.p.mainSequence.setNotes({ makeNote(60, 0.0, 0.5), makeNote(64, 0.5, 0.5), makeNote(67, 1.0, 2.0) });
    rig.p.multiChannelOut.store(true);
    rig.p.setLoopRegion(true, 0.0, 4.0);
    rig.host.playing = true;
    // Four blocks before the counting take in the transport start and the rotation's resets, so
    // the rounds measure steady playing.
    rig.run(4, 512);
    long allocations = 0, locks = 0;
    for (int round = 0; round < 200; ++round)
    {
        rig.p.postUiEvent(juce::MidiMessage::noteOn(16, 60 + round % 12, 0.7f));
        rig.p.postUiEvent(juce::MidiMessage::noteOff(16, 60 + round % 12));
        // Every third block has a single sample, so its events all have to fit on sample 0.
        const int n = round % 3 == 0 ? 1 : 512;
        juce::AudioBuffer<float> view(rig.audio.getArrayOfWritePointers(), 2, n);
        rig.midi.clear();
        rig.midi.addEvent(juce::MidiMessage::noteOn(1, 40, 0.5f), 0);
        {
            test::AllocationCounter allocationCounter;
            test::LockCounter lockCounter;
            rig.p.processBlock(view, rig.midi);
            allocations += allocationCounter.count();
            locks += lockCounter.count() > 1 ? 1 : 0;
        }
        rig.host.ppq += n / kRate * 2.0;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

}  // namespace
}  // namespace tq
