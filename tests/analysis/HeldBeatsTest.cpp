// A held tone sounding as two of a little different tuning struck together beats: each partial k
// sinks at the beat's rate times k, all in step with the strike, and the fundamental's first deep
// trough can read as the key struck again. Struck again, the pair starts its beat anew at the new
// attack, out of step with the ring before; a tremolo's troughs recur at its own rate.

#include "analysis/HeldBeats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0, kPi = 3.14159265358979323846;
constexpr double kHz = 261.63;                                  // key 60
const double kDetuned = kHz * std::pow (2.0, 8.0 / 1200.0);     // 8 cents over: a beat of 0.83 s
constexpr double kStrike = 0.3, kEnd = 1.6;

// A struck voice of 8 partials (1/h) at `hz` from `from`, dying away, its level times `gain (t)`.
void addVoice (std::vector<float>& out, double hz, double from, const std::function<double (double)>& gain)
{
    for (auto i = static_cast<size_t> (from * kRate); i < out.size(); ++i)
    {
        const double t = static_cast<double> (i) / kRate, u = t - from;
        double x = 0.0;
        for (int h = 1; h <= 8; ++h)
            x += std::sin (2.0 * kPi * hz * h * u) / h;
        out[i] += static_cast<float> (0.05 * gain (t) * std::exp (-u / 1.5) * x);
    }
}

double held (double t) { return t < kEnd ? 1.0 : 0.0; }

// let go at `at` - 20 ms (20 dB over 30 ms)
std::function<double (double)> letGoBefore (double at)
{
    return [at] (double t) { return t < at - 0.02 ? 1.0 : std::pow (10.0, -(t - at + 0.02) / 0.03); };
}

// struck again at `at`, 6 dB under the first stroke
std::function<double (double)> struckAgain (double at)
{
    return [at] (double t) { return t < kEnd ? 0.5 * std::clamp ((t - at) / 0.004, 0.0, 1.0) : 0.0; };
}

struct Case
{
    const char* name;
    std::function<void (std::vector<float>&)> make;
    double cut;  // where a scan would split the held note
    bool beat;
};

const std::vector<Case> kCases {
    // the fundamental sinks first 0.41 s after the strike
    { "a pair 8 cents apart at its first deep trough",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, kStrike, held);
          addVoice (x, kDetuned, kStrike, held);
      },
      kStrike + 0.41, true },
    // struck again where the old beat would sink: the even partials' beat goes on in step, the odd
    // ones' half a period off
    { "the pair struck again at its trough",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, kStrike, letGoBefore (0.71));
          addVoice (x, kDetuned, kStrike, letGoBefore (0.71));
          addVoice (x, kHz, 0.71, struckAgain (0.71));
          addVoice (x, kDetuned, 0.71, struckAgain (0.71));
      },
      0.71, false },
    { "the pair struck again between its troughs",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, kStrike, letGoBefore (0.9));
          addVoice (x, kDetuned, kStrike, letGoBefore (0.9));
          addVoice (x, kHz, 0.9, struckAgain (0.9));
          addVoice (x, kDetuned, 0.9, struckAgain (0.9));
      },
      0.9, false },
    { "one voice struck again",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, kStrike, letGoBefore (0.8));
          addVoice (x, kHz, 0.8, struckAgain (0.8));
      },
      0.8, false },
    // 6 dB deep, 5 times a second: its troughs at 0.4 s + k 0.2 s
    { "a tremolo at one of its troughs",
      [] (std::vector<float>& x) {
          addVoice (x, kHz, kStrike, [] (double t) { return t < kEnd ? 0.75 + 0.25 * std::cos (2.0 * kPi * 5.0 * (t - kStrike)) : 0.0; });
      },
      kStrike + 0.5, true },
};

TEST (HeldBeats, ABeatsTroughIsInStepWithTheRingAKeyStruckAgainIsNot)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> x (static_cast<size_t> (1.8 * kRate), 0.0f);
        c.make (x);
        const auto count = static_cast<std::int64_t> (x.size());
        const auto grid = beatGrid (x.data(), count, kRate, kHz, kStrike, kEnd);
        EXPECT_EQ (heldBeatAt (x.data(), count, kRate, kHz, kStrike, c.cut, kEnd), c.beat)
            << "grid: beat " << grid.beat << " s from " << grid.start << " s, fit " << grid.fit << " (" << grid.matched << " of "
            << grid.measured << " measured, " << grid.predicted << " predicted)";
    }
}

// The pair's grid is its own beat, struck where the tone begins.
TEST (HeldBeats, TheGridOfAPairIsItsBeat)
{
    std::vector<float> x (static_cast<size_t> (1.8 * kRate), 0.0f);
    addVoice (x, kHz, kStrike, held);
    addVoice (x, kDetuned, kStrike, held);
    const auto grid = beatGrid (x.data(), static_cast<std::int64_t> (x.size()), kRate, kHz, kStrike, kEnd);
    ASSERT_TRUE (grid.valid);
    EXPECT_NEAR (grid.beat, 1.0 / (kDetuned - kHz), 0.05);
    EXPECT_NEAR (grid.start, kStrike, 0.015);
    EXPECT_GE (grid.fit, 0.9);
}

TEST (HeldBeats, ReadsNothingWithoutATone)
{
    std::vector<float> x (static_cast<size_t> (1.0 * kRate), 0.0f);
    const auto count = static_cast<std::int64_t> (x.size());
    EXPECT_FALSE (heldBeatAt (nullptr, 0, kRate, kHz, 0.1, 0.5, 0.9));
    EXPECT_FALSE (heldBeatAt (x.data(), count, kRate, kHz, 0.1, 0.5, 0.9));
    EXPECT_FALSE (heldBeatAt (x.data(), count, kRate, 0.0, 0.1, 0.5, 0.9));
    EXPECT_FALSE (heldBeatAt (x.data(), count, kRate, 16000.0, 0.1, 0.5, 0.9));
    EXPECT_FALSE (heldBeatAt (x.data(), count, kRate, kHz, 0.9, 0.5, 0.1));
    EXPECT_FALSE (beatGrid (x.data(), count, 0.0, kHz, 0.1, 0.9).valid);
}

} // namespace
} // namespace tq
