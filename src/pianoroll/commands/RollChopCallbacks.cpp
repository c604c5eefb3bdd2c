// The Chop dialog's callbacks: the chop stays a live setting of each note while the dialog is
// open; Apply keeps it, Bake cuts the notes into their slices, Cancel gives each note its own
// chop back and drops the opener's undo entry while it is still the newest one.

#include "pianoroll/core/PianoRollEditor.h"

#include "ui/DeferredCalls.h"
#include "pianoroll/commands/RollPointReduction.h"
#include "tools/generators/ChopPattern.h"

namespace tq
{

// Turns the dialog's state into the chop a note stores. The range and anchors come from
// editDialogs, the rest from the dialog's settings and rhythm list.
NoteChop PianoRollEditor::chopOfDialog (const ChopDialog& dialog) const
{
    const auto& d = editDialogs;
    const auto settings = dialog.getChopSettings();
    const auto& rhythms = dialog.rhythmList.getRhythms();
    NoteChop chop;
    chop.mode = settings.mode;
    chop.slices = settings.slices;
    chop.gap = settings.gap;
    chop.curve = settings.followCurve;
    chop.CSP = settings.speedCurve;
    chop.CVP = settings.velocityCurve;
    chop.CGP = settings.gapCurve;
    chop.CSlice = buildChopPattern (settings, rhythms);
    chop.rs = d.chopRangeStart;
    chop.re = d.chopRangeEnd;
    chop.ra0 = d.chopAnchorFirst;
    chop.ra1 = d.chopAnchorLast;
    // Mode 0 leaves the slice times, length and rate at their defaults.
    if (chop.mode > 0)
    {
        chop.CRG = computeSliceTimes (settings, rhythms);
        const int r = settings.selectedRhythm;
        // The rhythm's own length counts only in mode 1 with a valid index; otherwise it is 4.0.
        // With two rhythms, index 1 gives the second one's length, while index 2 or -1 gives 4.0.
        chop.rlen = chop.mode == 1 && r >= 0 && r < static_cast<int> (rhythms.size()) ? rhythms[static_cast<size_t> (r)].lengthBeats : 4.0;
        chop.rrate = settings.rate;
    }
    return chop;
}

// Needs the dialog to exist already; without one it does nothing. The flag is cleared because
// previewChop ignores every change while it is set.
void PianoRollEditor::installChopCallbacks()
{
    auto* dialog = editDialogs.chopDialog.get();
    if (dialog == nullptr)
        return;
    editDialogs.chopClosing = false;
    // The values the dialog passes are ignored: previewChop reads the whole state from the dialog
    // itself.
    dialog->onPreview = [this] (std::vector<double>) { previewChop(); };
    dialog->onApply = [this] { applyChopDialog(); };
    dialog->onBake = [this] { bakeChopDialog(); };
    dialog->onCancel = [this] { cancelChopDialog(); };
}

void PianoRollEditor::previewChop()
{
    // A change the dialog posted before it was closed arrives too late to preview.
    if (editDialogs.chopClosing)
        return;
    const auto* dialog = editDialogs.chopDialog.get();
    if (dialog == nullptr)
        return;
    {
        SequenceEditScope scope (*sequence);  // every note's chop published at once
        // False overwrites notes that already had a chop of their own too; Cancel gets theirs back
        // from chopOriginals.
        writeChopPreview (chopOfDialog (*dialog), false);
    }
    refreshNoteCache();
}

// Keeps exactly the fields chopSelection reads. Mode, rhythm, range and anchors are not
// remembered, and a field that the repeat should start to use has to be added here as well.
void PianoRollEditor::rememberChopSettings()
{
    const auto* dialog = editDialogs.chopDialog.get();
    if (dialog == nullptr)
        return;
    const auto chop = chopOfDialog (*dialog);
    auto& last = noteCommands.lastChop;
    last.slices = chop.slices;
    last.gap = chop.gap;
    last.CSP = chop.CSP;
    last.CVP = chop.CVP;
    last.CGP = chop.CGP;
    noteCommands.chopRemembered = true;
}

// Closing is split in two because Apply, Bake and Cancel run inside the dialog's own callbacks:
// deleting it here would destroy the function still running. Until the posted call arrives,
// chopClosing makes previewChop, openToolPreviewName and closeOtherToolDialogs treat the dialog as
// closed.
void PianoRollEditor::postCloseChopDialog()
{
    editDialogs.chopClosing = true;
    callAsyncIfAlive (*this, [] (PianoRollEditor& roll) { roll.closeChopDialog(); });
}

// Writes no notes, since the previews have already put the chop into them. Zeroing the id lets go
// of the opener's undo entry, which stays in the history.
void PianoRollEditor::applyChopDialog()
{
    if (editDialogs.chopDialog == nullptr)
        return;
    rememberChopSettings();
    editDialogs.chopUndoId = 0;
    postCloseChopDialog();
}

// Splits every note the dialog was opened on, then thins the curves of the resulting notes and
// selects them.
void PianoRollEditor::bakeChopDialog()
{
    if (editDialogs.chopDialog == nullptr)
        return;
    rememberChopSettings();
    std::set<int> made;
    {
        SequenceEditScope scope (*sequence);
        for (const auto& original : noteCommands.chopOriginals)
            for (int id : sequence->splitChoppedNote (original.id))
                made.insert (id);
    }
    // The split notes must be in the cache before findCachedNote can look them up below.
    refreshNoteCache();
    {
        SequenceEditScope scope (*sequence);
        for (int id : made)
        {
            const auto* n = findCachedNote (id);
            if (n == nullptr)
                continue;
            // Pitch curves of up to 12 points are kept whole; longer ones are thinned with a
            // tolerance of 0.02 and written only if points were saved. The thinned lists reach the
            // cache with closeChopDialog's refresh.
            if (n->PP.size() > 12)
            {
                const auto kept = thinByVerticalDeviation (n->PP, 0.02);
                if (kept.size() < n->PP.size())
                    sequence->setNotePitchPoints (id, kept);
            }
            thinExpressionList (id, n->PressP, 0);
            thinExpressionList (id, n->SlideP, 1);
            thinExpressionList (id, n->PanP, 2);
        }
    }
    // When the split yields no notes the selection ends up empty, but the focused note stays what
    // it was.
    selectedNoteIds = made;
    if (! made.empty())
        focusedNoteId = *made.begin();
    editDialogs.chopUndoId = 0;
    postCloseChopDialog();
}

void PianoRollEditor::cancelChopDialog()
{
    auto& originals = noteCommands.chopOriginals;
    // No undo was made since the dialog opened: its entry goes, which puts every note back.
    if (! sequence->revertUndo (editDialogs.chopUndoId))
    {
        SequenceEditScope scope (*sequence);
        for (const auto& o : originals)
        {
            // Edits made since the dialog opened block the plain revert, so only the chop is taken
            // back: notes that had none lose it, the others get their old settings put into the
            // note as it is stored now.
            if (! o.chop)
            {
                sequence->clearNoteChop (o.id);
                continue;
            }
            if (const auto* stored = sequence->findNote (o.id))
            {
                auto note = *stored;
                note.chop = true;
                note.chopSettings = o.chopSettings;
                sequence->replaceNote (o.id, note);
            }
        }
    }
    else
    {
        afterUndoRedo();
    }
    editDialogs.chopUndoId = 0;
    postCloseChopDialog();
}

// Clears the flag even when no dialog is left, so a finished close cannot carry over to the next
// one.
void PianoRollEditor::deleteOpenChopDialog()
{
    editDialogs.chopClosing = false;
    if (editDialogs.chopDialog == nullptr)
        return;
    // Taken out of the roll while the pointer is still valid; the reset then destroys it.
    removeChildComponent (editDialogs.chopDialog.get());
    editDialogs.chopDialog.reset();
}

} // namespace tq
