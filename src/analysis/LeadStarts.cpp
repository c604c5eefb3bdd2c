#include "analysis/LeadStarts.h"

#include "analysis/KeyChangeStarts.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

int partialsReaching (int pitch, int before)
{
    return std::clamp (static_cast<int> (std::ceil (4.0 * std::pow (2.0, (pitch - before) / 12.0))) + 1, 8, 40);
}

double resolvedAttackStart (const float* x, std::int64_t n, double rate, double t, double end, int pitch, int before)
{
    constexpr double kTop = 0.25, kUnder = 15.0, kFloor = 12.0, kIn = 6.0, kClimb = 0.04, kOutsound = 10.0, kLater = 0.05, kAhead = 0.15;
    // (keys a semitone apart: the window holds apart only their high partials, which a chorus
    // of voices beats through)
    if (x == nullptr || n <= 0 || ! (rate > 0.0) || std::abs (pitch - before) <= 1)
        return t;
    const double reach = std::min (t + kTop, end);
    if (reach < t + kLater)
        return t;
    const int window = powerOfTwoBlock (0.064, rate, 256);
    const double hop = window / 8 / rate;
    const int partials = partialsReaching (pitch, before);
    std::vector<double> mine;
    std::vector<std::int64_t> centres;
    for (double u = t; u <= reach + 1e-9; u += hop)
    {
        centres.push_back (static_cast<std::int64_t> (std::llround (u * rate)));
        mine.push_back (resolvedKeyLevelDb (x, n, rate, centres.back(), window, pitch, before, partials));
    }
    const double top = *std::max_element (mine.begin(), mine.end());
    if (top <= -119.0 || mine.front() > top - kUnder)
        return t;
    size_t in = 0;
    while (in < mine.size() && mine[in] < top - kIn)
        ++in;
    size_t under = in, deep = in;
    while (under > 0 && mine[under] >= top - kFloor)
        --under;
    while (deep > 0 && mine[deep] > top - kUnder)
        --deep;
    // (out of a floor the key before outsounds, in a climb from 15 dB under as quick as an
    // attack's: a choir's swell takes longer)
    if (in == mine.size() || static_cast<double> (in - deep) * hop > kClimb)
        return t;
    // (the key before read only where it must outsound this one)
    for (size_t k = 0; k <= under; ++k)
        if (mine[k] >= top - kFloor || resolvedKeyLevelDb (x, n, rate, centres[k], window, before, pitch, 8) < mine[k] + kOutsound)
            return t;
    // (where the climb passed 12 dB under the top, between two readings)
    const double rise = mine[under + 1] - mine[under];
    const double at = t + (static_cast<double> (under) + (rise > 0.0 ? (top - kFloor - mine[under]) / rise : 1.0)) * hop;
    return at >= t + kLater && at <= t + kAhead ? at : t;
}

} // namespace tq
