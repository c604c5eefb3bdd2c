#pragma once

// What an analyzer asks of its image side: the look record taken when a load starts, the
// full-layer image job for each published analysis, the viewport half of forgetting fine
// detail, and stopping the render thread. No image side: the analyzer skips these steps.

#include "analysis/SpectralTypes.h"

#include <memory>

namespace tq
{

class SpectralAnalyzer;

class ScanImageSeam
{
public:
    virtual ~ScanImageSeam() = default;
    // Message thread, at the start of every load.
    virtual void loadStarted (SpectralAnalyzer& analyzer) = 0;
    // Loader thread, under the analyzer's publish lock.
    virtual void analysisPublished (SpectralAnalyzer& analyzer, std::shared_ptr<const SpectralAnalysisSnapshot> snapshot) = 0;
    // Message thread: drops the viewport image, its pending job and the request memory.
    virtual void clearViewport() = 0;
    // Joins the render thread; a later job may start it again.
    virtual void stop() = 0;
};

} // namespace tq
