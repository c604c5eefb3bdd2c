// The generating dialogs, Arpeggiate and Detuned Unison: the sources leave the sequence when
// the dialog opens (one undo entry), every preview replaces the preview notes by the generated
// ones, Apply keeps them and Cancel goes back to the notes as they were, leaving no redo.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"

#include <algorithm>

namespace tq
{
namespace
{

// The opener's undo entry is reverted while it is still the newest one; otherwise the
// sources are written back beside what is there now.
void revertOpening (NoteSequence& sequence, std::uint64_t undoId, const std::vector<NoteData>& sources)
{
    // While the entry can be reverted, this alone brings back the sources and nothing has to be
    // merged.
    if (sequence.revertUndo (undoId))
        return;
    // Only sources whose id is missing are appended, so no id appears twice and a note still
    // present keeps its current state. Ids are kept because the callers restore the selection by
    // id.
    auto notes = sequence.getNotes();
    for (const auto& source : sources)
        if (std::none_of (notes.begin(), notes.end(), [&source] (const NoteData& n) { return n.id == source.id; }))
            notes.push_back (source);
    sequence.setNotesKeepingIds (notes);
}

} // namespace

// Shared by both dialogs, each passing its own id list. That list is the only record of which
// notes are preview notes, so it has to match the sequence after each call.
void PianoRollEditor::replacePreviewNotes (std::vector<int>& previewIds, std::vector<NoteData> generated)
{
    const ToolPreviewStep step (*this);  // the ids follow the write
    // Copied into a set before the list is cleared, as the old ids say what to remove.
    const std::set<int> remove (previewIds.begin(), previewIds.end());
    previewIds.clear();
    // One pass, published once: the old preview goes and the new one comes in order.
    sequence->replaceNotes (remove, generated);
    // Collected after the write, from the list that replaceNotes was given. The next preview,
    // Apply and Cancel find the preview notes by these ids.
    for (const auto& n : generated)
        previewIds.push_back (n.id);
    selectNoteIds (previewIds);
    repaint();
}

// Focus goes to the first id in list order, not the lowest: { 9, 4 } focuses 9. An empty list
// clears the selection but leaves the focus as it was.
void PianoRollEditor::selectNoteIds (const std::vector<int>& ids)
{
    selectedNoteIds = std::set<int> (ids.begin(), ids.end());
    if (! ids.empty())
        focusedNoteId = ids.front();
}

void PianoRollEditor::prepareArpeggiate()
{
    auto& d = editDialogs;
    d.arpSourceNotes.clear();
    d.arpPreviewIds.clear();
    // Saved now because each preview overwrites selectedNoteIds with its own notes;
    // cancelArpeggiate puts this copy back.
    d.arpSavedSelection = selectedNoteIds;
    refreshNoteCache();
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0)
            d.arpSourceNotes.push_back (n);
    // The entry is pushed while the sources are still in the sequence, so it holds them. Its id is
    // read straight afterwards, so that Cancel can revert exactly this entry and not a later one.
    sequence->pushUndo();
    d.arpUndoId = sequence->getNewestUndoId();
    NoteList none;
    // Replacing the selected notes by an empty list simply removes them.
    sequence->replaceNotes (selectedNoteIds, none);
}

// Expects prepareArpeggiate to have run, since the dialog gets its held notes from the sources
// collected there.
void PianoRollEditor::installArpCallbacks()
{
    auto* dialog = editDialogs.arpDialog.get();
    if (dialog == nullptr)
        return;
    dialog->heldNotes = editDialogs.arpSourceNotes;
    // A closed dialog's pending slider change arrives too late to preview.
    dialog->onPreview = [this] (std::vector<NoteData> notes)
    {
        if (editDialogs.arpDialog != nullptr)
            replacePreviewNotes (editDialogs.arpPreviewIds, std::move (notes));
    };
    dialog->onApply = [this] { applyArpeggiate(); };
    dialog->onCancel = [this] { cancelArpeggiate(); };
}

// Writes no notes: the last preview is already in the sequence, and the entry pushed on opening
// covers the whole change. What remains is to select the result and drop the saved state.
void PianoRollEditor::applyArpeggiate()
{
    auto& d = editDialogs;
    // Must come before arpPreviewIds is cleared below.
    selectNoteIds (d.arpPreviewIds);
    d.arpSourceNotes.clear();
    d.arpSavedSelection.clear();
    d.arpPreviewIds.clear();
    d.arpUndoId = 0;
    closeOwnedDialog (*this, d.retiredDialogs, d.arpDialog);
    repaint();
}

void PianoRollEditor::cancelArpeggiate()
{
    auto& d = editDialogs;
    NoteList none;
    // The preview goes first. If the opening entry can no longer be reverted, revertOpening adds
    // the sources to what is there, and preview notes left in would stay beside them.
    sequence->replaceNotes (std::set<int> (d.arpPreviewIds.begin(), d.arpPreviewIds.end()), none);
    d.arpPreviewIds.clear();
    revertOpening (*sequence, d.arpUndoId, d.arpSourceNotes);
    afterUndoRedo();
    // Restored after the revert, when the ids refer to stored notes again. Focus then goes to the
    // lowest selected id, as a std::set is ordered.
    selectedNoteIds = d.arpSavedSelection;
    if (! selectedNoteIds.empty())
        focusedNoteId = *selectedNoteIds.begin();
    d.arpSourceNotes.clear();
    d.arpSavedSelection.clear();
    d.arpUndoId = 0;
    closeOwnedDialog (*this, d.retiredDialogs, d.arpDialog);
    refreshNoteCache();
    repaint();
}

// Works on one note: the focused one, or the lowest selected id when the focus names no cached
// note. It returns false before anything has changed, so a refusal leaves no undo entry.
bool PianoRollEditor::prepareUnison()
{
    auto& d = editDialogs;
    refreshNoteCache();
    int id = focusedNoteId;
    if (findCachedNote (id) == nullptr)
        id = selectedNoteIds.empty() ? -1 : *selectedNoteIds.begin();
    const auto* note = findCachedNote (id);
    if (note == nullptr)
        return false;
    // Copied by value, since note points into the cache and the source is about to leave the
    // sequence.
    d.unisonSourceNote = *note;
    // Also tells cancelUnison that there is a source to restore; -1 stands for none.
    d.unisonContextBackup = id;
    d.unisonPreviewIds.clear();
    sequence->pushUndo();
    d.unisonUndoId = sequence->getNewestUndoId();
    NoteList none;
    sequence->replaceNotes ({ id }, none);
    return true;
}

void PianoRollEditor::installUnisonCallbacks()
{
    auto* dialog = editDialogs.unisonDialog.get();
    if (dialog == nullptr)
        return;
    dialog->sourceNote = editDialogs.unisonSourceNote;
    dialog->onPreview = [this] (std::vector<NoteData> notes)
    {
        if (editDialogs.unisonDialog != nullptr)
            replacePreviewNotes (editDialogs.unisonPreviewIds, std::move (notes));
    };
    dialog->onApply = [this] { applyUnison(); };
    dialog->onCancel = [this] { cancelUnison(); };
}

void PianoRollEditor::applyUnison()
{
    auto& d = editDialogs;
    auto& nc = noteCommands;
    // The voices, detune and depth curve are read while the dialog is still owned here, before
    // closeOwnedDialog takes it.
    if (auto* dialog = d.unisonDialog.get())
    {
        nc.lastUnisonVoices = dialog->voiceCount();
        nc.lastUnisonDetune = dialog->detuneSemitones();
        nc.lastUnisonDepthCurve = toDepthEnvelope (dialog->depthEnvelopeCanvas.points);
        nc.unisonRemembered = true;
    }
    selectNoteIds (d.unisonPreviewIds);
    d.unisonContextBackup = -1;
    d.unisonPreviewIds.clear();
    d.unisonOtherNotes.clear();
    d.unisonUndoId = 0;
    closeOwnedDialog (*this, d.retiredDialogs, d.unisonDialog);
    repaint();
}

void PianoRollEditor::cancelUnison()
{
    auto& d = editDialogs;
    NoteList none;
    sequence->replaceNotes (std::set<int> (d.unisonPreviewIds.begin(), d.unisonPreviewIds.end()), none);
    d.unisonPreviewIds.clear();
    std::vector<NoteData> sources;
    // Without a saved id the list stays empty, and the fallback in revertOpening adds nothing.
    if (d.unisonContextBackup >= 0)
        sources.push_back (d.unisonSourceNote);
    revertOpening (*sequence, d.unisonUndoId, sources);
    afterUndoRedo();
    // Works by id because the source returns under its old one. With -1 the focus and the
    // selection both end up empty.
    focusedNoteId = d.unisonContextBackup;
    selectedNoteIds.clear();
    if (d.unisonContextBackup >= 0)
        selectedNoteIds.insert (d.unisonContextBackup);
    d.unisonContextBackup = -1;
    d.unisonOtherNotes.clear();
    d.unisonUndoId = 0;
    closeOwnedDialog (*this, d.retiredDialogs, d.unisonDialog);
    refreshNoteCache();
    repaint();
}

} // namespace tq
