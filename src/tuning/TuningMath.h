#pragma once

// Small numeric helpers shared by the tuning sources.

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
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

// The number at the start of a text as the framework's text-to-double conversion reads it
// (leading white space skipped, an optional sign, digits, a decimal point, an exponent; reading
// stops at the first other character; 0 when there is no number), without its integer
// overflow on long exponents: numbers too large for a double give infinity, too small 0.
inline double readLeadingNumber (const juce::String& text)
{
    const auto s = text.trimStart().toStdString();
    const char* p = s.data();
    const char* const end = p + s.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end || ! ((*p >= '0' && *p <= '9') || *p == '.'))
        return 0.0;

    double value = 0.0;
    const auto [stop, error] = std::from_chars (p, end, value, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return 0.0;
    if (error == std::errc::result_out_of_range)
    {
        const std::string number (p, stop);
        const auto e = number.find_first_of ("eE");
        const bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

}  // namespace tq::tuningmath
