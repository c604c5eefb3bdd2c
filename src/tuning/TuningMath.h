#pragma once

// Small numeric helpers shared by the tuning sources.

#include <cmath>
#include <vector>

namespace tq::tuningmath
{

inline int floorDiv (int a, int m) noexcept
{
    const int q = a / m;
    return (a % m != 0 && ((a < 0) != (m < 0))) ? q - 1 : q;
}

// Cents reduced into [0, 1200).
inline double reduceToOctave (double cents) noexcept
{
    double a = std::fmod (cents, 1200.0);
    if (a < 0.0)
        a += 1200.0;
    return a;
}

// Shift of a reference pitch of A from 440 Hz in cents; 0 within 0.01 Hz and for unusable values.
inline double referenceCents (double refHz) noexcept
{
    if (! (refHz > 0.0) || ! std::isfinite (refHz) || std::abs (refHz - 440.0) <= 0.01)
        return 0.0;
    return 1200.0 * std::log2 (refHz / 440.0);
}

// The value of list + i * period nearest to c, over the octaves around c; the earliest of
// equally near candidates (lower octave first, then list order) wins.
inline double snapToPeriodicList (const std::vector<double>& list, double period, double c) noexcept
{
    const double k = std::floor (c / period);
    double best = 0.0;
    double bestDistance = 1e18;
    for (int o = -1; o <= 1; ++o)
    {
        const double base = (k + o) * period;
        for (double d : list)
        {
            const double v = base + d;
            const double distance = std::abs (v - c);
            if (distance < bestDistance - 1e-9)
            {
                bestDistance = distance;
                best = v;
            }
        }
    }
    return best;
}

// Rounds half away from zero into an int; values outside the int range saturate.
inline int roundToInt (double x) noexcept
{
    if (! (x > -2.0e9))
        return x != x ? 0 : -2000000000;
    if (x > 2.0e9)
        return 2000000000;
    return static_cast<int> (std::round (x));
}

}  // namespace tq::tuningmath
