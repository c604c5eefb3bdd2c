#pragma once

// What the pitch trace needs of the audio scan: the active layer's colour snapshot (its
// identity, beat range and frame count), the extractor's notes along a traced line, and the
// conversion of the merged note into a roll note. Null in the roll: no trace starts.

#include "model/NoteData.h"
#include "pianoroll/seams/RollReleaseSeams.h"
#include "pianoroll/tools/BrushStroke.h"

#include <memory>
#include <vector>

namespace tq
{

struct RollTraceTiming
{
    double startBeat = 0.0, endBeat = 0.0;
    int frameCount = 0;
};

class RollTraceExtractor
{
public:
    virtual ~RollTraceExtractor() = default;
    // The active layer's current colour snapshot; null when no layer is active or it has none.
    virtual std::shared_ptr<const void> currentSnapshot() const = 0;
    virtual RollTraceTiming timing (const void* snapshot) const = 0;
    // The notes proposed along the traced points (frame position, pitch) with the tolerance.
    virtual std::vector<RollTracedNote> preview (const void* snapshot, const StrokePoints& points, double tolerance) = 0;
    // The merged note as a roll note; a confidence below 0.1 gives it amber colours.
    virtual NoteData toNoteData (const RollTracedNote& merged) const = 0;
};

} // namespace tq
