// A held tone let go and bowed again while it still rings: for a moment two voices of one key
// sound together and each partial drifts on its own, where one voice whose level dips (a bow's
// swell, its vibrato) keeps its partials together, and a leap an octave up leaves the key's odd
// partials out. Two voices beating drift apart too, but only deep in their trough.

#include "analysis/ClassicRestrike.h"
#include "analysis/PartialDrift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0, kPi = 3.14159265358979323846;
constexpr double kHz = 349.23;  // key 65

// A voice of 8 partials (1/h) with a 5.5 Hz vibrato of 10 cents, its level `gain (t)`, its
// partials starting at phases of their own (`seed`), `octave` 2 for one an octave up.
template <typename Gain>
void addVoice (std::vector<float>& out, Gain gain, unsigned seed, double octave = 1.0)
{
    std::vector<double> phase (8);
    for (size_t h = 0; h < phase.size(); ++h)
        phase[h] = std::fmod ((seed + 1) * 2.399963 * (h + 1), 2.0 * kPi);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = i / kRate, g = gain (t);
        const double f = octave * kHz * std::pow (2.0, 10.0 / 1200.0 * std::sin (2.0 * kPi * 5.5 * t + seed));
        double x = 0.0;
        for (size_t h = 0; h < phase.size(); ++h)
        {
            phase[h] += 2.0 * kPi * f * (h + 1) / kRate;
            x += std::sin (phase[h]) / (h + 1);
        }
        out[i] += static_cast<float> (0.05 * g * x);
    }
}

// A voice held from 0 to `until`, then let go (falling 20 dB in 60 ms).
auto heldUntil (double until)
{
    return [until] (double t) { return t < until ? 1.0 : std::pow (10.0, -(t - until) / 0.06); };
}

// A voice bowed at `from`, swelling to its level over 80 ms.
auto bowedFrom (double from)
{
    return [from] (double t) { return t < from ? 0.0 : std::min (1.0, (t - from) / 0.08); };
}

std::vector<int> strokesOf (const std::vector<float>& x)
{
    const int block = powerOfTwoBlock (0.0055, kRate);
    const auto db = blockLevelsDb (x.data(), static_cast<std::int64_t> (x.size()), block);
    PartialDrift drift (x.data(), static_cast<std::int64_t> (x.size()), kRate, block);
    return rebowedStarts (db, block / kRate, drift, kHz, 0, static_cast<int> (db.size()));
}

TEST (PartialDrift, AToneBowedAgainWhileItRingsIsReadWhereItIsBowed)
{
    const double block = powerOfTwoBlock (0.0055, kRate) / kRate;
    for (const double gap : { 0.015, 0.025, 0.035 })
    {
        SCOPED_TRACE (gap);
        std::vector<float> x (static_cast<size_t> (1.6 * kRate));
        addVoice (x, heldUntil (0.8), 1);
        addVoice (x, bowedFrom (0.8 + gap), 7);
        const auto strokes = strokesOf (x);
        ASSERT_EQ (strokes.size(), 1u);
        EXPECT_NEAR (strokes[0] * block, 0.8 + gap, 0.05);
    }
}

// Two voices of one key detuned 5 cents against each other beat: where they cancel, the partials
// drift apart as a string's bowed again do, but only deep in the trough. A string let go slowly
// (ringing on, 20 dB in 300 ms) and bowed again drifts apart while the level still stands high.
TEST (PartialDrift, TwoVoicesBeatingGoApartOnlyInTheirTrough)
{
    const int block = powerOfTwoBlock (0.0055, kRate);
    const auto strokesAndTrough = [&] (const std::vector<float>& x) {
        const auto db = blockLevelsDb (x.data(), static_cast<std::int64_t> (x.size()), block);
        PartialDrift drift (x.data(), static_cast<std::int64_t> (x.size()), kRate, block);
        std::vector<std::pair<double, bool>> out;
        for (const int s : rebowedStarts (db, block / kRate, drift, kHz, 0, static_cast<int> (db.size())))
            out.emplace_back (s * block / kRate, apartOnlyInTheTrough (db, block / kRate, drift, kHz, s));
        return out;
    };
    // (a square lead's two voices, its odd partials, 5 cents apart at 349 Hz: every partial cancels
    // 1 / 2.02 Hz in, 0.5 s)
    std::vector<float> beat (static_cast<size_t> (1.2 * kRate));
    for (const double ratio : { 1.0, std::pow (2.0, 5.0 / 1200.0) })
        for (size_t i = 0; i < beat.size(); ++i)
        {
            const double t = i / kRate;
            double x = 0.0;
            for (int h = 1; h <= 15; h += 2)
                x += std::sin (2.0 * kPi * kHz * ratio * h * t) / h;
            beat[i] += static_cast<float> (0.05 * x);
        }
    // (read as a stroke, but only in the trough)
    const auto beats = strokesAndTrough (beat);
    ASSERT_FALSE (beats.empty());
    for (const auto& [at, inTrough] : beats)
    {
        SCOPED_TRACE (at);
        EXPECT_NEAR (at, 0.495, 0.05);
        EXPECT_TRUE (inTrough);
    }
    std::vector<float> rung (static_cast<size_t> (1.6 * kRate));
    addVoice (rung, [] (double t) { return t < 0.8 ? 1.0 : std::pow (10.0, -(t - 0.8) / 0.3); }, 1);
    addVoice (rung, bowedFrom (0.82), 7);
    const auto strokes = strokesAndTrough (rung);
    ASSERT_EQ (strokes.size(), 1u);
    EXPECT_NEAR (strokes[0].first, 0.82, 0.05);
    EXPECT_FALSE (strokes[0].second);
}

TEST (PartialDrift, OneVoiceWhoseLevelDipsOrALeapAnOctaveUpIsNone)
{
    // one voice dipping 8 dB and swelling back as the strokes' dips do
    std::vector<float> dip (static_cast<size_t> (1.6 * kRate));
    addVoice (dip, [] (double t) { return t < 0.8 || t > 0.9 ? 1.0 : std::pow (10.0, -8.0 / 20.0 * std::sin (kPi * (t - 0.8) / 0.1)); }, 1);
    EXPECT_TRUE (strokesOf (dip).empty());
    // the tone let go and the next one bowed an octave up
    std::vector<float> leap (static_cast<size_t> (1.6 * kRate));
    addVoice (leap, heldUntil (0.8), 1);
    addVoice (leap, bowedFrom (0.83), 7, 2.0);
    EXPECT_TRUE (strokesOf (leap).empty());
}


// A string let go and bowed again more quietly at once, the new stroke in step with the old one's
// partials (no drift between them): its level falls as a release does and stops falling where
// the new stroke holds, 10 dB under the old one. A tone let go into a slowly dying tail, a dip
// that comes back to its level and a slow fade to a quieter level are no stroke.
TEST (PartialDrift, AQuieterStrokeThatStopsTheReleaseIsReadWhereTheToneWasLetGo)
{
    const double block = powerOfTwoBlock (0.0055, kRate) / kRate;
    for (const double gap : { 0.02, 0.035, 0.05 })
    {
        SCOPED_TRACE (gap);
        std::vector<float> x (static_cast<size_t> (1.6 * kRate));
        addVoice (x, [gap] (double t) {
            const double quieter = 0.3 * std::min (1.0, std::max (0.0, t - 0.8 - gap) / 0.15);
            return t < 0.8 ? 1.0 : std::pow (10.0, -(t - 0.8) / 0.06) + quieter;
        }, 1);
        const auto strokes = strokesOf (x);
        ASSERT_EQ (strokes.size(), 1u);
        EXPECT_NEAR (strokes[0] * block, 0.8 + gap, 0.05);
    }
    struct Held
    {
        const char* name;
        double (*gain) (double);
    };
    for (const auto& held : { Held { "let go into a tail", [] (double t) {
                                        return t < 0.8 ? 1.0 : std::max (std::pow (10.0, -(t - 0.8) / 0.06), 0.25 * std::pow (10.0, -(t - 0.8) * 1.5));
                                    } },
                              Held { "a dip that comes back", [] (double t) {
                                        return t < 0.8 || t > 1.0 ? 1.0 : std::pow (10.0, -10.0 / 20.0 * std::sin (kPi * (t - 0.8) / 0.2));
                                    } },
                              Held { "a slow fade", [] (double t) { return std::pow (10.0, -10.0 / 20.0 * std::clamp ((t - 0.6) / 0.4, 0.0, 1.0)); } } })
    {
        SCOPED_TRACE (held.name);
        std::vector<float> x (static_cast<size_t> (1.6 * kRate));
        addVoice (x, held.gain, 1);
        EXPECT_TRUE (strokesOf (x).empty());
    }
}

} // namespace
} // namespace tq
