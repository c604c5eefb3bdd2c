#pragma once

// The classic extractor's grid read against a recording's own steady noise: where the input's
// quietest stretches hold flat noise alone (`NoiseFloor`), each row's reading of that noise is
// taken off the grid, so the peaks, the frames' flatness and levels, and with them the onsets
// and note ends read only what sounds over the noise.

#include "analysis/ClassicExtractor.h"
#include "analysis/NoiseFloor.h"

#include <vector>

namespace tq
{

// The input's steady noise where its quietest stretches hold flat noise alone; none where they
// are silent or hold a tone (a clean recording, or one that never pauses), or without input.
NoiseFloor inputNoiseFloor (const ClassicExtractRequest& q);

// Short-block levels (dB) of what sounds over that noise: each block's mean square less the
// noise's, and no lower than the noise's own spread over a block of `block` samples (three
// standard deviations of its mean square there), so the noise alone reads level. `noiseMeanSquare`
// is the noise's as `db` reads it (its first difference's for `brightLevelsDb`).
void takeNoiseOffLevels (std::vector<double>& db, double noiseMeanSquare, int block);

// The mean square of the first difference of the noise (its power weighted as `brightLevelsDb`
// weights it).
double brightMeanSquareOf (const NoiseFloor& noise);

struct ClassicNoiseGrid
{
    std::vector<float> grid, frameLevels;  // as the request's, the noise taken off
    bool present() const noexcept { return ! grid.empty(); }
};

// Over the frames the noise alone sounds in (the input's mean square there within the noise's
// own spread of it), each row's median power; that taken off
// every frame's row power, the levels mapped back and each frame scaled to its top again. None
// where the input has no such noise (a clean recording is read as it is), no frame levels or
// too few frames of noise alone.
ClassicNoiseGrid gridOverTheNoise (const ClassicExtractRequest& q);

} // namespace tq
