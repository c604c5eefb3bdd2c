// The tool, view and transport keys at the end of the key chain: tools, view switches, Space
// (with the Stamp tool's audition latch), Delete, the arrows, Join, the LFO generator and the
// scopes. A key none of them takes is reported as not used.

#include "app/ToolRegistry.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/commands/RollToolDialogSwitch.h"
#include "pianoroll/input/keys/RollKeyHelpers.h"
#include "pianoroll/input/keys/RollKeyMatch.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{
namespace
{

// Applies to Space with the Stamp tool only; see spaceWithStampTool.
constexpr juce::uint32 kSpaceDebounceMs = 200;

} // namespace

// Tests run in the numbered order and the first match takes the key, so a tool bound to a key wins
// over every later use of that key. Some branches decline and let later tests see the key, for
// instance the LFO keys when no note is chosen.
bool PianoRollEditor::toolViewKey (const juce::KeyPress& key)
{
    using namespace keymatch;
    const auto& registry = getToolRegistry();
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const int flags = flagsOf (key);

    // 1 tools
    static constexpr std::pair<int, PianoRollTool> toolKeys[] = {
        { toolPoint, kToolPoint }, { toolPencil, kToolPencil }, { toolSelect, kToolSelect }, { toolCut, kToolCut },
        { toolBrush, kToolBrush }, { toolStamp, kToolStamp },   { toolPerform, kToolPerform },
    };
    for (const auto& [action, newTool] : toolKeys)
        if (registry.keyMatchesAction (action, key))
        {
            selectToolFromKey (newTool);
            return true;
        }

    // 2 the Perform tool's wheel target
    if (tool == kToolPerform && isLetter (key, 'w') && ! mods.isCtrlDown())
    {
        auto& take = timerState.take;
        // Steps through 0, 1, 2, 3 and back to 0. The value goes back to zero so that it does not
        // carry over to the next target.
        take.expressionMode = (take.expressionMode + 1) % 4;
        take.expressionValue = 0.0;
        repaint();
        return true;
    }
    // 3 scan layers A/B
    if (registry.keyMatchesAction (ToolActionId::toggleScanAB, key) && keyCommands.hooks.toggleScanAB && keyCommands.hooks.toggleScanAB())
        return true;
    // 4 the shortcut sheet
    if (registry.keyMatchesAction (toggleHelp, key))
    {
        shortcutOverlayOpen = ! shortcutOverlayOpen;
        shortcutSheet.searchText.clear();
        shortcutScrollbar.offset = 0.0f;
        repaint();
        return true;
    }
    // 5 follow
    if (registry.keyMatchesAction (cycleFollow, key))
    {
        // Any mode other than 0 is switched off, and the followed note is forgotten with it.
        // Switching on goes to mode 1.
        if (uiFollow != 0)
        {
            camera.followNoteId = -1;
            uiFollow = 0;
        }
        else
            uiFollow = 1;
        repaint();
        return true;
    }
    // 6 zoom to fit
    if (registry.keyMatchesAction (zoomToFit, key))
    {
        zoomToFitNotes();
        return true;
    }
    // 7, 8 Space
    if (code == juce::KeyPress::spaceKey)
    {
        // True means the key was used up. On false playback toggles as well, even when the call
        // has just latched or released the audition.
        if (tool == kToolStamp && processor != nullptr && spaceWithStampTool())
            return true;
        togglePlayback();
        return true;
    }
    // 9 Delete
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        deleteFromKey();
        return true;
    }
    // 10 Left and Right
    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        arrowTimeKey (code == juce::KeyPress::leftKey, mods.isShiftDown());
        return true;
    }
    // 11 - 15 Up and Down
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        // Up is +1 in pitch. The plain scroll takes the opposite sign because rows count downwards
        // from the highest pitch.
        const int direction = code == juce::KeyPress::upKey ? 1 : -1;
        if (flags == 0)
        {
            scrollByRows (-direction);
            return true;
        }
        if (flags == (kCtrl | kShift))
        {
            // An open scan gets the key before the notes do. If it declines and no note is chosen,
            // Ctrl + Shift goes on to the next test, which accepts it too.
            if (keyCommands.hooks.handleScanModalArrowKey && keyCommands.hooks.handleScanModalArrowKey (key))
                return true;
            if (! selectedNoteIds.empty() || focusedNoteId >= 0)
            {
                stepDuplicateSelection (direction);
                return true;
            }
        }
        // Ctrl, Shift or both, but not Alt. With Alt the key goes on to the remaining tests.
        if ((flags & (kCtrl | kShift)) != 0 && (flags & kAlt) == 0)
        {
            if (! selectedPoints.empty() || ! selectedSegments.empty())
                movePointsFromKey (direction, mods.isCtrlDown());
            else
                transposeFromKey (direction, mods.isCtrlDown(), mods.isShiftDown());
            return true;
        }
    }
    // 16, 17 Join
    if (registry.keyMatchesAction (quickJoin, key))
    {
        // The key counts as used even with fewer than two notes selected, when there is nothing to
        // join.
        if (selectedNoteIds.size() > 1 && commandHooks.joinSelectedNotes)
            commandHooks.joinSelectedNotes ({ selectedNoteIds.begin(), selectedNoteIds.end() });
        return true;
    }
    if (isCtrlOf (registry, quickJoin, key))
    {
        if (commandHooks.showJoinSettingsDialog)
            commandHooks.showJoinSettingsDialog();
        repaint();
        return true;
    }
    // 18 - 20 the LFO generator
    const bool noteChosen = ! selectedNoteIds.empty() || focusedNoteId >= 0;
    if (registry.keyMatchesAction (quickLFO, key) && noteChosen)
    {
        // The key command hook decides when it is set; otherwise the general settings hook is
        // asked. With no remembered LFO, or nothing to apply it with, the generator opens instead.
        const bool remembered = keyCommands.hooks.hasRememberedLfo ? keyCommands.hooks.hasRememberedLfo()
                                                                   : commandHooks.hasRememberedSetting && commandHooks.hasRememberedSetting (1);
        if (remembered && commandHooks.applyLastLfoToSelection)
        {
            // A note that is only focused becomes the selection, so the list handed over is never
            // empty.
            if (selectedNoteIds.empty())
                selectedNoteIds.insert (focusedNoteId);
            commandHooks.applyLastLfoToSelection ({ selectedNoteIds.begin(), selectedNoteIds.end() });
            repaint();
        }
        else
            openLfoGeneratorFromKey (true);
        return true;
    }
    if (isCtrlOf (registry, quickLFO, key) && noteChosen)
    {
        openLfoGeneratorFromKey (true);
        return true;
    }
    if (registry.keyMatchesAction (openLFODialog, key) && noteChosen)
    {
        openLfoGeneratorFromKey (false);
        return true;
    }
    // 21 scopes
    if (registry.keyMatchesAction (toggleOscilloscope, key))
    {
        auto& hooks = keyCommands.hooks;
        if (mods.isShiftDown())
        {
            if (hooks.closeFloatingPanels)
                hooks.closeFloatingPanels();
        }
        else if (hooks.addOscilloscope)
        {
            // The selection is ordered by id, so this is the selected note with the lowest id. It
            // is null when the cache does not hold that note, and the scope is then added without
            // one.
            const auto* first = selectedNoteIds.empty() ? nullptr : findCachedNote (*selectedNoteIds.begin());
            // Equal temperament around note 69 at 440 Hz: note 81 gives 880 and note 57 gives 220.
            // Fine pitch and the pitch curve are not counted.
            if (first != nullptr)
                hooks.addOscilloscope (first->id, 440.0 * std::pow (2.0, (first->nn - 69) / 12.0));
            else
                hooks.addOscilloscope (-1, -1.0);
        }
        return true;
    }
    // 22 Reveal Mode
    if (registry.keyMatchesAction (toggleReveal, key))
    {
        uiReveal = ! uiReveal;
        repaint();
        return true;
    }
    // 23 the runner
    if (is (key, 'r', kCtrl | kShift))
    {
        keyCommands.runnerVisible = ! keyCommands.runnerVisible;
        // The run restarts from zero both when the runner is shown and when it is hidden.
        keyCommands.runnerPosition = 0.0;
        repaint();
        return true;
    }
    return false;
}

void PianoRollEditor::selectToolFromKey (PianoRollTool newTool)
{
    // Has to be stored before tool is overwritten below.
    if (newTool == kToolPencil)
        previousTool = tool;
    // A latched Stamp audition ends when the tool changes; choosing the current tool again leaves
    // it sounding.
    if (newTool != tool)
        releaseSpaceLatch();
    tool = newTool;
    status.modeHint.clear();
    updateToolCursor();
}

// Fits the selected notes, or all notes when none is selected. The view stays untouched when there
// is nothing to measure.
void PianoRollEditor::zoomToFitNotes()
{
    if (noteCache.begin() == noteCache.end())
        return;
    const bool onlySelected = ! selectedNoteIds.empty();
    // Start values that any note replaces. If no cached note passes the filter, the end stays
    // below the start and the test after the loop leaves the view alone.
    double s = 1.0e18, e = -1.0e18;
    int lo = 128, hi = -1;
    for (const auto& n : noteCache)
    {
        if (onlySelected && selectedNoteIds.count (n.id) == 0)
            continue;
        s = std::min (s, n.start);
        e = std::max (e, n.getEnd());
        int low = n.nn, high = n.nn;
        for (const auto& p : n.PP)
        {
            // Pitch points widen the range beyond the note's own row. Offsets round outwards and
            // stop at 0 and 127: for note 60, a point at +2.3 counts as 63 and one at -1.5 as 58.
            low = std::min (low, std::max (0, static_cast<int> (std::floor (n.nn + p.p))));
            high = std::max (high, std::min (127, static_cast<int> (std::ceil (n.nn + p.p))));
        }
        lo = std::min (lo, low);
        hi = std::max (hi, high);
    }
    if (! (e > s) || hi < lo)
        return;
    // Folding hides pitches, so the height is then counted in shown rows rather than in semitones.
    const double rows = rowsFolded ? std::ceil (std::abs (pitchToRow (lo) - pitchToRow (hi))) : static_cast<double> (hi - lo);
    // Two beats are added to the span, one on each side: notes from beat 4 to 12 give 10 beats,
    // and the view starts at beat 3.
    zoomX = std::clamp (static_cast<float> (timelineBeats / (e - s + 2.0)), 1.0f, getNavTimelineBeats());
    // Five spare rows are added. A range of 12 rows gives 128 / 17, about 7.5, and a single pitch
    // gives 25.6.
    zoomY = std::clamp (static_cast<float> (128.0 / (rows + 5.0)), 1.0f, 42.0f);
    viewStartBeat = static_cast<float> (std::max (0.0, s - 1.0));
    // Two rows of room stay above the highest pitch, unless the scroll limits forbid it.
    scrollRows = clampScrollRows (static_cast<float> (pitchToRow (hi) - 2.0));
    repaint();
}

// Returns true when Space must do nothing more, and false when the caller should go on to toggle
// playback. Past the early exits, a sounding audition is stopped; otherwise an existing preview is
// latched.
bool PianoRollEditor::spaceWithStampTool()
{
    auto& k = keyCommands;
    auto& hooks = k.hooks;
    // While the audition key is held, Space is swallowed, so neither the latch nor playback
    // changes.
    if (hooks.auditionKeyHeld && hooks.auditionKeyHeld())
        return true;
    const auto now = clock->millisecondCounter();
    // A dropped press does not renew the time: presses at 0, 150 and 250 ms are taken, dropped and
    // taken. The valid flag lets the first press through, when there is no earlier time to compare
    // with.
    if (k.lastSpaceValid && now - k.lastSpaceMs < kSpaceDebounceMs)
        return true;
    k.lastSpaceMs = now;
    k.lastSpaceValid = true;

    // A chord build under way ends first, before the sounding state is read.
    if (inputHooks.cancelChordBuild)
        inputHooks.cancelChordBuild();
    const bool sounding = k.spaceLatched || (hooks.auditionNotesHeld && hooks.auditionNotesHeld());
    if (sounding)
    {
        // Space on its own latch releases it; rule C runs after
        releaseSpaceLatch();
        if (inputHooks.sendAuditionNoteOffs)
            inputHooks.sendAuditionNoteOffs();
        silenceAuditionChannels();
    }
    else if (hooks.stampPreviewExists ? hooks.stampPreviewExists() : ! audition.stampPreviewNotes.empty())
    {
        if (hooks.latchStampAudition)
            hooks.latchStampAudition();
        // The latch marks the audition as held by Space, so that the next Space or a change of
        // tool releases it. The timer starts at 33 ms, about 30 ticks a second.
        k.spaceLatched = true;
        k.spaceLatchMark = true;
        startTimer (33);
    }
    return false;
}

// One press deletes one kind of thing: lane points chosen last, else selected pitch points, else
// notes. Each branch that deletes returns, so a press meant for points does not go on to the
// notes.
void PianoRollEditor::deleteFromKey()
{
    const auto eraseDescending = [] (CCPointList points, const std::set<int>& indices)
    {
        // Runs from the highest index down so that an erase does not shift those still to come.
        // The size is tested before each erase: with four points all chosen, 3 and 2 go while 0
        // and 1 stay. The list is a copy, which the caller writes back.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it)
            if (points.size() > 2 && *it >= 0 && *it < static_cast<int> (points.size()))
                points.erase (points.begin() + *it);
        return points;
    };
    // Lane points go only when they were chosen after the notes, and only those of a note
    // still selected (or focused).
    const bool pointsLast
        = expr.selectionOrder.pointsChosenLast (expr.exprPointSelection, expr.ccPointSelection, selectedNoteIds);
    // The points chosen last are what Delete is for: when none of them can go (a curve keeps
    // two points), nothing goes, never the notes under them.
    if (expressionPanelOpen && pointsLast)
    {
        auto& lanePoints = expr.ccPointSelection;
        if (expressionLaneTab == kExpressionController && lanePoints.owner == expressionCcLaneId && ! lanePoints.indices.empty())
        {
            const auto lane = readLane (*sequence, expressionCcLaneId);
            if (lane && lane->points.size() > 2)
            {
                sequence->pushUndo();
                sequence->setCCLanePoints (lane->id, eraseDescending (lane->points, lanePoints.indices));
                refreshCCLaneCache();
                lanePoints = {};
                repaint();
            }
            // A lane that exists ends the key here even when it was too short to lose a point.
            // Only a lane that is gone lets the key go on.
            if (lane)
                return;
        }
        auto& curvePoints = expr.exprPointSelection;
        // The curve's points count only while their note is selected or focused, so a selection
        // left over from another note is not deleted from.
        const bool ownerChosen = selectedNoteIds.count (curvePoints.owner) > 0 || curvePoints.owner == focusedNoteId;
        if (expressionLaneTab >= kExpressionPressure && expressionLaneTab <= kExpressionPan && curvePoints.owner >= 0
            && ! curvePoints.indices.empty() && ownerChosen)
        {
            const auto* note = findCachedNote (curvePoints.owner);
            const int type = expressionLaneTab - 1;
            if (note != nullptr && note->expressionList (type).size() > 2)
            {
                sequence->pushUndo();
                writeExpressionList (note->id, type, eraseDescending (note->expressionList (type), curvePoints.indices));
                curvePoints = {};
                refreshNoteCache();
                repaint();
            }
            if (note != nullptr)
                return;
        }
    }
    // Pitch points are deleted only with the Point tool or when a point box was asked for.
    // Otherwise a leftover point selection does not keep Delete from reaching the notes.
    if (! selectedPoints.empty() && (tool == kToolPoint || pointBoxRequested))
    {
        std::map<int, std::set<int>> perNote;
        for (const auto& [id, index] : selectedPoints)
            perNote[id].insert (index);
        sequence->pushUndo();
        // Highest index first, because removing a point moves the later ones down by one. One undo
        // step covers all notes.
        for (const auto& [id, indices] : perNote)
            for (auto it = indices.rbegin(); it != indices.rend(); ++it)
                sequence->removePitchPoint (id, *it);
        // Both selections hold indices into the old point lists and would now name other points or
        // segments.
        selectedPoints.clear();
        selectedSegments.clear();
        refreshNoteCache();
        repaint();
        return;
    }
    if (selectedNoteIds.empty() && focusedNoteId < 0)
        return;
    // A focused note is deleted as a selection of one.
    if (selectedNoteIds.empty())
        selectedNoteIds.insert (focusedNoteId);
    double start = 0.0, end = 0.0;
    // Measured before the notes are gone; afterwards the notes overlapping that stretch of time
    // are tuned again.
    const bool span = getSelectedNotesTimeSpan (start, end);
    deleteSelectedNotes();
    if (span)
        snapOverlappingNotesToTuning (start, end, {});
    selectedNoteIds.clear();
    focusedNoteId = -1;
    selectedPoints.clear();
    selectedSegments.clear();
    refreshNoteCache();
    repaint();
}

void PianoRollEditor::arrowTimeKey (bool left, bool shift)
{
    const double sign = left ? -1.0 : 1.0;
    // With nothing chosen the arrows scroll, by one beat unit or with Shift by one bar. Otherwise
    // they nudge by 0.125 beat, or by 1 beat with Shift.
    if (selectedNoteIds.empty() && focusedNoteId < 0 && selectedPoints.empty() && selectedSegments.empty())
    {
        scrollByBeats (static_cast<float> (sign * (shift ? getBeatsPerBar() : getBeatUnit())));
        return;
    }
    moveSelectionInTime (sign * (shift ? 1.0 : 0.125));
}

// Picks one note and the range of its points to work on: the first run of selected segments, else
// the span of two or more selected points, else the whole curve.
void PianoRollEditor::openLfoGeneratorFromKey (bool addStartPoint)
{
    closeOtherToolDialogs (*this, RollToolDialog::lfo);
    if (selectedNoteIds.empty() && focusedNoteId >= 0)
        selectedNoteIds.insert (focusedNoteId);
    if (selectedNoteIds.empty())
        return;
    // With several notes selected, the one with the lowest id is used.
    const int id = *selectedNoteIds.begin();
    // Comes before the note is looked up, so the points counted below are those the note has after
    // this step.
    if (addStartPoint && ! readyLfoGeneratorNote (id))
        return;
    const auto* note = findCachedNote (id);
    // A range needs a first and a last point, so a note with fewer than two cannot be used.
    if (note == nullptr || note->PP.size() < 2)
        return;
    int first = 0, last = static_cast<int> (note->PP.size()) - 1;
    const auto runs = getSelectedSegmentRuns (id);
    // Cleared on every opening, so ranges of an earlier note do not stay when this one has no
    // selected segments.
    lfoGen.segmentRanges.clear();
    if (! runs.empty())
    {
        for (const auto& [a, b] : runs)
            lfoGen.segmentRanges.push_back ({ a, b });
        // The generator opens on the first run alone; segmentRanges holds all of them.
        first = runs.front().first;
        last = runs.front().second;
    }
    else
    {
        std::vector<int> points;
        for (const auto& [noteId, index] : selectedPoints)
            if (noteId == id)
                points.push_back (index);
        // One point is no range, so the whole curve stays chosen. Points 1 and 4 give the range 1
        // to 4, including the unselected ones between them.
        if (points.size() >= 2)
        {
            first = *std::min_element (points.begin(), points.end());
            last = *std::max_element (points.begin(), points.end());
        }
    }
    if (commandHooks.openLfoGenerator)
        commandHooks.openLfoGenerator (id, first, last);
    repaint();
}

} // namespace tq
