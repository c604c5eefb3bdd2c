// Where a held tone's level falls into a new, quieter note's and holds there, and where it only
// dips and comes back, decays or is let go, on short-block level envelopes made on the spot.

#include "analysis/LeadRestrikes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tq
{
namespace
{

constexpr double kBlock = 128.0 / 44100.0;

// The level (dB) of each block of 1.2 s from a curve over seconds.
std::vector<double> envelope (const std::function<double (double)>& curve)
{
    std::vector<double> db;
    for (double t = 0.0; t < 1.2; t += kBlock)
        db.push_back (curve (t));
    return db;
}

struct LevelCase
{
    const char* name;
    std::function<double (double)> curve;
    int restrikes;
    double at;  // where the one found lies, within 30 ms
};

void PrintTo (const LevelCase& c, std::ostream* os) { *os << c.name; }

class QuieterRestrikes : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P (QuieterRestrikes, AFallIntoAHeldQuieterLevelIsAKeyPlayedAgain)
{
    const auto& c = GetParam();
    const auto found = quieterRestrikes (envelope (c.curve), kBlock, 0.0, 1.1, 1.2);
    ASSERT_EQ (static_cast<int> (found.size()), c.restrikes);
    if (c.restrikes == 1)
    {
        EXPECT_NEAR (found[0].at, c.at, 0.03);
        EXPECT_GT (found[0].holds, 1.1);
    }
}

// (a little ripple on each, as a lead's voices give)
double ripple (double t) { return 0.8 * std::sin (2.0 * M_PI * 9.0 * t); }

INSTANTIATE_TEST_SUITE_P (
    Table, QuieterRestrikes,
    ::testing::Values (
        LevelCase { "fallsTenDbInFortyMsAndHolds", [] (double t) { return ripple (t) + (t < 0.5 ? -20.0 : t < 0.54 ? -20.0 - 250.0 * (t - 0.5) : -30.0); }, 1, 0.51 },
        LevelCase { "fallsFiveDbAtOnceAndHolds", [] (double t) { return ripple (t) + (t < 0.5 ? -20.0 : -25.0); }, 1, 0.5 },
        LevelCase { "beatsDownAndComesBack", [] (double t) { return ripple (t) - 12.0 * std::exp (-std::pow ((t - 0.55) / 0.06, 2.0)) - 20.0; }, 0, 0.0 },
        LevelCase { "decaysAsAStruckString", [] (double t) { return -10.0 - 25.0 * t; }, 0, 0.0 },
        LevelCase { "letGoIntoSilence", [] (double t) { return t < 0.5 ? -20.0 + ripple (t) : std::max (-120.0, -20.0 - 120.0 * (t - 0.5)); }, 0, 0.0 },
        LevelCase { "swellsBackAfterASlowDip", [] (double t) { return ripple (t) + (t < 0.5 ? -20.0 : t < 0.75 ? -26.0 : -20.0); }, 0, 0.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tq
