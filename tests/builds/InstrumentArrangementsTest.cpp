// The built instrument bundle on a MIDI track of a host that asks bus arrangements of its own
// and then hands over buffers whose channel counts need not match what the plug-in took: no
// input, a stereo or mono input, a mono output it refuses, the side-chain left off while the
// host still passes input channels, one input channel where two were agreed. Blocks of
// changing sizes carry notes. With no instrument chosen the plug-in plays its notes as MIDI
// only, so every output sample stays silent: nothing written past a buffer, nothing at full
// scale. Under the sanitizer build a write outside a buffer ends the run with a report.

#include "ScratchHome.h"

#include <memory>

#include "support/Vst3RawHost.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif

namespace
{

using tq::test::ScratchHome;

namespace Arr = Steinberg::Vst::SpeakerArr;
using Steinberg::Vst::SpeakerArrangement;

constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 2048;

struct Track
{
    const char* name;
    std::vector<SpeakerArrangement> askedIn, askedOut;  // the host's request, in its bus count
    bool inputActive;                                   // the host switches the input bus on
    int inputBuses;                                     // input buses it describes in a block
    int inChannels, outChannels;                        // channels it hands over
};

class InstrumentArrangements : public ::testing::TestWithParam<Track>
{
protected:
    void SetUp() override
    {
        scratchHome = std::make_unique<ScratchHome> ("tq-arrangements-home");
        ASSERT_TRUE (scratchHome->ok());
    }

    void TearDown() override
    {
        scratchHome.reset();
    }

    std::unique_ptr<ScratchHome> scratchHome;
};

TEST_P (InstrumentArrangements, EveryBlockStaysSilentWhateverChannelsTheHostPasses)
{
    const auto& track = GetParam();
    tq::test::Vst3RawHost host (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE);
    ASSERT_TRUE (host.ok()) << host.error;

    // A host tries the track's own arrangement first and then the plug-in's answer.
    host.arrangeBuses (track.askedIn, track.askedOut);
    EXPECT_EQ (host.arrangement (Steinberg::Vst::kOutput), Arr::kStereo) << "the instrument keeps its stereo output";
    ASSERT_TRUE (host.start (sampleRate, maxBlock, track.inputActive));

    const int sizes[] = { 1024, 1008, 16, 2048, 1, 2047 };
    tq::test::HostNotes notes;
    int sent = 0;
    for (int round = 0; round < 4; ++round)
        for (const int size : sizes)
        {
            notes.clear();
            notes.add (true, 48 + sent % 24, 0);
            notes.add (true, 60 + sent % 12, size - 1);
            notes.add (false, 48 + sent % 24, size / 2);
            ++sent;
            std::vector<std::vector<float>> in (static_cast<size_t> (track.inChannels), std::vector<float> (static_cast<size_t> (size), 0.25f));
            std::vector<std::vector<float>> out (static_cast<size_t> (track.outChannels), std::vector<float> (static_cast<size_t> (size), 9.0f));
            ASSERT_TRUE (host.process (in, out, &notes, track.inputBuses)) << size;
            for (size_t c = 0; c < out.size(); ++c)
                for (size_t i = 0; i < out[c].size(); ++i)
                    ASSERT_EQ (out[c][i], 0.0f) << "round " << round << ", block of " << size << ", channel " << c << ", sample " << i;
        }
    host.stop();
}

INSTANTIATE_TEST_SUITE_P (
    MidiTrack, InstrumentArrangements,
    ::testing::Values (Track { "NoInput", { Arr::kEmpty }, { Arr::kStereo }, false, 1, 0, 2 },
                       Track { "NoInputBusAtAll", { Arr::kEmpty }, { Arr::kStereo }, false, 0, 0, 2 },
                       Track { "StereoIn", { Arr::kStereo }, { Arr::kStereo }, true, 1, 2, 2 },
                       Track { "MonoIn", { Arr::kMono }, { Arr::kStereo }, true, 1, 1, 2 },
                       Track { "MonoOutRefused", { Arr::kStereo }, { Arr::kMono }, true, 1, 2, 2 },
                       Track { "MonoOutRefusedOneChannelPassed", { Arr::kStereo }, { Arr::kMono }, true, 1, 2, 1 },
                       Track { "SideChainOffTwoChannelsPassed", { Arr::kEmpty }, { Arr::kStereo }, false, 1, 2, 2 },
                       Track { "StereoInOneChannelPassed", { Arr::kStereo }, { Arr::kStereo }, true, 1, 1, 2 },
                       Track { "StereoInNoInputBusPassed", { Arr::kStereo }, { Arr::kStereo }, true, 0, 0, 2 },
                       Track { "OutputOnlyAsked", {}, { Arr::kStereo }, false, 1, 0, 2 },
                       Track { "MoreBusesAsked", { Arr::kStereo, Arr::kStereo }, { Arr::kStereo, Arr::kStereo }, true, 1, 2, 2 }),
    [] (const ::testing::TestParamInfo<Track>& info) { return std::string (info.param.name); });

} // namespace
