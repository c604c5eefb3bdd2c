// Where a tone rises out of a recording's steady noise, read on signals made here: white noise, a
// tone on A4 (four partials) rising over 60 ms from 1 s, and what may lie before it.

#include "analysis/NoiseFloor.h"
#include "analysis/NoiseRiseStarts.h"
#include "analysis/RestrikeLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0, kPi = 3.14159265358979323846;

struct Signal
{
    std::vector<float> x;
    void add (double from, double to, const std::function<double (double)>& at)
    {
        for (auto i = static_cast<size_t> (from * kRate); i < static_cast<size_t> (to * kRate) && i < x.size(); ++i)
            x[i] += static_cast<float> (at (static_cast<double> (i) / kRate));
    }
};

// Noise at 0.01 rms over 2 s, seeded.
Signal noiseBed (unsigned seed)
{
    Signal s;
    s.x.resize (static_cast<size_t> (2.0 * kRate));
    std::mt19937 random (seed);
    std::normal_distribution<double> gauss (0.0, 0.01);
    for (auto& v : s.x)
        v = static_cast<float> (gauss (random));
    return s;
}

// A tone of four partials of `hz`, each 0.01 at full level, rising over `rise` seconds from `from`.
void addTone (Signal& s, double hz, double from, double to, double rise)
{
    s.add (from, to, [=] (double t) {
        const double g = std::min ((t - from) / rise, 1.0);
        double v = 0.0;
        for (int h = 1; h <= 4; ++h)
            v += 0.01 * std::sin (2.0 * kPi * h * hz * (t - from));
        return g * v;
    });
}

NoiseFloor floorOf (const Signal& s)
{
    const int window = powerOfTwoBlock (0.093, kRate);
    return riseFloorOf (measureNoiseFloor (s.x.data(), static_cast<std::int64_t> (s.x.size()), window, window / 8, 2 * window, kRate), kRate);
}

TEST (NoiseRiseStarts, ATonesStartMovesBackToWhereItRoseOutOfTheNoise)
{
    struct Case
    {
        std::string what;
        std::function<void (Signal&)> before;  // what sounds before the tone
        double start, low, high;  // the start asked from, where the rise is read
    };
    const auto none = [] (Signal&) {};
    const std::vector<Case> cases {
        { "a late start", none, 1.08, 0.975, 1.03 },
        { "a start already at the rise", none, 1.02, 0.975, 1.03 },
        { "a start in the noise before the tone", none, 0.9, 0.9, 0.9 },
        { "a burst of noise 30 ms before the tone",
          [] (Signal& s) {
              std::mt19937 random (5);
              std::normal_distribution<double> gauss (0.0, 0.01 * std::sqrt (10.0));
              s.add (0.95, 0.97, [&] (double) { return gauss (random); });
          },
          1.08, 0.975, 1.03 },
        { "a tone an octave under, let go 10 ms before", [] (Signal& s) { addTone (s, 220.0, 0.5, 0.99, 0.02); }, 1.08, 0.975, 1.08 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = noiseBed (3);
        c.before (s);
        addTone (s, 440.0, 1.0, 1.6, 0.06);
        const auto floor = floorOf (s);
        ASSERT_TRUE (floor.present());
        const double at = riseOutOfNoise (s.x.data(), static_cast<std::int64_t> (s.x.size()), kRate, floor, 440.0, c.start, c.start - 0.3);
        EXPECT_GE (at, c.low);
        EXPECT_LE (at, c.high);
    }
}

TEST (NoiseRiseStarts, ABoundOrNoFloorLeavesTheStart)
{
    auto s = noiseBed (4);
    addTone (s, 440.0, 1.0, 1.6, 0.06);
    const auto floor = floorOf (s);
    const auto n = static_cast<std::int64_t> (s.x.size());
    // (a note before it ending after the tone rose: the walk stops there, still over the floor)
    EXPECT_EQ (riseOutOfNoise (s.x.data(), n, kRate, floor, 440.0, 1.08, 1.04), 1.08);
    EXPECT_EQ (riseOutOfNoise (s.x.data(), n, kRate, NoiseFloor {}, 440.0, 1.08, 0.78), 1.08);
    // (a clean recording reads no floor)
    Signal clean;
    clean.x.assign (s.x.size(), 0.0f);
    addTone (clean, 440.0, 1.0, 1.6, 0.06);
    EXPECT_FALSE (floorOf (clean).present());
}

} // namespace
} // namespace tq
