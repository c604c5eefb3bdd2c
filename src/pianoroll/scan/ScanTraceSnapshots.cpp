/*
 * Lets a pitch trace work on the active scan layer's spectral analysis, passed around as an
 * untyped pointer. The caller holds the shared pointer from currentSnapshot and hands its raw
 * address to timing and preview, which cast it back unchecked, so no other kind of pointer may be
 * given to them. The traced notes from preview can then go through toNoteData.
 */
#include "pianoroll/scan/ScanTraceSnapshots.h"

#include "analysis/SketchNoteConversion.h"

#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace tq
{

std::shared_ptr<const void> ScanTraceSnapshots::currentSnapshot() const
{
    if (list == nullptr)
        return nullptr;
    const auto* layer = list->getActiveLayer();
    const auto* analyzer = layer != nullptr ? dynamic_cast<const SpectralAnalyzer*> (layer->analyzer.get()) : nullptr;
    return analyzer != nullptr ? analyzer->getShownOrLatestAnalysis() : nullptr;
}

RollTraceTiming ScanTraceSnapshots::timing (const void* snapshot) const
{
    RollTraceTiming t;
    // A null snapshot leaves the zero defaults, so frameCount is 0.
    if (const auto* s = static_cast<const SpectralAnalysisSnapshot*> (snapshot))
    {
        t.startBeat = s->startBeat;
        t.endBeat = s->endBeat;
        t.frameCount = s->frames;
    }
    return t;
}

std::vector<RollTracedNote> ScanTraceSnapshots::preview (const void* snapshot, const StrokePoints& points, double tolerance)
{
    const auto* s = static_cast<const SpectralAnalysisSnapshot*> (snapshot);
    // The frame count is tested first because a negative one would turn huge in the size_t cast.
    // The grid goes on as a bare pointer without its length, so its size must be checked here.
    if (s == nullptr || s->frames <= 0 || s->levels.size() < static_cast<size_t> (s->frames) * kSpectralRows)
        return {};
    ClassicExtractRequest q;
    q.grid = s->levels.data();
    q.frames = s->frames;
    q.startBeat = s->startBeat;
    q.endBeat = s->endBeat;
    q.tempo = s->projectTempo;
    q.frameLevels = s->frameLevel.size() >= static_cast<size_t> (s->frames) ? s->frameLevel.data() : nullptr;
    std::vector<TracePathPoint> path;
    path.reserve (points.size());
    for (const auto& p : points)
        path.emplace_back (p.beat, p.pitch);
    std::vector<RollTracedNote> out;
    for (const auto& n : ClassicExtractor::extractAlongTrace (q, params != nullptr ? *params : ClassicExtractParams(), std::move (path),
                                                                      tolerance))
    {
        RollTracedNote t;
        t.start = n.start;
        t.length = n.length;
        t.pitch = n.pitch;
        t.velocity = n.velocity;
        t.confidence = n.confidence;
        for (const auto& p : n.points)
            t.points.emplace_back (p.x, p.y);
        out.push_back (std::move (t));
    }
    return out;
}

NoteData ScanTraceSnapshots::toNoteData (const RollTracedNote& merged) const
{
    SketchNote s;
    s.pitch = std::max (0, std::min (127, static_cast<int> (std::lround (merged.pitch))));
    s.start = merged.start;
    s.length = merged.length;
    s.velocity = merged.velocity;
    s.confidence = merged.confidence;
    for (const auto& [t, v] : merged.points)
    {
        SketchPoint p;
        p.x = t;
        // Keeps the sounding pitch after rounding: with merged.pitch 60.4 the row is 60, and a
        // point at 0.25 becomes 0.65, still 60.65.
        p.y = v + merged.pitch - s.pitch;
        s.points.push_back (p);
    }
    return sketchNoteToNoteData (s);
}

} // namespace tq
