// The long-press handle toggle, the end-point move of the selection, pitch-point deletion, the
// erase and ghost strokes with the erase hold key.

#include "RollPointActionsFixture.h"
#include "model/xml/ModelXmlFixtures.h"

#include <tuple>

namespace tq::test
{
namespace
{

// Presses, holds, strokes and deletions are played on a real roll, and the resulting notes,
// selection, hint text and undo depth are compared with expected values. A hold is simulated by
// moving the stepped clock forward and running the timer callback by hand, so the time thresholds
// are exact. Screen positions come from the roll's own layout through the fixture helpers. The
// undo depth is recorded after the notes are placed, so the comparisons count the steps of the
// tested action alone. The helper here builds a left-button press whose click count separates a
// single press from a double-click.
juce::MouseEvent pressEvent (juce::Component& c, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f },
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { 10.0f, 10.0f },
                             now, clicks, false);
}

// ---- handle toggle ----------------------------------------------------------------------------

class RollHandleToggleTest : public RollPointActionsTest, public ::testing::WithParamInterface<int>
{
protected:
    // The same hold is tested on three kinds of point: the note's pitch curve (1), its PressP list
    // (3) and a controller lane (5). In each list point 1 starts with broken handles of unequal
    // height, so a switch shows in both the flag and the handle values.
    void SetUp() override
    {
        RollPointActionsTest::SetUp();
        kind = GetParam();
        auto n = curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
        // The handle heights 1.5 and 0.3 differ in size as well as sign, so a mirrored out-handle
        // of -1.5 can't be mistaken for the old one.
        n.PP[1].hix = 0.2;
        n.PP[1].hiy = 1.5;
        n.PP[1].hox = 0.1;
        n.PP[1].hoy = 0.3;
        n.PP[1].broken = true;
        n.PressP = { CCPoint { 0.0, 0.5 }, testxml::ccPoint (0.5, 0.9, -0.1, -0.5, 0.2, 0.05, true), CCPoint { 1.0, 0.5 } };
        n.prEd = true;
        noteId = add (n);
        laneId = seq().addCCLane (1, "Mod");
        seq().getCCLaneForEdit (laneId)->points = { CCPoint { 0.0, 0.5 }, testxml::ccPoint (2.0, 0.9, -0.1, -0.5, 0.2, 0.05, true) };
        roll->refreshNoteCache();
        roll->expressionLaneTab = kExpressionPressure;
        select();
    }

    // Each kind has its own selection field, and the hold acts on its point only while that field
    // still names it. Needs the ids that SetUp assigns.
    void select()
    {
        if (kind == 1)
            roll->selectedPoints = { { noteId, 1 } };
        else if (kind == 3)
            roll->expr.exprPointSelection = { noteId, { 1 } };
        else
            roll->expr.ccPointSelection = { laneId, { 1 } };
    }

    // Kind 5 is addressed by lane id; the other two kinds belong to the note.
    int target() const { return kind == 5 ? laneId : noteId; }

    // Starts the hold on point 1 at (100, 100). The drag check measures its distance from that
    // position, so 103 is 3 px away and 104 is 4 px away.
    void arm (int clicks = 1) { roll->startEditFlash (kind, target(), 1, true, 100.0f, 100.0f, pressEvent (*roll, clicks)); }

    // Advancing the clock does nothing by itself; the callback is what notices the elapsed time.
    // Successive calls add up, so 399 followed by 1 reaches 400 ms.
    void hold (double ms)
    {
        clock.advance (ms);
        roll->timerCallback();
    }

    // (in-handle y, out-handle y, broken) of the point now.
    std::tuple<double, double, bool> handles()
    {
        // The switch edits the sequence, so the roll's cached notes are refreshed before they are
        // read. Lane points are read from the sequence directly, and the lane made in SetUp has to
        // be the first one.
        roll->refreshNoteCache();
        if (kind == 1)
        {
            const auto& p = note (noteId)->PP[1];
            return { p.hiy, p.hoy, p.broken };
        }
        const CCPoint p = kind == 3 ? note (noteId)->PressP[1] : seq().getCCLanes().front().points[1];
        return { p.hiy, p.hoy, p.broken };
    }

    int kind = 1, noteId = -1, laneId = -1;
};

// Pins the threshold from both sides: still broken at 399 ms, linked at 400 ms.
TEST_P (RollHandleToggleTest, AStillHoldSwitchesOnce)
{
    arm();
    hold (399.0);
    EXPECT_TRUE (std::get<2> (handles()));
    hold (1.0);
    const auto [in, out, broken] = handles();
    EXPECT_FALSE (broken);
    if (kind == 1)
    {
        EXPECT_DOUBLE_EQ (in, 1.5);  // the kept in-handle, mirrored
        // The old out-handle height of 0.3 is overwritten; linking takes the in-handle as the
        // master.
        EXPECT_DOUBLE_EQ (out, -1.5);
    }
    else
    {
        EXPECT_DOUBLE_EQ (in, -0.5);  // value 0.9: the mirrored 0.5 is clamped to 0.1
        // A tolerance is needed because 1.0 - 0.9 is not exactly 0.1 in binary floating point.
        EXPECT_NEAR (out, 0.1, 1e-12);
    }
    EXPECT_EQ (hint(), "Handles linked");

    // Holding on switches nothing more.
    hold (1000.0);
    // If the hold stayed armed after switching, another 1000 ms would have turned the flag back to
    // true.
    EXPECT_FALSE (std::get<2> (handles()));

    // A second hold makes them independent again, handles kept.
    select();
    // Arming again restarts the count, so a full 400 ms is needed even though the clock has
    // already run far past that.
    arm();
    hold (400.0);
    EXPECT_TRUE (std::get<2> (handles()));
    EXPECT_EQ (hint(), "Handles independent");
}

// The point starts broken, so a flag that is still true means no switch took place.
TEST_P (RollHandleToggleTest, MovingFourPixelsOrADoubleClickNeverSwitches)
{
    arm();
    EXPECT_TRUE (roll->checkPendingHandleToggleDrag (103.0f, 100.0f));  // within 3 px: swallowed
    // Leaving the 3 px range also cancels the hold, which is why the 600 ms that follow change
    // nothing.
    EXPECT_FALSE (roll->checkPendingHandleToggleDrag (104.0f, 100.0f));  // beyond: the drag goes on
    hold (600.0);
    EXPECT_TRUE (std::get<2> (handles()));
    EXPECT_FALSE (roll->checkPendingHandleToggleDrag (110.0f, 100.0f));  // nothing armed

    // With a click count of 2 the same press does not lead to a switch, even without any movement.
    arm (2);
    hold (600.0);
    EXPECT_TRUE (std::get<2> (handles()));
}

// The selection is looked at again when the time is up, not just at the press: it is cleared in
// between, and 500 ms then pass without effect.
TEST_P (RollHandleToggleTest, APointNoLongerSelectedIsLeftAlone)
{
    arm();
    roll->selectedPoints.clear();
    roll->expr.exprPointSelection = {};
    roll->expr.ccPointSelection = {};
    hold (500.0);
    EXPECT_TRUE (std::get<2> (handles()));
}

INSTANTIATE_TEST_SUITE_P (Kinds, RollHandleToggleTest, ::testing::Values (1, 3, 5));

// Changing handles bends the curve, so the roll reports the note to the re-anchoring hook. While
// the LFO generator is open on that same note the hook stays silent.
TEST_F (RollPointActionsTest, HandleToggleReanchorsThePitchCurvesLfosUnlessTheGeneratorHasTheNote)
{
    auto n = curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
    const int id = add (n);
    std::vector<int> reanchored;
    roll->inputHooks.reanchorLfoSegments = [&reanchored] (int noteId) { reanchored.push_back (noteId); };
    // Selects the point anew each time, so the second hold can't fail merely for lack of a
    // selection.
    const auto holdOnce = [&] {
        roll->selectedPoints = { { id, 1 } };
        roll->startEditFlash (1, id, 1, false, 100.0f, 100.0f, pressEvent (*roll, 1));
        clock.advance (400.0);
        roll->timerCallback();
    };
    holdOnce();
    EXPECT_EQ (reanchored, std::vector<int> { id });
    roll->pointMarks.lfoGenerator.open = true;
    roll->pointMarks.lfoGenerator.noteId = id;
    holdOnce();
    // The list still has its single entry from the first hold; a second call would have appended
    // the id again.
    EXPECT_EQ (reanchored, std::vector<int> { id });
}

// ---- end points of the selection ----------------------------------------------------------------

struct StretchCase
{
    const char* name;
    int pressedIndex;  // 0 first point, 1 last point
    bool stretch;
    // Pointer movement in beats and semitones, added to the pressed end point.
    double beatDelta, pitchDelta;
    double start, length, movedValue;  // of the note with points afterwards
    double plainStart, plainLength;    // of the note without points afterwards
};

class RollEndPointStretchTest : public RollPointActionsTest, public ::testing::WithParamInterface<StretchCase>
{
};

// Both notes span beats 0.5 to 1.5, one with a pitch curve and one without, so each case shows how
// the same drag treats the two sorts of note.
TEST_P (RollEndPointStretchTest, MovesEveryFirstOrLastPoint)
{
    const auto c = GetParam();
    const int a = add (curve (60, 0.5, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }));
    const int b = add (makeNote (64, 0.5, 1.0));
    roll->selectedNoteIds = { a, b };
    const int depth = seq().getUndoDepth();
    // The press has to land on an end point of a selected note. This call just sets the mode and
    // the hint; the notes change in the stretch call below.
    ASSERT_TRUE (roll->moveEndPointOfSelection (pointOf (a, c.pressedIndex).x, pointOf (a, c.pressedIndex).y));
    EXPECT_EQ (roll->pointActions.endPointDragMode, c.pressedIndex == 0 ? 1 : 2);
    EXPECT_EQ (hint(), c.pressedIndex == 0 ? "Moving the first point of every selected note  -  Shift: stretch the notes"
                                           : "Moving the last point of every selected note  -  Shift: stretch the notes");
    EXPECT_EQ (seq().getUndoDepth(), depth);  // nothing changed yet

    roll->stretchSelectionForEndPointDrag (c.stretch, c.beatDelta, c.pitchDelta, false);
    const auto* na = note (a);
    EXPECT_DOUBLE_EQ (na->start, c.start);
    EXPECT_DOUBLE_EQ (na->len, c.length);
    EXPECT_DOUBLE_EQ ((c.pressedIndex == 0 ? na->PP.front() : na->PP.back()).p, c.movedValue);
    EXPECT_DOUBLE_EQ (note (b)->start, c.plainStart);
    EXPECT_DOUBLE_EQ (note (b)->len, c.plainLength);
    // Two notes are changed, yet a single undo restores both.
    EXPECT_EQ (seq().getUndoDepth(), depth + 1);
}

// In LastLonger the end moves from 1.5 to 2.0, giving both notes length 1.5, while the point's
// value goes from 0 to 2. The case names become part of the test names, where GoogleTest allows no
// spaces.
INSTANTIATE_TEST_SUITE_P (
    Cases, RollEndPointStretchTest,
    ::testing::Values (
        // The first point stretched one beat before beat 0.5: the note starts at 0 and keeps its end.
        StretchCase { "FirstBeforeZero", 0, true, -1.0, 0.0, 0.0, 1.5, 0.0, 0.0, 1.5 },
        StretchCase { "LastLonger", 1, true, 0.5, 2.0, 0.5, 1.5, 2.0, 0.5, 1.5 },
        // The value stays within the bend range of 48 semitones.
        StretchCase { "LastClampedToRange", 1, true, 0.0, 100.0, 0.5, 1.0, 48.0, 0.5, 1.0 },
        // Without Shift only notes without points are changed here.
        StretchCase { "NoStretch", 1, false, 0.5, 0.0, 0.5, 1.0, 0.0, 0.5, 1.5 }),
    [] (const auto& info) { return std::string (info.param.name); });

// The same position is pressed twice and only the selection differs between the two calls.
TEST_F (RollPointActionsTest, EndPointMoveNeedsASelectedNotesPoint)
{
    const int a = add (curve (60, 0.5, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }));
    const auto p = pointOf (a, 0);
    EXPECT_FALSE (roll->moveEndPointOfSelection (p.x, p.y));
    EXPECT_FALSE (roll->pointActions.endPointDragActive);
    roll->selectedNoteIds = { a };
    EXPECT_TRUE (roll->moveEndPointOfSelection (p.x, p.y));
}

// ---- pitch-point deletion -----------------------------------------------------------------------

TEST_F (RollPointActionsTest, QuickDeleteRemovesMiddlePointsAndKeepsEndPoints)
{
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    int depth = seq().getUndoDepth();

    // A refused deletion must leave no empty undo step behind, hence the depth check next to the
    // point count.
    roll->deletePitchPoint (a, 0);
    EXPECT_EQ (note (a)->PP.size(), 3u);
    EXPECT_EQ (seq().getUndoDepth(), depth);
    EXPECT_EQ (hint(), "End points define the note - delete the note instead");

    roll->deletePitchPoint (a, 7);  // out of range counts as an end point
    EXPECT_EQ (seq().getUndoDepth(), depth);

    roll->deletePitchPoint (a, 1);
    EXPECT_EQ (note (a)->PP.size(), 2u);
    EXPECT_EQ (seq().getUndoDepth(), depth + 1);
}

// The selection covers two notes and includes an end point. The middle points go from both notes
// under one undo step, while the end point is skipped and explained in the hint.
TEST_F (RollPointActionsTest, QuickDeleteOfASelectedPointTakesTheSelectionInOneStep)
{
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 0.75, 3.0 }, { 1.0, 0.0 } }));
    const int b = add (curve (64, 4.0, 2.0, { { 0.0, 0.0 }, { 0.5, 5.0 }, { 1.0, 0.0 } }));
    roll->setTool (kToolPoint);
    roll->selectedPoints = { { a, 0 }, { a, 2 }, { a, 3 }, { b, 1 } };
    const int depth = seq().getUndoDepth();
    roll->deletePitchPoint (a, 2);

    // Points are compared by value because indices shift during deletion.
    const auto values = [] (const NoteData& n) {
        std::vector<double> v;
        for (const auto& p : n.PP)
            v.push_back (p.p);
        return v;
    };
    // Indices 2 and 3 held the values 2 and 3. Had index 2 been removed without allowing for the
    // shift, index 3 would then have hit the end point and left the 3 behind.
    EXPECT_EQ (values (*note (a)), (std::vector<double> { 0.0, 1.0, 0.0 }));
    EXPECT_EQ (values (*note (b)), (std::vector<double> { 0.0, 0.0 }));
    EXPECT_EQ (seq().getUndoDepth(), depth + 1);
    EXPECT_TRUE (roll->selectedPoints.empty());
    EXPECT_EQ (hint(), "End points stay - they are the note's start and end");
}

TEST_F (RollPointActionsTest, PointUnderTheMouseIsSelectedOnlyOnThePitchCurve)
{
    const int a = add (curve (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    const auto p = pointOf (a, 1);
    EXPECT_FALSE (roll->isPointUnderMouseSelected (p.x, p.y));
    roll->selectedPoints = { { a, 1 } };
    EXPECT_TRUE (roll->isPointUnderMouseSelected (p.x, p.y));
    // The point is still selected and still under the mouse; the lane setting alone turns the
    // answer to false.
    roll->pencilPress.noteCurveLane = 1;
    EXPECT_FALSE (roll->isPointUnderMouseSelected (p.x, p.y));
}

// ---- strokes -------------------------------------------------------------------------------------

TEST_F (RollPointActionsTest, AnEraseStrokeIsOneUndoStep)
{
    // The notes start at beats 1 to 5 in one row, each half a beat long. The note to keep overlaps
    // them in time but lies ten semitones higher.
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back (add (makeNote (60, 1.0 + i, 0.5)));
    const int keep = add (makeNote (70, 1.0, 4.0));
    roll->selectedNoteIds = { ids[2], keep };
    const int depth = seq().getUndoDepth();
    const float y = centreOf (ids[0]).y;

    // Carried by reference through the whole stroke, so that the first erased note takes the undo
    // step and later ones join it. A call that hits nothing leaves it false.
    bool undoTaken = false;
    EXPECT_FALSE (roll->eraseNotesAlongStroke (roll->beatToX (0.7), y, undoTaken));
    EXPECT_FALSE (undoTaken);
    // Neither 0.7 nor 5.8 lies on a note; the last one ends at 5.5. The notes are found because
    // the path from the previous position is swept, not just its end.
    EXPECT_TRUE (roll->eraseNotesAlongStroke (roll->beatToX (5.8), y, undoTaken));
    for (const int id : ids)
        EXPECT_EQ (note (id), nullptr);
    EXPECT_NE (note (keep), nullptr);
    EXPECT_EQ (seq().getUndoDepth(), depth + 1);
    // The erased note's id has to leave the selection too, while the surviving one stays selected.
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { keep });
}

TEST_F (RollPointActionsTest, AThinNoteIsHitBesideIt)
{
    const int thin = add (makeNote (60, 2.0, 0.125));
    // Precondition: the extra reach is tested on a note drawn narrower than 8 px, so the zoom must
    // make it that thin.
    ASSERT_LT (roll->getPixelsPerBeat() * 0.125f, 8.0f);
    const float left = roll->beatToX (2.0), y = centreOf (thin).y;
    bool undoTaken = false;
    // 5 px to the left misses and 3.5 px hits. The row above misses as well, so the reach widens
    // the note sideways, not vertically.
    EXPECT_FALSE (roll->eraseNoteAt (left - 5.0f, y, undoTaken));
    EXPECT_FALSE (roll->eraseNoteAt (left, y - roll->getRowHeight(), undoTaken));
    EXPECT_TRUE (roll->eraseNoteAt (left - 3.5f, y, undoTaken));
    EXPECT_EQ (note (thin), nullptr);

    // A ghost is never erased.
    auto ghost = makeNote (60, 2.0, 0.125);
    ghost.ghosted = true;
    // Placed exactly where the erased note was, and tried at the position that hit before, so the
    // ghost flag is the only difference.
    const int g = add (ghost);
    EXPECT_FALSE (roll->eraseNoteAt (left - 3.5f, y, undoTaken));
    EXPECT_NE (note (g), nullptr);
}

// The twin shares pitch, start and length with the first note and is hidden by it. The third note
// begins where they end and must stay untouched.
TEST_F (RollPointActionsTest, GhostStrokesTakeStackedTwinsTogether)
{
    const int a = add (makeNote (60, 1.0, 1.0));
    const int twin = add (makeNote (60, 1.0, 1.0));
    const int other = add (makeNote (60, 2.0, 1.0));
    const auto at = centreOf (a);

    roll->ghostStrokeAt (at.x, at.y);
    EXPECT_TRUE (note (a)->ghosted);
    EXPECT_TRUE (note (twin)->ghosted);
    EXPECT_FALSE (note (other)->ghosted);
    roll->ghostStrokeAt (at.x, at.y);  // done in this stroke: left alone
    EXPECT_TRUE (note (a)->ghosted);

    // Without this reset the notes would still count as done, as the repeated call above shows.
    roll->pointActions.ghostStroke = {};  // the next stroke makes the ghosts visible again
    roll->ghostStrokeAt (at.x, at.y);
    EXPECT_FALSE (note (a)->ghosted);
    EXPECT_FALSE (note (twin)->ghosted);
}

class RollHoldEraseTest : public RollPointActionsTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        RollPointActionsTest::SetUp();
        // The settings object is shared by the whole test process, so its value is kept here and
        // put back in TearDown.
        saved = AppSettings::getInstance().holdEraseHover;
        AppSettings::getInstance().holdEraseHover = GetParam();
        clock.pointerOver = false;
    }

    void TearDown() override
    {
        AppSettings::getInstance().holdEraseHover = saved;
        RollPointActionsTest::TearDown();
    }

    bool saved = false;
};

TEST_P (RollHoldEraseTest, AHoldIsOneUndoStepWithHoverErasing)
{
    const bool hover = GetParam();
    // A row from the middle of the visible area, so that the notes can be reached by the pointer.
    const int pitch = roll->yToNoteNumber (roll->getRollContentArea().getCentreY());
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back (add (makeNote (pitch, 1.0 + 2 * i, 0.5)));
    const int depth = seq().getUndoDepth();

    // The fake keyboard must report the key as down before the hold begins, because the strokes
    // depend on the key still being held.
    keys.press ('X');
    roll->beginToolHoldKey ('X');
    // Taken before anything is erased: centreOf dereferences the note, and the lookup returns null
    // once it is gone.
    const auto c0 = centreOf (ids[0]), c1 = centreOf (ids[1]), c2 = centreOf (ids[2]), c3 = centreOf (ids[3]);
    // The hover is accepted with either setting, but it removes the note only when hover erasing
    // is on.
    EXPECT_TRUE (roll->holdEraseHover (c0.x, c0.y));
    EXPECT_TRUE (roll->holdEraseHover (c1.x, c1.y));
    EXPECT_EQ (note (ids[0]) == nullptr, hover);

    // Two strokes while the key stays held.
    ASSERT_TRUE (roll->holdEraseMouseDown (leftPress (c2)));
    // Passes the roll's own flag for this stroke, so a further erase would join the undo step
    // taken at the press.
    roll->eraseNotesAlongStroke (c2.x + 4.0f, c2.y, roll->pointActions.eraseDeletedSomething);
    roll->holdEraseRelease();
    ASSERT_TRUE (roll->holdEraseMouseDown (leftPress (c3)));
    roll->holdEraseRelease();
    EXPECT_EQ (note (ids[2]), nullptr);
    EXPECT_EQ (note (ids[3]), nullptr);
    // With hover erasing on, the hovered notes and both strokes share one step. With it off, each
    // of the two strokes takes its own.
    EXPECT_EQ (seq().getUndoDepth(), depth + (hover ? 1 : 2));

    // Without the key nothing erases.
    keys.release ('X');
    // A new note is needed, since the earlier ones may be gone and a miss would prove nothing.
    const int left = add (makeNote (pitch, 12.0, 1.0));
    EXPECT_FALSE (roll->holdEraseMouseDown (leftPress (centreOf (left))));
    EXPECT_NE (note (left), nullptr);
}

INSTANTIATE_TEST_SUITE_P (HoverSetting, RollHoldEraseTest, ::testing::Bool());

} // namespace
} // namespace tq::test
