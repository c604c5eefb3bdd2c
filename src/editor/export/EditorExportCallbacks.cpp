// The editor's side of the audio export: the settings overlay's result, the render's cancel and
// per-block calls, and the result panel's "Save Audio As" and close.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "ui/DialogCommon.h"
#include "editor/export/AudioExportState.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

RenderBlockCallback makeRenderBlockCallback (TonquillAudioProcessor& processor, double renderBpm)
{
    // Runs on the render thread: atomic stores and the processor's block automation only.
    return [&processor, renderBpm] (double startBeat, double lengthBeats, int numSamples, bool insideRange,
                                    juce::MidiBuffer& midi)
    {
        auto& head = processor.playHead;
        head.bpm.store (renderBpm);
        head.ppqPosition.store (startBeat);
        head.isPlaying.store (true);
        if (insideRange)
            processor.applyAutomationInBlock (startBeat, lengthBeats, numSamples, midi);
    };
}

std::function<void()> makeRenderCancel (TonquillAudioProcessorEditor& editor)
{
    return [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (&editor)]
    {
        if (safe != nullptr)
            safe->audioExport->renderCancelled = true;
    };
}

void TonquillAudioProcessorEditor::onExportSettingsFinished (bool confirmed)
{
    dialog::dismissSlot (*this, exportSettingsOverlay);
    if (confirmed && headerActions.startAudioExportRender)
    {
        audioExport->renderCancelled = false;
        headerActions.startAudioExportRender (0);
    }
}

void TonquillAudioProcessorEditor::saveRenderedAudioAs (const juce::File& rendered, bool flac)
{
    const juce::String extension = flac ? "flac" : "wav";
    // launchSketchChooser replaces the chooser held, so two clicks leave one.
    // The chooser leaves the question to the editor, which refuses what may not be written first.
    launchSketchChooser (saveChooser, "Save Audio As", AppSettings::getInstance().getBrowseStartFolder(), "*." + extension,
                         true, [rendered, extension] (TonquillAudioProcessorEditor& e, const juce::File& chosen)
                         {
                             if (chosen != juce::File() && e.headerActions.copyRenderedAudio)
                                 e.headerActions.copyRenderedAudio (rendered, extension, chosen);
                         },
                         false);
}

void TonquillAudioProcessorEditor::closeExportResult()
{
    dialog::dismissSlot (*this, headerState.exportResultPanel);
}

} // namespace tq
