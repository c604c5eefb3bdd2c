// The editor's voice input: the mic button, the voice switches, the tracker start and stop,
// the preview messages, the "Voice / Input Settings" window and what the voice panel asks of
// the editor.

#include "voice/calibration/VoiceProfileLibrary.h"
#include "voice/presets/VoicePresetFlow.h"
#include "pianoroll/scan/RollScanTakeLayer.h"
#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "app/FloatingWindowYield.h"
#include "hosting/FloatWindows.h"
#include "editor/voice/ClosedEditorPrint.h"
#include "editor/voice/ClosedEditorVoice.h"
#include "editor/voice/PluginVoiceTakes.h"
#include "editor/voice/VoiceSettingsWindow.h"
#include "processor/core/ClosedEditorWork.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "voice/panel/VoiceSettingsComponent.h"

namespace tq
{

void TonquillAudioProcessorEditor::installVoiceInput()
{
    auto& p = *processor;
    // The noise route drops at once when its note ends.
    p.getVoiceTracker().routeReleaseMs[kRouteNoise].store (1);
    addAndMakeVisible (micButton);
    micButton.onClick = [this] { setVoiceInputOn (! voice.voiceInputOn, true); };
    micButton.onRightClick = [this] { showVoiceSettingsDialog(); };

    voiceTake = std::make_unique<VoiceTake> (*this);
    auto& recorder = p.getInputRecorder();
    fillVoiceTakeHooks (voice.take, recorder, *voiceTake);
    // The voice session a deleted editor of this processor left running: this one goes on with
    // its voice input, its RECORD and its take.
    if (auto work = processor->takeClosedEditorWork(); auto* kept = dynamic_cast<ClosedEditorVoice*> (work.get()))
    {
        const auto tip = kept->handBack (voice, *voiceTake);
        if (std::exchange (voice.frameConsumerInstalled, false))
            installVoiceFrameConsumer ([&recorder] { return recorder.getSampleRate(); });
        work.reset();
        p.getVoiceBusReader().setClaimed (voice.voiceInputOn);
        synthViews.voiceRecordArmed = voice.panelState.recordOn;
        if (tip.first.isNotEmpty())
            roll.showHeaderTip (tip.first, tip.second);
    }
    p.dropFinishedClosedEditorJobs();
    loadVoiceRouteLists();
    // The processor's first editor loads "Default.tvp" silently; every editor restores the profile.
    bool defaultPresetSeen = ! firstEditor;
    loadDefaultVoicePresetOnce (*this, defaultPresetSeen);
    restoreVoiceProfile ({ voice.panelState.voiceProfile, recorder, p.getVoiceTracker() });
    installVoiceTimerSteps();
    syncMicButton();
}

void TonquillAudioProcessorEditor::shutdownVoiceInput()
{
    voiceSettingsWindow.reset();
    // A host that deletes the editor as its window closes: the voice input and a take go on
    // without it, for the next editor.
    if (! isStandalone() && voice.voiceInputOn && voiceTake != nullptr)
    {
        processor->keepClosedEditorWork (std::make_unique<ClosedEditorVoice> (
                                             *processor, *clock,
                                             ClosedEditorVoice::Handover { voice, *voiceTake, shownPatternId(), getLoopRange() }));
        voice.frameConsumerInstalled = false;  // the keeper's consumer took its place
    }
    else
    {
        processor->getVoiceBusReader().setClaimed (false);
    }
    // A take's consumer reaches this editor too.
    if (voiceTake != nullptr && voiceTake->isRecording())
        voice.frameConsumerInstalled = true;
    clearVoiceFrameConsumer();
    voice.filePlayer->setFilePlaying (false);
    // The recorder outlives this editor: its hook over the file player goes before the player,
    // once the audio side has let go of it.
    if (processor->getInputRecorder().isSourceFile())
        setRecorderFileSource (false);
    keepFilePrintGoing();
}

void TonquillAudioProcessorEditor::keepFilePrintGoing()
{
    auto print = std::exchange (voice.filePrint, nullptr);
    if (print == nullptr || isStandalone())
        return;
    processor->keepClosedEditorJob (std::make_unique<ClosedEditorPrint> (
        *processor, ClosedEditorPrint::Handover { std::exchange (voice.filePlayer, nullptr), std::move (print), voice, shownPatternId() }));
}

void TonquillAudioProcessorEditor::syncMicButton()
{
    micButton.active = voice.voiceTrackerActive;
    micButton.armed = voice.panelState.recordOn;
    micButton.repaint();
}

void TonquillAudioProcessorEditor::setVoiceInputOn (bool on, bool openPanel)
{
    auto& recorder = processor->getInputRecorder();
    // Only an instance whose voice input is on reads the voice bus; the others follow it.
    processor->getVoiceBusReader().setClaimed (on && ! isStandalone());
    if (on)
    {
        voice.voiceInputOn = voice.voiceTakesToNotes = true;
        syncMicButton();
        if (isStandalone())
        {
            if (! standaloneHasAudioInput())
            {
                roll.showHeaderTip ("No audio inputs available on this device", "Pick an input device in Audio/MIDI Settings");
                showAudioSettings();
            }
            else if (openPanel)
            {
                showVoiceSettingsDialog();
            }
        }
        else
        {
            if (openPanel)
                showVoiceSettingsDialog();
            setVoiceTrackerActive (true);
            voice.busLiveness.watching = true;
            const auto& bus = processor->getVoiceBusReader();
            if (! bus.isOpen() || bus.writerHeartbeat() == 0)
                roll.showHeaderTip ("Add Tonquill Audio Send to your mic's track",
                                    "Voice input reaches the plugin through Tonquill Audio Send - set both to the same Voice bus.");
        }
    }
    else
    {
        const bool takeRunning = voice.take.isRecordingTake ? voice.take.isRecordingTake() : recorder.isTakeRecording();
        if (takeRunning && voice.take.startTakeAnalysis)
            voice.take.startTakeAnalysis();
        setVoiceTrackerActive (false);
        voice.voiceInputOn = voice.voiceTakesToNotes = false;
        syncMicButton();
        voiceSettingsWindow.reset();
    }
    recordButton.repaint();
    micButton.repaint();
}

void TonquillAudioProcessorEditor::installVoiceFrameConsumer (std::function<double()> rate)
{
    auto& tracker = processor->getVoiceTracker();
    voice.frameConsumerInstalled = true;
    processor->getInputRecorder().setFrameConsumer ([this, &tracker, rate] (const PitchTracker::Frame& f)
    {
        tracker.framePos.store (static_cast<std::uint64_t> (std::max<std::int64_t> (0, f.samplePos + 1024)));
        tracker.processFrame (f);
        processExtraFrame (f, rate());
    });
}

void TonquillAudioProcessorEditor::startVoiceTrackerTake (double rate)
{
    beginPluginVoiceTracker (*processor, rate);
}

void TonquillAudioProcessorEditor::setVoiceTrackerActive (bool active)
{
    voice.voiceTrackerActive = active;
    syncMicButton();
    runVoiceTracker (voice.trackerWanted());
}

void TonquillAudioProcessorEditor::setVoiceFileTracking (bool on)
{
    if (voice.fileTracking == on)
        return;
    voice.fileTracking = on;
    if (! voice.voiceTrackerActive)
        runVoiceTracker (on);
}

void TonquillAudioProcessorEditor::runVoiceTracker (bool active)
{
    auto& p = *processor;
    auto& recorder = p.getInputRecorder();
    auto& tracker = p.getVoiceTracker();

    if (isStandalone())
    {
        if (recorder.isTakeRecording())
            return;
        recorder.detachFromDevice();
        // (the consumer goes first: the analysis thread may be in the tracker)
        clearVoiceFrameConsumer();
        tracker.releaseActiveNote (1024);
        auto* devices = getStandaloneDeviceManager();
        if (! active || devices == nullptr)
            return;
        auto* device = devices->getCurrentAudioDevice();
        voice.deviceRate = device != nullptr && device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate() : 44100.0;
        startVoiceTrackerTake (voice.deviceRate);
        installVoiceFrameConsumer ([rate = voice.deviceRate] { return rate; });
        if (! recorder.startWithDevice (*devices, true) && standaloneHasAudioInput())
            recorder.startWithDevice (*devices, true);
        return;
    }

    if (active)
    {
        const double rate = recorder.getSampleRate() > 0.0 ? recorder.getSampleRate() : p.getCurrentSampleRate();
        recorder.analysisHop.store (128);
        recorder.ensureAnalysisRunning (rate);
        clearVoiceFrameConsumer();
        startVoiceTrackerTake (rate);
        installVoiceFrameConsumer ([&recorder] { return recorder.getSampleRate(); });
    }
    else
    {
        clearVoiceFrameConsumer();
        tracker.releaseActiveNote (1024);
    }
}

void TonquillAudioProcessorEditor::clearVoiceFrameConsumer()
{
    // The consumer reads this editor's calibration: it goes before the editor does. It feeds the
    // tracker on the analysis thread, so it goes before the tracker is touched here; the
    // recorder waits for a frame in progress.
    if (voice.frameConsumerInstalled)
        processor->getInputRecorder().setFrameConsumer ({});
    voice.frameConsumerInstalled = false;
}

void TonquillAudioProcessorEditor::setVoiceRecordArmed (bool armed)
{
    // The panel's RECORD switch; the synth views read the same flag.
    voice.panelState.recordOn = synthViews.voiceRecordArmed = armed;
    if (armed && ! voice.voiceInputOn)
        setVoiceInputOn (true, false);
    syncMicButton();
    recordButton.repaint();
}

void TonquillAudioProcessorEditor::stopVoicePreviewNote()
{
    const int note = processor->getVoiceTracker().activeNote.exchange (-1);
    if (note < 0)
        return;
    processor->postUiEvent (juce::MidiMessage::noteOff (16, note, static_cast<juce::uint8> (0)));
    processor->postUiEvent (juce::MidiMessage::pitchWheel (16, 8192));
    processor->postUiEvent (juce::MidiMessage::channelPressureChange (16, 0));
}

// ---- the settings window --------------------------------------------------------------------------

void TonquillAudioProcessorEditor::showVoiceSettingsDialog()
{
    if (voiceSettingsWindow != nullptr)
    {
        // Raised through the window manager as well, whose focus rules may refuse a plain raise,
        // unless it stands below one of our dialogs just now.
        if (floatingWindowYield == nullptr || ! floatingWindowYield->isYielding())
            setFloatWindowKeepAbove (*voiceSettingsWindow, true);
        voiceSettingsWindow->toFront (true);
        return;
    }
    juce::Component::SafePointer<TonquillAudioProcessorEditor> self (this);
    auto window = std::make_unique<VoiceSettingsWindow> (*this, [self]
    {
        if (self != nullptr)
            self->voiceSettingsWindow.reset();
    });
    window->setContentOwned (new VoiceSettingsComponent (*this), true);
    window->setResizable (true, false);
    window->setResizeLimits (VoiceSettingsWindow::kMinWidth, VoiceSettingsWindow::kMinHeight, VoiceSettingsWindow::kMaxWidth,
                             VoiceSettingsWindow::kMaxHeight);
    // Set before the window is on the desktop, the framework asks the window manager for the
    // keep-above state as the window is mapped (a request sent to a window not yet mapped is lost).
    window->setAlwaysOnTop (true);
    window->addToDesktop();
    window->centreAroundComponent (this, window->getWidth(), window->getHeight());
    window->setVisible (true);
    voiceSettingsWindow = std::move (window);
}

VoiceSettingsComponent* TonquillAudioProcessorEditor::getVoicePanel() const
{
    return voiceSettingsWindow != nullptr ? dynamic_cast<VoiceSettingsComponent*> (voiceSettingsWindow->getContentComponent())
                                          : nullptr;
}

void TonquillAudioProcessorEditor::recreateVoicePanel()
{
    if (voiceSettingsWindow == nullptr)
        return;
    const auto bounds = voiceSettingsWindow->getBounds();
    // A rebuilt panel (a preset loaded or saved) stays on the tab it showed.
    const int tab = getVoicePanel() != nullptr ? getVoicePanel()->getCurrentTab() : 0;
    voiceSettingsWindow->setContentOwned (new VoiceSettingsComponent (*this), false);
    voiceSettingsWindow->setBounds (bounds);
    if (auto* panel = getVoicePanel())
        panel->setVoiceTab (tab);
}

// ---- what the voice panel asks ---------------------------------------------------------------------

InputRecorder& TonquillAudioProcessorEditor::getInputRecorder()
{
    return processor->getInputRecorder();
}

VoiceTracker& TonquillAudioProcessorEditor::getVoiceTracker()
{
    return processor->getVoiceTracker();
}

VoiceCalibration& TonquillAudioProcessorEditor::getVoiceCalibration()
{
    return voice.calibration;
}

VoicePanelState& TonquillAudioProcessorEditor::getVoicePanelState()
{
    return voice.panelState;
}

double TonquillAudioProcessorEditor::getHostSampleRate() const
{
    const double rate = processor->getCurrentSampleRate();
    return rate > 0.0 ? rate : 44100.0;
}

int TonquillAudioProcessorEditor::getHostBlockSize() const
{
    const int size = processor->getCurrentBlockSize();
    return size > 0 ? size : 512;
}

int TonquillAudioProcessorEditor::getVoiceBusIndex() const
{
    return processor->getVoiceBus();
}

VoiceInputFeed TonquillAudioProcessorEditor::getVoiceInputFeed() const
{
    auto& p = *processor;
    const auto& bus = p.getVoiceBusReader().getBus();
    VoiceInputFeed feed;
    feed.busWriterLive = bus.isOpen() && bus.getWriterCounter() > 0;
    feed.sidechainActive = p.getVoiceSource() == 1;
    feed.busReceiving = p.isVoiceBusLive();
    feed.busSampleRate = bus.getSenderSampleRate();
    feed.busSharedByTwoReaders = bus.getCollisionCount() > 0;
    feed.busVersionMismatch = bus.isForeign();
    feed.busRateMismatch = feed.busSampleRate > 0.0 && p.getCurrentSampleRate() > 0.0
                           && std::abs (feed.busSampleRate - p.getCurrentSampleRate()) > 1.0;
    return feed;
}

bool TonquillAudioProcessorEditor::isStandaloneProgram() const
{
    return isStandalone();
}

bool TonquillAudioProcessorEditor::isVoiceTrackerActive() const
{
    return voice.voiceTrackerActive;
}

void TonquillAudioProcessorEditor::showHeaderTip (const juce::String& title, const juce::String& text)
{
    // The voice window opens over the roll's middle, where the roll shows its tips: while it
    // shows, the voice panel shows them itself.
    if (auto* panel = getVoicePanel(); panel != nullptr && panel->isShowing())
        panel->showMessage (title, text);
    else
        roll.showHeaderTip (title, text);
}

juce::String TonquillAudioProcessorEditor::getBusRoutingHint (int busIndex) const
{
    return "Put Tonquill Audio Send on your mic's track and set it to Voice bus " + juce::String::charToString (voicebus::busLetter (busIndex))
           + ".";
}

void TonquillAudioProcessorEditor::postTimedUiEvent (const juce::MidiMessage& m)
{
    processor->postTimedUiEvent (m);
}

void TonquillAudioProcessorEditor::setVoiceTraceOn (bool on)
{
    roll.voiceTraceVisible = on;
    roll.repaint();
}

bool TonquillAudioProcessorEditor::isVoicePolishPassOn() const
{
    return AppSettings::getInstance().voicePolishPass;
}

void TonquillAudioProcessorEditor::setVoicePolishPassOn (bool on)
{
    AppSettings::getInstance().voicePolishPass = on;
}

// ---- what the take object asks ------------------------------------------------------------------

NoteSequence& TonquillAudioProcessorEditor::getTakeSequence()
{
    return sequenceOfPattern (voice.takePatternId);
}

void TonquillAudioProcessorEditor::holdTakeTarget()
{
    voice.takePatternId = shownPatternId();
}

double TonquillAudioProcessorEditor::getProcessorTempo() const
{
    return processor->tempoBpm.load();
}

VoiceTakeHost::BeatRange TonquillAudioProcessorEditor::getLoopRange() const
{
    return { roll.timeSelectionActive, roll.timeSelectionStart, roll.timeSelectionEnd };
}

bool TonquillAudioProcessorEditor::addScanLayerFromFile (const juce::File& file, double startBeat, double tempo,
                                                         const juce::String&)
{
    return addTakeAsScanLayer (roll, file, tempo, startBeat);
}

bool TonquillAudioProcessorEditor::canAddScanLayers() const
{
    return roll.scanLayers != nullptr;
}

double TonquillAudioProcessorEditor::getPitchBendRange() const
{
    return processor->getEffectiveBendRange();
}

void TonquillAudioProcessorEditor::clearRecordArm()
{
    processor->recordingArmed.store (false);
    recordButton.repaint();
}

int TonquillAudioProcessorEditor::getSelectedExpressionLaneKind() const
{
    return roll.expressionPanelOpen ? roll.expressionLaneTab : -1;
}

void TonquillAudioProcessorEditor::processExtraFrame (const PitchTracker::Frame& frame, double sampleRate)
{
    const int state = voice.calibration.state.load();
    if (state != 0 && state != 3)
        voice.calibration.processFrame (frame, sampleRate);
}

bool TonquillAudioProcessorEditor::isVoiceBusSenderAlive()
{
    auto& bus = processor->getVoiceBusReader().getBus();
    if (bus.isForeign())
        bus.checkForeign (VoiceBus::nowMs());
    return tq::isVoiceBusSenderAlive (voice.busLiveness, &bus, VoiceBus::nowMs());
}

} // namespace tq
