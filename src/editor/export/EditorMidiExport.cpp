// The MIDI export command: a save chooser titled with the export mode, the ".mid" fix-up, the
// question before replacing a file, and the built export copied into place.

#include "app/FileChoosers.h"
#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "files/MidiExportFile.h"
#include "editor/files/FailureText.h"
#include "pianoroll/modals/RollDragOut.h"
#include "platform/SafeFileWrite.h"

namespace tq
{

void TonquillAudioProcessorEditor::exportMidiFile()
{
    const int mode = juce::jlimit (0, 4, roll.resolveExportMidiFormat());
    saveChooser = std::make_unique<tq::ScaledFileChooser> ("Export MIDI File (" + juce::String (midiExportModeName (mode)) + ")",
                                                       AppSettings::getInstance().getBrowseStartFolder(), "*.mid", true);
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this)] (const juce::FileChooser& fc) {
                                  if (safe != nullptr)
                                      safe->onExportMidiChosen (fc.getResult());
                              });
}

void TonquillAudioProcessorEditor::onExportMidiChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    AppSettings::getInstance().setLastBrowseDirectory (chosen);

    const auto target = chosen.hasFileExtension ("mid") ? chosen : chosen.withFileExtension ("mid");
    confirmReplaceThen (target, [safe = juce::Component::SafePointer<TonquillAudioProcessorEditor> (this), target] {
        if (safe != nullptr)
            safe->finishMidiExport (target);
    });
}

bool TonquillAudioProcessorEditor::finishMidiExport (const juce::File& target)
{
    const auto path = roll.exportDragFile();
    const juce::File built = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    juce::String reason;
    if (built != juce::File() && built.existsAsFile() && platform::writeViaTempFile (built, target, reason))
        return true;

    // Nothing to export is no failure of the disk.
    if (built == juce::File() && ! hasExportableNotes (roll))
        showFailureBox ("Export MIDI", "There are no notes to export. Ghosted notes and notes outside the export range are left out.");
    else if (reason.isNotEmpty())
        showFailureBox ("Export MIDI", "Tonquill could not save the MIDI file to:\n" + target.getFullPathName() + withReason (reason));
    // The file is built in a folder of the user's own first: a link planted in its place is named.
    else if (const auto refusal = built == juce::File() ? exportTempFolderRefusal() : juce::String(); refusal.isNotEmpty())
        showFailureBox ("Export MIDI", "Tonquill could not save the MIDI file to:\n" + target.getFullPathName() + withReason (refusal));
    else
        showFailureBox ("Export MIDI", "Tonquill could not save the MIDI file. Check the folder permissions and free space.");
    return false;
}

} // namespace tq
