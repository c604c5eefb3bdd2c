// The timer's view-state exchange: the restore after a load, the copy back on every tick, the
// loop region, the roll's record arms and the controller-lane output list.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/files/UnkeptWork.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/recording/RollRecordingPanels.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void TonquillAudioProcessorEditor::exchangeViewState()
{
    auto& p = *processor;

    // A: once after each load.
    if (p.stateLoadedPending.exchange (false))
    {
        // A tool dialog open over the notes the load replaced closes without writing them back.
        dropToolPreviews (roll);
        if (onRestorePatternAfterLoad)
            onRestorePatternAfterLoad (currentPatternId, 0.0);
        p.markNotesSaved();
        {
            auto view = p.copyViewState();
            ProcessorViewSide from { view, p };
            EditorViewSide to { roll, roll.savedDesigns, roll.savedExprGradients, tabValue, isStandalone(),
                                AppSettings::getInstance().jiRootSource };
            restoreViewValues (from, to, 0);
        }
        roll.loadThemeGridSettings();
        roll.updateKeyboardWidth();
        if (onRefreshMtsEspStatus)
            onRefreshMtsEspStatus();
        if (fullscreen && onFullscreenAfterLoad)
            onFullscreenAfterLoad();
        roll.repaint();
    }

    // B
    if (fullscreen && onFullscreenUpkeep)
        onFullscreenUpkeep();

    // C: the live values back into the processor; for a host saving off the message thread, the
    // notes without an open tool preview taken again whenever they changed (the preview's own
    // steps carry them on at once: RollToolDialogSwitch.h).
    copyViewStateToProcessor (false);
    if (auto* seq = roll.getSequence(); seq != nullptr && p.refreshPreviewFree)
    {
        const bool previewing = openToolPreviewName (roll).isNotEmpty() || roll.lfoGen.generator != nullptr
                                || roll.editDialogs.lfoDialog != nullptr;
        roll.editDialogs.previewFreeOpening = false;
        if (previewing ? ! p.previewFreeTakenAt (*seq, seq->getRevision()) : p.hasPreviewFree())
            p.refreshPreviewFree();
    }
    settleKeptUnderPreview (*this);
    p.setTransportRange (roll.loopWrapStart, roll.getPlaybackEndBeat());
    if (onUpdateLfoGeneratorPreview)
        onUpdateLfoGeneratorPreview();

    if (snappingWatch.changed (roll.timeSnapping, roll.pitchSnapping))
    {
        auto& settings = AppSettings::getInstance();
        settings.timeSnapping = roll.timeSnapping;
        settings.pitchSnapping = roll.pitchSnapping;
        settings.saveSettings();
    }

    const auto current = p.getTransportChannel().current();
    const auto loop = decideLoopRegion (roll.timeSelectionActive, loopDragActive && loopDragActive(), roll.timeSelectionStart,
                                        roll.timeSelectionEnd, current.loopStart, current.loopEnd);
    if (loop.send)
        p.setLoopRegion (loop.on, loop.start, loop.end);

    // D: the roll's record arms, then the controller lanes marked for output.
    if (const auto* panels = RollRecordingPanels::of (roll))
    {
        p.noteRecordingArmed.store (panels->recordNotes);
        p.recordPitch.store (panels->recordPitchBend);
    }
    p.recordPressure.store (roll.expr.recArmed[1]);
    p.recordSlide.store (roll.expr.recArmed[2]);
    p.recordPan.store (roll.expr.recArmed[3]);
    const auto outputs = laneOutputs ? laneOutputs() : LaneOutputSource {};
    // The lanes a recording writes into: those of the pattern it records into.
    const auto& lanes = recordTargetSequence();
    if (laneRoutingWatch.changed (lanes.getCCRevision(), outputs.identity, &lanes))
        p.setLaneRouting (buildLaneRouting (lanes.getCCLanes(), outputs.marksOutput));
}

} // namespace tq
