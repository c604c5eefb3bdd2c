#include "analysis/OwnAttacks.h"

#include "analysis/KeyChangeStarts.h"
#include "analysis/LeadStarts.h"
#include "analysis/RestrikeLevels.h"

#include <algorithm>
#include <cmath>

namespace tq
{

double ownAttackStart (const float* x, std::int64_t n, double rate, double t, double end, int pitch, int before)
{
    constexpr double kAhead = 0.15, kTop = 0.1, kUnder = 15.0, kHeld = 12.0, kOutsound = 10.0, kIn = 6.0, kLater = 0.03, kTrough = 12.0;
    if (x == nullptr || n <= 0 || ! (rate > 0.0) || pitch == before)
        return t;
    const int window = powerOfTwoBlock (0.064, rate, 256);
    const double hop = window / 8 / rate;
    const auto levelOf = [&] (double u, int key, int other) {
        return keyLevelDb (x, n, rate, static_cast<std::int64_t> (std::llround (u * rate)), window, key, other, 8);
    };
    const double reach = std::min (t + kAhead + kTop, end);
    if (reach < t + kLater)
        return t;
    // (first the sound's own level, which those two keys' readings bound: at a start in a trough
    // it lies 9 dB or more under where it climbs; then the key's every fourth step)
    const auto powerAt = [&] (double u) {
        const auto c = static_cast<std::int64_t> (std::llround (u * rate));
        const std::int64_t a = std::max<std::int64_t> (c - window / 2, 0), b = std::min<std::int64_t> (c + window / 2, n);
        double sum = 0.0;
        for (std::int64_t i = a; i < b; ++i)
            sum += static_cast<double> (x[i]) * x[i];
        return sum / window;
    };
    double climbs = 0.0;
    for (double u = t + 4.0 * hop; u <= reach + 1e-9; u += 4.0 * hop)
        climbs = std::max (climbs, powerAt (u));
    if (! (climbs > 0.0) || powerAt (t) > climbs * std::pow (10.0, -0.9))
        return t;
    const double first = levelOf (t, pitch, before);
    double coarse = first;
    for (double u = t + 4.0 * hop; u <= reach + 1e-9; u += 4.0 * hop)
        coarse = std::max (coarse, levelOf (u, pitch, before));
    if (coarse < first + kUnder - 3.0)
        return t;
    std::vector<double> mine;
    for (double u = t; u <= reach + 1e-9; u += hop)
        mine.push_back (levelOf (u, pitch, before));
    const double top = *std::max_element (mine.begin(), mine.end());
    if (top <= -119.0 || mine.front() > top - kUnder)
        return t;
    size_t k = 0;
    while (k < mine.size() && mine[k] < top - kIn)
        ++k;
    const double at = t + static_cast<double> (k) * hop;
    if (at - t < kLater || at > t + kAhead)
        return t;
    const auto steep = static_cast<size_t> (std::lround (kLater / hop));
    double mineBefore = -120.0, otherTop = -120.0;
    for (size_t j = 0; j + steep < k; ++j)
        mineBefore = std::max (mineBefore, mine[j]);
    for (size_t j = 0; j < k; ++j)
        otherTop = std::max (otherTop, levelOf (t + static_cast<double> (j) * hop, before, pitch));
    // (the trough against the key before's own top about it, where it climbs back 6 dB after t:
    // one let go in its climb out of the trough reads only part of that climb after t, while one
    // let go before t only falls)
    const double otherAt = levelOf (t, before, pitch);
    double otherHeld = otherTop;
    if (otherTop >= otherAt + kIn)
        for (double u = t - hop; u >= t - kAhead - 1e-9; u -= 4.0 * hop)
            otherHeld = std::max (otherHeld, levelOf (u, before, pitch));
    if (mineBefore > top - kHeld || otherTop < mineBefore + kOutsound || otherAt > otherHeld - kTrough)
        return t;
    return at;
}

double quietAttackStart (const float* x, std::int64_t n, double rate, double from, double t, double end, int pitch, int before)
{
    constexpr double kBack = 0.4, kAhead = 0.1, kUnder = 12.0, kIn = 6.0, kClimb = 0.1, kFloor = 0.06, kOutsound = 10.0, kEarlier = 0.03, kHeld = 0.04;
    if (x == nullptr || n <= 0 || ! (rate > 0.0) || pitch == before)
        return t;
    const int window = powerOfTwoBlock (0.064, rate, 256);
    const double hop = window / 8 / rate;
    const double a = std::max (from, t - kBack), b = std::min (t + kAhead, end);
    if (b <= a)
        return t;
    // (the key before's read only where this key's climb asks)
    std::vector<double> mine;
    std::vector<std::int64_t> centres;
    for (double u = a; u <= b + 1e-9; u += hop)
    {
        centres.push_back (static_cast<std::int64_t> (std::llround (u * rate)));
        mine.push_back (resolvedKeyLevelDb (x, n, rate, centres.back(), window, pitch, before, partialsReaching (pitch, before)));
    }
    const auto other = [&] (size_t k) { return resolvedKeyLevelDb (x, n, rate, centres[k], window, before, pitch, 8); };
    const double top = *std::max_element (mine.begin(), mine.end());
    if (top <= -119.0)
        return t;
    size_t in = 0;
    while (in < mine.size() && mine[in] < top - kIn)
        ++in;
    size_t under = in;
    while (under > 0 && mine[under] >= top - kUnder)
        --under;
    const auto floorSteps = static_cast<size_t> (std::lround (kFloor / hop));
    if (mine[under] >= top - kUnder || under < floorSteps || static_cast<double> (in - under) * hop > kClimb)
        return t;
    for (size_t k = under - floorSteps; k <= under; ++k)
        if (mine[k] >= top - kUnder || other (k) < mine[k] + kOutsound)
            return t;
    // (and held there: a beat of the tone before lifts the reading only for a moment)
    const auto heldSteps = static_cast<size_t> (std::lround (kHeld / hop));
    for (size_t k = in; k <= in + heldSteps; ++k)
        if (k >= mine.size() || mine[k] < top - kIn)
            return t;
    // (where the climb passed 12 dB under the top, between two readings)
    const double rise = mine[under + 1] - mine[under];
    const double at = a + (static_cast<double> (under) + (rise > 0.0 ? (top - kUnder - mine[under]) / rise : 1.0)) * hop;
    return at <= t - kEarlier ? at : t;
}

} // namespace tq
