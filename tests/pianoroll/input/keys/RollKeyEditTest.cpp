// The edit shortcuts and the arrow keys' pitch moves: undo, select all, the clipboards and
// range paste, duplicate, step duplicate, transpose, Delete, and commands without a selection.

#include "RollKeyTestKeys.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Builds a lane or pressure point. The handle offset hox is measured along the same axis as t, so
// range copies scale the two together.
CCPoint cc (double t, double v, double hox = 0.0)
{
    CCPoint p;
    p.t = t;
    p.v = v;
    p.hox = hox;
    return p;
}

// Reads results straight from the sequence, so the checks don't depend on the roll's cached
// copies. The lane helpers set up the panel state that makes copy, paste and Delete act on a lane
// instead of on notes.
class RollEditKeyTest : public RollKeyTest
{
protected:
    int noteCount() { return static_cast<int> (seq.shareNotes()->size()); }
    // Dereferences the lookup at once, so the id must belong to a note that still exists.
    NoteData stored (int id) { return *seq.findNote (id); }

    int addLane (CCPointList points)
    {
        const int id = seq.addCCLane (1, "Mod");
        seq.setCCLanePoints (id, points);
        // The points are written to the sequence, so the roll's lane cache is refreshed before a
        // key press can work on them.
        roll->refreshCCLaneCache();
        return id;
    }

    CCPointList lanePoints (int id) const
    {
        for (const auto& l : seq.getCCLanes())
            if (l.id == id)
                return l.points;
        // An unknown id gives an empty list, which the size checks in the tests then report.
        return {};
    }

    void showLaneTab (int laneId)
    {
        roll->expressionPanelOpen = true;
        roll->expressionLaneTab = kExpressionController;
        roll->expressionCcLaneId = laneId;
    }
};

TEST_F (RollEditKeyTest, UndoAndRedoKeys)
{
    add (makeNote (60, 0.0, 1.0));
    // add takes no snapshot of its own, so this one holds just the first note and is the state the
    // first Ctrl+Z returns to.
    seq.pushUndo();
    const int second = add (makeNote (62, 1.0, 1.0));
    roll->selectedNoteIds = { second };
    EXPECT_TRUE (press ('z', kCtrlKey));
    EXPECT_EQ (noteCount(), 1);
    EXPECT_TRUE (roll->selectedNoteIds.empty());  // the stale id was dropped
    // Ctrl+Shift+Z and Ctrl+Y both redo, so the note is undone once more before the second of them
    // is tried.
    EXPECT_TRUE (press ('z', kCtrlKey | kShiftKey));
    EXPECT_EQ (noteCount(), 2);
    EXPECT_TRUE (press ('z', kCtrlKey));
    EXPECT_TRUE (press ('y', kCtrlKey));
    EXPECT_EQ (noteCount(), 2);
    EXPECT_TRUE (press ('y', kCtrlKey));  // nothing to redo: used, nothing happens
    EXPECT_EQ (noteCount(), 2);
}

TEST_F (RollEditKeyTest, SelectAllSkipsGhostsButThePointToolTakesTheirPoints)
{
    auto ghost = curve (60, 0.0, 1.0, { PitchPoint {}, PitchPoint { 1.0, 2.0 } });
    ghost.ghosted = true;
    const int g = add (ghost);
    const int plain = add (curve (64, 1.0, 1.0, { PitchPoint {}, PitchPoint { 0.5, 1.0 }, PitchPoint { 1.0, 0.0 } }));
    EXPECT_TRUE (press ('a', kCtrlKey));
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { plain });
    EXPECT_TRUE (roll->keyCommands.selectionBoxForPencil);

    roll->selectedNoteIds.clear();
    roll->setTool (kToolPoint);
    EXPECT_TRUE (press ('a', kCtrlKey));
    // Two points come from the ghost and three from the plain note. Each entry pairs a note id
    // with a point index, so { g, 1 } is the ghost's second point.
    EXPECT_EQ (roll->selectedPoints.size(), 5u);
    EXPECT_EQ (roll->selectedPoints.count ({ g, 1 }), 1u);
    EXPECT_TRUE (roll->pointBoxRequested);

    EXPECT_TRUE (press ('d', kCtrlKey));
    EXPECT_TRUE (roll->selectedPoints.empty());
    EXPECT_FALSE (roll->keyCommands.selectionBoxForPencil);
}

TEST_F (RollEditKeyTest, CopyWithNothingSelectedEmptiesTheClipboardAndPasteDoesNothing)
{
    const int id = add (makeNote (60, 2.0, 1.0));
    roll->selectedNoteIds = { id };
    EXPECT_TRUE (press ('c', kCtrlKey));
    EXPECT_EQ (roll->clipboardNotes.size(), 1u);
    // Clipboard starts are relative to the earliest copied note, so the note at beat 2 is stored
    // at 0 and can be pasted anywhere.
    EXPECT_DOUBLE_EQ (roll->clipboardNotes[0].start, 0.0);
    roll->selectedNoteIds.clear();
    // Copying nothing replaces the old contents instead of keeping them. The paste after it still
    // uses the key but takes no undo step.
    EXPECT_TRUE (press ('c', kCtrlKey));
    EXPECT_TRUE (roll->clipboardNotes.empty());
    EXPECT_TRUE (press ('v', kCtrlKey));
    EXPECT_EQ (noteCount(), 1);
    EXPECT_EQ (seq.getUndoDepth(), 0);
}

TEST_F (RollEditKeyTest, CutCopiesAndRemovesInOneStep)
{
    const int a = add (makeNote (60, 2.0, 1.0));
    add (makeNote (62, 4.0, 1.0));
    roll->selectedNoteIds = { a };
    // A selected point of the cut note is included because its id would be stale once the note is
    // gone.
    roll->selectedPoints = { { a, 0 } };
    EXPECT_TRUE (press ('x', kCtrlKey));
    EXPECT_EQ (noteCount(), 1);
    EXPECT_EQ (roll->clipboardNotes.size(), 1u);
    EXPECT_TRUE (roll->selectedNoteIds.empty() && roll->selectedPoints.empty());
    EXPECT_EQ (seq.getUndoDepth(), 1);
    roll->ruler.pastePosition = 8.0;
    EXPECT_TRUE (press ('v', kCtrlKey));
    EXPECT_EQ (noteCount(), 2);
}

// One placement of a two-note group that spans one beat. copyStart is where the earlier copy
// begins, and a negative value just marks a refusal.
struct DuplicateCase
{
    const char* name;
    double start;
    bool before;
    double copyStart;  // < 0: refused
};

class RollDuplicateKeyTest : public RollEditKeyTest, public ::testing::WithParamInterface<DuplicateCase>
{
};

TEST_P (RollDuplicateKeyTest, CopiesMoveBySpanOrRefuseBeforeTheStart)
{
    const auto c = GetParam();
    const int a = add (makeNote (60, c.start, 0.5));
    const int b = add (makeNote (64, c.start + 0.5, 0.5));
    roll->selectedNoteIds = { a, b };
    // The group runs from c.start to c.start + 1.0, so a copy moves by one beat: 0.5 becomes 1.5
    // going forward. Going back, 1.0 becomes 0.0 and still fits, while 0.5 would become -0.5 and
    // is refused.
    EXPECT_TRUE (press ('b', c.before ? kCtrlKey | kShiftKey : kCtrlKey));
    if (c.copyStart < 0.0)
    {
        EXPECT_EQ (roll->status.modeHint, "No room before the song start for a copy");
        EXPECT_EQ (noteCount(), 2);
        EXPECT_EQ (seq.getUndoDepth(), 0);
        // A refusal leaves no copies to look at, so the checks below don't apply.
        return;
    }
    EXPECT_EQ (noteCount(), 4);
    EXPECT_EQ (seq.getUndoDepth(), 1);
    ASSERT_EQ (roll->selectedNoteIds.size(), 2u);
    // The focused note is the copy of the earlier note, which is why its start can be compared
    // with copyStart.
    EXPECT_DOUBLE_EQ (stored (roll->focusedNoteId).start, c.copyStart);
}

// GoogleTest builds test names from these strings, so each must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (Cases, RollDuplicateKeyTest,
                          ::testing::Values (DuplicateCase { "after", 0.5, false, 1.5 },
                                             DuplicateCase { "beforeNoRoom", 0.5, true, -1.0 },
                                             DuplicateCase { "beforeExact", 1.0, true, 0.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RollEditKeyTest, LaneRangeKeepsItsShapeAndScalesHandlesOnALongerSpan)
{
    const int lane = addLane ({ cc (0.0, 0.0), cc (2.0, 1.0, 1.0), cc (4.0, 0.0) });
    showLaneTab (lane);
    roll->expr.ccLaneRange = { true, 4.0, 0.0 };  // ends in either order
    EXPECT_TRUE (press ('c', kCtrlKey));
    const auto& k = roll->keyCommands;
    ASSERT_EQ (k.laneClipboard.size(), 3u);
    // Times and handles are stored as fractions of the copied span: 2.0 / 4.0 = 0.5 and 1.0 / 4.0
    // = 0.25. The real length is kept beside them for pastes that have no range to fill.
    EXPECT_DOUBLE_EQ (k.laneClipboard[1].t, 0.5);
    EXPECT_DOUBLE_EQ (k.laneClipboard[1].hox, 0.25);
    EXPECT_DOUBLE_EQ (k.laneClipboardLength, 4.0);
    EXPECT_EQ (k.curveClipboardKind, kCurveClipLane);

    const int target = addLane ({ cc (0.0, 0.5), cc (5.0, 0.2), cc (20.0, 0.5) });
    showLaneTab (target);
    // The target range is 8 beats long, twice the source. The middle point lands at 10 + 0.5 * 8 =
    // 14 and its handle grows to 0.25 * 8 = 2.
    roll->expr.ccLaneRange = { true, 10.0, 18.0 };
    roll->clipboardNotes.push_back (makeNote (60, 0.0, 1.0));  // lane paste wins over notes
    EXPECT_TRUE (press ('v', kCtrlKey));
    const auto pts = lanePoints (target);
    // The three old points lie outside 10 to 18 and stay, so the pasted ones take indices 2 to 4.
    ASSERT_EQ (pts.size(), 6u);
    EXPECT_DOUBLE_EQ (pts[2].t, 10.0);
    EXPECT_DOUBLE_EQ (pts[3].t, 14.0);
    EXPECT_DOUBLE_EQ (pts[3].v, 1.0);
    EXPECT_DOUBLE_EQ (pts[3].hox, 2.0);
    EXPECT_DOUBLE_EQ (pts[4].t, 18.0);
    EXPECT_EQ (noteCount(), 0);
    EXPECT_EQ (seq.getUndoDepth(), 1);
}

TEST_F (RollEditKeyTest, LaneCopyValuesAtTheEndsAreInterpolated)
{
    const int lane = addLane ({ cc (0.0, 0.0), cc (4.0, 1.0) });
    showLaneTab (lane);
    roll->expr.ccLaneRange = { true, 1.0, 3.0 };
    press ('c', kCtrlKey);
    const auto& clip = roll->keyCommands.laneClipboard;
    // No point lies inside 1 to 3, so the copy consists of the two ends alone. The line from (0,
    // 0) to (4, 1) gives 0.25 at beat 1 and 0.75 at beat 3.
    ASSERT_EQ (clip.size(), 2u);
    EXPECT_DOUBLE_EQ (clip.front().v, 0.25);
    EXPECT_DOUBLE_EQ (clip.back().v, 0.75);
}

TEST_F (RollEditKeyTest, LanePasteAtTheCursorNudgesOffAnExistingPoint)
{
    const int lane = addLane ({ cc (0.0, 0.0), cc (8.0, 1.0) });
    showLaneTab (lane);
    // The clipboard is filled by hand with fractions of a 2-beat span, so a paste at beat 8 runs
    // from 8 to 10.
    roll->keyCommands.laneClipboard = { cc (0.0, 0.3), cc (1.0, 0.6) };
    roll->keyCommands.laneClipboardLength = 2.0;
    roll->expr.ccLaneCursor = { true, 8.0 };
    press ('v', kCtrlKey);
    const auto pts = lanePoints (lane);
    ASSERT_EQ (pts.size(), 4u);
    // The old point on the edge of the span is kept, and the pasted one gives way so that the two
    // don't share a time.
    EXPECT_DOUBLE_EQ (pts[1].t, 8.0);
    EXPECT_NEAR (pts[2].t, 8.002, 1e-12);  // moved towards the span's middle
    EXPECT_DOUBLE_EQ (pts[3].t, 10.0);
}

TEST_F (RollEditKeyTest, ExpressionRangeCopyAndPasteOnTheFocusedNote)
{
    auto source = makeNote (60, 0.0, 4.0);
    // Pressure times are fractions of the note's length, not beats, so the last point at 1.0 is
    // the note's end.
    source.PressP = { cc (0.0, 0.0), cc (0.5, 1.0, 0.1), cc (1.0, 0.0) };
    const int a = add (source);
    auto other = makeNote (62, 4.0, 4.0);
    other.PressP = { cc (0.0, 0.2), cc (1.0, 0.2) };
    const int b = add (other);
    roll->expressionPanelOpen = true;
    roll->expressionLaneTab = kExpressionPressure;
    roll->expr.exprLaneRange = { true, a, 0.25, 0.75 };
    EXPECT_TRUE (press ('c', kCtrlKey));
    const auto& k = roll->keyCommands;
    ASSERT_EQ (k.curveClipboard.size(), 3u);
    // The range is 0.5 wide, so the point at 0.5 becomes (0.5 - 0.25) / 0.5 = 0.5 and its handle
    // 0.1 / 0.5 = 0.2. The other two points are the range's ends.
    EXPECT_DOUBLE_EQ (k.curveClipboard[1].t, 0.5);
    EXPECT_DOUBLE_EQ (k.curveClipboard[1].hox, 0.2);
    EXPECT_EQ (k.curveClipboardKind, kCurveClipPressure);
    EXPECT_EQ (k.laneClipboardLaneId, -1);

    // With the range off, the paste goes to the focused note at the ruler's paste position.
    roll->expr.exprLaneRange.on = false;
    roll->focusedNoteId = b;
    roll->ruler.pastePosition = 4.0;  // the note's start: h = 0, l = 0.5
    EXPECT_TRUE (press ('v', kCtrlKey));
    const auto pts = stored (b).PressP;
    // The note's own points at 0 and 1 stay and three are added. The span is now 0 to 0.5, so the
    // middle one lands at 0.25 and its handle is back to 0.2 * 0.5 = 0.1.
    ASSERT_EQ (pts.size(), 5u);
    EXPECT_NEAR (pts[1].t, 0.0015, 1e-12);  // next to the kept point at 0
    EXPECT_DOUBLE_EQ (pts[2].t, 0.25);
    EXPECT_DOUBLE_EQ (pts[2].v, 1.0);
    EXPECT_DOUBLE_EQ (pts[2].hox, 0.1);
    EXPECT_DOUBLE_EQ (pts[3].t, 0.5);
}

TEST_F (RollEditKeyTest, StepDuplicateRepeatsMoveTheCopies)
{
    const int a = add (makeNote (60, 0.0, 1.0));
    roll->selectedNoteIds = { a };
    EXPECT_TRUE (pressCode (juce::KeyPress::downKey, kCtrlKey | kShiftKey));
    // 800 ms is still inside the repeat window, so the second press moves the existing copy from
    // 59 to 58 instead of adding another. Each press is still its own undo step.
    clock.advance (800.0);
    EXPECT_TRUE (pressCode (juce::KeyPress::downKey, kCtrlKey | kShiftKey));
    EXPECT_EQ (noteCount(), 2);
    EXPECT_EQ (stored (roll->focusedNoteId).nn, 58);
    EXPECT_EQ (stored (a).nn, 60);
    EXPECT_EQ (seq.getUndoDepth(), 2);

    clock.advance (1500.0);  // past the window: another set of copies
    pressCode (juce::KeyPress::downKey, kCtrlKey | kShiftKey);
    EXPECT_EQ (noteCount(), 3);
}

TEST_F (RollEditKeyTest, PitchMovesOffTheKeyboardChangeNothingAndTakeNoSnapshot)
{
    const int top = add (makeNote (127, 0.0, 1.0));
    add (makeNote (60, 1.0, 1.0));
    roll->selectedNoteIds = { top };
    // These are step duplicate, semitone and octave in turn. Each would take 127 above the top
    // MIDI note, so the key is used up but nothing changes.
    for (const int mods : { kCtrlKey | kShiftKey, kShiftKey, kCtrlKey })
        EXPECT_TRUE (pressCode (juce::KeyPress::upKey, mods));
    EXPECT_EQ (noteCount(), 2);
    EXPECT_EQ (stored (top).nn, 127);
    EXPECT_EQ (seq.getUndoDepth(), 0);
}

TEST_F (RollEditKeyTest, CtrlUpWithNothingChosenTransposesEveryNote)
{
    const int a = add (makeNote (60, 0.0, 1.0));
    const int b = add (makeNote (50, 1.0, 1.0));
    EXPECT_TRUE (pressCode (juce::KeyPress::upKey, kCtrlKey));
    // Ctrl+Up moves by an octave, 12 semitones, and both notes share one undo step.
    EXPECT_EQ (stored (a).nn, 72);
    EXPECT_EQ (stored (b).nn, 62);
    EXPECT_EQ (seq.getUndoDepth(), 1);
}

TEST_F (RollEditKeyTest, ShiftUpFollowsALockedScale)
{
    const int c = add (makeNote (60, 0.0, 1.0));
    const int e = add (makeNote (64, 1.0, 1.0));
    roll->setScaleHighlight (true, 0, 0, false);  // C major
    roll->setScaleLock (true);
    roll->selectedNoteIds = { c, e };
    pressCode (juce::KeyPress::upKey, kShiftKey);
    // With the lock on, each note goes to the next scale tone: C moves two semitones to D, but E
    // just one to F.
    EXPECT_EQ (stored (c).nn, 62);
    EXPECT_EQ (stored (e).nn, 65);
    // The highlight stays on while the lock goes off, and the next move is a plain semitone from
    // 62 to 63. So it is the lock that bends the move.
    roll->setScaleLock (false);
    pressCode (juce::KeyPress::upKey, kShiftKey);
    EXPECT_EQ (stored (c).nn, 63);
}

TEST_F (RollEditKeyTest, ShiftUpMovesSelectedPointsByASemitoneAndCtrlByAnOctave)
{
    const int a = add (curve (60, 0.0, 1.0, { PitchPoint {}, PitchPoint { 0.5, 1.0 }, PitchPoint { 1.0, 0.0 } }));
    // With a point selected the keys change its offset from the note, in semitones, and the note
    // number stays at 60. The offset goes from 1 to 2, then an octave down to -10.
    roll->selectedPoints = { { a, 1 } };
    pressCode (juce::KeyPress::upKey, kShiftKey);
    EXPECT_DOUBLE_EQ (stored (a).PP[1].p, 2.0);
    pressCode (juce::KeyPress::downKey, kCtrlKey);
    EXPECT_DOUBLE_EQ (stored (a).PP[1].p, -10.0);
    EXPECT_EQ (stored (a).nn, 60);
}

TEST_F (RollEditKeyTest, DeleteOnALaneNeverLeavesFewerThanTwoPoints)
{
    const int lane = addLane ({ cc (0.0, 0.0), cc (1.0, 1.0), cc (2.0, 0.0) });
    showLaneTab (lane);
    // All three points are selected, yet just the last is removed, because a lane keeps at least
    // two. The selection is emptied as its indices no longer match the list.
    roll->expr.ccPointSelection = { lane, { 0, 1, 2 } };
    EXPECT_TRUE (pressCode (juce::KeyPress::deleteKey));
    const auto pts = lanePoints (lane);
    ASSERT_EQ (pts.size(), 2u);
    EXPECT_DOUBLE_EQ (pts[0].t, 0.0);
    EXPECT_DOUBLE_EQ (pts[1].t, 1.0);
    EXPECT_TRUE (roll->expr.ccPointSelection.indices.empty());
}

TEST_F (RollEditKeyTest, DeleteRemovesPointsWithThePointToolElseNotes)
{
    const int a = add (curve (60, 0.0, 1.0, { PitchPoint {}, PitchPoint { 0.5, 1.0 }, PitchPoint { 1.0, 0.0 } }));
    const int b = add (makeNote (64, 2.0, 1.0));
    roll->setTool (kToolPoint);
    roll->selectedPoints = { { a, 1 } };
    roll->selectedNoteIds = { b };
    // The points go first even though a note is selected as well. Once no point is selected, the
    // next press falls through to the selected note, still with the Point tool.
    EXPECT_TRUE (pressCode (juce::KeyPress::backspaceKey));
    EXPECT_EQ (stored (a).PP.size(), 2u);
    EXPECT_EQ (noteCount(), 2);
    EXPECT_TRUE (pressCode (juce::KeyPress::deleteKey));
    EXPECT_EQ (noteCount(), 1);
    roll->focusedNoteId = a;  // no selection: the focused note goes
    EXPECT_TRUE (pressCode (juce::KeyPress::deleteKey));
    EXPECT_EQ (noteCount(), 0);
    EXPECT_EQ (roll->focusedNoteId, -1);
    // Each of the three presses took its own snapshot.
    EXPECT_EQ (seq.getUndoDepth(), 3);
}

TEST_F (RollEditKeyTest, CommandsWithoutASelectionChangeNothingAndTakeNoSnapshot)
{
    int calls = 0;
    auto& h = roll->commandHooks;
    // One counter stands in for all the note dialogs and quick actions, so a single total shows
    // whether a key reached one of them.
    const auto count = [&calls] (const RollCommandHooks::NoteIds&) { ++calls; };
    h.applyQuickRamp = h.showRampDialog = h.showStrumDialog = h.quickStrum = h.showUnisonDialog = count;
    h.showTuneDialog = h.showQuantizeDialog = h.requantizeSelection = count;
    h.openChopForSegment = [&calls] (int, int, int) { ++calls; };
    add (makeNote (60, 0.0, 1.0));
    // These keys report themselves as used although they have nothing to work on. The two after
    // the loop return false instead, which lets the key travel on to other handlers.
    for (const auto& key : { charKey ('r'), charKey ('r', kCtrlKey), charKey ('g'), charKey ('k'), charKey ('k', kCtrlKey),
                             charKey ('u'), charKey ('t'), charKey ('q'), charKey ('q', kShiftKey), charKey ('x', kCtrlKey),
                             charKey ('b', kCtrlKey), codeKey (juce::KeyPress::deleteKey) })
        EXPECT_TRUE (roll->keyPressed (key)) << key.getTextDescription();
    EXPECT_FALSE (press ('n'));  // Align Note-On with no notes goes on
    EXPECT_FALSE (press ('q', kCtrlKey));  // nothing to simplify goes on
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (noteCount(), 1);
    EXPECT_EQ (seq.getUndoDepth(), 0);
}

TEST_F (RollEditKeyTest, CtrlOfAnActionOpensItsDialogWhileThePlainKeyApplies)
{
    std::vector<juce::String> calls;
    auto& h = roll->commandHooks;
    h.applyQuickRamp = [&] (const RollCommandHooks::NoteIds&) { calls.push_back ("ramp"); };
    h.showRampDialog = [&] (const RollCommandHooks::NoteIds&) { calls.push_back ("rampDialog"); };
    // Command 2 alone reports a remembered setting. With that, plain G applies its strum at once,
    // while plain K has nothing to reuse and opens the chop dialog.
    h.hasRememberedSetting = [] (int command) { return command == 2; };
    h.quickStrum = [&] (const RollCommandHooks::NoteIds&) { calls.push_back ("strum"); };
    h.showStrumDialog = [&] (const RollCommandHooks::NoteIds&) { calls.push_back ("strumDialog"); };
    h.openChopForSegment = [&] (int, int, int) { calls.push_back ("chopDialog"); };
    roll->selectedNoteIds = { add (makeNote (60, 0.0, 1.0)) };
    // Shift+R counts as plain R, so the ramp is applied twice before Ctrl+R opens its dialog.
    for (const auto& key : { charKey ('r'), charKey ('R', kShiftKey), charKey ('r', kCtrlKey), charKey ('g'),
                             charKey ('g', kCtrlKey), charKey ('k') })
        EXPECT_TRUE (roll->keyPressed (key));
    EXPECT_EQ (calls, (std::vector<juce::String> { "ramp", "ramp", "rampDialog", "strum", "strumDialog", "chopDialog" }));
}

TEST_F (RollEditKeyTest, ShiftPTogglesPitchPointsWithItsHints)
{
    EXPECT_TRUE (press ('P', kShiftKey));
    EXPECT_TRUE (roll->keyCommands.pitchPointsHidden);
    EXPECT_EQ (roll->status.modeHint, "Pitch points hidden  |  Shift+P to show");
    EXPECT_TRUE (press ('P', kShiftKey));
    EXPECT_EQ (roll->status.modeHint, "Pitch points shown  |  Shift+P to hide");
    EXPECT_EQ (roll->getTool(), kToolPencil);  // not the Point tool key
}

TEST_F (RollEditKeyTest, AlignNoteOnIsOneStepForTheFocusedNote)
{
    // The curve starts two semitones above the note, so aligning moves the note number to the
    // pitch heard at its start: 60 + 2 = 62. Nothing is selected, so the focused note is used.
    const int a = add (curve (60, 0.0, 1.0, { PitchPoint { 0.0, 2.0 }, PitchPoint { 1.0, 2.0 } }));
    roll->focusedNoteId = a;
    EXPECT_TRUE (press ('n'));
    EXPECT_EQ (stored (a).nn, 62);
    EXPECT_EQ (seq.getUndoDepth(), 1);
}

} // namespace
} // namespace tq::test
