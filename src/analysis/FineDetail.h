#pragma once

// When a zoomed-in view gets a finer analysis of its stretch of samples, at what hop, and when
// an analysis already made still serves the view.

#include "analysis/SpectralTypes.h"

#include <cstdint>
#include <optional>

namespace tq
{

struct FineView
{
    double t0 = 0.0, t1 = 0.0;  // beat range
    int width = 0;              // pixels
};

struct FinePlan
{
    int start = 0, length = 0, hop = 0;
    int visibleStart = 0, visibleEnd = 0;
};

// What a published fine analysis covers.
struct FineRecord
{
    int start = 0, length = 0, hop = 0, generation = 0;
    std::uint64_t requestId = 0;
    bool valid = false;
};

// The samples and hop a view asks for; none when the coarse analysis is fine enough or the
// layer cannot have fine detail ("BLEND", no samples).
std::optional<FinePlan> planFineAnalysis (const SpectralAnalysisSnapshot& coarse, const FineView& view);

// Whether a published fine analysis serves a plan: same generation, covers the visible samples,
// and its hop is at most 1.5 times as coarse as the wanted one.
bool fineAnalysisServes (const FineRecord& published, const FinePlan& plan, int generation) noexcept;

} // namespace tq
