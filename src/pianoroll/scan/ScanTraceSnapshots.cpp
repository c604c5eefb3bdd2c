#include "pianoroll/scan/ScanTraceSnapshots.h"

#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"

namespace tq
{

std::shared_ptr<const void> ScanTraceSnapshots::currentSnapshot() const
{
    if (list == nullptr)
        return nullptr;
    const auto* layer = list->getActiveLayer();
    const auto* analyzer = layer != nullptr ? dynamic_cast<const SpectralAnalyzer*> (layer->analyzer.get()) : nullptr;
    return analyzer != nullptr ? analyzer->getAnalysisSnapshot() : nullptr;
}

RollTraceTiming ScanTraceSnapshots::timing (const void* snapshot) const
{
    RollTraceTiming t;
    if (const auto* s = static_cast<const SpectralAnalysisSnapshot*> (snapshot))
    {
        t.startBeat = s->startBeat;
        t.endBeat = s->endBeat;
        t.frameCount = s->frames;
    }
    return t;
}

} // namespace tq
