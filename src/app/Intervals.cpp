/*
 * Turns intervals and gains into readable figures: the ratio by trying every pair in a small grid,
 * the decibels by a logarithm with a floor.
 */
#include "app/Intervals.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tq
{

RatioApproximation approximateRatio (double semitones)
{
    const double target = std::pow (2.0, semitones / 12.0);
    RatioApproximation best;
    double bestScore = 0.0;

    for (int i = 1; i <= 16; ++i)
        for (int j = 1; j <= 64; ++j)
        {
            const double cents = 1200.0 * std::log2 (i * target / j);
            if (std::abs (cents) > 45.0)
                continue;
            // The size of the numbers outweighs the error in cents. For 7 semitones, 3/2 is 1.955
            // cents off and scores log2 (6) + 0.039, about 2.62; 6/4 is just as close but scores
            // two more.
            const double score = std::log2 (static_cast<double> (i * j)) + 0.02 * std::abs (cents);
            if (! best.found || score < bestScore)
            {
                best = { j, i, cents, true };
                bestScore = score;
            }
        }

    if (! best.found)
        return {};

    const int divisor = std::gcd (best.numerator, best.denominator);
    best.numerator /= divisor;
    best.denominator /= divisor;
    return best;
}

float gainToDecibelsFloor (float gain, float floorDecibels)
{
    // The logarithm has no finite value here, so these gains are answered first.
    if (gain <= 0.0f)
        return floorDecibels;
    return std::max (20.0f * std::log10 (gain), floorDecibels);
}

} // namespace tq
