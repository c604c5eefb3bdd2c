// The host's note on the first sample of a start, with a note of the sketch on the same beat,
// through each built-in instrument: it sounds on a fresh start, on a start after the
// instrument's own transport played and stopped, and on every start of a row of them (the
// sketch's note takes the next member channel at each, so each channel meets the host's note).

#include "BlockDriver.h"
#include "BuiltInInstrumentLoad.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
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

const char* kindName(BuiltInInstrumentType kind)
{
    switch (kind)
    {
        case BuiltInInstrumentType::synth: return "Synth";
        case BuiltInInstrumentType::sampler: return "Sampler";
        case BuiltInInstrumentType::soundFont: return "SoundFont";
        case BuiltInInstrumentType::none: break;
    }
    return "None";
}

struct StartCase
{
    const char* name;
    int ownRuns;  // the own transport's play and stop before each host start
    int noteBlock;  // the block of the host's note: 0 the first playing one, -1 the one before, 1 the one after
    double startBeat;  // the host's position in its first playing block (below 0: a pre-roll)
    int starts;  // host starts in a row, each measured
};

struct Param
{
    BuiltInInstrumentType kind;
    StartCase start;
};

void PrintTo(const Param& p, std::ostream* os) { *os << kindName(p.kind) << p.start.name; }

class HostNoteAtStart : public ::testing::TestWithParam<Param>
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInit;
};

constexpr int kBlock = 512;

// The 440 Hz level of the host's A4 at each start.
std::vector<double> hostNoteLevels(BuiltInInstrumentType kind, const StartCase& c, bool withRollNote)
{
    test::ScratchFolder tmp;
    test::BlockDriver d(kBlock);
    test::loadBuiltInInstrument(d.p, kind, tmp);
    if (withRollNote)
        d.p.mainSequence.setNotes({ rollNote(60, 0.0, 2.0) });
    std::vector<double> levels;
    const auto quarterSecond = static_cast<std::int64_t>(test::BlockDriver::kRate / 4);
    for (int s = 0; s < c.starts; ++s)
    {
        for (int i = 0; i < c.ownRuns; ++i)
        {
            // The header's play, a beat of the own transport, then its stop.
            d.p.togglePlayback(0.0);
            d.runFor(static_cast<std::int64_t>(test::BlockDriver::kSamplesPerBeat), kBlock);
            d.p.togglePlayback(0.0);
            d.runFor(quarterSecond, kBlock);
        }
        const auto noteOn = juce::MidiMessage::noteOn(1, 69, 0.8f);
        if (c.noteBlock < 0)
            d.block(kBlock, [&noteOn](juce::MidiBuffer& m) { m.addEvent(noteOn, 0); });
        d.host.ppq = c.startBeat;
        d.host.playing = true;
        const auto first = d.position;
        if (c.noteBlock >= 0)
            d.at(first + c.noteBlock * kBlock, noteOn);
        std::vector<float> left;
        while (d.position < first + static_cast<std::int64_t>(test::BlockDriver::kSamplesPerBeat / 2))
        {
            d.block(kBlock);
            for (int i = 0; i < kBlock; ++i)
                left.push_back(d.audio.getSample(0, i));
        }
        const size_t from = static_cast<size_t>(std::max(0, c.noteBlock) * kBlock + 2400);
        levels.push_back(levelAt(std::vector<float>(left.begin() + static_cast<std::ptrdiff_t>(from), left.end()), 440.0,
                                 test::BlockDriver::kRate));
        // The host stops: its note-off, then a quarter second stopped.
        d.host.playing = false;
        d.block(kBlock, [](juce::MidiBuffer& m) { m.addEvent(juce::MidiMessage::noteOff(1, 69), 0); });
        d.runFor(quarterSecond, kBlock);
        d.scheduled.clear();
    }
    return levels;
}

// A4 from the host at its start, the sketch's C4 on beat 1: over the first half beat the
// 440 Hz of the host's note stands as high as without the sketch's note, at every start.
TEST_P(HostNoteAtStart, TheHostsNoteSoundsBesideTheSketchsNote)
{
    const auto [kind, c] = GetParam();
    auto once = c;
    once.starts = 1;
    const double alone = hostNoteLevels(kind, once, false).front();
    ASSERT_GT(alone, 0.005) << "the host's A4 sounds without the sketch's note";
    const auto beside = hostNoteLevels(kind, c, true);
    std::string quiet;
    for (size_t s = 0; s < beside.size(); ++s)
        if (!(beside[s] > alone * 0.5))
            quiet += " start " + std::to_string(s + 1) + ": " + std::to_string(beside[s]) + ";";
    EXPECT_TRUE(quiet.empty()) << "the host's A4 at 440 Hz (" << alone << " alone) beside the sketch's note:" << quiet;
}

std::vector<Param> allCases()
{
    const StartCase starts[] = {
        { "Fresh", 0, 0, 0.0, 1 },
        { "AfterOwnPlayAndStop", 1, 0, 0.0, 1 },
        { "AfterTwoOwnRuns", 2, 0, 0.0, 1 },
        { "NoteInTheBlockBeforeTheStart", 0, -1, 0.0, 1 },
        { "NoteBeforeTheStartAfterOwnRun", 1, -1, 0.0, 1 },
        { "NoteInTheSecondBlock", 0, 1, 0.0, 1 },
        { "PreRoll", 0, 0, -0.01, 1 },
        { "PreRollAfterOwnRun", 1, 0, -0.01, 1 },
        // Fifteen starts: the sketch's note meets the host's on every member channel.
        { "FifteenStarts", 0, 0, 0.0, 15 },
        { "FifteenStartsEachAfterOwnRun", 1, 0, 0.0, 15 },
        { "FifteenStartsNoteInTheSecondBlock", 0, 1, 0.0, 15 },
    };
    std::vector<Param> out;
    for (const auto kind : { BuiltInInstrumentType::synth, BuiltInInstrumentType::sampler, BuiltInInstrumentType::soundFont })
        for (const auto& c : starts)
            out.push_back({ kind, c });
    return out;
}

INSTANTIATE_TEST_SUITE_P(Starts, HostNoteAtStart, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(kindName(info.param.kind)) + info.param.start.name;
                         });

}  // namespace
}  // namespace tq
