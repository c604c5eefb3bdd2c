// Presses on the EXPRESSION panel's lanes through the press chain: controller lane points,
// expression curve points on several selected notes, the velocity stems, the header rulers,
// and the point menus with their results.

#include "pianoroll/input/press/RollPressFixture.h"

namespace tq::test
{
namespace
{

// Presses go through the roll's press chain and are judged by three things: the stored points, the
// drag or selection state left behind, and the undo depth. The helpers turn beats and curve values
// into screen positions with the roll's own mappings, so a test aims at a point rather than at
// pixels. Menus go to a hook that records their items and keeps the callback, and a test picks an
// item later by calling that callback with an id. Lane points are read back through the roll's
// refreshed cache, pressure curves straight from the sequence.
class RollLanePressTest : public RollPressTest
{
protected:
    void SetUp() override
    {
        RollPressTest::SetUp();
        roll->zoomX = 2.0f;
        roll->setExpressionPanelOpen (true);
        roll->getExpressionLaneArea();
        // Each menu is appended to `menus`, but `answer` holds just the newest callback, so an
        // earlier menu can no longer be answered once another has opened. Nothing is chosen until
        // a test calls `answer`.
        roll->menuPresenter = [this] (const RollMenuItems& items, juce::Point<int>, std::function<void (int)> done)
        {
            menus.push_back (items);
            answer = std::move (done);
        };
    }

    juce::Rectangle<float> lane() const { return roll->getExpressionLaneArea(); }

    // The release at `at` of a press at `from`.
    void releaseFrom (juce::Point<float> from, juce::Point<float> at)
    {
        RollPointer p;
        p.position = at;
        p.pressPosition = from;
        // Both distances are the straight line between press and release, since no drag events are
        // sent in between.
        p.roundedDistance = juce::roundToInt (from.getDistanceFrom (at));
        p.largestDistance = from.getDistanceFrom (at);
        roll->releaseAt (p);
    }

    int addLane (CCPointList points) { return addControllerLane (std::move (points)); }

    // Refreshes the cache first, so edits made by a press are seen. An unknown id gives an empty
    // list, which makes a size check fail instead of dereferencing null.
    CCPointList lanePoints (int id)
    {
        roll->refreshCCLaneCache();
        const auto* l = roll->findCachedLane (id);
        return l == nullptr ? CCPointList {} : l->points;
    }

    // The y depends on the lane area at the time of the call, so a test that changes the lane
    // height has to call this afterwards.
    juce::Point<float> ccAt (double beat, double v) const
    {
        return { roll->beatToX (beat), PianoRollEditor::expressionValueToY (v, lane()) };
    }

    // A note with a pressure curve of these (t, v) points.
    int pressureNote (int pitch, double start, double len, CCPointList points)
    {
        auto n = makeNote (pitch, start, len);
        n.PressP = std::move (points);
        return add (std::move (n));
    }

    // `t` is a fraction of the note, not a beat: on a note at beat 0 with length 4, t 0.5 lands on
    // beat 2.
    juce::Point<float> exprAt (int noteId, double t, double v)
    {
        const auto n = cached (noteId);
        const float a = roll->beatToX (n.start), b = roll->beatToX (n.start + n.len);
        return { a + static_cast<float> (t) * (b - a), PianoRollEditor::expressionValueToY (v, lane()) };
    }

    std::vector<RollMenuItems> menus;
    std::function<void (int)> answer;
};

// Flattens a menu to one string per item, so one comparison covers order, ids and wording. The
// enabled flag is not part of the string and needs its own check.
std::vector<juce::String> textsOf (const RollMenuItems& items)
{
    std::vector<juce::String> texts;
    for (const auto& i : items)
        texts.push_back (i.isSeparator() ? juce::String ("-") : juce::String (i.id) + " " + i.text);
    return texts;
}

TEST_F (RollLanePressTest, ControllerPointsAddSelectAndDelete)
{
    const int id = addLane ({ { 0.0, 0.5 }, { 8.0, 0.5 } });
    // With snapping off the new point keeps the pressed value, and the tolerances below only
    // absorb pixel rounding.
    roll->expr.snapOn = false;
    pressAt (ccAt (4.0, 0.8));
    auto pts = lanePoints (id);
    ASSERT_EQ (pts.size(), 3u);
    EXPECT_NEAR (pts[1].t, 4.0, 0.01);
    EXPECT_NEAR (pts[1].v, 0.8, 0.02);
    EXPECT_TRUE (roll->expr.ccDragPoint.on);
    // The point is inserted in time order, between the ones at beats 0 and 8.
    EXPECT_EQ (roll->expr.ccDragPoint.index, 1);
    EXPECT_EQ (roll->getEditMode(), 7);
    // The lane consumed the press, so no note was drawn.
    EXPECT_TRUE (seq.getNotes().empty());

    // a plain press on a point selects it; right-click on a lone point deletes it at once
    pressAt (ccAt (8.0, 0.5));
    // Index 2, because the insertion moved the point at beat 8 up from index 1.
    EXPECT_TRUE (roll->expr.ccPointSelection.has (id, 2));
    pressAt (ccAt (4.0, 0.8), kRight);
    EXPECT_EQ (lanePoints (id).size(), 2u);
    EXPECT_TRUE (menus.empty());

    // a lane keeps its last point
    const int single = addLane ({ { 2.0, 0.3 } });
    pressAt (ccAt (2.0, 0.3), kRight);
    EXPECT_EQ (lanePoints (single).size(), 1u);
    pressAt (ccAt (2.0, 0.3), kLeft, 2);
    EXPECT_EQ (lanePoints (single).size(), 1u);
}

TEST_F (RollLanePressTest, ControllerPointMenuOnASelection)
{
    const int id = addLane ({ { 0.0, 0.2 }, { 2.0, 0.4 }, { 4.0, 0.6 }, { 6.0, 0.8 } });
    // The point clicked next, at beat 2, is index 1 and so belongs to this selection; the menu
    // therefore counts three points.
    roll->expr.ccPointSelection = { id, { 1, 2, 3 } };
    pressAt (ccAt (2.0, 0.4), kRight);
    ASSERT_EQ (menus.size(), 1u);
    // Neither a copy nor a paste item is listed, which leaves the two separators side by side.
    EXPECT_EQ (textsOf (menus[0]), (std::vector<juce::String> { "1 Delete 3 points", "-", "-", "4 Add LFO..." }));
    EXPECT_TRUE (findRollMenuItem (menus[0], 4)->enabled);  // the roll's own LFO dialog

    // copy (answered although never shown), then paste to the three points in one undo step
    roll->handleCcPointMenuChoice (id, { 0 }, 2);
    // 0.2 is the value of point 0, which is outside the selection, so the paste below visibly
    // changes all three selected points.
    EXPECT_DOUBLE_EQ (roll->chromePress.lanes.copiedCcValue, 0.2);
    const int depth = undoDepth();
    // The callback acts on id 3 although that menu did not list it, and it still targets points 1,
    // 2 and 3.
    answer (3);
    auto pts = lanePoints (id);
    for (int i : { 1, 2, 3 })
        EXPECT_DOUBLE_EQ (pts[(size_t) i].v, 0.2) << i;
    EXPECT_EQ (undoDepth(), depth + 1);

    // deleting all four stops at one point
    roll->handleCcPointMenuChoice (id, { 0, 1, 2, 3 }, 1);
    EXPECT_EQ (lanePoints (id).size(), 1u);
    // The selection stores indices, and most of them would now lie past the end of the list.
    EXPECT_TRUE (roll->expr.ccPointSelection.indices.empty());
}

TEST_F (RollLanePressTest, ControllerSnapFollowsTheLaneHeight)
{
    struct Case { int height; double snapped; };
    // The same press at 0.43 lands on 0.4 in the lower lane and on 0.45 in the taller one, so the
    // taller lane snaps more finely.
    for (const auto& c : { Case { 200, 0.4 }, Case { 320, 0.45 } })
    {
        roll->expressionLaneHeight = c.height;
        // A new lane for each height keeps the point of the first round out of the second.
        const int id = addLane ({ { 0.0, 0.5 }, { 8.0, 0.5 } });
        roll->expr.snapOn = true;
        pressAt (ccAt (3.0, 0.43));
        const auto pts = lanePoints (id);
        ASSERT_EQ (pts.size(), 3u) << c.height;
        // The tight tolerance proves a snapped value; one read from a pixel would only be near it.
        EXPECT_NEAR (pts[1].v, c.snapped, 1e-9) << c.height;
    }
}

TEST_F (RollLanePressTest, HandleTipWithTheBetterScoreIsTaken)
{
    CCPoint a { 4.0, 0.5 };
    // Handle offsets are relative to their point: 4.0 + 0.5 puts the out-handle's tip at beat 4.5,
    // and the in-handle's at 3.5.
    a.hox = 0.5;  // out-handle tip 0.5 beat right of the point
    a.hix = -0.5;
    const int id = addLane ({ { 0.0, 0.5 }, a, { 8.0, 0.5 } });
    roll->expr.ccPointSelection = { id, { 1 } };
    const auto tip = ccAt (4.5, 0.5);
    // The curve is flat at 0.5, so this press lies on the segment as well, and the handle has to
    // win over it.
    pressAt ({ tip.x - 3.0f, tip.y });
    EXPECT_TRUE (roll->chromePress.lanes.ccHandle.active);
    EXPECT_FALSE (roll->chromePress.lanes.ccHandle.inHandle);
    EXPECT_EQ (roll->chromePress.lanes.ccHandle.index, 1);
    EXPECT_EQ (roll->getEditMode(), 5);
}

TEST_F (RollLanePressTest, ExpressionPointAddedToEverySelectedNote)
{
    const CCPointList flat { { 0.0, 0.5 }, { 1.0, 0.5 } };
    const int a = pressureNote (60, 0.0, 4.0, flat);
    const int b = pressureNote (64, 0.0, 4.0, flat);
    const int c = pressureNote (67, 0.0, 4.0, flat);
    roll->selectedNoteIds = { a, b, c };
    roll->focusedNoteId = a;
    roll->expressionLaneTab = kExpressionPressure;
    roll->expr.snapOn = false;
    const int depth = undoDepth();
    // The position is worked out from the focused note `a`; the other two notes get a point at the
    // same t and value.
    pressAt (exprAt (a, 0.5, 0.9));
    for (int id : { a, b, c })
    {
        const auto pts = seq.findNote (id)->PressP;
        ASSERT_EQ (pts.size(), 3u) << id;
        EXPECT_NEAR (pts[1].t, 0.5, 0.01) << id;
        EXPECT_NEAR (pts[1].v, 0.9, 0.02) << id;
    }
    // Two entries for three notes: the focused note's own point is the one held in exprDragPoint.
    EXPECT_EQ (roll->chromePress.lanes.exprGroupPoints.size(), 2u);
    EXPECT_TRUE (roll->expr.exprDragPoint.on);
    EXPECT_EQ (roll->getEditMode(), 7);
    // The change to three notes must come back with a single undo.
    EXPECT_EQ (undoDepth(), depth + 1);
}

TEST_F (RollLanePressTest, ExpressionDeletionLimitsAndMenu)
{
    const int id = pressureNote (60, 0.0, 4.0, { { 0.0, 0.2 }, { 0.5, 0.6 }, { 1.0, 0.4 } });
    roll->focusedNoteId = id;
    roll->expressionLaneTab = kExpressionPressure;

    pressAt (exprAt (id, 0.0, 0.2), kRight);  // the first point is never deleted: its menu opens
    EXPECT_EQ (seq.findNote (id)->PressP.size(), 3u);
    ASSERT_EQ (menus.size(), 1u);
    // The label shows the value on a 0 to 127 scale: 0.2 * 127 = 25.4 gives 25, and the 0.4
    // further down gives 50.8, shown as 51. One point offers a copy but no LFO item.
    EXPECT_EQ (textsOf (menus[0]), (std::vector<juce::String> { "1 Delete 1 point", "-", "2 Copy value (25)" }));

    pressAt (exprAt (id, 0.5, 0.6), kRight);  // a middle point goes
    EXPECT_EQ (seq.findNote (id)->PressP.size(), 2u);
    // After the deletion above, this end point is index 1 of two.
    pressAt (exprAt (id, 1.0, 0.4), kLeft, 2);  // a list keeps two points
    EXPECT_EQ (seq.findNote (id)->PressP.size(), 2u);

    roll->handleExpressionPointMenuChoice (id, kExpressionPressure, { 1 }, 2);
    EXPECT_DOUBLE_EQ (roll->chromePress.lanes.copiedExpressionValue, 0.4);
    // With two points the copy item gives way to paste, which appears now that a value has been
    // copied, and the LFO item is added.
    const auto items = roll->getExpressionPointMenuItems (id, kExpressionPressure, { 0, 1 });
    EXPECT_EQ (textsOf (items), (std::vector<juce::String> { "1 Delete 2 points", "-", "3 Paste value (51) to 2 points", "-",
                                                              "4 Add LFO..." }));
    roll->handleExpressionPointMenuChoice (id, kExpressionPressure, { 0, 1 }, 3);
    for (const auto& p : seq.findNote (id)->PressP)
        EXPECT_DOUBLE_EQ (p.v, 0.4);
}

TEST_F (RollLanePressTest, VelocityPressOnEmptySpacePushesNothing)
{
    roll->expressionLaneTab = kExpressionVelocity;
    const int id = addNote (60, 2.0, 1.0);
    const int depth = undoDepth();
    // Beat 10 lies past the only note, which spans beats 2 to 3, so the press starts an edit that
    // has nothing to change yet.
    pressAt ({ roll->beatToX (10.0), lane().getCentreY() });
    EXPECT_TRUE (roll->expr.velocityEditActive);
    EXPECT_EQ (roll->getEditMode(), 7);
    EXPECT_EQ (undoDepth(), depth);
    // The undo step is armed but not pushed; it is taken when a velocity really changes, so an
    // empty gesture leaves no step.
    EXPECT_TRUE (roll->getGestureUndo().armed);

    // One pixel below the top of the lane is just short of the maximum, hence the lower bound of
    // 125 instead of an exact value.
    pressAt ({ roll->beatToX (2.0), lane().getY() + 1.0f });
    EXPECT_EQ (roll->expr.velocityEditNoteId, id);
    EXPECT_GE (seq.findNote (id)->vel, 125);
    EXPECT_EQ (undoDepth(), depth + 1);
}

TEST_F (RollLanePressTest, HeaderRulersSetCursorAndRange)
{
    addLane ({ { 0.0, 0.5 }, { 8.0, 0.5 } });
    const auto header = roll->getExpressionHeaderBar();
    roll->pressLaneHeaderRuler (pointer ({ roll->beatToX (3.0), header.getCentreY() }, kLeft | kAlt));
    EXPECT_TRUE (roll->expr.ccLaneCursor.on);
    EXPECT_NEAR (roll->expr.ccLaneCursor.beat, 3.0, 0.01);
    roll->pressLaneHeaderRuler (pointer ({ roll->beatToX (5.0), header.getCentreY() }, kRight | kAlt));
    EXPECT_TRUE (roll->expr.ccLaneRange.on);
    // Only the start is checked, as no drag has moved the other end.
    EXPECT_NEAR (roll->expr.ccLaneRange.from, 5.0, 0.01);
}

TEST_F (RollLanePressTest, SegmentMenusOpenTheLfoDialogOnTheirPoints)
{
    const int id = addLane ({ { 0.0, 0.2 }, { 4.0, 0.6 }, { 8.0, 0.6 } });
    roll->commandHooks.openLfoDialogForLaneSegment = nullptr;  // without an opener the item is off
    // Points 1 and 2 both have the value 0.6, so beat 6 at 0.6 is on the curve, halfway between
    // them.
    pressAt (ccAt (6.0, 0.6), kRight);  // near the second segment's curve, no point near
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (textsOf (menus[0]), (std::vector<juce::String> { "1 Add LFO..." }));
    EXPECT_FALSE (menus[0][0].enabled);

    std::vector<int> opened;
    roll->commandHooks.openLfoDialogForLaneSegment = [&] (int lane, int a, int b) { opened = { lane, a, b }; };
    pressAt (ccAt (6.0, 0.6), kRight);
    ASSERT_EQ (menus.size(), 2u);
    EXPECT_TRUE (menus[1][0].enabled);
    // Ids are local to a menu: the LFO item is 1 here but 4 in the point menu.
    answer (1);
    // The hook receives the lane id and the indices of the segment's two ends.
    EXPECT_EQ (opened, (std::vector<int> { id, 1, 2 }));

    // an expression curve's segment, on the focused note
    const int note = pressureNote (60, 0.0, 4.0, { { 0.0, 0.2 }, { 0.5, 0.2 }, { 1.0, 0.2 } });
    roll->focusedNoteId = note;
    roll->expressionLaneTab = kExpressionPressure;
    roll->commandHooks.openLfoDialogForExpressionSegment = [&] (int n, int tab, int a, int b) { opened = { n, tab, a, b }; };
    pressAt (exprAt (note, 0.75, 0.2), kRight);
    ASSERT_EQ (menus.size(), 3u);
    answer (1);
    EXPECT_EQ (opened, (std::vector<int> { note, kExpressionPressure, 1, 2 }));

    // the expression header ruler: a cursor at the position across the focused note
    const auto header = roll->getExpressionHeaderBar();
    // Only the x of exprAt is used, so the value 0.0 passed to it has no effect.
    roll->pressLaneHeaderRuler (pointer ({ exprAt (note, 0.25, 0.0).x, header.getCentreY() }, kLeft | kAlt));
    EXPECT_TRUE (roll->expr.exprLaneCursor.on);
    EXPECT_EQ (roll->expr.exprLaneCursor.noteId, note);
    // This cursor is stored as a fraction of the note: 0.25 is beat 1 of the four.
    EXPECT_NEAR (roll->expr.exprLaneCursor.at, 0.25, 0.01);
}

TEST_F (RollLanePressTest, AltOnASegmentAndTheMarqueeKey)
{
    const int id = addLane ({ { 0.0, 0.2 }, { 4.0, 0.6 }, { 8.0, 0.6 } });
    const int depth = undoDepth();
    pressAt (ccAt (6.0, 0.6), kLeft | kAlt);  // Alt on a segment: both ends broken, a segment drag
    auto pts = lanePoints (id);
    ASSERT_EQ (pts.size(), 3u);
    EXPECT_TRUE (pts[1].broken && pts[2].broken);
    // Point 0 ends the neighbouring segment only and must stay as it was.
    EXPECT_FALSE (pts[0].broken);
    EXPECT_EQ (roll->expr.ccPointSelection.indices, (std::set<int> { 1, 2 }));
    EXPECT_EQ (roll->getEditMode(), 5);
    EXPECT_EQ (undoDepth(), depth + 1);

    // The value 0.1 is far below the curve at 0.6, a spot where a plain press would add a point.
    pressAt (ccAt (6.0, 0.1), kLeft | kCtrl);  // the marquee key: a marquee, no point added
    EXPECT_TRUE (roll->expr.ccBoxSelect.on);
    EXPECT_TRUE (roll->expr.ccPointSelection.indices.empty());
    EXPECT_EQ (roll->getEditMode(), 12);
    EXPECT_EQ (lanePoints (id).size(), 3u);
}

TEST_F (RollLanePressTest, BadInputChangesNothing)
{
    // a lane id with no cached lane: the press is swallowed and nothing changes
    roll->expressionLaneTab = kExpressionController;
    roll->expressionCcLaneId = 999;
    pressAt ({ roll->beatToX (3.0), lane().getCentreY() });
    EXPECT_TRUE (seq.getNotes().empty());
    EXPECT_EQ (roll->getEditMode(), 0);

    // menu results for a lane or note that is gone
    roll->handleCcPointMenuChoice (999, { 0 }, 1);
    // Nothing is compared after these two calls; the check is that they return for an id that does
    // not exist.
    roll->handleExpressionPointMenuChoice (999, kExpressionPressure, { 0 }, 1);

    // a menu answered after the roll is gone
    const int id = addLane ({ { 0.0, 0.2 }, { 2.0, 0.4 }, { 4.0, 0.6 } });
    roll->expr.ccPointSelection = { id, { 0, 1 } };
    pressAt (ccAt (2.0, 0.4), kRight);
    ASSERT_TRUE (answer != nullptr);
    const int depth = undoDepth();
    // The callback outlives the roll here, so it has to notice that the roll is gone before it
    // touches anything.
    roll.reset();
    answer (1);
    EXPECT_EQ (undoDepth(), depth);
    // Read from the sequence directly, since lanePoints() needs the roll.
    EXPECT_EQ (seq.getCCLanes().front().points.size(), 3u);
}

TEST_F (RollLanePressTest, ClickOnAHandleTipResetsIt)
{
    CCPoint a { 4.0, 0.5 };
    a.hox = 0.5;
    a.hix = -0.5;
    a.broken = true;
    const int id = addLane ({ { 0.0, 0.5 }, a, { 8.0, 0.5 } });
    roll->expr.ccPointSelection = { id, { 1 } };
    const auto tip = ccAt (4.5, 0.5);
    const int undo = undoDepth();
    pressAt ({ tip.x - 3.0f, tip.y });
    ASSERT_TRUE (roll->chromePress.lanes.ccHandle.active);
    // The release is one pixel from the press, which counts as a click and not as a drag.
    releaseFrom ({ tip.x - 3.0f, tip.y }, { tip.x - 2.0f, tip.y });
    const auto p = lanePoints (id)[1];
    EXPECT_DOUBLE_EQ (p.hox, 0.0);
    EXPECT_DOUBLE_EQ (p.hoy, 0.0);
    EXPECT_DOUBLE_EQ (p.hix, -0.5) << "the other handle stays";
    EXPECT_EQ (undoDepth(), undo + 1);
    EXPECT_FALSE (roll->chromePress.lanes.ccHandle.active);
}

TEST_F (RollLanePressTest, ReleaseAfterADragKeepsTheHandle)
{
    CCPoint a { 4.0, 0.5 };
    a.hox = 0.5;
    a.hix = -0.5;
    const int id = addLane ({ { 0.0, 0.5 }, a, { 8.0, 0.5 } });
    roll->expr.ccPointSelection = { id, { 1 } };
    const auto tip = ccAt (4.5, 0.5);
    pressAt ({ tip.x - 3.0f, tip.y });
    ASSERT_TRUE (roll->chromePress.lanes.ccHandle.active);
    // 23 pixels from the press, so it counts as a drag. No dragAt call came before it, so the
    // offset stays at 0.5.
    releaseFrom ({ tip.x - 3.0f, tip.y }, { tip.x + 20.0f, tip.y });
    EXPECT_DOUBLE_EQ (lanePoints (id)[1].hox, 0.5);
}

} // namespace
} // namespace tq::test
