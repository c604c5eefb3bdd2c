// A note's Pan curve through the processor into each built-in instrument: hard left and hard
// right are mirror images of each other.

#include "BlockDriver.h"
#include "BuiltInInstrumentLoad.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

struct SideLevels
{
    double leftDb = -200.0, rightDb = -200.0;
};

double toDb(double sumSquares, std::int64_t n)
{
    const double rms = n > 0 ? std::sqrt(sumSquares / static_cast<double>(n)) : 0.0;
    return rms > 1e-9 ? 20.0 * std::log10(rms) : -180.0;
}

// One held note whose Pan curve stays at `pan` (0 left .. 1 right); the level of each side
// over its sustained middle.
SideLevels playPanned(BuiltInInstrumentType kind, double pan)
{
    test::ScratchFolder tmp;
    test::BlockDriver d;
    test::loadBuiltInInstrument(d.p, kind, tmp);
    NoteData n;
    n.nn = 69;
    n.start = 0.0;
    n.len = 2.0;
    n.PanP = { CCPoint{ 0.0, pan }, CCPoint{ 1.0, pan } };
    d.p.mainSequence.setNotes({ n });
    d.host.playing = true;

    double left = 0, right = 0;
    std::int64_t counted = 0;
    const auto from = static_cast<std::int64_t>(test::BlockDriver::kSamplesPerBeat / 2);
    const auto to = static_cast<std::int64_t>(test::BlockDriver::kSamplesPerBeat * 3 / 2);
    while (d.position < to)
    {
        const auto start = d.position;
        d.block(512);
        for (int i = 0; i < 512; ++i)
        {
            if (start + i < from)
                continue;
            const double l = d.audio.getSample(0, i), r = d.audio.getSample(1, i);
            left += l * l;
            right += r * r;
            ++counted;
        }
    }
    return { toDb(left, counted), toDb(right, counted) };
}

class BuiltInPan : public ::testing::TestWithParam<BuiltInInstrumentType>
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInit;
};

TEST_P(BuiltInPan, HardLeftAndHardRightMirrorEachOther)
{
    const auto leftHard = playPanned(GetParam(), 0.0);
    const auto rightHard = playPanned(GetParam(), 1.0);
    ASSERT_GT(leftHard.leftDb, -40.0) << "the note sounds on the left";
    ASSERT_GT(rightHard.rightDb, -40.0) << "the note sounds on the right";
    EXPECT_NEAR(leftHard.leftDb, rightHard.rightDb, 1.0) << "the loud side is as loud both ways";
    // The far side, floored at 80 dB below the loud one: silent both ways or equally quiet.
    const double farAtLeft = std::max(leftHard.rightDb - leftHard.leftDb, -80.0);
    const double farAtRight = std::max(rightHard.leftDb - rightHard.rightDb, -80.0);
    EXPECT_NEAR(farAtLeft, farAtRight, 1.0) << "pan 0: left " << leftHard.leftDb << " dB, right " << leftHard.rightDb
                                            << " dB; pan 100: left " << rightHard.leftDb << " dB, right "
                                            << rightHard.rightDb << " dB";
}

INSTANTIATE_TEST_SUITE_P(Kinds, BuiltInPan,
                         ::testing::Values(BuiltInInstrumentType::synth, BuiltInInstrumentType::sampler,
                                           BuiltInInstrumentType::soundFont));

}  // namespace
}  // namespace tq
