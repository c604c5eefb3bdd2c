/*
 * Decides whether a zoomed view gets its own analysis, and over which samples. planFineAnalysis
 * turns the view's beats into sample positions and picks a hop near one pixel; fineAnalysisServes
 * holds such a plan against the record of a published analysis. Neither keeps any state.
 */
#include "analysis/FineDetail.h"

#include <algorithm>
#include <cmath>

namespace tq
{

std::optional<FinePlan> planFineAnalysis (const SpectralAnalysisSnapshot& S, const FineView& view)
{
    const auto* C = S.source.get();
    if (S.columnBeats <= 0.0 || C == nullptr || C->multiResolution || C->samples == nullptr || C->sampleCount < 1
        || C->projectTempo <= 0.0 || C->sampleRate <= 0.0 || C->fftSize < 1)
        return std::nullopt;
    const double w = view.t1 - view.t0;
    if (! (w > 0.0) || view.width <= 0)
        return std::nullopt;

    // Pixels per coarse column: 0.25 beat columns in 4 beats over 800 pixels are 50 wide.
    const double cp = S.columnBeats * view.width / w;
    if (cp <= 1.5)
        return std::nullopt;

    const double spb = C->sampleRate * 60.0 / C->projectTempo;
    const auto n = static_cast<double> (std::min<size_t> (C->samples->size(), static_cast<size_t> (C->sampleCount)));
    const int F = C->fftSize;
    const double columnSamples = S.columnBeats * spb;
    // One pixel's worth of samples: 6000 / 50 gives 120, above the floor of 64 for an fftSize of
    // 2048.
    int h = std::max (std::max (16, F / 32), static_cast<int> (std::floor (columnSamples / cp)));
    if (h >= 0.75 * columnSamples)
        return std::nullopt;

    const double base = C->baseBeat();
    const auto clampN = [n] (double v) { return static_cast<int> (std::clamp (v, 0.0, n)); };
    // The margin of half a view each side lets a small scroll stay inside the published range.
    const int start = clampN (std::floor ((view.t0 - w / 2 - base) * spb) - F / 2);
    const int end = clampN (F / 2 + std::ceil ((view.t1 + w / 2 - base) * spb));
    if (end - start < F)
        return std::nullopt;
    // Rounded up, so that length / hop cannot exceed the maximum.
    if ((end - start) / h > kSpectralMaxColumns)
        h = (end - start + kSpectralMaxColumns - 1) / kSpectralMaxColumns;

    FinePlan plan;
    plan.start = start;
    plan.length = end - start;
    plan.hop = h;
    plan.visibleStart = clampN (std::floor ((view.t0 - base) * spb));
    plan.visibleEnd = clampN (std::ceil ((view.t1 - base) * spb));
    return plan;
}

bool fineAnalysisServes (const FineRecord& published, const FinePlan& plan, int generation) noexcept
{
    // The product is truncated: a wanted hop of 17 accepts 25, not 26.
    return published.valid && published.generation == generation && published.start <= plan.visibleStart
           && published.start + published.length >= plan.visibleEnd
           && static_cast<int> (plan.hop * 1.5) >= published.hop;
}

} // namespace tq
