// Open, Merge and Import: the open dialog's answer handed to the processor's section import,
// and the notes of MIDI and ".mpe" files merged into or replacing the main sequence.

#include "app/FileChoosers.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "app/AppSettings.h"
#include "ui/DialogCommon.h"
#include "editor/dialogs/SketchOpenDialog.h"
#include "editor/files/EditorSession.h"
#include "editor/files/UnkeptWork.h"
#include "files/MidiImport.h"
#include "files/MpeSketch.h"
#include "model/xml/NoteXml.h"
#include "model/SketchContainer.h"
#include "pianoroll/core/RollTimelineFit.h"
#include "platform/OutsideFile.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/state/SketchSectionImport.h"

namespace tq
{

namespace
{
// A sketch larger than this is not read into memory.
constexpr std::int64_t kMaxSketchBytes = std::int64_t (1) << 30;

using EditorPointer = juce::Component::SafePointer<TonquillAudioProcessorEditor>;
constexpr const char* kNotePatterns = "*.mid;*.midi;*.mpe";

// Why a file gave no notes: it could not be read, it is no MIDI file (a picture renamed, no
// bytes at all), or it holds none.
juce::String whyNoNotes (const juce::File& chosen, const platform::FileRead& read)
{
    if (! read.ok())
        return platform::couldNotRead (chosen, read.reason());
    if (! chosen.hasFileExtension ("mpe") && ! readMidiFileInSeconds (chosen).has_value())
        return platform::couldNotRead (chosen, "not a MIDI file");
    return "No notes found in: " + chosen.getFileName();
}

// Merge (replace false) or Import (replace true) of a MIDI or ".mpe" file's notes.
void bringInNotes (TonquillAudioProcessorEditor& editor, const juce::File& chosen, bool replace)
{
    if (! chosen.existsAsFile())
        return;
    AppSettings::getInstance().setLastBrowseDirectory (chosen);

    platform::FileRead read;
    const auto notes = importMpeSketch (chosen, &read);
    if (notes.empty())
    {
        editor.showInfoBox (replace ? "Import" : "Merge", whyNoNotes (chosen, read));
        return;
    }
    // Into the pattern the roll shows, one undo step there; the sketch keeps its name and file.
    // An open tool preview is cancelled first: it would stay in the notes or land on the new ones.
    cancelToolPreviews (editor.roll);
    installImportedNotes (editor.shownSequence(), notes, replace ? NoteInstall::replace : NoteInstall::add);
    if (replace)
        fitTimelineToReplacedNotes (editor.roll);
    if (replace && editor.isStandalone())
        if (const auto tempo = readMidiFileTempo (chosen))
            editor.processor->tempoBpm.store (juce::jlimit (20.0, 999.0, *tempo));
    editor.repaint();
    editor.roll.repaint();
}
} // namespace

void TonquillAudioProcessorEditor::launchSketchChooser (std::unique_ptr<tq::ScaledFileChooser>& slot, const juce::String& title,
                                                        const juce::File& start, const juce::String& patterns, bool saving,
                                                        std::function<void (TonquillAudioProcessorEditor&, const juce::File&)> handler,
                                                        bool chooserAsks)
{
    auto done = [safe = EditorPointer (this), handler = std::move (handler)] (const juce::File& chosen) {
        if (safe != nullptr)
            handler (*safe.getComponent(), chosen);
    };
    sketchHooks.chooserAsksBeforeReplacing = saving && chooserAsks;
    if (sketchHooks.launchChooser)
    {
        sketchHooks.launchChooser (title, start, patterns, saving, std::move (done));
        return;
    }
    slot = std::make_unique<tq::ScaledFileChooser> (title, start, patterns, true);
    const int asks = chooserAsks ? juce::FileBrowserComponent::warnAboutOverwriting : 0;
    const int flags = juce::FileBrowserComponent::canSelectFiles
                      | (saving ? juce::FileBrowserComponent::saveMode | asks : juce::FileBrowserComponent::openMode);
    slot->launchAsync (flags, [done = std::move (done)] (const juce::FileChooser& fc) { done (fc.getResult()); });
}

void TonquillAudioProcessorEditor::openSketch()
{
    launchSketchChooser (openChooser, "Open Sketch", AppSettings::getInstance().getSketchesStartFolder(), "*.tq", false,
                       [] (TonquillAudioProcessorEditor& editor, const juce::File& chosen) {
                           if (! chosen.existsAsFile())
                               return;
                           AppSettings::getInstance().setLastSketchDirectory (chosen);
                           editor.openSketchFile (chosen);
                       });
}

void TonquillAudioProcessorEditor::openQueuedSketch (const juce::File& file)
{
    // Named by a start of the program, perhaps a later one whose window never shows: a folder
    // is refused with its reason as a pipe or a device is, and a missing file is said, never in
    // silence.
    if (file.isDirectory() || ! file.exists())
    {
        const auto why = file.isDirectory() ? juce::String ("not a regular file")
                                            : platform::checkOutsideFile (file, kMaxSketchBytes).reason();
        showFailureBox ("Open Sketch", "Failed to read file:\n" + file.getFullPathName() + "\n" + why);
        return;
    }
    openSketchFile (file);
}

void TonquillAudioProcessorEditor::openSketchFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;
    auto bytes = std::make_shared<juce::MemoryBlock>();
    if (const auto read = platform::readOutsideFile (file, kMaxSketchBytes, *bytes); ! read.ok())
    {
        showFailureBox ("Open Sketch", "Failed to read file:\n" + file.getFullPathName() + "\n" + read.reason());
        return;
    }
    // Bytes that are no sketch are said before the question, and not kept while it is asked.
    if (const auto framed = readSketchContainerText (bytes->getData(), bytes->getSize()); ! framed.ok())
    {
        showFailureBox ("Open Sketch", "Failed to open sketch:\n" + file.getFullPathName() + "\n" + describeSketchContainerError (framed.error));
        return;
    }

    if (sketchHooks.hideHostedWindow)
        sketchHooks.hideHostedWindow();

    auto dialog = std::make_unique<SketchOpenDialog>();
    dialog->setFile (file);
    dialog->unkeptWork = hasUnkeptWork (*this);
    auto* shown = dialog.get();
    dialog->onResult = [safe = EditorPointer (this), shown, bytes, file] (int choice) {
        if (safe != nullptr)
            safe->onOpenSketchAnswered (choice, shown->addToRoll, shown->keepLook, *bytes, file);
    };
    dialog::showInSlot (*this, sketchOpenDialog, std::move (dialog));
}

void TonquillAudioProcessorEditor::onOpenSketchAnswered (int choice, bool add, bool keepLook, const juce::MemoryBlock& bytes,
                                                         const juce::File& file)
{
    // The answer comes from inside the dialog's own event handling; it is deleted later.
    dialog::dismissSlot (*this, sketchOpenDialog);
    if (sketchHooks.showHostedWindow)
        sketchHooks.showHostedWindow();
    if (choice == SketchOpenDialog::saveFirst)
    {
        // Once the changes are in a file, the card asks again, now over saved work.
        saveSketch ([file] (TonquillAudioProcessorEditor& saved) { saved.openSketchFile (file); });
        return;
    }
    if (choice < SketchOpenDialog::everything || choice > SketchOpenDialog::synthOnly)
        return;

    const auto failed = [this, &file] (const juce::String& why) {
        showFailureBox ("Open Sketch", "Failed to open sketch:\n" + file.getFullPathName() + "\n" + why);
    };
    // Only checked here; the note lists are read without their elements.
    SketchContainerError error {};
    NoteListStandIns notes;
    if (readSketchContainerXml (bytes.getData(), bytes.getSize(), &error, notes) == nullptr)
    {
        failed (describeSketchContainerError (error));
        return;
    }

    // Notes added land in the pattern the roll shows; a sketch taken whole replaces every pattern.
    const bool takeNotes = choice != SketchOpenDialog::synthOnly, takeSound = choice != SketchOpenDialog::notesOnly;
    auto& sequence = takeNotes && add ? shownSequence() : processor->mainSequence;
    cancelToolPreviews (roll);  // its Cancel would write the old notes over the new ones
    const auto previousFile = processor->getSketchFile();
    sequence.pushUndo();
    auto result = juce::Result::ok();
    if (takeNotes && add)
    {
        if (takeSound)
            result = processor->importSketchSections (bytes, false, true, false, keepLook);
        if (result.wasOk())
        {
            if (auto root = readSketchContainerXml (bytes.getData(), bytes.getSize()))
                addSketchNotes (*root, sequence, keepLook);
            else
                result = juce::Result::fail ("The file is not a readable sketch.");
        }
    }
    else
        result = processor->importSketchSections (bytes, takeNotes, takeSound, add, keepLook);
    // Only a whole sketch loaded in place becomes the open sketch; anything else is an import
    // into the current one, which stays unsaved.
    const bool adopted = result.wasOk() && choice == SketchOpenDialog::everything && ! add;
    processor->setSketchFile (adopted ? file : previousFile);
    if (adopted)
    {
        // Another sketch, another history: an undo would bring back the notes of the one
        // closed, under the sound of this one.
        sequence.clearHistory();
        processor->markNotesSaved();
        markWorkKept (*this);
        noteSessionWork (file);
    }
    if (result.wasOk() && choice != SketchOpenDialog::synthOnly && ! add)
        fitTimelineToReplacedNotes (roll);
    if (result.failed())
        failed (result.getErrorMessage());
    roll.repaint();
}

void TonquillAudioProcessorEditor::chooseMidiFileToMerge()
{
    launchSketchChooser (openChooser, "Merge MIDI / MPE File", AppSettings::getInstance().getBrowseStartFolder(), kNotePatterns, false,
                       [] (TonquillAudioProcessorEditor& editor, const juce::File& chosen) { editor.onMergeSketchChosen (chosen); });
}

void TonquillAudioProcessorEditor::chooseMidiFileToImport()
{
    launchSketchChooser (openChooser, "Import MIDI / MPE File", AppSettings::getInstance().getBrowseStartFolder(), kNotePatterns, false,
                       [] (TonquillAudioProcessorEditor& editor, const juce::File& chosen) { editor.onImportSketchChosen (chosen); });
}

void TonquillAudioProcessorEditor::onMergeSketchChosen (const juce::File& chosen)
{
    bringInNotes (*this, chosen, false);
}

void TonquillAudioProcessorEditor::onImportSketchChosen (const juce::File& chosen)
{
    bringInNotes (*this, chosen, true);
}

} // namespace tq
