#pragma once

// A made-up stroke of four partials on key 60 whose attack moves their balance and whose held
// tone drifts: a stroke begun again plays the same course, as a sampled one does.

#include <cmath>
#include <vector>

namespace tq::strokes
{

constexpr double kRate = 44100.0, kPi = 3.14159265358979323846;
constexpr double kHz = 261.63;  // key 60

// Partial h's level (dB) `since` seconds into a stroke: the attack moves the balance 6 to 12 dB
// and back over its first 250 ms, and the held tone drifts by 3 dB at rates of its own per partial
// (none a multiple of another).
inline double strokeDb (int h, double since)
{
    constexpr double attack[4] { 0.0, -12.0, 6.0, -9.0 }, rates[4] { 1.3, 2.1, 3.7, 4.9 };
    const double a = since < 0.25 ? attack[h] * std::sin (kPi * since / 0.25) : 0.0;
    return a + 3.0 * std::sin (2.0 * kPi * rates[h] * since + h);
}

// Four partials from `from` to `until`, let go there and falling 20 dB in `fallSeconds`, their
// levels `db (h, t)`.
template <typename Levels>
void addTone (std::vector<float>& out, double from, double until, Levels db, double fallSeconds)
{
    double phase[4] {};
    for (size_t i = static_cast<size_t> (from * kRate); i < out.size(); ++i)
    {
        const double t = i / kRate, fall = t < until ? 0.0 : -20.0 * (t - until) / fallSeconds;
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

} // namespace tq::strokes
