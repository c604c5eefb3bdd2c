// The editor's audio export: the options modal, the render start on its own thread, the
// result on the message thread, and the copy of a render to the place the user chose.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "ui/DialogCommon.h"
#include "editor/dialogs/HouseModal.h"
#include "editor/export/AudioExportJob.h"
#include "editor/export/AudioExportResultComp.h"
#include "editor/export/AudioExportState.h"
#include "editor/export/ClosedEditorRender.h"
#include "editor/export/ExportProgressComp.h"
#include "editor/export/ExportSettingsComp.h"
#include "editor/files/FailureText.h"
#include "files/AudioRenderFiles.h"
#include "model/playback/PlaybackNotes.h"
#include "platform/AppFolders.h"
#include "platform/SafeFileWrite.h"
#include "processor/recording/ScanLayers.h"
#include "pianoroll/modals/RollExportRange.h"
#include "pianoroll/modals/RollExportSynthLink.h"
#include "processor/core/ClosedEditorWork.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{

using EditorRef = juce::Component::SafePointer<TonquillAudioProcessorEditor>;

// Upper bound for the scan's layers, checked before a render for the scan starts. With 8 layers
// present a further one is refused, unless the render is to replace a layer.
constexpr std::size_t kMaxScanLayers = 8;
// Peaks are linear, so 1.0e-5 is -100 dBFS. Both the silence warning and the peak text on the
// result card measure against it.
constexpr float kSilentPeak = 1.0e-5f;
const char* const kExportTitle = "Export Audio";
const juce::String kSeparator = juce::String ("  ") + juce::String::charToString ((juce::juce_wchar) 0x00B7) + "  ";
const char* const kNoSynthText = "No synth loaded. Load a synth, built-in synth, or sampler first to render audio.";

// Reads the tempo atomically and falls back to 120 for zero, a negative value or NaN. The render
// length divides by this number, so it has to be positive.
double processorTempo (const TonquillAudioProcessor& p)
{
    const double bpm = p.tempoBpm.load();
    return bpm > 0.0 ? bpm : 120.0;
}

// One test for the modal's Audio tab, the export command and the render start, so that they agree
// on when there is something to render with.
bool hasInstrument (TonquillAudioProcessor& p)
{
    return p.synthHost.isPluginLoaded() || p.hasBuiltInInstrument();
}

// Listens to the roll's presses: one in the export modal's "Load a synth" line closes the modal
// and opens the Synth page.
struct SynthLinkClick : juce::MouseListener
{
    // Holds a plain reference to the editor. The listener lives in the editor's own
    // hoverHelpListeners, so it is not meant to outlive it.
    explicit SynthLinkClick (TonquillAudioProcessorEditor& e) : editor (e) {}

    void mouseDown (const juce::MouseEvent& e) override
    {
        auto& roll = editor.roll;
        // The area is given in the roll's coordinates, so a press counts when the roll itself is
        // the event's component. Other buttons and presses beside the line fall through without
        // effect.
        if (e.eventComponent != &roll || ! e.mods.isLeftButtonDown() || ! exportSynthLinkArea (roll).contains (e.position))
            return;
        roll.closeExportModal();
        editor.setActiveTab (TonquillAudioProcessorEditor::Tab::Synth);
    }

    TonquillAudioProcessorEditor& editor;
};

} // namespace

// Creates the export state and wires the header, sketch and roll hooks to it. Most other export
// methods dereference audioExport without a check, so this has to run before them.
void TonquillAudioProcessorEditor::installAudioExport()
{
    // A render the deleted editor of this processor left running (or ended, its card unseen).
    std::unique_ptr<ClosedEditorRender> kept;
    // The predicate picks the kept job by its dynamic type, which is what makes the static_cast
    // after release() valid. Ownership passes from the processor to kept.
    if (auto job = processor->takeClosedEditorJob ([] (const ClosedEditorWork& w) { return dynamic_cast<const ClosedEditorRender*> (&w) != nullptr; }))
        kept.reset (static_cast<ClosedEditorRender*> (job.release()));
    // The state is built on the figures of the kept render, if there is one, so the progress, peak
    // and counts shown here are those the running job goes on writing.
    audioExport = std::make_unique<AudioExportState> (kept != nullptr ? kept->getFigures() : nullptr);
    // Purpose 1 renders for the scan and any other number is a plain export; the settings overlay
    // passes 0. The second argument has no effect, as the parameter is unnamed.
    headerActions.startAudioExportRender = [this] (int purpose) { startAudioExportRender (purpose == 1, false); };
    headerActions.copyRenderedAudio = [this] (const juce::File& rendered, const juce::String& extension, const juce::File& chosen) {
        onSaveRenderedAudioChosen (rendered, extension, chosen);
    };
    sketchHooks.renderForScan = [this] { startAudioExportRender (true, false); };
    // a finished render for the scan becomes a layer that owns its file (deleted when refused)
    audioExport->addScanLayerFromRender = [this] (const juce::File& file, double bpm, double startBeat,
                                                  const juce::String& label, bool replace) {
        return roll.addScanLayerFromFile (file.getFullPathName(), bpm, startBeat, label, 1, replace, true, bpm, 0, 4, -1.0, -1.0);
    };
    sketchHooks.isRenderRunning = [this] { return audioExport->renderRunning; };
    roll.onExportAudio = [this] { exportAudioFile(); };
    // The Audio tab's "Load a synth" line opens the Synth page (after the roll's own press).
    hoverHelpListeners.push_back (std::make_unique<SynthLinkClick> (*this));
    roll.addMouseListener (hoverHelpListeners.back().get(), false);
    roll.exportModal.canRenderAudio = [this] { return hasInstrument (*processor); };
    // Comes last because a render that has already ended shows its outcome at once, and for a scan
    // render that calls the addScanLayerFromRender hook set above.
    if (kept != nullptr)
        takeBackRender (std::move (kept));
}

// Takes over a render that outlived its editor. An ended one hands over its result, which is shown
// straight away; a running one gives back its thread, landing and flags, and this editor carries
// on as if it had started the render itself.
void TonquillAudioProcessorEditor::takeBackRender (std::unique_ptr<ClosedEditorRender> kept)
{
    auto& x = *audioExport;
    if (! kept->isRunning())
    {
        const auto result = kept->takeResult();
        x.renderSource = kept->handBack().source;
        if (result.has_value())
            showAudioExportOutcome (*result);
        return;
    }
    // Everything needed is moved out before the keeper is destroyed. The thread in particular must
    // have an owner, since destroying a joinable std::thread terminates the program.
    auto from = kept->handBack();
    kept.reset();
    x.renderThread = std::move (from.thread);
    x.landing = std::move (from.landing);
    x.renderOutputWasEnabled = from.outputWasEnabled;
    x.renderSource = from.source;
    x.renderForScan = from.forScan;
    x.renderReplacesScanLayer = from.replaceScanLayer;
    x.renderRunning = true;
    // Replaces the receiver in the shared landing, so the result message, which looks up land when
    // it arrives, now reaches this editor. This runs on the message thread, as the result does, so
    // the two cannot overlap.
    x.landing->land = landRenderHere();
    if (hostedView != nullptr)
        hostedView->setFloatWindowEnabled (false);
    showRenderProgress (x.renderForScan);
}

// Builds the receiver for a finished render. It unpacks the result into finishAudioExport and
// holds the editor through a SafePointer, so a message that arrives after the editor's deletion
// calls nothing. Of the normalize outcome just "failed or not" is passed on.
std::function<void (const RenderJobResult&)> TonquillAudioProcessorEditor::landRenderHere()
{
    return [safe = EditorRef (this)] (const RenderJobResult& r) {
        if (safe != nullptr)
            safe->finishAudioExport (r.ok, r.outputFile, r.totalSeconds, r.description, r.outputWasEnabled, r.forScan,
                                     r.startBeat, r.bpm, r.label, r.normalize == NormalizeOutcome::failed);
    };
}

// Used by a fresh start and by a render taken back. The card reads the progress atomic directly,
// so nobody has to push updates to it.
void TonquillAudioProcessorEditor::showRenderProgress (bool forScan)
{
    auto& x = *audioExport;
    auto progressModal = std::make_unique<HouseModal> (forScan ? "Rendering for Scan" : "Exporting Audio",
                                                       std::make_unique<ExportProgressComp> (&x.renderProgress, forScan),
                                                       juce::String(), "Cancel");
    progressModal->dismissOnOutsideClick = false;
    // The answer's value is ignored: any result of this modal means cancel. The callback just
    // raises the flag; the outputs are restored and the slot is cleared when the job's result
    // lands.
    progressModal->onResult = [cancel = makeRenderCancel (*this)] (bool) { cancel(); };
    dialog::showInSlot (*this, exportProgressOverlay, std::move (progressModal));
}

// Ends the editor's part in a render. In a plug-in host a running render is handed to the
// processor; otherwise it is cancelled and waited for, so no render thread is left running behind
// the state it was started from.
void TonquillAudioProcessorEditor::shutdownAudioExport()
{
    if (audioExport == nullptr)
        return;
    auto& x = *audioExport;
    // A host that deletes the editor as its window closes: the render goes on without it.
    if (x.renderRunning && x.landing != nullptr && ! isStandalone())
    {
        // Thread and landing are moved, leaving this state with nothing to join. The processor's
        // outputEnabled and exportRendering stay as the render set them, because it is still
        // running; the old output setting travels along for whoever ends it.
        processor->keepClosedEditorJob (std::make_unique<ClosedEditorRender> (
            *processor, ClosedEditorRender::Handover { std::move (x.renderThread), x.figures, std::move (x.landing),
                                                       x.renderOutputWasEnabled, x.renderSource, x.renderForScan,
                                                       x.renderReplacesScanLayer }));
        x.renderRunning = false;
        return;
    }
    // The flag goes up before the join, so the job can see it and stop early while this thread
    // waits. With land emptied, a result message still in the queue finds no receiver and deletes
    // the rendered file.
    x.renderCancelled = true;
    if (x.landing != nullptr)
        x.landing->land = nullptr;
    if (x.renderThread.joinable())
        x.renderThread.join();
    if (x.renderRunning)
    {
        // finishAudioExport will not run for this render any more, so the processor's live output
        // is put back here, to what it was before the start.
        processor->outputEnabled.store (x.renderOutputWasEnabled);
        processor->block.exportRendering.store (false);
        x.renderRunning = false;
    }
}

// Opens the options modal, or explains why it can't. Nothing is rendered yet: confirming goes
// through onExportSettingsFinished, which clears the cancel flag and calls the
// startAudioExportRender hook.
void TonquillAudioProcessorEditor::exportAudioFile()
{
    if (audioExport->renderRunning)
    {
        roll.showHeaderTip ("A render is already running", "Wait for it to finish or cancel it");
        roll.repaint();
        return;
    }
    if (! hasInstrument (*processor))
    {
        showInfoBox (kExportTitle, kNoSynthText);
        return;
    }

    // The ranges the MIDI export offers, when it offers them.
    const bool loopAvailable = roll.isExportRangeAvailable (kExportLoop);
    const bool selectionAvailable = roll.isExportRangeAvailable (kExportSelection);
    const bool songAvailable = roll.isExportRangeAvailable (kExportSong);
    ExportSettingsComp::Queries queries;
    // The panel gets functions instead of values, so each call computes range, tempo and source
    // from the editor's current state.
    queries.renderRange = [this] (int range) { return getRenderRange (range); };
    queries.tempo = [p = processor] { return processorTempo (*p); };
    queries.renderSource = [this] (int range) {
        juce::String source;
        // Called for its second argument alone: the notes are dropped and the source text that
        // getRenderNotes fills in is returned.
        getRenderNotes (range, &source);
        return source;
    };
    auto panel = std::make_unique<ExportSettingsComp> (audioExport->options, std::move (queries), loopAvailable, selectionAvailable,
                                                       songAvailable);

    auto modal = std::make_unique<HouseModal> (kExportTitle, std::move (panel), "Render", "Cancel");
    modal->followsScale = true;
    modal->onResult = [safe = EditorRef (this)] (bool confirmed) {
        if (safe != nullptr)
            safe->onExportSettingsFinished (confirmed);
    };
    dialog::showInSlot (*this, exportSettingsOverlay, std::move (modal));
}

// Checks, then output file, then a snapshot of all settings and notes into a job, then the thread.
// Every early return comes before the processor's output is touched, so a refused start has
// nothing to undo.
void TonquillAudioProcessorEditor::startAudioExportRender (bool forScan, bool)
{
    auto& x = *audioExport;
    auto& p = *processor;
    if (x.renderRunning)
        return;
    // A replacing render is let through with all 8 layers present, since it is not meant to add a
    // ninth. Checking now spares the user a full render that the scan would have no room for.
    if (forScan && ! sketchFiles.scanReplaceActive && roll.scanLayers != nullptr && roll.scanLayers->layers.size() >= kMaxScanLayers)
    {
        roll.showHeaderTip ("Scan layers are full", "Delete one of the 8 layers, then render");
        roll.repaint();
        return;
    }
    if (synthLoading)
    {
        showInfoBox (kExportTitle, "Please wait for the synth to finish loading, then render again.");
        return;
    }
    if (! hasInstrument (p))
    {
        showInfoBox (kExportTitle, kNoSynthText);
        return;
    }

    // Renders go to a folder of the user's alone; without one nothing is rendered.
    juce::File outputFile;
    if (forScan)
        outputFile = makeScanRenderFile();
    else
    {
        // Old renders are pruned before the new file is named, so the clean-up can't meet the file
        // of this render.
        pruneOldExportRenders (getAudioExportFolder(), juce::Time::getCurrentTime());
        outputFile = makeExportRenderFile (x.options.flac);
    }
    // An empty File is the sign that no folder could be used. The text names the folder that
    // belongs to the kind of render asked for.
    if (outputFile == juce::File())
    {
        showFailureBox (forScan ? "Render for Scan" : kExportTitle,
                        juce::String ("There is no folder of this user's alone to render into: \"")
                            + (forScan ? platform::applicationFolderName : "Tonquill_AudioExport")
                            + "\" in the temporary folder belongs to someone else or is no folder, and the settings "
                              "folder cannot be written.");
        return;
    }

    // Live output goes quiet.
    p.stopPreview (-1);
    p.block.exportRendering.store (true);
    // exchange mutes and returns the former setting in one step. Restoring that value, not simply
    // true, keeps an output that was already off switched off after the render.
    x.renderOutputWasEnabled = p.outputEnabled.exchange (false);

    const auto& o = x.options;
    AudioRenderSettings s;
    s.blockSize = 512;
    // Settings are copied now, on the message thread, so a later change of tempo or bend range in
    // the editor does not alter the values in this job.
    s.bpm = processorTempo (p);
    s.midiOutputMode = p.midiOutputMode.load();
    s.mpePitchBendRange = static_cast<double> (p.mpePitchBendRange.load());
    s.monoBendRange = static_cast<double> (p.monoBendRange.load());
    s.mpeManagerBendRange = p.block.mpeManagerBendRange.load();
    s.mpeWheelEnabled = p.block.mpeWheelEnabled.load();
    // Before the host has given a rate or block size these can be zero; 44100 Hz and 512 samples
    // stand in, so the job gets positive numbers.
    const double deviceRate = p.getCurrentSampleRate() > 0.0 ? p.getCurrentSampleRate() : 44100.0;
    const int deviceBlock = p.getCurrentBlockSize() >= 1 ? p.getCurrentBlockSize() : 512;
    // The scan's whole track is the song of an arranged sketch, else the roll's notes.
    const int rangeKind = forScan ? (sketchFiles.scanRange == 1 ? kExportLoop : kExportSong) : o.range;
    // Beats, first to last. The same rangeKind is used for the notes below; mixing two kinds would
    // render one passage's notes over another's time span.
    const auto range = getRenderRange (rangeKind);
    s.startBeat = range.first;
    s.endBeat = range.second;
    if (forScan)
    {
        // Scan renders ignore the user's export options: 32 bits at the device's rate, effects
        // included, level left as it is and two seconds of tail.
        s.tailSeconds = 2.0;
        s.bitDepth = 32;
        s.flac = false;
        s.normalizePeak = false;
        s.includeEffects = true;
        s.sampleRate = deviceRate;
    }
    else
    {
        s.tailSeconds = o.tailSeconds;
        s.flac = o.flac;
        s.normalizePeak = o.normalizePeak;
        s.includeEffects = o.includeEffects;
        s.sampleRate = o.sampleRate;
        // FLAC is held to 24 bits: a choice of 32 becomes 24, while 16 stays 16. WAV keeps the
        // chosen depth.
        s.bitDepth = o.flac ? std::min (o.bitDepth, 24) : o.bitDepth;
    }

    // The notes of the MIDI export of the same range: the song's for "Song", else the roll's,
    // without those that start before the range (the MIDI export leaves them out too).
    NoteList arrangement = getRenderNotes (rangeKind, &x.renderSource);
    // The small tolerance keeps notes that rounding put just under the start. With a range from
    // beat 4, a note at 3.5 goes, while one at 3.9999999999 stays.
    arrangement.erase (std::remove_if (arrangement.begin(), arrangement.end(),
                                       [from = s.startBeat] (const NoteData& n) { return n.start < from - 1.0e-9; }),
                       arrangement.end());


    // A hosted synth wins over the built-in instruments: the sampler (kind 2) and the sound font
    // (kind 3) are chosen just when no plug-in is loaded. Any other kind leaves all three flags
    // false.
    const bool hosted = p.synthHost.isPluginLoaded();
    const int kind = static_cast<int> (p.getBuiltInKind());
    // Shared because the thread body is a std::function, which needs copyable captures, and so the
    // job lives as long as the body that runs it.
    auto job = std::make_shared<AudioExportJob>();
    job->processor = &p;
    job->useHostedSynth = hosted;
    job->useSampler = ! hosted && kind == 2;
    job->useSoundFont = ! hosted && kind == 3;
    job->outputFile = outputFile;
    job->notes = buildPlaybackNotesCopy (arrangement);
    job->settings = s;
    job->deviceSampleRate = deviceRate;
    job->deviceBlockSize = deviceBlock;
    job->outputWasEnabled = x.renderOutputWasEnabled;
    // Beats divided by beats per second, plus the tail. 16 beats at 120 BPM give 16 / 2 = 8
    // seconds, and a 2 second tail makes 10.
    job->totalSeconds = (s.endBeat - s.startBeat) / (s.bpm / 60.0) + s.tailSeconds;
    job->description = describeRender (s.bitDepth, s.sampleRate, s.flac, s.normalizePeak, s.includeEffects);
    job->forScan = forScan;
    job->label = makeRenderLabel (hosted ? p.synthHost.getPluginName() : juce::String(), kind, juce::Time::getCurrentTime());
    // The job writes its progress and counts through the pointers below, while the cards read the
    // same values. The figures also go into a handover, so a later editor can show the same
    // numbers.
    job->figures = x.figures;
    job->cancel = &x.renderCancelled;
    job->progress = &x.renderProgress;
    job->midiEventCount = &x.renderMidiEventCount;
    job->noteOnCount = &x.renderNoteOnCount;
    job->peak = &x.renderPeak;
    job->clippedSamples = &x.renderClippedSamples;
    job->blockProbe = x.renderBlockProbe;

    x.renderRunning = true;
    // Flags and counters are reset before the thread exists. Done later, a cancel left from the
    // previous render could stop this one, or the reset could wipe counts the job had already
    // written.
    x.renderCancelled = false;
    x.renderForScan = forScan;
    x.renderReplacesScanLayer = sketchFiles.scanReplaceActive;
    // Each render has its own landing, held by its message too. A late message from an earlier
    // render therefore looks at that render's landing and can't be taken for this one's result.
    x.landing = std::make_shared<RenderLanding>();
    x.landing->land = landRenderHere();
    x.renderProgress = 0.0f;
    x.renderMidiEventCount = 0;
    x.renderNoteOnCount = 0;
    x.renderPeak = 0.0f;
    x.renderClippedSamples = 0;
    // A std::thread that has ended stays joinable until joined, and assigning over a joinable one
    // terminates the program.
    if (x.renderThread.joinable())
        x.renderThread.join();

    if (hostedView != nullptr)
        hostedView->setFloatWindowEnabled (false);
    repaint();

    showRenderProgress (forScan);

    // The result lands with whoever holds the render then (this editor or the keeper a deleted
    // editor left); nobody: the file goes.
    std::function<void()> body = [job, landing = x.landing] {
        auto result = std::make_shared<RenderJobResult> (job->run());
        juce::MessageManager::callAsync ([landing, result] {
            const auto& r = *result;
            if (landing->land)
                landing->land (r);
            else
                r.outputFile.deleteFile();
        });
    };
    try
    {
        // The startThread hook is used when set, else a std::thread. Both the construction and the
        // hook may throw, which the handler below turns into a failure box.
        x.renderThread = x.startThread ? x.startThread (std::move (body)) : std::thread (std::move (body));
    }
    catch (...)
    {
        // No thread, no result message: undo the start and say so.
        p.outputEnabled.store (x.renderOutputWasEnabled);
        p.block.exportRendering.store (false);
        x.renderRunning = false;
        x.landing.reset();
        if (hostedView != nullptr)
            hostedView->setFloatWindowEnabled (true);
        dialog::dismissSlot (*this, exportProgressOverlay);
        repaint();
        showFailureBox (kExportTitle, "Tonquill could not start the render. Close other programs and try again.");
    }
}

// Runs on the message thread when a render lands here, whether it succeeded, failed or was
// cancelled. It first returns the processor and the editor to normal, then rebuilds a result from
// the arguments for showAudioExportOutcome.
void TonquillAudioProcessorEditor::finishAudioExport (bool ok, const juce::File& file, double totalSeconds,
                                                      const juce::String& description, bool outputWasEnabled, bool forScan,
                                                      double startBeat, double bpm, const juce::String& label,
                                                      bool normalizeFailed)
{
    auto& x = *audioExport;
    processor->outputEnabled.exchange (outputWasEnabled);
    processor->block.exportRendering.store (false);
    // Cleared before the outcome is shown, so the roll accepts a new render from then on.
    x.renderRunning = false;
    if (x.landing != nullptr)
        x.landing->land = nullptr;
    x.landing.reset();
    if (x.renderThread.joinable())
        x.renderThread.join();  // it ends as it posts the result
    if (hostedView != nullptr)
        hostedView->setFloatWindowEnabled (true);
    repaint();

    RenderJobResult r;
    r.ok = ok;
    r.outputFile = file;
    r.totalSeconds = totalSeconds;
    r.description = description;
    r.outputWasEnabled = outputWasEnabled;
    r.forScan = forScan;
    r.startBeat = startBeat;
    r.bpm = bpm;
    r.label = label;
    // The receiver passed just a yes or no, so every outcome but failed becomes notRequested. The
    // display code tests for failed alone.
    r.normalize = normalizeFailed ? NormalizeOutcome::failed : NormalizeOutcome::notRequested;
    showAudioExportOutcome (r);
}

// Shared by a render that lands here and one that ended while no editor was open. The order of the
// tests matters: cancelled first, then failed, then the scan, and last the result card of a plain
// export.
void TonquillAudioProcessorEditor::showAudioExportOutcome (const RenderJobResult& r)
{
    auto& x = *audioExport;
    const auto& file = r.outputFile;
    const bool forScan = r.forScan, normalizeFailed = r.normalize == NormalizeOutcome::failed;
    const auto& description = r.description;
    const auto& label = r.label;
    const float peak = x.renderPeak.load();
    // A silent render is reported but still counts as done, so the code goes on to the scan layer
    // or the result card.
    if (r.ok)
        if (const auto silent = silentRenderText (*x.figures); silent.isNotEmpty())
            showFailureBox ("Export is silent", silent);

    const bool cancelled = x.renderCancelled.load();
    dialog::dismissSlot (*this, exportProgressOverlay);

    // Tested before r.ok, so a cancelled render is reported as cancelled whatever the job
    // returned, and its file is removed.
    if (cancelled)
    {
        file.deleteFile();
        roll.showHeaderTip (forScan ? "Scan render cancelled" : "Export cancelled", "Nothing was written.");
        roll.repaint();
        return;
    }
    // A job that reports success without a file on disk is treated as a failure, since both the
    // scan and the card need the file.
    if (! r.ok || ! file.existsAsFile())
    {
        showFailureBox (forScan ? "Render for Scan" : kExportTitle, "Failed to render audio. Make sure a synth is loaded and try again.");
        return;
    }
    if (forScan)
    {
        // An unset hook counts as not added. When the layer is refused no tip is shown from here.
        const bool added = x.addScanLayerFromRender && x.addScanLayerFromRender (file, r.bpm, r.startBeat, label, x.renderReplacesScanLayer);
        if (added)
        {
            roll.showHeaderTip ("Render added to Scan", "Analyzing " + label + "...");
            roll.repaint();
        }
        return;
    }

    // Converts the linear peak to decibels with one decimal: 1.0 reads 0.0 dBFS and 0.5 reads -6.0
    // dBFS. The threshold also keeps log10 away from zero, which would give minus infinity.
    const juce::String peakText = peak > kSilentPeak ? juce::String (20.0 * std::log10 (peak), 1) + " dBFS" : juce::String ("SILENT");
    // A render that met the ceiling says so: its peak alone reads like a good level.
    const auto clipped = x.renderClippedSamples.load();
    const juce::String clipText = clipped > 0 ? "   CLIPPED" : "";
    juce::String warning;
    // There is room for one warning, and a failed normalize comes first. Clipping then still
    // shows, as the CLIPPED mark beside the peak.
    if (normalizeFailed)
        warning = "Normalizing failed - the file keeps the synth's own level.";
    else if (clipped > 0)
        warning = "Clipped: " + juce::String (clipped) + (clipped == 1 ? " sample" : " samples")
                  + " at full scale. Lower the level and render again.";
    // The size is shown in units of 1048576 bytes, so 5242880 bytes read 5.0 MB. After a failed
    // normalize the ", normalized" part is cut from the description, which was written before the
    // render ran.
    auto panel = std::make_unique<AudioExportResultComp> (
        file, juce::String (r.totalSeconds, 1) + "s", juce::String (static_cast<double> (file.getSize()) / 1048576.0, 1) + " MB",
        normalizeFailed ? description.replace (", normalized", "") : description,
        (x.renderSource.isNotEmpty() ? x.renderSource + kSeparator : juce::String()) + juce::String (x.renderMidiEventCount.load()) + " MIDI events   peak "
            + peakText + clipText,
        warning);
    // The format is taken from the file's own extension, not from the options, which the user may
    // have changed since the render.
    panel->onSaveAs = [safe = EditorRef (this), file] {
        if (safe != nullptr)
            safe->saveRenderedAudioAs (file, file.hasFileExtension ("flac"));
    };
    panel->onReveal = x.revealFile;
    panel->onDragOut = x.dragFileOut;
    panel->cardCursor = roll.toolArt.handCursor.get();

    auto modal = std::make_unique<HouseModal> ("Audio rendered", std::move (panel), juce::String(), "Close");
    modal->onResult = [safe = EditorRef (this)] (bool) {
        if (safe != nullptr)
            safe->closeExportResult();
    };
    // The card of an earlier render is taken down before the new one goes into the same slot.
    dialog::dismissSlot (*this, headerState.exportResultPanel);
    dialog::showInSlot (*this, headerState.exportResultPanel, std::move (modal));
}

// Copies the rendered file to the place picked in the save chooser. An empty File means the
// chooser was cancelled, and then not even the browse folder is remembered.
void TonquillAudioProcessorEditor::onSaveRenderedAudioChosen (const juce::File& rendered, const juce::String& extension,
                                                              const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    AppSettings::getInstance().setLastBrowseDirectory (chosen);

    // Upper and lower case are alike, so "take.WAV" is kept for wav. A missing or different
    // extension is set to the rendered one: "take" and "take.mp3" both become "take.wav". The
    // audio itself is not converted.
    const bool extensionFits = chosen.getFileExtension().equalsIgnoreCase ("." + extension);
    const auto target = extensionFits ? chosen : chosen.withFileExtension (extension);
    // The card that offered the file; it may be gone or replaced when the copy is done.
    const juce::Component::SafePointer<juce::Component> card (headerState.exportResultPanel.get());
    // Held back as a callback, since the question about replacing may be answered later.
    // Everything it needs is captured by value, and the editor is checked again when it runs.
    const auto copy = [safe = EditorRef (this), rendered, target, card] {
        if (safe == nullptr)
            return;
        // A link someone else planted in a shared folder is named, as a save of a sketch names it;
        // so are a pipe or a device and another user's file in a shared folder.
        if (const auto refusal = platform::writeRefusal (target); refusal.isNotEmpty())
        {
            safe->showFailureBox ("Save Audio As", "Tonquill could not save the audio to:\n" + target.getFullPathName() + withReason (refusal));
            return;
        }
        const bool ok = platform::writeViaTempFile (rendered, target);
        if (ok)
        {
            safe->roll.showHeaderTip ("Saved " + target.getFileName(), target.getParentDirectory().getFullPathName());
            // The file is taken: the card closes, from the message loop, as the answer may
            // come from inside the card's own press.
            juce::MessageManager::callAsync ([safe, card] {
                // Compares the slot with the remembered card, so a newer result that took its
                // place in the meantime stays open.
                if (safe != nullptr && card != nullptr && safe->headerState.exportResultPanel.get() == card.getComponent())
                    safe->closeExportResult();
            });
        }
        else
            safe->roll.showHeaderTip ("Could not save the audio", "Check the folder's permissions and free space");
        safe->roll.repaint();
    };
    // The question is asked about target, not chosen: after a change of extension they differ, and
    // target is the file that would be overwritten.
    confirmReplaceThen (target, copy);
}


// Returns an empty string for a render with audible output, otherwise the likely reason for the
// silence. It reads just the figures, so it also works for a render that ended without an editor.
juce::String silentRenderText (const RenderFigures& figures)
{
    if (figures.peak.load() >= kSilentPeak)
        return {};
    // The MPE setup alone counts as events; a render without a single note-on had nothing to play.
    const int events = figures.midiEventCount.load();
    // Both counts are needed to blame the synth. With 6 setup events and no note-on, the second
    // text is returned, about a range that holds no notes.
    if (events > 0 && figures.noteOnCount.load() > 0)
        return "Tonquill generated " + juce::String (events)
               + " MIDI events, but the synth returned silence for every one of them. Usually the synth "
                 "was still loading its patch, or its output is routed somewhere Tonquill cannot see. "
                 "Play the roll first to confirm you hear it, then export.";
    return "The render produced no MIDI at all, so the synth had nothing to play. The export "
           "range covers no notes - check the loop range if you exported a loop rather "
           "than everything.";
}

} // namespace tq
