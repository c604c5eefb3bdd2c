// Presses on the quick action bar: the chevron, the settings gear, the eight commands and the
// flip pair, and the settings each command opens.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"

namespace tq
{

bool PianoRollEditor::pressQuickActionBar (const RollPointer& p)
{
    if (! p.modifiers.isLeftButtonDown() || isPointInOpenPanel (p.position.x, p.position.y))
        return false;
    auto& q = quickBar;
    // Where the help strip's close button overlaps the chevron, the chevron gives way and the
    // later tests go on.
    if (pressIn (q.chevronRect, p) && ! pressIn (bandPress.helpStrip.closeRect, p))
    {
        quickBarCollapsed = ! quickBarCollapsed;
        q.chevronHover = false;
        AppSettings::getInstance().set (&AppSettings::quickBarCollapsed, quickBarCollapsed);
        repaint();
        return true;
    }
    if (pressIn (q.gearRect, p))
    {
        openQuickActionSettings (q.gearTarget);
        repaint();
        return true;
    }
    const bool anything = ! selectedNoteIds.empty() || focusedNoteId >= 0;
    for (int i = 0; i < kQuickActionCount; ++i)
    {
        if (! pressIn (q.actionRects[static_cast<size_t> (i)], p))
            continue;
        // Selected pitch points alone are enough for a command, since Join and the LFO can work
        // from them. The flips below need a note.
        if (anything || ! selectedPoints.empty())
        {
            quickActionPressed (i);
            repaint();
        }
        return true;
    }
    const bool main = pressIn (q.flipRect, p);
    if (! main && ! pressIn (q.flipAltRect, p))
        return false;
    if (anything)
    {
        // With the vertical flip as the main one, the main button gives true == true, vertical,
        // and the second gives false == true, horizontal. With flipVerticalFirst false, both
        // results swap.
        const bool vertical = main == q.flipVerticalFirst;
        const RollCommandHooks::NoteIds ids = selectedNoteIds.empty()
                                                  ? RollCommandHooks::NoteIds { focusedNoteId }
                                                  : RollCommandHooks::NoteIds (selectedNoteIds.begin(), selectedNoteIds.end());
        callHook (vertical ? commandHooks.invertSelectionPitches : commandHooks.reverseSelectionInTime, ids);
        // The flip just used takes the main place, so pressing the second button swaps the pair
        // and pressing the main one leaves it.
        q.flipVerticalFirst = vertical;
        repaint();
    }
    return true;
}

void PianoRollEditor::quickActionPressed (int command)
{
    auto& h = commandHooks;
    const bool hasDialog = command == kQuickRamp || command == kQuickLfo || command == kQuickStrum
                           || command == kQuickChop || command == kQuickDetune;
    // A true result from the hook ends the press here, before the focused note is added to the
    // selection.
    if (hasDialog && h.focusQuickDialog && h.focusQuickDialog (command))
        return;
    if (selectedNoteIds.empty() && focusedNoteId >= 0)
        selectedNoteIds.insert (focusedNoteId);
    // This list can still be empty, when only pitch points are selected.
    const RollCommandHooks::NoteIds ids (selectedNoteIds.begin(), selectedNoteIds.end());
    const bool remembered = h.hasRememberedSetting && h.hasRememberedSetting (command);
    switch (command)
    {
        case kQuickRamp:
            if (! ids.empty())
                callHook (h.applyQuickRamp, ids);
            break;
        case kQuickLfo:
            if (remembered && ! ids.empty())
                callHook (h.applyLastLfoToSelection, ids);
            else
                openQuickActionSettings (kQuickLfo);
            break;
        case kQuickStrum: callHook (remembered ? h.quickStrum : h.showStrumDialog, ids); break;
        case kQuickJoin:
            // Points are joined only under the point tool and from two up; otherwise the notes get
            // their turn. One point and three notes therefore joins the notes.
            if (tool == kToolPoint && selectedPoints.size() > 1 && h.joinSelectedPoints)
                h.joinSelectedPoints();
            else if (ids.size() > 1 && h.joinSelectedNotes)
                h.joinSelectedNotes (ids);
            else if (ids.size() <= 1)
                showHeaderTip ("Join", "Select two or more notes to join them.");
            break;
        case kQuickChop:
            if (remembered)
                callHook (keyCommands.hooks.chopSelection, ids);
            else
                callHook (h.openChopForSegment, -1, -1, -1);
            break;
        case kQuickDetune: callHook (remembered ? h.applyLastUnisonToSelection : h.showUnisonDialog, ids); break;
        case kQuickArp: callHook (h.showArpDialog, ids); break;
        case kQuickQuantize:
            // Without the hook, or when it returns false, the notes are requantized directly.
            if (! (h.applyOpenQuantizeDialog && h.applyOpenQuantizeDialog()))
                callHook (h.requantizeSelection, ids);
            break;
        default: break;
    }
}

void PianoRollEditor::openQuickActionSettings (int command)
{
    auto& h = commandHooks;
    // The gear beside Join is drawn with no target of its own.
    if (command == -1 || command == kQuickJoin)
    {
        // Join's settings come before the selection check, so they open with nothing selected.
        callHook (h.showJoinSettingsDialog);
        return;
    }
    if (command < 0 || command >= kQuickActionCount)
        return;
    if (selectedNoteIds.empty() && focusedNoteId < 0 && selectedPoints.empty())
    {
        showHeaderTip ("Select notes first", "Its settings open on the notes they will change.");
        repaint();
        return;
    }
    if (command == kQuickLfo)
    {
        if (selectedNoteIds.empty())
        {
            if (focusedNoteId >= 0)
                selectedNoteIds.insert (focusedNoteId);
            else
                for (const auto& [noteId, index] : selectedPoints)
                    selectedNoteIds.insert (noteId);
        }
        // The checks above guarantee at least one id here. With several notes selected, only the
        // first in the set's order is used.
        const int noteId = *selectedNoteIds.begin();
        const auto* note = findCachedNote (noteId);
        if (note == nullptr)
            return;
        if (note->PP.size() < 2)
        {
            if (! readyLfoGeneratorNote (noteId))
                return;
            // Looked up again because the earlier pointer may not outlast a change to the cache.
            note = findCachedNote (noteId);
            if (note == nullptr)
                return;
        }
        std::vector<int> points;
        for (const auto& [id, index] : selectedPoints)
            if (id == noteId)
                points.push_back (index);
        // The range defaults to the whole curve: five points give 0 to 4. Collected points 1 and 3
        // narrow it to 1 to 3, while a single one leaves it whole.
        int first = 0, last = std::max (0, static_cast<int> (note->PP.size()) - 1);
        if (note->PP.size() > 1 && points.size() >= 2)
        {
            first = points.front();
            last = points.back();
        }
        callHook (h.openLfoGenerator, noteId, first, last);
        return;
    }
    const RollCommandHooks::NoteIds ids (selectedNoteIds.begin(), selectedNoteIds.end());
    switch (command)
    {
        case kQuickRamp: callHook (h.showRampDialog, ids); break;
        case kQuickStrum: callHook (h.showStrumDialog, ids); break;
        case kQuickChop: callHook (h.openChopForSegment, -1, -1, -1); break;
        case kQuickDetune: callHook (h.showUnisonDialog, ids); break;
        case kQuickArp: callHook (h.showArpDialog, ids); break;
        case kQuickQuantize: callHook (h.showQuantizeDialog, ids); break;
        default: break;
    }
}

} // namespace tq
