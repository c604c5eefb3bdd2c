#pragma once

// The options and error statistics of the pitch-curve reducer (simplifyPitchPoints), copied
// whole between the Simplify Pitch panel and the roll.

#include <cstdint>

namespace tq
{

struct PitchSimplifyOptions
{
    std::int32_t mode = 0;    // 0 musical; any other value geometric
    double strength = 0.5;    // 0..1, higher removes more
    bool curveFit = true;     // the curve-fitting polish after the musical reduction
    double pitchStep = 0.0;   // pitch quantum, semitones; 0 off
    bool levelsOnly = false;  // quantize only held levels, inside the polish
    double reach = 0.0;       // time-snap reach, beats; 0 no time snap
    double grid = 0.25;       // time-snap grid, beats
    bool operator== (const PitchSimplifyOptions& o) const
    {
        return mode == o.mode && strength == o.strength && curveFit == o.curveFit && pitchStep == o.pitchStep
               && levelsOnly == o.levelsOnly && reach == o.reach && grid == o.grid;
    }
};

struct PitchSimplifyStats
{
    std::int32_t pointsBefore = 0, pointsAfter = 0;
    double maxErrorCents = 0.0, rmsErrorCents = 0.0;
};

} // namespace tq
