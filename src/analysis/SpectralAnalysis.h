#pragma once

// Short-time Fourier analysis with frequency reassignment onto the quarter-semitone grid,
// the multi-resolution combination and the dominant pitch.

#include "analysis/SpectralTypes.h"

#include <atomic>

namespace tq
{

// Where an analysis reports its progress and an out-of-memory failure; null: no reports.
struct SpectralProgress
{
    std::atomic<float>* progress = nullptr;
    std::atomic<bool>* failed = nullptr;
};

struct SpectralPassSettings
{
    double sampleRate = 48000.0, projectTempo = 120.0, originBeat = 0.0;
    int fftSize = 1024, fftOrder = 10, hop = 256;
    float progressBase = 0.0f, progressSpan = 0.0f;
    int sampleOffset = 0;  // index of samples[0] in the whole signal
    bool wantLevels = true;  // false: no level matrix, only each column's level and its peaks
    bool parallel = false;   // columns shared among a few threads; the same result
};

// Analyses n samples. The audio offset, MP3 delay and tuning come from `context`. Returns
// false when cancelled or out of memory (the latter also raises `report.failed`).
bool analyseSignal (const float* samples, int n, const SpectralPassSettings& settings, SpectralAnalysisOutput& out,
                    const std::atomic<bool>* cancel, const SpectralProgress* report,
                    const SpectralSourceContext& context);

// The five pass sizes of "BLEND", smallest first, and each pass's hop for a context.
constexpr int kBlendPasses = 5;
int blendPassHop (int passSize, const SpectralSourceContext& context) noexcept;

// Band weight of pass j (0 = 512 .. 4 = 8192) at row `row` for a tuning.
float blendBandWeight (int pass, int row, float tuningA4) noexcept;

// Combines five passes (512 .. 8192) by blend mode: 0 sharp, 1 bright (union), 2 bands.
SpectralAnalysisOutput blendPasses (const SpectralAnalysisOutput (&passes)[kBlendPasses], int blendMode, float tuningA4);

// Weighted median of the loudest row of each column that is at least 5 % of the loudest
// column, as a MIDI pitch; -1 when there is none.
double dominantPitchOf (const SpectralAnalysisOutput& out);

// Runs the analysis a context asks for (one pass or "BLEND") over its mono signal.
// Progress runs 0.15 .. 0.85 (one pass) or 0.12 .. 0.87 (five passes).
bool analyseContext (const float* samples, int n, const SpectralSourceContext& context, SpectralAnalysisOutput& out,
                     const std::atomic<bool>* cancel, const SpectralProgress* report);

} // namespace tq
