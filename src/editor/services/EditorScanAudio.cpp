// The Scan Audio dialog (render the track, load or drop an audio file), the render range and
// its notes.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"

#include "ui/DialogCommon.h"
#include "editor/dialogs/HouseModal.h"
#include "editor/dialogs/ScanEntryComp.h"
#include "model/NoteSequence.h"
#include "model/playback/PatternList.h"
#include "pianoroll/modals/RollExportRange.h"
#include "pianoroll/modals/RollLoopRegion.h"
#include "platform/AppFolders.h"
#include "processor/recording/ScanLayers.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

namespace
{
// A playback end at or above this means the playback loops forever: there is no loop to render.
constexpr double kEndlessPlayback = 100000.0;
// Shortest length of a whole-roll or song range: an empty roll in 4/4 still gives 4 bars, 16
// beats.
constexpr int kMinBars = 4;

// The range a render of `kind` comes down to, as the MIDI export's ranges (kExportAll, Loop,
// Selection, Song): one that is not there is the whole of the roll's notes.
int availableRenderKind (PianoRollEditor& roll, int kind, double& selectionStart, double& selectionEnd)
{
    // The time span is written before availability is tested, so selectionStart and selectionEnd
    // mean something only when the result is kExportSelection.
    if (kind == kExportSelection && roll.getSelectedNotesTimeSpan (selectionStart, selectionEnd)
        && roll.isExportRangeAvailable (kExportSelection))
        return kExportSelection;
    if ((kind == kExportLoop || kind == kExportSong) && roll.isExportRangeAvailable (kind))
        return kind;
    return kExportAll;
}
} // namespace

// Returns a copy of the notes. For loop and selection it is still the roll's whole list: nothing
// is cut here, and the limits come from getRenderRange(). Without a sequence the list is empty.
NoteList TonquillAudioProcessorEditor::getRenderNotes (int kind, juce::String* source)
{
    double start = 0.0, end = 0.0;
    NoteList notes;
    juce::String name;
    if (availableRenderKind (roll, kind, start, end) == kExportSong)
    {
        processor->getArrangementNotes (notes);
        name = "Song";
    }
    else
    {
        if (auto* sequence = roll.getSequence())
            notes = sequence->getNotes();
        const auto& list = processor->patternList;
        const auto* shown = list.findPattern (currentPatternId);
        // A pattern name is given only when there are several patterns and the current one is
        // really what the roll shows; otherwise the name stays empty.
        if (list.patterns.size() > 1 && shown != nullptr && shown->sequence == roll.getSequence())
            name = juce::String (shown->name);
    }
    // Written even when the name is empty, so the caller's string never keeps an old value.
    if (source != nullptr)
        *source = name;
    return notes;
}

// Start and end in beats. Selection and loop return their own limits; everything else runs from 0
// to a whole number of bars that holds the last note.
std::pair<double, double> TonquillAudioProcessorEditor::getRenderRange (int kind)
{
    double start = 0.0, end = 0.0;
    const int available = availableRenderKind (roll, kind, start, end);
    if (available == kExportSelection)
        return { start, end };
    if (available == kExportLoop)
        return exportLoopRange (roll);

    double lastEnd = 0.0;
    // Takes the latest end over all notes, because a long early note can outlast the one that
    // starts last.
    for (const auto& n : getRenderNotes (available))
        lastEnd = std::max (lastEnd, n.start + n.len);

    const auto [numerator, denominator] = processor->getTimeSignature();
    // Bar length in quarter-note beats: 6/8 gives 6 * 4 / 8 = 3. A zero or negative part of the
    // signature falls back to 4.
    const double bar = denominator > 0 && numerator > 0 ? numerator * 4.0 / denominator : 4.0;
    // In 4/4 a last end of 17 gives ceil (4.25) = 5 bars, 20 beats. The small subtraction keeps
    // rounding noise from adding a bar: 16.0000000001 stays at 4 bars.
    const double bars = std::max ((double) kMinBars, std::ceil (lastEnd / bar - 1.0e-9));
    return { 0.0, bars * bar };
}

void TonquillAudioProcessorEditor::showScanAudioDialog()
{
    // Tested before anything else, so a running render leaves the tab and the dialog slot
    // untouched.
    if (sketchHooks.isRenderRunning && sketchHooks.isRenderRunning())
    {
        roll.showHeaderTip ("A render is already running", "Wait for it to finish or cancel it");
        roll.repaint();
        return;
    }
    if (activeTab != Tab::PianoRoll)
        setActiveTab (Tab::PianoRoll);

    // Without the render feature the button stays disabled.
    const bool canRender = sketchHooks.renderForScan != nullptr
                           && (processor->synthHost.isPluginLoaded() || processor->hasBuiltInInstrument());
    const bool loopAvailable = roll.getPlaybackEndBeat() < kEndlessPlayback;
    const bool hasLayers = roll.scanLayers != nullptr && ! roll.scanLayers->layers.empty();

    // The body receives the addresses of two editor members, so it must not outlive the editor.
    auto body = std::make_unique<ScanEntryComp> (canRender, loopAvailable, hasLayers, &sketchFiles.scanRange,
                                                 &sketchFiles.scanReplaceActive);
    const juce::Component::SafePointer<TonquillAudioProcessorEditor> safe (this);
    // Each action closes the dialog first.
    const auto closing = [safe] (std::function<void (TonquillAudioProcessorEditor&)> then) {
        return [safe, then = std::move (then)] {
            // The callback may run after the editor is gone; the SafePointer is then null and
            // nothing happens.
            if (safe == nullptr)
                return;
            dialog::dismissSlot (*safe, safe->houseModal);
            if (then)
                then (*safe);
        };
    };
    body->onRenderCurrentTrack = closing ([] (TonquillAudioProcessorEditor& e) {
        // The hook is tested again at the click, since calling an empty one would throw.
        if (e.sketchHooks.renderForScan)
            e.sketchHooks.renderForScan();
    });
    body->onLoadAudioFile = closing ([] (TonquillAudioProcessorEditor& e) {
        const auto music = platform::getUserFolder (platform::UserFolder::music);
        // The chooser starts in the music folder when it exists, else in the browse folder from
        // the settings.
        e.launchSketchChooser (e.openChooser, "SCAN AUDIO (Spectrogram)",
                               music.isDirectory() ? music : AppSettings::getInstance().getBrowseStartFolder(),
                               "*.wav;*.mp3;*.ogg;*.flac;*.aiff;*.aif", false,
                               [] (TonquillAudioProcessorEditor& editor, const juce::File& chosen) { editor.onScanAudioFileChosen (chosen); });
    });
    body->onFileDropped = [closing] (const juce::File& file) {
        // The file is known only at the drop, so the closing action is built here and run at once
        // by the trailing parentheses.
        closing ([file] (TonquillAudioProcessorEditor& e) { e.onScanAudioFileChosen (file); })();
    };

    auto modal = std::make_unique<HouseModal> ("Scan Audio", std::move (body), juce::String(), "Close");
    modal->followsScale = true;
    // An empty action: either result just closes the dialog, which is why closing() tests `then`
    // before calling it.
    modal->onResult = [close = closing ({})] (bool) { close(); };
    dialog::showInSlot (*this, houseModal, std::move (modal));
}

void TonquillAudioProcessorEditor::onScanAudioFileChosen (const juce::File& chosen)
{
    // A cancelled chooser gives an empty File, which fails this test, as does a file that has
    // vanished since it was chosen.
    if (chosen.existsAsFile())
        roll.openInlineNumberEditor (chosen.getFullPathName());
}

} // namespace tq
