#pragma once

// The roll's classic extraction: its one parameter set, its background job (made at the first
// whole-layer run, joined with the roll) and the pitch trace's extractor.

#include "analysis/ClassicExtractJob.h"
#include "pianoroll/scan/ScanTraceSnapshots.h"

#include <memory>

namespace tq
{

class ScanLayerList;

struct RollScanExtraction
{
    explicit RollScanExtraction (ScanLayerList* const& layers) : trace (layers) { trace.params = &classicParams; }

    RollScanExtraction (const RollScanExtraction&) = delete;
    RollScanExtraction& operator= (const RollScanExtraction&) = delete;

    bool isClassicRunning() const noexcept { return classicJob != nullptr && classicJob->isRunning(); }

    ClassicExtractParams classicParams;
    std::unique_ptr<ClassicExtractJob> classicJob;
    ScanTraceSnapshots trace;
};

} // namespace tq
