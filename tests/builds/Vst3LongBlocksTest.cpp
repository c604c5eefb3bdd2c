// Built VST3 bundles at a host whose blocks run past what it announced in setupProcessing (or
// that never set up processing before starting, or set up a smaller size while active): the
// framework's wrapper sizes its buffers from the announcement, so every such block must come
// out as it would at a host that announced enough, with nothing written past a buffer (under
// the sanitizer build such a write ends the run with a report).

#include "ScratchHome.h"

#include "support/Vst3RawHost.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif
#ifndef TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE
#error "the build passes the test synth's path"
#endif

namespace
{

using tq::test::HostNotes;
using tq::test::ScratchHome;
namespace Arr = Steinberg::Vst::SpeakerArr;

constexpr double sampleRate = 48000.0;

using Channels = std::vector<std::vector<float>>;

// Each channel has storage even for a block of no samples, as a host's buffers do.
Channels channels (int count, int samples, float value)
{
    Channels made (static_cast<size_t> (count), std::vector<float> (static_cast<size_t> (samples), value));
    for (auto& c : made)
        c.reserve (1);
    return made;
}

// What the host does around its blocks.
struct HostHabit
{
    const char* name;
    int announced;            // the set-up's size before starting; 0: no set-up at all
    int announcedWhileActive; // a second set-up between blocks without stopping; 0: none
    Steinberg::Vst::ProcessModes mode;
    std::vector<int> blocks;
};

void PrintTo (const HostHabit& habit, std::ostream* os)
{
    *os << habit.name;
}

const HostHabit habits[] = {
    { "LongerThanAnnounced", 512, 0, Steinberg::Vst::kRealtime, { 512, 2048, 513, 4103, 1, 0, 2048 } },
    { "NoSetUpBeforeStarting", 0, 0, Steinberg::Vst::kRealtime, { 1024, 2048, 1500, 0, 4096 } },
    { "OfflineExportBlocks", 1024, 0, Steinberg::Vst::kOffline, { 8192, 1024, 3000 } },
    { "SmallerSetUpWhileActive", 2048, 256, Steinberg::Vst::kRealtime, { 2048, 2048, 300, 2048 } },
};

class Vst3LongBlocks : public ::testing::TestWithParam<HostHabit>
{
protected:
    void SetUp() override
    {
        scratchHome = std::make_unique<ScratchHome> ("tq-long-blocks-home");
        ASSERT_TRUE (scratchHome->ok());
    }
    void TearDown() override { scratchHome.reset(); }

    bool start (tq::test::Vst3RawHost& host, const HostHabit& habit)
    {
        if (habit.announced > 0 && ! host.setUp (sampleRate, habit.announced, habit.mode))
            return false;
        return host.activate (true);
    }

    std::unique_ptr<ScratchHome> scratchHome;
};

// The instrument on a MIDI track with no instrument chosen plays its notes as MIDI only: every
// block stays silent, whatever its length.
TEST_P (Vst3LongBlocks, InstrumentBlocksStaySilent)
{
    const auto& habit = GetParam();
    tq::test::Vst3RawHost host (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE);
    ASSERT_TRUE (host.ok()) << host.error;
    host.arrangeBuses ({ Arr::kStereo }, { Arr::kStereo });
    ASSERT_TRUE (start (host, habit));

    int sent = 0;
    for (size_t b = 0; b < habit.blocks.size(); ++b)
    {
        if (b == 1 && habit.announcedWhileActive > 0)
        {
            ASSERT_TRUE (host.setUp (sampleRate, habit.announcedWhileActive, habit.mode));
        }
        const int size = habit.blocks[b];
        HostNotes notes;
        if (size > 0)
        {
            notes.noteOn (48 + sent % 24, 0);
            notes.noteOn (60 + sent % 12, size - 1);
            notes.noteOff (48 + sent % 24, size / 2);
        }
        ++sent;
        auto in = channels (2, size, 0.25f);
        auto out = channels (2, size, 9.0f);
        ASSERT_TRUE (host.process (in, out, &notes)) << size;
        for (size_t c = 0; c < out.size(); ++c)
            for (size_t i = 0; i < out[c].size(); ++i)
                ASSERT_EQ (out[c][i], 0.0f) << "block " << b << " of " << size << ", channel " << c << ", sample " << i;
    }
    host.stop();
}

// A synth that starts a sine at each note's own sample: a long block with notes across it gives
// exactly what the same block gives at a host that announced its length, in a second instance
// of the same module.
TEST_P (Vst3LongBlocks, SynthNotesLandOnTheirSamples)
{
    const auto& habit = GetParam();
    tq::test::Vst3RawHost host (TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE);
    tq::test::Vst3RawHost reference (TQ_VST3_TQ_TEST_SYNTH_VST3_BUNDLE);
    ASSERT_TRUE (host.ok()) << host.error;
    ASSERT_TRUE (reference.ok()) << reference.error;
    ASSERT_TRUE (start (host, habit));
    // (the framework's wrapper runs at 44.1 kHz until a host sets up processing)
    ASSERT_TRUE (reference.setUp (habit.announced > 0 ? sampleRate : 44100.0, 8192, habit.mode));
    ASSERT_TRUE (reference.activate (true));

    for (size_t b = 0; b < habit.blocks.size(); ++b)
    {
        if (b == 1 && habit.announcedWhileActive > 0)
        {
            ASSERT_TRUE (host.setUp (sampleRate, habit.announcedWhileActive, habit.mode));
        }
        const int size = habit.blocks[b];
        HostNotes notes;
        if (size > 2)
        {
            notes.noteOn (57 + static_cast<int> (b), size - 2);
            notes.noteOn (69, size * 3 / 4);
            notes.noteOff (69, size - 1);
            notes.noteOff (57 + static_cast<int> (b) - 1, size / 3);
        }
        Channels none;
        auto out = channels (2, size, 9.0f);
        auto expected = channels (2, size, 9.0f);
        ASSERT_TRUE (host.process (none, out, &notes, 0)) << size;
        ASSERT_TRUE (reference.process (none, expected, &notes, 0)) << size;
        bool sounding = false;
        for (size_t c = 0; c < out.size(); ++c)
            for (size_t i = 0; i < out[c].size(); ++i)
            {
                ASSERT_EQ (out[c][i], expected[c][i]) << "block " << b << " of " << size << ", channel " << c << ", sample " << i;
                sounding = sounding || out[c][i] != 0.0f;
            }
        if (size > 2)
        {
            EXPECT_TRUE (sounding) << "block " << b;
        }
    }
    host.stop();
    reference.stop();
}

INSTANTIATE_TEST_SUITE_P (Hosts, Vst3LongBlocks, ::testing::ValuesIn (habits),
                          [] (const ::testing::TestParamInfo<HostHabit>& info) { return std::string (info.param.name); });

} // namespace
