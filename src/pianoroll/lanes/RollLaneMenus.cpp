// The point and segment menus of the controller lane and the expression curves, and what their
// items do.

#include "pianoroll/core/PianoRollEditor.h"

namespace tq
{
namespace
{

// Builds the popup menus for lane points and segments and carries out the chosen item. The item
// builders return plain lists; the show methods hand them to showRollPopupMenu with a callback
// that holds ids and indices rather than pointers. The point callbacks go to the two handle
// methods, which refresh the cache, look the lane or note up again and drop indices that no longer
// fit. Segment callbacks call the LFO dialog hook directly.
enum LanePointMenuId
{
    deletePoints = 1,
    copyValue = 2,
    pasteValue = 3,
    addLfo = 4,
    simplifyPoints = 5,
};

// Shows 0..1 as 0..127 for reading only: 0.5 gives 63.5 and is shown as 64, while the copied value
// keeps its full precision.
juce::String shownValue (double v) { return juce::String (static_cast<int> (std::lround (v * 127.0))); }
juce::String pointsText (int n) { return juce::String (n) + " point" + (n > 1 ? "s" : ""); }

// Items shared by both point menus, in order: delete, copy (one point), paste (a value copied),
// Add LFO (several points; enabled while the LFO dialog is there).
RollMenuItems lanePointMenuStart (int n, double singleValue, double copied, bool lfoDialog)
{
    RollMenuItems items { { deletePoints, "Delete " + pointsText (n) }, RollMenuItem::separator() };
    if (n == 1)
        items.push_back ({ copyValue, "Copy value (" + shownValue (singleValue) + ")" });
    // A negative copied value means that nothing has been copied yet, so a copied 0 still counts.
    if (copied >= 0.0)
        items.push_back ({ pasteValue, "Paste value (" + shownValue (copied) + ") to " + pointsText (n) });
    // Without the dialog the item is still listed, only disabled.
    if (n > 1)
        items.insert (items.end(), { RollMenuItem::separator(), { addLfo, "Add LFO...", lfoDialog } });
    return items;
}

// The id 1 belongs to this menu alone and is matched in the segment callbacks; in the point menus
// 1 means delete.
RollMenuItems laneSegmentMenuItems (bool lfoDialog) { return { { 1, "Add LFO...", lfoDialog } }; }

} // namespace

RollMenuItems PianoRollEditor::getCcPointMenuItems (int count) const
{
    // The single value is passed as 0.0, since pressControllerLane opens this menu for two or more
    // points and the copy item appears for exactly one.
    return lanePointMenuStart (count, 0.0, chromePress.lanes.copiedCcValue, commandHooks.openLfoDialogForLaneSegment != nullptr);
}

RollMenuItems PianoRollEditor::getExpressionPointMenuItems (int noteId, int tab, const std::set<int>& indices) const
{
    // Stays 0 when the note, the tab or the index does not fit. Otherwise it is the value of the
    // lowest chosen index, as a std::set is sorted.
    double single = 0.0;
    if (const auto* note = findCachedNote (noteId); note != nullptr && ! indices.empty() && tab >= 1 && tab <= 3)
        if (const auto& pts = note->expressionList (tab - 1); *indices.begin() < static_cast<int> (pts.size()))
            single = pts[(size_t) *indices.begin()].v;
    const int n = static_cast<int> (indices.size());
    auto items = lanePointMenuStart (n, single, chromePress.lanes.copiedExpressionValue,
                                     commandHooks.openLfoDialogForExpressionSegment != nullptr);
    // Simplifying is offered from three points on.
    if (n > 2)
        items.push_back ({ simplifyPoints, "Simplify " + juce::String (n) + " points  (Ctrl+Q)",
                           commandHooks.simplifyExpression != nullptr });
    return items;
}

void PianoRollEditor::showCcPointMenu (int laneId, std::set<int> indices, juce::Point<float> at)
{
    // The callback keeps its own copy of the indices, because the parameter is gone once this
    // method returns.
    showRollPopupMenu (*this, getCcPointMenuItems (static_cast<int> (indices.size())), at,
                       [laneId, indices] (PianoRollEditor& roll, int result) { roll.handleCcPointMenuChoice (laneId, indices, result); });
}

void PianoRollEditor::showCcSegmentMenu (int laneId, int first, juce::Point<float> at)
{
    showRollPopupMenu (*this, laneSegmentMenuItems (commandHooks.openLfoDialogForLaneSegment != nullptr), at,
                       [laneId, first] (PianoRollEditor& roll, int result)
                       {
                           // The hook is tested again at the time of the choice, not only when the
                           // item was built.
                           if (result == 1 && roll.commandHooks.openLfoDialogForLaneSegment)
                               roll.commandHooks.openLfoDialogForLaneSegment (laneId, first, first + 1);
                       });
}

void PianoRollEditor::showExpressionPointMenu (int noteId, int tab, std::set<int> indices, juce::Point<float> at)
{
    showRollPopupMenu (*this, getExpressionPointMenuItems (noteId, tab, indices), at,
                       [noteId, tab, indices] (PianoRollEditor& roll, int result)
                       { roll.handleExpressionPointMenuChoice (noteId, tab, indices, result); });
}

void PianoRollEditor::showExpressionSegmentMenu (int noteId, int tab, int first, juce::Point<float> at)
{
    showRollPopupMenu (*this, laneSegmentMenuItems (commandHooks.openLfoDialogForExpressionSegment != nullptr), at,
                       [noteId, tab, first] (PianoRollEditor& roll, int result)
                       {
                           if (result == 1 && roll.commandHooks.openLfoDialogForExpressionSegment)
                               roll.commandHooks.openLfoDialogForExpressionSegment (noteId, tab, first, first + 1);
                       });
}

void PianoRollEditor::handleCcPointMenuChoice (int laneId, const std::set<int>& indices, int result)
{
    // The indices date from the opening of the menu, so the lane is reloaded before they are
    // checked against it.
    refreshCCLaneCache();
    const auto* lane = findCachedLane (laneId);
    if (lane == nullptr || indices.empty())
        return;
    const int count = static_cast<int> (lane->points.size());
    const auto valid = [count] (int i) { return i >= 0 && i < count; };
    auto& copied = chromePress.lanes.copiedCcValue;
    if (result == deletePoints && count >= 2)
    {
        sequence->pushUndo();
        // Counts the points still present, because the lane keeps at least one. With three points,
        // all chosen, 2 and 1 are removed and 0 stays.
        int left = count;
        // Going from the highest index down keeps the lower ones right, as a removal shifts only
        // the points after it.
        for (auto i = indices.rbegin(); i != indices.rend() && left > 1; ++i)
            if (valid (*i))
            {
                sequence->removeCCPoint (laneId, *i);
                --left;
            }
        refreshCCLaneCache();
        // After a removal the old indices may name other points, so the selection is dropped.
        expr.ccPointSelection = {};
    }
    else if (result == copyValue && valid (*indices.begin()))
        copied = lane->points[(size_t) *indices.begin()].v;
    else if (result == pasteValue && copied >= 0.0)
    {
        sequence->pushUndo();
        // A copy of the points gives each one its own time back while only the value changes.
        const auto points = lane->points;
        for (const int i : indices)
            if (valid (i))
                sequence->setCCPoint (laneId, i, points[(size_t) i].t, copied);
        refreshCCLaneCache();
    }
    else if (result == addLfo && indices.size() >= 2 && commandHooks.openLfoDialogForLaneSegment)
        commandHooks.openLfoDialogForLaneSegment (laneId, *indices.begin(), *indices.rbegin());
    repaint();
}

void PianoRollEditor::handleExpressionPointMenuChoice (int noteId, int tab, const std::set<int>& indices, int result)
{
    refreshNoteCache();
    const auto* note = findCachedNote (noteId);
    if (note == nullptr || indices.empty() || tab < 1 || tab > 3)
        return;
    const int type = tab - 1;
    // A working copy: changes reach the note only when writeExpressionList stores the whole list.
    auto pts = note->expressionList (type);
    const auto valid = [&pts] (int i) { return i >= 0 && i < static_cast<int> (pts.size()); };
    auto& copied = chromePress.lanes.copiedExpressionValue;
    // An expression curve keeps two points, where the controller lane keeps one. With four points
    // and 1, 2 and 3 chosen, 3 and 2 go and 0 and 1 remain.
    if (result == deletePoints && pts.size() > 2)
    {
        sequence->pushUndo();
        // valid reads the size of the shrinking list, so each index is tested against what is
        // left.
        for (auto i = indices.rbegin(); i != indices.rend() && pts.size() > 2; ++i)
            if (valid (*i))
                pts.erase (pts.begin() + *i);
        writeExpressionList (noteId, type, pts);
        expr.exprPointSelection = {};
    }
    else if (result == copyValue && valid (*indices.begin()))
        copied = pts[(size_t) *indices.begin()].v;
    else if (result == pasteValue && copied >= 0.0)
    {
        sequence->pushUndo();
        for (const int i : indices)
            if (valid (i))
                pts[(size_t) i].v = copied;
        writeExpressionList (noteId, type, pts);
    }
    else if (result == addLfo && indices.size() >= 2 && commandHooks.openLfoDialogForExpressionSegment)
        commandHooks.openLfoDialogForExpressionSegment (noteId, tab, *indices.begin(), *indices.rbegin());
    else if (result == simplifyPoints && commandHooks.simplifyExpression)
        commandHooks.simplifyExpression ({ noteId }, tab);
    // The note cache is reloaded after each choice, so the repaint shows what was just written.
    refreshNoteCache();
    repaint();
}

} // namespace tq
