// Pitch-point drags, handle pulls and segment bends (the middle-button path too, since
// window managers often take Alt-drags), and the controller lane and expression drags.

#include "RollDragFixture.h"

namespace tq::test
{

// Checks drags of curve points, of their handles and of the segments between them, on pitch
// curves, controller lanes and note expression. Apart from the middle-button tests, which use a
// real press, the tests write the armed state directly and set `from` themselves. Pitch points
// hold a time from 0 to 1 along the note and a value in semitones from its note number; controller
// points hold beats and values from 0 to 1. A drag therefore often has to change the note or a
// neighbouring point as well, and the tests check those too.
class PointDragTest : public RollDragTest
{
protected:
    // A curved note, focused and selected, with its pitch points at these (time, value) pairs.
    int curvedNote (PitchPointList points, int nn = 60, double start = 2.0, double len = 2.0)
    {
        auto n = makeNote (nn, start, len);
        n.PP = std::move (points);
        const int id = add (n);
        roll->focusedNoteId = id;
        roll->selectedNoteIds = { id };
        return id;
    }

    // Works from the note as it is now, so a point that has moved is found at its new place.
    juce::Point<float> pointAt (int id, int index)
    {
        const auto n = cached (id);
        return roll->pitchPointPosition (n, roll->placeNote (n), index);
    }

    // The point drag as the point press arms it.
    void armPointDrag (int id, int index)
    {
        const auto n = cached (id);
        from = pointAt (id, index);
        largest = 0.0f;
        // No press runs here, so the gesture's undo step is armed by hand before the first change.
        roll->armGestureUndo();
        auto& d = roll->pencilPress.pointSelectionDrag;
        // Cleared first, so nothing from an earlier gesture is left in the fields not set below.
        d = {};
        d.active = true;
        d.anchorIndex = index;
        d.pressX = from.x;
        d.pressY = d.valuePressY = from.y;
        // Time and value at the press are the base that the drag's offsets are counted from.
        d.anchorTime = n.PP[(size_t) index].t;
        d.anchorValue = n.PP[(size_t) index].p;
        roll->selectedPoints = { { id, index } };
        roll->setEditLane (2);
    }
};

TEST_F (PointDragTest, MiddlePointStaysBetweenItsNeighboursAndSnapsToSemitones)
{
    const int id = curvedNote ({ { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } });
    armPointDrag (id, 1);
    // The point starts at beat 3 and would go to beat 8, past its neighbour at the note's end, so
    // it has to stop just short of 1.0. The 2.2 rows round to 2 semitones.
    dragTo (by (from, 5.0, 2.2));
    const auto n = cached (id);
    ASSERT_EQ (n.PP.size(), 3u);
    EXPECT_LT (n.PP[1].t, 1.0);
    EXPECT_GT (n.PP[1].t, 0.9);
    EXPECT_NEAR (n.PP[1].p, 2.0, 1.0e-9);
    EXPECT_EQ (roll->getEditMode(), 2);

    dragTo (by (from, 0.0, 1.3), kLeft | kCtrl);  // Ctrl: free value
    EXPECT_NEAR (cached (id).PP[1].p, 1.3, 0.02);
}

TEST_F (PointDragTest, ValueClampsToTheBendRangeWithItsText)
{
    const int id = curvedNote ({ { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } });
    roll->scrollRows = 0.0f;
    armPointDrag (id, 1);
    // 55 rows are cut to 48 semitones, and the status text says why the point stopped.
    dragTo ({ from.x, from.y - 55.0f * roll->getRowHeight() });
    EXPECT_NEAR (cached (id).PP[1].p, 48.0, 1.0e-9);
    EXPECT_EQ (roll->statusText, "Max pitch bend range reached (+/-48st)");
    // Counted from the press and not from the limited 48, the value is 3 again, and the text has
    // to go away.
    dragTo ({ from.x, from.y - 3.0f * roll->getRowHeight() });
    EXPECT_NEAR (cached (id).PP[1].p, 3.0, 1.0e-9);
    EXPECT_TRUE (roll->statusText.isEmpty());
}

TEST_F (PointDragTest, FirstPointRebasesTheNoteAndTheNextEventContinues)
{
    const int id = curvedNote ({ { 0.0, 0.0 }, { 1.0, 0.0 } });
    armPointDrag (id, 0);
    // The first point has to stay at 0, so the note itself rises from 60 to 62 and the other point
    // drops to -2, which keeps it sounding at 60.
    dragTo ({ from.x, from.y - 2.0f * roll->getRowHeight() });
    auto n = cached (id);
    EXPECT_EQ (n.nn, 62);
    EXPECT_NEAR (n.PP[0].p, 0.0, 1.0e-9);
    EXPECT_NEAR (n.PP[1].p, -2.0, 1.0e-9);
    // the same place again leaves the note where it is
    dragTo ({ from.x, from.y - 2.0f * roll->getRowHeight() });
    n = cached (id);
    EXPECT_EQ (n.nn, 62);
    EXPECT_NEAR (n.PP[0].p, 0.0, 1.0e-9);
}

TEST_F (PointDragTest, LastPointPastTheEndLengthensTheNote)
{
    const int id = curvedNote ({ { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
    armPointDrag (id, 2);
    // The end moves from beat 4 to beat 5. The middle point was 0.5 * 2 = 1 beat into the note,
    // which is 1/3 of the new length of 3.
    dragTo (by (from, 1.0, 0.0));
    const auto n = cached (id);
    EXPECT_NEAR (n.len, 3.0, 1.0e-9);
    EXPECT_NEAR (n.PP[1].t, 1.0 / 3.0, 1.0e-9);  // the middle point keeps its beat
    EXPECT_NEAR (n.PP.back().t, 1.0, 1.0e-12);
}

TEST_F (PointDragTest, DeletedNoteEndsTheStepWithoutChange)
{
    const int id = curvedNote ({ { 0.0, 0.0 }, { 1.0, 0.0 } });
    armPointDrag (id, 1);
    // The armed drag still refers to this note and to a point index in it, so the event has to
    // check that the note exists before it uses either.
    seq.removeNoteById (id);
    roll->refreshNoteCache();
    dragTo (by (from, 1.0, 1.0));
    EXPECT_EQ (seq.getNumNotes(), 0);
}

TEST_F (PointDragTest, MiddleButtonPullsHandlesOutOfAPoint)
{
    const int id = curvedNote ({ { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } });
    press (pointAt (id, 1), kMiddle);
    ASSERT_TRUE (roll->pencilPress.pitchPointDrag.fromPoint);
    dragTo ({ from.x - 6.0f, from.y }, kMiddle);  // below 8 px: held
    EXPECT_FALSE (cached (id).PP[1].hasHandles());

    // The side the mouse is on decides which handle follows it, and the other takes the opposite
    // offset so that the curve stays smooth through the point.
    dragTo ({ from.x - 30.0f, from.y }, kMiddle);  // left: the in-handle follows, the out-handle mirrors
    auto pt = cached (id).PP[1];
    EXPECT_LT (pt.hix, 0.0);
    EXPECT_NEAR (pt.hox, -pt.hix, 1.0e-9);
    EXPECT_NEAR (pt.hiy, 0.0, 1.0e-9);

    // Same gesture, now on the other side: the out-handle leads. The mouse is also 10 px higher,
    // but Shift keeps the handle's vertical part at 0.
    dragTo ({ from.x + 30.0f, from.y - 10.0f }, kMiddle | kShift);  // right: the out-handle, kept horizontal
    pt = cached (id).PP[1];
    EXPECT_GT (pt.hox, 0.0);
    EXPECT_NEAR (pt.hoy, 0.0, 1.0e-12);
    EXPECT_NEAR (pt.hix, -pt.hox, 1.0e-9);
    EXPECT_EQ (roll->getEditMode(), 5);
}

TEST_F (PointDragTest, MiddleButtonBendsASegmentAimingInsideIt)
{
    const int id = curvedNote ({ { 0.0, 0.0 }, { 1.0, 0.0 } });
    const auto a = pointAt (id, 0), b = pointAt (id, 1);
    const juce::Point<float> mid ((a.x + b.x) / 2.0f, a.y);
    press (mid, kMiddle);
    ASSERT_TRUE (roll->pencilPress.segmentDrag.active);
    // Read after the press, which has already taken the undo step.
    const int undo = undoDepth();
    dragTo ({ mid.x, mid.y - 3.0f }, kMiddle);  // within 4 px
    EXPECT_FALSE (cached (id).PP[0].hasHandles());

    // The aim is held at 95% of the segment. Both handles point to that place: 0.95 from the first
    // point and 0.95 - 1 = -0.05 from the second.
    dragTo ({ b.x + 400.0f, mid.y - 2.0f * roll->getRowHeight() }, kMiddle);  // beyond the end
    const auto n = cached (id);
    EXPECT_NEAR (n.PP[0].hox, 0.95, 1.0e-9);
    EXPECT_NEAR (n.PP[1].hix, -0.05, 1.0e-9);
    EXPECT_NEAR (n.PP[0].hoy, 2.0, 1.0e-6);
    // The handles are marked broken because each was set for this segment alone, with no mirrored
    // partner.
    EXPECT_TRUE (n.PP[0].broken && n.PP[1].broken);
    EXPECT_EQ (undoDepth(), undo);  // the press took the gesture's one step
}

// ---- controller lanes --------------------------------------------------------------------------

class LaneDragTest : public RollDragTest
{
protected:
    void SetUp() override
    {
        RollDragTest::SetUp();
        lane = seq.addCCLane (1, "Mod");
        seq.setCCLanePoints (lane, { { 1.0, 0.5 }, { 2.0, 0.5 }, { 3.0, 0.5 }, { 4.0, 0.5 } });
        roll->expressionCcLaneId = lane;
        // The lane was added to the sequence directly, so the roll's caches are rebuilt before a
        // drag reads them.
        roll->refreshNoteCache();
        roll->refreshCCLaneCache();
        roll->armGestureUndo();
    }
    // Reads the sequence and not the roll's cache, so the tests see what was really stored.
    CCPointList points() const { return seq.getCCLanes().front().points; }
    int lane = -1;
};

TEST_F (LaneDragTest, OnePointStopsAtBeatZeroAndBeforeItsNeighbour)
{
    // Without snapping the limits show exactly and are not rounded to the grid.
    roll->expr.snapOn = false;
    roll->expr.ccDragPoint = { true, lane, 0 };
    from = { roll->beatToX (1.0), 300.0f };
    dragTo ({ roll->beatToX (-3.0), 300.0f });
    EXPECT_NEAR (points()[0].t, 0.0, 1.0e-9);

    // The first drag changed the lane, so the cache is renewed before the next gesture is armed.
    roll->refreshCCLaneCache();
    roll->expr.ccDragPoint = { true, lane, 1 };
    // The neighbour is at beat 3, so the point stops 0.001 before it, at 2.999, and the order of
    // the points is kept.
    dragTo ({ roll->beatToX (5.0), 300.0f });
    EXPECT_NEAR (points()[1].t, 3.0 - 0.001, 1.0e-9);
    for (const auto& pt : points())
        EXPECT_TRUE (pt.v >= 0.0 && pt.v <= 1.0);
}

TEST_F (LaneDragTest, GroupStopsWhereAnUnselectedNeighbourWouldBePassed)
{
    roll->expr.snapOn = false;
    roll->expr.ccPointSelection = { lane, { 0, 1 } };
    auto& g = roll->chromePress.lanes.ccGroup;
    // The group is held at point 1, with that point's beat 2.0 and value 0.5 as the base.
    g = { true, lane, 1, 2.0, 0.5, {} };
    // The snapshot holds every point of the lane, the unselected ones too.
    for (const auto& pt : points())
        g.snapshot.emplace_back (pt.t, pt.v);
    const auto L = roll->getExpressionLaneArea();
    from = { roll->beatToX (2.0), PianoRollEditor::expressionValueToY (0.5, L) };
    // A shift of 3 beats would carry point 1 past the unselected point at beat 3. Only 0.999 is
    // allowed, and point 0 takes the same shift, 1.0 to 1.999, so the group keeps its spacing.
    dragTo ({ roll->beatToX (5.0), from.y });
    EXPECT_NEAR (points()[1].t, 3.0 - 0.001, 1.0e-9);
    EXPECT_NEAR (points()[0].t, 2.0 - 0.001, 1.0e-9);
    EXPECT_NEAR (points()[2].t, 3.0, 1.0e-12);
}

TEST_F (LaneDragTest, SegmentBendAimsAtNinetyFivePercentPastItsEnd)
{
    roll->expr.ccDragSegment = { true, lane, 0 };
    from = { roll->beatToX (1.5), 300.0f };
    // The segment runs from beat 1 to beat 2 and the mouse is far past it, so the aim stops at 95%
    // as it does for pitch segments.
    dragTo ({ roll->beatToX (9.0), 300.0f });
    const auto pts = points();
    EXPECT_NEAR (pts[0].hox, 0.95, 1.0e-9);
    EXPECT_NEAR (pts[1].hix, -0.05, 1.0e-9);
}

// ---- expression curves ---------------------------------------------------------------------------

class ExpressionDragTest : public RollDragTest
{
protected:
    void SetUp() override
    {
        RollDragTest::SetUp();
        // The velocity test needs a lane area with a real height, so the panel is opened first.
        roll->setExpressionPanelOpen (true);
        roll->armGestureUndo();
    }
    juce::Rectangle<float> lane() const { return roll->getExpressionLaneArea(); }
};

TEST_F (ExpressionDragTest, OnNoteSlidePointFollowsTheMouseFromTheBaseline)
{
    auto n = makeNote (60, 2.0, 2.0);
    n.SlideP = { { 0.0, 0.5 }, { 0.5, 0.5 }, { 1.0, 0.5 } };
    const int id = add (n);
    // The slots of this array start at 0, one below the lane's number.
    roll->pencilPress.expressionPointDrag[(size_t) kNoteLaneSlide - 1] = { true, id, 1 };
    const float baseline = roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f;
    from = { roll->beatToX (3.0), baseline };
    struct Case
    {
        float rowsAbove;
        double value;
    };
    // 2.5 rows above the middle of the note's row give 0.5; 6 rows up and 2 rows down lie outside
    // the scale and are held at 1 and 0.
    for (const auto c : { Case { 6.0f, 1.0 }, Case { 2.5f, 0.5 }, Case { -2.0f, 0.0 } })
    {
        dragTo ({ from.x, baseline - c.rowsAbove * roll->getRowHeight() });
        EXPECT_NEAR (cached (id).SlideP[1].v, c.value, 1.0e-6) << c.rowsAbove;
    }
}

TEST_F (ExpressionDragTest, EraseStrokeNeverRemovesTheFirstPointAndTakesOneStep)
{
    auto n = makeNote (60, 2.0, 2.0);
    n.PressP = { { 0.0, 0.5 }, { 0.5, 0.5 }, { 1.0, 0.5 } };
    const int id = add (n);
    roll->pencilPress.noteCurveLane = kNoteLanePressure;
    auto& r = roll->rightPressState;
    r.expressionEraseActive = true;
    r.expressionEraseLane = kNoteLanePressure;
    const int undo = undoDepth();
    // Finds where a point can be hit by trying each pixel down the column at its time, so the test
    // needs no copy of the curve's drawing rules. If nothing is hit it returns -1, which the
    // assertions below catch.
    const auto pointOn = [&] (int index) {
        const auto hitAt = [&] (juce::Point<float> at) { return roll->hitTestPressureCurvePoint (at.x, at.y); };
        const auto c = cached (id);
        const float x = roll->beatToX (c.start + c.len * c.PressP[(size_t) index].t);
        for (float y = 0.0f; y < static_cast<float> (roll->getHeight()); y += 1.0f)
            if (hitAt ({ x, y }).pointIndex == index)
                return juce::Point<float> (x, y);
        return juce::Point<float> (-1.0f, -1.0f);
    };
    const auto first = pointOn (0), middle = pointOn (1);
    ASSERT_GE (first.x, 0.0f);
    ASSERT_GE (middle.x, 0.0f);
    from = first;
    // The stroke runs over the first point and has to leave it, so all three points remain.
    dragTo (first, kRight);
    EXPECT_EQ (cached (id).PressP.size(), 3u);
    dragTo (middle, kRight);
    EXPECT_EQ (cached (id).PressP.size(), 2u);
    // Looked up again because the removal moved the last point from index 2 to index 1.
    const auto last = pointOn (1);
    ASSERT_GE (last.x, 0.0f);
    dragTo (last, kRight);
    EXPECT_EQ (cached (id).PressP.size(), 1u);
    EXPECT_EQ (undoDepth(), undo + 1);
}

TEST_F (ExpressionDragTest, VelocityPaintFollowsTheMouseAcrossNotesOrKeepsItsNote)
{
    const int a = addNote (60, 2.0, 1.0);
    const int b = addNote (62, 4.0, 1.0);
    const auto L = lane();
    ASSERT_GT (L.getHeight(), 0.0f);
    const float top = L.getY() + 1.0f;
    auto& e = roll->expr;
    e.velocityEditActive = true;
    e.velocityEditNoteId = -1;  // pressed between notes: paints across
    from = { roll->beatToX (2.0), top };
    dragTo ({ roll->beatToX (2.0), top });
    // With no fixed note, the mouse's beat picks the note: a keeps the value painted at beat 2
    // while b takes the one near the lane's bottom.
    dragTo ({ roll->beatToX (4.0), L.getBottom() - 1.0f });
    EXPECT_EQ (cached (a).vel, PianoRollEditor::yToVelocity (top, L));
    EXPECT_EQ (cached (b).vel, PianoRollEditor::yToVelocity (L.getBottom() - 1.0f, L));

    e.velocityEditNoteId = a;  // pressed on a: keeps editing a
    // The mouse is over b at beat 4, but the fixed id sends the new value to a, and b keeps what
    // it had.
    dragTo ({ roll->beatToX (4.0), L.getCentreY() });
    EXPECT_EQ (cached (a).vel, PianoRollEditor::yToVelocity (L.getCentreY(), L));
    EXPECT_EQ (cached (b).vel, PianoRollEditor::yToVelocity (L.getBottom() - 1.0f, L));
}

} // namespace tq::test
