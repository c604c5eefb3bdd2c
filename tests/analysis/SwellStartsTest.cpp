// How long a sound's attacks out of silence take to swell, on short-block level envelopes made
// on the spot: a plucked note dying away is quick, let go and struck again much louder within
// 300 ms too (the second attack is the next note's, not the first one swelling), and a bowed tone that
// climbs 30 dB over 250 ms swells slowly whether or not it is let go after.

#include "analysis/SwellStarts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tq
{
namespace
{

constexpr double kBlock = 0.0058;

// Blocks over `seconds` of the level (dB) at each time.
std::vector<double> envelope (double seconds, const std::function<double (double)>& level)
{
    std::vector<double> db;
    for (double t = 0.0; t < seconds; t += kBlock)
        db.push_back (level (t));
    return db;
}

// Silence to 0.1 s, then a pluck at -20 dB dying away 20 dB a second.
double pluck (double t) { return t < 0.1 ? -120.0 : -20.0 - 20.0 * (t - 0.1); }

// Silence to 0.1 s, then a climb from -50 to -20 dB over 250 ms, held.
double bowed (double t) { return t < 0.1 ? -120.0 : -50.0 + 30.0 * std::min ((t - 0.1) / 0.25, 1.0); }

// The tone let go from `at` (falling 15 dB within 20 ms) and struck again 30 ms later, 10 dB over
// its first attack (a soft pluck and a hard one).
std::function<double (double)> letGoAndStruck (double (*tone) (double), double at)
{
    return [tone, at] (double t) {
        if (t < at)
            return tone (t);
        if (t < at + 0.03)
            return tone (at) - 15.0 * std::min ((t - at) / 0.02, 1.0);
        return -10.0 - 20.0 * (t - at - 0.03);
    };
}

TEST (SwellStarts, AnAttackSwellsUntilItFallsFromItsOwnLoudest)
{
    struct Case
    {
        const char* name;
        std::function<double (double)> level;
        bool slow;
    };
    const std::vector<Case> cases {
        { "pluck", pluck, false },
        { "pluck let go at 0.3 s and struck again", letGoAndStruck (pluck, 0.3), false },
        { "bowed", bowed, true },
        { "bowed let go at 0.38 s and struck again", letGoAndStruck (bowed, 0.38), true },
    };
    for (const auto& c : cases)
    {
        const double swell = attackSwellSeconds (envelope (2.0, c.level), kBlock);
        EXPECT_GT (swell, 0.0) << c.name;
        EXPECT_EQ (swell >= kSlowSwell, c.slow) << c.name << ": " << swell << " s";
    }
}

} // namespace
} // namespace tq
