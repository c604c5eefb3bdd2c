// Autosave: a stamped copy of the sketch once an interval passed with edits of any pattern,
// into the autosave folder (or beside the sketch), with older copies pruned; a copy that cannot
// be written is said once, until one is written again.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/files/AutosaveNames.h"
#include "editor/files/EditorSession.h"
#include "editor/files/UnkeptWork.h"
#include "platform/FolderWriteCheck.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <utility>

namespace tq
{

namespace
{
constexpr int kAutosavedHintMs = 2000;
} // namespace

// Meant to be called again and again: a call returns early unless the interval has passed and
// there is something to write.
void TonquillAudioProcessorEditor::autosaveSketch()
{
    const auto& settings = AppSettings::getInstance();
    if (! settings.autosaveEnabled)
        return;

    auto& state = sketchFiles;
    // Tries again to show a failure that was noted while the roll was hidden.
    tellAutosaveFailure();
    const double now = state.monotonicMs();
    // The first call just starts the clock, so no copy is written before one full interval.
    if (! state.autosaveClockStarted)
    {
        state.autosaveClockStarted = true;
        state.autosaveClockMs = now;
        return;
    }
    if (now - state.autosaveClockMs < juce::jlimit (1, 60, settings.autosaveIntervalMin) * 60000.0)
        return;
    // Restarted before the outcome is known, so a failed write or an unchanged sketch also waits a
    // full interval for the next try.
    state.autosaveClockMs = now;

    if (! workChangedSinceKept (*this) || ! sketchHasNotes (*processor))
        return;

    const auto sketch = processor->getSketchFile();
    auto folder = getAutosavesFolder();
    if (settings.autosaveNextToSketch && sketch != juce::File() && sketch.existsAsFile())
        folder = sketch.getParentDirectory();
    if (folder == juce::File())
        return;

    const auto base = autosave::baseName (sketch, processor->instanceName, state.editorTag);
    const auto target = folder.getChildFile (base + autosave::kMarker + autosave::stamp (state.wallClock()) + ".tq");
    juce::String failure;
    if (! folder.isDirectory())
        failure = folder.createDirectory().getErrorMessage();
    // The folder is tested again because creating it may have failed; then nothing is written and
    // the reason from createDirectory is passed on.
    if (! folder.isDirectory() || ! writeSketchFile (target, true, "autosave", &failure))
    {
        noteAutosaveFailure (folder, failure);
        return;
    }

    // Comes after the successful write, so a failed one leaves the work counted as changed.
    // Pruning follows, which makes the new copy one of those counted.
    markWorkKept (*this);
    autosave::prune (folder, base, juce::jlimit (1, 100, settings.autosaveKeep));
    // Reads and clears the flag in one step: the hint can say that writing works again, and a
    // later failure will be told anew.
    const bool failedBefore = std::exchange (state.autosaveFailureTold, false);
    state.autosaveFailure.clear();
    roll.showHint ("Autosaved " + state.wallClock().formatted ("%H:%M") + (failedBefore ? " - it can write again" : ""),
                   kAutosavedHintMs);
}

void TonquillAudioProcessorEditor::noteAutosaveFailure (const juce::File& folder, const juce::String& writerReason)
{
    // Each failure is logged, but the notice goes through tellAutosaveFailure, which shows it
    // once.
    auto& state = sketchFiles;
    const auto why = platform::whyFolderTakesNoFile (folder, writerReason);
    state.autosaveFailure = platform::pathForNotice (folder) + ": " + why;
    juce::Logger::writeToLog ("Autosave cannot write to " + folder.getFullPathName() + ": " + why);
    tellAutosaveFailure();
}

void TonquillAudioProcessorEditor::tellAutosaveFailure()
{
    // Once until an autosave is written again, where the user sees it: the roll's banner waits
    // while another tab covers the roll.
    auto& state = sketchFiles;
    if (state.autosaveFailure.isEmpty() || state.autosaveFailureTold || ! roll.isVisible())
        return;
    state.autosaveFailureTold = true;
    const int minutes = juce::jlimit (1, 60, AppSettings::getInstance().autosaveIntervalMin);
    roll.showHeaderTip ("Autosave cannot write",
                        state.autosaveFailure + " - tried again every "
                            + (minutes == 1 ? juce::String ("minute") : juce::String (minutes) + " minutes"));
}

// Three results: a file, an empty File when the sketch has no notes to keep, and nullopt when the
// folder or the copy could not be written. Callers must tell the last two apart.
std::optional<juce::File> keepSessionWork (TonquillAudioProcessorEditor& editor)
{
    auto& p = *editor.processor;
    const auto sketch = p.getSketchFile();
    if (! workChangedSinceKept (editor) && sketch.existsAsFile())
        return sketch;
    if (! sketchHasNotes (p))
        return juce::File();
    // Uses the autosave folder even when autosaves are set to go beside the sketch, and prunes
    // nothing.
    const auto folder = getAutosavesFolder();
    if (folder == juce::File() || ! folder.createDirectory().wasOk())
        return std::nullopt;
    const auto base = autosave::baseName (sketch, p.instanceName, editor.sketchFiles.editorTag);
    const auto target = folder.getChildFile (base + autosave::kMarker + autosave::stamp (editor.sketchFiles.wallClock()) + ".tq");
    if (! editor.writeSketchFile (target, true, "autosave"))
        return std::nullopt;
    markWorkKept (editor);
    return target;
}

} // namespace tq
