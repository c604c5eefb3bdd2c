#pragma once

// Small numeric helpers of the scopes and meters.

namespace tq
{

struct RatioApproximation
{
    int numerator = 1;
    int denominator = 1;
    double cents = 0.0;  // how far the interval lies above the ratio (negative: below)
    bool found = false;
};

// The simplest whole-number ratio (denominator up to 16, numerator up to 64) within 45 cents
// of the interval; 1/1, 0 cents, not found when there is none.
RatioApproximation approximateRatio (double semitones);

// 20 log10 (gain), never below the floor; the floor for gains of 0 and below.
float gainToDecibelsFloor (float gain, float floorDecibels);

} // namespace tq
