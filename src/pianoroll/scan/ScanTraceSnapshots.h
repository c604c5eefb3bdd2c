#pragma once

// The snapshot half of the pitch trace's extractor: the active scan layer's published analysis
// is the snapshot a trace pins, and its beat range and column count place the traced points.
// The extraction half (the notes along a traced line) belongs to the classic extractor.

#include "pianoroll/seams/RollTraceExtractor.h"

namespace tq
{

class ScanLayerList;

class ScanTraceSnapshots : public RollTraceExtractor
{
public:
    // `layers` is read at every call (the roll's list pointer may change).
    explicit ScanTraceSnapshots (ScanLayerList* const& layers) : list (layers) {}

    std::shared_ptr<const void> currentSnapshot() const override;
    RollTraceTiming timing (const void* snapshot) const override;

private:
    ScanLayerList* const& list;
};

} // namespace tq
