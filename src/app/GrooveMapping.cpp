#include "app/GrooveSettings.h"

#include <algorithm>
#include <cmath>

namespace tq
{

double grooveShapeCurve (double t, float shape) noexcept
{
    if (shape <= 1.0e-4f)
        return t;
    const double k = std::clamp (static_cast<double> (shape), 0.0, 1.0) * 2.4 + 1.0;
    const double d = std::tanh (k / 2.0);
    if (d < 1.0e-9)
        return t;
    return 0.5 + std::tanh ((t - 0.5) * k) * 0.5 / d;
}

double GrooveSettings::stepOffset (long long step, const GrooveSettings& g) noexcept
{
    if (! g.offsets.empty())
    {
        long long i = step;
        const double cycle = g.getStepsPerBeat() * g.patternBeats;
        if (cycle >= 1.0 && std::floor (cycle) == cycle)
        {
            const auto n = static_cast<long long> (cycle);
            i = ((i % n) + n) % n;
        }
        const auto size = static_cast<long long> (g.offsets.size());
        i = ((i % size) + size) % size;
        return static_cast<double> (g.offsets[static_cast<size_t> (i)]) * g.amount;
    }
    const bool odd = (step % 2) != 0;
    return odd ? static_cast<double> (g.swing) / 3.0 * g.amount : 0.0;
}

double GrooveSettings::toGrooved (double x, const GrooveSettings& g) noexcept
{
    if (! g.isActive())
        return x;
    const double len = 1.0 / g.getStepsPerBeat();
    const double u = x / len;
    const double fi = std::floor (u);
    const double f = u - fi;
    const auto i = static_cast<long long> (fi);
    const double o0 = stepOffset (i, g);
    const double o1 = stepOffset (i + 1, g);
    return (fi + f + o0 + grooveShapeCurve (f, g.shape) * (o1 - o0)) * len;
}

double GrooveSettings::toStraight (double y, const GrooveSettings& g) noexcept
{
    if (! g.isActive())
        return y;
    const double len = 1.0 / g.getStepsPerBeat();
    const double u = y / len;
    const auto base = static_cast<long long> (std::floor (u));
    for (long long i = base - 2; i <= base + 2; ++i)
    {
        const double o0 = stepOffset (i, g);
        const double o1 = stepOffset (i + 1, g);
        const double from = static_cast<double> (i) + o0;
        const double to = static_cast<double> (i) + 1.0 + o1;
        if (from >= to || u < from - 1.0e-9 || u > to + 1.0e-9)
            continue;
        double lo = 0.0, hi = 1.0;
        for (int step = 0; step < 24; ++step)
        {
            const double mid = (lo + hi) / 2.0;
            if (u > static_cast<double> (i) + mid + o0 + (o1 - o0) * grooveShapeCurve (mid, g.shape))
                lo = mid;
            else
                hi = mid;
        }
        return (static_cast<double> (i) + (lo + hi) / 2.0) * len;
    }
    return y;
}

} // namespace tq
