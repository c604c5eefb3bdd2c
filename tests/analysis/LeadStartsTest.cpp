// A quiet key taking over under the release of a loud one on another key, read to begin before
// it sounds: it begins where its partials held apart from the key before's climb in an attack.
// One read where it sounds, one read only 20 ms early, one a semitone from the key before and
// one that swells in slowly keep their starts. A saw's high partials leak into a key's reading
// unless every partial of the key before up to that key's fourth is held apart.

#include "analysis/KeyChangeStarts.h"
#include "analysis/LeadStarts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// A saw of 20 partials at 1/h of `key` at `level`, from `from` (rising over `rise` seconds) to
// `to`, falling 60 dB over the 150 ms after it; added to x.
void addSaw (std::vector<float>& x, double key, double level, double from, double to, double rise = 0.005)
{
    const double hz = 440.0 * std::pow (2.0, (key - 69.0) / 12.0);
    const auto a = static_cast<size_t> (from * kRate), b = std::min (x.size(), static_cast<size_t> ((to + 0.15) * kRate));
    for (size_t i = a; i < b; ++i)
    {
        const double u = static_cast<double> (i) / kRate, t = u - from;
        double gain = level * std::min (1.0, t / rise);
        if (u > to)
            gain *= std::pow (10.0, -3.0 * (u - to) / 0.15);
        double v = 0.0;
        for (int h = 1; h <= 20 && h * hz < 0.45 * kRate; ++h)
            v += std::sin (2.0 * kPi * hz * h * t) / h;
        x[i] += static_cast<float> (gain * v);
    }
}

TEST (LeadStarts, AQuietKeyReadBeforeItSoundsBeginsWhereItsPartialsClimb)
{
    struct Case
    {
        const char* what;
        int before, key;
        double read, rise;  // where the note was read to begin; the key's attack (s)
        double earliest, latest;
    };
    // (the key before let go at 0.6 s, the key played at 0.6 s, 20 dB under it)
    const Case cases[] = {
        { "read 120 ms early", 55, 75, 0.48, 0.005, 0.585, 0.61 },
        { "read 120 ms early, under the key before", 75, 62, 0.48, 0.005, 0.585, 0.61 },
        { "read where it sounds", 55, 75, 0.6, 0.005, 0.6, 0.6 },
        { "read 20 ms early", 55, 75, 0.58, 0.005, 0.58, 0.58 },
        { "a semitone from the key before", 74, 75, 0.48, 0.005, 0.48, 0.48 },
        { "swelling in over 150 ms", 55, 75, 0.48, 0.15, 0.48, 0.48 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> x (static_cast<size_t> (1.2 * kRate), 0.0f);
        addSaw (x, c.before, 0.2, 0.1, 0.6);
        addSaw (x, c.key, 0.02, 0.6, 1.0, c.rise);
        const double at = resolvedAttackStart (x.data(), static_cast<std::int64_t> (x.size()), kRate, c.read, 1.0, c.key, c.before);
        EXPECT_GE (at, c.earliest - 1e-9);
        EXPECT_LE (at, c.latest + 1e-9);
    }
}

TEST (LeadStarts, WithoutTheInputOrOnOneKeyNothingMoves)
{
    std::vector<float> x (static_cast<size_t> (1.2 * kRate), 0.0f);
    addSaw (x, 55, 0.2, 0.1, 0.6);
    addSaw (x, 75, 0.02, 0.6, 1.0);
    EXPECT_DOUBLE_EQ (resolvedAttackStart (nullptr, 0, kRate, 0.48, 1.0, 75, 55), 0.48);
    EXPECT_DOUBLE_EQ (resolvedAttackStart (x.data(), static_cast<std::int64_t> (x.size()), kRate, 0.48, 1.0, 55, 55), 0.48);
    // (a note ending before a climb could be read)
    EXPECT_DOUBLE_EQ (resolvedAttackStart (x.data(), static_cast<std::int64_t> (x.size()), kRate, 0.48, 0.5, 75, 55), 0.48);
}

// A lone saw on 55: its fifteenth partial lies a bin from the fourth of 78, and reads there as
// loud as a quiet note unless it is held apart too.
TEST (LeadStarts, ASawsHighPartialsAreHeldApartFromTheKeyRead)
{
    EXPECT_EQ (partialsReaching (78, 55), 17);
    EXPECT_EQ (partialsReaching (51, 61), 8);
    EXPECT_EQ (partialsReaching (120, 20), 40);
    std::vector<float> x (static_cast<size_t> (1.0 * kRate), 0.0f);
    addSaw (x, 55, 0.2, 0.1, 0.9);
    const auto centre = static_cast<std::int64_t> (0.5 * kRate);
    const int window = 2048;
    const double own = resolvedKeyLevelDb (x.data(), static_cast<std::int64_t> (x.size()), kRate, centre, window, 55, 78, 8);
    const double eight = resolvedKeyLevelDb (x.data(), static_cast<std::int64_t> (x.size()), kRate, centre, window, 78, 55, 8);
    const double apart
        = resolvedKeyLevelDb (x.data(), static_cast<std::int64_t> (x.size()), kRate, centre, window, 78, 55, partialsReaching (78, 55));
    // (as loud as a note 30 dB under the saw, read without it)
    EXPECT_GT (eight, own - 35.0);
    EXPECT_LT (apart, eight - 20.0);
}

}  // namespace
}  // namespace tq
