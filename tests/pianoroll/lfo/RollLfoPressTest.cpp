// Presses on the active LFO segment's overlay, the drags they arm and their releases: depth
// points and handles, the speed strip, locks, the phase and shape buttons, the speed handle's
// rate drag, the depth line's scale drag and the press that only closes the overlay.

#include "RollLfoEditFixture.h"

#include "model/CurveEval.h"

namespace tq::test
{
namespace
{

using RollLfoPressTest = RollLfoEditTest;

TEST_F (RollLfoPressTest, RightPressDeletesADepthPointOnlyAboveTwo)
{
    const int two = addLfoNote();
    activate (two);
    const int undo = undoDepth();
    press (depthPointAt (two, 0), kRight);
    releaseAt (from, kRight);
    EXPECT_EQ (segment (two).DP.size(), 2u);
    EXPECT_EQ (undoDepth(), undo);

    seq.clear();
    const int three = addLfoNote (2.0, { envelopePoint (0, 1), envelopePoint (0.5, 0.5), envelopePoint (1, 1) });
    activate (three);
    const int before = undoDepth();
    press (depthPointAt (three, 1), kRight);
    EXPECT_EQ (segment (three).DP.size(), 2u);
    EXPECT_DOUBLE_EQ (segment (three).DP[1].t, 1.0);
    EXPECT_EQ (undoDepth(), before + 1);
}

TEST_F (RollLfoPressTest, MiddlePressGivesHandlesClippedAtTheEnds)
{
    const int id = addLfoNote (2.0, { envelopePoint (0, 1), envelopePoint (0.05, 0.5), envelopePoint (1, 1) });
    activate (id);
    press (depthPointAt (id, 0), kMiddle);
    auto dp = segment (id).DP;
    EXPECT_DOUBLE_EQ (dp[0].hox, 0.08);
    EXPECT_DOUBLE_EQ (dp[0].hix, 0.0) << "the first point gets no in-handle";
    EXPECT_EQ (roll->lfoEdit.envelopePointIndex, 0);
    EXPECT_EQ (roll->lfoEdit.envelopeHandleSide, 1);
    EXPECT_EQ (roll->editMode, 5);
    releaseAt (from, kMiddle);
    EXPECT_EQ (roll->lfoEdit.envelopePointIndex, -1);
    EXPECT_EQ (roll->editMode, 0);

    activate (id);
    press (depthPointAt (id, 1), kMiddle);
    dp = segment (id).DP;
    EXPECT_NEAR (dp[1].hix, -0.05, 1e-12) << "clipped by the segment's start";
    EXPECT_DOUBLE_EQ (dp[1].hox, 0.08);
    releaseAt (from, kMiddle);

    // a middle press on a point with handles clears them (no drag); the out-handle of point 0
    // lies 12.8 px away, beyond the handles' 9 px
    activate (id);
    press (depthPointAt (id, 0), kMiddle);
    EXPECT_FALSE (segment (id).DP[0].hasHandles());
    EXPECT_EQ (roll->lfoEdit.envelopePointIndex, -1);
}

TEST_F (RollLfoPressTest, DepthPointDragMovesItsShareAndDeepensPastTheTop)
{
    const int id = addLfoNote (2.0, { envelopePoint (0, 1), envelopePoint (0.5, 0.5), envelopePoint (1, 1) });
    activate (id);
    const int undo = undoDepth();
    const auto at = depthPointAt (id, 1);
    press (at);
    EXPECT_EQ (roll->lfoEdit.envelopePointIndex, 1);
    EXPECT_EQ (roll->lfoEdit.envelopeHandleSide, 0);
    EXPECT_EQ (roll->editMode, 2);
    EXPECT_EQ (undoDepth(), undo) << "the press only arms the undo";

    // Ctrl: no snapping and no magnet; a quarter semitone down from 0.5
    const float rowH = roll->getRowHeight();
    const auto n = cached (id);
    const float centre = roll->rowCentreY (static_cast<float> (n.getExactPitch()));
    dragTo ({ at.x, centre - 0.25f * rowH }, kLeft | kCtrl);
    EXPECT_NEAR (segment (id).DP[1].v, 0.25, 1e-3);
    EXPECT_NEAR (segment (id).DP[1].t, 0.5, 1e-3);
    EXPECT_EQ (undoDepth(), undo + 1);

    // 1.5 semitones with depth 1: the depth grows to the share
    dragTo ({ at.x, centre - 1.5f * rowH }, kLeft | kCtrl);
    EXPECT_DOUBLE_EQ (segment (id).DP[1].v, 1.0);
    EXPECT_NEAR (segment (id).dp, 1.5, 1e-3);
    releaseAt ({ at.x, centre - 1.5f * rowH });
    EXPECT_EQ (roll->lfoEdit.envelopePointIndex, -1);
    EXPECT_EQ (undoDepth(), undo + 1);
}

TEST_F (RollLfoPressTest, UnmovedDepthPointPressLeavesNoUndoStep)
{
    const int id = addLfoNote();
    activate (id);
    const int undo = undoDepth();
    press (depthPointAt (id, 0));
    releaseAt (from);
    EXPECT_EQ (undoDepth(), undo);
    EXPECT_EQ (roll->editMode, 0);
}

TEST_F (RollLfoPressTest, HandleDragMirrorsAndStaysInsideTheSegment)
{
    CCPointList dp { envelopePoint (0, 1), envelopePoint (0.5, 0.5), envelopePoint (1, 1) };
    dp[1].hix = -0.1, dp[1].hox = 0.1;
    const int id = addLfoNote (2.0, dp);
    activate (id);
    const auto point = depthPointAt (id, 1);
    const float w = static_cast<float> (0.5 * 4.0 * 80.0);  // segment width in pixels
    press ({ point.x + 0.1f * w, point.y });
    ASSERT_EQ (roll->lfoEdit.envelopeHandleSide, 1);
    // far right: the out-handle is limited to the segment's end, the in-handle mirrors it
    dragTo ({ point.x + 2.0f * w, point.y - 20.0f });
    const auto p = segment (id).DP[1];
    EXPECT_NEAR (p.hox, 0.5, 1e-9);
    EXPECT_NEAR (p.hix, -0.5, 1e-9);
    EXPECT_NEAR (p.hoy, -p.hiy, 1e-9);
    EXPECT_GT (p.hoy, 0.0);
    releaseAt (from);
}

TEST_F (RollLfoPressTest, SpeedLockPressTogglesTheAnchor)
{
    const int id = addLfoNote();
    activate (id, true);
    const auto lock = roll->hover.regions.lfoSpeedLocks[1];
    ASSERT_FALSE (lock.isEmpty());
    const int undo = undoDepth();
    press (lock.getCentre());
    EXPECT_EQ (segment (id).sa, 2) << "START and END";
    EXPECT_EQ (undoDepth(), undo + 1);
}

TEST_F (RollLfoPressTest, PhaseButtonFlipsTheShape)
{
    const int id = addLfoNote();
    activate (id);
    const auto before = segment (id).SP;
    const int undo = undoDepth();
    press (roll->hover.regions.lfoPhaseButton.getCentre());
    const auto after = segment (id).SP;
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (after[i].v, -before[i].v);
        EXPECT_DOUBLE_EQ (after[i].hoy, -before[i].hoy);
    }
    EXPECT_EQ (undoDepth(), undo + 1);

    // an empty shape starts from the sine
    seq.setNoteLfoSPPoints (id, 0, {});
    activate (id);
    press (roll->hover.regions.lfoPhaseButton.getCentre());
    const auto sine = makeDefaultSineShape();
    ASSERT_EQ (segment (id).SP.size(), sine.size());
    EXPECT_DOUBLE_EQ (segment (id).SP[1].v, -1.0);
}

TEST_F (RollLfoPressTest, ShapeButtonOpensTheGeneratorOnTheAnchors)
{
    const int id = addLfoNote();
    std::vector<std::array<int, 3>> opened;
    roll->commandHooks.openLfoGenerator = [&] (int note, int a, int b) { opened.push_back ({ note, a, b }); };
    activate (id);
    press (roll->hover.regions.lfoShapeButton.getCentre());
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0], (std::array<int, 3> { id, 1, 2 }));
    EXPECT_EQ (roll->lfoGen.regionIndex, 0);
}

TEST_F (RollLfoPressTest, StripAddsPointsAndGuardsItsLastTwo)
{
    const int id = addLfoNote();
    activate (id, true);
    const auto strip = roll->hits.lfoShapeStripBounds;
    const int undo = undoDepth();
    // right press on one of two points: nothing
    press ({ strip.getX(), strip.getY() }, kRight);
    EXPECT_EQ (segment (id).EP.size(), 2u);
    EXPECT_EQ (undoDepth(), undo);
    releaseAt (from, kRight);

    // a press at the very left edge, half way up, adds t = 0.001 with Alt (no snapping)
    activate (id, true);
    press ({ strip.getX() - 3.0f, strip.getCentreY() + 15.0f }, kLeft | kAlt);
    auto ep = segment (id).EP;
    ASSERT_EQ (ep.size(), 3u);
    EXPECT_DOUBLE_EQ (ep[1].t, 0.001);
    EXPECT_NEAR (ep[1].v, (22.0 - 15.0) / 44.0, 1e-3);
    EXPECT_EQ (roll->lfoEdit.shapePointIndex, 1);
    EXPECT_EQ (undoDepth(), undo + 1);
    // dragging it moves it inside its neighbours, values clamped
    dragTo ({ strip.getRight() + 50.0f, strip.getY() - 30.0f }, kLeft | kAlt);
    ep = segment (id).EP;
    EXPECT_NEAR (ep[1].t, 0.99, 1e-9);
    EXPECT_DOUBLE_EQ (ep[1].v, 1.0);
    releaseAt ({ strip.getRight() + 50.0f, strip.getY() - 30.0f });
    EXPECT_EQ (roll->lfoEdit.shapePointIndex, -1);
    EXPECT_EQ (undoDepth(), undo + 1);
}

TEST_F (RollLfoPressTest, SpeedHandleRateDragMovesOneCycleEvery24Pixels)
{
    const int id = addLfoNote();
    activate (id);
    float hx = 0.0f, top = 0.0f, bottom = 0.0f;
    ASSERT_TRUE (roll->getLfoDepthHandlePos (cached (id), 0, hx, top, bottom));
    const int undo = undoDepth();
    press ({ hx + 3.0f, top + 2.0f });
    EXPECT_EQ (roll->hits.hoveredLfoSegment, (RollHit { id, 0 }));
    EXPECT_EQ (roll->lfoEdit.segmentDrag.scaleState, 2);
    EXPECT_EQ (roll->lfoEdit.shapeStripSegment, (RollHit { id, 0 }));
    EXPECT_EQ (roll->editMode, 2);
    dragTo ({ hx + 3.0f + 58.0f, top + 2.0f });  // 2.4 steps: rounded to 2
    EXPECT_DOUBLE_EQ (segment (id).cy, 6.0);
    dragTo ({ hx + 3.0f + 58.0f, top + 2.0f }, kLeft | kAlt);  // free with Alt
    EXPECT_NEAR (segment (id).cy, 4.0 + 58.0 / 24.0, 1e-9);
    dragTo ({ hx + 3.0f - 5000.0f, top + 2.0f });
    EXPECT_DOUBLE_EQ (segment (id).cy, 0.25);
    releaseAt ({ hx, top });
    EXPECT_EQ (roll->hits.activeLfoSegment, (RollHit { id, 0 }));
    EXPECT_EQ (roll->hits.hoveredLfoSegment, kNoHit);
    EXPECT_EQ (roll->editMode, 0);
    EXPECT_EQ (undoDepth(), undo + 1);
    EXPECT_TRUE (lfoPreviewDefaults().valid);
    EXPECT_NEAR (lfoPreviewDefaults().speed, 0.25 / 2.0, 1e-9) << "cycles per beat of the released segment";
}

TEST_F (RollLfoPressTest, DepthLineDragScalesTheRenderedCurve)
{
    const int id = addLfoNote();
    activate (id);
    float left = 0.0f, right = 0.0f, top = 0.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (cached (id), 0, left, right, top));
    const auto before = segment (id);
    const int undo = undoDepth();
    const juce::Point<float> at { (left + right) / 2.0f + 30.0f, top + 2.0f };
    press (at);
    ASSERT_EQ (roll->hits.hoveredLfoSegment, (RollHit { id, 0 }));
    EXPECT_EQ (roll->lfoEdit.segmentDrag.scaleState, 0);
    dragTo ({ at.x, at.y - 3.0f });  // within 5 px: nothing yet
    EXPECT_EQ (undoDepth(), undo);
    EXPECT_EQ (segment (id).dp, before.dp);
    // one row up doubles a peak of one semitone: depth 2 (the magnet holds the whole number)
    dragTo ({ at.x, at.y - roll->getRowHeight() });
    const auto after = segment (id);
    EXPECT_EQ (roll->lfoEdit.segmentDrag.scaleState, 1);
    EXPECT_NEAR (after.dp, 2.0, 1e-9);
    ASSERT_EQ (after.GP.size(), before.GP.size());
    for (size_t i = 0; i < after.GP.size(); ++i)
        EXPECT_NEAR (after.GP[i].v, before.GP[i].v * 2.0, 1e-9);
    releaseAt ({ at.x, at.y - roll->getRowHeight() });
    EXPECT_EQ (undoDepth(), undo + 1);
    EXPECT_EQ (roll->hits.activeLfoSegment, (RollHit { id, 0 }));
}

TEST_F (RollLfoPressTest, UnmovedSegmentPressFillsEmptyEnvelopesWithoutUndo)
{
    const int id = addLfoNote (2.0, {});
    seq.setNoteLfoEPPoints (id, 0, {});
    activate (id);
    float left = 0.0f, right = 0.0f, top = 0.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (cached (id), 0, left, right, top));
    const int undo = undoDepth();
    press ({ (left + right) / 2.0f + 30.0f, top });
    releaseAt (from);
    EXPECT_EQ (undoDepth(), undo);
    EXPECT_EQ (segment (id).DP.size(), 2u);
    EXPECT_EQ (segment (id).EP.size(), 2u);
    EXPECT_EQ (roll->editMode, 0);
}

TEST_F (RollLfoPressTest, AltPressOnTheBodyAddsADepthPoint)
{
    const int id = addLfoNote (2.0, {});
    // three semitones deep: the grips' ends lie well above the anchor points
    seq.setNoteLfoDepth (id, 0, 3.0);
    roll->refreshNoteCache();
    roll->reanchorLfoSegments (id);
    activate (id);
    const auto n = cached (id);
    // on the pitch curve, away from the speed handle and the depth line: beat 3.6 snaps to 3.5
    const float x = roll->beatToX (n.start + n.len * 0.4);
    const float y = roll->placeNote (n).centreY;
    const int undo = undoDepth();
    press ({ x, y }, kLeft | kAlt);
    const auto dp = segment (id).DP;
    ASSERT_EQ (dp.size(), 3u) << "the flat envelope first, then the new point";
    EXPECT_NEAR (dp[1].t, 0.25, 1e-9);
    EXPECT_DOUBLE_EQ (dp[1].v, 1.0);
    EXPECT_EQ (roll->lfoEdit.envelopePointIndex, 1);
    EXPECT_EQ (roll->editMode, 5);
    EXPECT_EQ (undoDepth(), undo + 1);
}

TEST_F (RollLfoPressTest, PressAwayOnlyClosesTheOverlay)
{
    const int id = addLfoNote();
    activate (id, true);
    const auto before = cached (id);
    press (emptyCanvas());
    EXPECT_EQ (roll->hits.activeLfoSegment, kNoHit);
    EXPECT_EQ (roll->lfoEdit.shapeStripSegment, kNoHit);
    EXPECT_FALSE (roll->boxes.marquee.active) << "the press did nothing else";
    EXPECT_EQ (cached (id).LFO[0].cy, before.LFO[0].cy);
}

TEST_F (RollLfoPressTest, PitchPointOutsideTheStripGoesToPointEditing)
{
    const int id = addLfoNote();
    activate (id);
    const auto n = cached (id);
    const auto place = roll->placeNote (n);
    const juce::Point<float> point { place.x, place.centreY };  // pitch point 0
    ASSERT_EQ (roll->findPitchPointAt (point.x, point.y), (RollHit { id, 0 }));
    EXPECT_FALSE (roll->pressLfoSegmentOverlay (RollPressTest::pointer (point)));
    EXPECT_EQ (roll->hits.activeLfoSegment, (RollHit { id, 0 })) << "the overlay stays";
}

TEST_F (RollLfoPressTest, MissingNoteOrSegmentChangesNothing)
{
    const int id = addLfoNote();
    activate (id);
    roll->hits.activeLfoSegment = { id, 5 };
    const int undo = undoDepth();
    EXPECT_NO_FATAL_FAILURE (press (emptyCanvas()));
    EXPECT_EQ (roll->hits.activeLfoSegment, kNoHit);
    EXPECT_EQ (undoDepth(), undo);

    // the note deleted during a depth-point drag: the drag stops, the release clears it
    activate (id);
    press (depthPointAt (id, 0));
    seq.removeNoteById (id);
    roll->refreshNoteCache();
    dragTo ({ from.x, from.y - 30.0f });
    releaseAt ({ from.x, from.y - 30.0f });
    EXPECT_EQ (roll->lfoEdit.envelopePointIndex, -1);
    EXPECT_EQ (roll->editMode, 0);
    EXPECT_EQ (undoDepth(), undo);
}

} // namespace
} // namespace tq::test

namespace tq::test
{
namespace
{

TEST_F (RollLfoEditTest, BoundGripDragsTheAnchorPointInTime)
{
    // a flat envelope: no envelope points on the grips' ends
    const int id = addLfoNote (2.0, {});
    // three semitones deep: the grips' ends lie well above the anchor points
    seq.setNoteLfoDepth (id, 0, 3.0);
    roll->refreshNoteCache();
    roll->reanchorLfoSegments (id);
    activate (id);
    roll->selectedPoints = { { id, 3 } };
    const auto grip = roll->hover.regions.lfoBounds[1];
    ASSERT_FALSE (grip.isEmpty());
    const int undo = undoDepth();
    // below the depth line's own 7 px, inside the grip's 3 px margin
    const juce::Point<float> at { grip.getCentreX(), grip.getBottom() + 2.0f };
    press (at);
    EXPECT_TRUE (roll->pencilPress.pointSelectionDrag.active);
    EXPECT_EQ (roll->pencilPress.pointSelectionDrag.anchorIndex, 2);
    EXPECT_EQ (roll->selectedPoints, (std::set<std::pair<int, int>> { { id, 2 } }));
    EXPECT_EQ (roll->focusedNoteId, id);
    EXPECT_EQ (roll->editMode, 2);
    EXPECT_EQ (undoDepth(), undo);
    // half a beat to the right (on the quarter grid): point 2 moves from 0.75 to 0.875
    dragTo ({ at.x + 40.0f, at.y });
    EXPECT_NEAR (cached (id).PP[2].t, 0.875, 1e-6);
    releaseAt ({ at.x + 40.0f, at.y });
    EXPECT_EQ (undoDepth(), undo + 1);
    EXPECT_NEAR (segment (id).t1, 0.875, 1e-6) << "the segment follows its anchor";
}

} // namespace
} // namespace tq::test
