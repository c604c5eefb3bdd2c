// Save and Save As: the current state written inside a revision through the safe byte writer,
// the ".tq" fix-up, the hint and header tip, and the failure box.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/files/EditorSession.h"
#include "editor/files/FailureText.h"
#include "editor/files/UnkeptWork.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogCommon.h"
#include "platform/SafeFileWrite.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/state/SketchStateBytes.h"

#include <algorithm>

namespace tq
{

namespace
{
constexpr int kSavedHintMs = 2500;

// "<n> notes" (or "1 note"), then the hosted instrument's name after a middle dot.
juce::String savedCountText (int numNotes, const juce::String& instrument)
{
    juce::String text = juce::String (numNotes) + (numNotes == 1 ? " note" : " notes");
    if (instrument.isNotEmpty())
        text << "  " << juce::String::charToString ((juce::juce_wchar) 0x00B7) << "  " << instrument;
    return text;
}
} // namespace

void TonquillAudioProcessorEditor::saveSketch (AfterSave then)
{
    const auto file = processor->getSketchFile();
    if (file == juce::File() || ! file.getParentDirectory().isDirectory())
    {
        saveSketchAs (std::move (then));
        return;
    }
    if (! writeSketchFile (file, false, "save"))
        return;

    markWorkKept (*this);
    roll.showHint ("Saved " + file.getFileName(), kSavedHintMs);
    const auto& host = processor->synthHost;
    const auto count = savedCountText (processor->mainSequence.getNumNotes(),
                                       host.isPluginLoaded() ? host.getPluginName() : juce::String());
    roll.showHeaderTip ("Saved " + file.getFileName() + "  (" + count + ")", file.getParentDirectory().getFullPathName());
    if (then)
        then (*this);
}

void TonquillAudioProcessorEditor::saveSketchAs (AfterSave then)
{
    launchSketchChooser (saveChooser, "Save Sketch", AppSettings::getInstance().getSketchesStartFolder(), "*.tq", true,
                         [then = std::move (then)] (TonquillAudioProcessorEditor& editor, const juce::File& chosen)
                         { editor.onSaveSketchAsChosen (chosen, then); },
                         false);
}

void TonquillAudioProcessorEditor::onSaveSketchAsChosen (const juce::File& chosen, AfterSave then)
{
    if (chosen == juce::File())
        return;
    AppSettings::getInstance().setLastSketchDirectory (chosen);

    const auto target = chosen.hasFileExtension ("tq") ? chosen : chosen.withFileExtension ("tq");
    auto write = [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this), target, then = std::move (then)] {
        if (safe == nullptr)
            return;
        {
            // Named after the file it goes to; the path it records is still the previous one.
            const ScopedSketchName name (target);
            if (! safe->writeSketchFile (target, false, "saveas"))
                return;
        }
        safe->processor->setSketchFile (target);
        markWorkKept (*safe);
        safe->roll.showHint ("Saved " + target.getFileName(), kSavedHintMs);
        if (then)
            then (*safe);
    };
    // The chooser leaves the question to the editor, which names the file a link leads to.
    confirmReplaceThen (target, std::move (write));
}

bool TonquillAudioProcessorEditor::writeSketchFile (const juce::File& target, bool quiet, const juce::String& reason,
                                                    juce::String* failureOut)
{
    // A link someone else planted in a shared folder is not written through, nor a pipe or a
    // device, nor another user's file in a shared folder.
    if (const auto refusal = platform::writeRefusal (target); refusal.isNotEmpty())
    {
        if (failureOut != nullptr)
            *failureOut = refusal;
        if (! quiet)
            showFailureBox ("Save Sketch", "Failed to save sketch to:\n" + target.getFullPathName() + "\n" + refusal);
        return false;
    }
    processor->beginRevision (reason);
    // The state goes into the file in the pieces it is made in, never joined in memory. An
    // empty state is a failure, never a reason to delete the file that is there.
    std::size_t written = 0;
    juce::String failure;
    const bool ok = platform::writeThroughTempFile (target, [this, &written] (platform::TempSibling& file) {
        return writeStateInPieces (*processor, [&file, &written] (std::size_t offset, const char* data, std::size_t size) {
                   written = std::max (written, offset + size);
                   return file.writeAt (offset, data, size);
               })
               && written > 0;
    }, failure);
    processor->endRevision (ok);
    if (failureOut != nullptr)
        *failureOut = ok ? juce::String() : failure;
    // An autosave holds the work beside the sketch's own file; a save is that file.
    if (ok)
        noteSessionWork (target, reason == "autosave" ? processor->getSketchFile() : target);
    if (! ok && ! quiet)
        showFailureBox ("Save Sketch", "Failed to save sketch to:\n" + target.getFullPathName() + withReason (failure));
    return ok;
}

void TonquillAudioProcessorEditor::confirmReplaceThen (const juce::File& target, std::function<void()> write)
{
    // What may not be written (a link another user planted, a pipe or device, another user's
    // file in a shared folder) is not asked about: the writer refuses it and says why.
    const auto follow = platform::followLinksForWrite (target);
    if (platform::writeRefusal (target).isNotEmpty() || ! target.existsAsFile())
    {
        write();
        return;
    }
    // A name that is a link: the file it leads to is the one replaced.
    const auto what = follow.target == target
                          ? "\"" + target.getFileName() + "\" already exists."
                          : "\"" + target.getFileName() + "\" is a link to " + follow.target.getFullPathName() + ", which exists.";
    auto question = std::make_unique<ConfirmDialog> ("Replace File", what + " Do you want to replace it?", "Replace", true);
    question->onResult = [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this), write = std::move (write)] (bool confirmed) {
        if (safe == nullptr)
            return;
        dialog::dismissSlot (*safe, safe->confirmDialog);
        if (confirmed)
            write();
    };
    dialog::showInSlot (*this, confirmDialog, std::move (question));
}

void TonquillAudioProcessorEditor::showFailureBox (const juce::String& title, const juce::String& text)
{
    if (showWarningBox)
        showWarningBox (title, text);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
}

void TonquillAudioProcessorEditor::showInfoBox (const juce::String& title, const juce::String& text)
{
    if (sketchHooks.showInfoBox)
        sketchHooks.showInfoBox (title, text);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, text);
}

} // namespace tq
