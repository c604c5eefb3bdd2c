// The in-place dialogs Strum and Ramp: every preview puts the saved notes back and applies the
// operation again, Apply does the same after one undo entry, Cancel only puts them back.

#include "pianoroll/core/PianoRollEditor.h"

#include "tools/generators/Strum.h"

namespace tq
{
namespace
{

// The dialog's direction as the strum takes it: 0 up, 1 down, anything else random.
int strumDirectionOf (int d) { return d == 0 || d == 1 ? d : 2; }

} // namespace

// ---- Strum

bool PianoRollEditor::prepareStrum()
{
    // Whole notes are kept here, since the strum is always run again from them. The selection is
    // read only now, so notes selected after the dialog opens are not part of it.
    auto& saved = editDialogs.strumSavedNotes;
    saved.clear();
    // The cache has to match the sequence before it is copied; a stale cache would make Cancel
    // write back older notes.
    refreshNoteCache();
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0)
            saved.push_back ({ n.id, n });
    // False when no cached note is selected, so the caller can tell there is nothing to strum.
    return ! saved.empty();
}

void PianoRollEditor::installStrumCallbacks()
{
    auto* dialog = editDialogs.strumDialog.get();
    if (dialog == nullptr)
        return;
    dialog->onPreview = [this] { previewStrum(); };
    dialog->onApply = [this] { applyStrum(); };
    dialog->onCancel = [this] { cancelStrum(); };
}

NoteList PianoRollEditor::savedStrumNotes() const
{
    NoteList notes;
    notes.reserve (editDialogs.strumSavedNotes.size());
    for (const auto& s : editDialogs.strumSavedNotes)
    {
        notes.push_back (s.note);
        // The id kept in the entry is the one that counts: the write-back finds its notes in the
        // sequence by it.
        notes.back().id = s.id;
    }
    return notes;
}

void PianoRollEditor::writeBackStrumNotes() { sequence->replaceNotesById (savedStrumNotes()); }

// Call it only after writeBackStrumNotes(), so that the sequence and the saved notes agree.
// Otherwise the strum would meet notes that an earlier preview has already moved.
void PianoRollEditor::runStrum (const RollStrumSettings& s)
{
    // Read from the saved notes: they are what was just written back.
    strumSelectedNotes (*sequence, savedStrumNotes(), selectedNoteIds, s.amount, s.direction, s.maintainEnds, s.curve, s.seed);
}

RollStrumSettings PianoRollEditor::strumSettingsOf (const StrumDialog& dialog) const
{
    RollStrumSettings s;
    s.amount = dialog.amountBeats;
    s.direction = strumDirectionOf (dialog.direction);
    // Only end mode 0 keeps the ends; every other value lets them go.
    s.maintainEnds = dialog.endMode == 0;
    s.curve = dialog.curveCanvas.points;
    s.seed = dialog.seed;
    return s;
}

RollStrumSettings PianoRollEditor::storedStrumSettings() const
{
    // The values are given by position, so their order must follow the fields of
    // RollStrumSettings.
    return { strumAmount, strumDirectionOf (strumDirection), strumKeep, strumCurve, strumSeed };
}

void PianoRollEditor::previewStrum()
{
    const auto* dialog = editDialogs.strumDialog.get();
    if (editDialogs.strumSavedNotes.empty() || dialog == nullptr)
        return;
    {
        // The inner block ends the scope before refreshNoteCache() runs, so the cache takes the
        // finished strum.
        SequenceEditScope scope (*sequence);  // the write-back and the strum publish once
        writeBackStrumNotes();
        runStrum (strumSettingsOf (*dialog));
    }
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::applyStrum()
{
    auto& d = editDialogs;
    if (const auto* dialog = d.strumDialog.get())
    {
        // Read while the dialog still exists. The direction is stored already reduced to 0, 1 or
        // 2: a dialog value of 5 is kept as 2.
        const auto s = strumSettingsOf (*dialog);
        strumDirection = s.direction;
        strumAmount = s.amount;
        strumKeep = s.maintainEnds;
        strumCurve = s.curve;
        strumSeed = s.seed;
        strumSettingsStored = true;
    }
    // The preview must be out of the notes before pushUndo(), or undoing would lead back to the
    // last preview instead of the notes from before the dialog.
    writeBackStrumNotes();
    sequence->pushUndo();
    // Without a dialog this runs the settings of an earlier Apply; if none were ever stored, the
    // notes stay as written back.
    if (strumSettingsStored)
        runStrum (storedStrumSettings());
    // With the list empty, a preview that still arrives returns at once and cannot strum the
    // applied notes again.
    d.strumSavedNotes.clear();
    closeOwnedDialog (*this, d.retiredDialogs, d.strumDialog);
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::cancelStrum()
{
    writeBackStrumNotes();
    editDialogs.strumSavedNotes.clear();
    closeOwnedDialog (*this, editDialogs.retiredDialogs, editDialogs.strumDialog);
    refreshNoteCache();
    repaint();
}

// ---- Ramp

bool PianoRollEditor::prepareRamp()
{
    auto& saved = editDialogs.rampSavedNotes;
    saved.clear();
    refreshNoteCache();
    // The pitch points, start and length are enough here, because writeRampedNotes() sets nothing
    // else.
    for (const auto& n : noteCache)
        if (selectedNoteIds.count (n.id) != 0)
            saved.push_back ({ n.id, n.PP, n.start, n.len });
    return ! saved.empty();
}

void PianoRollEditor::installRampCallbacks()
{
    auto* dialog = editDialogs.rampDialog.get();
    if (dialog == nullptr)
        return;
    // The points handed over are ignored; previewRamp() reads the full settings from the dialog.
    dialog->onPreview = [this] (PitchPointList) { previewRamp(); };
    dialog->onApply = [this] { applyRamp(); };
    dialog->onCancel = [this] { cancelRamp(); };
}

// Null settings write the saved values back; otherwise the ramp is worked out from those saved
// values, never from the notes as they now sound, so repeated previews do not add up.
void PianoRollEditor::writeRampedNotes (const RampSettings* settings)
{
    SequenceEditScope scope (*sequence);
    const auto& saved = editDialogs.rampSavedNotes;
    for (size_t i = 0; i < saved.size(); ++i)
    {
        const auto& s = saved[i];
        // A note deleted since the dialog opened is skipped, but the index still counts it: with
        // the second of three notes gone, the third is still ramped as index 2.
        if (sequence->findNote (s.id) == nullptr)
            continue;
        RampedNote r { s.points, s.start, s.length };
        if (settings != nullptr)
            r = applyRampToNote (s.points, s.start, s.length, static_cast<std::int32_t> (i), *settings);
        sequence->setNoteTimeRange (s.id, r.start, r.len);
        sequence->setNotePitchPoints (s.id, r.points);
    }
}

void PianoRollEditor::previewRamp()
{
    const auto* dialog = editDialogs.rampDialog.get();
    if (editDialogs.rampSavedNotes.empty() || dialog == nullptr)
        return;
    const auto settings = dialog->getSettings();
    writeRampedNotes (&settings);
    refreshNoteCache();
    repaint();
}

RampSettings PianoRollEditor::storedRampSettings() const
{
    RampSettings r;
    r.depth = rampDepth;
    r.rampTime = rampTime;
    r.extendMidi = rampExtend;
    r.atEnd = rampAtEnd;
    r.randomDepth = false;  // the quick ramp scales the depth by note id itself
    // An empty stored shape leaves the default shape of RampSettings in place.
    if (! rampShape.empty())
        r.shape = rampShape;
    return r;
}

void PianoRollEditor::applyRamp()
{
    auto& d = editDialogs;
    if (const auto* dialog = d.rampDialog.get())
    {
        const auto settings = dialog->getSettings();
        rampDepth = settings.depth;
        rampTime = settings.rampTime;
        rampExtend = settings.extendMidi;
        rampAtEnd = settings.atEnd;
        rampRandomDepth = settings.randomDepth;
        rampShape = settings.shape;
        // Takes the preview out first, so that the undo entry holds the unramped notes.
        writeRampedNotes (nullptr);
        sequence->pushUndo();
        writeRampedNotes (&settings);
    }
    d.rampSavedNotes.clear();
    closeOwnedDialog (*this, d.retiredDialogs, d.rampDialog);
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::cancelRamp()
{
    writeRampedNotes (nullptr);
    editDialogs.rampSavedNotes.clear();
    closeOwnedDialog (*this, editDialogs.retiredDialogs, editDialogs.rampDialog);
    refreshNoteCache();
    repaint();
}

} // namespace tq
