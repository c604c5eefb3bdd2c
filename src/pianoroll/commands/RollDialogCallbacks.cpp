// What ties the note-editing dialogs to the roll's commands: the Groove opener behind its
// command, Escape's cancel of the first open dialog, and the Chop dialog's rhythm rescan and
// deletion.

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{
namespace
{

bool callCancel (const std::function<void()>& cancel)
{
    if (! cancel)
        return false;
    auto copy = cancel;  // the call may delete the dialog that holds it
    copy();
    return true;
}

} // namespace

void PianoRollEditor::installDialogCallbacks()
{
    commandHooks.showGrooveDialog = [this] { showGrooveDialog(); };
    keyCommands.hooks.cancelOpenDialog = [this] { return cancelFirstOpenDialog(); };
    installLfoOpeners();
    noteCommands.hooks.deleteChopDialog = [this] { deleteOpenChopDialog(); };
    noteCommands.hooks.refreshChopRhythmList = [this]
    {
        if (auto* dialog = editDialogs.chopDialog.get())
            dialog->scanUserRhythms();
    };
    installDialogLaunchers();
}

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

} // namespace tq
