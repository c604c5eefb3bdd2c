// The File menu: its items from the current state, the result handler, and the two
// confirmations it asks (New Workspace, clearing the scan layers).

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "app/ProductWebAddress.h"
#include "app/ToolRegistry.h"
#include "editor/core/EditorPageAndPattern.h"
#include "editor/core/EditorPaint.h"
#include "editor/dialogs/SketchOpenDialog.h"
#include "editor/files/UnkeptWork.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogCommon.h"
#include "platform/AppFolders.h"
#include "platform/DesktopOpen.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

juce::String supportPageAddress() { return productWebPage ("/go/app-support"); }

// Builds the list from the facts, the tool registry and the support address, without touching the
// editor. An item's third value switches it on or off; handleFileMenuResult gets the id of the
// chosen one.
RollMenuItems fileMenuItems (const FileMenuFacts& f)
{
    const auto separator = RollMenuItem::separator();
    const auto& keys = getToolRegistry();
    juce::String visualizer = "Visualizer" + keys.keySuffix (toggleOscilloscope);
    // With two visualizers open the item offers another one and ends in "2 open".
    if (f.openVisualizers > 0)
        visualizer = "New Visualizer" + keys.keySuffix (toggleOscilloscope) + "  -  " + juce::String (f.openVisualizers) + " open";
    juce::String news = "What's New";
    // The mark is written as UTF-8 bytes, which need fromUTF8 since the plain constructor expects
    // ASCII.
    if (f.unseenNews > 0)
        news += juce::String::fromUTF8 ("   \xe2\x97\x8f");
    // These two items need both video hooks and a video that is already known; importing needs
    // just the hooks.
    const bool videoItems = f.video && f.videoKnown;

    RollMenuItems items {
        { fileNewWorkspace, "New Workspace" },
        { fileOpenSketch, "Open Sketch (.tq)..." },
        { fileSaveSketch, "Save Sketch  (Ctrl+S)" },
        { fileSaveSketchAs, "Save Sketch As..." },
        { fileOpenTemplate, "Open Template...", f.templates },
        { fileSaveTemplate, "Save as Template...", f.templates },
        { fileExport, "Export..." },
        separator,
        { fileUndo, "Undo        Ctrl+Z", f.canUndo },
        { fileRedo, "Redo        Ctrl+Y", f.canRedo },
        separator,
        { fileImportMidi, "Import MIDI / MPE..." },
        { fileMergeMidi, "Merge MIDI / MPE..." },
        { fileScanAudio, "Scan Audio (Spectrogram)..." },
        { fileClearScans, "Clear All Scans", f.hasScanLayers },
        { fileImportImage, "Import Image..." },
        { fileClearImage, "Clear Image", f.overlayImageShown },
        { fileImportVideo, "Import Video...", f.video },
        { fileVideoWindow, "Video Window", videoItems },
        { fileCloseVideo, "Close Video", videoItems },
        separator,
        { fileVisualizer, visualizer, f.visualizer },
        { fileEquation, "Equation to MIDI..." + keys.keySuffix (actionEquation), f.equation },
        { fileHeaderWaveform, "Header Waveform", true, f.headerScopeShown },
        separator,
        { fileHelp, "Help...", f.help },
        { fileWhatsNew, news, f.whatsNew },
        { fileReportProblem, "Report a Problem...", supportPageAddress().isNotEmpty() },
        { fileWindowReport, "Copy Window Report", f.windowReport },
    };
    return items;
}

// Takes a snapshot of the state when the menu opens. A hook that is not set is not called: its
// fact becomes false or 0, which turns its item off or leaves out the count.
FileMenuFacts TonquillAudioProcessorEditor::collectFileMenuFacts() const
{
    const auto& h = headerActions;
    FileMenuFacts f;
    f.canUndo = shownSequence().canUndo();
    f.canRedo = shownSequence().canRedo();
    // A missing layer store and an empty one both count as no layers.
    f.hasScanLayers = roll.scanLayers != nullptr && ! roll.scanLayers->layers.empty();
    f.overlayImageShown = roll.overlayVisible;
    f.videoKnown = h.hasVideo && h.hasVideo();
    f.openVisualizers = h.openVisualizerCount ? h.openVisualizerCount() : 0;
    f.headerScopeShown = AppSettings::getInstance().headerScopeShown;
    f.unseenNews = tickHooks.countUnseenNews ? tickHooks.countUnseenNews() : 0;
    // One flag serves two items, so both hooks must be set before either item is offered.
    f.templates = h.chooseTemplateToOpen && h.chooseTemplateToSave;
    f.video = h.importVideo && h.closeVideo;
    f.visualizer = h.openVisualizer != nullptr;
    f.equation = h.showEquationDialog != nullptr;
    f.help = h.openHelpOverlay != nullptr;
    f.whatsNew = tickHooks.showWhatsNew != nullptr;
    f.windowReport = h.buildWindowReport != nullptr;
    return f;
}

// Tries in order: no address shows a hint, a set hook receives the page, and otherwise the
// platform opens it.
void openProductWebPage (TonquillAudioProcessorEditor& editor, const juce::String& page)
{
    if (page.isEmpty())
        editor.roll.showHint (kNoProductWebAddressHint, kNoProductWebAddressHintMs);
    else if (editor.headerActions.openWebPage)
        editor.headerActions.openWebPage (juce::URL (page));
    else
        platform::openWebAddress (page);
}

void TonquillAudioProcessorEditor::showFileMenu()
{
    if (supportPageAddress().isEmpty())
        roll.showHint (kNoProductWebAddressHint, kNoProductWebAddressHintMs);  // why "Report a Problem..." is off
    // The handler receives the editor as an argument and captures nothing, so it holds no pointer
    // that could outlive the editor.
    showEditorMenu (fileMenuItems (collectFileMenuFacts()), fileButton,
                    [] (TonquillAudioProcessorEditor& e, int id) { e.handleFileMenuResult (id); });
}

namespace
{
using EditorAnswer = std::function<void (TonquillAudioProcessorEditor&, bool)>;

// The editor's one confirmation: replaces any shown one; `onAnswer` runs while the editor exists.
// With `onSaveFirst`, the card says that no file holds the sketch's changes and offers to save
// them first; that answer runs `onSaveFirst` instead.
void askToConfirm (TonquillAudioProcessorEditor& editor, const juce::String& title, const juce::String& message,
                   const juce::String& confirmLabel, EditorAnswer onAnswer,
                   std::function<void (TonquillAudioProcessorEditor&)> onSaveFirst = {})
{
    using Safe = juce::Component::SafePointer<TonquillAudioProcessorEditor>;
    auto dialog = std::make_unique<ConfirmDialog> (title, message, confirmLabel, true, "Cancel");
    // The answer can come after the editor is gone, so the callback holds a SafePointer and does
    // nothing once that is null. It also owns onAnswer, which therefore lives as long as the
    // dialog.
    dialog->onResult = [safe = Safe (&editor), onAnswer = std::move (onAnswer)] (bool confirmed)
    {
        if (safe == nullptr)
            return;
        // The dialog answers from its own handler: it is removed now and deleted later.
        dialog::dismissSlot (*safe, safe->confirmDialog);
        // Runs after the slot is emptied, so an answer may open the next confirmation in the same
        // slot without having it dismissed here.
        onAnswer (*safe, confirmed);
    };
    // Without a save action the card keeps just its two answers. All of this has to be set before
    // the dialog is moved into the slot below.
    if (onSaveFirst)
    {
        dialog->notice = SketchOpenDialog::unkeptLineText;
        dialog->alternativeLabel = SketchOpenDialog::saveFirstText;
        dialog->onAlternative = [safe = Safe (&editor), onSaveFirst = std::move (onSaveFirst)]
        {
            if (safe == nullptr)
                return;
            dialog::dismissSlot (*safe, safe->confirmDialog);
            onSaveFirst (*safe);
        };
    }
    dialog::showInSlot (editor, editor.confirmDialog, std::move (dialog));
}
} // namespace

// Runs the action for a chosen item. Hooks are tested again here, though the menu already turns
// off most items that lack theirs, so an id that arrives by another way does no harm when its hook
// is missing.
void TonquillAudioProcessorEditor::handleFileMenuResult (int id)
{
    auto& h = headerActions;
    const auto rollToFront = [this] { ensureRollView(); };
    switch (id)
    {
        case fileNewWorkspace:
        {
            // Remembers that the hosted window was hidden for this question, so that the answer
            // can bring it back.
            headerState.floatWindowHiddenForConfirm = sketchHooks.hideHostedWindow != nullptr;
            if (sketchHooks.hideHostedWindow)
                sketchHooks.hideHostedWindow();
            const auto showHostedAgain = [] (TonquillAudioProcessorEditor& e)
            {
                // The exchange clears the flag as it reads it, so the window is shown once and not
                // at all if it was not hidden.
                if (std::exchange (e.headerState.floatWindowHiddenForConfirm, false) && e.sketchHooks.showHostedWindow)
                    e.sketchHooks.showHostedWindow();
            };
            // Over changes that no file holds: Save first writes them, then the workspace is new.
            std::function<void (TonquillAudioProcessorEditor&)> saveFirst;
            // Stays empty when no work is unkept, and askToConfirm then leaves out the offer to
            // save.
            if (hasUnkeptWork (*this))
                saveFirst = [showHostedAgain] (TonquillAudioProcessorEditor& e)
                {
                    showHostedAgain (e);
                    // The reset is handed to saveSketch as a callback and not called on the next
                    // line, where it could clear the notes before the save has dealt with them.
                    e.saveSketch ([] (TonquillAudioProcessorEditor& saved) { saved.resetWorkspace(); });
                };
            askToConfirm (*this, "New Workspace?",
                          "Clears all notes, curves, expression lanes and trigger cues, and unloads the hosted synth. "
                          "Cannot be undone.",
                          "New Workspace", [showHostedAgain] (TonquillAudioProcessorEditor& e, bool confirmed)
                          {
                              // Runs for both answers, so that cancelling also brings the hosted
                              // window back.
                              showHostedAgain (e);
                              if (confirmed)
                                  e.resetWorkspace();
                          },
                          std::move (saveFirst));
            break;
        }
        case fileOpenSketch: openSketch(); break;
        case fileSaveSketch: saveSketch(); break;
        case fileSaveSketchAs: saveSketchAs(); break;
        case fileOpenTemplate: if (h.chooseTemplateToOpen) h.chooseTemplateToOpen(); break;
        case fileSaveTemplate: if (h.chooseTemplateToSave) h.chooseTemplateToSave(); break;
        case fileExport:
            // The export modal belongs to the roll, so the roll's view comes to the front first.
            rollToFront();
            roll.openExportModal();
            break;
        case fileUndo:
        case fileRedo:
            // Both ids share this call; the comparison tells it which way to go.
            undoOrRedoFromHeader (id == fileRedo);
            break;
        case fileImportMidi: chooseMidiFileToImport(); break;
        case fileMergeMidi: chooseMidiFileToMerge(); break;
        case fileScanAudio: showScanAudioDialog(); break;
        case fileClearScans:
            askToConfirm (*this, "Clear all scan layers?",
                          "Every spectrogram layer in this session will be removed. Your notes and synth are not affected.",
                          "Clear All", [] (TonquillAudioProcessorEditor& e, bool confirmed)
                          {
                              if (confirmed)
                                  e.roll.clearScanLayers();
                          });
            break;
        case fileImportImage:
        {
            // Starts on the desktop if that folder exists, otherwise in the folder the settings
            // name for browsing.
            const auto desktop = platform::getUserFolder (platform::UserFolder::desktop);
            launchSketchChooser (openChooser, "Import Image for Overlay",
                                 desktop.isDirectory() ? desktop : AppSettings::getInstance().getBrowseStartFolder(),
                                 "*.png;*.jpg;*.jpeg;*.bmp;*.gif", false,
                                 [] (TonquillAudioProcessorEditor& e, const juce::File& chosen) { e.onOverlayImageChosen (chosen); });
            break;
        }
        case fileClearImage:
            // Clearing the flag also turns "Clear Image" off the next time the menu is built, as
            // collectFileMenuFacts reads it.
            roll.overlayVisible = false;
            roll.overlayPicture.image = {};
            roll.fileDrop.overlayFrames.clear();
            // Reset together with the frames, so the index does not point past the emptied list.
            roll.fileDrop.overlayFrameIndex = 0;
            roll.repaint();
            break;
        // One hook serves this item and the next; its argument tells it which of them was chosen.
        case fileImportVideo: if (h.importVideo) h.importVideo (true); break;
        case fileVideoWindow: if (h.importVideo) h.importVideo (false); break;
        case fileCloseVideo: if (h.closeVideo) h.closeVideo (true); break;
        case fileVisualizer:
            if (h.openVisualizer)
                h.openVisualizer();
            roll.repaint();
            break;
        case fileEquation:
            rollToFront();
            if (h.showEquationDialog)
                h.showEquationDialog();
            break;
        case fileHeaderWaveform:
        {
            auto& s = AppSettings::getInstance();
            s.headerScopeShown = ! s.headerScopeShown;
            // Saved at once, so the choice does not depend on a later save of the settings;
            // resized then lays the editor out again with the new value.
            s.saveSettings();
            resized();
            break;
        }
        case fileHelp:
            rollToFront();
            if (h.openHelpOverlay)
                h.openHelpOverlay();
            break;
        case fileWhatsNew: if (tickHooks.showWhatsNew) tickHooks.showWhatsNew (true); break;
        case fileReportProblem: openProductWebPage (*this, supportPageAddress()); break;
        case fileWindowReport:
            if (h.buildWindowReport)
            {
                // The report is built once and goes to the clipboard hook if there is one, else to
                // the system clipboard. The hint sits inside the same test, so it does not claim a
                // copy when no report was built.
                const auto report = h.buildWindowReport();
                if (h.copyToClipboard)
                    h.copyToClipboard (report);
                else
                    juce::SystemClipboard::copyTextToClipboard (report);
                if (onWriteWindowReport)
                    onWriteWindowReport();
                roll.showHint ("Window report copied - paste it to us (Discord or email)", 5000);
            }
            break;
        default: break;
    }
    // Reached for each id, also one the switch does not know, since the cases leave by break and
    // not by return.
    fileButton.repaint();
}

} // namespace tq
