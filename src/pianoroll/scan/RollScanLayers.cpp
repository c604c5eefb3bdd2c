// Adding scan layers to the roll's list, the listeners that repaint the roll for every layer's
// analyser, the roll's pointer to the active analyser, and the scan texts' formats.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollDeferredCalls.h"

#include "app/AppSettings.h"
#include "pianoroll/modals/RollInlineEntry.h"
#include "pianoroll/scan/RollScanTakeLayer.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"
#include "model/xml/XmlValues.h"

#include <cstdio>

namespace tq
{

// Negative times read as zero. The seconds are padded to four characters, so 65.5 gives "1:05.5".
juce::String formatScanTime (double seconds)
{
    const double t = std::max (0.0, seconds);
    const int minutes = static_cast<int> (std::floor (t / 60.0));
    char text[32];
    std::snprintf (text, sizeof (text), "%d:%04.1f", minutes, t - minutes * 60.0);
    return text;
}

juce::String formatBarBeat (double beats, int numerator, int denominator)
{
    // Beats are quarter notes whatever the denominator, so a 6/8 bar holds 6 * 4 / 8 = 3 of them.
    // Beat 7.5 is then in the third bar and reads "3:2.5". The floor of 1 keeps the division below
    // valid for odd signatures.
    const double perBar = std::max (1.0, denominator > 0 ? numerator * 4.0 / denominator : 4.0);
    // Rounding down rather than toward zero keeps positions before the start in order: beat -1 in
    // 4/4 reads "0:4.0".
    const double bar = std::floor (beats / perBar);
    return juce::String (static_cast<int> (bar) + 1) + ":" + juce::String (beats - bar * perBar + 1.0, 1);
}

juce::String PianoRollEditor::formatBarBeat (double beats) const
{
    return tq::formatBarBeat (beats, timeSigNumerator, timeSigDenominator);
}

SpectralAnalyzer* PianoRollEditor::getActiveSpectralAnalyzer() const
{
    return dynamic_cast<SpectralAnalyzer*> (activeAnalyzer);
}

// Puts a new layer for the file into the list, makes it active and returns its analyser, which is
// not loading yet: the caller must call loadSource. Null means that the path is unusable or the
// list is full, and `full` tells the two apart.
SpectralAnalyzer* addScanLayerToList (ScanLayerList& list, const ScanLayerFile& f, bool* full,
                                      const std::function<void (int)>& replacing)
{
    if (full != nullptr)
        *full = false;
    if (f.path.isEmpty() || ! juce::File::isAbsolutePath (f.path) || ! juce::File (f.path).existsAsFile())
        return nullptr;
    const juce::File file (f.path);
    const bool wasEmpty = list.layers.empty();
    // Replacing needs an active layer that still exists; otherwise the request becomes a plain
    // add. A replacement frees its own place, so it is allowed even at the layer limit.
    const bool canReplace = f.replaceActive && list.findLayer (list.activeLayerId) != nullptr;
    if (static_cast<int> (list.layers.size()) >= ScanLayerList::kMaxLayers && ! canReplace)
    {
        // Only the program's own renders are ever deleted, whatever the caller asks.
        if (f.ownsFile && isOwnedScanRender (file, list.getTempFolder()))
            file.deleteFile();
        if (full != nullptr)
            *full = true;
        return nullptr;
    }
    if (canReplace)
    {
        // The callback runs while the old layer is still in the list, so the caller can let go of
        // what depends on it before the removal.
        if (replacing)
            replacing (list.activeLayerId);
        list.remove (list.activeLayerId);
    }

    auto analyzer = std::make_shared<SpectralAnalyzer>();
    ScanLayerList::Layer layer (list.nextId++, analyzer, f.path, f.ownsFile);
    layer.name = f.name.isNotEmpty() ? f.name : file.getFileName();
    layer.kind = f.kind;
    layer.paletteIndex = 0;
    // The id is copied out because the layer is moved into the list on the next line.
    const int id = layer.id;
    list.layers.push_back (std::move (layer));
    list.setActive (id);
    list.forgetAB();
    // The first layer of an empty list switches the panel to the look tab and saves that choice.
    // The flag was taken before the removal above, so replacing a sole layer leaves the tab alone.
    if (wasEmpty)
    {
        auto& settings = AppSettings::getInstance();
        settings.scanPanelTab = ScanTab::look;
        settings.saveSettings();
    }
    analyzer->setPalette (0);
    analyzer->channel = juce::jlimit (0, 2, f.channel);
    analyzer->fftDetail = f.fftDetail;
    // -1 marks audio without a tempo of its own.
    analyzer->audioBpm = f.audioBpm > 0.0 ? f.audioBpm : -1.0;
    analyzer->sectionStart = f.sectionStart;
    analyzer->sectionEnd = f.sectionEnd;
    // The local share of the analyser ends here; the layer's share keeps the returned pointer
    // valid while the layer is in the list.
    return analyzer.get();
}

// Adds the layer through addScanLayerToList, then ties it to this roll and starts loading.
// deleteFileOnFailure is passed on as the layer's ownsFile, so it also marks a file that was added
// successfully.
bool PianoRollEditor::addScanLayerFromFile (const juce::String& path, double projectTempo, double originBeat,
                                            const juce::String& name, int kind, bool replaceActive,
                                            bool deleteFileOnFailure, double audioBpm, int channel, int fftDetail,
                                            double sectionStart, double sectionEnd)
{
    if (scanLayers == nullptr)
        return false;
    bool full = false;
    auto* analyzer = addScanLayerToList (*scanLayers,
                                         { path, name, kind, replaceActive, deleteFileOnFailure, audioBpm, channel, fftDetail,
                                           sectionStart, sectionEnd },
                                         &full, [this] (int replaced) {
                                             // A preview extracted from the layer being replaced
                                             // is dropped with it; previews of other layers are
                                             // not touched by this callback.
                                             if (scanPreview.result != nullptr && scanPreview.layerId == replaced)
                                                 discardExtractionPreview();
                                         });
    if (full)
        showHeaderTip ("Scan layers are full", "Delete one of the 8 layers, then try again");
    if (analyzer == nullptr)
        return false;
    // The listeners and the active pointer are set before loadSource, so the roll already hears
    // the analyser when loading begins.
    attachScanListeners();
    syncActiveScanLayer();
    timerState.centreOnScanResult = true;
    analyzer->loadSource (path, projectTempo > 0.0 ? projectTempo : 120.0, originBeat);
    startTimer (33);
    repaint();
    return true;
}

// Closes the set-up modal and, with commit, adds the pending file as a layer using the modal's
// choices. Cancel and a file that has since vanished take the same early exit.
void PianoRollEditor::addSectionAsScanLayer (bool commit)
{
    scanConfirmOpen = false;
    juce::String bpmText;
    if (scanTempoEditor != nullptr)
    {
        // The text is read before the field is given up. release empties the member before the
        // field is hidden, so code run by the loss of focus finds no open field.
        bpmText = scanTempoEditor->getText();
        std::unique_ptr<juce::Component> closing (scanTempoEditor.release());
        closing->setVisible (false);
        removeAndDeleteChildLater (*this, closing);
    }
    const auto path = inlineEntry.pendingScanFile;
    if (! commit || scanLayers == nullptr || path.isEmpty() || ! juce::File::isAbsolutePath (path)
        || ! juce::File (path).existsAsFile())
    {
        repaint();
        return;
    }
    // Zero means no tempo was given. std::max with 0.0 first also turns a NaN into 0, because the
    // comparison fails.
    const double bpm = std::max (0.0, xmlvalues::parseDouble (bpmText.trim(), xmlvalues::NonFinite::kept));
    double tempo = processor != nullptr ? processor->tempoBpm.load() : 0.0;
    if (! (tempo > 0.0))
        tempo = 120.0;
    // The typed tempo becomes the project's in the standalone build alone, and the scan is then
    // laid out at that tempo as well.
    if (inlineEntry.scanMatchProjectTempo && bpm > 0.0 && processor != nullptr && ! isPluginBuild())
    {
        processor->tempoBpm.store (bpm);
        tempo = bpm;
    }
    const auto& w = scanWaveform;
    const double d = w.durationSeconds;
    // A selection counts as a section when it is longer than 0.05 s and leaves out more than 0.01
    // s at either end. Of a 10 s file, 0 to 10 is the whole file and passes -1 for both ends,
    // while 2 to 5 is a section and adds " [0:02.0-0:05.0]" to the name.
    const bool section = d > 0.0 && w.sectionEnd > w.sectionStart + 0.05
                         && (w.sectionStart > 0.01 || w.sectionEnd < d - 0.01);
    auto name = juce::File (path).getFileName();
    if (section)
        name << " [" << formatScanTime (w.sectionStart) << "-" << formatScanTime (w.sectionEnd) << "]";
    addScanLayerFromFile (path, tempo, 0.0, name, 0, ! inlineEntry.scanAddAsNewLayer, false, bpm,
                          inlineEntry.scanChannel, inlineEntry.scanDetail, section ? w.sectionStart : -1.0,
                          section ? w.sectionEnd : -1.0);
    repaint();
}

void PianoRollEditor::attachScanListeners()
{
    if (scanLayers == nullptr)
        return;
    // Analysers are shared and may outlast the roll; the SafePointer turns null once the roll is
    // deleted, where a plain `this` would dangle.
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    for (auto& layer : scanLayers->layers)
        if (auto* analyzer = dynamic_cast<SpectralAnalyzer*> (layer.analyzer.get()))
            analyzer->setListener ([safe] { postRollRepaint (safe); });
}

void PianoRollEditor::detachScanListeners()
{
    if (scanLayers == nullptr)
        return;
    for (auto& layer : scanLayers->layers)
        if (auto* analyzer = dynamic_cast<SpectralAnalyzer*> (layer.analyzer.get()))
            analyzer->setListener ({});
}

// Points activeAnalyzer at the list's active layer and resets what belonged to the layer left. It
// must run after each change to the active layer, or the raw pointer could refer to a removed one.
void PianoRollEditor::syncActiveScanLayer()
{
    int id = -1;
    activeAnalyzer = nullptr;
    if (scanLayers != nullptr)
    {
        id = scanLayers->activeLayerId;
        if (auto* layer = scanLayers->findLayer (id))
            activeAnalyzer = layer->analyzer.get();
    }
    auto& panel = scanPanelState;
    // The pointer above is refreshed even when the id is unchanged; the preview and status are
    // touched on a real change of layer.
    if (id == panel.syncedLayerId)
        return;
    // -1 means that no layer was synced before, so there is nothing to discard. A running or
    // finished extraction goes with its layer; otherwise just the status text is cleared.
    if (panel.syncedLayerId != -1 && (scanPreview.busy || scanPreview.result != nullptr))
        discardExtractionPreview();
    else if (panel.syncedLayerId != -1)
        scanPreview.status = {};  // it told of the layer left
    panel.syncedLayerId = id;
    panel.activeScanLoading = activeAnalyzer != nullptr && activeAnalyzer->isLoading();
}

void PianoRollEditor::installScanPanels()
{
    paintSlots.fill (PaintSlot::scanPanel, [this] (juce::Graphics& g) { drawScanPanel (g); });
    paintSlots.fill (PaintSlot::scanConfirmModal, [this] (juce::Graphics& g) { drawScanConfirmModal (g); });
    paintSlots.fill (PaintSlot::extractPreview, [this] (juce::Graphics& g) { drawExtractPreview (g); });
    panelDragSeam = &panelDrags;
    panelDrags.serve (RollPanelDrag::scanSetupSection, [this] (const RollPointer& p) { return dragScanConfirmModal (p); });
    panelDrags.serve (RollPanelDrag::scanPanelControls, [this] (const RollPointer& p) { return dragScanPanel (p); });
    keyCommands.hooks.toggleScanAB = [this] { return toggleScanAB(); };
}

// False tells the caller that there was nothing to toggle. After a toggle the active layer
// differs, so the analyser pointer has to be synced before the repaint.
bool PianoRollEditor::toggleScanAB()
{
    if (scanLayers == nullptr || ! scanLayers->toggleAB())
        return false;
    syncActiveScanLayer();
    repaint();
    return true;
}

// Adds a take straight to a list, without a roll: no listeners are attached and no roll is synced,
// which is left to whoever shows the list. The take's tempo, or 120 if it has none, serves as both
// audio and project tempo.
bool addTakeToScanLayers (ScanLayerList& list, const juce::File& take, double sketchTempo, double atBeat)
{
    const double tempo = sketchTempo > 0.0 ? sketchTempo : 120.0;
    auto* analyzer = addScanLayerToList (list, { take.getFullPathName(), take.getFileName(), 0, false, false, tempo, 0, 4 });
    if (analyzer == nullptr)
        return false;
    analyzer->loadSource (take.getFullPathName(), tempo, atBeat);
    return true;
}

// The same take added through the roll, which also attaches the listeners and starts its timer.
// The take is added beside the active layer and is not marked as owned.
bool addTakeAsScanLayer (PianoRollEditor& roll, const juce::File& take, double sketchTempo, double atBeat)
{
    const double tempo = sketchTempo > 0.0 ? sketchTempo : 120.0;
    return roll.addScanLayerFromFile (take.getFullPathName(), tempo, atBeat, take.getFileName(), 0, false, false, tempo, 0, 4,
                                      -1.0, -1.0);
}

} // namespace tq
