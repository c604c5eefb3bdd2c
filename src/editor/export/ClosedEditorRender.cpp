/*
 * Sees a render through after its editor is gone. The constructor points the shared landing at
 * land(), which joins the thread, restores the output and then reports a failure, adds a scan
 * layer or keeps the result for the next window. `running` shows who still owes the restore:
 * land() and handBack() clear it, so the destructor restores the output only for a render that did
 * neither.
 */
#include "editor/export/ClosedEditorRender.h"

#include "pianoroll/scan/RollScanTakeLayer.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"

namespace tq
{

ClosedEditorRender::ClosedEditorRender (TonquillAudioProcessor& p, Handover handover) : processor (p), from (std::move (handover))
{
    from.landing->land = [this] (const RenderJobResult& r) { land (r); };
}

ClosedEditorRender::~ClosedEditorRender()
{
    // After handBack() the pointers are null and the thread is not joinable, so nothing here
    // touches the render.
    if (from.landing != nullptr)
        from.landing->land = nullptr;  // the posted result deletes the file
    // Must come before the join, which would otherwise wait for the whole render.
    if (from.figures != nullptr)
        from.figures->cancelled = true;
    if (from.thread.joinable())
        from.thread.join();
    if (running)
    {
        processor.outputEnabled.store (from.outputWasEnabled);
        processor.block.exportRendering.store (false);
    }
}

void ClosedEditorRender::land (const RenderJobResult& r)
{
    from.landing->land = nullptr;
    running = false;
    // The thread ends as it posts the result.
    if (from.thread.joinable())
        from.thread.join();
    processor.outputEnabled.store (r.outputWasEnabled);
    processor.block.exportRendering.store (false);

    // A render marked ok still counts as failed when its file has gone.
    if (! r.ok || ! r.outputFile.existsAsFile())
    {
        processor.tellClosedEditorNews (r.forScan ? "Render for Scan" : "Export Audio",
                                        "Failed to render audio. Make sure a synth is loaded and try again.");
        return;
    }
    if (r.forScan)
    {
        const auto layer = addScanRenderLayer (processor, r, from.replaceScanLayer);
        processor.tellClosedEditorNews (layer.title, layer.text);
        if (const auto silent = silentRenderText (*from.figures); silent.isNotEmpty())
            processor.tellClosedEditorNews ("Export is silent", silent);  // shown last, as the open window's box
        return;
    }
    result = r;  // the next window shows its card
}

ScanRenderLayer addScanRenderLayer (TonquillAudioProcessor& p, const RenderJobResult& r, bool replaceActive)
{
    // Tells the two causes of a null analyzer apart.
    bool full = false;
    auto* analyzer = addScanLayerToList (p.scanLayers, { r.outputFile.getFullPathName(), r.label, 1, replaceActive, true, r.bpm, 0, 4 },
                                         &full);
    if (analyzer == nullptr)
    {
        if (full)
            return { false, "Scan layers are full", "Delete one of the 8 layers, then try again" };
        return { false, "Render for Scan", "Failed to render audio. Make sure a synth is loaded and try again." };
    }
    // A tempo of 0 or below is loaded as 120.
    analyzer->loadSource (r.outputFile.getFullPathName(), r.bpm > 0.0 ? r.bpm : 120.0, r.startBeat);
    return { true, "Render added to Scan", "Analyzing " + r.label + "..." };
}

} // namespace tq
