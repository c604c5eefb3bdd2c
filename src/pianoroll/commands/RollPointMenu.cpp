// The pitch-point menu's items and opener, and the hooks through which the roll's presses,
// keys and menus reach the point menu, Set Pitch, Join, Join Points, Tune and the panels.

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/commands/RollNoteJoin.h"
#include "tools/dialogs/JoinSettingsDialog.h"
#include "tools/dialogs/KeyboardMidiDialog.h"

#include "tools/dialogs/ScaleHighlightDialog.h"

#include <cmath>

namespace tq
{

// Builds the rows of the pitch-point menu from a captured context, opens the menu, and fills the
// editor's hook slots so that calls from presses, keys and menus land in its own methods. The rows
// and the result handler work from the same context, which supplies most of the item ids.
// setNoteDialogs stores the panel factories first and then offers or withdraws the matching show
// commands. The installed hooks hold a plain pointer to the editor, so they must not be called
// once it is gone.
RollMenuItems PianoRollEditor::getPointMenuItems (const PitchPointMenuContext& m) const
{
    const auto n = juce::String (static_cast<int> (m.points.size()));
    RollMenuItems items;
    // Id 1 is used by both branches, so the id alone does not tell one point from a whole
    // selection; the context handed on with the result does.
    if (m.actsOnSelection)
    {
        items.push_back ({ 1, "Delete " + n + " Points" });
    }
    else
    {
        items.push_back ({ 1, "Delete Point" });
        if (m.deleteSelectedShown)
            items.push_back ({ 2, "Delete the " + n + " selected points" });
    }
    items.push_back (RollMenuItem::separator());
    items.push_back ({ m.setPitchId(), "Set Pitch..." });
    items.push_back ({ m.copyPitchId(), "Copy Pitch" });
    // A negative clipboard value means there is nothing to paste. The test is >= because 0.0 is
    // itself a pitch that can be pasted.
    items.push_back ({ m.pastePitchId(), "Paste Pitch", pointActions.pitchClipboard >= 0.0 });
    items.push_back ({ m.tunePointsId(), "Tune Points...", static_cast<bool> (noteDialogs.hooks.makeTuneDialog) });
    items.push_back ({ m.smoothId(), m.clickedHasHandles ? "Remove Smoothing" : "Smooth" });
    // Note id 0 counts as a target here; only a negative lfoNote leaves the row out.
    if (m.lfoNote >= 0)
        items.push_back ({ m.addLfoId(), "Add LFO...", static_cast<bool> (commandHooks.openLfoGenerator) });
    return items;
}

void PianoRollEditor::showPointContextMenu (int noteId, int pointIndex, float x, float y)
{
    // Captured once, before the menu opens, and copied into the callback, so the chosen id is read
    // against the same context that produced the rows.
    const auto context = capturePitchPointMenu (noteId, pointIndex);
    // The target is a whole pixel.
    const juce::Point<float> at { std::floor (x), std::floor (y) };
    showRollPopupMenu (*this, getPointMenuItems (context), at,
                       [context] (PianoRollEditor& roll, int result) { handlePitchPointMenuResult (&roll, context, result); });
}

void PianoRollEditor::installPointAndJoinCommands()
{
    timerHooks.showPointContextMenu = [this] (int id, int index, float x, float y) { showPointContextMenu (id, index, x, y); };
    commandHooks.openSetPitchModal = [this] (const auto& points, const auto& notes) { openSetPitchModal (points, notes); };
    commandHooks.parseSetPitchInput = [this] (const juce::String& text) { return parseSetPitchInput (text); };
    keyCommands.hooks.closeSetPitchModal = [this] { closeSetPitchModal(); };
    paintSlots.fill (PaintSlot::setPitchModal, [this] (juce::Graphics& g) { drawSetPitchModal (g); });

    // The ids passed by the caller are ignored; joinSelectedNotes() takes no list.
    commandHooks.joinSelectedNotes = [this] (const RollCommandHooks::NoteIds&) { joinSelectedNotes(); };
    inputHooks.joinSelection = [this] { joinSelectedNotes(); };
    commandHooks.joinSelectedPoints = [this] { joinSelectedPoints(); };
    commandHooks.joinNotes = [this] (int a, int b) -> int
    {
        const auto* noteA = findCachedNote (a);
        const auto* noteB = findCachedNote (b);
        // Equal ids would put the same note into the pair twice, so they are refused like an id
        // that is not found.
        if (noteA == nullptr || noteB == nullptr || a == b)
            return -1;
        // The notes are copied, so the join does not depend on the cached pointers staying valid
        // while the notes change.
        std::vector<NoteData> pair { *noteA, *noteB };
        // A trial join whose result is only tested for success: a refused pair returns -1 before
        // an undo step is pushed. The real join below gets the same seed.
        if (! joinNoteGroupResult (pair, { joinLen, joinRand, joinRMin, joinRMax }, joinSeed))
            return -1;
        pushGestureUndoOnce();
        return joinNoteGroup (std::move (pair), joinSeed);
    };

    keyCommands.hooks.hasLastTuning = [this] { return noteDialogs.lastTuning.valid; };
    keyCommands.hooks.applyLastTuningToSelection = [this] (const RollKeyCommandHooks::NoteIds&) { applyLastTuningToSelection(); };
    inputHooks.repaintKeyboardMidiDialog = [this]
    {
        if (noteDialogs.keyboardMidiDialog != nullptr)
            noteDialogs.keyboardMidiDialog->repaint();
    };
}

void PianoRollEditor::setNoteDialogs (RollNoteDialogHooks hooks)
{
    noteDialogs.hooks = std::move (hooks);
    // The panels' own factories where the caller gives none.
    if (! noteDialogs.hooks.makeJoinSettingsPanel)
        noteDialogs.hooks.makeJoinSettingsPanel = makeJoinSettingsDialog;
    if (! noteDialogs.hooks.makeScaleHighlightPanel)
        noteDialogs.hooks.makeScaleHighlightPanel = [] { return std::make_unique<ScaleHighlightDialog>(); };
    if (! noteDialogs.hooks.makeKeyboardMidiPanel)
        noteDialogs.hooks.makeKeyboardMidiPanel = [] { return std::make_unique<KeyboardMidiDialog>(); };
    // Refers to the stored hooks with the defaults filled in; the parameter has been moved from by
    // now.
    const auto& h = noteDialogs.hooks;
    // Assigning nullptr matters on a repeated call: if an earlier call gave makeTuneDialog and
    // this one does not, both tune commands are emptied again instead of keeping their old bodies.
    const auto offer = [] (auto& hook, bool available, auto body)
    {
        if (available)
            hook = body;
        else
            hook = nullptr;
    };
    offer (commandHooks.showTuneDialog, h.makeTuneDialog != nullptr,
           [this] (const RollCommandHooks::NoteIds&) { showTuneDialog(); });
    offer (commandHooks.showTunePointsDialog, h.makeTuneDialog != nullptr, [this] { showTunePointsDialog(); });
    offer (commandHooks.showJoinSettingsDialog, h.makeJoinSettingsPanel != nullptr, [this] { showJoinSettingsDialog(); });
    offer (commandHooks.showKeyboardMidiDialog, h.makeKeyboardMidiPanel != nullptr, [this] { showKeyboardMidiDialog(); });
    offer (commandHooks.showScaleHighlightDialog, h.makeScaleHighlightPanel != nullptr, [this] { showScaleHighlightDialog(); });
}

} // namespace tq
