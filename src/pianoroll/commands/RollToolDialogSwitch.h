#pragma once

// One tool dialog open at a time: each opener closes the others first. Undo and redo wait
// while a tool dialog or tool holds a preview in the notes, and the undo steps edits take
// meanwhile hold no preview.

#include "model/NoteSequence.h"
#include "processor/state/PreviewFreeNotes.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tq
{

class PianoRollEditor;

// The roll's tool dialogs.
enum class RollToolDialog
{
    arpeggiate,
    unison,
    strum,
    ramp,
    quantize,
    chop,
    groove,
    lfo,
    joinSettings
};

// Every open tool dialog but the kind that opens closes as its Cancel (or close) does, so its
// preview is undone; each opener calls it before it reads the selection. It also settles a
// queued state switch (settleStateSwitchBeforePreview).
void closeOtherToolDialogs (PianoRollEditor& roll, RollToolDialog opening);
// Called by each opener of a tool that previews in the notes, before it reads them: a queued
// state switch the audio took already lands first (so the tool works on what plays), one not
// taken yet waits for the preview (pianoroll/states/RollStatesPanel.cpp).
void settleStateSwitchBeforePreview (PianoRollEditor& roll);

// Every tool dialog and tool that previews in the notes closes as its Cancel does (Free
// Transform and the detune rail too): called before the roll's notes are replaced as a whole
// (another pattern, sketch or imported file), so that no preview stays in the notes left and no
// Cancel writes the old notes over the new ones.
void cancelToolPreviews (PianoRollEditor& roll);
// The notes were replaced behind the roll (a host restoring its state): every tool preview
// closes as its Cancel does, but on a copy, so that no Cancel writes the notes it saved over the
// new ones.
void dropToolPreviews (PianoRollEditor& roll);

// The name of the open tool dialog or tool whose preview is in the notes; empty: none. An undo
// under a preview would leave the dialog on notes that are gone and put the preview into the
// redo list, so undo and redo wait until it is applied or cancelled.
juce::String openToolPreviewName (const PianoRollEditor& roll);

// True, with a hint saying why, while undo or redo waits for an open tool preview.
bool undoWaitsForToolPreview (PianoRollEditor& roll, bool redo);

// An undo step taken while a tool dialog previews (an edit made with the dialog open) gets the
// notes and lanes as the dialog's Cancel would leave them, so that no undo or redo brings a
// cancelled preview back.
void withoutToolPreview (const PianoRollEditor& roll, NoteSequence::UndoSnapshot& step);
// Makes the roll's sequence pass each new undo step through withoutToolPreview, and carry the
// kept notes on through each publication of a preview step (again each time the roll is
// pointed at another sequence).
void installToolPreviewUndoFilter (PianoRollEditor& roll);
// The roll's notes, lanes and groove as they stand without the open tool preview, for the
// documents written meanwhile; null when no tool previews.
std::shared_ptr<PreviewFreeNotes> previewFreeNotes (const PianoRollEditor& roll);
// The same, or with no tool previewing the notes, lanes and groove as they are.
std::shared_ptr<PreviewFreeNotes> notesAsTheyStand (const PianoRollEditor& roll);
// Called by each opener of a tool that previews in the notes (settleStateSwitchBeforePreview),
// before the tool changes them: the notes as they stand are kept for the documents, and each
// publication of the notes while the tool opens or previews carries them on before it shows
// (installToolPreviewUndoFilter), so that a host saving on a thread of its own at any moment
// stores no preview. The editor's tick takes them again exactly after each change.
void keepNotesBeforeToolPreview (PianoRollEditor& roll);

// Held by a tool while it writes a step of its own preview whose bookkeeping (the ids of the
// notes it generated, say) follows the write: those writes carry the kept notes on. Any other
// write while a tool previews counts as made by hand.
struct ToolPreviewStep
{
    explicit ToolPreviewStep (PianoRollEditor& roll);
    ~ToolPreviewStep();
    ToolPreviewStep (const ToolPreviewStep&) = delete;
    ToolPreviewStep& operator= (const ToolPreviewStep&) = delete;
    PianoRollEditor& roll;
};

} // namespace tq
