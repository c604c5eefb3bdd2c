// A key struck again begins its attack with a burst that lies between the tone's partials as
// much as on them; two detuned voices beating, a swell or a vibrato move only the partials. Where
// noise fills the space between the partials, no burst shows, and a bow drawn again there shows
// none either: only a tone clear between its partials tells a beat by the burst it lacks.

#include "analysis/BetweenPartials.h"
#include "analysis/RestrikeLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0, kPi = 3.14159265358979323846;
constexpr double kHz = 349.23;  // key 65

// A voice of 8 partials (1/h) at `hz` with a 5.5 Hz vibrato of `vibrato` cents, its level
// `gain (t)`, sounding from `from` (its partials starting there, in phase).
void addVoice (std::vector<float>& out, double hz, const std::function<double (double)>& gain, double from = 0.0, double vibrato = 0.0)
{
    std::vector<double> phase (8, 0.0);
    for (auto i = static_cast<size_t> (from * kRate); i < out.size(); ++i)
    {
        const double t = static_cast<double> (i) / kRate, g = gain (t);
        const double f = hz * std::pow (2.0, vibrato / 1200.0 * std::sin (2.0 * kPi * 5.5 * t));
        double x = 0.0;
        for (size_t h = 0; h < phase.size(); ++h)
        {
            x += std::sin (phase[h]) / static_cast<double> (h + 1);
            phase[h] += 2.0 * kPi * f * static_cast<double> (h + 1) / kRate;
        }
        out[i] += static_cast<float> (0.05 * g * x);
    }
}

struct Strike
{
    const char* name;
    std::function<void (std::vector<float>&)> make;
    int strikes;
};

// 1.6 s made by `make` and its short-block levels (blocks of about 5.5 ms), as the scans read it.
struct Made
{
    std::vector<float> x;
    int block = 0;
    std::vector<double> db;
    double seconds() const { return block / kRate; }
};
Made made (const std::function<void (std::vector<float>&)>& make)
{
    Made m;
    m.x.assign (static_cast<size_t> (1.6 * kRate), 0.0f);
    make (m.x);
    m.block = powerOfTwoBlock (0.0055, kRate);
    m.db = blockLevelsDb (m.x.data(), static_cast<std::int64_t> (m.x.size()), m.block);
    return m;
}

struct Case
{
    const char* name;
    std::function<void (std::vector<float>&)> make;
    double at;  // where the level dips
    bool struck;  // what `around` reads there
    bool unstruck;  // whether it reads a tone where a burst would show and none does
    int strokes;  // what `strokes` finds over the whole tone
};

const std::vector<Case> kCases {
    // two voices 1.7 Hz apart: the fundamental cancels at 0.88 s, its third partial at 0.69 and 1.08
    { "two voices beating",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, [] (double) { return 1.0; });
          addVoice (x, kHz + 1.7, [] (double) { return 1.0; });
      },
      0.882, false, true, 0 },
    { "an expression dip of 6 dB over 30 ms",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, [] (double t) { return std::pow (10.0, -6.0 / 20.0 * std::clamp (1.0 - std::abs (t - 0.8) / 0.03, 0.0, 1.0)); });
      },
      0.8, false, true, 0 },
    { "a vibrato of 30 cents", [] (std::vector<float>& x) { addVoice (x, kHz, [] (double) { return 1.0; }, 0.0, 30.0); }, 0.8, false, true, 0 },
    // let go at 0.78 s (falling 20 dB in 30 ms) and struck again 15 ms later, its partials begun anew
    { "struck again",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, [] (double t) { return t < 0.78 ? 1.0 : std::pow (10.0, -(t - 0.78) / 0.03); });
          addVoice (x, kHz, [] (double t) { return std::min (1.0, (t - 0.795) / 0.001); }, 0.795);
      },
      0.795, true, false, 1 },
    // the same under white noise 10 dB under the tone
    { "struck again in noise",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, [] (double t) { return t < 0.78 ? 1.0 : std::pow (10.0, -(t - 0.78) / 0.03); });
          addVoice (x, kHz, [] (double t) { return std::min (1.0, (t - 0.795) / 0.001); }, 0.795);
          std::mt19937 random (7);
          std::normal_distribution<double> noise (0.0, 0.05 * 0.9 / std::sqrt (2.0) * std::pow (10.0, -10.0 / 20.0));
          for (auto& s : x)
              s += static_cast<float> (noise (random));
      },
      0.795, false, false, 0 },
    // bow noise 34 dB under the partials; the bow eases off at 0.75 s (20 dB over 40 ms) and draws
    // again 20 ms later, the tone coming back over 40 ms without a burst
    { "bowed again in its own bow noise",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, [] (double t) { return t < 0.75 ? 1.0 : std::pow (10.0, -(t - 0.75) / 0.04); });
          addVoice (x, kHz, [] (double t) { return std::min (1.0, (t - 0.81) / 0.04); }, 0.81);
          std::mt19937 random (11);
          std::normal_distribution<double> noise (0.0, 0.0057);
          for (auto& s : x)
              s += static_cast<float> (noise (random));
      },
      0.81, false, false, 0 },
};

TEST (BetweenPartials, AKeyStruckAgainBurstsBetweenThePartialsWhereBeatsAndSwellsDoNot)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> x (static_cast<size_t> (1.6 * kRate), 0.0f);
        c.make (x);
        const BetweenPartials between (x.data(), static_cast<std::int64_t> (x.size()), kRate);
        const auto r = between.around (kHz, c.at);
        ASSERT_TRUE (r.valid);
        EXPECT_EQ (r.struck(), c.struck) << "stands " << r.stands << " dB, under " << r.under << " dB";
        EXPECT_EQ (r.unstruck(), c.unstruck) << "clear " << r.clear << " dB, rise " << r.rise << " dB";
        const int block = powerOfTwoBlock (0.0055, kRate);
        const auto db = blockLevelsDb (x.data(), static_cast<std::int64_t> (x.size()), block);
        const auto strokes = between.strokes (db, block / kRate, kHz, 0.0, 1.6);
        ASSERT_EQ (static_cast<int> (strokes.size()), c.strokes);
        for (const double t : strokes)
            EXPECT_NEAR (t, c.at, 0.015);
    }
}

// A decaying tone (20 dB a second) let go at 0.77 s and struck again 12 dB quieter at 0.8 s barely
// moves the level, but the new attack bursts over what lay between the partials just before; the
// tone let go alone, a steady tone joined by a quiet second voice where nothing was let go, and
// the decaying tone with no strike read none.
TEST (BetweenPartials, ADecayingToneStruckAgainQuietlyBurstsOverWhatLayBetweenItsPartialsJustBefore)
{
    const auto decaying = [] (double t) { return std::pow (10.0, -t) * (t < 0.77 ? 1.0 : std::pow (10.0, -(t - 0.77) / 0.05)); };
    const auto quietAgain = [] (double t) { return 0.25 * std::pow (10.0, -t) * std::min (1.0, (t - 0.8) / 0.001); };
    const std::vector<Strike> cases {
        { "struck again quietly",
          [&] (std::vector<float>& x) {
              addVoice (x, kHz, decaying);
              addVoice (x, kHz, quietAgain, 0.8);
          },
          1 },
        { "let go", [&] (std::vector<float>& x) { addVoice (x, kHz, decaying); }, 0 },
        { "decaying on", [] (std::vector<float>& x) { addVoice (x, kHz, [] (double t) { return std::pow (10.0, -t); }); }, 0 },
        { "a quiet second voice over a steady tone",
          [&] (std::vector<float>& x) {
              addVoice (x, kHz, [] (double) { return 1.0; });
              addVoice (x, kHz, quietAgain, 0.8);
          },
          0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto m = made (c.make);
        const BetweenPartials between (m.x.data(), static_cast<std::int64_t> (m.x.size()), kRate);
        const auto strikes = between.strikesInDecay (m.db, m.seconds(), kHz, 0.0, 1.6);
        ASSERT_EQ (static_cast<int> (strikes.size()), c.strikes);
        for (const double t : strikes)
            EXPECT_NEAR (t, 0.8, 0.015);
        // (the strokes and the strikes together, one where both read the same strike)
        const auto both = between.strokesAndStrikes (m.db, m.seconds(), kHz, 0.0, 1.6);
        EXPECT_EQ (both.size(), std::max (between.strokes (m.db, m.seconds(), kHz, 0.0, 1.6).size(), strikes.size()));
        for (const double t : both)
            EXPECT_NEAR (t, 0.8, 0.015);
    }
}

// A decaying tone (20 dB a second) let go at 0.78 s, its release falling 40 dB in 0.2 s, and struck
// again 14 dB quieter at 0.81 s with a short burst of noise: the level keeps falling, its partials
// too, but what lies between them stands against them as the release alone never does. Let go
// alone, or joined by the quiet stroke while it still holds, it reads no strike.
TEST (BetweenPartials, AToneStruckAgainQuietlyUnderItsReleaseReadsTheStrike)
{
    const auto decaying = [] (double t) { return std::pow (10.0, -t) * (t < 0.78 ? 1.0 : std::pow (10.0, -(t - 0.78) / 0.1)); };
    const auto quiet = [] (double t) { return 0.2 * std::pow (10.0, -t) * std::min (1.0, (t - 0.81) / 0.002); };
    const auto burst = [] (std::vector<float>& x, unsigned seed) {
        std::mt19937 random (seed);
        std::normal_distribution<double> noise (0.0, 0.002);
        for (auto i = static_cast<size_t> (0.81 * kRate); i < static_cast<size_t> (0.815 * kRate); ++i)
            x[i] += static_cast<float> (noise (random));
    };
    const std::vector<Strike> cases {
        { "struck again under its release",
          [&] (std::vector<float>& x) {
              addVoice (x, kHz, decaying);
              addVoice (x, kHz, quiet, 0.81);
              burst (x, 3);
          },
          1 },
        { "let go", [&] (std::vector<float>& x) { addVoice (x, kHz, decaying); }, 0 },
        { "struck again quietly while it holds",
          [&] (std::vector<float>& x) {
              addVoice (x, kHz, [] (double t) { return std::pow (10.0, -t); });
              addVoice (x, kHz, quiet, 0.81);
              burst (x, 3);
          },
          0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto m = made (c.make);
        const BetweenPartials between (m.x.data(), static_cast<std::int64_t> (m.x.size()), kRate);
        const auto strikes = between.strikesInRelease (m.db, m.seconds(), kHz, 0.0, 1.6);
        ASSERT_EQ (static_cast<int> (strikes.size()), c.strikes);
        for (const double t : strikes)
            EXPECT_NEAR (t, 0.81, 0.015);
    }
}

// A tone too high for two partials under the limit, or a cut at the input's edge, reads nothing.
TEST (BetweenPartials, ReadsNothingWithoutTwoPartialsOrOutsideTheInput)
{
    std::vector<float> x (static_cast<size_t> (1.0 * kRate), 0.0f);
    addVoice (x, kHz, [] (double) { return 1.0; });
    const BetweenPartials between (x.data(), static_cast<std::int64_t> (x.size()), kRate);
    EXPECT_FALSE (between.around (9000.0, 0.5).valid);
    EXPECT_FALSE (between.around (kHz, 0.02).valid);
    EXPECT_FALSE (between.around (kHz, 5.0).valid);
    EXPECT_FALSE (BetweenPartials (nullptr, 0, kRate).around (kHz, 0.5).valid);
    EXPECT_TRUE (between.strokes ({}, 0.005, kHz, 0.0, 1.0).empty());
}

// Readings shared in a scope are those each reading makes alone: on the grids every pass reads
// (a note's span, a stretch around its start, a cut's surroundings, offsets of a fraction of a
// step), in any order, for another tone over the same frames, and for another input read while
// the scope lives.
TEST (BetweenPartials, ReadingsSharedInAScopeAreThoseReadAlone)
{
    const auto make = [] (double restrike) {
        std::vector<float> x (static_cast<size_t> (1.6 * kRate), 0.0f);
        addVoice (x, kHz, [=] (double t) { return std::pow (10.0, -t) * (t < restrike - 0.03 ? 1.0 : std::pow (10.0, -(t - restrike + 0.03) / 0.1)); });
        addVoice (x, kHz, [=] (double t) { return 0.2 * std::pow (10.0, -t) * std::min (1.0, (t - restrike) / 0.002); }, restrike);
        addVoice (x, 2.0 * kHz / 3.0, [] (double) { return 0.3; });
        return x;
    };
    const auto a = make (0.81), b = make (0.93);
    const int block = powerOfTwoBlock (0.0055, kRate);
    const auto dbA = blockLevelsDb (a.data(), static_cast<std::int64_t> (a.size()), block);
    const auto dbB = blockLevelsDb (b.data(), static_cast<std::int64_t> (b.size()), block);
    const double seconds = block / kRate;
    struct Read
    {
        double hz, begins, ends;
    };
    std::vector<Read> reads;
    for (const double hz : { kHz, 2.0 * kHz / 3.0 })
        for (const double begins : { 0.0, 0.0021, 0.69, 0.6925 })
            reads.push_back ({ hz, begins, begins + (begins > 0.5 ? 0.19 : 1.2) });
    // everything one input gives, each reading made by an object of its own, the reads in
    // order or from the last (the readings kept then in order)
    const auto all = [&] (const std::vector<double>& db, const std::function<BetweenPartials()>& made, bool backwards = false) {
        std::vector<std::vector<double>> out (6 * reads.size());
        for (size_t n = 0; n < reads.size(); ++n)
        {
            const size_t k = backwards ? reads.size() - 1 - n : n;
            const auto& r = reads[k];
            const auto at = made().around (r.hz, r.begins + 0.12, r.begins + 0.05);
            out[6 * k] = { at.valid ? 1.0 : 0.0, at.stands, at.under, at.rise, at.clear };
            out[6 * k + 1] = made().strikesInRelease (db, seconds, r.hz, r.begins, r.ends);
            if (r.ends - r.begins < 0.5)
                out[6 * k + 2] = made().bursts (r.hz, r.begins, r.ends, 6.0);
            out[6 * k + 3] = made().strokes (db, seconds, r.hz, r.begins, r.ends);
            out[6 * k + 4] = made().strikesInDecay (db, seconds, r.hz, r.begins, r.ends);
            out[6 * k + 5] = made().strokesAndStrikes (db, seconds, r.hz, r.begins, r.ends);
        }
        return out;
    };
    const auto alone = [] (const std::vector<float>& x) {
        return [&x] { return BetweenPartials (x.data(), static_cast<std::int64_t> (x.size()), kRate); };
    };
    const auto expectedA = all (dbA, alone (a)), expectedB = all (dbB, alone (b));
    ASSERT_FALSE (std::all_of (expectedA.begin(), expectedA.end(), [] (const auto& v) { return v.empty(); }));
    EXPECT_NE (expectedA, expectedB);
    {
        const BetweenPartials::Scope shared (a.data(), static_cast<std::int64_t> (a.size()), kRate);
        EXPECT_EQ (all (dbA, alone (a), true), expectedA);
        // (read again, now from what was kept)
        EXPECT_EQ (all (dbA, alone (a)), expectedA);
        EXPECT_EQ (all (dbB, alone (b)), expectedB);
        {
            const BetweenPartials::Scope inner (b.data(), static_cast<std::int64_t> (b.size()), kRate);
            EXPECT_EQ (all (dbB, alone (b), true), expectedB);
            EXPECT_EQ (all (dbA, alone (a)), expectedA);
        }
        // (one object over both passes)
        const BetweenPartials one (a.data(), static_cast<std::int64_t> (a.size()), kRate);
        EXPECT_EQ (all (dbA, [&] { return one; }, true), expectedA);
    }
}

} // namespace
} // namespace tq
