// The right press on the note canvas: which branch takes it by tool, setting and what lies
// under the pointer, and what each leaves behind (menus, pending records, erase arming,
// selection, undo steps, notes).

#include "pianoroll/commands/RollNoteMenusFixture.h"

namespace tq::test
{
namespace
{

// Presses the right button on a small scene and compares the state of the roll afterwards with an
// expected row. A row speaks in scene indices, and the parameterized test turns them into note ids
// once the notes exist, sets tool, settings and selection, presses, answers a menu that opened,
// and then checks records, selection and counts. The smaller tests cover presses that are refused
// or swallowed, a pending chord build, expression points, camera points and the way in through
// mouseDown. Scene and Where values double as array indices, so their order must match the arrays
// built in the test.
enum Scene { kA, kB, kGhost, kCurve, kNone = -1 };
enum Where { onA, onB, onGhost, onCurvePoint, inBoxAB, emptySpace };
enum Menu { noMenu, ghostMenu, selectionMenu };
// The test compares all four pending records with this one value, so a second record left active
// fails the row.
enum Pending { noPending, noteMenuPending, rightDragNotePending, pointMenuPending, rightDragPointPending };

// The fields up to where set the press up; those from menu on are what must hold afterwards. When
// a menu opens, they are checked after its answer has run.
struct PressCase
{
    const char* name;
    int tool, clickMode, pointsMode;
    std::set<int> selected;  // scene indices
    // Set apart from selected: a row may focus A with nothing selected, and a press on empty space
    // must still drop that focus and count as clearing.
    int focused;
    Where where;
    Menu menu;
    // The note that the menu's answer must reach, which need not be the one under the pointer.
    int menuTarget;
    std::set<int> selectedAfter;
    int focusedAfter;
    Pending pending;
    // An emptied selection does not imply clearedSelection: CutToolClearsSelection ends with
    // nothing selected and the flag false.
    bool eraseArmed, clearedSelection, pointChosen;
    int notesRemoved;
};

// The box rows depend on the scene's geometry. With A (pitch 60, beats 0 to 1) and the ghost
// (pitch 67, beats 4 to 5) selected, B at pitch 64, beats 2 to 3, lies between them without being
// selected; a press on it opens the selection menu with A as target and leaves the selection
// alone. Beat 1.5 at pitch 62 lies between A and B but on no note, so there the selection is
// dropped and no menu opens.
const PressCase kPressCases[] = {
    { "PencilNoteArmsReleaseMenu", kToolPencil, 0, 0, {}, kNone, onA, noMenu, kNone, { kA }, kA, noteMenuPending, false, false, false, 0 },
    { "PencilNoteRightDragErase", kToolPencil, 1, 0, {}, kNone, onA, noMenu, kNone, { kA }, kA, rightDragNotePending, false, false, false, 0 },
    { "OneSelectedNoteKeepsTheReleaseMenu", kToolPencil, 0, 0, { kA }, kA, onA, noMenu, kNone, { kA }, kA, noteMenuPending, false, false, false, 0 },
    { "SelectedPairOpensSelectionMenu", kToolPencil, 0, 0, { kA, kB }, kNone, onB, selectionMenu, kB, { kA, kB }, kNone, noPending, false, false, false, 0 },
    { "UnselectedNoteInsideBoxTargetsLowestId", kToolPoint, 0, 0, { kA, kGhost }, kNone, onB, selectionMenu, kA, { kA, kGhost }, kNone, noPending, false, false, false, 0 },
    { "EmptySpaceInsideBoxClearsFirst", kToolPencil, 0, 0, { kA, kB }, kB, inBoxAB, noMenu, kNone, {}, kNone, noPending, true, true, false, 0 },
    { "GhostComesBeforeSelection", kToolPencil, 0, 0, { kA, kB }, kA, onGhost, ghostMenu, kGhost, { kA, kB }, kA, noPending, false, false, false, 0 },
    { "EmptySpaceClearsSelection", kToolHighlight, 0, 0, { kA, kB }, kA, emptySpace, noMenu, kNone, {}, kNone, noPending, true, true, false, 0 },
    { "EmptySpaceWithNothingChosen", kToolPerform, 0, 0, {}, kNone, emptySpace, noMenu, kNone, {}, kNone, noPending, true, false, false, 0 },
    { "EmptySpaceDropsFocusedNote", kToolBrush, 0, 0, {}, kA, emptySpace, noMenu, kNone, {}, kNone, noPending, true, true, false, 0 },
    { "CutToolClearsSelection", kToolCut, 0, 0, { kA }, kA, onA, noMenu, kNone, {}, kNone, noPending, false, false, false, 0 },
    { "CameraToolDropsFocusedNote", kToolCamera, 0, 0, {}, kA, emptySpace, noMenu, kNone, {}, kNone, noPending, false, false, false, 0 },
    // A selected note gets the note menu instead (Save as Pattern, RollPatternStampsTest).
    { "StampDeletesAnUnselectedNote", kToolStamp, 0, 0, {}, kNone, onA, noMenu, kNone, {}, kNone, noPending, true, false, false, 1 },
    { "StampSkipsGhostedNotes", kToolStamp, 0, 0, {}, kNone, onGhost, noMenu, kNone, {}, kNone, noPending, true, false, false, 0 },
    { "PointToolPointMenu", kToolPoint, 0, 0, {}, kNone, onCurvePoint, noMenu, kNone, {}, kCurve, pointMenuPending, false, false, true, 0 },
    { "PointToolRightDragPointKeepsSelection", kToolPoint, 0, 1, {}, kNone, onCurvePoint, noMenu, kNone, {}, kNone, rightDragPointPending, false, false, false, 0 },
    { "PencilPointRightDragSelectsIt", kToolPencil, 0, 1, {}, kNone, onCurvePoint, noMenu, kNone, {}, kCurve, rightDragPointPending, false, false, true, 0 },
};

// WithParamInterface adds the row parameter to an existing fixture, so TEST_P can use the menu
// helpers too.
class RightPressTable : public RollNoteMenusTest, public ::testing::WithParamInterface<PressCase>
{
};

} // namespace

TEST_P (RightPressTable, TakesThePressAndLeavesItsState)
{
    const auto& c = GetParam();
    auto ghost = makeNote (67, 4.0, 1.0);
    ghost.ghosted = true;
    // A braced list is evaluated left to right, so the notes are added in the order of the Scene
    // values and scene[kCurve] is the curve note. Its middle point, index 1, is the one pressed.
    const std::array<int, 4> scene { add (makeNote (60, 0.0, 1.0)), add (makeNote (64, 2.0, 1.0)), add (ghost),
                                     add (curve (55, 6.0, 2.0, { pp (0.0, 0.0), pp (0.5, 2.0), pp (1.0, 0.0) })) };
    // Negative indices become -1, the value the roll holds in focusedNoteId when no note has the
    // focus.
    const auto idOf = [&scene] (int index) { return index < 0 ? -1 : scene[static_cast<size_t> (index)]; };
    const auto idsOf = [&] (const std::set<int>& indices)
    {
        std::set<int> out;
        for (const int i : indices)
            out.insert (idOf (i));
        return out;
    };
    // The settings are one shared instance, so each row writes both modes itself and does not
    // depend on what an earlier test left there.
    auto& settings = AppSettings::getInstance();
    settings.rightClickMode = c.clickMode;
    settings.rightClickPointsMode = c.pointsMode;
    roll->setTool (c.tool);
    select (idsOf (c.selected), idOf (c.focused));
    // Neither a scene id nor -1, so a solo hook that is not called can be told from one called
    // with no note.
    int soloTarget = -2;
    roll->commandHooks.toggleSoloFromMenu = [&soloTarget] (int target) { soloTarget = target; };
    const int undoBefore = seq.getUndoDepth();

    // Same order as Where. The last place lies past the curve note's end at beat 8 and below the
    // lowest pitch, 55, so it is clear of notes and of the selection's box.
    const juce::Point<float> where[] = { bodyOf (scene[0]), bodyOf (scene[1]), bodyOf (scene[2]), pointOf (scene[3], 1),
                                         at (1.5, 62.0), at (12.0, 40.0) };
    // Left over from an earlier press: a new right press starts from nothing pending.
    roll->rightPressState.rightDragNote = { true, 999, -1, 1.0f, 1.0f, 5 };
    // Rows that expect false here, such as PencilNoteArmsReleaseMenu, would fail if the press kept
    // the old flag; the stale record for note 999 tests the same for the drag.
    roll->rightPressState.clearedSelection = true;
    ASSERT_TRUE (pressRight (where[c.where]));

    const auto& rp = roll->rightPressState;
    // Must stop the test on a mismatch, because menus[0] is read next.
    ASSERT_EQ (menus.size(), c.menu == noMenu ? 0u : 1u);
    if (c.menu != noMenu)
    {
        // Both selection rows select two notes, so one fixed label serves them.
        EXPECT_EQ (menus[0].front().text, c.menu == ghostMenu ? "Unghost Note" : juce::String ("Delete 2 notes"));
        // The answer reaches the target note: deleting a ghost removes exactly it; the solo
        // item names the note the press resolved.
        if (c.menu == ghostMenu)
        {
            // This answer really deletes the ghost, so the note count and undo depth below have to
            // allow for it.
            answerMenu (2);
            EXPECT_TRUE (idsStillInSequence (seq, { idOf (c.menuTarget) }).empty());
        }
        else
        {
            answerMenu (70);
            EXPECT_EQ (soloTarget, idOf (c.menuTarget));
        }
    }
    EXPECT_EQ (roll->selectedNoteIds, idsOf (c.selectedAfter));
    EXPECT_EQ (roll->focusedNoteId, idOf (c.focusedAfter));
    EXPECT_EQ (rp.noteMenu.active, c.pending == noteMenuPending);
    EXPECT_EQ (rp.rightDragNote.active, c.pending == rightDragNotePending);
    EXPECT_EQ (rp.pointMenu.active, c.pending == pointMenuPending);
    EXPECT_EQ (rp.rightDragPoint.active, c.pending == rightDragPointPending);
    if (c.pending == noteMenuPending || c.pending == rightDragNotePending)
    {
        const auto& pending = c.pending == noteMenuPending ? rp.noteMenu : rp.rightDragNote;
        // The rows that expect a note record all press on A, hence scene[0]; a point index of -1
        // means the record is for the note and not for one of its points.
        EXPECT_EQ (pending.noteId, scene[0]);
        EXPECT_EQ (pending.pointIndex, -1);
    }
    if (c.pending == pointMenuPending || c.pending == rightDragPointPending)
    {
        const auto& pending = c.pending == pointMenuPending ? rp.pointMenu : rp.rightDragPoint;
        EXPECT_EQ (std::make_pair (pending.noteId, pending.pointIndex), std::make_pair (scene[3], 1));
    }
    EXPECT_EQ (rp.eraseActive, c.eraseArmed);
    EXPECT_EQ (rp.clearedSelection, c.clearedSelection);
    // Chosen points are kept as pairs of note id and point index, apart from the selected notes:
    // PointToolPointMenu chooses the point while selectedNoteIds stays empty.
    EXPECT_EQ (roll->selectedPoints.count ({ scene[3], 1 }) == 1, c.pointChosen);
    const int ghostDeleted = c.menu == ghostMenu ? 1 : 0;
    // StampDeletesAnUnselectedNote gives 4 - 1 - 0 = 3 notes, GhostComesBeforeSelection 4 - 0 - 1
    // = 3.
    EXPECT_EQ (seq.getNumNotes(), 4 - c.notesRemoved - ghostDeleted);
    // One undo step for each deleted note; clearing a selection or arming a record adds none.
    EXPECT_EQ (seq.getUndoDepth(), undoBefore + c.notesRemoved + ghostDeleted);
    EXPECT_EQ (roll->editMode, 0);  // a right press starts no drag mode
    EXPECT_TRUE (midi.empty());
}

// The row's name becomes the test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P (RollRightPress, RightPressTable, ::testing::ValuesIn (kPressCases),
                          [] (const auto& info) { return std::string (info.param.name); });

using RollRightPressTest = RollNoteMenusTest;

// False means the press is left for other handling, true that it was taken, even if nothing was
// done with it. The checks at the end cover all three presses together.
TEST_F (RollRightPressTest, PressesItDoesNotTake)
{
    const int id = add (makeNote (60, 0.0, 1.0));
    const auto where = bodyOf (id);
    // A left press is not a right press.
    EXPECT_FALSE (roll->pressRightOnCanvas (
        RollPointer::pressed (rollMouseEvent (*roll, where.x, where.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)), *roll->clock)));

    // The stamp panel in pattern mode owns its area; a brush stroke swallows the press.
    roll->setTool (kToolStamp);
    // The note is unselected, so without this hook the Stamp tool would delete it, as the table's
    // stamp row shows.
    roll->commandHooks.stampPanelOwnsPoint = [] (juce::Point<float>) { return true; };
    EXPECT_FALSE (pressRight (where));
    roll->setTool (kToolPencil);
    // Without a running stroke this Pencil press would select the note and arm a pending record.
    roll->commandHooks.brushStrokeActive = [] { return true; };
    EXPECT_TRUE (pressRight (where));

    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_FALSE (roll->rightPressState.noteMenu.active);
    EXPECT_FALSE (roll->rightPressState.eraseActive);
}

// The note is selected and focused first, to show that cancelling the build also drops both,
// without an undo step.
TEST_F (RollRightPressTest, StampOnEmptySpaceCancelsAPendingChordBuild)
{
    const int id = add (makeNote (60, 0.0, 1.0));
    select ({ id }, id);
    roll->setTool (kToolStamp);
    int cancelled = 0;
    // Returning a real note id is what tells the press that a chord build is pending.
    roll->commandHooks.chordBuildNote = [id] { return id; };
    roll->inputHooks.cancelChordBuild = [&cancelled] { ++cancelled; };
    const int undoBefore = seq.getUndoDepth();

    EXPECT_TRUE (pressRight (at (12.0, 40.0)));
    EXPECT_EQ (cancelled, 1);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_EQ (roll->focusedNoteId, -1);
    EXPECT_FALSE (roll->rightPressState.eraseActive);  // the cancel ends the press
    EXPECT_EQ (seq.getUndoDepth(), undoBefore);
}

TEST_F (RollRightPressTest, ExpressionPointsDeleteButNeverTheFirst)
{
    auto n = makeNote (60, 0.0, 2.0);
    n.PressP = { cc (0.0, 0.2), cc (0.5, 0.9), cc (1.0, 0.4) };
    const int id = add (n);
    roll->pencilPress.noteCurveLane = kNoteLanePressure;
    const auto view = roll->getExpressionPointView();
    // Reads the cached note at each call, so the position follows the points as they are at that
    // moment.
    const auto pointAt = [&] (int i) { return expressionPointPosition (cached (id), cached (id).PressP[static_cast<size_t> (i)], view); };
    const int undoBefore = seq.getUndoDepth();

    // A press on the first point is still taken and arms erasing on this lane, but removes nothing
    // and adds no undo step.
    EXPECT_TRUE (pressRight (pointAt (0)));
    EXPECT_EQ (cached (id).PressP.size(), 3u);
    EXPECT_EQ (seq.getUndoDepth(), undoBefore);
    EXPECT_TRUE (roll->rightPressState.expressionEraseActive);
    EXPECT_FALSE (roll->rightPressState.expressionEraseUndoPushed);
    EXPECT_EQ (roll->rightPressState.expressionEraseLane, 2);

    // Cleared so that the flags checked after the second press can come only from that press.
    roll->rightPressState = {};
    EXPECT_TRUE (pressRight (pointAt (1)));
    ASSERT_EQ (cached (id).PressP.size(), 2u);
    // The values were 0.2, 0.9 and 0.4; finding 0.4 at index 1 shows that the middle point went.
    EXPECT_DOUBLE_EQ (cached (id).PressP[1].v, 0.4);
    EXPECT_EQ (seq.getUndoDepth(), undoBefore + 1);
    EXPECT_TRUE (roll->rightPressState.expressionEraseActive);
    // The press added its own undo step for the deletion, yet this flag stays false.
    EXPECT_FALSE (roll->rightPressState.expressionEraseUndoPushed);
}

// Presses beside the middle camera point, near and far, with the Camera tool and the Pencil. A hit
// removes the point and, with the Camera tool, keeps the note focus; a miss with that tool drops
// it.
TEST_F (RollRightPressTest, CameraPointsWithinReachAreDeleted)
{
    struct Case
    {
        int tool;
        float dx;          // pixels right of the second camera point
        bool deleted;
        bool eraseArmed;   // the drawing tools stop after the camera test either way
        bool selectionKept;
    };
    const Case cases[] = {
        { kToolCamera, 10.0f, true, false, true },
        { kToolCamera, 20.0f, false, false, false },
        { kToolPencil, 13.0f, true, false, false },
        { kToolPencil, 30.0f, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.tool) + " at " + std::to_string (c.dx));
        const int id = add (makeNote (60, 0.0, 1.0));
        roll->camera.path = { pp (8.0, 0.0), pp (12.0, 2.0), pp (16.0, -1.0) };
        // Selects the point about to be pressed, so its deletion has to reset the index to -1.
        roll->boxes.selectedCameraPoint = 1;
        roll->rightPressState = {};
        roll->setTool (c.tool);
        // Focus is given only in the Camera rows; the Pencil rows start without it, so for them
        // the check below expects -1 either way.
        select ({}, c.tool == kToolCamera ? id : -1);
        const float cy = roll->getRollContentArea().getCentreY();
        // The point's value is 2.0, which puts it two rows above the centre of the content area.
        const juce::Point<float> second (roll->beatToX (12.0) + c.dx, cy - 2.0f * roll->getRowHeight());

        EXPECT_TRUE (pressRight (second));
        EXPECT_EQ (roll->camera.path.size(), c.deleted ? 2u : 3u);
        if (c.deleted)
        {
            // Times were 8, 12 and 16; 16 at index 1 means that the middle point was removed and
            // the order kept.
            EXPECT_DOUBLE_EQ (roll->camera.path[1].t, 16.0);
            EXPECT_EQ (roll->boxes.selectedCameraPoint, -1);
        }
        EXPECT_EQ (roll->rightPressState.eraseActive, c.eraseArmed);
        EXPECT_EQ (roll->focusedNoteId, c.selectionKept ? id : -1);
        // Each pass adds its own note, so it is taken out again before the next one.
        seq.removeNoteById (id);
        roll->refreshNoteCache();
    }
}

} // namespace tq::test

namespace tq::test
{

// Goes through mouseDown instead of calling the canvas entry directly, to show that a real right
// press is routed there.
TEST_F (RollRightPressTest, FrameworkRightPressReachesTheCanvasEntry)
{
    const int id = add (makeNote (60, 0.0, 1.0));
    // Mode 0 arms the release menu; mode 1 would arm the right drag record instead.
    AppSettings::getInstance().rightClickMode = 0;
    roll->setTool (kToolPencil);
    const auto at = bodyOf (id);
    roll->mouseDown (rollMouseEvent (*roll, at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE (roll->rightPressState.noteMenu.active);
    EXPECT_EQ (roll->rightPressState.noteMenu.noteId, id);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { id });
    EXPECT_EQ (seq.getNumNotes(), 1);  // the Pencil entry after it never ran
}

} // namespace tq::test
