// A held tone's dip read as a cut, on short-block level envelopes made on the spot: two voices
// beating (a V that climbs back slowly, brighter in its trough) is no new note; a key struck again
// (back at once) and a blown tone tongued again (back slowly, darker) are; how fast a sound's
// attacks rise is read from its attacks out of a quiet around the note; a key struck again as the tone
// climbs out of a beat's trough is told by the onset begun in the climb.

#include "analysis/SwellJoins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tq
{
namespace
{

constexpr double kBlock = 0.0058;

struct Envelope
{
    std::vector<double> db, bright;
};

// Blocks over `seconds` of the level and of the high partials against it (dB) at each time.
Envelope envelope (double seconds, const std::function<double (double)>& level, const std::function<double (double)>& balance)
{
    Envelope e;
    for (double t = 0.0; t < seconds; t += kBlock)
    {
        e.db.push_back (level (t));
        e.bright.push_back (level (t) + balance (t));
    }
    return e;
}

// Silence until 0.1 s, an attack of 5 ms, held at -20 dB from there.
double held (double t) { return t < 0.1 ? -120.0 : -20.0 - 40.0 * std::max (0.0, 1.0 - (t - 0.1) / 0.005); }

TEST (SwellJoins, ADipThatClimbsBackSlowlyWithTheToneItHeldIsNoNewNote)
{
    struct Case
    {
        const char* what;
        std::function<double (double)> level, balance;
        bool joined;
    };
    const auto flat = [] (double) { return -6.0; };
    const std::vector<Case> cases {
        // two voices 1.5 Hz apart: the sum sinks 25 dB toward 0.43 s and climbs back as slowly,
        // the fundamental first, so the trough is brighter
        { "two voices beating",
          [] (double t) { return t < 0.1 ? held (t) : -20.0 + std::max (-25.0, 20.0 * std::log10 (std::abs (std::cos (3.14159 * 1.5 * (t - 0.1))) + 1e-9)); },
          [] (double t) { return std::abs (t - 0.433) < 0.05 ? 2.0 : -6.0; }, true },
        // let go at 0.41 s (10 dB down in 20 ms) and struck again at 0.43 s, back at once
        { "a key struck again",
          [] (double t) { return t < 0.41 ? held (t) : t < 0.43 ? -20.0 - 500.0 * (t - 0.41) : -20.0; }, flat, false },
        // let go and blown again: 10 dB down, swelling back over 150 ms, darker as it speaks
        { "a blown tone tongued again",
          [] (double t) { return t < 0.41 ? held (t) : t < 0.43 ? -20.0 - 500.0 * (t - 0.41) : -30.0 + 10.0 * std::min (1.0, (t - 0.43) / 0.15); },
          [] (double t) { return t >= 0.43 && t < 0.6 ? -9.0 : -6.0; }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto e = envelope (1.0, c.level, c.balance);
        const double attack = attackRiseSeconds (e.db, kBlock, 0.1, 0.4);
        EXPECT_GE (attack, 0.0);
        EXPECT_LE (attack, 0.012);
        EXPECT_EQ (comesBackWithoutAttack (e.db, e.bright, kBlock, attack, 0.43, 0.9), c.joined);
    }
}

TEST (SwellJoins, AttacksAreReadOutOfSilenceAroundEachNote)
{
    // a note a second, each out of half a second of silence, swelling in 5 ms for 8 s and in
    // 100 ms after; the one at 3.5 s begun out of a crossfade (a 15 dB climb, no attack to read)
    const auto e = envelope (16.0, [] (double t) {
        const double u = std::fmod (t, 1.0), swell = t < 8.0 ? 0.005 : 0.1;
        if (t >= 3.0 && t < 4.0)
            return u < 0.5 ? -20.0 : -35.0 + 15.0 * std::min (1.0, (u - 0.5) / 0.15);
        return u < 0.5 ? -120.0 : -20.0 - 40.0 * std::max (0.0, 1.0 - (u - 0.5) / swell);
    }, [] (double) { return -6.0; });
    EXPECT_LT (attackRiseSeconds (e.db, kBlock, 3.5, 3.8), 0.0);
    std::vector<double> onsets;
    for (double t = 0.5; t < 16.0; t += 1.0)
        onsets.push_back (t);
    const auto rises = attackRises (e.db, kBlock, onsets);
    EXPECT_EQ (rises.size(), onsets.size() - 1);
    for (const double t : { 0.5, 2.5, 3.5, 4.5 })
        EXPECT_LE (attackAround (rises, t), 0.012) << t;
    for (const double t : { 12.5, 15.5, 30.0 })
        EXPECT_GE (attackAround (rises, t), 0.03) << t;
    EXPECT_LT (attackAround ({}, 1.0), 0.0);
}

TEST (SwellJoins, AKeyStruckAgainAsTheToneClimbsOutOfItsBeatIsStruck)
{
    // a beat's trough at 0.43 s climbing back over 60 ms to 8 dB under the held level, let go there
    // and struck again at 0.5 s (10 dB up in one block); or climbing on to its level, where the
    // climb's own onset begins at the trough
    const auto beat = [] (double t) { return -20.0 + std::max (-25.0, -25.0 + 17.0 * std::min (1.0, std::abs (t - 0.43) / 0.06)); };
    const auto struck = envelope (1.0, [&] (double t) { return t < 0.37 ? held (t) : t < 0.49 ? beat (t) : t < 0.5 ? -31.0 : -18.0; },
                                  [] (double) { return -6.0; });
    const auto swell = envelope (1.0, [&] (double t) { return t < 0.37 ? held (t) : t < 0.43 ? beat (t) : -45.0 + 25.0 * std::min (1.0, (t - 0.43) / 0.1); },
                                 [] (double) { return -6.0; });
    EXPECT_TRUE (struckInTheClimb (struck.db, kBlock, { 0.431, 0.5 }, 0.5, 0.9));
    EXPECT_FALSE (struckInTheClimb (struck.db, kBlock, { 0.431 }, 0.5, 0.9));
    EXPECT_FALSE (struckInTheClimb (swell.db, kBlock, { 0.431, 0.6 }, 0.45, 0.9));
    EXPECT_FALSE (struckInTheClimb ({}, kBlock, { 0.5 }, 0.5, 0.9));
}

}  // namespace
}  // namespace tq
