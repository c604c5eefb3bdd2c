// The repeat span: handle hit test, the handle drags (span ends and copy count, with their
// hints), the release and placing copies.

#include "pianoroll/input/drag/RollReleaseFixture.h"

namespace tq::test
{
namespace
{

// The handle rectangles are set by hand instead of being painted, so the tests can press at known
// pixels. Handles go by number: 1 is the span start, 2 the span end, 3 the duplicate handle, and 0
// means no handle was hit.
class RollRepeatSpanTest : public RollReleaseTest
{
protected:
    // A selected note over [start, end) and the span tracking it.
    int selectSpan (double start, double end)
    {
        const int id = addNote (60, start, end - start);
        roll->selectedNoteIds = { id };
        // The span takes its range from the selection, so the note must be selected before this
        // call.
        roll->trackRepeatSpanRange();
        auto& span = roll->releaseState.repeatSpan;
        span.duplicateBounds = { 400.0f, 100.0f, 12.0f, 12.0f };
        span.startBounds = { 300.0f, 100.0f, 6.0f, 12.0f };
        span.endBounds = { 380.0f, 100.0f, 6.0f, 12.0f };
        return id;
    }
    // Press on a handle, drag to x, release there.
    void dragHandle (int handle, float x, int mods = kLeft)
    {
        const auto& span = roll->releaseState.repeatSpan;
        const auto& r = handle == 3 ? span.duplicateBounds : (handle == 2 ? span.endBounds : span.startBounds);
        // A copy of the centre, taken before the press: span and r refer to live roll state that
        // the drag and release may change.
        const auto from = r.getCentre();
        // A failed ASSERT leaves just this helper, not the test that called it. It also needs a
        // function returning void, which is why the helper returns nothing.
        ASSERT_TRUE (roll->repeatSpanMouseDown (pointer (from, mods)));
        auto moved = releasePointer (from, { x, from.y }, mods);
        roll->secondaryDrag (RollSecondaryDrag::repeatSpan, moved);
        // The left button is taken out of the modifiers, since it is already up when the release
        // arrives; other modifiers stay.
        roll->releaseAt (releasePointer (from, { x, from.y }, mods & ~kLeft));
    }
    std::vector<double> starts() const
    {
        std::vector<double> s;
        for (const auto& n : seq.getNotes())
            s.push_back (n.start);
        // Sorted so that the tests compare start times whatever order the sequence keeps its notes
        // in.
        std::sort (s.begin(), s.end());
        return s;
    }
};

TEST_F (RollRepeatSpanTest, HitTestGrowsTheHandlesAndPrefersDuplicate)
{
    selectSpan (4.0, 6.0);
    auto& span = roll->releaseState.repeatSpan;
    // The duplicate handle begins at x = 400, so with 2 px added it begins at 398: 398.5 hits and
    // 397.5 misses.
    EXPECT_EQ (roll->hitTestRepeatSpanHandle (398.5f, 106.0f), 3);  // 2 px grown
    EXPECT_EQ (roll->hitTestRepeatSpanHandle (397.5f, 106.0f), 0);
    // The end handle covers 380 to 386 and reaches 389 when grown; the start handle begins at 300
    // and reaches down to 297.
    EXPECT_EQ (roll->hitTestRepeatSpanHandle (388.5f, 106.0f), 2);  // 3 px grown
    EXPECT_EQ (roll->hitTestRepeatSpanHandle (297.5f, 106.0f), 1);
    // The end handle now covers 393 to 405 when grown, so x = 401 lies in both handles and the
    // order of the tests decides.
    span.endBounds = { 396.0f, 100.0f, 6.0f, 12.0f };  // overlapping the duplicate handle
    EXPECT_EQ (roll->hitTestRepeatSpanHandle (401.0f, 106.0f), 3);
    // Growing this empty rectangle would still give 398 to 402, which contains 401. The handle
    // must therefore be ruled out for having no width before it is grown.
    span.duplicateBounds = { 400.0f, 100.0f, 0.0f, 12.0f };  // not drawn
    EXPECT_EQ (roll->hitTestRepeatSpanHandle (401.0f, 106.0f), 2);
    // The point is over the end handle, but a press with both buttons down is refused.
    EXPECT_FALSE (roll->repeatSpanMouseDown (pointer ({ 401.0f, 106.0f }, kLeft | kRight)));
}

TEST_F (RollRepeatSpanTest, ClickOnDuplicatePlacesOneCopyAndMovesTheSpan)
{
    selectSpan (4.0, 6.0);
    // Released where it was pressed. A drag brought back to this point asks for no copies, yet a
    // plain click places one.
    dragHandle (3, roll->releaseState.repeatSpan.duplicateBounds.getCentreX());
    EXPECT_EQ (starts(), (std::vector<double> { 4.0, 6.0 }));
    // The span steps on by its own length of 2 beats, from 4..6 to 6..8, so that the next click
    // continues the row.
    EXPECT_DOUBLE_EQ (roll->hits.repeatSpan.start, 6.0);
    EXPECT_DOUBLE_EQ (roll->hits.repeatSpan.end, 8.0);
    EXPECT_EQ (undoDepth(), 1);
    EXPECT_EQ (roll->releaseState.repeatSpan.drag, 0);
    EXPECT_TRUE (roll->status.modeHint.isEmpty());

    // This click starts from the moved span, so its copy lands at 8 and not on top of the one at
    // 6. It is an undo step of its own.
    dragHandle (3, roll->releaseState.repeatSpan.duplicateBounds.getCentreX());
    EXPECT_EQ (starts(), (std::vector<double> { 4.0, 6.0, 8.0 }));
    EXPECT_EQ (undoDepth(), 2);
}

TEST_F (RollRepeatSpanTest, DragLeftPlacesOnlyTheCopiesThatFit)
{
    selectSpan (4.0, 6.0);
    // The width of one span in pixels: dragging by this much stands for one copy.
    const float w = roll->getPixelsPerBeat() * 2.0f;
    const float from = roll->releaseState.repeatSpan.duplicateBounds.getCentreX();
    const auto press = roll->releaseState.repeatSpan.duplicateBounds.getCentre();
    ASSERT_TRUE (roll->repeatSpanMouseDown (pointer (press)));
    roll->secondaryDrag (RollSecondaryDrag::repeatSpan, releasePointer (press, { from - 3.0f * w, press.y }, kLeft));
    // Negative counts mean copies before the span. Three widths ask for starts at 2, 0 and -2; the
    // last lies before the song start, so the count stops at -2.
    EXPECT_EQ (roll->releaseState.repeatSpan.copies, -2);
    EXPECT_EQ (roll->status.modeHint, "Release: 2 copies before");
    roll->releaseAt (releasePointer (press, { from - 3.0f * w, press.y }));
    EXPECT_EQ (starts(), (std::vector<double> { 0.0, 2.0, 4.0 }));
    EXPECT_EQ (undoDepth(), 1);
}

TEST_F (RollRepeatSpanTest, DuplicateDragHints)
{
    selectSpan (0.0, 2.0);  // no room before
    const auto press = roll->releaseState.repeatSpan.duplicateBounds.getCentre();
    const float w = roll->getPixelsPerBeat() * 2.0f;
    ASSERT_TRUE (roll->repeatSpanMouseDown (pointer (press)));
    struct Case { float dx; int copies; const char* hint; };
    // All cases run within a single press. The count comes from the distance to the press point
    // and does not add up from move to move, so going back to 0 gives 0 again. Seventy widths are
    // cut to the limit of 64.
    for (const auto c : { Case { -w, 0, "No room before the song start  |  Drag right for copies after" },
                          Case { 0.0f, 0, "Drag right: copies after  |  Drag left: copies before  |  Back here: none" },
                          Case { w, 1, "Release: 1 copy" }, Case { 70.0f * w, 64, "Release: 64 copies" } })
    {
        roll->secondaryDrag (RollSecondaryDrag::repeatSpan, releasePointer (press, press.translated (c.dx, 0.0f), kLeft));
        EXPECT_EQ (roll->releaseState.repeatSpan.copies, c.copies) << c.dx;
        EXPECT_EQ (roll->status.modeHint, c.hint) << c.dx;
    }
    // The release uses the last case: 64 copies and the original make 65 notes, all in one undo
    // step.
    roll->releaseAt (releasePointer (press, press.translated (70.0f * w, 0.0f)));
    EXPECT_EQ (seq.getNumNotes(), 65);
    EXPECT_EQ (undoDepth(), 1);
}

TEST_F (RollRepeatSpanTest, EndHandleSnapsAndKeepsOneStep)
{
    roll->uiGridFixed = 3;  // four divisions per beat
    selectSpan (0.0, 2.0);
    struct Case { double beat; double end; const char* hint; };
    // The grid step is 0.25 beats. Beat 0.1 would snap to 0 and leave an empty span, so the end is
    // held one step after the start, at 0.25.
    for (const auto c : { Case { 1.5, 1.5, "Repeat span: 1.5 beats" }, Case { 0.1, 0.25, "Repeat span: 0.25 beats" },
                          Case { 1.0, 1.0, "Repeat span: 1 beat" } })
    {
        const auto press = roll->releaseState.repeatSpan.endBounds.getCentre();
        ASSERT_TRUE (roll->repeatSpanMouseDown (pointer (press)));
        roll->secondaryDrag (RollSecondaryDrag::repeatSpan,
                             releasePointer (press, { roll->beatToX (c.beat), press.y }, kLeft));
        EXPECT_DOUBLE_EQ (roll->hits.repeatSpan.end, c.end) << c.beat;
        EXPECT_EQ (roll->status.modeHint, c.hint) << c.beat;
        roll->releaseAt (releasePointer (press, { roll->beatToX (c.beat), press.y }));
    }
    // Three drags of the end handle have left the start where it was.
    EXPECT_DOUBLE_EQ (roll->hits.repeatSpan.start, 0.0);
    EXPECT_EQ (seq.getNumNotes(), 1);  // span handles place nothing
    EXPECT_EQ (undoDepth(), 0);
}

TEST_F (RollRepeatSpanTest, CopiesLoseTheirGroupAndKeepTheRest)
{
    auto n = curve (62, 4.0, 2.0, { { 0.0, 0.0 }, { 1.0, 1.5 } });
    n.sgrp = 3;
    n.vel = 77;
    const int id = add (n);
    roll->selectedNoteIds = { id };
    roll->trackRepeatSpanRange();
    roll->placeRepeatSpanCopies (2);
    ASSERT_EQ (seq.getNumNotes(), 3);
    for (const auto& c : seq.getNotes())
    {
        // The original is skipped, as the values below are checked on the copies.
        if (c.id == id)
            continue;
        EXPECT_EQ (c.sgrp, 0);
        EXPECT_EQ (c.vel, 77);
        EXPECT_EQ (c.nn, 62);
        EXPECT_EQ (c.PP.size(), 2u);
    }
    EXPECT_EQ (roll->selectedNoteIds.size(), 1u);
    // The selection moves to the last copy: 4 + 2 * 2 = 8.
    EXPECT_DOUBLE_EQ (cached (*roll->selectedNoteIds.begin()).start, 8.0);
    EXPECT_EQ (undoDepth(), 1);
    // One undo takes back both copies.
    seq.undo();
    EXPECT_EQ (seq.getNumNotes(), 1);
}

TEST_F (RollRepeatSpanTest, VanishedSelectionPlacesNothing)
{
    const int id = selectSpan (4.0, 6.0);
    seq.removeNoteById (id);
    // The selection still holds the id of the removed note. With the cache refreshed, that id no
    // longer leads to a note, so there is nothing to copy and no undo step is made.
    roll->refreshNoteCache();
    roll->placeRepeatSpanCopies (1);
    EXPECT_EQ (seq.getNumNotes(), 0);
    EXPECT_EQ (undoDepth(), 0);
}

} // namespace
} // namespace tq::test
