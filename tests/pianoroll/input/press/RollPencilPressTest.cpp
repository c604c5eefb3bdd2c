// Pencil and Point presses on notes, pitch curves, expression curves and the camera path: which
// step takes a press, and what each press records, edits and sounds.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/core/RollProcessorFixture.h"

#include "pianoroll/core/RollPointer.h"

#include <cmath>

namespace tq::test
{

namespace
{
// The button flag is part of the modifiers here, so a test chooses a left or right press by the
// set it passes, and key flags are added on top.
const juce::ModifierKeys kLeft (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight (juce::ModifierKeys::rightButtonModifier);
// Passing 0 gives the same modifiers as kLeft, which lets the case tables below store plain key
// flags.
juce::ModifierKeys leftWith (int flags) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | flags); }

// Takes content coordinates in pixels and stamps the press from the roll's own clock. A test that
// depends on the gap between two presses overwrites timeMs afterwards.
RollPointer pressAt (PianoRollEditor& roll, juce::Point<float> at, juce::ModifierKeys mods = kLeft)
{
    return RollPointer::pressed (rollMouseEvent (roll, at.x, at.y, mods), *roll.clock);
}

// Where a note lies on screen.
struct NoteBox
{
    float left, width, top, rowH;
    // Fraction 0 is the note's left edge and 1 its right edge; y is the middle of the row. For
    // left 100 and width 40, at (0.25) gives x = 110.
    juce::Point<float> at (double fraction) const
    {
        return { left + width * static_cast<float> (fraction), top + rowH / 2.0f };
    }
    float right() const { return left + width; }
};

// The size comes from the roll's current zoom, so a box goes stale once the zoom or the note
// changes. Width is the length in beats times the pixels per beat: 4 beats at 50 pixels per beat
// make 200.
NoteBox boxOf (const PianoRollEditor& roll, const NoteData& n)
{
    return { roll.beatToX (n.start), static_cast<float> (n.len) * roll.getPixelsPerBeat(), roll.pitchToY (n.getExactPitch()),
             roll.getRowHeight() };
}

// Times are fractions of the note's length, not beats: on a 16-beat note starting at beat 2, time
// 0.5 lies at beat 10. Each value is 0, so the curve stays on the note's own row and a press in
// the middle of that row meets it.
PitchPointList flatPoints (std::initializer_list<double> times)
{
    PitchPointList list;
    for (double t : times)
        list.push_back ({ t, 0.0 });
    return list;
}
} // namespace

class PencilPressTest : public RollTest
{
protected:
    // Sets pitch points only when some are given, leaving the sequence's own choice in place
    // otherwise. The refresh has to come last, because box() reads the roll's cached notes, which
    // would lack the new note or its points without it.
    int addNote (int pitch, double start, double len, PitchPointList points = {})
    {
        const int id = seq.addNote (pitch, start, len);
        if (! points.empty())
            seq.setNotePitchPoints (id, points);
        roll->refreshNoteCache();
        return id;
    }

    // Reads the roll's cache and not the sequence, so after a direct edit of seq the cache has to
    // be refreshed first. The test of deleted notes relies on this difference.
    NoteBox box (int id) { return boxOf (*roll, cached (id)); }

    // Sends a single press through the Pencil and Point chain. The result is true when some step
    // took the press, even if that step changed nothing, as with "occupied".
    bool press (juce::Point<float> at, juce::ModifierKeys mods = kLeft)
    {
        return roll->pressPencilOrPoint (pressAt (*roll, at, mods));
    }

    // Name of the step that took the last press. Most tests check it, because two steps can leave
    // similar state behind.
    std::string entry() const { return roll->pencilPress.lastEntry; }
};

// ---- which step takes the press --------------------------------------------------------------

TEST_F (PencilPressTest, NoteChainEntryThatTakesThePress)
{
    struct Case
    {
        const char* what;
        // The edge cases sit 0.5% of the width from an edge. With an edge tolerance of 6 pixels
        // that stays inside the edge as long as the note is narrower than 1200 pixels.
        double fraction;  // along the 4-beat note at pitch 60; negative: empty space below it
        int modifiers;
        const char* entry;
        int editMode;
        // Steps pushed by the press itself. Of these cases just the placed note edits the sequence
        // at once; a move or resize waits for the drag.
        int undoSteps;
    };
    const Case cases[] = {
        { "body", 0.5, 0, "noteMove", 4, 0 },
        { "end edge", 0.995, 0, "endEdgeResize", 3, 0 },
        { "start edge", 0.005, 0, "startEdgeResize", 3, 0 },
        { "body with Shift", 0.5, juce::ModifierKeys::shiftModifier, "shiftMove", 4, 0 },
        { "body with the add-point modifier", 0.5, juce::ModifierKeys::altModifier, "addPointArm", 0, 0 },
        { "empty space", -1.0, 0, "placeNote", 0, 1 },
        { "empty space with the marquee modifier", -1.0, juce::ModifierKeys::ctrlModifier, "marquee", 12, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        seq.clear();
        const int id = addNote (60, 2.0, 4.0);
        // A press changes focus and selection, and both influence which step takes the next one,
        // so each case starts with neither.
        roll->focusedNoteId = -1;
        roll->selectedNoteIds.clear();
        roll->setEditLane (0);
        // Read after the note is added, so the difference measured below belongs to the press
        // alone.
        const int undo = seq.getUndoDepth();
        const auto b = box (id);
        // A negative fraction selects a place 10 pixels right of the note's left edge and five row
        // heights below its top, where no note lies.
        const auto at = c.fraction >= 0.0 ? b.at (c.fraction) : juce::Point<float> (b.left + 10.0f, b.top + 5.0f * b.rowH);
        EXPECT_TRUE (press (at, leftWith (c.modifiers)));
        EXPECT_EQ (entry(), c.entry);
        EXPECT_EQ (roll->editMode, c.editMode);
        EXPECT_EQ (seq.getUndoDepth(), undo + c.undoSteps);
        // Closes the gesture the press may have armed, so that it can't carry over into the next
        // case.
        roll->endGestureUndo();
    }
}

// Note a covers beats 1 to 2 and b beats 2 to 3, so the end edge of one and the start edge of the
// other share the same x. The joint itself belongs to the later note, and one pixel to its left
// belongs to the earlier one.
TEST_F (PencilPressTest, AbuttingNotesSplitAtTheMidpoint)
{
    const int a = addNote (60, 1.0, 1.0);
    const int b = addNote (60, 2.0, 1.0);
    const float joint = box (b).left;
    const float y = box (a).at (0.5).y;

    EXPECT_TRUE (press ({ joint - 1.0f, y }));
    EXPECT_EQ (entry(), "endEdgeResize");
    EXPECT_EQ (roll->pencilPress.noteResize.noteId, a);
    EXPECT_FALSE (roll->pencilPress.noteResize.fromStart);

    // The first press worked on note a. With a still selected, the start edge of the unselected b
    // could be passed over, as the test of unselected notes further down shows for a larger
    // selection.
    roll->focusedNoteId = -1;
    roll->selectedNoteIds.clear();
    EXPECT_TRUE (press ({ joint, y }));
    EXPECT_EQ (entry(), "startEdgeResize");
    EXPECT_EQ (roll->pencilPress.noteResize.noteId, b);
    // Origins are kept per note id and hold the start in beats, here b's 2.0.
    EXPECT_EQ (roll->pencilPress.noteResize.originStarts.at (b), 2.0);
    EXPECT_EQ (roll->focusedNoteId, b);
}

TEST_F (PencilPressTest, EdgeToleranceFollowsTheNoteWidth)
{
    // tolerance max(min(6, 0.15 w), 3): 10 px -> 3, 30 px -> 4.5, 100 px -> 6
    struct Case { float width, tolerance; };
    for (const auto c : { Case { 10.0f, 3.0f }, Case { 30.0f, 4.5f }, Case { 100.0f, 6.0f } })
    {
        SCOPED_TRACE (c.width);
        seq.clear();
        // Turns the wanted pixel width into beats. At 50 pixels per beat, for example, 30 pixels
        // would be 0.6 beats.
        const int id = addNote (60, 2.0, c.width / roll->getPixelsPerBeat());
        const auto b = box (id);
        roll->focusedNoteId = -1;
        roll->selectedNoteIds.clear();
        // Lands 0.2 pixels inside the tolerance, so for the 30 pixel note the press is 4.3 pixels
        // from the end.
        EXPECT_TRUE (press ({ b.right() - c.tolerance + 0.2f, b.at (0.5).y }));
        EXPECT_EQ (entry(), "endEdgeResize");
        if (c.width > 20.0f)
        {
            // Lands 0.4 pixels outside the tolerance, 4.9 pixels from the end for the 30 pixel
            // note and 6.4 for the 100 pixel one, where the press has to fall through to the body.
            EXPECT_TRUE (press ({ b.right() - c.tolerance - 0.4f, b.at (0.5).y }));
            EXPECT_EQ (entry(), "noteMove");
        }
    }
}

// The same place on a note, fraction 0.005, resizes the start when nothing is selected. Here three
// other notes are selected, so the press goes on to the body step, which replaces the selection
// with the pressed note.
TEST_F (PencilPressTest, StartEdgeOfAnUnselectedNoteIsSkippedWhileOthersAreSelected)
{
    const int others[] = { addNote (64, 0.0, 1.0), addNote (65, 0.0, 1.0), addNote (66, 0.0, 1.0) };
    roll->selectedNoteIds = { others[0], others[1], others[2] };
    const int fourth = addNote (60, 4.0, 4.0);
    EXPECT_TRUE (press (box (fourth).at (0.005)));
    EXPECT_NE (entry(), "startEdgeResize");
    EXPECT_EQ (entry(), "noteMove");
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { fourth });
}

TEST_F (PencilPressTest, CurveAndPointToolEntryThatTakesThePress)
{
    // Places to press, named by what lies under the pointer. The last one differs in its button
    // and in having two points selected, not in what it hits.
    enum Where { onPoint, onSegment, onSelectedSegment, onPlainBody, onCameraPoint, emptySpace, rightWithTwoPoints };
    struct Case
    {
        PianoRollTool tool;
        Where where;
        int modifiers;
        const char* entry;
    };
    // The same place can lead to different steps under the two tools: the camera point is grabbed
    // by the Point tool, while the Pencil ignores it and places a note there.
    const Case cases[] = {
        { kToolPoint, rightWithTwoPoints, 0, "joinPointsMenu" },
        { kToolPoint, onCameraPoint, 0, "cameraPath" },
        { kToolPoint, onPoint, 0, "pointPress" },
        { kToolPoint, onSegment, 0, "segmentPress" },
        { kToolPoint, onPlainBody, juce::ModifierKeys::altModifier, "addPitchPoint" },
        { kToolPoint, onPlainBody, 0, "noteMove" },
        { kToolPoint, emptySpace, 0, "pointToolEmptySpace" },
        { kToolPencil, onPoint, 0, "pitchPoint" },
        { kToolPencil, onPoint, juce::ModifierKeys::altModifier, "altPointOrSegment" },
        { kToolPencil, onSelectedSegment, 0, "pencilSegment" },
        { kToolPencil, onSegment, 0, "noteMove" },  // the segment press goes on to the body
        { kToolPencil, onCameraPoint, 0, "placeNote" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.entry) + " " + std::to_string (static_cast<int> (c.where)));
        seq.clear();
        // Covers beats 2 to 18 with points at beats 2, 10 and 18. The length keeps the points far
        // apart on screen, so a press between two of them isn't taken for a press on a point.
        const int curve = addNote (60, 2.0, 16.0, flatPoints ({ 0.0, 0.5, 1.0 }));
        const int plain = addNote (50, 2.0, 4.0);
        roll->setTool (c.tool);
        // The add-point and body cases press the plain note while it has the focus; the other
        // cases start with no focused note.
        roll->focusedNoteId = c.where == onPlainBody ? plain : -1;
        roll->selectedNoteIds.clear();
        roll->selectedPoints.clear();
        roll->selectedSegments.clear();
        // Forgets the segment press of an earlier case, which could otherwise pair with this one
        // and count as a double press.
        roll->pencilPress.segmentDrag = {};
        // Beat 24 lies beyond the ends of both notes, at beats 18 and 6, so no note competes for a
        // press on the camera point.
        roll->camera.path = { { 24.0, -6.0 } };
        roll->menuPresenter = [] (const RollMenuItems&, juce::Point<int>, std::function<void (int)>) {};
        const auto n = cached (curve);
        juce::Point<float> at;
        auto mods = leftWith (c.modifiers);
        switch (c.where)
        {
            // Point 1 is the middle one, at beat 10, away from both edges of the note.
            case onPoint: at = roll->pitchPointPosition (n, roll->placeNote (n), 1); break;
            // Selects the segment and then uses the same press position as onSegment. The
            // selection alone makes the Pencil take the press as "pencilSegment" instead of
            // "noteMove".
            case onSelectedSegment: roll->selectedSegments = { { curve, 0 } }; [[fallthrough]];
            case onSegment: at = box (curve).at (0.25); break;
            case onPlainBody: at = box (plain).at (0.3); break;
            case onCameraPoint:
                // The camera point has value -6, and larger values lie higher on screen, so it is
                // drawn six rows below the centre of the content area.
                at = { roll->beatToX (24.0), roll->getRollContentArea().getCentreY() + 6.0f * roll->getRowHeight() };
                break;
            case emptySpace: at = { box (curve).right() + 60.0f, box (plain).top + 3.0f * box (plain).rowH }; break;
            case rightWithTwoPoints:
                roll->selectedPoints = { { curve, 0 }, { curve, 1 } };
                at = { 900.0f, 500.0f };
                mods = kRight;
                break;
        }
        EXPECT_TRUE (press (at, mods));
        EXPECT_EQ (entry(), c.entry);
        roll->endGestureUndo();
        // Some presses start the roll's timer for a hold; it is stopped here so that no callback
        // is left waiting after the case.
        roll->stopTimer();
    }
}

// ---- note body presses -----------------------------------------------------------------------

TEST_F (PencilPressTest, BodyPressRecordsTheMoveOfTheSelection)
{
    const int a = addNote (60, 2.0, 2.0);
    const int b = addNote (62, 6.0, 1.0);
    roll->selectedNoteIds = { a, b };
    roll->selectedPoints = { { a, 0 } };
    const int undo = seq.getUndoDepth();

    const auto at = box (a).at (0.5);
    ASSERT_TRUE (press (at));
    const auto& d = roll->pencilPress.noteDrag;
    EXPECT_TRUE (d.active);
    EXPECT_EQ (d.noteId, a);
    EXPECT_EQ (d.anchorNote, 60);
    EXPECT_EQ (d.anchorStart, 2.0);
    EXPECT_EQ (d.pressX, at.x);
    EXPECT_NEAR (d.pressBeat, 3.0, 0.05);
    EXPECT_EQ (d.originNotes.size(), 2u);
    // An origin is the pair of note number and start beat, so a drag can work from the values at
    // the press rather than from already moved notes.
    EXPECT_EQ (d.originNotes.at (b), std::make_pair (62, 6.0));
    EXPECT_EQ (roll->focusedNoteId, a);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { a, b }));
    EXPECT_TRUE (roll->selectedPoints.empty());
    // The pressed note's length is remembered for the next placed note: 2 beats from a, not 1 from
    // the other selected note.
    EXPECT_EQ (roll->getNewNoteLength(), 2.0);
    EXPECT_EQ (roll->editMode, 4);
    // Armed means that the undo step is prepared but not yet pushed, so a click without a drag
    // leaves the history alone.
    EXPECT_TRUE (roll->getGestureUndo().armed);
    EXPECT_EQ (seq.getUndoDepth(), undo);  // pushed by the first real change, not by the press
}

// Note a is focused but not put in the selection here, yet the Shift press on b ends with both
// selected. The origins go into the Shift fields and originNotes stays empty, so code that handles
// the drag has to look at the set that belongs to the press.
TEST_F (PencilPressTest, ShiftPressAddsToTheSelectionAndKeepsShiftOrigins)
{
    const int a = addNote (60, 2.0, 2.0);
    const int b = addNote (64, 6.0, 2.0);
    roll->focusedNoteId = a;
    ASSERT_TRUE (press (box (b).at (0.5), leftWith (juce::ModifierKeys::shiftModifier)));
    const auto& d = roll->pencilPress.noteDrag;
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { a, b }));
    EXPECT_EQ (roll->focusedNoteId, b);
    EXPECT_TRUE (d.shiftPress);
    EXPECT_EQ (d.shiftNoteId, b);
    EXPECT_EQ (d.shiftOriginNotes.size(), 2u);
    EXPECT_TRUE (d.originNotes.empty());
}

// On a note from beat 2 to 18 with the last point at 0.5, which is beat 10, a press at 0.54 (beat
// 10.64) resizes, while one at 0.45 (beat 9.2) moves the note. With the last point at 0.97, close
// to the end, a press at 0.999 is a move as well.
TEST_F (PencilPressTest, PressPastTheLastPitchPointResizes)
{
    struct Case { double lastPoint, pressAt; const char* entry; };
    // (presses kept clear of the points themselves, on a 16-beat note)
    const Case cases[] = {
        { 0.5, 0.54, "resizePastLastPoint" },
        { 0.5, 0.45, "noteMove" },
        { 0.97, 0.999, "noteMove" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pressAt);
        seq.clear();
        const int id = addNote (60, 2.0, 16.0, flatPoints ({ 0.0, c.lastPoint }));
        roll->focusedNoteId = -1;
        roll->selectedNoteIds.clear();
        ASSERT_TRUE (press (box (id).at (c.pressAt)));
        EXPECT_EQ (entry(), c.entry);
    }
}

// The press at 0.6 lies between the points at 0.4 and 0.9, so those two, indices 1 and 2, become
// the ends of the bend and the new point selection. Nothing is edited yet, so the undo depth stays
// the same.
TEST_F (PencilPressTest, CurveBendArmsWithoutAnUndoStep)
{
    const int id = addNote (60, 2.0, 4.0, flatPoints ({ 0.0, 0.4, 0.9 }));
    const int undo = seq.getUndoDepth();
    ASSERT_TRUE (press (box (id).at (0.6)));
    const auto& c = roll->pencilPress.curveBend;
    EXPECT_TRUE (c.armed);
    EXPECT_TRUE (c.armedForHold);
    EXPECT_EQ (c.pointA, 1);
    EXPECT_EQ (c.pointB, 2);
    EXPECT_EQ (c.points.size(), 3u);
    // The recorded points are in absolute beats, unlike the fractions stored in the note: start
    // 2.0 plus 0.4 of 4 beats gives 3.6.
    EXPECT_DOUBLE_EQ (c.points[1].first, 2.0 + 0.4 * 4.0);
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 1 }, { id, 2 } }));
    EXPECT_EQ (seq.getUndoDepth(), undo);
    // The bend is armed for a hold, so the timer is stopped before the test ends.
    roll->stopTimer();
}

// ---- placing notes ---------------------------------------------------------------------------

TEST_F (PencilPressTest, PlacedNoteTakesTheRememberedLengthAndSnaps)
{
    // Two beats long and twelve rows above the place pressed next, so it supplies the remembered
    // length without occupying that place.
    const int first = addNote (72, 0.0, 2.0);
    ASSERT_TRUE (press (box (first).at (0.5)));  // remembers 2 beats

    const float rowH = roll->getRowHeight();
    const float y = roll->pitchToY (60.0) + rowH / 2.0f;
    const float x = roll->beatToX (4.1);
    const int undo = seq.getUndoDepth();
    ASSERT_TRUE (press ({ x, y }));
    EXPECT_EQ (entry(), "placeNote");
    const int id = roll->focusedNoteId;
    const auto* n = seq.findNote (id);
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->nn, 60);
    EXPECT_EQ (n->len, 2.0);
    // The expected start comes from the roll's own snapping of the pressed x, so the check holds
    // for whichever grid the fixture has set.
    EXPECT_DOUBLE_EQ (n->start, roll->snapBeat (roll->xToBeat (x), false));
    EXPECT_EQ (n->PressP.size(), 2u);  // flat expression curves
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { id });
    // The placed note is handed straight to a drag, so one press can both place and adjust it.
    EXPECT_TRUE (roll->pencilPress.newNoteDrag.active);
    EXPECT_EQ (roll->pencilPress.newNoteDrag.noteId, id);

    // Alt: 1/32 beat, not snapped in time
    const float x2 = roll->beatToX (9.37);
    ASSERT_TRUE (press ({ x2, y }, leftWith (juce::ModifierKeys::altModifier)));
    const auto* tiny = seq.findNote (roll->focusedNoteId);
    ASSERT_NE (tiny, nullptr);
    EXPECT_EQ (tiny->len, 1.0 / 32.0);
    // The pressed time is used as it is, limited to beat 0 so that a note can't start before the
    // sequence.
    EXPECT_DOUBLE_EQ (tiny->start, std::max (0.0, roll->xToBeat (x2)));
}

// With 19 divisions a grid step is 12/19, about 0.63 semitones, so grid pitches mostly fall
// between note numbers. The nearest number goes into nn and the rest into mp: a pitch of 60.63 is
// stored as 61 and -0.37.
TEST_F (PencilPressTest, PlacedNoteKeepsTheEdoOffsetAsFinePitch)
{
    roll->edoDivisions = 19;
    const float y = roll->pitchToY (61.0) + 2.0f;
    ASSERT_TRUE (press ({ roll->beatToX (3.0), y }));
    const auto* n = seq.findNote (roll->focusedNoteId);
    ASSERT_NE (n, nullptr);
    const double pitch = roll->snapPitchToEdoGrid (roll->yToPitchCentred (y));
    EXPECT_EQ (n->nn, static_cast<int> (std::lround (pitch)));
    EXPECT_NEAR (n->mp, pitch - n->nn, 1e-9);
    EXPECT_LE (std::abs (n->mp), 0.5);
    roll->edoDivisions = 12;
}

TEST_F (PencilPressTest, OccupiedPlaceTakesNothing)
{
    // a note bent away from its row leaves the row free to the hit test but still occupies
    // the place
    const int id = addNote (60, 2.0, 4.0, PitchPointList { { 0.0, 0.9 }, { 1.0, 0.9 } });
    roll->setTool (kToolPencil);
    const int undo = seq.getUndoDepth();
    const auto b = box (id);
    const int notesBefore = static_cast<int> (seq.getNotes().size());
    // Checks the setup first: the hit test has to miss the bent note, or the press would be taken
    // as a body press and never reach the occupied check.
    ASSERT_EQ (roll->findNoteAt (b.at (0.5).x, b.at (0.5).y, false, false), -1);
    ASSERT_TRUE (press (b.at (0.5)));
    EXPECT_EQ (entry(), "occupied");
    EXPECT_EQ (static_cast<int> (seq.getNotes().size()), notesBefore);
    EXPECT_EQ (seq.getUndoDepth(), undo);
}

// ---- pitch points, handles and segments --------------------------------------------------------

TEST_F (PencilPressTest, PointPressStartsThePointDrag)
{
    // an unselected point replaces the point selection; a selected one keeps it
    struct Case { PianoRollTool tool; const char* entry; int alsoSelected; size_t selected; };
    const Case cases[] = {
        { kToolPencil, "pitchPoint", 0, 1 },
        { kToolPencil, "pitchPoint", 1, 2 },
        { kToolPoint, "pointPress", 0, 1 },
        { kToolPoint, "pointPress", 1, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        seq.clear();
        const int id = addNote (60, 2.0, 8.0, flatPoints ({ 0.0, 0.5, 1.0 }));
        roll->setTool (c.tool);
        roll->focusedNoteId = id;
        roll->selectedNoteIds.clear();
        roll->selectedPoints = { { id, 0 } };
        if (c.alsoSelected != 0)
            roll->selectedPoints.insert ({ id, 1 });
        const int undo = seq.getUndoDepth();
        const auto at = roll->pitchPointPosition (cached (id), roll->placeNote (cached (id)), 1);
        ASSERT_TRUE (press (at));
        EXPECT_EQ (entry(), c.entry);
        EXPECT_EQ (roll->selectedPoints.size(), c.selected);
        EXPECT_EQ (roll->selectedPoints.count ({ id, 1 }), 1u);
        const auto& d = roll->pencilPress.pointSelectionDrag;
        EXPECT_TRUE (d.active);
        EXPECT_EQ (d.anchorIndex, 1);
        // The anchor time is a fraction of the note's length, so 0.5 here stands for beat 6 of a
        // note that starts at beat 2 and lasts 8.
        EXPECT_DOUBLE_EQ (d.anchorTime, 0.5);
        EXPECT_EQ (d.pointOrigins.size(), c.selected);
        EXPECT_EQ (roll->editMode, 2);
        EXPECT_EQ (seq.getUndoDepth(), undo);  // a point grabbed and not moved pushes nothing
        roll->endGestureUndo();
    }
}

// A point with org set takes its place from the curve and not from its stored value. Grabbing it
// writes the curve's value into p and clears org, so the drag starts from where the point was
// seen. That is an edit, which is why the undo step comes with the press.
TEST_F (PencilPressTest, GrabbingAnAutomaticPointBakesItInOneUndoStep)
{
    PitchPointList points { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } };
    points[2].org = 1;
    const int id = addNote (60, 2.0, 16.0, points);
    roll->focusedNoteId = id;
    const auto n = cached (id);
    // Read before the press, while the point is still automatic, since the press rewrites the
    // point that the curve is computed from.
    const double curveValue = PianoRollEditor::noteCurveValueAt (n, 1.0);
    const auto at = roll->pitchPointPosition (n, roll->placeNote (n), 2);
    const int undo = seq.getUndoDepth();
    ASSERT_TRUE (press (at));
    EXPECT_EQ (entry(), "pitchPoint");
    EXPECT_EQ (seq.findNote (id)->PP[2].org, 0);
    EXPECT_DOUBLE_EQ (seq.findNote (id)->PP[2].p, curveValue);
    EXPECT_DOUBLE_EQ (roll->pencilPress.pointSelectionDrag.anchorValue, curveValue);
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);
    roll->pushGestureUndoOnce();  // the drag's first change adds no second step
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);
}

// The first press leaves the handles linked and the history unchanged. The second, with Alt,
// breaks them, so the single added undo step comes from the Alt press.
TEST_F (PencilPressTest, HandlePressBreaksTheHandlesWithOneUndoStep)
{
    auto points = flatPoints ({ 0.0, 0.5, 1.0 });
    points[1].hox = 0.1;
    points[1].hoy = 1.0;
    const int id = addNote (60, 2.0, 8.0, points);
    roll->setTool (kToolPencil);
    roll->selectedPoints = { { id, 1 } };
    const auto n = cached (id);
    const auto place = roll->placeNote (n);
    // The offsets 0.1 and 1.0 repeat hox and hoy, so this is the screen position of the outgoing
    // handle. That is why inHandle is expected to be false below.
    const auto handle = pitchHandlePosition (roll->pitchPointPosition (n, place, 1), place, 0.1, 1.0);
    const int undo = seq.getUndoDepth();

    // without Alt the handle drags with the handles linked
    ASSERT_TRUE (press (handle));
    EXPECT_EQ (entry(), "handleSearch");
    EXPECT_FALSE (seq.findNote (id)->PP[1].broken);
    EXPECT_EQ (seq.getUndoDepth(), undo);

    ASSERT_TRUE (press (handle, leftWith (juce::ModifierKeys::altModifier)));
    EXPECT_EQ (entry(), "handleSearch");
    const auto& d = roll->pencilPress.pitchPointDrag;
    EXPECT_TRUE (d.active);
    EXPECT_EQ (d.pointIndex, 1);
    EXPECT_FALSE (d.inHandle);
    EXPECT_FALSE (d.fromPoint);
    EXPECT_TRUE (seq.findNote (id)->PP[1].broken);
    EXPECT_EQ (roll->editMode, 5);
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);
}

// A second press 300 ms later and 15 pixels away straightens the segment. Each of the other cases
// fails on one count alone: 500 ms is too late even at the same place, and 25 pixels is too far
// even after 100 ms.
TEST_F (PencilPressTest, DoubleSegmentPressStraightensWithinTimeAndDistance)
{
    struct Case { double gapMs; float gapPx; bool straightened; };
    const Case cases[] = { { 300.0, 15.0f, true }, { 500.0, 0.0f, false }, { 100.0, 25.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gapMs);
        seq.clear();
        auto points = flatPoints ({ 0.0, 1.0 });
        // The outgoing handle of point 0 and the incoming handle of point 1 are what bend segment
        // 0; straightening sets both to zero.
        points[0].hox = 0.2;
        points[1].hix = -0.2;
        const int id = addNote (60, 2.0, 16.0, points);
        roll->setTool (kToolPoint);
        roll->selectedPoints.clear();
        // Clears the press remembered from the case before, so that the first press here counts as
        // a first one.
        roll->pencilPress.segmentDrag = {};
        const int undo = seq.getUndoDepth();
        const auto at = box (id).at (0.3);
        auto first = pressAt (*roll, at);
        // Fixed times replace the clock's, so the gap between the presses is exactly gapMs however
        // fast the test runs.
        first.timeMs = 10000.0;
        ASSERT_TRUE (roll->pressPencilOrPoint (first));
        EXPECT_EQ (entry(), "segmentPress");
        // A segment is named by the note id and the index of its left point.
        EXPECT_EQ (roll->pressedSegment, std::make_pair (id, 0));

        auto second = pressAt (*roll, at + juce::Point<float> (c.gapPx, 0.0f));
        second.timeMs = 10000.0 + c.gapMs;
        ASSERT_TRUE (roll->pressPencilOrPoint (second));
        const auto& pp = seq.findNote (id)->PP;
        EXPECT_EQ (pp[0].hox == 0.0 && pp[1].hix == 0.0, c.straightened);
        EXPECT_EQ (seq.getUndoDepth(), undo + (c.straightened ? 1 : 0));
        roll->endGestureUndo();
    }
}

// At 0.25 the press lies between the points at 0.0 and 0.5. Segment 0 is selected along with its
// two end points, and the earlier selection of point 2 is dropped. The note is also kept in
// pendingPointAdd, so the same press can still end in an added point.
TEST_F (PencilPressTest, AltSegmentPressStartsTheSegmentDrag)
{
    const int id = addNote (60, 2.0, 16.0, flatPoints ({ 0.0, 0.5, 1.0 }));
    roll->setTool (kToolPencil);
    roll->selectedPoints = { { id, 2 } };
    const int undo = seq.getUndoDepth();
    const auto at = box (id).at (0.25);
    ASSERT_TRUE (press (at, leftWith (juce::ModifierKeys::altModifier)));
    EXPECT_EQ (entry(), "altPointOrSegment");
    const auto& d = roll->pencilPress.segmentDrag;
    EXPECT_TRUE (d.active);
    EXPECT_EQ (d.segment, 0);
    EXPECT_EQ (roll->selectedSegments, (std::set<std::pair<int, int>> { { id, 0 } }));
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 } }));
    EXPECT_EQ (roll->pencilPress.pendingPointAdd.noteId, id);
    EXPECT_TRUE (seq.findNote (id)->PP[0].broken);
    EXPECT_TRUE (seq.findNote (id)->PP[1].broken);
    EXPECT_EQ (roll->editMode, 5);
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);  // breaking the handles is the change
}

// Alt makes the Point tool add the point; the second modifier frees one axis. Ctrl leaves the
// pitch where it was pressed and Shift does the same for the time.
TEST_F (PencilPressTest, PointToolAddsAPitchPointSnappedUnlessCtrlOrShift)
{
    struct Case { int modifiers; bool pitchSnapped, timeSnapped; };
    const Case cases[] = {
        { 0, true, true },
        { juce::ModifierKeys::ctrlModifier, false, true },
        { juce::ModifierKeys::shiftModifier, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.modifiers);
        seq.clear();
        const int id = addNote (60, 2.0, 16.0);
        roll->setTool (kToolPoint);
        roll->focusedNoteId = id;
        roll->selectedPoints.clear();
        const auto b = box (id);
        // The extra 1.3 pixels and the 0.3 of a row move the press off the grid in both
        // directions, so that a snapped result differs from an unsnapped one.
        const juce::Point<float> at (b.left + b.width * 0.3f + 1.3f, b.at (0.3).y - 0.3f * b.rowH);
        const int undo = seq.getUndoDepth();
        ASSERT_TRUE (press (at, leftWith (juce::ModifierKeys::altModifier | c.modifiers)));
        EXPECT_EQ (entry(), "addPitchPoint");
        EXPECT_EQ (seq.getUndoDepth(), undo + 1);
        const auto& pp = seq.findNote (id)->PP;
        // Looks for the new point by its time, near 0.3, because the note may also have points at
        // its ends.
        const auto added = std::find_if (pp.begin(), pp.end(), [] (const PitchPoint& p) { return p.t > 0.1 && p.t < 0.5; });
        ASSERT_NE (added, pp.end());
        const double rawT = (at.x - b.left) / b.width;
        // Snapping works in beats, so the fraction is turned into a beat, snapped and turned back.
        // A fraction of 0.3 is beat 2 + 0.3 * 16 = 6.8 before snapping.
        const double snappedT = (roll->snapBeat (2.0 + rawT * 16.0, false) - 2.0) / 16.0;
        EXPECT_NEAR (added->t, c.timeSnapped ? snappedT : rawT, 1e-4);
        // The press was 0.3 rows above the middle of the row, and one row is a semitone: snapped
        // it gives 0, free it gives 0.3.
        if (c.pitchSnapped)
            EXPECT_NEAR (added->p, 0.0, 1e-9);
        else
            EXPECT_NEAR (added->p, 0.3, 0.01);
    }
}

// The press clears the point selection as the marquee starts, but leaves the selected notes alone.
TEST_F (PencilPressTest, PointToolEmptySpaceStartsTheMarquee)
{
    const int id = addNote (60, 2.0, 4.0, flatPoints ({ 0.0, 1.0 }));
    roll->setTool (kToolPoint);
    roll->selectedNoteIds = { id };
    roll->selectedPoints = { { id, 0 } };
    const auto b = box (id);
    ASSERT_TRUE (press ({ b.right() + 80.0f, b.top + 6.0f * b.rowH }));
    EXPECT_EQ (entry(), "pointToolEmptySpace");
    EXPECT_TRUE (roll->boxes.marquee.active);
    EXPECT_EQ (roll->editMode, 12);
    EXPECT_TRUE (roll->selectedPoints.empty());
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { id });  // the note selection stays
}

TEST_F (PencilPressTest, JoinPointsMenuReachesItsHook)
{
    const int id = addNote (60, 2.0, 4.0, flatPoints ({ 0.0, 0.5, 1.0 }));
    roll->setTool (kToolPoint);
    roll->selectedPoints = { { id, 0 }, { id, 1 } };
    // The menu still opens without a hook, but its one item is disabled.
    roll->commandHooks.joinSelectedPoints = nullptr;
    RollMenuItems shown;
    std::function<void (int)> answer;
    // Keeps the items and the answer callback, so the test can look at the menu and choose from it
    // later. The second press replaces what the first one stored.
    roll->menuPresenter = [&] (const RollMenuItems& items, juce::Point<int>, std::function<void (int)> done) {
        shown = items;
        answer = std::move (done);
    };
    ASSERT_TRUE (press ({ 500.0f, 300.0f }, kRight));
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].id, 1);
    EXPECT_TRUE (shown[0].text.startsWith ("Join Points ("));
    EXPECT_FALSE (shown[0].enabled);  // an empty hook: nothing joins

    int joins = 0;
    roll->commandHooks.joinSelectedPoints = [&] { ++joins; };
    ASSERT_TRUE (press ({ 500.0f, 300.0f }, kRight));
    EXPECT_TRUE (shown[0].enabled);
    // Answers with the item's id, 1, as a click on it would; the hook runs at this moment and not
    // when the menu is shown.
    answer (1);
    EXPECT_EQ (joins, 1);
}

// ---- the camera path ---------------------------------------------------------------------------

class CameraPathPressTest : public PencilPressTest
{
protected:
    void SetUp() override
    {
        PencilPressTest::SetUp();
        // The camera path takes presses under the Point tool; with the Pencil the same press would
        // place a note.
        roll->setTool (kToolPoint);
    }
    // Camera points store absolute beats in t and rows above the centre of the content area in p.
    // A point with p = 2 is therefore drawn two row heights above the centre.
    juce::Point<float> pointAt (const PitchPoint& p) const
    {
        return { roll->beatToX (p.t), roll->getRollContentArea().getCentreY() - static_cast<float> (p.p) * roll->getRowHeight() };
    }
};

TEST_F (CameraPathPressTest, RightPressRemovesTheNearestPointWithin14Pixels)
{
    roll->camera.path = { { 4.0, 0.0 }, { 8.0, 0.0 } };
    const auto a = pointAt (roll->camera.path[0]);
    const float ppb = roll->getPixelsPerBeat();
    // 13 px from point 0 would also count; the nearer one goes
    roll->camera.path[1].t = 4.0 + 18.0 / ppb;
    roll->boxes.selectedCameraPoint = 1;
    // Point 1 now lies 18 pixels right of point 0, so the press is 13 pixels from point 0 and 5
    // from point 1. Both are in reach and point 1 goes, leaving the one at beat 4.
    ASSERT_TRUE (press (a + juce::Point<float> (13.0f, 0.0f), kRight));
    ASSERT_EQ (roll->camera.path.size(), 1u);
    EXPECT_DOUBLE_EQ (roll->camera.path[0].t, 4.0);
    // The selected index pointed at the removed point, so it has to be reset, or it would refer
    // past the end of the path.
    EXPECT_EQ (roll->boxes.selectedCameraPoint, -1);

    // 14 px from the only point: nothing removed, and the press goes on
    const size_t before = roll->camera.path.size();
    // The limit is exclusive: exactly 14 pixels away is already out of reach. The return value is
    // left unchecked, since a later step may or may not take the press.
    press (a + juce::Point<float> (14.0f, 0.0f), kRight);
    EXPECT_EQ (roll->camera.path.size(), before);
    EXPECT_FALSE (roll->boxes.cameraDrag.active);
}

// A press on a curved camera point uses itself up on removing the handles and starts no drag. The
// second press at the same place finds a plain point and drags it.
TEST_F (CameraPathPressTest, CurvedPointFlattensFirstThenDrags)
{
    PitchPoint p { 6.0, 2.0 };
    p.hox = 1.0;
    p.hix = -1.0;
    p.broken = true;
    roll->camera.path = { p };
    const auto at = pointAt (p);
    const int undo = seq.getUndoDepth();
    ASSERT_TRUE (press (at));
    EXPECT_EQ (entry(), "cameraPointFlattened");
    EXPECT_FALSE (roll->camera.path[0].hasHandles());
    EXPECT_FALSE (roll->camera.path[0].broken);
    EXPECT_FALSE (roll->boxes.cameraDrag.active);

    ASSERT_TRUE (press (at));
    EXPECT_EQ (entry(), "cameraPath");
    EXPECT_TRUE (roll->boxes.cameraDrag.active);
    EXPECT_TRUE (roll->boxes.cameraDrag.point);
    EXPECT_EQ (seq.getUndoDepth(), undo);  // the camera path is not in the notes' history
    // The camera drag is tracked in boxes.cameraDrag, so editMode stays at 0 and can't be used to
    // tell whether one is running.
    EXPECT_EQ (roll->editMode, 0);
}

// The outgoing handle of the point at beat 4 reaches 2 beats to the right, exactly onto the point
// at beat 6. The press takes the handle of index 0, so order in the path decides, not the kind of
// target.
TEST_F (CameraPathPressTest, HandleOfAnEarlierPointWinsOverALaterPoint)
{
    PitchPoint first { 4.0, 0.0 };
    PitchPoint second { 6.0, 0.0 };
    first.hox = 2.0;  // lies on the second point
    roll->camera.path = { first, second };
    ASSERT_TRUE (press (pointAt (second)));
    const auto& d = roll->boxes.cameraDrag;
    EXPECT_TRUE (d.active);
    EXPECT_EQ (d.index, 0);
    EXPECT_FALSE (d.point);
    EXPECT_FALSE (d.inHandle);
    EXPECT_TRUE (roll->camera.path[0].broken);
}

// ---- expression curves ---------------------------------------------------------------------------

class ExpressionCurvePressTest : public PencilPressTest
{
protected:
    // Calls the expression step directly instead of going through the Pencil and Point chain, so a
    // false result shows that this step itself refused the press.
    bool pressCurve (juce::Point<float> at, juce::ModifierKeys mods = kLeft)
    {
        return roll->pressExpressionCurve (pressAt (*roll, at, mods));
    }
    // The y where the expression value is 0. Values grow upwards from it at 0.2 per row height, so
    // 1.0 lies five rows above.
    float baseline (int id) { return expressionBaseline (cached (id), roll->getExpressionPointView()); }
};

// Lane, tool and button are put right one after the other, so each refusal has a different cause
// and the last press passes with all three met.
TEST_F (ExpressionCurvePressTest, OnlyPencilInAnExpressionLaneWithTheLeftButton)
{
    const int id = addNote (60, 2.0, 4.0);
    const auto at = box (id).at (0.5);
    EXPECT_FALSE (pressCurve (at));  // pitch lane
    roll->pencilPress.noteCurveLane = kNoteLanePan;
    roll->setTool (kToolPoint);
    EXPECT_FALSE (pressCurve (at));
    roll->setTool (kToolPencil);
    EXPECT_FALSE (pressCurve (at, kRight));
    EXPECT_TRUE (pressCurve (at));
}

TEST_F (ExpressionCurvePressTest, FirstPressFocusesTheNoteSecondAddsAPoint)
{
    const int other = addNote (64, 0.0, 1.0);
    const int id = addNote (60, 2.0, 4.0);
    // Emptied so that the point added below is the sole one in the list and has index 0.
    seq.setNotePanPoints (id, {});
    roll->refreshNoteCache();
    roll->focusedNoteId = other;
    roll->pencilPress.noteCurveLane = kNoteLanePan;
    const float rowH = roll->getRowHeight();
    // 3 row heights above the baseline, in the band but off the note's body
    const juce::Point<float> at (box (id).at (0.5).x, baseline (id) - 3.0f * rowH);
    // Makes sure the place is off every note's body, so the press is judged by the curve's band
    // and not as a hit on the note.
    ASSERT_EQ (roll->findNoteAt (at.x, at.y, false, false), -1);

    const int undo = seq.getUndoDepth();
    ASSERT_TRUE (pressCurve (at));
    // While another note has the focus, the press just moves the focus and edits nothing. The same
    // press again then adds the point.
    EXPECT_EQ (entry(), "expressionNoteFocus");
    EXPECT_EQ (roll->focusedNoteId, id);
    EXPECT_EQ (seq.getUndoDepth(), undo);

    ASSERT_TRUE (pressCurve (at));
    EXPECT_EQ (entry(), "expressionPointAdd");
    const auto& pan = seq.findNote (id)->PanP;
    ASSERT_EQ (pan.size(), 1u);
    // Three row heights at 0.2 each give 0.6.
    EXPECT_NEAR (pan[0].v, 0.6, 1e-6);
    EXPECT_DOUBLE_EQ (pan[0].t, 0.5);
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);
    // The drag records are indexed by lane minus one, since lane 0, the pitch lane, has no
    // expression drag.
    const auto& d = roll->pencilPress.expressionPointDrag[kNoteLanePan - 1];
    EXPECT_TRUE (d.active);
    EXPECT_EQ (d.pointIndex, 0);
    EXPECT_EQ (roll->editMode, 10);
}

TEST_F (ExpressionCurvePressTest, AddedValueIsClampedAndShiftAddsOnTheBody)
{
    struct Case { float rowsAbove; double value; };
    // At 0.2 per row, -0.4 rows would be -0.08 and is held at 0, 3 rows give 0.6, and 5 rows reach
    // exactly 1.0.
    for (const auto c : { Case { -0.4f, 0.0 }, Case { 3.0f, 0.6 }, Case { 5.0f, 1.0 } })
    {
        SCOPED_TRACE (c.rowsAbove);
        seq.clear();
        const int id = addNote (60, 2.0, 4.0);
        seq.setNotePressurePoints (id, {});
        roll->refreshNoteCache();
        roll->focusedNoteId = id;
        roll->pencilPress.noteCurveLane = kNoteLanePressure;
        const float y = baseline (id) - c.rowsAbove * roll->getRowHeight();
        ASSERT_TRUE (pressCurve ({ box (id).at (0.25).x, y }, leftWith (juce::ModifierKeys::shiftModifier)));
        const auto& list = seq.findNote (id)->PressP;
        ASSERT_EQ (list.size(), 1u);
        EXPECT_NEAR (list[0].v, c.value, 1e-6);
        // Each lane has an edit mode of its own: 8 here for pressure, 10 for pan in the test
        // above.
        EXPECT_EQ (roll->editMode, 8);
    }
}

// The press counts as taken although no note is near: it shows the notice and does not go on to
// place a note.
TEST_F (ExpressionCurvePressTest, PressFarFromNotesShowsThePitchModeNotice)
{
    addNote (60, 2.0, 4.0);
    roll->pencilPress.noteCurveLane = kNoteLaneSlide;
    ASSERT_TRUE (pressCurve ({ 900.0f, 500.0f }));
    EXPECT_TRUE (roll->canvas.bannerVisible);
    EXPECT_EQ (roll->canvas.bannerTitle, "Switch to Pitch mode to place notes");
    EXPECT_EQ (roll->canvas.bannerText, "Press Alt+1 or click the Pitch lane button");
}

// ---- bad input ------------------------------------------------------------------------------------

TEST_F (PencilPressTest, NotesDeletedSinceTheLastPaintChangeNothing)
{
    // Point 1 has a handle and is automatic, so the baking and handle-breaking steps would both
    // have something to edit if they didn't check that the note still exists.
    auto points = flatPoints ({ 0.0, 0.5, 1.0 });
    points[1].hox = 0.1;
    points[1].hoy = 1.0;
    points[1].org = 1;
    const int id = addNote (60, 2.0, 8.0, points);
    // The cached copy and the positions are taken before the removal, so the presses below land
    // exactly where the note is still drawn.
    const auto n = cached (id);
    const auto place = roll->placeNote (n);
    const auto pointAt = roll->pitchPointPosition (n, place, 1);
    const auto handle = pitchHandlePosition (pointAt, place, 0.1, 1.0);
    const auto b = box (id);
    // The cache is left unrefreshed on purpose. A press then finds an id through the cache that
    // findNote no longer knows.
    seq.removeNoteById (id);  // the cache still shows it
    const int undo = seq.getUndoDepth();

    struct Case { PianoRollTool tool; juce::Point<float> at; juce::ModifierKeys mods; };
    const Case cases[] = {
        { kToolPencil, b.at (0.3), kLeft },
        { kToolPencil, pointAt, kLeft },
        { kToolPoint, pointAt, kLeft },
        { kToolPencil, handle, leftWith (juce::ModifierKeys::altModifier) },
    };
    roll->selectedPoints = { { id, 1 } };
    for (const auto& c : cases)
    {
        roll->setTool (c.tool);
        // The result is ignored: a press may be taken or refused here, as long as it adds no undo
        // step and no note.
        press (c.at, c.mods);
        EXPECT_EQ (seq.getUndoDepth(), undo);
        EXPECT_TRUE (seq.getNotes().empty());
    }
    // Repeats the check for the expression step, with the deleted note still focused.
    roll->pencilPress.noteCurveLane = kNoteLanePan;
    roll->setTool (kToolPencil);
    roll->focusedNoteId = id;
    roll->pressExpressionCurve (pressAt (*roll, { b.at (0.5).x, b.top - 2.0f * b.rowH }));
    EXPECT_EQ (seq.getUndoDepth(), undo);
    EXPECT_TRUE (seq.getNotes().empty());
}

// ---- audition on channel 16 -----------------------------------------------------------------------

class PencilAuditionTest : public RollProcessorTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, as it prepares the processor and the roll used by the
        // lines after it.
        RollProcessorTest::SetUp();
        bind();
        // Collects the messages in the order they are sent, which the tests below depend on.
        roll->midiOut = [this] (const juce::MidiMessage& m) { sent.push_back (m); };
    }
    std::vector<juce::MidiMessage> sent;
};

TEST_F (PencilAuditionTest, NotePressesSoundOnChannel16InOrder)
{
    auto& seq = processor->mainSequence;
    const int a = seq.addNote (60, 2.0, 2.0);
    const int b = seq.addNote (64, 6.0, 2.0);
    // A pressure other than the default shows that the message carries the note's own value.
    seq.setNotePressurePoints (a, { { 0.0, 0.25 } });
    roll->refreshNoteCache();
    const auto at = [&] (int id) {
        const auto* n = roll->findCachedNote (id);
        return boxOf (*roll, *n).at (0.5);
    };

    ASSERT_TRUE (roll->pressPencilOrPoint (pressAt (*roll, at (a))));
    // Four controller values and then the note-on. The order matters: the values have to reach the
    // synth before the note, or it would start with those left over from the previous one.
    ASSERT_EQ (sent.size(), 5u);
    for (const auto& m : sent)
        EXPECT_EQ (m.getChannel(), 16);
    EXPECT_TRUE (sent[0].isPitchWheel());
    // 8192 is the centre of the 14-bit pitch wheel range, meaning no bend.
    EXPECT_EQ (sent[0].getPitchWheelValue(), 8192);
    EXPECT_TRUE (sent[1].isControllerOfType (10));
    EXPECT_TRUE (sent[2].isControllerOfType (74));
    EXPECT_TRUE (sent[3].isChannelPressure());
    EXPECT_EQ (sent[3].getChannelPressureValue(), expressionTo7Bit (0.25));
    EXPECT_TRUE (sent[4].isNoteOn());
    EXPECT_EQ (sent[4].getNoteNumber(), 60);
    EXPECT_EQ (sent[4].getVelocity(), 80);

    sent.clear();
    roll->selectedNoteIds.clear();
    ASSERT_TRUE (roll->pressPencilOrPoint (pressAt (*roll, at (b))));
    ASSERT_FALSE (sent.empty());
    // The note still sounding is stopped before anything is sent for the new one, so two
    // auditioned notes don't overlap on the shared channel.
    EXPECT_TRUE (sent.front().isNoteOff());
    EXPECT_EQ (sent.front().getNoteNumber(), 60);
    EXPECT_EQ (sent.back().getNoteNumber(), 64);
    EXPECT_EQ (roll->keysInput.previewNote, 64);
}

TEST_F (PencilAuditionTest, NoProcessorSendsNothing)
{
    // The MIDI hook stays set, so an empty list shows that the missing processor alone keeps the
    // roll silent. The fixture still owns the processor, which is why its sequence can be used
    // below.
    roll->processor = nullptr;
    auto& seq = processor->mainSequence;
    const int a = seq.addNote (60, 2.0, 2.0);
    roll->refreshNoteCache();
    ASSERT_TRUE (roll->pressPencilOrPoint (pressAt (*roll, boxOf (*roll, *roll->findCachedNote (a)).at (0.5))));
    // The first press hits a note and this one lands elsewhere, so more than one path through the
    // chain runs without a processor.
    ASSERT_TRUE (roll->pressPencilOrPoint (pressAt (*roll, { 700.0f, 500.0f })));
    EXPECT_TRUE (sent.empty());
}

} // namespace tq::test
