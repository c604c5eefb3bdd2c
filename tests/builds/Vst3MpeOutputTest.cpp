// The built "Tonquill.vst3" bundle playing its sketch as MPE at a host that records its MIDI
// output: the host loads it through the VST3 interfaces, gives it a saved state with notes
// that bend, records with its transport from the start (or a later position) in blocks of
// 1,024 samples (or shorter ones) and collects the output events. Every take holds the MPE set-up and then every note with its bends, take
// after take (the transport stopped and started between them) and after the state is
// restored in a new instance.

#include "ScratchHome.h"

#include "MpeTakeChecks.h"

#include "support/Vst3RawHost.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif

namespace
{

using tq::test::HostNotes;
using tq::test::ScratchHome;
namespace Arr = Steinberg::Vst::SpeakerArr;
using Steinberg::Vst::Event;
using Steinberg::Vst::ProcessContext;
using namespace tq::test::takes;

// An output event as the MIDI a host writes down for it.
std::optional<juce::MidiMessage> toMidi (const Event& e)
{
    switch (e.type)
    {
        case Event::kNoteOnEvent:
            return juce::MidiMessage::noteOn (e.noteOn.channel + 1, e.noteOn.pitch, e.noteOn.velocity);
        case Event::kNoteOffEvent:
            return juce::MidiMessage::noteOff (e.noteOff.channel + 1, e.noteOff.pitch, e.noteOff.velocity);
        case Event::kLegacyMIDICCOutEvent:
        {
            const int channel = e.midiCCOut.channel + 1;
            if (e.midiCCOut.controlNumber <= 127)
                return juce::MidiMessage::controllerEvent (channel, e.midiCCOut.controlNumber, e.midiCCOut.value);
            if (e.midiCCOut.controlNumber == Steinberg::Vst::kPitchBend)
                return juce::MidiMessage::pitchWheel (channel, (e.midiCCOut.value & 0x7f) | ((e.midiCCOut.value2 & 0x7f) << 7));
            if (e.midiCCOut.controlNumber == Steinberg::Vst::kAfterTouch)
                return juce::MidiMessage::channelPressureChange (channel, e.midiCCOut.value);
            return {};
        }
        default:
            return {};
    }
}

class Host
{
public:
    explicit Host (const std::vector<char>& state, int frames = blockSize) : raw (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE), frames (frames)
    {
        if (! raw.ok())
            return;
        raw.arrangeBuses ({}, { Arr::kStereo });
        started = raw.setUp (sampleRate, blockSize) && raw.activate (false, true) && raw.setState (state);
    }

    bool ok() const { return started; }

    // Blocks from `fromSample` on while the transport plays (or stands there) for `seconds`;
    // a playing host may start `preroll` samples ahead of it (as one that rolls its latency
    // before the start), what comes before `fromSample` is not kept.
    // With `cut`, the pre-roll (shorter than a block) comes as one block and the rest of that
    // cycle as another at the start, as a host that cuts its cycle where its take begins.
    // `input` gives each block's host notes (the block's first sample from `fromSample`, its length).
    std::vector<Received> run (std::int64_t fromSample, double seconds, bool playing, int preroll = 0, bool cut = false,
                               const std::function<void (std::int64_t, int, HostNotes&)>& input = {})
    {
        std::vector<Received> got;
        const auto blocks = static_cast<int> ((seconds * sampleRate + preroll) / frames) + 1;
        auto position = fromSample - (playing ? preroll : 0);
        for (int b = 0; b < blocks; ++b)
        {
            const int length = ! (playing && cut) || b > 1 ? frames : (b == 0 ? preroll : frames - preroll);
            ProcessContext context {};
            context.state = (playing ? ProcessContext::kPlaying | ProcessContext::kRecording : 0) | ProcessContext::kTempoValid
                            | ProcessContext::kTimeSigValid | ProcessContext::kProjectTimeMusicValid
                            | ProcessContext::kBarPositionValid | ProcessContext::kContTimeValid;
            context.sampleRate = sampleRate;
            context.projectTimeSamples = position;
            context.continousTimeSamples = continuous;
            context.projectTimeMusic = static_cast<double> (position) / samplesPerBeat;
            context.barPositionMusic = std::floor (context.projectTimeMusic / 4.0) * 4.0;
            context.tempo = tempo;
            context.timeSigNumerator = 4;
            context.timeSigDenominator = 4;
            continuous += length;

            HostNotes in, out;
            if (input)
                input (position - fromSample, length, in);
            std::vector<std::vector<float>> inputs, outputs (2, std::vector<float> (static_cast<size_t> (length), 0.0f));
            if (! raw.process (inputs, outputs, &in, 0, &out, nullptr, &context))
                ADD_FAILURE() << "process failed";
            for (const auto& e : out.events)
            {
                if (e.sampleOffset < 0 || e.sampleOffset >= length)
                    ADD_FAILURE() << "an event outside its block, at " << e.sampleOffset;
                if (auto m = toMidi (e); m && position + e.sampleOffset >= fromSample)
                    got.push_back ({ position - fromSample + e.sampleOffset, *m });
            }
            if (playing)
                position += length;
        }
        return got;
    }

    std::vector<char> state() { return raw.getState(); }

private:
    tq::test::Vst3RawHost raw;
    int frames;
    bool started = false;
    std::int64_t continuous = 0;
};

class Vst3MpeOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratchHome = std::make_unique<ScratchHome> ("tq-vst3-mpe-home");
        ASSERT_TRUE (scratchHome->ok());
    }
    void TearDown() override { scratchHome.reset(); }

    std::unique_ptr<ScratchHome> scratchHome;
    juce::ScopedJuceInitialiser_GUI juce;
};

struct TakeCase
{
    const char* name;
    int mode;
    int preroll; // samples the host rolls ahead of the start
    int frames = blockSize;
    double fromBeat = 0.0; // where the takes start (the sketch's notes as much later)
};

void PrintTo (const TakeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Vst3MpeTakes : public Vst3MpeOutput, public ::testing::WithParamInterface<TakeCase>
{
};

// Three takes from the start (or from a later position), the transport stopped between them,
// then one in a new instance given the state saved after them.
TEST_P (Vst3MpeTakes, EveryTakeFromTheStartHoldsTheSetUpAndEveryNoteWithItsBends)
{
    const auto [name, mode, preroll, frames, fromBeat] = GetParam();
    const auto from = static_cast<std::int64_t> (fromBeat * samplesPerBeat);
    std::vector<char> saved;
    {
        Host host (sketchState (mode, fromBeat), frames);
        ASSERT_TRUE (host.ok());
        host.run (from, 0.5, false);
        for (int take = 1; take <= 3; ++take)
        {
            expectTake (host.run (from, 5.5, true, preroll), mode, "take " + std::to_string (take));
            host.run (from + static_cast<std::int64_t> (5.5 * sampleRate), 0.3, false);
        }
        saved = host.state();
    }
    ASSERT_FALSE (saved.empty());
    Host reopened (saved, frames);
    ASSERT_TRUE (reopened.ok());
    reopened.run (from, 0.5, false);
    expectTake (reopened.run (from, 5.5, true, preroll), mode, "after reopening");
}

INSTANTIATE_TEST_SUITE_P (Hosts, Vst3MpeTakes,
                          ::testing::Values (TakeCase { "MpeFromTheStart", mpeMode, 0 },
                                             TakeCase { "MpeAfterAShortPreroll", mpeMode, 300 },
                                             TakeCase { "MpeAfterAPrerollOfABlockAndMore", mpeMode, 1324 },
                                             TakeCase { "PitchWheelFromTheStart", wheelMode, 0 },
                                             TakeCase { "PitchWheelAfterAPreroll", wheelMode, 1324 },
                                             TakeCase { "MpeFromALaterPosition", mpeMode, 0, blockSize, 9.5 },
                                             TakeCase { "MpeFromALaterPositionAfterAPreroll", mpeMode, 1008, blockSize, 9.5 },
                                             TakeCase { "MpeInBlocksOf128", mpeMode, 0, 128 },
                                             TakeCase { "MpeInBlocksOf64", mpeMode, 0, 64 },
                                             TakeCase { "MpeInBlocksOf32", mpeMode, 0, 32 },
                                             TakeCase { "MpeInBlocksOf64FromALaterPosition", mpeMode, 0, 64, 9.5 },
                                             TakeCase { "PitchWheelInBlocksOf32", wheelMode, 0, 32 },
                                             TakeCase { "PitchWheelFromALaterPositionAfterAPreroll", wheelMode, 1008, blockSize, 9.5 },
                                             TakeCase { "PitchWheelInBlocksOf64FromALaterPosition", wheelMode, 0, 64, 9.5 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Takes that begin inside a sounding note (a long note from half a beat before the start),
// from a later position, after a host rolls a pre-roll shorter than a block and cuts its cycle
// at the start: each holds the set-up, before the sounding note's start, and every note.
TEST_F (Vst3MpeOutput, TakesInsideASoundingNoteAfterAPreRollCutAtTheStartHoldTheSetUp)
{
    for (const int mode : { mpeMode, wheelMode })
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        std::vector<PlannedNote> notes (std::begin (planned), std::end (planned));
        for (auto& n : notes)
            n.start += 9.5;
        notes.insert (notes.begin(), PlannedNote { 50, 9.0, 1.5, 0.0 });
        Host host (sketchStateOf (mode, notes), blockSize);
        ASSERT_TRUE (host.ok());
        const auto from = static_cast<std::int64_t> (9.5 * samplesPerBeat);
        host.run (from, 0.5, false);
        for (int take = 1; take <= 3; ++take)
        {
            const auto got = host.run (from, 5.5, true, 1008, true);
            expectTake (got, mode, "take " + std::to_string (take));
            int sounding = 0;
            for (const auto& r : got)
                sounding += r.message.isNoteOn() && r.message.getNoteNumber() == 50 ? 1 : 0;
            EXPECT_EQ (sounding, 1) << "the sounding note's start, in take " << take;
            host.run (from + static_cast<std::int64_t> (5.5 * sampleRate), 0.3, false);
        }
    }
}

// In blocks of 64 samples the set-up of a take goes over several blocks: a note the host sends
// while it goes out (through the built-in synth, which passes the host's notes on) follows it,
// once, as a host that records on a beat grid keeps the take.
TEST_F (Vst3MpeOutput, AHostNoteArrivingWhileTheSetUpGoesOutFollowsIt)
{
    Host host (sketchStateOf (mpeMode, planned, true), 64);
    ASSERT_TRUE (host.ok());
    host.run (0, 0.5, false);
    for (const std::int64_t at : { 70, 100 })
    {
        SCOPED_TRACE ("the host's note at " + std::to_string (at));
        const auto got = host.run (0, 1.0, true, 0, false, [&] (std::int64_t first, int length, HostNotes& in) {
            if (at >= first && at < first + length)
                in.noteOn (69, static_cast<int> (at - first));
            if (12000 >= first && 12000 < first + length)
                in.noteOff (69, static_cast<int> (12000 - first));
        });
        host.run (static_cast<std::int64_t> (sampleRate), 0.3, false);
        const auto kept = tq::test::recordedTake (got, 0, std::numeric_limits<std::int64_t>::max(), tempo, sampleRate);
        const auto read = tq::test::setupBeforeFirstNote (kept);
        EXPECT_EQ (read.members, 14) << "the configuration before the host's note, on a beat grid";
        for (int channel = 2; channel <= 15; ++channel)
            EXPECT_EQ (read.range[static_cast<size_t> (channel)], bendRange) << "the bend range of channel " << channel << " before the host's note";
        int notes = 0;
        for (const auto& r : got)
            notes += r.message.isNoteOn() && r.message.getNoteNumber() == 69 ? 1 : 0;
        EXPECT_EQ (notes, 1) << "the host's note";
    }
}

// Multi-channel output: three takes, the transport stopped between them, with a pool of 15
// channels (eight notes a take, so that the takes go round it) and with a note pinned outside
// a small pool: each note of each take finds its channel's bend range before it, as a host
// that records on a beat grid keeps the take, and nothing goes outside the pool and the pin.
TEST_F (Vst3MpeOutput, MultiChannelTakesGiveEveryNoteItsChannelsBendRangeAhead)
{
    struct Case
    {
        int low, high, pinned, frames;
    };
    for (const auto c : { Case { 1, 15, 0, blockSize }, Case { 1, 15, 0, 64 }, Case { 3, 6, 12, blockSize } })
    {
        SCOPED_TRACE ("pool " + std::to_string (c.low) + " to " + std::to_string (c.high) + ", blocks of " + std::to_string (c.frames));
        const auto state = sketchStateOf (mpeMode, planned, false, [&] (tq::TonquillAudioProcessor& p, tq::NoteList& notes) {
            p.multiChannelOut.store (true);
            p.multiChLo.store (c.low);
            p.multiChHi.store (c.high);
            notes[1].och = c.pinned;
            for (size_t k = 0; k < 4; ++k)
            {
                auto between = notes[k];
                between.start += 1.0;
                between.len = 0.4;
                between.id = static_cast<std::int32_t> (10 + k);
                between.och = 0;
                notes.push_back (between);
            }
        });
        Host host (state, c.frames);
        ASSERT_TRUE (host.ok());
        host.run (0, 0.5, false);
        for (int take = 1; take <= 3; ++take)
        {
            SCOPED_TRACE ("take " + std::to_string (take));
            const auto got = host.run (0, 5.5, true);
            host.run (static_cast<std::int64_t> (5.5 * sampleRate), 0.3, false);
            const auto kept = tq::test::recordedTake (got, 0, std::numeric_limits<std::int64_t>::max(), tempo, sampleRate);
            const auto ranges = tq::test::rangesAtNoteOns (kept);
            EXPECT_EQ (ranges.size(), 8u) << "every note of the take";
            for (const auto& r : ranges)
                EXPECT_EQ (r.range, bendRange) << "the bend range read on channel " << r.channel << " at its note";
            for (const auto& r : got)
            {
                const int ch = r.message.getChannel();
                if (r.message.isController() && ! ((ch >= c.low && ch <= c.high) || ch == c.pinned))
                    ADD_FAILURE() << "controller " << r.message.getControllerNumber() << " on channel " << ch << ", outside the pool";
            }
        }
    }
}

} // namespace
