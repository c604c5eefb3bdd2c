// The host's note on the first sample of a start, with a note of the sketch on the same beat,
// through the built-in synth: it sounds on a fresh start and on a start after the instrument's
// own transport played and stopped.

#include "BlockDriver.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

NoteData rollNote(int pitch, double start, double len)
{
    NoteData n;
    n.nn = pitch;
    n.start = start;
    n.len = len;
    return n;
}

// The level of one frequency in the left channel (Goertzel), as an amplitude.
double levelAt(const std::vector<float>& samples, double hz, double rate)
{
    const double w = 2.0 * M_PI * hz / rate, c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (const float x : samples)
    {
        const double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(samples.size());
}

struct StartCase
{
    const char* name;
    int ownRuns;  // the own transport's play and stop before the host's start
    int noteBlock;  // the block of the host's note: 0 the first playing one, -1 the one before
    double startBeat;  // the host's position in its first playing block (below 0: a pre-roll)
};

class HostNoteAtStart : public ::testing::TestWithParam<StartCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInit;
};

// A4 from the host at sample 0 of the start, the sketch's C4 on beat 1: over the first half
// beat the 440 Hz of the host's note stands as high as without the sketch's note.
TEST_P(HostNoteAtStart, TheHostsNoteSoundsBesideTheSketchsNote)
{
    const auto c = GetParam();
    const auto run = [&c](bool withRollNote)
    {
        test::BlockDriver d(512);
        d.p.setBuiltInKind(BuiltInInstrumentType::synth);
        if (withRollNote)
            d.p.mainSequence.setNotes({ rollNote(60, 0.0, 2.0) });
        for (int i = 0; i < c.ownRuns; ++i)
        {
            // The header's play, a while of the own transport, then its stop.
            d.p.togglePlayback(0.0);
            d.runFor(static_cast<std::int64_t>(test::BlockDriver::kSamplesPerBeat), 512);
            d.p.togglePlayback(0.0);
            d.runFor(static_cast<std::int64_t>(test::BlockDriver::kRate), 512);
        }
        if (c.noteBlock < 0)
        {
            d.block(512, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOn(1, 69, 0.8f), 0); });
        }
        d.host.ppq = c.startBeat;
        d.host.playing = true;
        if (c.noteBlock == 0)
            d.at(d.position, juce::MidiMessage::noteOn(1, 69, 0.8f));
        std::vector<float> left;
        const auto end = d.position + static_cast<std::int64_t>(test::BlockDriver::kSamplesPerBeat / 2);
        while (d.position < end)
        {
            d.block(512);
            for (int i = 0; i < 512; ++i)
                left.push_back(d.audio.getSample(0, i));
        }
        return levelAt(std::vector<float>(left.begin() + 2400, left.end()), 440.0, test::BlockDriver::kRate);
    };
    const double alone = run(false);
    ASSERT_GT(alone, 0.005) << "the host's A4 sounds without the sketch's note";
    const double beside = run(true);
    EXPECT_GT(beside, alone * 0.5) << "the host's A4 at 440 Hz: " << beside << " beside the sketch's note, " << alone
                                   << " alone";
}

INSTANTIATE_TEST_SUITE_P(Starts, HostNoteAtStart,
                         ::testing::Values(StartCase{ "Fresh", 0, 0, 0.0 }, StartCase{ "AfterOwnPlayAndStop", 1, 0, 0.0 },
                                           StartCase{ "AfterTwoOwnRuns", 2, 0, 0.0 },
                                           StartCase{ "NoteInTheBlockBeforeTheStart", 0, -1, 0.0 },
                                           StartCase{ "NoteBeforeTheStartAfterOwnRun", 1, -1, 0.0 },
                                           StartCase{ "PreRoll", 0, 0, -0.01 }, StartCase{ "PreRollAfterOwnRun", 1, 0, -0.01 }),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tq
