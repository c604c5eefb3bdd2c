#pragma once

// The pitch trace's extractor: the active scan layer's published analysis is the snapshot a
// trace pins, its beat range and column count place the traced points, and the classic
// extractor proposes the notes along the traced line on that pinned snapshot.

#include "analysis/ClassicExtractor.h"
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
    std::vector<RollTracedNote> preview (const void* snapshot, const StrokePoints& points, double tolerance) override;
    NoteData toNoteData (const RollTracedNote& merged) const override;

    // The roll's classic parameter set (shared with the whole-layer extraction); the defaults
    // while none is set.
    const ClassicExtractParams* params = nullptr;

private:
    ScanLayerList* const& list;
};

} // namespace tq
