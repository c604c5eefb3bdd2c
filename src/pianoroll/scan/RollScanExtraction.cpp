/*
 * Starts or cancels the classic note extraction on the active scan layer and shapes the notes it
 * finds. A run needs a finished analysis; the job gets its levels and, when the source is known,
 * the audio. Its notes pass through shapeClassicNotes before the usual completion takes them.
 */
#include "pianoroll/core/PianoRollEditor.h"

#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"

#include "model/CurveEval.h"
#include "pianoroll/scan/ClassicNotesMode.h"

#include <algorithm>
#include <array>

namespace tq
{

void shapeClassicNotes (std::vector<NoteData>& notes, int mode)
{
    if (mode == 2)
        return;
    for (auto& n : notes)
    {
        double held = 0.0;
        if (! n.PP.empty())
        {
            // Samples 61 points from 0.2 to 0.8 of the note, so glides at either end weigh little;
            // index 30 is the median.
            std::array<double, 61> at {};
            for (size_t k = 0; k < at.size(); ++k)
                at[k] = evaluatePitchCurve (n.PP, 0.2 + 0.6 * static_cast<double> (k) / static_cast<double> (at.size() - 1));
            std::nth_element (at.begin(), at.begin() + 30, at.end());
            held = std::isfinite (at[30]) ? at[30] : 0.0;
        }
        // With nn 60 and a held offset of 0.7, the key becomes 61 and mode 1 keeps -0.3 as mp.
        const int key = juce::jlimit (0, 127, n.nn + static_cast<int> (std::lround (held)));
        n.mp = mode == 1 ? juce::jlimit (-0.5, 0.5, n.nn + held - key) : 0.0;
        n.nn = key;
        PitchPoint a, b;
        b.t = 1.0;
        n.PP = { a, b };
    }
}

void PianoRollEditor::startOrCancelExtraction()
{
    auto* layer = scanLayers != nullptr ? scanLayers->getActiveLayer() : nullptr;
    if (layer == nullptr)
        return;
    auto& ex = scanExtraction;
    // A second call during a run asks the job to cancel and starts nothing new.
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
        // With no source the input stays default-constructed; an FFT size of 0 stands for
        // multi-resolution.
        if (snapshot->source != nullptr)
            input = { snapshot->source->samples, snapshot->source->sampleRate, snapshot->audioStartBeat,
                      snapshot->source->multiResolution ? 0 : snapshot->source->fftSize, snapshot->source->tuningA4 };
        // the notes come in the mode the panel shows when the run starts
        auto completion = [mode = scanPreview.notesMode, done = makeExtractionCompletion()] (std::vector<NoteData> notes)
        {
            shapeClassicNotes (notes, mode);
            done (std::move (notes));
        };
        if (ex.classicJob->start (snapshot->levels, snapshot->frameLevel, snapshot->frames, snapshot->startBeat,
                                  snapshot->endBeat, snapshot->projectTempo, ex.classicParams, std::move (completion), input)
            && ! isTimerRunning())
            startTimer (33);
    }
    repaint();
}

} // namespace tq
