// Curve point list edits (straighten, clear a handle, link or unlink handles), the expression
// list editor, the Join Points answer and the extraction completion, also after the roll is gone.

#include "pianoroll/core/RollFixture.h"
#include "RollMenuCapture.h"

#include "pianoroll/commands/RollCurveEdits.h"

namespace tq::test
{
namespace
{

CCPoint pt (double t, double v, double hix, double hiy, double hox, double hoy, bool broken)
{
    CCPoint p;
    p.t = t;
    p.v = v;
    p.hix = hix, p.hiy = hiy, p.hox = hox, p.hoy = hoy;
    p.broken = broken;
    return p;
}

} // namespace

TEST (CurveEdits, StraightenFlattensTheSegmentsInnerHandlesAndKeepsBrokenOnlyWhereNeeded)
{
    // Three points make two segments, and segment i runs from point i to point i + 1. The middle
    // point has both handles bent, so straightening segment 0 may flatten its in-handle but not
    // its out-handle.
    CCPointList list { pt (0.0, 0.5, 0, 0, 0.1, 0.2, true), pt (0.5, 0.5, -0.1, 0.1, 0.1, 0.1, true),
                       pt (1.0, 0.5, -0.1, 0.0, 0, 0, true) };
    straightenCurveSegment (list, 0);
    EXPECT_EQ (list[0].hox, 0.0);
    EXPECT_EQ (list[0].hoy, 0.0);
    EXPECT_FALSE (list[0].broken);  // its in-handle is flat
    EXPECT_EQ (list[1].hix, 0.0);
    EXPECT_EQ (list[1].hiy, 0.0);
    EXPECT_TRUE (list[1].broken);   // its out-handle is not
    EXPECT_EQ (list[1].hox, 0.1);

    const auto before = list;
    // These are an index before the list, the last point and an index past the end. Each call must
    // leave the list as the first, valid call made it.
    for (const int bad : { -1, 2, 3 })  // the last point starts no segment
    {
        straightenCurveSegment (list, bad);
        EXPECT_EQ (list[2].hix, before[2].hix);
        EXPECT_EQ (list[1].hox, before[1].hox);
    }
    CCPointList empty;
    straightenCurveSegment (empty, 0);
    EXPECT_TRUE (empty.empty());
}

TEST (CurveEdits, ClearingOneHandleLeavesBrokenExactlyWhileAnotherValueRemains)
{
    struct Case
    {
        CCPoint point;
        bool inHandle;
        bool broken;
    };
    // The flag is worked out from the handle that is left, not carried over: the first case goes
    // from false to true, the second from true to false.
    const Case cases[] = {
        { pt (0.5, 0.5, -0.1, 0.2, 0.1, 0.0, false), true, true },   // the out-handle stays
        { pt (0.5, 0.5, -0.1, 0.2, 0.0, 0.0, true), true, false },   // nothing stays
        { pt (0.5, 0.5, 0.0, 0.0, 0.0, 0.3, false), false, false },
        { pt (0.5, 0.5, 0.0, 0.1, 0.0, 0.3, false), false, true },   // a value offset alone counts
    };
    for (const auto& c : cases)
    {
        CCPointList list { c.point };
        clearCurveHandle (list, 0, c.inHandle);
        const auto& p = list[0];
        EXPECT_EQ (c.inHandle ? p.hix : p.hox, 0.0);
        EXPECT_EQ (c.inHandle ? p.hiy : p.hoy, 0.0);
        EXPECT_EQ (p.broken, c.broken);
    }
    CCPointList list { pt (0.5, 0.5, -0.1, 0.2, 0.1, 0.0, false) };
    // The list has one point, so 1 is just past its end and -1 just before it. Both calls are
    // ignored.
    clearCurveHandle (list, 1, true);
    clearCurveHandle (list, -1, false);
    EXPECT_EQ (list[0].hix, -0.1);
    EXPECT_EQ (list[0].hox, 0.1);
}

TEST (CurveEdits, LinkingMirrorsThePressedHandleWithinTheRangeAndUnlinkingMovesNothing)
{
    // The in-handle (-0.1, 0.2) is the pressed one, so the out-handle becomes (0.1, -0.2) and its
    // old (0.3, 0.05) is dropped. The mirrored end lies at value 0.3, inside the range, so nothing
    // is clamped.
    CCPointList list { pt (0.5, 0.5, -0.1, 0.2, 0.3, 0.05, true) };
    bool was = false;
    ASSERT_TRUE (toggleCurveHandlesLinked (list, 0, true, was));
    // The last argument reports the broken state from before the toggle, so a caller can tell
    // linking from unlinking.
    EXPECT_TRUE (was);
    EXPECT_FALSE (list[0].broken);
    EXPECT_DOUBLE_EQ (list[0].hox, 0.1);
    EXPECT_DOUBLE_EQ (list[0].hoy, -0.2);

    const auto linked = list[0];
    ASSERT_TRUE (toggleCurveHandlesLinked (list, 0, true, was));
    EXPECT_FALSE (was);
    EXPECT_TRUE (list[0].broken);
    EXPECT_EQ (list[0].hix, linked.hix);
    EXPECT_EQ (list[0].hox, linked.hox);
    EXPECT_EQ (list[0].hoy, linked.hoy);

    // value 0.9, the kept out-handle 0.3 down: the mirror would reach 1.2, it stops at 1.0
    CCPointList high { pt (0.5, 0.9, -0.1, 0.0, 0.1, -0.3, true) };
    ASSERT_TRUE (toggleCurveHandlesLinked (high, 0, false, was));
    // Only the value part is limited. The time part is mirrored in full, so the linked handles can
    // differ in height.
    EXPECT_DOUBLE_EQ (high[0].hix, -0.1);
    EXPECT_NEAR (high[0].hiy, 0.1, 1e-12);
    EXPECT_DOUBLE_EQ (high[0].hoy, -0.3);

    // An index outside the list returns false, which tells the caller that nothing was toggled.
    EXPECT_FALSE (toggleCurveHandlesLinked (high, 1, false, was));
    EXPECT_FALSE (toggleCurveHandlesLinked (high, -1, false, was));
}

class CurveCallbacksTest : public RollTest
{
};

TEST_F (CurveCallbacksTest, ExpressionEditsReachTheChosenLaneOnly)
{
    auto n = makeNote (60, 0.0, 4.0);
    // All three lists begin with a bent out-handle, so the one that was straightened is recognised
    // by its first hox being 0.
    n.PressP = { pt (0.0, 0.2, 0, 0, 0.1, 0.1, true), pt (1.0, 0.4, -0.1, 0.1, 0, 0, true) };
    n.SlideP = n.PressP;
    n.PanP = n.PressP;
    const int id = add (n);
    struct Case
    {
        int lane;
        int changed;  // 0 pressure, 1 slide, 2 pan
    };
    // Lanes 1, 2 and 3 edit types 0, 1 and 2. Lane 7 ends up on pan like lane 3.
    for (const auto c : { Case { 1, 0 }, Case { 2, 1 }, Case { 3, 2 }, Case { 7, 2 } })
    {
        // All three curves are bent again for each case, or an earlier case's flat handle would
        // count as a change.
        seq.setNotePressurePoints (id, n.PressP);
        seq.setNoteSlidePoints (id, n.PressP);
        seq.setNotePanPoints (id, n.PressP);
        roll->editExpressionPoints (id, c.lane, [] (CCPointList& list) { straightenCurveSegment (list, 0); });
        const auto* stored = seq.findNote (id);
        ASSERT_NE (stored, nullptr);
        for (int type = 0; type < 3; ++type)
            EXPECT_EQ (stored->expressionList (type)[0].hox == 0.0, type == c.changed) << "lane " << c.lane << " type " << type;
    }
    int calls = 0;
    // No note has this id, so the edit function must not be called at all.
    roll->editExpressionPoints (id + 99, 1, [&calls] (CCPointList&) { ++calls; });
    EXPECT_EQ (calls, 0);
}

TEST_F (CurveCallbacksTest, TheLongPressOnAnExpressionHandleTogglesThroughTheSharedFunction)
{
    auto n = makeNote (60, 0.0, 4.0);
    // The second point has the numbers of the list test above: 0.9 with the out-handle 0.3 down.
    // The mirror would reach 1.2, so the in-handle stops at 0.1.
    n.SlideP = { pt (0.0, 0.5, 0, 0, 0, 0, false), pt (0.5, 0.9, -0.1, 0.0, 0.1, -0.3, true) };
    const int id = add (n);
    // The state a press would leave behind is set directly. With inHandle false the out-handle is
    // the one kept, and the in-handle is the one that moves.
    roll->expressionLaneTab = kExpressionSlide;
    roll->expr.exprPointSelection.owner = id;
    roll->expr.exprPointSelection.indices = { 1 };
    roll->editFlashKind = 3;
    roll->editFlash.target = id;
    roll->editFlash.point = 1;
    roll->editFlash.inHandle = false;
    roll->toggleHandlesLinked();
    const auto* stored = seq.findNote (id);
    ASSERT_NE (stored, nullptr);
    EXPECT_FALSE (stored->SlideP[1].broken);
    EXPECT_NEAR (stored->SlideP[1].hiy, 0.1, 1e-12);  // clamped at the top of the range
    EXPECT_EQ (roll->hintText, "Handles linked");
    roll->toggleHandlesLinked();
    EXPECT_TRUE (seq.findNote (id)->SlideP[1].broken);
    EXPECT_EQ (roll->hintText, "Handles independent");
}

TEST_F (CurveCallbacksTest, JoinPointsAnswersJoinOnlyForItsItem)
{
    int joins = 0;
    roll->commandHooks.joinSelectedPoints = [&joins] { ++joins; };
    // Only 1, the item's id, may join. JUCE reports 0 for a menu closed without a choice.
    for (const int result : { 0, 2, -1 })
        onJoinPointsMenuResult (*roll, result);
    EXPECT_EQ (joins, 0);
    onJoinPointsMenuResult (*roll, 1);
    EXPECT_EQ (joins, 1);
}

TEST_F (CurveCallbacksTest, JoinPointsMenuAnsweredAfterTheRollIsGoneDoesNothing)
{
    RollMenuCapture menus;
    menus.captureMenusOf (*roll);
    int joins = 0;
    roll->commandHooks.joinSelectedPoints = [&joins] { ++joins; };
    RollMenuItem item;
    item.id = 1;
    item.text = "Join Points";
    showRollPopupMenu (*roll, { item }, { 10.0f, 10.0f }, onJoinPointsMenuResult);
    ASSERT_TRUE (menus.answerMenu);
    // The captured callback is used twice: with 0 while the roll exists, then with 1 after it is
    // gone. The 1 would join on a living roll, so a count of 0 means the callback noticed the
    // roll's end.
    menus.answerMenu (0);
    EXPECT_EQ (joins, 0);
    roll.reset();
    menus.answerMenu (1);
    EXPECT_EQ (joins, 0);
}

TEST_F (CurveCallbacksTest, ExtractionWithoutNotesChangesNothing)
{
    const int kept = add (makeNote (60, 0.0, 1.0));
    roll->selectedNoteIds = { kept };
    const auto done = roll->makeExtractionCompletion();
    // Read after the completion is made, so the comparison covers just what calling it does.
    const int depth = seq.getUndoDepth();
    done ({});
    EXPECT_EQ (seq.getUndoDepth(), depth);
    EXPECT_EQ (roll->selectedNoteIds, std::set<int> { kept });
    EXPECT_EQ (seq.getNotes().size(), 1u);
}

TEST_F (CurveCallbacksTest, ExtractedNotesAreAddedSelectedAndAnnouncedInOneUndoStep)
{
    const int kept = add (makeNote (60, 0.0, 1.0));
    roll->selectedNoteIds = { kept };
    const auto done = roll->makeExtractionCompletion();
    const int depth = seq.getUndoDepth();
    std::vector<NoteData> notes { makeNote (62, 1.0, 1.0), makeNote (64, 2.0, 1.0), makeNote (65, 3.0, 0.5) };
    // All three share the id of a note already in the sequence. Four notes with three distinct new
    // ids afterwards mean that fresh ids were given and the existing note was not overwritten.
    for (auto& n : notes)
        n.id = kept;  // the extraction's ids mean nothing here
    done (notes);
    EXPECT_EQ (seq.getUndoDepth(), depth + 1);
    const auto all = seq.getNotes();
    ASSERT_EQ (all.size(), 4u);
    std::set<int> added;
    // The new ids cannot be known beforehand, so the added notes are found by number: only the
    // kept note is a 60.
    for (const auto& n : all)
        if (n.nn != 60)
            added.insert (n.id);
    EXPECT_EQ (added.size(), 3u);
    EXPECT_EQ (roll->selectedNoteIds, added);
    // The test does not refresh the cache, so the completion has to do it.
    EXPECT_EQ (roll->noteCache.size(), 4u);
    EXPECT_EQ (roll->canvas.bannerTitle, "3 notes extracted");
    EXPECT_EQ (roll->canvas.bannerText, "Cleaned like a voice take - undo to revert");

    // The sequence outlives the roll, so it can still be counted afterwards: 4 notes and not 7.
    roll.reset();
    done (notes);  // the roll is gone: nothing happens, nothing crashes
    EXPECT_EQ (seq.getNotes().size(), 4u);
}

} // namespace tq::test
