// The release chain: gestures armed as press and drag leave them, released with and without
// movement; what each commits (notes, points, selection, undo steps, hints, menus) and that
// every gesture is cleared.

#include "pianoroll/core/RollMouseEvents.h"
#include "RollReleaseFixture.h"

#include "app/AppSettings.h"

namespace tq::test
{
namespace
{

// Writes gesture state straight into the roll's fields, then calls a release helper with the press
// place and, where the pointer moved, the release place too. Held times come from a test clock
// that the cases advance, so no test waits. Results are read from the note store, the roll's
// cached notes, the selection sets and the lists in which the fixture records menus and tuning
// snaps. Tests that count undo steps read the depth just before the release, so setup edits do not
// count.
class RollReleaseChainTest : public RollReleaseTest
{
protected:
    // A press on the note body that adds a pitch point if it stays a click.
    void armPointAdd (int id, juce::Point<float> at) { roll->pencilPress.pendingPointAdd = { id, at.x, at.y }; }
    // The index of the note's point at time t (-1 none); a plain note gains its ends too.
    int pointAt (int id, double t)
    {
        // Point times are fractions of the note's length, so the 0.02 margin is 0.08 beat on a
        // 4-beat note; it absorbs the rounding between pixels and time.
        const auto note = cached (id);
        for (size_t i = 0; i < note.PP.size(); ++i)
            if (std::abs (note.PP[i].t - t) < 0.02)
                return static_cast<int> (i);
        return -1;
    }
};

TEST_F (RollReleaseChainTest, ClickOnANoteBodyAddsOnePointAtThePress)
{
    const int id = addNote (60, 0.0, 4.0);
    const auto at = onNote (id, 0.5f);
    armPointAdd (id, at);
    const int depth = undoDepth();
    releaseHere (at);

    // The press at half the note's width must give a point at time 0.5. The ASSERT keeps a -1 from
    // being used as an index.
    const int index = pointAt (id, 0.5);
    ASSERT_GE (index, 0);
    EXPECT_NEAR (cached (id).PP[(size_t) index].p, 0.0, 0.5);
    EXPECT_EQ (undoDepth(), depth + 1);
    EXPECT_EQ (roll->pencilPress.pendingPointAdd.noteId, -1);
}

TEST_F (RollReleaseChainTest, MouseUpBuildsTheRecordFromTheEvent)
{
    const int id = addNote (60, 0.0, 4.0);
    const auto at = onNote (id, 0.5f);
    armPointAdd (id, at);
    // mouseUp() takes the place from the event, while the distance travelled comes from this
    // field, which the drag would have filled in.
    roll->press.dragDistance = 0.0f;
    roll->mouseUp (rollMouseEvent (*roll, at.x, at.y, {}));
    EXPECT_GE (pointAt (id, 0.5), 0);

    // a gesture that went 6 px away and came back is no click for the segment press
    const int curved = add (curve (64, 0.0, 4.0, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } }));
    roll->selectedSegments.clear();
    roll->pressedSegment = { curved, 0 };
    roll->press.dragDistance = 6.0f;
    const auto on = onNote (curved, 0.25f);
    roll->mouseUp (rollMouseEvent (*roll, on.x, on.y, {}));
    // The release lies on the curve, yet the stored 6 px keep it from selecting the segment. The
    // pressed segment is still reset to its empty pair.
    EXPECT_TRUE (roll->selectedSegments.empty());
    EXPECT_EQ (roll->pressedSegment, std::make_pair (-1, -1));
}

TEST_F (RollReleaseChainTest, ClickThresholdOfThePendingPoint)
{
    struct Case { float dx, dy; bool adds; };
    // The limit holds on each axis and includes 4 px: 4 across or 4 up still adds the point, 5
    // across or 4.5 down does not.
    for (const auto c : { Case { 4.0f, 0.0f, true }, Case { 0.0f, -4.0f, true }, Case { 5.0f, 0.0f, false },
                          Case { 0.0f, 4.5f, false } })
    {
        seq.clear();
        const int id = addNote (60, 0.0, 4.0);
        const auto at = onNote (id, 0.5f);
        armPointAdd (id, at);
        release (at, at.translated (c.dx, c.dy));
        EXPECT_EQ (pointAt (id, 0.5) >= 0, c.adds) << c.dx << ", " << c.dy;
        // After a refused click the plain note must hold no points at all, not even the two ends
        // that an added point brings along.
        EXPECT_EQ (cached (id).PP.empty(), ! c.adds);
        EXPECT_EQ (roll->pencilPress.pendingPointAdd.noteId, -1);
    }
}

TEST_F (RollReleaseChainTest, ShiftClickSelectsTheAddedPoint)
{
    const int id = addNote (60, 0.0, 4.0);
    const auto at = onNote (id, 0.25f);
    // An entry for another id shows whether Shift adds to the selection: a plain replacement would
    // drop { 99, 0 }.
    roll->selectedPoints = { { 99, 0 } };
    armPointAdd (id, at);
    releaseHere (at, kShift);
    // The index is looked up after the release, because the note had no points before it.
    EXPECT_EQ (roll->selectedPoints.count ({ id, pointAt (id, 0.25) }), 1u);
    EXPECT_EQ (roll->selectedPoints.count ({ 99, 0 }), 1u);
    EXPECT_EQ (roll->selectedPoints.size(), 2u);
}

// ---- right press -----------------------------------------------------------------------------

struct RightCase
{
    // Also becomes the test's name through the generator below, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    // True arms the record for the curve's middle point, index 1; false arms it for the whole
    // note, with index -1.
    bool onPoint;
    double heldMs;
    // The expected outcome: true for holds under 250 ms, false from 250 ms on, where a menu opens
    // instead.
    bool deletes;
};

class RollRightReleaseTest : public RollReleaseChainTest, public ::testing::WithParamInterface<RightCase>
{
};

TEST_P (RollRightReleaseTest, DeletesWhenQuickElseOpensTheMenu)
{
    const auto c = GetParam();
    const int id = add (curve (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    // The last value is the press time on the test clock. The place equals the release place
    // below, so only the held time decides the outcome.
    RollPendingRightPress record { true, id, c.onPoint ? 1 : -1, 100.0f, 200.0f, static_cast<juce::int64> (clock.nowMs) };
    (c.onPoint ? roll->rightPressState.rightDragPoint : roll->rightPressState.rightDragNote) = record;
    clock.advance (c.heldMs);
    const int depth = undoDepth();
    releaseHere ({ 100.0f, 200.0f }, kRight);

    // Read before the branches, since a deleted note makes findNote() return null and the point
    // branch dereferences it.
    const bool noteLeft = seq.findNote (id) != nullptr;
    if (c.onPoint)
    {
        ASSERT_TRUE (noteLeft);
        // Deleting the middle one of three points leaves 2 and keeps the note; a long hold leaves
        // all 3.
        EXPECT_EQ (seq.findNote (id)->PP.size(), c.deletes ? 2u : 3u);
        EXPECT_EQ (pointMenus.size(), c.deletes ? 0u : 1u);
        if (! c.deletes)
        {
            EXPECT_EQ (pointMenus[0], std::make_pair (id, 1));
        }
    }
    else
    {
        EXPECT_EQ (noteLeft, ! c.deletes);
        EXPECT_EQ (noteMenus.size(), c.deletes ? 0u : 1u);
        if (! c.deletes)
        {
            EXPECT_EQ (noteMenus[0], id);
        }
    }
    // A deletion is one undo step, while opening a menu changes no notes and adds none.
    EXPECT_EQ (undoDepth(), depth + (c.deletes ? 1 : 0));
    // All four records must be empty whichever way the release went, or a later release could act
    // on this press again.
    EXPECT_FALSE (roll->rightPressState.rightDragNote.active);
    EXPECT_FALSE (roll->rightPressState.rightDragPoint.active);
    EXPECT_FALSE (roll->rightPressState.noteMenu.active);
    EXPECT_FALSE (roll->rightPressState.pointMenu.active);
}

// 249 and 250 ms pin the boundary: 249 still deletes, 250 already opens the menu.
INSTANTIATE_TEST_SUITE_P (Cases, RollRightReleaseTest,
                          ::testing::Values (RightCase { "NoteQuick", false, 100.0, true },
                                             RightCase { "NoteJustUnder", false, 249.0, true },
                                             RightCase { "NoteAt250", false, 250.0, false },
                                             RightCase { "NoteHeld", false, 300.0, false },
                                             RightCase { "PointQuick", true, 100.0, true },
                                             RightCase { "PointHeld", true, 300.0, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RollReleaseChainTest, PendingNoteMenuOpensAtTheRelease)
{
    const int id = addNote (60, 0.0, 4.0);
    // The record sits in noteMenu instead of rightDragNote, so the menu is already the pending
    // action and the release has to open it for this note.
    roll->rightPressState.noteMenu = { true, id, -1, 10.0f, 20.0f, 0 };
    releaseHere ({ 10.0f, 20.0f }, kRight);
    EXPECT_EQ (noteMenus, std::vector<int> { id });
    EXPECT_FALSE (roll->rightPressState.noteMenu.active);
}

TEST_F (RollReleaseChainTest, RightPressOnANoteDeletedMeanwhileChangesNothing)
{
    const int keep = addNote (62, 0.0, 1.0);
    const int id = addNote (60, 0.0, 4.0);
    // The clock does not advance after this, so the hold counts as quick and the release would
    // delete the note if it still existed.
    roll->rightPressState.rightDragNote = { true, id, -1, 0.0f, 0.0f, static_cast<juce::int64> (clock.nowMs) };
    seq.removeNoteById (id);
    roll->refreshNoteCache();
    // Taken after the removal, so the removal's own undo step is not mistaken for one made by the
    // release.
    const int depth = undoDepth();
    releaseHere ({ 10.0f, 10.0f }, kRight);
    EXPECT_EQ (undoDepth(), depth);
    EXPECT_NE (seq.findNote (keep), nullptr);
    EXPECT_TRUE (noteMenus.empty());
    EXPECT_FALSE (roll->rightPressState.rightDragNote.active);
}

// ---- marquee ------------------------------------------------------------------------------------

TEST_F (RollReleaseChainTest, NoteMarqueeSelectsWhatItCovers)
{
    const int a = addNote (60, 1.0, 1.0);
    const int b = addNote (62, 2.0, 1.0);
    const int outside = addNote (70, 9.0, 1.0);
    // Y grows downwards, so this corner lies left of and below the lower note, and the next one
    // right of and above the higher note. The box between them encloses both.
    const auto from = onNote (a, 0.0f).translated (-10.0f, 15.0f);
    const auto to = onNote (b, 1.0f).translated (10.0f, -15.0f);
    roll->anchorMarquee (from.x, from.y, false);
    // anchorMarquee() sets the fixed corner; x and y are the moving corner that a drag would have
    // updated, and the release selects by the box between the two.
    roll->boxes.marquee.x = to.x;
    roll->boxes.marquee.y = to.y;
    release (from, to);
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { a, b }));
    EXPECT_EQ (roll->selectedNoteIds.count (outside), 0u);
    EXPECT_FALSE (roll->boxes.marquee.active);
    // The rubber band ends with the release, but the box around the selected notes stays on.
    EXPECT_TRUE (roll->boxes.pencilSelectionBox);
}

TEST_F (RollReleaseChainTest, PointMarqueeHintAndSegment)
{
    // All values are 0, so the points lie on one line and only the horizontal extent of a marquee
    // decides which it covers.
    const int id = add (curve (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.25, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } }));
    const auto place = roll->placeNote (cached (id));
    const auto p0 = roll->pitchPointPosition (cached (id), place, 0);
    const auto p1 = roll->pitchPointPosition (cached (id), place, 1);
    const auto p2 = roll->pitchPointPosition (cached (id), place, 2);

    // one point
    roll->anchorMarquee (p1.x - 3.0f, p1.y - 3.0f, false);
    // Makes the release collect points instead of notes. It is set again before the second
    // marquee, as each one is armed from scratch.
    roll->releaseState.marqueeSelectsPoints = true;
    roll->boxes.marquee.x = p1.x + 3.0f;
    roll->boxes.marquee.y = p1.y + 3.0f;
    release ({ p1.x - 3.0f, p1.y - 3.0f }, { p1.x + 3.0f, p1.y + 3.0f });
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 1 } }));
    EXPECT_EQ (roll->hintText, "1 point selected");
    EXPECT_TRUE (roll->selectedSegments.empty());

    // two neighbours also select the segment between them
    roll->anchorMarquee (p1.x - 3.0f, p1.y - 3.0f, false);
    roll->releaseState.marqueeSelectsPoints = true;
    // The box now runs from 3 px before point 1 to 3 px past point 2, leaving points 0 and 3
    // outside.
    roll->boxes.marquee.x = p2.x + 3.0f;
    roll->boxes.marquee.y = p2.y + 3.0f;
    release ({ p1.x - 3.0f, p1.y - 3.0f }, { p2.x + 3.0f, p2.y + 3.0f });
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 1 }, { id, 2 } }));
    EXPECT_EQ (roll->hintText, "2 points selected");
    // A segment carries the index of its left point, so { id, 1 } joins points 1 and 2. Segment 0
    // stays out because point 0 is not selected.
    EXPECT_EQ (roll->selectedSegments, (std::set<std::pair<int, int>> { { id, 1 } }));
    EXPECT_LT (p0.x, p1.x);
}

// ---- Tuning Snap variants --------------------------------------------------------------------------

TEST_F (RollReleaseChainTest, NoteDragEndSnapsTheRightVariant)
{
    // A null expected text stands for "note" plus the id, which is known only once the note has
    // been added.
    struct Case { const char* name; bool points; bool notes; const char* expected; };
    const int id = addNote (60, 0.0, 2.0);
    roll->tuningSnapper = &snapper;
    roll->tuneSnapOn = true;
    // The cases run in order of precedence: selected points win even with notes selected too, then
    // selected notes, whose count is in the text, then the dragged note alone.
    for (const auto c : { Case { "points", true, true, "dragged notes" }, Case { "notes", false, true, "notes 1" },
                          Case { "alone", false, false, nullptr } })
    {
        // Emptied for each case, so the comparison below proves exactly one snap call per release.
        snapper.calls.clear();
        roll->noteDragging = true;
        roll->pencilPress.noteDrag.noteId = id;
        roll->selectedPoints.clear();
        if (c.points)
            roll->selectedPoints = { { id, 0 } };
        roll->selectedNoteIds.clear();
        if (c.notes)
            roll->selectedNoteIds = { id };
        const auto at = onNote (id);
        release (at, at.translated (30.0f, 0.0f));
        const std::string expected = c.expected != nullptr ? c.expected : "note " + std::to_string (id);
        EXPECT_EQ (snapper.calls, std::vector<std::string> { expected }) << c.name;
        EXPECT_FALSE (roll->noteDragging);
        EXPECT_EQ (roll->pencilPress.noteDrag.noteId, -1);
    }
}

TEST_F (RollReleaseChainTest, AddedPointSnapsThePointNotTheDraggedNote)
{
    const int id = addNote (60, 0.0, 4.0);
    roll->tuningSnapper = &snapper;
    roll->tuneSnapOn = true;
    // A note drag and a pending point are armed together. The click adds the point, and the list
    // of exactly one call shows that the note is not snapped as well.
    roll->noteDragging = true;
    roll->pencilPress.noteDrag.noteId = id;
    const auto at = onNote (id);
    armPointAdd (id, at);
    releaseHere (at);
    EXPECT_EQ (snapper.calls, std::vector<std::string> { "point " + std::to_string (id) + " " + std::to_string (pointAt (id, 0.5)) });
}

TEST_F (RollReleaseChainTest, SelectionMoveEndSnapsTheNotesAndTheSpanTheyLeft)
{
    const int id = addNote (60, 2.0, 2.0);
    roll->tuningSnapper = &snapper;
    roll->tuneSnapOn = true;
    roll->selectedNoteIds = { id };
    roll->press.selectionMove.active = true;
    // The origin says key 60 at beat 1.0 while the note now starts at 2.0, so it has left the span
    // it covered from beat 1.
    roll->press.selectionMove.origins[id] = { 60, 1.0 };
    const auto at = onNote (id);
    release (at, at.translated (40.0f, 0.0f));
    // The order counts too: first the moved notes are snapped, then what overlaps the span they
    // left.
    EXPECT_EQ (snapper.calls, (std::vector<std::string> { "notes 1", "overlapping" }));
    EXPECT_FALSE (roll->press.selectionMove.active);
    EXPECT_TRUE (roll->press.selectionMove.origins.empty());
}

TEST_F (RollReleaseChainTest, TuningSnapOffSnapsNothing)
{
    const int id = addNote (60, 0.0, 2.0);
    roll->tuningSnapper = &snapper;
    // The snapper stays attached and the drag is armed as in the tests above, so this switch alone
    // must prevent the call.
    roll->tuneSnapOn = false;
    roll->noteDragging = true;
    roll->pencilPress.noteDrag.noteId = id;
    releaseHere (onNote (id));
    EXPECT_TRUE (snapper.calls.empty());
}

// ---- resize end ------------------------------------------------------------------------------------

TEST_F (RollReleaseChainTest, SingleResizeEndPointFollowsTheMouseWithinTheBendRange)
{
    // The state after a resize from 2 to 4 beats: the last point, once at the note's end, now sits
    // at half the length, so the curve no longer reaches the end.
    const int id = add (curve (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.5, 0.0 } }));
    auto& r = roll->pencilPress.noteResize;
    r.active = true;
    r.noteId = id;
    r.originLengths[id] = 2.0;
    roll->noteResizing = true;
    const auto end = onNote (id, 1.0f);
    const float rowH = roll->getRowHeight();

    // three rows up
    release (end, end.translated (0.0f, -3.0f * rowH));
    auto note = cached (id);
    ASSERT_EQ (note.PP.size(), 3u);
    EXPECT_DOUBLE_EQ (note.PP.back().t, 1.0);
    EXPECT_NEAR (note.PP.back().p, 3.0, 0.01);
    // The resized length also becomes the length for new notes.
    EXPECT_DOUBLE_EQ (roll->getNewNoteLength(), 4.0);
    EXPECT_FALSE (r.active);
    EXPECT_FALSE (roll->noteResizing);
}

TEST_F (RollReleaseChainTest, ResizeEndPointIsClampedToTheBendRangeWithoutAProcessor)
{
    const int id = add (curve (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.5, 0.0 } }));
    roll->zoomY = 0.5f;  // small rows: every note is on screen
    roll->scrollRows = 0.0f;
    roll->refreshNoteCache();
    auto& r = roll->pencilPress.noteResize;
    r.active = true;
    r.noteId = id;
    const auto end = onNote (id, 1.0f);
    // Key 127 is 67 rows above key 60, more than the bend range allows, so the end point must stop
    // at 48.
    release (end, { end.x, roll->noteNumberToY (127) });
    const auto note = cached (id);
    ASSERT_EQ (note.PP.size(), 3u);
    EXPECT_NEAR (note.PP.back().p, 48.0, 1.0e-9);
}

TEST_F (RollReleaseChainTest, MultiNoteResizeEndKeepsTheCurveValue)
{
    const int a = add (curve (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 } }));
    const int b = add (curve (64, 0.0, 4.0, { { 0.0, 0.0 }, { 1.0, 1.0 } }));
    auto& r = roll->pencilPress.noteResize;
    r.active = true;
    r.noteId = a;
    // Two entries make this a resize of several notes, where a single mouse height cannot set the
    // end value of each.
    r.originLengths = { { a, 2.0 }, { b, 2.0 } };
    const auto end = onNote (a, 1.0f);
    release (end, end.translated (0.0f, -50.0f));
    const auto na = cached (a);
    ASSERT_EQ (na.PP.size(), 3u);
    // The pointer went 50 px up, yet the added end point repeats the curve's last value, 2.0,
    // instead of following the mouse.
    EXPECT_NEAR (na.PP.back().p, 2.0, 1.0e-6);
    EXPECT_EQ (cached (b).PP.size(), 2u);  // already reaches its end
}

TEST_F (RollReleaseChainTest, NoteDeletedMidResizeClearsTheGestureOnly)
{
    const int keep = addNote (62, 0.0, 1.0);
    const int id = add (curve (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.5, 0.0 } }));
    auto& r = roll->pencilPress.noteResize;
    r.active = true;
    r.noteId = id;
    roll->noteResizing = true;
    // A point drag and the focus refer to the same note, so the release meets several references
    // to an id that is no longer in the store.
    roll->pointMarks.pointDragActive = true;
    roll->pointMarks.pointDragAnchor = 0;
    roll->focusedNoteId = id;
    seq.removeNoteById (id);
    // Copied after the removal, so the size check compares against the notes that were left when
    // the release began.
    const auto before = seq.getNotes();
    const int depth = undoDepth();
    release ({ 300.0f, 200.0f }, { 340.0f, 150.0f });
    EXPECT_EQ (seq.getNotes().size(), before.size());
    EXPECT_EQ (seq.findNote (keep)->len, 1.0);
    EXPECT_EQ (undoDepth(), depth);
    EXPECT_FALSE (r.active);
    EXPECT_FALSE (roll->noteResizing);
    EXPECT_FALSE (roll->pointMarks.pointDragActive);
}

TEST_F (RollReleaseChainTest, ClickOnAnEndHandleAddsANoteSizedByTheZoom)
{
    // One zoom for each of the three lengths: 60 px per beat gives 0.25 beat, 20 gives 1 beat and
    // 10 gives 4 beats.
    for (const float ppb : { 60.0f, 20.0f, 10.0f })
    {
        seq.clear();
        seq.clearHistory();
        // Solves for the zoom at which the timeline's beats, spread over the width right of the
        // keys, take ppb pixels each.
        roll->zoomX = ppb * static_cast<float> (roll->timelineBeats) / (roll->getWidth() - roll->keyboardWidth);
        const float actual = roll->getPixelsPerBeat();
        // Computed from the scale the roll reports, not from the one asked for, so rounding in the
        // zoom cannot make the expectation disagree with the roll.
        const double expected = actual > 50.0f ? 0.25 : (actual >= 15.0f ? 1.0 : 4.0);
        const int id = addNote (60, 0.0, 2.0);
        const auto end = onNote (id, 1.0f);
        // A real press, unlike the hand-armed gestures elsewhere: lastEntry confirms that the
        // end-edge resize took it, so the release is a click on that handle without any movement.
        pressAt (end);
        ASSERT_STREQ (roll->pencilPress.lastEntry, "endEdgeResize") << ppb;
        releaseHere (end);
        ASSERT_EQ (seq.getNumNotes(), 2) << ppb;
        const int added = roll->focusedNoteId;
        // The focus must have moved to the new note; otherwise the length checks below would both
        // read the old one.
        ASSERT_NE (added, id);
        EXPECT_DOUBLE_EQ (seq.findNote (added)->len, expected) << actual;
        EXPECT_DOUBLE_EQ (seq.findNote (id)->len, 2.0);
        EXPECT_EQ (roll->selectedNoteIds, std::set<int> { added });
        // A single undo must take away the added note and leave the original.
        seq.undo();
        EXPECT_EQ (seq.getNumNotes(), 1) << ppb;
        EXPECT_NE (seq.findNote (id), nullptr);
    }
}

// ---- segment clicks and long press -------------------------------------------------------------------

TEST_F (RollReleaseChainTest, ShiftClickOnASelectedSegmentKeepsTheSharedPoint)
{
    const int id = add (curve (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.3, 0.0 }, { 0.6, 0.0 }, { 1.0, 0.0 } }));
    // Segments 0 and 1 share point 1. Deselecting segment 1 therefore drops only point 2, because
    // point 1 still belongs to segment 0.
    roll->selectedSegments = { { id, 0 }, { id, 1 } };
    roll->selectedPoints = { { id, 0 }, { id, 1 }, { id, 2 } };
    roll->pressedSegment = { id, 1 };
    // 0.45 is the middle of segment 1, which runs from 0.3 to 0.6, and matches the pressed segment
    // armed above.
    releaseHere (onNote (id, 0.45f), kShift);
    EXPECT_EQ (roll->selectedSegments, (std::set<std::pair<int, int>> { { id, 0 } }));
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 } }));
    EXPECT_EQ (roll->pressedSegment, std::make_pair (-1, -1));
}

TEST_F (RollReleaseChainTest, LongPressSelectsAllPointsOnlyAfter250ms)
{
    for (const double held : { 200.0, 260.0 })
    {
        seq.clear();
        roll->selectedPoints.clear();
        const int id = add (curve (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
        roll->releaseState.longPressNoteId = id;
        // The press time is read from the same clock that is advanced next, so the held time is
        // exactly 200 or 260 ms.
        roll->releaseState.longPressMs = clock.millisecondCounter();
        clock.advance (held);
        releaseHere (onNote (id));
        EXPECT_EQ (roll->selectedPoints.size(), held >= 250.0 ? 3u : 0u) << held;
        // The pending long press is dropped even when the hold was too short, so it cannot fire at
        // a later release.
        EXPECT_EQ (roll->releaseState.longPressNoteId, -1);
    }
}

// ---- a table of gestures that end with a flag cleared -------------------------------------------------

struct ClearCase
{
    const char* name;
    // Puts the roll into the state that the press and drag would leave; it runs right before the
    // release.
    std::function<void (PianoRollEditor&)> arm;
    // Tells whether the release reset that state, including side values such as an edit mode back
    // at 0 or an id back at -1.
    std::function<bool (const PianoRollEditor&)> cleared;
};

TEST_F (RollReleaseChainTest, GesturesAreClearedAtTheRelease)
{
    // The rows share one roll and run in order, so each starts from what the previous release left
    // behind. The values are chosen so that nothing gets edited: no notes are added, the velocity
    // row names an id without a note, and the cut is only 2 px long. The ruler row also checks a
    // limit, as a paste position of -2.0 must come back as 0.0.
    const ClearCase cases[] = {
        { "scrub", [] (auto& r) { r.press.scrubbing = true; }, [] (const auto& r) { return ! r.press.scrubbing; } },
        { "keyColumn", [] (auto& r) { r.chromePress.ruler.keyboardResize = true; r.setEditLane (9); },
          [] (const auto& r) { return ! r.chromePress.ruler.keyboardResize && r.editMode == 0; } },
        { "panelHeight", [] (auto& r) { r.bandPress.panelResize.active = true; r.setEditLane (15); },
          [] (const auto& r) { return ! r.bandPress.panelResize.active && r.editMode == 0; } },
        { "linkDrop", [] (auto& r) { r.linkDragActive = true; }, [] (const auto& r) { return ! r.linkDragActive; } },
        { "velocity", [] (auto& r) { r.expr.velocityEditActive = true; r.expr.velocityEditNoteId = 3; },
          [] (const auto& r) { return ! r.expr.velocityEditActive && r.expr.velocityEditNoteId == -1; } },
        { "cut", [] (auto& r) { r.cutDragActive = true; r.boxes.cut = { 100, 100, 102, 100 }; },
          [] (const auto& r) { return ! r.cutDragActive; } },
        { "pan", [] (auto& r) { r.press.pan.active = true; }, [] (const auto& r) { return ! r.press.pan.active; } },
        { "rulerCursor", [] (auto& r) { r.ruler.pasteDragging = true; r.ruler.pastePosition = -2.0; },
          [] (const auto& r) { return ! r.ruler.pasteDragging && r.ruler.pastePosition == 0.0; } },
        { "erase", [] (auto& r) { r.rightPressState.eraseActive = true; }, [] (const auto& r) { return ! r.rightPressState.eraseActive; } },
        { "boxScale", [] (auto& r) { r.boxDrag.active = true; r.boxDrag.handle = 2; },
          [] (const auto& r) { return ! r.boxDrag.active && r.boxDrag.handle == -1; } },
        { "shortcutBar", [] (auto& r) { r.shortcutScrollbar.dragging = true; }, [] (const auto& r) { return ! r.shortcutScrollbar.dragging; } },
        { "cameraDrag", [] (auto& r) { r.boxes.cameraDrag.active = true; }, [] (const auto& r) { return ! r.boxes.cameraDrag.active; } },
    };
    for (const auto& c : cases)
    {
        c.arm (*roll);
        // Read after arming, so only a step added by the release itself would show. None is
        // expected from any row.
        const int depth = undoDepth();
        releaseHere ({ 300.0f, 300.0f });
        EXPECT_TRUE (c.cleared (*roll)) << c.name;
        EXPECT_EQ (undoDepth(), depth) << c.name;
        // An undo still armed here would carry over into the next gesture.
        EXPECT_FALSE (roll->getGestureUndo().armed) << c.name;
    }
}

TEST_F (RollReleaseChainTest, LaneOrNoteDeletedMidDragClearsTheDragOnly)
{
    const int keep = addNote (60, 0.0, 1.0);
    const int gone = addNote (62, 2.0, 1.0);
    seq.removeNoteById (gone);
    const auto before = seq.getNotes();
    const int depth = undoDepth();
    auto& e = roll->expr;
    e.ccDragPoint = { true, 999, 3 };      // a lane that no longer exists
    e.exprDragPoint = { true, gone, 1 };   // a note that no longer exists
    // The group of dragged points names the removed note as well, so the release has to empty it
    // without looking the note up successfully.
    roll->chromePress.lanes.exprGroupPoints = { { gone, 0 } };
    releaseHere ({ 400.0f, 500.0f });
    EXPECT_FALSE (e.ccDragPoint.on);
    EXPECT_FALSE (e.exprDragPoint.on);
    EXPECT_TRUE (roll->chromePress.lanes.exprGroupPoints.empty());
    EXPECT_EQ (seq.getNotes().size(), before.size());
    EXPECT_NE (seq.findNote (keep), nullptr);
    // With nothing left to edit, the release must not record an empty undo step.
    EXPECT_EQ (undoDepth(), depth);
}

TEST_F (RollReleaseChainTest, KeyColumnReleaseStoresTheWidth)
{
    roll->chromePress.ruler.keyboardResize = true;
    // Stands for the width the drag has reached; the release is what copies it to the settings.
    roll->keyboardWidth = 77;
    releaseHere ({ 77.0f, 300.0f });
    EXPECT_EQ (AppSettings::getInstance().pianoKeyUserWidth, 77);
}

TEST_F (RollReleaseChainTest, LoopFlagClickTogglesAndCreates)
{
    auto& marker = roll->chromePress.ruler.loopMarker;
    // The starting state is a loop end set by hand with its marker switched on, so the first click
    // has something to turn off.
    roll->loopEndManual = true;
    roll->loopMarkerGhosted = false;
    // The third value repeats whether the marker is ghosted at the press. The release flips it:
    // false here ends as ghosted with "Loop off", true in the next round ends as shown with "Loop
    // on".
    marker = { true, false, false, 300.0f };
    releaseHere ({ 300.0f, 90.0f });
    EXPECT_TRUE (roll->loopMarkerGhosted);
    EXPECT_EQ (roll->hintText, "Loop off");
    // The marker is filled in anew for each click, because a release clears it.
    marker = { true, false, true, 300.0f };
    releaseHere ({ 300.0f, 90.0f });
    EXPECT_FALSE (roll->loopMarkerGhosted);
    EXPECT_EQ (roll->hintText, "Loop on");

    addNote (60, 0.0, 5.0);  // content ends in bar 2
    roll->loopWrapStart = 0.0;
    // The second value is now true, which makes the click create a loop. Its end is placed at the
    // content's end rounded to a bar, not at beat 5 where the note stops.
    marker = { true, true, true, 300.0f };
    releaseHere ({ 300.0f, 90.0f });
    EXPECT_DOUBLE_EQ (roll->loopEndBeat, roll->getContentEndRoundedToBar());
    EXPECT_FALSE (marker.active);

    // a drag of the flag toggles nothing
    const bool ghosted = roll->loopMarkerGhosted;
    marker = { true, false, ghosted, 300.0f };
    // 40 px of movement make this a drag, so the ghosted state must stay as it was.
    release ({ 300.0f, 90.0f }, { 340.0f, 90.0f });
    EXPECT_EQ (roll->loopMarkerGhosted, ghosted);
}

TEST_F (RollReleaseChainTest, RulerRangeSelectsTheNotesItOverlaps)
{
    const int inside = addNote (60, 1.0, 1.0);
    const int across = addNote (62, 3.5, 1.0);
    const int after = addNote (64, 6.0, 1.0);
    roll->chromePress.ruler.rangeDragActive = true;
    roll->ruler.rangeOn = true;
    // The range 0.5 to 4.0 holds the note at 1..2 whole and cuts the one at 3.5..4.5, which still
    // counts. The note at 6..7 lies outside.
    roll->ruler.rangeStart = 0.5;
    roll->ruler.rangeEnd = 4.0;
    release ({ 200.0f, 60.0f }, { 400.0f, 60.0f });
    EXPECT_EQ (roll->selectedNoteIds, (std::set<int> { inside, across }));
    EXPECT_EQ (roll->selectedNoteIds.count (after), 0u);
    // The paste position moves to the start of the range.
    EXPECT_DOUBLE_EQ (roll->ruler.pastePosition, 0.5);
    EXPECT_FALSE (roll->chromePress.ruler.rangeDragActive);
}

TEST_F (RollReleaseChainTest, GroupShapeFollowsTheFocusedNoteAtTheEnd)
{
    auto a = curve (60, 0.0, 2.0, { { 0.0, 0.0 }, { 1.0, 3.0 } });
    // Equal group values tie the two notes together; the release then copies the focused note's
    // curve to the other.
    a.sgrp = 4;
    auto b = curve (64, 4.0, 2.0, { { 0.0, 0.0 }, { 1.0, 0.0 } });
    b.sgrp = 4;
    const int ia = add (a);
    const int ib = add (b);
    roll->focusedNoteId = ia;
    // No gesture is armed, so this is the plain end of the release chain. The second note's last
    // point goes from 0 to the focused note's 3.0.
    releaseHere ({ 500.0f, 300.0f });
    EXPECT_NEAR (cached (ib).PP.back().p, 3.0, 1.0e-9);

    // a scrub release returns early and leaves the group alone
    seq.setNotePitchPoints (ia, { { 0.0, 0.0 }, { 1.0, 5.0 } });
    roll->refreshNoteCache();
    roll->press.scrubbing = true;
    // A marker text: if it has changed after the release, the hover update ran and wrote its own
    // status.
    roll->statusText = "stale";
    releaseHere ({ 500.0f, 300.0f });
    EXPECT_NEAR (cached (ib).PP.back().p, 3.0, 1.0e-9);
    EXPECT_NE (roll->statusText, "stale") << "the hover ran again at the release point";
}

} // namespace
} // namespace tq::test
