// A held tone bowed again while it rings repeats the way its partials' balance moved as its
// first stroke began; the same tone held on does not, nor does one whose balance comes back
// again and again (a loop, a steady vibrato).

#include "analysis/AttackRecurrence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tq
{
namespace
{

constexpr double kRate = 44100.0, kPi = 3.14159265358979323846;
constexpr double kHz = 261.63;  // key 60

// Partial h's level (dB) `since` seconds into a stroke: the attack moves the balance 6 to 12 dB
// and back over its first 250 ms, and the held tone drifts by 3 dB at rates of its own per partial
// (none a multiple of another). A stroke begun again plays the same course, as a sampled one does.
double strokeDb (int h, double since)
{
    constexpr double attack[4] { 0.0, -12.0, 6.0, -9.0 }, rates[4] { 1.3, 2.1, 3.7, 4.9 };
    const double a = since < 0.25 ? attack[h] * std::sin (kPi * since / 0.25) : 0.0;
    return a + 3.0 * std::sin (2.0 * kPi * rates[h] * since + h);
}

// Four partials from `from` to `until` (let go there, falling 20 dB in 60 ms), their levels
// `db (h, t)`.
template <typename Levels>
void addTone (std::vector<float>& out, double from, double until, Levels db)
{
    double phase[4] {};
    for (size_t i = static_cast<size_t> (from * kRate); i < out.size(); ++i)
    {
        const double t = i / kRate, fall = t < until ? 0.0 : -20.0 * (t - until) / 0.06;
        if (fall < -60.0)
            break;
        double x = 0.0;
        for (int h = 0; h < 4; ++h)
        {
            phase[h] += 2.0 * kPi * kHz * (h + 1) / kRate;
            x += std::pow (10.0, (db (h, t) + fall) / 20.0) * std::sin (phase[h]) / (h + 1);
        }
        out[i] += static_cast<float> (0.05 * x);
    }
}

double findIn (const std::vector<float>& x, double begins, double ends)
{
    AttackRecurrence r (x.data(), static_cast<std::int64_t> (x.size()), kRate);
    return r.find (begins, ends, kHz);
}

TEST (AttackRecurrence, AToneBowedAgainIsReadWhereItsStrokeBegan)
{
    for (const double gap : { 0.015, 0.035, 0.06 })
    {
        SCOPED_TRACE (gap);
        std::vector<float> x (static_cast<size_t> (1.6 * kRate));
        addTone (x, 0.1, 0.8, [] (int h, double t) { return strokeDb (h, t - 0.1); });
        const double again = 0.8 + gap;
        addTone (x, again, 1.5, [again] (int h, double t) { return strokeDb (h, t - again); });
        EXPECT_NEAR (findIn (x, 0.1, 1.5), again, 0.03);
    }
}

TEST (AttackRecurrence, AHeldToneOrOneWhoseBalanceComesBackIsNone)
{
    // held on
    std::vector<float> held (static_cast<size_t> (1.6 * kRate));
    addTone (held, 0.1, 1.5, [] (int h, double t) { return strokeDb (h, t - 0.1); });
    EXPECT_LT (findIn (held, 0.1, 1.5), 0.0);
    // its attack's balance looped every 200 ms
    std::vector<float> looped (static_cast<size_t> (1.6 * kRate));
    addTone (looped, 0.1, 1.5, [] (int h, double t) { return strokeDb (h, std::fmod (t - 0.1, 0.2)); });
    EXPECT_LT (findIn (looped, 0.1, 1.5), 0.0);
    // a steady tone: no balance moves
    std::vector<float> steady (static_cast<size_t> (1.6 * kRate));
    addTone (steady, 0.1, 1.5, [] (int, double) { return 0.0; });
    EXPECT_LT (findIn (steady, 0.1, 1.5), 0.0);
}

} // namespace
} // namespace tq
