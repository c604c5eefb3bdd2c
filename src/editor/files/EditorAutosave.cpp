// Autosave: a stamped copy of the sketch once an interval passed with edits of any pattern,
// into the autosave folder (or beside the sketch), with older copies pruned.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/files/AutosaveNames.h"
#include "editor/files/EditorSession.h"
#include "editor/files/UnkeptWork.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
constexpr int kAutosavedHintMs = 2000;
} // namespace

void TonquillAudioProcessorEditor::autosaveSketch()
{
    const auto& settings = AppSettings::getInstance();
    if (! settings.autosaveEnabled)
        return;

    auto& state = sketchFiles;
    const double now = state.monotonicMs();
    if (! state.autosaveClockStarted)
    {
        state.autosaveClockStarted = true;
        state.autosaveClockMs = now;
        return;
    }
    if (now - state.autosaveClockMs < juce::jlimit (1, 60, settings.autosaveIntervalMin) * 60000.0)
        return;
    state.autosaveClockMs = now;

    if (! workChangedSinceKept (*this) || ! sketchHasNotes (*processor))
        return;

    const auto sketch = processor->getSketchFile();
    auto folder = getAutosavesFolder();
    if (settings.autosaveNextToSketch && sketch != juce::File() && sketch.existsAsFile())
        folder = sketch.getParentDirectory();
    if (folder == juce::File())
        return;
    if (! folder.isDirectory())
        folder.createDirectory();
    if (! folder.isDirectory())
        return;

    const auto base = autosave::baseName (sketch, processor->instanceName, state.editorTag);
    const auto target = folder.getChildFile (base + autosave::kMarker + autosave::stamp (state.wallClock()) + ".tq");
    if (! writeSketchFile (target, true, "autosave"))
        return;

    markWorkKept (*this);
    autosave::prune (folder, base, juce::jlimit (1, 100, settings.autosaveKeep));
    roll.showHint ("Autosaved " + state.wallClock().formatted ("%H:%M"), kAutosavedHintMs);
}

std::optional<juce::File> keepSessionWork (TonquillAudioProcessorEditor& editor)
{
    auto& p = *editor.processor;
    const auto sketch = p.getSketchFile();
    if (! workChangedSinceKept (editor) && sketch.existsAsFile())
        return sketch;
    if (! sketchHasNotes (p))
        return juce::File();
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
