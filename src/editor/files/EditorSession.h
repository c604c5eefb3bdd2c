#pragma once

// The editor's side of the standalone program's session (app/StandaloneSession.h): the file
// that holds the work, a second instance's work kept at its quit, the start-up's notes, and the
// start-up's sweep of temporary files that killed saves left.

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

class TonquillAudioProcessorEditor;

// In the standalone program: lets the program keep this editor's work, and once a process
// removes the temporary files of killed saves and autosaves beside the session's sketch and in
// the autosave folder. Undone by removeStandaloneSession.
void installStandaloneSession (TonquillAudioProcessorEditor& editor);
void removeStandaloneSession (TonquillAudioProcessorEditor& editor);

// Tells the program that the work is in `file` now, the sketch's own file (after a save or an
// open).
void noteSessionWork (const juce::File& file);
// Tells the program that the work is in `file` now and that the sketch's own file is `sketch`
// (after an autosave: the file the sketch is saved in, or none).
void noteSessionWork (const juce::File& file, const juce::File& sketch);

// Writes the work as an autosave now, unless the sketch file holds it already (that file is
// returned) or the sketch has no notes (an empty file). Nothing when the write failed.
std::optional<juce::File> keepSessionWork (TonquillAudioProcessorEditor& editor);

} // namespace tq
