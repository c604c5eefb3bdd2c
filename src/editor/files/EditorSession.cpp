// The editor's side of the standalone program's session.

#include "editor/files/EditorSession.h"

#include "app/AppSettings.h"
#include "app/StandaloneSession.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "editor/files/AutosaveNames.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{

namespace
{
// The editor whose work the program keeps at a second instance's quit.
TonquillAudioProcessorEditor* sessionEditor = nullptr;
} // namespace

void installStandaloneSession (TonquillAudioProcessorEditor& editor)
{
    sessionEditor = &editor;
    StandaloneSession::keepWork = [] () -> std::optional<juce::File>
    {
        if (sessionEditor == nullptr)
            return juce::File();
        return keepSessionWork (*sessionEditor);
    };

    static bool swept = false;
    if (swept)
        return;
    swept = true;
    // What killed saves and autosaves left; a temporary file a running save holds is locked.
    autosave::removeAbandonedSketchTemps (getAutosavesFolder());
    const auto sketch = editor.processor->getSketchFile();
    if (sketch != juce::File() && sketch.getParentDirectory().isDirectory())
        autosave::removeAbandonedSketchTemps (sketch.getParentDirectory());
}

void removeStandaloneSession (TonquillAudioProcessorEditor& editor)
{
    if (sessionEditor != &editor)
        return;
    sessionEditor = nullptr;
    StandaloneSession::keepWork = nullptr;
}

void noteSessionWork (const juce::File& file)
{
    noteSessionWork (file, file);
}

void noteSessionWork (const juce::File& file, const juce::File& sketch)
{
    if (StandaloneSession::workIsIn)
        StandaloneSession::workIsIn (file, sketch);
}


} // namespace tq
