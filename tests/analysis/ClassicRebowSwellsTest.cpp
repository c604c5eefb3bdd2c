// A held string let go and bowed again with a slow stroke: the level sinks for 100 ms or more as
// the old stroke dies and the new one swells, every partial at once, where a held tone's vibrato
// moves some partials through the body's resonances while the others hold, and a bowed attack
// dips inside itself as it speaks.

#include "analysis/ClassicRebowSwells.h"
#include "analysis/RestrikeLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0, kPi = 3.14159265358979323846;
constexpr double kHz = 261.63;  // key 60

// dB under the held level: a fall of `depth` from `at` over `fall` seconds, back over 130 ms
// to `under` dB under where it was (a new stroke still swelling), held there.
double dipDb (double t, double at, double fall, double depth, double under = 0.0)
{
    if (t < at)
        return 0.0;
    if (t > at + fall + 0.13)
        return -under;
    return t < at + fall ? -depth * (t - at) / fall : -depth + (depth - under) * (t - at - fall) / 0.13;
}

// 1.2 s of a 10-partial tone (1/h) sounding from 0 with a 10 ms fade in, partial h at `gainDb (h, t)`.
std::vector<float> tone (const std::function<double (int, double)>& gainDb)
{
    std::vector<float> out (static_cast<size_t> (1.2 * kRate));
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = i / kRate;
        double x = 0.0;
        for (int h = 1; h <= 10; ++h)
            x += std::sin (2.0 * kPi * kHz * h * t + 0.7 * h) / h * std::pow (10.0, gainDb (h, t) / 20.0);
        out[i] = static_cast<float> (0.05 * std::min (1.0, t / 0.01) * x);
    }
    return out;
}

// The starts read up to `until` seconds (the whole tone when negative), the level read on past
// it with `readOn`.
std::vector<double> startsOf (const std::vector<float>& x, double until = -1.0, bool readOn = false)
{
    const int block = powerOfTwoBlock (0.0055, kRate);
    const auto db = blockLevelsDb (x.data(), static_cast<std::int64_t> (x.size()), block);
    const double seconds = block / kRate;
    const int to = until < 0.0 ? static_cast<int> (db.size()) : static_cast<int> (std::lround (until / seconds));
    std::vector<double> out;
    for (const int s : swelledRebowStarts (db, seconds, x.data(), static_cast<std::int64_t> (x.size()), kRate, kHz, 0, to, readOn))
        out.push_back (s * seconds);
    return out;
}

TEST (ClassicRebowSwells, ASlowStrokeStartsWhereTheLevelFell)
{
    // every partial sinks 10 dB over 120 ms from 0.55 s and swells back to 3 dB under
    const auto x = tone ([] (int, double t) { return dipDb (t, 0.55, 0.12, 10.0, 3.0); });
    const auto starts = startsOf (x);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_NEAR (starts[0], 0.55 + 0.036, 0.015);  // where the fall passed 3 dB
}

TEST (ClassicRebowSwells, ALineBrokenOffInTheTroughReadsTheSwellPastItsEnd)
{
    // the line ends at 0.68 s, in the trough (0.67 s): the swell back lies past its end
    const auto x = tone ([] (int, double t) { return dipDb (t, 0.55, 0.12, 10.0, 3.0); });
    EXPECT_TRUE (startsOf (x, 0.68).empty());
    const auto starts = startsOf (x, 0.68, true);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_NEAR (starts[0], 0.55 + 0.036, 0.015);
    // a line ending before the stroke starts keeps none
    EXPECT_TRUE (startsOf (x, 0.57, true).empty());
}

TEST (ClassicRebowSwells, DipsThatAreNoStrokeGiveNone)
{
    const struct
    {
        const char* what;
        std::function<double (int, double)> gainDb;
    } cases[] = {
        // the three strongest partials sink 20 dB (the level 8 dB) while the others rise 2 dB
        { "partials sinking apart",
          [] (int h, double t) { return h <= 3 ? dipDb (t, 0.55, 0.12, 20.0, 3.0) : -0.2 * dipDb (t, 0.55, 0.12, 10.0); } },
        // the attack's own dip, 30 ms in
        { "the attack's own dip", [] (int, double t) { return dipDb (t, 0.03, 0.1, 10.0, 3.0); } },
        // a 4 dB swing
        { "a shallow dip", [] (int, double t) { return dipDb (t, 0.55, 0.12, 4.0, 1.0); } },
        // a quick dip, 20 ms down
        { "a quick dip", [] (int, double t) { return dipDb (t, 0.55, 0.02, 10.0, 3.0); } },
        // a blown tone swelling back past where it was
        { "a swell past it", [] (int, double t) { return dipDb (t, 0.55, 0.12, 10.0, -2.0); } },
        // a tremolo's 9 dB swings at 5 Hz
        { "a tremolo", [] (int, double t) { return -4.5 * (1.0 - std::cos (2.0 * kPi * 5.0 * t)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (startsOf (tone (c.gainDb)).empty());
    }
}

} // namespace
} // namespace tq
