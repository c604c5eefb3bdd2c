// What ties the note-editing dialogs to the roll's commands: the Groove opener behind its
// command, Escape's cancel of the first open dialog, undo and redo waiting for an open tool
// preview, the closing of the other tool dialogs when one opens, and the Chop dialog's rhythm
// rescan and deletion.

#include "pianoroll/commands/RollToolDialogSwitch.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/seams/RollTransformTools.h"
#include "pianoroll/tools/RollWarpTools.h"

namespace tq
{
namespace
{

// Tells whether there was a callback to run, which lets cancelFirstOpenDialog go on to the next
// dialog when there was none.
bool callCancel (const std::function<void()>& cancel)
{
    if (! cancel)
        return false;
    auto copy = cancel;  // the call may delete the dialog that holds it
    copy();
    return true;
}

} // namespace

// Fills the hooks through which the command, key and note code reach the dialogs. closeChopDialog
// and saveChopRhythm depend on the two Chop hooks set here.
void PianoRollEditor::installDialogCallbacks()
{
    commandHooks.showGrooveDialog = [this] { showGrooveDialog(); };
    keyCommands.hooks.cancelOpenDialog = [this] { return cancelFirstOpenDialog(); };
    installLfoOpeners();
    noteCommands.hooks.deleteChopDialog = [this] { deleteOpenChopDialog(); };
    noteCommands.hooks.refreshChopRhythmList = [this]
    {
        // A rhythm can be saved with no Chop dialog open; there is no list to rescan then.
        if (auto* dialog = editDialogs.chopDialog.get())
            dialog->scanUserRhythms();
    };
    installDialogLaunchers();
    installToolPreviewUndoFilter (*this);
}

// Cancels at most one dialog per call, in the fixed order below, so with Ramp and Strum both open
// the first call takes Ramp. False means that nothing was cancelled.
bool PianoRollEditor::cancelFirstOpenDialog()
{
    const auto& d = editDialogs;
    if (lfoGen.generator != nullptr && callCancel (lfoGen.generator->onCancel))
        return true;
    if (d.rampDialog != nullptr && callCancel (d.rampDialog->onCancel))
        return true;
    if (d.strumDialog != nullptr && callCancel (d.strumDialog->onCancel))
        return true;
    if (d.chopDialog != nullptr && callCancel (d.chopDialog->onCancel))
        return true;
    if (d.unisonDialog != nullptr && callCancel (d.unisonDialog->onCancel))
        return true;
    return noteDialogs.tuneDialog != nullptr && callCancel (noteDialogs.tuneDialog->onCancel);
}

// Names the first open tool in this order for the undo hint; an empty string means that undo and
// redo need not wait.
juce::String openToolPreviewName (const PianoRollEditor& roll)
{
    const auto& d = roll.editDialogs;
    if (roll.lfoGen.generator != nullptr || d.lfoDialog != nullptr)
        return "LFO";
    if (d.arpDialog != nullptr)
        return "Arpeggiate";
    if (d.unisonDialog != nullptr)
        return "Detuned Unison";
    if (d.strumDialog != nullptr)
        return "Strum";
    if (d.rampDialog != nullptr)
        return "Ramp";
    if (d.quantizeDialog != nullptr)
        return "Quantize";
    if (d.grooveDialog != nullptr)
        return "Groove";
    // A Chop dialog whose close is already posted no longer counts, so undo works right after
    // Apply, Bake or Cancel.
    if (d.chopDialog != nullptr && ! d.chopClosing)
        return "Chop";
    if (d.equationDialog != nullptr)
        return "Equation";
    if (roll.simplify.dialog != nullptr || roll.simplify.pitchDialog != nullptr)
        return "Simplify";
    const auto* tools = roll.transformTools;
    if (tools != nullptr && tools->isFreeTransformActive())
        return "Free Transform";
    if (tools != nullptr && tools->isDetuneArmed())
        return "Detune";
    return {};
}

// True tells the caller to hold back the undo or redo. With Strum open the hint reads "Apply or
// cancel Strum first, then undo".
bool undoWaitsForToolPreview (PianoRollEditor& roll, bool redo)
{
    const auto name = openToolPreviewName (roll);
    if (name.isEmpty())
        return false;
    roll.showHint ("Apply or cancel " + name + " first, then " + (redo ? "redo" : "undo"), 2500);
    return true;
}

// Cancels every other tool dialog handled here before a new one opens, so that two previews don't
// work on the same notes. The kind being opened is left alone.
void closeOtherToolDialogs (PianoRollEditor& roll, RollToolDialog opening)
{
    auto& d = roll.editDialogs;
    const auto closes = [opening] (RollToolDialog kind) { return kind != opening; };
    const auto cancel = [&closes] (RollToolDialog kind, const auto& dialog)
    {
        if (closes (kind) && dialog != nullptr)
            callCancel (dialog->onCancel);
    };
    if (closes (RollToolDialog::lfo))
        roll.cancelOpenLfoDialog();
    cancel (RollToolDialog::arpeggiate, d.arpDialog);
    cancel (RollToolDialog::unison, d.unisonDialog);
    cancel (RollToolDialog::strum, d.strumDialog);
    cancel (RollToolDialog::ramp, d.rampDialog);
    cancel (RollToolDialog::quantize, d.quantizeDialog);
    cancel (RollToolDialog::groove, d.grooveDialog);
    // Needs its own branch because its deletion is delayed. Without the chopClosing test, a dialog
    // that was just applied would be cancelled as well, and the notes would lose the chop they
    // were meant to keep.
    if (closes (RollToolDialog::chop) && d.chopDialog != nullptr && ! d.chopClosing)
    {
        callCancel (d.chopDialog->onCancel);
        // Looked up again, since the cancel may have removed the dialog.
        if (d.chopDialog != nullptr)  // its deletion is posted: out of sight until then
            d.chopDialog->setVisible (false);
    }
    if (closes (RollToolDialog::joinSettings))
        if (auto* join = dynamic_cast<RollJoinSettingsPanel*> (roll.joinSettingsDialog.get()))
        {
            // Copied before the call for the same reason as in callCancel: the panel that holds it
            // may be deleted by it.
            if (auto doneWith = join->onDone)  // keeps the settings shown
                doneWith();
            roll.closeJoinSettingsDialog();
        }
    if (opening != RollToolDialog::joinSettings)
        settleStateSwitchBeforePreview (roll);
}

// Ends every preview, not just those in the dialog switch. Passing joinSettings leaves that panel
// open and skips the settling step at the end of closeOtherToolDialogs; Equation, Simplify and the
// warp tools are not handled there and follow here.
void cancelToolPreviews (PianoRollEditor& roll)
{
    closeOtherToolDialogs (roll, RollToolDialog::joinSettings);  // (Join Settings holds no preview)
    if (roll.editDialogs.equationDialog != nullptr)
        roll.closeEquationDialog();
    if (roll.simplify.pitchDialog != nullptr)
        callCancel (roll.simplify.pitchDialog->onCancel);
    if (roll.simplify.dialog != nullptr)
    {
        roll.finishLaneSimplify (true);
        roll.finishExpressionSimplify (true);
    }
    if (auto* tools = warpToolsOf (roll))
        tools->cancelAll();
}

// Closes the open tools without letting their cancels touch the edited sequence. The roll points
// at a scratch copy meanwhile, so whatever the cancels restore lands there and is thrown away.
void dropToolPreviews (PianoRollEditor& roll)
{
    auto* const edited = roll.sequence;
    const bool lfoOpen = roll.lfoGen.generator != nullptr || roll.editDialogs.lfoDialog != nullptr;
    if (edited == nullptr || (openToolPreviewName (roll).isEmpty() && ! lfoOpen))
        return;
    NoteSequence scratch;
    // The ids must survive the copy, because the cancels look their notes up by id.
    scratch.setNotesKeepingIds (edited->getNotes());
    scratch.setCCLanes (edited->getCCLanes());
    roll.sequence = &scratch;
    cancelToolPreviews (roll);
    // Has to happen before the function ends, or the roll would keep pointing at the destroyed
    // scratch sequence.
    roll.sequence = edited;
    // The cancels may have filled both caches from the scratch copy, so they are read again from
    // the real sequence.
    roll.refreshNoteCache();
    roll.refreshCCLaneCache();
    roll.repaint();
}

} // namespace tq
