#include "pianoroll/core/PianoRollEditor.h"

#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"

namespace tq
{

void PianoRollEditor::startOrCancelExtraction()
{
    auto* layer = scanLayers != nullptr ? scanLayers->getActiveLayer() : nullptr;
    if (layer == nullptr)
        return;
    auto& ex = scanExtraction;
    if (ex.isClassicRunning())
    {
        ex.classicJob->cancel();
        repaint();
        return;
    }
    const auto* analyzer = dynamic_cast<const SpectralAnalyzer*> (layer->analyzer.get());
    const auto snapshot = analyzer != nullptr ? analyzer->getShownOrLatestAnalysis() : nullptr;
    if (snapshot != nullptr && snapshot->frames > 0 && ! snapshot->levels.empty())
    {
        if (ex.classicJob == nullptr)
            ex.classicJob = std::make_unique<ClassicExtractJob>();
        ClassicExtractInput input;
        if (snapshot->source != nullptr)
            input = { snapshot->source->samples, snapshot->source->sampleRate, snapshot->audioStartBeat };
        if (ex.classicJob->start (snapshot->levels, snapshot->frameLevel, snapshot->frames, snapshot->startBeat,
                                  snapshot->endBeat, snapshot->projectTempo, ex.classicParams, makeExtractionCompletion(), input)
            && ! isTimerRunning())
            startTimer (33);
    }
    repaint();
}

} // namespace tq
