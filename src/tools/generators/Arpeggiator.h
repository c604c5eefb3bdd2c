#pragma once

// The arpeggiator: held notes in, a stepped arpeggio (or one gliding note) out. Pure: the
// result depends on nothing but the arguments.

#include "model/NoteData.h"

#include <cstdint>
#include <vector>

namespace tq
{

enum ArpRateType : std::int32_t
{
    ArpRateStraight = 0,  // "Note"
    ArpRateDotted = 1,    // "Dot": step x 1.5
    ArpRateTriplet = 2,   // "Trip": step x 2/3
};

enum ArpPattern : std::int32_t
{
    ArpPatternUp = 0,        // "Up"
    ArpPatternDown = 1,      // "Down"
    ArpPatternUpDown = 2,    // "U/D"
    ArpPatternDownUp = 3,    // "D/U"
    ArpPatternConverge = 4,  // "Conv"
    ArpPatternRandom = 5,    // "Rand"
};

enum ArpExprMode : std::int32_t
{
    ArpExprOff = 0,    // "Off"
    ArpExprSlice = 1,  // "Slice": the source curves under each step
    ArpExprHold = 2,   // "Hold": each source's whole curve squeezed into its steps
    ArpExprGlide = 3,  // "Glide": one note whose pitch curve walks the sequence
};

enum ArpVelocityMode : std::int32_t
{
    ArpVelocitySource = 0,  // "Source"
    ArpVelocityFixed = 1,   // "Fixed": 100
    ArpVelocityAccent = 2,  // "Accent"
};

struct ArpSettings
{
    double rateBeats = 0.25;   // step length before the rate type; 0 or less: no output
    std::int32_t rateType = ArpRateStraight;
    double gate = 0.8;         // sounding fraction of each step
    std::int32_t pattern = ArpPatternUp;
    std::int32_t octaves = 1;  // clamped to 1..4
    std::int32_t exprMode = ArpExprOff;
    double glide = 0.35;       // Glide mode: glide length as a fraction of the step, 0..1
    std::int32_t velocityMode = ArpVelocitySource;
    double swing = 0.0;        // 0..0.66
    std::uint32_t seed = 42;   // of the random pattern
};

// The arpeggio in time order; notes carry no id yet (-1). Empty for no notes, a rate of 0 or
// less, or when no step yields a note.
std::vector<NoteData> generateArpeggio(const std::vector<NoteData>& notes, const ArpSettings& settings);

}  // namespace tq
