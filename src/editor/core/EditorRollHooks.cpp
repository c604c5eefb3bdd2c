// The hooks the roll and the processor reach the editor through: MIDI settings, playback from a
// beat, previews, the status area, closing the hosted editor and the state-switch query.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "editor/timer/ArmedLaneOutputs.h"
#include "pianoroll/recording/RollRecordingPanels.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

void TonquillAudioProcessorEditor::installRollHooks()
{
    auto& p = *processor;
    roll.onShowMidiSettings = [this]
    {
        if (headerActions.showMidiSettings)
            headerActions.showMidiSettings (kMidiInTab);
    };
    roll.onTogglePlayback = [this] (double beat) { togglePlaybackFromBeat (beat); };
    // recording: the lanes armed in the roll feed the processor's lane routing; the modal's
    // status box lists the enabled inputs while it is open; arming repaints the roll
    laneOutputs = [this] { return armedLaneOutputs (roll.expr.ccLaneRecArmed); };
    tickHooks.recordingModalInputs = [this]
    {
        pollRecordingModalInputs();
        auto* panels = RollRecordingPanels::of (roll);
        if (panels == nullptr)
            return;
        if (roll.mpeRecordOpen)
            panels->enabledInputs = processor->getMidiInputDeviceNames();
        // the chip and the open record-arm panel appear or go within one tick of arming
        if (const bool armed = processor->recordingArmed.load(); armed != panels->lastRecordArmed)
        {
            panels->lastRecordArmed = armed;
            roll.repaint();
        }
    };
    p.highSampleCapture.store (AppSettings::getInstance().mpeHighSampleRecording);
    roll.onStartPreview = [&p] (const std::vector<NoteData>& notes, double start, double end)
    {
        return p.startPreview (notes, start, end, true, 0);
    };
    roll.onStopPreview = [&p] { p.stopPreview (0); };
    roll.isPreviewPlaying = [&p]
    {
        return p.previewActive.load() && p.ownTransportPlaying.load() && p.previewMode.load() == 0;
    };
    roll.onExpressionPanelBounds = [this] (juce::Rectangle<int> area) { setStatusArea (area); };
    roll.onCloseHostedEditor = [this]
    {
        if (hostedView != nullptr)
        {
            hostedView->destroyFloatWindow();
            hostedView->clearHostedEditor();
        }
    };
    p.setStateSwitchBlocker ([safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)]
    {
        auto* e = safe.getComponent();
        return e != nullptr && e->roll.getModalBlockerMessage().isNotEmpty();
    });
}

void TonquillAudioProcessorEditor::togglePlaybackFromBeat (double beat)
{
    auto& p = *processor;
    const bool running = p.ownTransportPlaying.load();
    if (! running && (p.recordingArmed.load() || synthViews.voiceRecordArmed))
        synthViews.recordStopBeat = roll.getPlaybackEndBeat();
    // Stops (clearing the preview and asking for the stop) or starts from the beat, the start
    // stored before the running flag.
    p.togglePlayback (beat);
    if (running)
        synthViews.recordStopBeat = 0.0;
}

} // namespace tq
