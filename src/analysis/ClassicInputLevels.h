#pragma once

// The classic extractor's reading of its input's short blocks: their levels and onsets.

#include "analysis/ClassicExtractor.h"

#include <vector>

namespace tq
{

// The input's short-block levels and their onsets: each run of rising energy, its first block
// and its steepest step, and how far it rose (as the native analysis marks its onsets).
struct InputLevels
{
    std::vector<double> db, bright;
    double seconds = 0.0;  // a block's length
    struct Onset
    {
        int rise = 0, at = 0;
        double strength = 0.0;
        int begins = 0;  // the block after the quietest of the rise up to its steepest step
    };
    std::vector<Onset> onsets;

    static InputLevels of (const ClassicExtractRequest& q);
};

} // namespace tq
