// The voice and input steps of the editor's timer (route texts, analysis mode, feedback check,
// plug-in voice takes, first-run MIDI inputs, tracker upkeep, the once-a-second trace, the
// Recording modal's inputs), the route lists kept with the sketch, and printing the panel's
// audio file at the playhead.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/midi/MidiSettingsState.h"
#include "editor/voice/PluginVoiceTakes.h"
#include "editor/voice/VoiceFilePrint.h"
#include "processor/core/DebugTrace.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "voice/engine/KitHits.h"
#include "voice/engine/VoiceFrameTrack.h"
#include "voice/files/RecorderHooks.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include <optional>
#include <utility>

namespace tq
{

// Fills the tickHooks with lambdas that capture this editor, so the hooks may run only while it
// exists.
void TonquillAudioProcessorEditor::installVoiceTimerSteps()
{
    tickHooks.voiceRouteTexts = [this]
    {
        // exchange reads and clears the flag in one step: a change raised while the lists are
        // being loaded stays set and is picked up on the next run.
        if (processor->getVoiceRoutes().routesChanged.exchange (false))
            loadVoiceRouteLists();
    };
    tickHooks.analysisMode = [this]
    {
        const auto& t = processor->getVoiceTracker();
        // Worked out afresh on each run, so the late shape goes off by itself once both flags are
        // down.
        processor->getInputRecorder().setLateShapeEnabled (t.triggersActive.load() || t.kitTeach.load());
    };
    tickHooks.feedbackCheck = [this] { runVoiceFeedbackAndTakes(); };
    tickHooks.firstRunMidiInputs = [this] { settleMidiInputs(); };
    tickHooks.voiceInputPoll = [this] { runVoiceTrackerUpkeep(); };
    tickHooks.onceASecondTrace = [this] { runOnceASecondTrace(); };
}

MidiPortSystem& TonquillAudioProcessorEditor::midiPorts()
{
    // Made on first use and kept, so later callers share the same ports; an object put there
    // beforehand is used as it is.
    if (midiSettings->ports == nullptr)
        midiSettings->ports = makeSystemMidiPorts();
    return *midiSettings->ports;
}

double TonquillAudioProcessorEditor::voicePlayPosition() const
{
    const auto& p = *processor;
    // The own transport's position counts only while it plays; stopped, it gives way to the host's
    // position.
    return p.ownTransportPlaying.load() ? p.ownTransportPosition.load() : p.getHostPosition();
}

// ---- item 12: feedback and the plug-in voice takes ---------------------------------------------------

void TonquillAudioProcessorEditor::runVoiceFeedbackAndTakes()
{
    if (stepFeedbackWatch (voice.feedback, processor->block.meters))
        roll.showHeaderTip (kFeedbackTipTitle, kFeedbackTipText);
    if (! isStandalone())
        runPluginVoiceTakes();
    auto& take = voice.take;
    // Each hook is tested before its call because calling an empty std::function throws, and
    // fillVoiceTakeHooks leaves isShuttingDown unset. The flush is not final (false): the take is
    // still closing.
    if (voice.voiceTakesToNotes && take.isShuttingDown && take.isShuttingDown() && take.flushTakeEvents)
        take.flushTakeEvents (false);
}

void TonquillAudioProcessorEditor::runPluginVoiceTakes()
{
    // Position and time are read once here, so the whole step works on one snapshot. The time is
    // at least 1 because 0 means "unset" in takeLastMoveMs and takeLastTickMs: a counter reading
    // of 0 goes in as 1.
    tq::runPluginVoiceTakes ({ *processor, voice, *this, voiceTake.get(), voicePlayPosition(),
                               std::max<juce::uint32> (1, clock->millisecondCounter()),
                               [this] (const juce::String& title, const juce::String& text) { roll.showHeaderTip (title, text); },
                               [this] (double rate)
                               {
                                   startVoiceTrackerTake (rate);
                                   installVoiceFrameConsumer ([this] { return processor->getInputRecorder().getSampleRate(); });
                               },
                               [this] { clearVoiceFrameConsumer(); } });
}


// ---- items 13, 15, 16 and 49 --------------------------------------------------------------------------

void TonquillAudioProcessorEditor::settleMidiInputs()
{
    if (voice.midiInputsSettled || ! isStandalone())
        return;
    auto& ports = midiPorts();
    // Leaves before the flag is set, so the step tries again on later ticks until there is a
    // device manager.
    if (! ports.hasDeviceManager())
        return;
    // From here on the work is done once for this voice state, whatever the outcome holds.
    voice.midiInputsSettled = true;
    auto& settings = AppSettings::getInstance();
    const auto outcome = settleFirstRunMidiInputs (ports, processor->getMidiInputDeviceNames(), settings.midiInputsChosen, processor);
    if (outcome.markChosen)
        settings.markMidiInputsChosen();
    // An empty list leaves the processor's input names as they were instead of clearing them.
    if (! outcome.enabled.isEmpty())
        processor->setMidiInputDeviceNames (outcome.enabled);
    if (outcome.tipTitle.isNotEmpty())
        roll.showHeaderTip (outcome.tipTitle, outcome.tipText);
}

void TonquillAudioProcessorEditor::runVoiceTrackerUpkeep()
{
    // The standalone program's audio takes follow voice input, RECORD and playback.
    if (isStandalone() && voiceTake != nullptr)
    {
        auto& p = *processor;
        const bool playing = p.ownTransportPlaying.load() || p.isHostPlaying();
        // Written on every step, so the pause ends on the first poll that returns false.
        p.getVoiceTracker().trackerPaused.store (voiceTake->pollStandalone (playing, voice.panelState.previewPlayback));
    }
    // In a plug-in the tracker is started again when it is wanted but its analysis thread has
    // stopped. A recorder that is closing a take holds this back; an unset isShuttingDown hook
    // counts as not closing.
    if (! isStandalone() && voice.trackerWanted())
    {
        auto& recorder = processor->getInputRecorder();
        const bool shuttingDown = voice.take.isShuttingDown && voice.take.isShuttingDown();
        if (! recorder.isAnalysisThreadRunning() && ! shuttingDown)
            runVoiceTracker (true);
    }
}

void TonquillAudioProcessorEditor::runOnceASecondTrace()
{
    const juce::uint32 now = clock->millisecondCounter();
    // tracePolled lets the first poll through at once. The unsigned difference stays right when
    // the counter wraps: last 4294967000 and now 500 give 796 ms, so it waits on.
    if (voice.tracePolled && now - voice.lastTracePollMs < 1000)
        return;
    voice.tracePolled = true;
    voice.lastTracePollMs = now;
    auto& trace = getDebugTrace();
    trace.pollMarkerFiles();
    const bool open = trace.enabled.load();
    // The port list is logged only on the change from closed to open, not once a second while the
    // trace stays open.
    if (open && ! voice.traceWasOpen)
    {
        auto& ports = midiPorts();
        if (ports.hasDeviceManager())
            for (const auto& line : midiPortTraceLines (ports, processor->getMidiOutputDeviceName()))
                trace.logIfOpen (line);
    }
    voice.traceWasOpen = open;
    trace.flush();
}

void TonquillAudioProcessorEditor::pollRecordingModalInputs()
{
    if (! roll.mpeRecordOpen)
        return;
    const juce::uint32 now = clock->millisecondCounter();
    // Keeps the port scan and the repaint to one run in more than 1000 ms; exactly 1000 still
    // waits.
    if (now - voice.lastPortPollMs <= 1000)
        return;
    voice.lastPortPollMs = now;
    if (auto& ports = midiPorts(); ports.hasDeviceManager())
        processor->setMidiInputDeviceNames (enabledManagerInputs (ports));
    roll.repaint();
}

// ---- route lists ----------------------------------------------------------------------------------

void TonquillAudioProcessorEditor::storeVoiceRouteLists()
{
    auto& routes = processor->getVoiceRoutes();
    // The tq:: is needed: the member joinVoiceRouteOrder() hides the free function of that name.
    routes.routeSlots = tq::joinVoiceRouteOrder (voice.panelState.routeSlots);
    routes.routeSpacing = joinVoiceRouteSpacing (voice.panelState.routeSpacingMs);
}

// Brings the sketch's route texts into the panel state. An empty order text keeps the order the
// panel has. pitchOutputRead is used up by the load that sees it, so later loads leave flatNotes
// alone; bendPolicy 1 sets it, other values clear it.
void TonquillAudioProcessorEditor::loadVoiceRouteLists()
{
    auto& routes = processor->getVoiceRoutes();
    if (routes.routeSlots.isNotEmpty())
        voice.panelState.routeSlots = parseVoiceRouteOrder (routes.routeSlots);
    readVoiceRouteSpacing (routes.routeSpacing, voice.panelState.routeSpacingMs);
    // Takes print plain notes as the pitch output the sketch kept says.
    if (std::exchange (routes.pitchOutputRead, false))
        voice.panelState.flatNotes = processor->getVoiceTracker().bendPolicy.load() == 1;
    // Comes after the state is filled, so the new panel is built from the loaded values.
    recreateVoicePanel();
    repaint();
}

void TonquillAudioProcessorEditor::setVoiceRouteOrder (const juce::String& text)
{
    voice.panelState.routeSlots = parseVoiceRouteOrder (text);
    // Writes back the joined form of the parsed order, so the sketch keeps what the panel state
    // holds and not the text as given.
    storeVoiceRouteLists();
}

juce::String TonquillAudioProcessorEditor::joinVoiceRouteOrder() const
{
    return tq::joinVoiceRouteOrder (voice.panelState.routeSlots);
}

int TonquillAudioProcessorEditor::getVoiceRouteCc (int route)
{
    return tq::getVoiceRouteCc (processor->getVoiceTracker(), route);
}

// Brings the print settings and the smoothing in line with a tempo. A closing plug-in take calls
// this with its own takeTempo just before its lanes are printed.
void TonquillAudioProcessorEditor::applyTempoToVoiceTiming (double bpm)
{
    const auto windows = computeVoiceTimingWindows (bpm, spacingsOf (voice.panelState), processor->getVoiceTracker());
    applyVoiceTimingWindows (windows, voice.print);
    voice.smoothingSeconds = windows.smoothingSeconds;
}

TrackPointMapper TonquillAudioProcessorEditor::makeVoiceRouteMapper (int controller)
{
    // The tempo is read once, here; a mapper made earlier does not learn of a later change.
    return tq::makeVoiceRouteMapper (processor->getVoiceTracker(), controller, processor->tempoBpm.load());
}

void TonquillAudioProcessorEditor::printVoiceToLanes (const std::vector<TrackPoint>& frames)
{
    // Without a target the points go to the take's sequence.
    printVoiceToLanes (getTakeSequence(), frames);
}

void TonquillAudioProcessorEditor::printVoiceToLanes (NoteSequence& target, const std::vector<TrackPoint>& frames)
{
    const int printed = tq::printVoiceToLanes (target, frames, processor->getVoiceTracker(),
                                               spacingsOf (voice.panelState), voice.print.voicePrintPointsPerBeat,
                                               processor->tempoBpm.load());
    if (printed > 0)
        roll.repaint();
}

// ---- printing the panel's audio file ------------------------------------------------------------------

void TonquillAudioProcessorEditor::printNotesFromVoiceFile()
{
    auto& recorder = processor->getInputRecorder();
    auto& file = *voice.filePlayer;
    if (! recorder.isSourceFile() || file.getFileLength() <= 0)
    {
        roll.showHeaderTip ("No audio file loaded", "Drop an audio file on the voice panel first");
        roll.repaint();
        return;
    }
    // filePrint doubles as the busy mark. A second PRINT passes null frames, which only shows the
    // busy tip and leaves the running print alone.
    if (voice.filePrint != nullptr || file.isDecodeBusy())
    {
        printFromFile (nullptr);
        return;
    }
    const auto name = juce::File (file.getFileName()).getFileName();
    roll.showHeaderTip ("Printing " + name, "Analyzing in the background - notes land at the playhead when done.");
    auto landing = std::make_shared<VoiceFilePrintLanding>();
    // A plain pointer into the voice state: whoever lets go of the print must null it before the
    // player goes.
    landing->player = &file;
    // A file has no input gain of its own: its analysis is levelled (what plays stays as it is).
    landing->chain = filePrintChainOf (recorder);
    // The analysis can outlast the editor; the safe pointer turns null then and the landing does
    // nothing.
    juce::Component::SafePointer<TonquillAudioProcessorEditor> self (this);
    landing->land = [self] (VoiceFileFrames frames, VoiceFileFrames kit)
    {
        if (self == nullptr)
            return;
        // Cleared before printing so that the next PRINT is accepted. This drops the editor's hold
        // on the landing while its function runs, which works because landPrint calls a copy.
        self->voice.filePrint.reset();
        self->printFromFile (std::move (frames), std::move (kit));
    };
    // Stored before the start, so a landing finds its own mark to clear however early it comes.
    voice.filePrint = landing;
    // Taught pads hear the file as it plays: through the live chain's gain, at the live hop and
    // decimation, with the late shape they were taught on.
    std::optional<VoiceFileKitPass> kitPass;
    // Without live triggers or with hits not chosen, kitPass stays empty and only the pitch
    // analysis runs.
    if (processor->getVoiceTracker().bank.triggersLive.load() && voice.panelState.recordChoices[CaptureTriggerHits])
    {
        auto& live = recorder.getAnalyser();
        // A live hop of 0 becomes 128, while 256 stays 256. In the same way a decimation of 0 is
        // raised to 1 below.
        kitPass = VoiceFileKitPass { live.getHop() > 0 ? live.getHop() : 128, chainSettingsOf (recorder) };
        kitPass->chain.lateShape = true;
        kitPass->chain.decimation = std::max (1, static_cast<int> (live.decimation.load()));
    }
    startVoiceFilePrint (landing, std::move (kitPass));
}

// Lands finished frames, or says the recorder is busy when frames is null. kitFrames may be null:
// no pads listened. Both are held by the parameters, so the references and raw pointers passed on
// stay valid for the whole call.
int TonquillAudioProcessorEditor::printFromFile (VoiceFileFrames frames, VoiceFileFrames kitFrames)
{
    if (frames == nullptr)
    {
        roll.showHeaderTip ("Recorder is busy", "A file is still loading - try again.");
        return 0;
    }
    // The notes land in the pattern the roll shows, as an import's do.
    const auto tip = landVoiceFilePrint (
        { *processor, *voice.filePlayer, voice.print, voice.smoothingSeconds, voice.panelState, shownSequence(), voicePlayPosition() },
        *frames, kitFrames.get(), [this] (const juce::File& path, double start, double tempo) {
            return addScanLayerFromFile (path, start, tempo, path.getFileName());
        });
    roll.showHeaderTip (tip.title, tip.text);
    roll.repaint();
    return tip.notes;
}

} // namespace tq
