// The roll's edit shortcuts in their order, and the edit rules they run: undo, select all,
// copy, cut and paste of notes and of lane and expression ranges, duplicate, align, and the
// pitch moves of the arrow keys (step duplicate, point moves, transpose).

#include "app/ToolRegistry.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/input/keys/RollKeyHelpers.h"
#include "pianoroll/input/keys/RollKeyMatch.h"

#include <limits>

namespace tq
{
namespace
{

// Tolerance for treating a curve point as lying on the edge of a range. Copy and paste share it,
// so a point that copy takes as the edge is also one that paste keeps as the edge.
constexpr double kBoundaryReach = 1.0e-6;
// Longest gap, in milliseconds, between two step-duplicate presses that still counts as a repeat;
// the comparison includes the limit itself.
constexpr juce::uint32 kRepeatWindowMs = 1499;

// Builds the point that closes a clip at one of its ends, with time already in clip units. With
// keepExisting, a point within kBoundaryReach of the edge is reused with its handles; otherwise
// the value is interpolated there, so the clip starts and ends on the curve even where no point
// exists.
CCPoint boundaryPoint (const CCPointList& points, double at, double newT, double span, bool keepExisting)
{
    if (keepExisting)
        for (const auto& p : points)
            if (std::abs (p.t - at) <= kBoundaryReach)
            {
                // The handles are divided by span because clip time runs from 0 to 1. In a range 4
                // long, a hix of 2 becomes 0.5, and pasteCurveRange multiplies it back by the
                // target length.
                auto copy = p;
                copy.t = newT;
                copy.hix /= span;
                copy.hox /= span;
                return copy;
            }
    // Only time and value are set here; the other fields keep the defaults of CCPoint.
    CCPoint made;
    made.t = newT;
    made.v = interpolateLaneValue (points, at);
    return made;
}

// The set is ordered, so the command hooks receive the ids in ascending order.
std::vector<int> idsOf (const std::set<int>& ids) { return { ids.begin(), ids.end() }; }

} // namespace

// Cuts the part of a curve between x and y into a clip whose time runs from 0 to 1, so it can be
// pasted at another length. An empty or reversed range, or a curve without points, gives an empty
// clip; any other result holds at least the two edge points.
CCPointList copyCurveRange (const CCPointList& points, double x, double y, bool keepBoundaryPoints)
{
    const double span = y - x;
    if (! (span > 0.0) || points.empty())
        return {};
    CCPointList clip;
    clip.push_back (boundaryPoint (points, x, 0.0, span, keepBoundaryPoints));
    // When edge points are reused, points within the tolerance are left out of the loop, or the
    // same point would enter the clip twice. Without reuse the strict comparison alone drops
    // points exactly on x or y.
    const double reach = keepBoundaryPoints ? kBoundaryReach : 0.0;
    for (const auto& p : points)
    {
        if (p.t > x + reach && p.t < y - reach)
        {
            auto copy = p;
            // For x = 2 and y = 6, a point at 3 becomes (3 - 2) / 4 = 0.25.
            copy.t = (p.t - x) / span;
            copy.hix /= span;
            copy.hox /= span;
            clip.push_back (copy);
        }
    }
    clip.push_back (boundaryPoint (points, y, 1.0, span, keepBoundaryPoints));
    return clip;
}

// Replaces the inside of from..to with the clip, stretched to that length, and returns the new
// list; the inputs stay unchanged. Points outside the range and on its edges survive. A pasted
// point that would land on a survivor is shifted inwards by nudge, and lowest and highest bound
// each pasted time.
CCPointList pasteCurveRange (const CCPointList& points, const CCPointList& clip, double from, double to, double nudge,
                             double lowest, double highest)
{
    CCPointList out;
    for (const auto& p : points)
        if (p.t <= from + kBoundaryReach || p.t >= to - kBoundaryReach)
            out.push_back (p);
    // Fixes how many entries are survivors. The crowding test looks only at these, so pasted
    // points never push each other aside, however dense the clip is.
    const size_t kept = out.size();
    const double length = to - from, middle = (from + to) * 0.5;
    for (const auto& c : clip)
    {
        auto p = c;
        p.t = std::clamp (from + length * c.t, lowest, highest);
        p.hix *= length;
        p.hox *= length;
        // Survivors on the edges usually meet the clip's first and last points. With from 4, to 8
        // and nudge 0.002, the clip point for 4 moves to 4.002 and the one for 8 to 7.998, which
        // leaves a steep step between the old edge value and the pasted one.
        const bool crowded = std::any_of (out.begin(), out.begin() + static_cast<std::ptrdiff_t> (kept),
                                          [&p] (const CCPoint& q) { return std::abs (q.t - p.t) <= 0.001; });
        if (crowded)
            p.t = std::clamp (p.t + (p.t < middle ? nudge : -nudge), lowest, highest);
        out.push_back (p);
    }
    // Needed because the pasted points were appended after the survivors, including those that lie
    // beyond the range.
    sortPointsByTime (out.begin(), out.end());
    return out;
}

// Tests the shortcuts from top to bottom and runs the first match. True means the key is used up,
// which includes matches that had nothing to act on; false leaves it to the caller. The order
// matters, since some branches fall through when their helper finds no work.
bool PianoRollEditor::editShortcutKey (const juce::KeyPress& key)
{
    using namespace keymatch;
    const auto& registry = getToolRegistry();
    auto& hooks = keyCommands.hooks;
    // A copy taken on entry, so a command that changes the selection while it runs does not alter
    // the list it was given.
    const auto ids = idsOf (selectedNoteIds);
    const bool selected = ! selectedNoteIds.empty();
    // Hooks may be unset. The key is still reported as used, so it does not trigger something else
    // further on.
    const auto run = [&ids] (const std::function<void (const RollCommandHooks::NoteIds&)>& f)
    {
        if (f)
            f (ids);
        return true;
    };
    const auto call = [] (const std::function<void()>& f)
    {
        if (f)
            f();
        return true;
    };

    if (is (key, 's', kCtrl))
    {
        // Without a save handler, Ctrl+S opens the export modal instead.
        if (onSaveSketch)
            onSaveSketch();
        else
            openExportModal (2);
        return true;
    }
    // The comma operator runs the command, which returns nothing, and then yields true.
    if (is (key, 'z', kCtrl))
        return undoFromKey (false), true;
    if (is (key, 'z', kCtrl | kShift) || is (key, 'y', kCtrl))
        return undoFromKey (true), true;
    if (is (key, 'a', kCtrl))
        return selectAllFromKey(), true;
    // Without selected notes the key is swallowed rather than passed on. The same holds for the
    // other note tools below that test selected.
    if (registry.keyMatchesAction (quickRamp, key))
        return selected ? run (commandHooks.applyQuickRamp) : true;
    if (isCtrlOf (registry, quickRamp, key))
        return selected ? run (commandHooks.showRampDialog) : true;
    // While the groove dialog is open the key does nothing, so it cannot open a second time.
    if (is (key, 'g', kShift))
        return grooveDialogOpen ? true : call (commandHooks.showGrooveDialog);
    if (is (key, 'q', kShift))
        return selected ? run (commandHooks.showQuantizeDialog) : true;
    // Q and N keep their fixed commands only while no action is bound to the letter: a key the
    // user bound in the key editor acts at once.
    const bool letterBound = registry.findActionForKey (-1, static_cast<int> (key.getTextCharacter())).conflict;
    if (is (key, 'q', 0) && ! letterBound)
    {
        // An open quantize dialog gets the key first. Only when the hook is unset or returns false
        // does Q requantize the selection.
        if (commandHooks.applyOpenQuantizeDialog && commandHooks.applyOpenQuantizeDialog())
            return true;
        return selected ? run (commandHooks.requantizeSelection) : true;
    }
    // simplifyFromKey returns false when it has no target, and the key then goes on to the tests
    // below.
    if (is (key, 'q', kCtrl) && simplifyFromKey())
        return true;
    if (isLetter (key, 'n') && ! key.getModifiers().isCtrlDown() && ! letterBound && alignNoteOnFromKey())
        return true;
    // Tells whether a command has a remembered setting. An unset hook counts as no, so the strum
    // and chop keys then open their dialogs instead of applying at once.
    const auto remembered = [this] (int command)
    {
        return commandHooks.hasRememberedSetting && commandHooks.hasRememberedSetting (command);
    };
    if (registry.keyMatchesAction (actionStrum, key))
        return selected ? run (remembered (2) ? commandHooks.quickStrum : commandHooks.showStrumDialog) : true;
    if (isCtrlOf (registry, actionStrum, key))
        return selected ? run (commandHooks.showStrumDialog) : true;
    const auto openChop = [this]
    {
        if (commandHooks.openChopForSegment)
            commandHooks.openChopForSegment (-1, -1, -1);
        return true;
    };
    if (registry.keyMatchesAction (actionChop, key))
        return selected ? (remembered (4) ? run (hooks.chopSelection) : openChop()) : true;
    if (isCtrlOf (registry, actionChop, key))
        return selected ? openChop() : true;
    if (registry.keyMatchesAction (actionEquation, key))
        return call (hooks.showEquationDialog);
    if (registry.keyMatchesAction (actionUnison, key))
        return selected ? run (commandHooks.showUnisonDialog) : true;
    // Tuning also accepts selected pitch points, unlike the other tools here, so it has its own
    // test for a target.
    const bool tuneTarget = selected || ! selectedPoints.empty();
    if (registry.keyMatchesAction (actionTune, key))
    {
        if (! tuneTarget)
            return true;
        // The last tuning is reapplied only to selected notes. With just points selected the
        // dialog opens, and the id list passed to it is empty.
        if (selected && hooks.hasLastTuning && hooks.hasLastTuning())
            return run (hooks.applyLastTuningToSelection);
        return run (commandHooks.showTuneDialog);
    }
    if (isCtrlOf (registry, actionTune, key))
        return tuneTarget ? run (commandHooks.showTuneDialog) : true;
    // Joining needs the point tool and at least two points. If either is missing, the key is not
    // consumed here.
    if (registry.keyMatchesAction (quickJoin, key) && tool == kToolPoint && selectedPoints.size() >= 2)
        return call (commandHooks.joinSelectedPoints);

    // One key copies three kinds of content: first a lane range, then an expression range, then
    // notes. A range counts only while the panel shows a matching tab, so a range left on in a
    // closed panel does not block copying notes.
    if (is (key, 'c', kCtrl))
    {
        const bool lanePanel = expressionPanelOpen && expressionLaneTab == kExpressionController;
        if (expr.ccLaneRange.on && lanePanel && expressionCcLaneId >= 0)
            copyLaneRange();
        else if (expr.exprLaneRange.on && expr.exprLaneRange.noteId >= 0 && expressionPanelOpen
                 && expressionLaneTab >= kExpressionPressure && expressionLaneTab <= kExpressionPan)
            copyExpressionRange();
        else
            copySelectionToClipboard();
        return true;
    }
    if (is (key, 'x', kCtrl))
    {
        if (selected)
            cutNotesFromKey();
        return true;
    }
    // Mirrors the copy order: lane, then expression, then notes. The curve branches accept plain
    // Ctrl+V only, so Ctrl+Shift+V goes to pasteNotes even when a curve clip exists. The
    // expression branch also needs a focused note that the sequence still holds.
    if (is (key, 'v', kCtrl) || is (key, 'v', kCtrl | kShift))
    {
        const bool anyCurveClip = ! keyCommands.laneClipboard.empty() || ! keyCommands.curveClipboard.empty();
        if (is (key, 'v', kCtrl) && expressionPanelOpen && expressionLaneTab == kExpressionController
            && expressionCcLaneId >= 0 && anyCurveClip)
            pasteLaneRange();
        else if (is (key, 'v', kCtrl) && ! keyCommands.curveClipboard.empty() && expressionPanelOpen
                 && expressionLaneTab >= kExpressionPressure && expressionLaneTab <= kExpressionPan
                 && focusedNoteId >= 0 && sequence->findNote (focusedNoteId) != nullptr)
            pasteExpressionRange();
        else
            pasteNotes (key.getModifiers().isShiftDown());
        return true;
    }
    if (is (key, 'd', kCtrl) || is (key, 'a', kCtrl | kShift))
        return deselectAllFromKey(), true;
    if (is (key, 'b', kCtrl) || is (key, 'b', kCtrl | kShift))
    {
        // With Shift the copies go before the selection, otherwise after it.
        if (selected)
            duplicateSelectionFromKey (key.getModifiers().isShiftDown());
        return true;
    }
    if (is (key, 'p', kShift))
        return togglePitchPointsHidden(), true;
    return false;
}

// Runs one undo or redo step. It stops early, changing nothing, when undoWaitsForToolPreview
// returns true or the sequence has no step in that direction.
void PianoRollEditor::undoFromKey (bool redo)
{
    if (undoWaitsForToolPreview (*this, redo) || (redo ? ! sequence->canRedo() : ! sequence->canUndo()))
        return;
    clearNoteStrikes();
    if (redo)
        sequence->redo();
    else
        sequence->undo();
    afterUndoRedo();
    refreshNoteCache();
    pruneStaleSelection();
    repaint();
}

// Under the point tool this selects pitch points, under other tools notes. Either way the earlier
// point and segment selections are dropped.
void PianoRollEditor::selectAllFromKey()
{
    selectedPoints.clear();
    selectedSegments.clear();
    if (tool == kToolPoint)
    {
        // With notes selected, only their points are taken; with none selected, the points of
        // every cached note are.
        const bool all = selectedNoteIds.empty();
        for (const auto& n : noteCache)
            if (all || selectedNoteIds.count (n.id) != 0)
                for (int i = 0; i < static_cast<int> (n.PP.size()); ++i)
                    selectedPoints.insert ({ n.id, i });
        pointBoxRequested = ! selectedPoints.empty();
    }
    else
    {
        pointBoxRequested = false;
        for (const auto& n : noteCache)
            if (! n.ghosted)
                selectedNoteIds.insert (n.id);
        if (noteCache.begin() != noteCache.end())
            focusedNoteId = noteCache.begin()->id;
        keyCommands.selectionBoxForPencil = true;
    }
    repaint();
}

// Also switches off the lane and expression ranges and cursors. Copy and paste read those flags,
// so afterwards Ctrl+C copies notes again and a curve paste starts from ruler.pastePosition.
void PianoRollEditor::deselectAllFromKey()
{
    focusedNoteId = -1;
    selectedNoteIds.clear();
    selectedPoints.clear();
    selectedSegments.clear();
    timeSelectionActive = false;
    keyCommands.selectionBoxForPencil = false;
    expr.ccLaneRange.on = false;
    expr.ccLaneCursor.on = false;
    expr.exprLaneCursor.on = false;
    expr.exprLaneRange.on = false;
    repaint();
}

// Picks what Ctrl+Q simplifies, from the most specific target to the most general: a controller
// lane, pitch points, expression points, whole notes. It returns false when nothing fits.
bool PianoRollEditor::simplifyFromKey()
{
    // The lane is chosen only while no note is selected or focused; otherwise the notes take
    // precedence.
    if (expressionPanelOpen && expressionLaneTab == kExpressionController && expressionCcLaneId >= 0
        && selectedNoteIds.empty() && focusedNoteId < 0)
    {
        openLaneSimplify();
        return true;
    }
    if (tool == kToolPoint && ! selectedPoints.empty())
    {
        std::set<int> owners;
        for (const auto& p : selectedPoints)
            owners.insert (p.first);
        // Points spread over several notes cannot go to the single-note dialog, so their owners
        // join the note selection and are simplified as whole notes.
        if (owners.size() > 1)
        {
            selectedNoteIds.insert (owners.begin(), owners.end());
            simplifySelection();
            return true;
        }
        // One or two points are too few for this path; the key then falls back to the selected or
        // focused note below.
        if (selectedPoints.size() > 2)
        {
            openPitchPointSimplify (*owners.begin(), selectedPoints);
            return true;
        }
    }
    if (! selectedNoteIds.empty() || focusedNoteId >= 0)
    {
        // An expression point selection needs both indices and an owner to count; otherwise the
        // notes themselves are simplified.
        const auto& sel = expr.exprPointSelection;
        if (sel.indices.empty() || sel.owner == -1)
            simplifySelection();
        else
            openExpressionSimplify();
        return true;
    }
    return false;
}

// Works on the selected notes, or on the focused one when none is selected. With neither it
// returns false, so N stays free for later tests. With a target it returns true even if no pitch
// changed.
bool PianoRollEditor::alignNoteOnFromKey()
{
    std::set<int> ids = selectedNoteIds;
    if (ids.empty() && focusedNoteId >= 0)
        ids.insert (focusedNoteId);
    if (ids.empty())
        return false;
    sequence->pushUndo();
    bool changed = false;
    // The call stands on the left of || on purpose: the other way round, the first change would
    // short-circuit and leave the remaining notes untouched.
    for (const int id : ids)
        changed = sequence->rebaseNotePitchOnCurveStart (id) || changed;
    if (changed)
    {
        refreshNoteCache();
        repaint();
    }
    return true;
}

// Copies the marked part of the controller lane. The range ends may be stored in either order,
// hence min and max. With an unreadable or empty lane or a zero-width range the clipboards keep
// their earlier content.
void PianoRollEditor::copyLaneRange()
{
    auto& k = keyCommands;
    const double x = std::min (expr.ccLaneRange.from, expr.ccLaneRange.to);
    const double y = std::max (expr.ccLaneRange.from, expr.ccLaneRange.to);
    const auto lane = readLane (*sequence, expressionCcLaneId);
    if (! lane || ! (x < y) || lane->points.empty())
        return;
    k.laneClipboard = copyCurveRange (lane->points, x, y, false);
    k.laneClipboardLaneId = lane->id;
    k.laneClipboardLength = y - x;
    // The clip goes into both clipboards, so it can be pasted into an expression curve as well as
    // into a lane.
    k.curveClipboard = k.laneClipboard;
    k.curveClipboardKind = kCurveClipLane;
    k.curveClipboardLength = y - x;
}

void PianoRollEditor::copyExpressionRange()
{
    auto& k = keyCommands;
    const auto& range = expr.exprLaneRange;
    const double x = std::min (range.from, range.to), z = std::max (range.from, range.to);
    const auto* note = findCachedNote (range.noteId);
    if (note == nullptr || ! (x < z))
        return;
    // The tab number is one higher than the index of the expression list; the paste uses the same
    // offset.
    const auto& curve = note->expressionList (expressionLaneTab - 1);
    if (curve.empty())
        return;
    // Unlike the lane copy, existing points on the range edges are kept with their handles.
    k.curveClipboard = copyCurveRange (curve, x, z, true);
    k.curveClipboardKind = expressionLaneTab;
    k.curveClipboardLength = z - x;
    k.laneClipboard = k.curveClipboard;
    k.laneClipboardLaneId = -1;
    k.laneClipboardLength = z - x;
}

// Pastes into the marked lane range, stretching the clip to fit. Without a range it starts at the
// lane cursor, or at ruler.pastePosition, and uses the clip's own length.
void PianoRollEditor::pasteLaneRange()
{
    auto& k = keyCommands;
    const auto lane = readLane (*sequence, expressionCcLaneId);
    if (! lane)
        return;
    sequence->pushUndo();
    const bool fromLane = ! k.laneClipboard.empty();
    const auto& clip = fromLane ? k.laneClipboard : k.curveClipboard;
    const double f = fromLane ? k.laneClipboardLength : (k.curveClipboardLength > 0.01 ? k.curveClipboardLength : 1.0);
    double start = 0.0, end = 0.0;
    if (expr.ccLaneRange.on)
    {
        start = std::min (expr.ccLaneRange.from, expr.ccLaneRange.to);
        end = std::max (expr.ccLaneRange.from, expr.ccLaneRange.to);
    }
    else
    {
        start = expr.ccLaneCursor.on ? expr.ccLaneCursor.beat : ruler.pastePosition;
        end = start + f;
    }
    // Time before 0 is cut off the target rather than shifted: a range from -1 to 3 becomes start
    // 0 with length 3. A range left with less than 0.001 falls back to the clip length.
    const double z = std::max (0.0, start);
    double length = end - z;
    if (length < 0.001)
        length = f;
    const auto points = pasteCurveRange (lane->points, clip, z, z + length, 0.002, 0.0, std::numeric_limits<double>::max());
    sequence->setCCLanePoints (lane->id, points);
    refreshCCLaneCache();
    // The point list has just been replaced, so selected indices would refer to other points.
    expr.ccPointSelection = {};
    repaint();
}

// Pastes into the curve of the focused note, where positions are fractions of the note from 0 to
// 1. A marked range on that same note sets the target; a range or cursor belonging to another note
// is ignored.
void PianoRollEditor::pasteExpressionRange()
{
    const auto& k = keyCommands;
    const auto* note = findCachedNote (focusedNoteId);
    if (note == nullptr || k.curveClipboard.empty())
        return;
    // Copied because note points into noteCache, while the values are still needed after the edits
    // begin.
    const NoteData target = *note;
    sequence->pushUndo();
    double h = 0.0, l = 0.0;
    if (expr.exprLaneRange.on && expr.exprLaneRange.noteId == target.id)
    {
        h = std::min (expr.exprLaneRange.from, expr.exprLaneRange.to);
        l = std::max (expr.exprLaneRange.from, expr.exprLaneRange.to);
    }
    else
    {
        // Without a cursor, the paste position is converted to a fraction: for a note at beat 4
        // with length 2, position 5 gives 0.5. The lower bound on the length prevents a division
        // by zero, and the clamp holds positions outside the note at its ends.
        h = expr.exprLaneCursor.on && expr.exprLaneCursor.noteId == target.id
                ? expr.exprLaneCursor.at
                : std::clamp ((ruler.pastePosition - target.start) / std::max (target.len, 1.0e-9), 0.0, 1.0);
        // The end stops at the note's end, which squeezes the clip: from 0.9 with a clip length of
        // 0.3, the target is 0.9 to 1.0.
        l = std::min (1.0, h + (k.curveClipboardLength > 0.01 ? k.curveClipboardLength : 0.2));
    }
    const int type = expressionLaneTab - 1;
    writeExpressionList (target.id, type, pasteCurveRange (target.expressionList (type), k.curveClipboard, h, l, 0.0015, 0.0, 1.0));
    expr.exprPointSelection = {};
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::cutNotesFromKey()
{
    copySelectionToClipboard();
    double start = 0.0, end = 0.0;
    // The time span must be read before the deletion, while the selected notes still exist.
    const bool span = getSelectedNotesTimeSpan (start, end);
    deleteSelectedNotes();
    if (span)
        snapOverlappingNotesToTuning (start, end, {});
    selectedPoints.clear();
    selectedSegments.clear();
    focusedNoteId = -1;
    refreshNoteCache();
    repaint();
}

// Copies the cached notes with the given ids and reports their overall time span. With no match
// the list is empty and earliest and latest keep their extreme start values, so callers must check
// for an empty list before using them.
std::vector<NoteData> PianoRollEditor::cachedNotesOf (const std::set<int>& ids, double& earliest, double& latest) const
{
    std::vector<NoteData> notes;
    earliest = 1.0e18;
    latest = -1.0e18;
    for (const auto& n : noteCache)
        if (ids.count (n.id) != 0)
        {
            notes.push_back (n);
            earliest = std::min (earliest, n.start);
            latest = std::max (latest, n.getEnd());
        }
    return notes;
}

void PianoRollEditor::duplicateSelectionFromKey (bool before)
{
    double s = 0.0, e = 0.0;
    const auto copies = cachedNotesOf (selectedNoteIds, s, e);
    if (copies.empty())
        return;
    // A non-empty time selection sets the distance; otherwise the notes' own span does. Notes from
    // beat 2 to 5 are repeated 3 beats on, but 4 beats on with a time selection 4 beats wide,
    // which keeps rests in the pattern.
    double d = timeSelectionActive && timeSelectionStart < timeSelectionEnd ? timeSelectionEnd - timeSelectionStart : e - s;
    if (before)
    {
        // Refuses the whole copy if its first note would start before beat 0. With s = 2 and d = 3
        // it would start at -1; with s = 3 it starts at 0 and is allowed. The small tolerance
        // absorbs rounding.
        if (s - d < -1.0e-9)
        {
            status.modeHint = "No room before the song start for a copy";
            repaint();
            return;
        }
        d = -d;
    }
    sequence->pushUndo();
    addShiftedCopies (*sequence, copies, d, {}, selectedNoteIds, focusedNoteId);
    selectedPoints.clear();
    selectedSegments.clear();
    pointBoxRequested = false;
    refreshNoteCache();
    snapNotesToTuning (selectedNoteIds);
    repaint();
}

void PianoRollEditor::togglePitchPointsHidden()
{
    auto& hidden = keyCommands.pitchPointsHidden;
    hidden = ! hidden;
    status.modeHint = hidden ? "Pitch points hidden  |  Shift+P to show" : "Pitch points shown  |  Shift+P to hide";
    repaint();
}

// ---- pitch moves of the arrow keys ------------------------------------------------------------

void PianoRollEditor::followPitchMove (int oldLow, int oldHigh, int newLow, int newHigh, int step)
{
    // Scrolls the rows along with a transposition. oldLow to oldHigh and newLow to newHigh are the
    // pitch spans before and after, and shouldFollowTranspose decides from them whether the view
    // moves.
    if (step == 0 || ! shouldFollowTranspose (oldLow, oldHigh, newLow, newHigh))
        return;
    if (rowsFolded)
    {
        // With folded rows a semitone need not equal one row, so the distance is measured in rows,
        // from the lowest moved note.
        const double rows = pitchToRow (oldLow) - pitchToRow (oldLow + step);
        scrollRows = clampScrollRows (scrollRows - static_cast<float> (-rows));
    }
    else
        scrollRows = std::clamp (scrollRows - static_cast<float> (step), 0.0f, std::max (0.0f, 128.0f - getVisibleRows()));
}

namespace
{

// One planned pitch change. Moves are collected for all notes before anything is written, so a
// single note that leaves the range cancels the command without an edit or an undo step. start is
// carried along because the setter takes pitch and start together.
struct PitchMove
{
    int id = 0;
    double start = 0.0;
    int oldNote = 0, newNote = 0;
    double fine = 0.0;
};

// Starts inverted, low at 128 and high at -1, so the first note added sets both ends.
struct PitchRange
{
    int oldLow = 128, oldHigh = -1, newLow = 128, newHigh = -1;
    void add (const PitchMove& m)
    {
        oldLow = std::min (oldLow, m.oldNote);
        oldHigh = std::max (oldHigh, m.oldNote);
        newLow = std::min (newLow, m.newNote);
        newHigh = std::max (newHigh, m.newNote);
    }
};

// The raw pitch of an EDO step leaves the keyboard (the step itself clamps).
bool edoStepLeavesRange (const NoteData& n, int steps, double stepSemitones)
{
    // Checks the unclamped pitch: 126.8 plus one step of 0.5 gives 127.3 and is refused. The
    // tolerance lets rounding noise at 0 and 127 pass.
    const double raw = n.getExactPitch() + steps * stepSemitones;
    return raw < -1.0e-9 || raw > 127.0 + 1.0e-9;
}

} // namespace

// The first press adds shifted copies and selects them; further presses within the repeat window
// move those copies. From note 60 with step 1, the first press adds 61, and a quick second press
// turns that copy into 62. Returns false, with nothing changed, when no note is found or one would
// leave 0..127.
bool PianoRollEditor::stepDuplicateSelection (int step)
{
    std::set<int> ids = selectedNoteIds;
    if (focusedNoteId >= 0)
        ids.insert (focusedNoteId);
    std::vector<PitchMove> moves;
    std::vector<NoteData> sources;
    const bool edo = isEdoGridActive();
    for (const auto& n : noteCache)
    {
        if (ids.count (n.id) == 0)
            continue;
        PitchMove m { n.id, n.start, n.nn, n.nn + step, n.mp };
        if (edo)
        {
            if (edoStepLeavesRange (n, step, getEdoStepSemitones()))
                return false;
            const auto r = transposeNotePitch (n, step);
            m.newNote = r.noteNumber;
            m.fine = r.fineOffset;
        }
        if (m.newNote < 0 || m.newNote > 127)
            return false;
        moves.push_back (m);
        // Filled in step with moves, so the same index refers to the same note in both.
        sources.push_back (n);
    }
    if (moves.empty())
        return false;

    auto& k = keyCommands;
    const auto now = clock->millisecondCounter();
    std::set<int> present;
    for (const auto& m : moves)
        present.insert (m.id);
    // A repeat requires exactly the ids left by the previous press. If the selection changed in
    // between, new copies are made even within the time window.
    const bool repeat = present == k.lastNudgeIds && now - k.lastNudgeTime <= kRepeatWindowMs;
    sequence->pushUndo();
    std::set<int> collected;
    PitchRange range;
    {
        SequenceEditScope scope (*sequence);
        for (size_t i = 0; i < moves.size(); ++i)
        {
            const auto& m = moves[i];
            range.add (m);
            if (repeat)
            {
                sequence->setNotePitchAndStartById (m.id, m.newNote, m.start);
                if (edo)
                    sequence->setNoteFinePitch (m.id, m.fine);
                collected.insert (m.id);
            }
            else
            {
                auto copy = sources[i];
                copy.nn = m.newNote;
                copy.mp = m.fine;
                collected.insert (sequence->addNoteCopy (copy));
            }
        }
    }
    refreshNoteCache();
    snapNotesToTuning (collected);
    // The copies become the selection, which is what lets the next press recognise them as a
    // repeat.
    selectedNoteIds = collected;
    focusedNoteId = *collected.begin();
    selectedPoints.clear();
    selectedSegments.clear();
    k.lastNudgeIds = collected;
    k.lastNudgeTime = now;
    followPitchMove (range.oldLow, range.oldHigh, range.newLow, range.newHigh, step);
    refreshNoteCache();
    repaint();
    return true;
}

// Moves the selected pitch points by one grid step, or by 12 semitones with octave.
void PianoRollEditor::movePointsFromKey (int direction, bool octave)
{
    std::set<std::pair<int, int>> moved = selectedPoints;
    // A segment lies between the point of its index and the next one, so both ends move. The set
    // removes shared ends: segments 1 and 2 move points 1, 2 and 3 once each.
    for (const auto& [id, segment] : selectedSegments)
    {
        moved.insert ({ id, segment });
        moved.insert ({ id, segment + 1 });
    }
    const double delta = (octave ? 12.0 : getEdoStepSemitones()) * direction;
    std::map<int, std::vector<int>> perNote;
    // Selected indices may be out of date, so points whose note or index no longer exists are
    // dropped before the undo step is pushed.
    for (const auto& [id, index] : moved)
        if (const auto* n = findCachedNote (id); n != nullptr && index >= 0 && index < static_cast<int> (n->PP.size()))
            perNote[id].push_back (index);
    if (perNote.empty())
        return;
    sequence->pushUndo();
    for (const auto& [id, indices] : perNote)
    {
        // Works from a copy, so every new pitch is computed from the positions before the move.
        const NoteData note = *findCachedNote (id);
        for (const int i : indices)
        {
            const auto& p = note.PP[static_cast<size_t> (i)];
            sequence->movePitchPoint (id, i, p.t, p.p + delta);
        }
    }
    refreshNoteCache();
    if (tuningSnapActive())
    {
        std::set<int> whole;
        std::set<std::pair<int, int>> single;
        for (const auto& [id, indices] : perNote)
        {
            const auto* n = findCachedNote (id);
            // A note whose points all share one pitch is snapped as a whole. In a bent note only
            // the moved points are snapped, so the rest of its shape stays.
            const bool flat = n != nullptr && std::all_of (n->PP.begin(), n->PP.end(), [n] (const PitchPoint& p)
                                                           { return std::abs (p.p - n->PP.front().p) <= 1.0e-6; });
            if (flat)
                whole.insert (id);
            else
                for (const int i : indices)
                    single.insert ({ id, i });
        }
        snapNotesToTuning (whole);
        snapPointsToTuning (single);
    }
    for (const auto& entry : perNote)
    {
        // Runs after the snapping, so the group receives the final shape.
        reanchorLfoSegments (entry.first);
        sequence->copyShapeToGroup (entry.first);
    }
    refreshNoteCache();
    repaint();
}

// Transposes the selected and focused notes, or every cached note when there are none. Ctrl moves
// by octaves and takes precedence over Shift, which moves by one EDO step while that grid is
// active. If one note would leave 0..127, none moves and the result is false.
bool PianoRollEditor::transposeFromKey (int direction, bool ctrl, bool shift)
{
    std::set<int> ids = selectedNoteIds;
    if (focusedNoteId >= 0)
        ids.insert (focusedNoteId);
    const bool all = ids.empty();
    const bool edo = isEdoGridActive();
    std::vector<PitchMove> moves;
    for (const auto& n : noteCache)
    {
        if (! all && ids.count (n.id) == 0)
            continue;
        PitchMove m { n.id, n.start, n.nn, n.nn, n.mp };
        if (shift && edo && ! ctrl)
        {
            if (edoStepLeavesRange (n, direction, getEdoStepSemitones()))
                return false;
            const auto r = transposeNotePitch (n, direction);
            m.newNote = r.noteNumber;
            m.fine = r.fineOffset;
        }
        else if (ctrl)
            m.newNote = n.nn + 12 * direction;
        else if (scaleHighlight && scaleLock)
        {
            // Steps on until a scale note is found: in C major, 60 moved up skips 61 and lands on
            // 62. If the search runs off the keyboard it stops at -1 or 128, which the range check
            // below rejects.
            int next = n.nn + direction;
            while (next >= 0 && next <= 127 && ! isPitchClassInScale (next))
                next += direction;
            m.newNote = next;
        }
        else
            m.newNote = n.nn + direction;
        if (m.newNote < 0 || m.newNote > 127)
            return false;
        moves.push_back (m);
    }
    if (moves.empty())
        return false;
    sequence->pushUndo();
    std::set<int> moved;
    PitchRange range;
    {
        SequenceEditScope scope (*sequence);
        for (const auto& m : moves)
        {
            range.add (m);
            sequence->setNotePitchAndStartById (m.id, m.newNote, m.start);
            if (edo)
                sequence->setNoteFinePitch (m.id, m.fine);
            moved.insert (m.id);
        }
    }
    // Under scale lock the notes can move by different amounts; the first note's distance stands
    // for all of them in the scroll.
    followPitchMove (range.oldLow, range.oldHigh, range.newLow, range.newHigh, moves.front().newNote - moves.front().oldNote);
    refreshNoteCache();
    snapNotesToTuning (moved);
    refreshNoteCache();
    updateChordPreviewAudition();
    repaint();
    return true;
}

} // namespace tq
