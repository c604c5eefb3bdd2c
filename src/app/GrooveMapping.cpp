/*
 * Maps beat positions between straight and grooved time and writes the result into notes.
 * stepOffset gives the shift at each step boundary, and toGrooved blends the shifts of the two
 * boundaries around a position along grooveShapeCurve. toStraight inverts that by searching the
 * nearby steps numerically, so a change to the formula in one must be made in the other.
 * applyToNotes uses both, and works out the accent and the length from the straight position in
 * either direction.
 */
#include "app/GrooveSettings.h"

#include <algorithm>
#include <cmath>

namespace tq
{

double grooveShapeCurve (double t, float shape) noexcept
{
    if (shape <= 1.0e-4f)
        return t;
    // The steepness k runs from 1 to 3.4. Dividing by tanh (k / 2) below pins the ends, so that 0
    // stays 0, 0.5 stays 0.5 and 1 stays 1, and neighbouring steps join without a jump.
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
            // The double modulo keeps steps before zero in range: with 4 steps per beat and 4
            // pattern beats, step -1 becomes 15. A template of 8 offsets then takes it to index 7.
            i = ((i % n) + n) % n;
        }
        const auto size = static_cast<long long> (g.offsets.size());
        i = ((i % size) + size) % size;
        return static_cast<double> (g.offsets[static_cast<size_t> (i)]) * g.amount;
    }
    // Compared with 0 rather than 1, because the remainder of a negative odd step is -1.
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
    // With 4 steps per beat, swing 0.6, amount 1 and shape 0, beat 0.25 is step 1 with an offset
    // of 0.2, so it moves to 1.2 steps, or beat 0.3.
    return (fi + f + o0 + grooveShapeCurve (f, g.shape) * (o1 - o0)) * len;
}

double GrooveSettings::toStraight (double y, const GrooveSettings& g) noexcept
{
    if (! g.isActive())
        return y;
    const double len = 1.0 / g.getStepsPerBeat();
    const double u = y / len;
    const auto base = static_cast<long long> (std::floor (u));
    // The offset may have carried the position out of its own step, so two steps on either side
    // are tried as well. When none of them contains it, the position comes back unchanged.
    for (long long i = base - 2; i <= base + 2; ++i)
    {
        const double o0 = stepOffset (i, g);
        const double o1 = stepOffset (i + 1, g);
        const double from = static_cast<double> (i) + o0;
        const double to = static_cast<double> (i) + 1.0 + o1;
        // Steps that the offsets have squeezed to nothing or turned round are passed over. The
        // small tolerance keeps a position on a boundary from falling between two steps through
        // rounding.
        if (from >= to || u < from - 1.0e-9 || u > to + 1.0e-9)
            continue;
        double lo = 0.0, hi = 1.0;
        // Each pass halves the interval, so 24 of them narrow the place inside the step to 2^-24
        // of a step.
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

void GrooveSettings::applyToNotes (std::vector<NoteData>& notes, const GrooveSettings& g, bool remove) noexcept
{
    if (! g.isActive())
        return;
    const double len = 1.0 / g.getStepsPerBeat();
    const bool accenting = std::abs (g.accent) >= 1.0e-4f;
    const long accentSteps = accenting ? std::lround (g.accent * g.amount * 28.0f) : 0;
    const double tail = std::clamp (static_cast<double> (g.tailFollow), -1.0, 1.0);

    for (auto& n : notes)
    {
        if (! std::isfinite (n.start) || ! std::isfinite (n.len))
            continue;
        const double s = remove ? toStraight (n.start, g) : n.start;
        // When removing, the shift is computed again from the straight position, so the length and
        // accent changes below are the same amounts with the opposite sign.
        const double c = toGrooved (s, g);
        if (! std::isfinite (s) || ! std::isfinite (c))
            continue;

        // Odd steps are judged by the nearest straight step, so a swung note still counts for the
        // step it belongs to.
        if (accenting && accentSteps != 0 && std::fmod (std::round (s / len), 2.0) != 0.0)
        {
            const long v = remove ? n.vel - accentSteps : n.vel + accentSteps;
            n.vel = static_cast<std::int32_t> (std::clamp (v, 1L, 127L));
        }

        if (tail < 0.9999 && std::abs (c - s) > 1.0e-12)
        {
            // A tail of 1 keeps the length, so the end moves along with the start. A tail of 0
            // keeps the end in place: a note of 0.25 beats shifted by 0.05 becomes 0.2 long. A
            // result of 0.001 or less is not used, and the old length stays.
            const double d = (1.0 - tail) * (c - s);
            const double newLength = remove ? n.len + d : n.len - d;
            if (newLength > 0.001)
                n.len = newLength;
        }
        n.start = std::max (remove ? s : c, 0.0);
    }
}

} // namespace tq
