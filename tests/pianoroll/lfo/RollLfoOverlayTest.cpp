// The LFO phase: what an active, dragged or merely focused segment shows, the rectangles the
// presses test, the cycle ticks of the speed strip and the speed locks at the edges.

#include "RollLfoEditFixture.h"

namespace tq::test
{
namespace
{

using RollLfoOverlayTest = RollLfoEditTest;

bool opaqueSomewhere (const juce::Image& img, juce::Rectangle<float> area)
{
    const auto r = area.toNearestInt().getIntersection (img.getBounds());
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (img.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}

TEST_F (RollLfoOverlayTest, ActiveSegmentShowsBandButtonsGripsAndHandle)
{
    const int id = addLfoNote();
    const auto image = activate (id);
    const auto& r = roll->hover.regions;
    float left = 0.0f, right = 0.0f, top = 0.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (cached (id), 0, left, right, top));

    // the band's top is recorded for the segment
    EXPECT_TRUE (roll->noteDraw.lfoBandTop.count (RollNoteDrawState::lfoBandKey (id, 0)) > 0);
    // the shape button is 56 x 20 above the segment, the phase button 20 x 20 beside it
    EXPECT_FLOAT_EQ (r.lfoShapeButton.getWidth(), 56.0f);
    EXPECT_FLOAT_EQ (r.lfoShapeButton.getHeight(), 20.0f);
    EXPECT_LT (r.lfoShapeButton.getBottom(), top);
    EXPECT_FLOAT_EQ (r.lfoPhaseButton.getX(), r.lfoShapeButton.getRight() + 4.0f);
    EXPECT_FLOAT_EQ (r.lfoPhaseButton.getWidth(), 20.0f);
    EXPECT_TRUE (opaqueSomewhere (image, r.lfoShapeButton.reduced (4.0f)));
    // grips at both ends of the depth line, 8 px wide
    EXPECT_NEAR (r.lfoBounds[0].getCentreX(), left + 0.8f, 0.01f);
    EXPECT_NEAR (r.lfoBounds[1].getCentreX(), right - 0.8f, 0.01f);
    EXPECT_FLOAT_EQ (r.lfoBounds[0].getWidth(), 8.0f);
    EXPECT_GE (r.lfoBounds[0].getHeight(), 8.0f);
    EXPECT_TRUE (opaqueSomewhere (image, { left, top - 1.0f, right - left, 2.0f })) << "the depth line";
    // the speed handle's stem
    float hx = 0.0f, hTop = 0.0f, hBottom = 0.0f;
    ASSERT_TRUE (roll->getLfoDepthHandlePos (cached (id), 0, hx, hTop, hBottom));
    EXPECT_TRUE (opaqueSomewhere (image, { hx - 1.0f, hTop + 4.0f, 2.0f, 10.0f }));
    // no strip unless it was opened; the speed-handle box and segment bar stay empty
    EXPECT_TRUE (roll->hits.lfoShapeStripBounds.isEmpty());
    EXPECT_TRUE (r.lfoSpeedLocks[0].isEmpty() && r.lfoSpeedLocks[1].isEmpty());
    EXPECT_TRUE (roll->hits.activeLfoHandleBounds.isEmpty());
}

// How much bright ink an area holds: the wave drawn over the button's dark fill.
double brightInk (const juce::Image& img, juce::Rectangle<float> area)
{
    double sum = 0.0;
    const auto r = area.toNearestInt().getIntersection (img.getBounds());
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            const auto c = img.getPixelAt (x, y);
            sum += c.getFloatAlpha() * c.getPerceivedBrightness();
        }
    return sum;
}

TEST_F (RollLfoOverlayTest, ShapeButtonIsDimmedWhileNoGeneratorCanOpen)
{
    const int id = addLfoNote();
    roll->commandHooks.openLfoGenerator = nullptr;
    const auto dimmed = activate (id);
    const auto button = roll->hover.regions.lfoShapeButton.reduced (3.0f);
    ASSERT_FALSE (button.isEmpty());
    roll->commandHooks.openLfoGenerator = [] (int, int, int) {};
    const auto live = activate (id);
    EXPECT_GT (brightInk (live, button), brightInk (dimmed, button) * 1.2);
}

TEST_F (RollLfoOverlayTest, OpenStripHoldsTheEnvelopeAndLocks)
{
    const int id = addLfoNote();
    const auto image = activate (id, true);
    const auto strip = roll->hits.lfoShapeStripBounds;
    float left = 0.0f, right = 0.0f, top = 0.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (cached (id), 0, left, right, top));
    EXPECT_FLOAT_EQ (strip.getX(), left);
    EXPECT_FLOAT_EQ (strip.getWidth(), right - left);
    EXPECT_FLOAT_EQ (strip.getHeight(), 44.0f);
    EXPECT_LT (strip.getBottom(), top);
    EXPECT_TRUE (opaqueSomewhere (image, strip.reduced (10.0f)));
    // START locked (anchor 0), END unlocked; both 16 x 16 beside the strip
    const auto& locks = roll->hover.regions.lfoSpeedLocks;
    EXPECT_FLOAT_EQ (locks[0].getCentreX(), strip.getX() - 14.0f);
    EXPECT_FLOAT_EQ (locks[1].getCentreX(), strip.getRight() + 14.0f);
    EXPECT_FLOAT_EQ (locks[0].getCentreY(), strip.getY() + 22.0f);
    EXPECT_FLOAT_EQ (locks[0].getWidth(), 16.0f);
    // the buttons sit above the strip
    EXPECT_LE (roll->hover.regions.lfoShapeButton.getBottom(), strip.getY());

    // hovering another segment (none) closes the strip at the next paint
    roll->hits.activeLfoSegment = kNoHit;
    paintLfo();
    EXPECT_EQ (roll->lfoEdit.shapeStripSegment, kNoHit);
    EXPECT_TRUE (roll->hits.lfoShapeStripBounds.isEmpty());
}

TEST_F (RollLfoOverlayTest, LockPushedAgainstTheKeyColumnIsHidden)
{
    // The segment starts 8 px right of the key column: the START lock would sit inside it.
    const int id = addLfoNote();
    const auto n = cached (id);
    roll->viewStartBeat = static_cast<float> (n.start + n.len * 0.25 - 8.0 / 80.0);
    activate (id, true);
    const auto& locks = roll->hover.regions.lfoSpeedLocks;
    ASSERT_FALSE (roll->hits.lfoShapeStripBounds.isEmpty());
    EXPECT_TRUE (locks[0].isEmpty());
    EXPECT_FALSE (locks[1].isEmpty());
    // and a press there cannot toggle it
    const int undo = undoDepth();
    press ({ roll->hits.lfoShapeStripBounds.getX() - 14.0f, roll->hits.lfoShapeStripBounds.getY() + 22.0f });
    EXPECT_EQ (segment (id).sa, 0);
    EXPECT_EQ (undoDepth(), undo);
}

TEST_F (RollLfoOverlayTest, NothingBelowEightPixelsPerBeatOrOnGhosts)
{
    const int id = addLfoNote();
    activate (id, true);
    ASSERT_FALSE (roll->hover.regions.lfoShapeButton.isEmpty());

    setPixelsPerBeat (7.9f);
    const auto image = activate (id, true);
    const auto& r = roll->hover.regions;
    EXPECT_TRUE (r.lfoShapeButton.isEmpty() && r.lfoPhaseButton.isEmpty());
    EXPECT_TRUE (r.lfoBounds[0].isEmpty() && r.lfoBounds[1].isEmpty());
    EXPECT_TRUE (r.lfoSpeedLocks[0].isEmpty() && roll->hits.lfoShapeStripBounds.isEmpty());
    EXPECT_TRUE (roll->lfoGenesisSpans.empty());
    EXPECT_FALSE (opaqueSomewhere (image, image.getBounds().toFloat()));

    setPixelsPerBeat (80.0f);
    seq.setNoteGhostById (id, true);
    const auto ghost = activate (id, true);
    EXPECT_TRUE (roll->hover.regions.lfoShapeButton.isEmpty());
    EXPECT_FALSE (opaqueSomewhere (ghost, ghost.getBounds().toFloat()));
}

TEST_F (RollLfoOverlayTest, FocusedSegmentWithoutSelectionShowsNoFurniture)
{
    const int id = addLfoNote();
    roll->focusedNoteId = id;
    const auto image = paintLfo();
    // not active, not dragged, no selected point under it: nothing but an empty frame
    EXPECT_TRUE (roll->hover.regions.lfoShapeButton.isEmpty());
    EXPECT_TRUE (roll->hover.regions.lfoBounds[0].isEmpty());
    // a selected pitch point under the segment highlights its depth line and handle
    roll->selectedSegments.insert ({ id, 1 });
    const auto lit = paintLfo();
    float left = 0.0f, right = 0.0f, top = 0.0f;
    ASSERT_TRUE (roll->getLfoSegmentXRange (cached (id), 0, left, right, top));
    EXPECT_FALSE (opaqueSomewhere (image, { left, top - 1.0f, right - left, 2.0f }));
    EXPECT_TRUE (opaqueSomewhere (lit, { left, top - 1.0f, right - left, 2.0f }));
    EXPECT_TRUE (roll->hover.regions.lfoBounds[0].isEmpty()) << "grips are stored for the active segment only";
}

TEST_F (RollLfoOverlayTest, SegmentBarOnlyEmptiesItsButtons)
{
    roll->press.lfoButtonArea = { 10, 10, 20, 20 };
    roll->press.chopButtonArea = { 40, 10, 20, 20 };
    const auto image = paintSlot (PaintSlot::segmentButtonBar);
    EXPECT_TRUE (roll->press.lfoButtonArea.isEmpty());
    EXPECT_TRUE (roll->press.chopButtonArea.isEmpty());
}

TEST (RollLfoTicks, CycleEndsAcrossTheStrip)
{
    struct Case
    {
        double cycles;
        int anchor;
        CCPointList speed;
        std::vector<int> ticks;
    };
    const CCPointList half { envelopePoint (0, 0.5), envelopePoint (1, 0.5) };
    const Case cases[] = {
        { 4.0, 0, {}, { 24, 48, 72, 96 } },
        { 4.0, 1, {}, { 24, 48, 72, 96 } },
        { 4.0, 2, {}, { 24, 48, 72, 96 } },
        // half the speed: the cycles are stretched, unless both ends keep the count
        { 4.0, 0, half, { 48, 96 } },
        { 4.0, 2, half, { 24, 48, 72, 96 } },
        // an end-anchored 3.5 starts half a cycle in: the last tick is the right edge
        { 3.5, 1, {}, { 14, 42, 69, 96 } },
        { 3.5, 0, {}, { 28, 55, 83 } },
        { 0.5, 0, {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lfoSpeedTickSteps (c.cycles, c.anchor, c.speed), c.ticks) << c.cycles << " anchor " << c.anchor;
}

TEST_F (RollLfoOverlayTest, BracketOverFocusedNoteIsStoredForThePress)
{
    auto n = makeNote (64, 2.0, 2.0);
    PitchPoint a, b;
    b.t = 1.0;
    n.PP = { a, b };
    const int id = add (n);
    roll->focusedNoteId = id;
    paintLfo();
    ASSERT_EQ (roll->lfoGenesisSpans.size(), 1u);
    EXPECT_EQ (roll->lfoGenesisSpans[0].noteId, id);
    EXPECT_EQ (roll->lfoGenesisSpans[0].last, 1);
    ASSERT_EQ (roll->hover.regions.lfoAddBadges.size(), 1u);
    EXPECT_EQ (roll->hover.regions.lfoAddBadges[0], roll->lfoGenesisSpans[0].area);
    // an active segment hides the brackets
    roll->hits.activeLfoSegment = { id, 0 };
    paintLfo();
    EXPECT_TRUE (roll->lfoGenesisSpans.empty());
}

} // namespace
} // namespace tq::test
