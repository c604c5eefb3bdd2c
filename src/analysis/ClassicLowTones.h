#pragma once

// A short window cannot hold a low tone's partials apart: two of them within its main lobe beat
// in every bin, and each bin's reassigned pitch lands anywhere between them, so the grid's
// frames of a low tone scatter over the rows. Those frames are read instead from an analysis of
// the input with a window long enough to hold the tone's partials apart; frames of higher tones
// keep the short window's time.

#include "analysis/ClassicExtractor.h"

#include <vector>

namespace tq
{

struct ClassicLowToneGrid
{
    std::vector<float> grid, frameLevels;  // as the request's, the low tones' frames replaced
    bool present() const noexcept { return ! grid.empty(); }
};

// The lowest pitch (MIDI) whose partials a Hann window of `windowSize` samples at `rate` holds
// apart: partials 1.75 bins apart or more, where each one's leakage into the other's bin lies
// 24 dB under it (a 512 window reads keys from 51 up at 44.1 kHz, 1K from 39).
double lowestResolvedPitch (int windowSize, double rate, double tuningA4) noexcept;

// The grid with each frame of a tone under the short window's lowest resolved pitch (as the long
// window reads the frame, and holds that reading around it) taken from the long window's analysis
// at the same time. None when the
// grid's window resolves every row, the request has no input or no frame of it holds such a tone.
ClassicLowToneGrid gridWithLowTones (const ClassicExtractRequest& q, const ClassicExtractParams& p);

} // namespace tq
