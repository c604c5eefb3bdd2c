// The MIDI the block hands the host: whatever buffer the host passes in (even one that never
// held storage), the processor's own buffers keep their room, so dense MPE output never grows
// a buffer on the audio thread, and the host receives the same bytes as with a roomy buffer.

#include "support/AllocationCounter.h"

#include "BlockDriver.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace tq
{
namespace
{

constexpr int kBlock = 64;

// 15 notes sounding at once over an 8-beat loop, every curve dense, so every 64-sample block
// carries expression for every member channel.
NoteList denseMpeNotes()
{
    NoteList notes;
    for (int voice = 0; voice < 15; ++voice)
        for (int k = 0; k < 4; ++k)
        {
            NoteData n;
            n.nn = 40 + voice * 2 + k % 2;
            n.start = k * 2.0 + voice * 0.01;
            n.len = 1.98;
            for (int i = 0; i <= 64; ++i)
                n.PP.push_back(PitchPoint{ i / 64.0, 1.5 * std::sin(i * 0.9 + voice), 0.0, 0.0, 0.0, 0.0 });
            for (int i = 0; i <= 32; ++i)
            {
                const double v = 0.5 + 0.5 * std::sin(i * 1.3 + voice + k);
                n.PressP.push_back(CCPoint{ i / 32.0, v });
                n.SlideP.push_back(CCPoint{ i / 32.0, 1.0 - v });
                n.PanP.push_back(CCPoint{ i / 32.0, v * 0.5 });
            }
            n.prEd = n.slEd = n.paEd = true;
            notes.push_back(n);
        }
    return notes;
}

struct HostRun
{
    std::vector<std::vector<juce::uint8>> bytes;  // what the host got, block by block
    long allocations = 0;                          // in the counted blocks
    int eventsCounted = 0;
};

// Drives blocks with the given host buffers in turn; the first `stoppedBlocks` blocks run
// stopped and uncounted, then the transport plays dense MPE (with a panic, a stop and the
// output switched off and on along the way) and every block's allocations are counted.
HostRun drive(std::vector<juce::MidiBuffer>& hostBuffers, int stoppedBlocks, int playingBlocks)
{
    test::DriverPlayHead head;
    TonquillAudioProcessor p;
    p.setPlayHead(&head);
    p.prepareToPlay(48000.0, kBlock);
    p.setBuiltInKind(BuiltInInstrumentType::synth);
    p.mainSequence.setNotes(denseMpeNotes());
    p.setLoopRegion(true, 0.0, 8.0);

    juce::AudioBuffer<float> audio(2, kBlock);
    HostRun run;
    for (int i = 0; i < stoppedBlocks + playingBlocks; ++i)
    {
        const int played = i - stoppedBlocks;
        head.playing = played >= 0;
        if (played == 700)
            p.block.panicRequested.store(true);
        if (played == 1400)
            p.ownTransportStopRequest.store(true);
        p.outputEnabled.store(!(played >= 2100 && played < 2110));

        auto& midi = hostBuffers[static_cast<size_t>(i) % hostBuffers.size()];
        midi.clear();
        audio.clear();
        if (played >= 0)
        {
            test::AllocationCounter counter;
            p.processBlock(audio, midi);
            run.allocations += counter.count();
            run.eventsCounted += midi.getNumEvents();
        }
        else
        {
            p.processBlock(audio, midi);
        }
        run.bytes.emplace_back(midi.data.begin(), midi.data.end());
        if (head.playing)
            head.ppq += kBlock / 48000.0 * 2.0;
    }
    return run;
}

struct HostBufferCase
{
    const char* name;
    int buffers;  // host buffers passed in turn, none of them ever allocated
};

void PrintTo(const HostBufferCase& c, std::ostream* os) { *os << c.name; }

class HostMidiBuffers : public ::testing::TestWithParam<HostBufferCase>
{
};

TEST_P(HostMidiBuffers, ZeroCapacityHostBuffersNeverMakeTheBlockAllocateAndGetTheSameBytes)
{
    constexpr int stopped = 8, playing = 3000;  // 4 s of 64-sample blocks
    std::vector<juce::MidiBuffer> roomy(1);
    roomy[0].ensureSize(1 << 16);
    const auto reference = drive(roomy, stopped, playing);

    std::vector<juce::MidiBuffer> empty(static_cast<size_t>(GetParam().buffers));
    for (const auto& b : empty)
        ASSERT_EQ(b.data.getRawDataPointer(), nullptr) << "the host's buffers start without storage";
    const auto got = drive(empty, stopped, playing);

    EXPECT_GT(got.eventsCounted, playing * 20) << "dense expression in every block";
    EXPECT_EQ(got.allocations, 0);
    ASSERT_EQ(got.bytes.size(), reference.bytes.size());
    for (size_t i = 0; i < got.bytes.size(); ++i)
        ASSERT_EQ(got.bytes[i], reference.bytes[i]) << "block " << i;
}

// The recording modal's activity dot: any message the block sees stamps it, a controller alone
// included; an empty block leaves the stamp as it was.
TEST(HostMidiActivity, AnyMessageTheBlockSeesStampsTheLastMidiTime)
{
    test::BlockDriver d(kBlock);
    d.block(kBlock);
    EXPECT_EQ(d.p.midiInputQueue.lastMidiMessageMs.load(), 0u);

    d.block(kBlock, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::controllerEvent(1, 74, 90), 3); });
    const auto stamped = d.p.midiInputQueue.lastMidiMessageMs.load();
    EXPECT_NE(stamped, 0u);
    EXPECT_EQ(d.p.midiInputQueue.lastHostNoteMs.load(), 0u) << "a controller is not a note";

    d.p.midiInputQueue.lastMidiMessageMs.store(1);
    d.block(kBlock);
    EXPECT_EQ(d.p.midiInputQueue.lastMidiMessageMs.load(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostMidiBuffers,
                         ::testing::Values(HostBufferCase{ "OneBuffer", 1 }, HostBufferCase{ "TwoBuffersInTurn", 2 }),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tq
