// Resize from either edge with the curve's end following, the placement drag, the selected
// notes' box scale and the right-drag delete.

#include "RollDragFixture.h"

namespace tq::test
{

// Checks drags that change how long a note is, how it is placed, or whether it stays. Most tests
// arm the gesture with a real press on a note edge or an empty place; the box scale and right-drag
// tests write the armed state themselves and set `from`, because dragTo() measures its distance
// from that point. Results are read back through cached() after each event, and undo depth is
// compared to show which event took the gesture's step. Sizes are in beats and one row up is one
// semitone.
class LengthDragTest : public RollDragTest
{
protected:
    // The end edge of a plain note, just inside it.
    juce::Point<float> endEdge (int id)
    {
        const auto n = cached (id);
        return { roll->beatToX (n.start + n.len) - 1.0f, roll->noteNumberToY (n.nn) + roll->getRowHeight() / 2.0f };
    }
};

TEST_F (LengthDragTest, EndResizeWaitsForFourPixelsThenLengthensTheSelectionAlike)
{
    // Three different lengths show that the drag adds one shared change and does not set one
    // shared length.
    const int a = addNote (60, 0.0, 1.0);
    const int b = addNote (62, 2.0, 0.5);
    const int c = addNote (64, 4.0, 2.0);
    roll->selectedNoteIds = { a, b, c };
    const int undo = undoDepth();
    press (endEdge (b));
    ASSERT_TRUE (roll->pencilPress.noteResize.active);

    // Exactly 4 px still counts as a click, so neither the length nor the undo depth may change.
    dragTo ({ from.x + 4.0f, from.y });
    EXPECT_DOUBLE_EQ (cached (b).len, 0.5);
    EXPECT_EQ (undoDepth(), undo);

    // The end of b goes from beat 2.5 to 3.5, a change of +1.0 that a (1.0 to 2.0) and c (2.0 to
    // 3.0) receive too.
    dragTo (by (from, 1.0, 0.0));
    EXPECT_DOUBLE_EQ (cached (a).len, 2.0);
    EXPECT_DOUBLE_EQ (cached (b).len, 1.5);
    EXPECT_DOUBLE_EQ (cached (c).len, 3.0);
    EXPECT_EQ (roll->getEditMode(), 3);

    // A change of -3.0 would make all three lengths negative, for example 2.0 - 3.0 = -1.0 for c,
    // so the lower limit has to hold for each note and not just for the one under the mouse.
    dragTo (by (from, -3.0, 0.0));  // far left: no note below 1/64 beat
    for (int id : { a, b, c })
        EXPECT_GE (cached (id).len, 1.0 / 64.0 - 1.0e-12);
    EXPECT_EQ (undoDepth(), undo + 1);
}

// The end stays at beat 3 in each case, so start and length have to change together: a start of
// 1.0 gives a length of 2.0.
TEST_F (LengthDragTest, StartEdgeStopsAtBeatZeroAndBeforeTheEnd)
{
    struct Case
    {
        double beats;
        double start, length;
    };
    const Case cases[] = {
        { -1.0, 1.0, 2.0 },
        { -9.0, 0.0, 3.0 },                    // beat 0 at most
        { 9.0, 3.0 - 1.0 / 64.0, 1.0 / 64.0 },  // 1/64 before the end at most
    };
    for (const auto& c : cases)
    {
        seq.clear();
        const int id = addNote (60, 2.0, 1.0);
        // Selection and focus from the round before are dropped, so the press meets the new note
        // without them.
        roll->selectedNoteIds.clear();
        roll->focusedNoteId = -1;
        const auto n = cached (id);
        press ({ roll->beatToX (n.start) + 1.0f, roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f });
        ASSERT_TRUE (roll->pencilPress.noteResize.fromStart);
        // Alt turns the grid off, which the 1/64 limit needs to show exactly. The target is
        // counted from beat 2.0 and not from the press one pixel inside the edge, so the start has
        // to land on the beat under the mouse.
        dragTo (by ({ roll->beatToX (2.0), from.y }, c.beats, 0.0), kLeft | kAlt);
        EXPECT_NEAR (cached (id).start, c.start, 1.0e-9) << c.beats;
        EXPECT_NEAR (cached (id).len, c.length, 1.0e-9) << c.beats;
    }
}

TEST_F (LengthDragTest, EndBendFollowsTheMouseInsideTheBendRange)
{
    struct Case
    {
        double rows;
        double expected;
        bool hint;
    };
    // 50 rows up is over the limit of 48 semitones, so the bend stops at 48 and the hint appears;
    // 2 rows stay inside and leave the status text empty.
    const Case cases[] = { { 2.0, 2.0, false }, { 50.0, 48.0, true } };
    for (const auto& c : cases)
    {
        seq.clear();
        auto note = makeNote (60, 2.0, 1.0);
        // The last point sits at 0.4 of the note, beat 2.4. After the drag the curve has to end at
        // 1.0, the note's new end.
        note.PP = { { 0.0, 0.0 }, { 0.4, 0.0 } };
        const int id = add (note);
        roll->selectedNoteIds.clear();
        // a press past the last point resizes the end
        press ({ roll->beatToX (2.8), roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f });
        ASSERT_TRUE (roll->pencilPress.noteResize.active);
        roll->scrollRows = 50.0f;
        // Six pixels past beat 3 are offered as the end, while the height is counted from the
        // middle of the note's own row.
        dragTo ({ roll->beatToX (3.0) + 6.0f, roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f
                                                   - static_cast<float> (c.rows) * roll->getRowHeight() });
        const auto n = cached (id);
        ASSERT_FALSE (n.PP.empty());
        EXPECT_NEAR (n.PP.back().t, 1.0, 1.0e-9);
        EXPECT_NEAR (n.PP.back().p, c.expected, 1.0e-6) << c.rows;
        EXPECT_EQ (roll->statusText.isNotEmpty(), c.hint);
        if (c.hint)
        {
            EXPECT_EQ (roll->statusText, "Max pitch bend range reached (+/-48st)");
        }
    }
}

TEST_F (LengthDragTest, PlacementWithShiftSetsTheLength)
{
    struct Case
    {
        int mods;
        double beats;
        double length;
    };
    // With the quarter-beat grid 1.6 becomes 1.5, and 0.05 is raised to one step. With Alt the
    // floor is 1/32, not the 1/64 of an edge resize.
    const Case cases[] = {
        { kLeft | kShift, 0.05, 0.25 },           // at least one grid step
        { kLeft | kShift, 1.6, 1.5 },
        { kLeft | kShift | kAlt, -0.5, 1.0 / 32.0 },  // Alt follows the mouse down to 1/32
    };
    for (const auto& c : cases)
    {
        seq.clear();
        // The sequence was cleared directly, so the roll's note cache is rebuilt before the press
        // on an empty place.
        roll->refreshNoteCache();
        roll->selectedNoteIds.clear();
        roll->focusedNoteId = -1;
        press (emptyCanvas());
        ASSERT_TRUE (roll->pencilPress.newNoteDrag.active);
        const int id = roll->pencilPress.newNoteDrag.noteId;
        const double start = cached (id).start;
        dragTo ({ roll->beatToX (start + c.beats), from.y }, c.mods);
        EXPECT_NEAR (cached (id).len, c.length, 1.0e-9) << c.beats;
        EXPECT_DOUBLE_EQ (cached (id).start, start);
    }
}

TEST_F (LengthDragTest, PlacementMovesTheNoteAndCtrlAddsTheFraction)
{
    press (emptyCanvas());
    const int id = roll->pencilPress.newNoteDrag.noteId;
    // Read after the press, so the final comparison covers the drag events alone.
    const int undo = undoDepth();
    dragTo (by (from, 1.0, 2.0));
    EXPECT_EQ (cached (id).nn, 57);
    // The note number carries the whole semitones and the curve the rest: 57 + 0.3 = 57.3.
    dragTo (by (from, 1.0, 2.3), kLeft | kCtrl);
    ASSERT_FALSE (cached (id).PP.empty());
    EXPECT_NEAR (cached (id).getExactPitch() + cached (id).PP.front().p, 57.3, 0.05);
    // Without Ctrl the 0.3 has to come off the curve again; the points themselves stay, now at 0.
    dragTo (by (from, 1.0, 2.0));
    EXPECT_NEAR (cached (id).PP.front().p, 0.0, 1.0e-9);
    EXPECT_EQ (undoDepth(), undo);  // the press took the gesture's step
}

// The drag goes 40 rows down on a box only a few semitones high, so without the limit the box
// would turn over and b would land below a.
TEST_F (LengthDragTest, BoxScaleByTheTopHandleKeepsOneSemitone)
{
    const int a = addNote (60, 2.0, 1.0);
    const int b = addNote (64, 3.0, 1.0);
    roll->selectedNoteIds = { a, b };
    const auto box = roll->getSelectionBounds();
    const float topY = roll->pitchToY (box.highPitch);
    roll->beginSelectionBoxDrag (1, roll->beatToX (2.5), topY);
    from = { roll->beatToX (2.5), topY };
    dragTo ({ from.x, topY + 40.0f * roll->getRowHeight() });
    // the top came down to one semitone above the box's bottom, not past it
    EXPECT_EQ (cached (a).nn, 60);
    // Squeezed into one semitone, b may round to 60 or 61. The starts must not change, since this
    // handle scales pitch only.
    EXPECT_GE (cached (b).nn, 60);
    EXPECT_LE (cached (b).nn, 61);
    EXPECT_DOUBLE_EQ (cached (a).start, 2.0);
    EXPECT_DOUBLE_EQ (cached (b).start, 3.0);
}

TEST_F (LengthDragTest, RightDragOnANoteDeletesItAtFivePixels)
{
    const int id = addNote (60, 2.0, 1.0);
    const int other = addNote (60, 5.0, 1.0);
    // The right-drag state is written directly, so no press has taken an undo step; the first
    // deletion takes it.
    roll->rightPressState.rightDragNote = { true, id, -1, 0.0f, 0.0f, 0 };
    from = onNote (id);
    const int undo = undoDepth();
    dragTo ({ from.x + 4.0f, from.y }, kRight);
    EXPECT_EQ (seq.getNumNotes(), 2);
    // The fifth pixel deletes the note and turns the armed drag into an erase stroke, which is why
    // rightDragNote is cleared while eraseActive is set.
    dragTo ({ from.x + 5.0f, from.y }, kRight);
    EXPECT_EQ (seq.getNumNotes(), 1);
    EXPECT_TRUE (roll->rightPressState.erasedSomething);
    EXPECT_TRUE (roll->rightPressState.eraseActive);
    EXPECT_FALSE (roll->rightPressState.rightDragNote.active);

    // the stroke goes on erasing along the path, in the same undo step
    dragTo (onNote (other), kRight);
    EXPECT_EQ (seq.getNumNotes(), 0);
    EXPECT_EQ (undoDepth(), undo + 1);
}

TEST_F (LengthDragTest, RightDragFromAPitchPointDeletesTheWholeNote)
{
    auto note = makeNote (60, 2.0, 1.0);
    note.PP = { { 0.0, 0.0 }, { 1.0, 1.0 } };
    const int id = add (note);
    // Armed on the point at index 1, the gesture can still become a menu or a deletion. At 3 px
    // the menu is kept; at 6 px the note goes and the menu is cancelled with it.
    roll->rightPressState.pointMenu = { true, id, 1, 0.0f, 0.0f, 0 };
    from = onNote (id);
    dragTo ({ from.x + 3.0f, from.y }, kRight);
    EXPECT_TRUE (roll->rightPressState.pointMenu.active);  // the menu still opens at the release
    dragTo ({ from.x + 6.0f, from.y }, kRight);
    EXPECT_EQ (seq.getNumNotes(), 0);
    EXPECT_FALSE (roll->rightPressState.pointMenu.active);
}

} // namespace tq::test
