// The noise floor a recording's own quietest stretches show, or where it never pauses the floor
// between its partials: found under steady white noise, at the noise's level whatever plays over
// it, and not in silence, in a clean held tone or under noise too faint to matter; a tone's
// partials read against it.

#include "analysis/NoiseFloor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0;
constexpr int kWindow = 4096, kHop = 512, kFft = 8192;

struct Case
{
    const char* name;
    double noiseRms;  // white noise under everything
    double toneLevel;  // a 440 Hz tone with partials
    double toneFrom, toneTo;  // seconds it sounds
    bool found;
    double withinDb = 1.0;  // of the noise's power, in every band (a band holding a partial
                            // held from end to end reads its leakage too)
};

std::vector<float> make (const Case& c, double seconds = 4.0)
{
    std::mt19937 random (175);
    std::normal_distribution<double> gauss (0.0, 1.0);
    std::vector<float> x (static_cast<size_t> (seconds * kRate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = static_cast<double> (i) / kRate;
        double v = c.noiseRms * gauss (random);
        if (t >= c.toneFrom && t < c.toneTo)
            for (int h = 1; h <= 6; ++h)
                v += c.toneLevel / h * std::sin (2.0 * M_PI * 440.0 * h * t);
        x[i] = static_cast<float> (v);
    }
    return x;
}

TEST (NoiseFloor, FoundUnderSteadyNoiseAtItsLevelAndNotInSilenceOrAHeldTone)
{
    const std::vector<Case> cases {
        { "white noise alone", 0.01, 0.0, 0.0, 0.0, true },
        { "a tone over white noise, with stretches of the noise alone", 0.01, 0.3, 0.5, 3.0, true },
        { "a tone over white noise from end to end (read between its partials)", 0.01, 0.3, 0.0, 4.0, true, 2.5 },
        { "a tone over white noise 10 dB under it from end to end", 0.08, 0.3, 0.0, 4.0, true, 1.5 },
        { "a tone over white noise 54 dB under it from end to end (too faint to matter)", 0.0005, 0.3, 0.0, 4.0, false },
        { "a tone in digital silence", 0.0, 0.3, 0.5, 3.0, false },
        { "a tone held from end to end", 0.0, 0.3, 0.0, 4.0, false },
        { "silence", 0.0, 0.0, 0.0, 0.0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto x = make (c);
        const auto floor = measureNoiseFloor (x.data(), static_cast<std::int64_t> (x.size()), kWindow, kHop, kFft, kRate);
        ASSERT_EQ (floor.present(), c.found);
        if (! c.found)
            continue;
        // white noise reads window x its power in every bin of an unscaled transform
        const double expected = kWindow * c.noiseRms * c.noiseRms;
        for (const double hz : { 200.0, 440.0, 1000.0, 3000.0, 8000.0 })
        {
            const auto bin = static_cast<size_t> (hz * kFft / kRate);
            EXPECT_NEAR (10.0 * std::log10 (floor.power[bin] / expected), 0.0, c.withinDb) << hz << " Hz";
        }
        EXPECT_NEAR (10.0 * std::log10 (floor.meanSquare / (c.noiseRms * c.noiseRms)), 0.0, 1.0);
        // the same floor through the short window reads its length's share
        const auto shorter = floor.resized (kWindow / 4, kFft / 4);
        EXPECT_NEAR (shorter.power[static_cast<size_t> (1000.0 * kFft / 4 / kRate)] / floor.power[static_cast<size_t> (1000.0 * kFft / kRate)], 0.25, 0.05);
    }
}

// A tone's partials read against the floor through the native scan's short window: a tone whose
// fundamental lies 15 dB under the noise's whole power still stands 10 dB over the floor in its
// own bins (a window of 2048 gathers 30 dB more of a sine's power in its bin than of white
// noise's), one 35 dB under does not, and the noise alone stands so far over at a pitch in few
// windows.
TEST (NoiseFloor, PartialsStandOverTheFloorWhileTheToneSoundsOverIt)
{
    constexpr int kShort = 2048;
    const double noiseRms = 0.05;
    struct Level
    {
        double underNoiseDb;  // the fundamental's power under the noise's
        bool over;
    };
    for (const auto& l : { Level { 15.0, true }, Level { 35.0, false } })
    {
        SCOPED_TRACE (std::to_string (l.underNoiseDb) + " dB under the noise");
        // (a sine of power p has amplitude sqrt (2 p))
        const double level = std::sqrt (2.0) * noiseRms * std::pow (10.0, -l.underNoiseDb / 20.0);
        const auto x = make ({ "", noiseRms, level, 1.0, 3.0, true });
        const auto n = static_cast<std::int64_t> (x.size());
        const auto floor = measureNoiseFloor (x.data(), n, kShort, kHop, 2 * kShort, kRate);
        ASSERT_TRUE (floor.present());
        for (double t = 1.2; t < 2.8; t += 0.1)
        {
            const double db = partialsOverFloorDb (x.data(), n, kRate, static_cast<std::int64_t> (t * kRate), 440.0, floor);
            if (l.over)
                EXPECT_GE (db, 10.0) << t << " s";
            else
                EXPECT_LT (db, 10.0) << t << " s";
        }
        // the noise alone, before and after the tone, at pitches it does not hold
        int over = 0, windows = 0;
        for (const double t : { 0.1, 0.3, 0.5, 0.7, 3.3, 3.5, 3.7 })
            for (const double hz : { 98.0, 311.0, 440.0, 1046.5, 2637.0 })
            {
                over += partialsOverFloorDb (x.data(), n, kRate, static_cast<std::int64_t> (t * kRate), hz, floor) >= 10.0 ? 1 : 0;
                ++windows;
            }
        EXPECT_LE (over, 1) << "of " << windows;
    }
    // no floor, no reading
    const std::vector<float> quiet (static_cast<size_t> (kRate), 0.0f);
    EXPECT_LT (partialsOverFloorDb (quiet.data(), static_cast<std::int64_t> (quiet.size()), kRate, 20000, 440.0, NoiseFloor()), -100.0);
}

// Floors kept in a scope are those read without one: the same floor asked again, another
// window, another input (a noise bed, a tone held end to end, a length cut short of the first)
// and a scope within a scope, in any order.
TEST (NoiseFloor, FloorsKeptInAScopeAreThoseReadWithout)
{
    const auto bed = make ({ "a tone over white noise", 0.01, 0.3, 0.5, 3.0, true });
    const auto held = make ({ "a tone over white noise from end to end", 0.01, 0.3, 0.0, 4.0, true }, 3.0);
    struct Read
    {
        const std::vector<float>* x;
        std::int64_t count;
        int window, hop, fft;
        double rate;
    };
    const auto whole = [] (const std::vector<float>& x) { return static_cast<std::int64_t> (x.size()); };
    const std::vector<Read> reads {
        { &bed, whole (bed), kWindow, kHop, kFft, kRate },          { &bed, whole (bed), kWindow / 2, kHop, kFft / 2, kRate },
        { &held, whole (held), kWindow, kHop, kFft, kRate },        { &bed, whole (bed) / 2, kWindow, kHop, kFft, kRate },
        { &bed, whole (bed), kWindow, kHop / 2, kFft, kRate },      { &bed, whole (bed), kWindow, kHop, kFft, 48000.0 },
    };
    const auto read = [] (const Read& r) { return measureNoiseFloor (r.x->data(), r.count, r.window, r.hop, r.fft, r.rate); };
    const auto same = [] (const NoiseFloor& a, const NoiseFloor& b) {
        return a.power == b.power && a.window == b.window && a.fftSize == b.fftSize && a.meanSquare == b.meanSquare
               && a.betweenPartials == b.betweenPartials;
    };
    std::vector<NoiseFloor> alone;
    for (const auto& r : reads)
        alone.push_back (read (r));
    ASSERT_TRUE (alone[0].present());
    ASSERT_TRUE (alone[2].present() && alone[2].betweenPartials);
    {
        const NoiseFloorScope scope (bed.data(), whole (bed));
        for (int round = 0; round < 2; ++round)
            for (size_t k = 0; k < reads.size(); ++k)
            {
                const size_t i = round == 0 ? k : reads.size() - 1 - k;
                EXPECT_TRUE (same (read (reads[i]), alone[i])) << "round " << round << ", read " << i;
            }
        const NoiseFloorScope inner (held.data(), whole (held));
        for (size_t i = 0; i < reads.size(); ++i)
            EXPECT_TRUE (same (read (reads[i]), alone[i])) << "within another scope, read " << i;
    }
}

} // namespace
} // namespace tq
