// Two voices beating cancel a tone's partials one by one (the second partial at its loudest where
// the fundamental cancels); a key let go and played again sinks them all at once. Only a tone
// with nothing between its partials is read so: a reed's breath or a bow's noise there climbs
// where it is played again.

#include "analysis/BetweenPartials.h"
#include "analysis/PartialBeats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0, kPi = 3.14159265358979323846;
constexpr double kHz = 261.63;  // key 60

// A voice of 8 partials (1/h) at `hz`, its level `gain (t)`, sounding from `from`.
void addVoice (std::vector<float>& out, double hz, const std::function<double (double)>& gain, double from = 0.0)
{
    for (auto i = static_cast<size_t> (from * kRate); i < out.size(); ++i)
    {
        const double t = static_cast<double> (i) / kRate, u = t - from;
        double x = 0.0;
        for (int h = 1; h <= 8; ++h)
            x += std::sin (2.0 * kPi * hz * h * u) / h;
        out[i] += static_cast<float> (0.05 * gain (t) * x);
    }
}

void addNoise (std::vector<float>& x, double db, unsigned seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<double> noise (0.0, 0.05 * std::pow (10.0, db / 20.0));
    for (auto& s : x)
        s += static_cast<float> (noise (random));
}

// let go at 0.78 s (20 dB over 30 ms), played again at 0.795 s rising over 20 ms: no burst
double letGo (double t) { return t < 0.78 ? 1.0 : std::pow (10.0, -(t - 0.78) / 0.03); }
double playedAgain (double t) { return std::clamp ((t - 0.795) / 0.02, 0.0, 1.0); }

struct Case
{
    const char* name;
    std::function<void (std::vector<float>&)> make;
    double at;  // where the level dips
    bool beats;
};

const std::vector<Case> kCases {
    // 4 Hz apart: the fundamental cancels at 0.375 s, the second partial at its loudest there
    { "two voices beating",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, [] (double) { return 1.0; });
          addVoice (x, kHz + 4.0, [] (double) { return 1.0; });
      },
      0.375, true },
    { "let go and played again softly",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, letGo);
          addVoice (x, kHz, playedAgain, 0.795);
      },
      0.795, false },
    { "two voices let go and played again softly",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, letGo);
          addVoice (x, kHz + 4.0, letGo);
          addVoice (x, kHz, playedAgain, 0.795);
          addVoice (x, kHz + 4.0, playedAgain, 0.795);
      },
      0.795, false },
    // breath 12 dB under the tone, about 28 dB under its partials between them
    { "two voices beating in breath noise",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, [] (double) { return 1.0; });
          addVoice (x, kHz + 4.0, [] (double) { return 1.0; });
          addNoise (x, -12.0, 5);
      },
      0.375, false },
};

TEST (PartialBeats, ABeatCancelsThePartialsOneByOneAKeyLetGoSinksThemTogether)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> x (static_cast<size_t> (1.4 * kRate), 0.0f);
        c.make (x);
        const auto count = static_cast<std::int64_t> (x.size());
        const auto troughs = partialTroughs (x.data(), count, kRate, kHz, c.at);
        ASSERT_TRUE (troughs.valid);
        const auto between = BetweenPartials (x.data(), count, kRate).around (kHz, c.at);
        EXPECT_EQ (beatsAt (x.data(), count, kRate, kHz, c.at, false, between), c.beats)
            << "depth " << troughs.depth << " dB, held " << troughs.held << " dB, spread " << troughs.spread << " s, clear " << between.clear
            << " dB, rise " << between.rise << " dB";
    }
}

// A tone too high for two partials under the limit, or a dip at the input's edge, reads nothing.
TEST (PartialBeats, ReadsNothingWithoutTwoPartialsOrOutsideTheInput)
{
    std::vector<float> x (static_cast<size_t> (1.0 * kRate), 0.0f);
    addVoice (x, kHz, [] (double) { return 1.0; });
    const auto count = static_cast<std::int64_t> (x.size());
    EXPECT_FALSE (partialTroughs (x.data(), count, kRate, 16000.0, 0.5).valid);
    EXPECT_FALSE (partialTroughs (x.data(), count, kRate, kHz, 0.05).valid);
    EXPECT_FALSE (partialTroughs (x.data(), count, kRate, kHz, 5.0).valid);
    EXPECT_FALSE (partialTroughs (nullptr, 0, kRate, kHz, 0.5).valid);
    EXPECT_FALSE (partialsBeat ({}, false, {}));
}

} // namespace
} // namespace tq
