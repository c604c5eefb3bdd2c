#pragma once

// An offline render under way when the host deleted the editor: this keeper holds its thread
// and figures until it ends. The host's output comes back then; a render for the scan becomes
// its layer, an export's file stays in the render folder for the next editor's card. The next
// editor takes the render back, running or with its card still to show. Message thread only.

#include "editor/export/AudioExportState.h"
#include "processor/core/ClosedEditorWork.h"

#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace tq
{

class TonquillAudioProcessor;

class ClosedEditorRender : public ClosedEditorWork
{
public:
    struct Handover
    {
        std::thread thread;
        std::shared_ptr<RenderFigures> figures;
        std::shared_ptr<RenderLanding> landing;
        bool outputWasEnabled = true;
        juce::String source;
        bool forScan = false;
        bool replaceScanLayer = false;
    };

    ClosedEditorRender (TonquillAudioProcessor& processor, Handover from);
    // A render still running is cancelled and joined, its file deleted and the output given back.
    ~ClosedEditorRender() override;

    // Let go of once it has ended and left nothing for a window to show.
    bool finished() const override { return ! running && ! result.has_value(); }
    bool isRunning() const { return running; }
    const std::shared_ptr<RenderFigures>& getFigures() const { return from.figures; }

    // The export's result whose card the next window shows (none: no card).
    std::optional<RenderJobResult> takeResult() { return std::exchange (result, std::nullopt); }
    // The next editor takes the render back, running (its landing is then the editor's to set)
    // or ended; the keeper lets go of it.
    Handover handBack()
    {
        running = false;
        return std::move (from);
    }

private:
    void land (const RenderJobResult& r);

    TonquillAudioProcessor& processor;
    Handover from;
    bool running = true;
    std::optional<RenderJobResult> result;
};

// What a render for the scan gives the processor's layers: a layer of its file, or the file
// deleted and the reason (the tip's title and text) when the layers are full.
struct ScanRenderLayer
{
    bool added = false;
    juce::String title, text;
};
ScanRenderLayer addScanRenderLayer (TonquillAudioProcessor& processor, const RenderJobResult& r, bool replaceActive);

} // namespace tq
