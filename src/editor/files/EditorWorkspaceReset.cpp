// New Workspace: back to an empty sketch without closing the window. No undo step: the
// confirmation says it cannot be undone.

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/files/UnkeptWork.h"
#include "pianoroll/core/RollCanvasOwner.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
constexpr double kEndlessRangeEnd = 999999.0;
} // namespace

void TonquillAudioProcessorEditor::resetWorkspace()
{
    auto& p = *processor;
    // An open tool preview is cancelled on the old notes, not written over the new sketch.
    cancelToolPreviews (roll);

    // Patterns: the default list, its first pattern playing the main sequence and edited.
    p.patternList.resetToDefault (16.0);
    p.patternList.bindMainSequence (p.mainSequence);
    if (const auto* pattern = p.patternList.findAdoptedPattern())
    {
        if (headerActions.selectPatternForEditing)
            headerActions.selectPatternForEditing (pattern->id);
        else
        {
            currentPatternId = pattern->id;
            p.boundPatternId.store (pattern->id);
        }
    }
    p.patternList.purgeRetiredPatterns();

    p.mainSequence.clear();
    // The old sketch's stored states would bring its notes back.
    p.mainSequence.setStatesFromList ({}, 0, 1);

    // The roll's view and loop.
    roll.timelineBeats = 64;
    roll.viewStartBeat = 0.0f;
    roll.zoomX = juce::jlimit (1.0f, 8.0f, roll.zoomX);
    roll.contentLengthFloor = 64;
    roll.loopEndBeat = -1.0;
    roll.loopMarkerGhosted = true;
    roll.loopEndManual = false;
    roll.loopWrapStart = 0.0;
    roll.loopCount = 0.0;
    roll.loopStartBar = 1.0;
    roll.timeSelectionActive = false;
    roll.timeSelectionStart = roll.timeSelectionEnd = 0.0;
    roll.repaint();

    // The processor's copies, the transport range (endless) and the loop region (off).
    p.loopEndBeat.exchange (-1.0);
    p.loopEndManual.exchange (false);
    p.loopMarkerGhosted.exchange (true);
    p.setTransportRange (0.0, kEndlessRangeEnd);
    const auto transport = p.getTransportChannel().current();
    p.setLoopRegion (false, transport.loopStart, transport.loopEnd);

    p.mainSequence.setCCLanes ({});
    // A scan set-up or an edit of the old notes left open would act on the new sketch.
    closeSketchModals (roll);
    roll.clearScanLayers();
    p.triggerCues.clear();
    p.republishTriggerData();

    for (int slot = 0; slot < 4; ++slot)
        p.fxChain.clearSlot (slot);
    p.refreshFxLatency();

    // No hosted synth: the built-in synth, its mapping strip, and the synth view (when shown)
    // showing it.
    const bool synthViewShown = ! roll.isVisible();
    selectBuiltInInstrument (0, true);
    if (synthViewShown)
    {
        if (onUpdateMixerPanelPlacement)
            onUpdateMixerPanelPlacement();
    }
    else
    {
        synthTabButton.setLabel (rollViewTabLabel());
    }

    // A new sketch with nothing unsaved. The voice panel keeps its route rows: the new sketch
    // carries them, as a save would.
    p.startNewSketchIdentity();
    // A new history too: an undo would bring back notes of the sketch discarded (after the
    // modals closed above, whose cancels may have stepped it).
    p.mainSequence.clearHistory();
    storeVoiceRouteLists();
    markWorkKept (*this);
    roll.repaint();
}

} // namespace tq
