#pragma once

// Whether a file holds the sketch as it stands: the saved-version mark (the main sequence's
// revision and the other patterns' revisions) taken when a save, a full open or an autosave
// wrote or read the whole sketch, and the question the cards that replace the sketch ask.

namespace tq
{

class TonquillAudioProcessor;
class TonquillAudioProcessorEditor;

// Any pattern of the sketch holds a note.
bool sketchHasNotes (const TonquillAudioProcessor& p);

// A file holds the sketch as it stands now.
void markWorkKept (TonquillAudioProcessorEditor& editor);

// Notes of some pattern changed since a file last held the sketch.
bool workChangedSinceKept (const TonquillAudioProcessorEditor& editor);

// The sketch has changes that no file holds: changed since, with notes, or with a file of its
// own whose notes were taken away. Opening another sketch or a new workspace would lose them.
bool hasUnkeptWork (const TonquillAudioProcessorEditor& editor);

// On the editor's tick: once the tool previewing at a save closed, a sequence holding the notes
// that save wrote again counts as saved for good (the processor's saved mark too, which the
// host's state records); one holding others stays changed.
void settleKeptUnderPreview (TonquillAudioProcessorEditor& editor);

// At the editor's start: the sketch the processor holds counts as kept when its own file holds
// it (its state was restored clean from a sketch whose file still exists).
void markKeptWhenItsFileHoldsIt (TonquillAudioProcessorEditor& editor);

} // namespace tq
