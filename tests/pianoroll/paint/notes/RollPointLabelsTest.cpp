// Pitch tags over dragged points (texts, merging, placement, dimming, suppression), the scrub
// trace on the canvas and the keys, and the runner sprite (rate, frames, tint, drawing).

#include "pianoroll/core/RollFixture.h"

#include "app/Theme.h"
#include "tuning/Tuning.h"

namespace tq::test
{
namespace
{

class RollPointOverlayTest : public RollTest
{
protected:
    // The base class goes first, since the roll is used right after it. A fixed scroll and view
    // start keep the notes within the picture, and the cents setting is remembered because the
    // tests change it for the whole process.
    void SetUp() override
    {
        RollTest::SetUp();
        roll->scrollRows = 50.0f;
        roll->viewStartBeat = 0.0f;
        roll->setTool (kToolPoint);
        savedCents = AppSettings::getInstance().pitchLabelsCents;
    }
    void TearDown() override
    {
        AppSettings::getInstance().pitchLabelsCents = savedCents;
        RollTest::TearDown();
    }

    // Arms a drag of the selected points anchored at point `anchor` of note `id`.
    void dragPoints (int id, int anchor, std::set<std::pair<int, int>> selected)
    {
        // Sets the state of a running drag directly, without mouse events. Each selected entry
        // pairs a note id with the index of a point in that note; the anchor belongs to the
        // focused note.
        roll->focusedNoteId = id;
        roll->selectedPoints = std::move (selected);
        roll->pencilPress.pointSelectionDrag.active = true;
        roll->pencilPress.pointSelectionDrag.anchorIndex = anchor;
    }

    juce::Point<float> pointAt (int id, int index)
    {
        // The position follows the current view, so ask again after scrolling: a point taken
        // before viewStartBeat changes no longer matches the next picture.
        const auto n = cached (id);
        return roll->pitchPointPosition (n, roll->placeNote (n), index);
    }

    // The top of a single tag over a point at y.
    float tagTop (float y, bool merged = false) const
    {
        // The gap of 5 is in plain pixels, the rest grows with the interface scale. At scale 1 a
        // point at y 200 has its tag's top at 200 - 5 - 26 - 11 = 158, and at 149 when merged.
        const float s = roll->uiScale();
        return y - 5.0f - 26.0f * s - 11.0f * s - (merged ? 9.0f * s : 0.0f);
    }

    static bool isTagFill (juce::Colour c, int alpha)
    {
        // Looks for a dark fill of about the given alpha: 221 for a normal tag, 77 for a dimmed
        // one. The slack of 4 leaves room for rounding, and green is not checked.
        return std::abs (c.getAlpha() - alpha) <= 4 && c.getRed() < 40 && c.getBlue() < 60;
    }

    bool savedCents = true;
};

} // namespace

// The value is an offset in semitones from the note. With cents on, the name and the whole-step
// offset follow the nearest row and the rest goes to the detail: 60 + 2.3 = 62.3 gives row 62,
// "+2st" and 30 cents. With cents off, the offset is written with its decimals and the detail
// stays empty.
TEST_F (RollPointOverlayTest, PointLabelTextsIn12TetAndOnAnEdoGrid)
{
    const auto n = makeNote (60, 0.0, 4.0);
    struct Case
    {
        bool cents;
        double value;
        int row;
        const char* offset;
        juce::String detail;
    };
    const Case cases[] = {
        { true, 2.3, 62, "+2st", formatCentsOffset (30.0) },
        { false, 2.3, 62, "+2.3st", {} },
        { true, 0.0, 60, "0st", {} },
        { true, -0.3, 60, "0st", formatCentsOffset (-30.0) },
        { false, -0.3, 60, "-0.3st", {} },
        { true, -1.5, 59, "-1st", formatCentsOffset (-50.0) },  // 58.5 rounds up
    };
    for (const auto& c : cases)
    {
        AppSettings::getInstance().pitchLabelsCents = c.cents;
        const auto label = roll->buildPointLabel (n, 0, c.value);
        EXPECT_EQ (label.name, roll->getPitchRowLabel (c.row)) << c.value;
        EXPECT_EQ (label.offset, c.offset) << c.value;
        EXPECT_EQ (label.detail, c.detail) << c.value;
    }

    AppSettings::getInstance().pitchLabelsCents = true;
    roll->edoDivisions = 19;
    // One step of 19 is about 0.632 semitones, so two steps up from 60 is 61.263, exactly on a
    // row, and no offset is shown.
    const double step = 12.0 / 19.0;
    const auto onRow = roll->buildPointLabel (n, 0, 2.0 * step);
    // The remainder of a negative number is negative in C++, hence the second 19: with the root on
    // row 5, 2 - 5 = -3 becomes degree 16. The doubled backslash in the next line prints as one.
    const int degree = ((2 - roll->edoRowOfRoot()) % 19 + 19) % 19;
    EXPECT_EQ (onRow.name, roll->formatPitchLabel (60.0 + 2.0 * step) + "  " + juce::String (degree) + "\\19");
    EXPECT_TRUE (onRow.offset.isEmpty());
    // 0.1 semitones is less than half a step (0.316), so the name stays that of the row below. On
    // this grid the cents go into the offset and the detail is empty, unlike in the cases above.
    const auto between = roll->buildPointLabel (n, 0, 2.0 * step + 0.1);
    EXPECT_EQ (between.name, onRow.name);
    EXPECT_EQ (between.offset, formatCentsOffset (10.0));
    EXPECT_TRUE (between.detail.isEmpty());
    roll->edoDivisions = 12;
}

TEST_F (RollPointOverlayTest, NoJustIntonationTextWithoutALoadedTuning)
{
    EXPECT_TRUE (roll->formatJiPointLabel (makeNote (60, 0.0, 1.0), 0, 64.0).isEmpty());
}

TEST (PointLabelMerge, EqualTextsMergeAtTheirMeanXAndHighestY)
{
    const PointLabel a { "E5", "+2st", {} }, b { "F5", "+3st", {} };
    // The equal texts sit at x 10, 30 and 50, which average to 30, and the highest on screen is
    // the smallest y, 30. The other label stands between them, so merging cannot depend on
    // neighbours; the result keeps the order of first appearance.
    const auto merged = mergeLabelItems ({ LabelItem::make (10.0f, 50.0f, a), LabelItem::make (40.0f, 60.0f, b),
                                           LabelItem::make (30.0f, 30.0f, a), LabelItem::make (50.0f, 40.0f, a) });
    ASSERT_EQ (merged.size(), 2u);
    EXPECT_FLOAT_EQ (merged[0].x, 30.0f);
    EXPECT_FLOAT_EQ (merged[0].y, 30.0f);
    EXPECT_EQ (merged[0].count, 3);
    EXPECT_EQ (merged[1].count, 1);
    EXPECT_EQ (merged[1].key, "F5  +3st");
    // The key joins the filled parts with two spaces. The detail counts as well, so two tags that
    // differ only in their cents stay separate.
    EXPECT_EQ (LabelItem::make (0, 0, { "E5", "+2st", "+3.00" }).key, "E5  +2st  +3.00");
    EXPECT_NE (LabelItem::make (0, 0, { "E5", "+2st", "x" }).key, LabelItem::make (0, 0, a).key);
}

TEST_F (RollPointOverlayTest, DraggedPointsGetTagsAboveThemAndOthersNone)
{
    const int id = add (curve (60, 2.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.3 }, { 1.0, 0.0 } }));
    dragPoints (id, 1, { { id, 1 } });
    const auto image = paintSlot (PaintSlot::pitchPointLabels);
    const auto p = pointAt (id, 1);
    const float top = tagTop (p.y);
    // Two pixels under the expected top must be tag, three above it must be clear. Together they
    // pin the edge to a few pixels without depending on the text, which is drawn further down.
    EXPECT_TRUE (isTagFill (pixelAt (image, p.x, top + 2.0f), 221)) << pixelAt (image, p.x, top + 2.0f).toString();
    EXPECT_EQ (pixelAt (image, p.x, top - 3.0f).getAlpha(), 0);
    const auto q = pointAt (id, 2);  // not selected
    EXPECT_EQ (pixelAt (image, q.x, tagTop (q.y) + 2.0f).getAlpha(), 0);
}

TEST_F (RollPointOverlayTest, EqualTagsOfOneNoteMergeAndRiseByNine)
{
    const int id = add (curve (60, 2.0, 8.0, { { 0.0, 0.0 }, { 0.4, 2.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
    dragPoints (id, 1, { { id, 1 }, { id, 2 } });
    roll->setTool (kToolSelect);  // two selected points show tags with every tool but Point and Pencil boxes
    const auto image = paintSlot (PaintSlot::pitchPointLabels);
    const auto a = pointAt (id, 1), b = pointAt (id, 2);
    // The points lie at beats 5.2 and 6.0 with the same value, so they share one text and one
    // height; the merged tag is centred at beat 5.6.
    const float x = (a.x + b.x) / 2.0f;
    EXPECT_TRUE (isTagFill (pixelAt (image, x, tagTop (a.y, true) + 2.0f), 221));
    EXPECT_EQ (pixelAt (image, x, tagTop (a.y, true) - 3.0f).getAlpha(), 0);
    // A tag 26 units tall that is raised by 9 ends 17 below the unraised top. The probe at 24
    // would hit a tag left at its usual height.
    EXPECT_EQ (pixelAt (image, x, tagTop (a.y) + 24.0f * roll->uiScale()).getAlpha(), 0);  // below the merged tag
}

TEST_F (RollPointOverlayTest, ATagAtTheLeftEdgeStaysInsideTheContent)
{
    const int id = add (curve (60, 0.0, 4.0, { { 0.0, 1.0 }, { 1.0, 0.0 } }));
    dragPoints (id, 0, { { id, 0 } });
    const auto image = paintSlot (PaintSlot::pitchPointLabels);
    const float s = roll->uiScale();
    // The point sits on the border of the keys, so a centred tag would reach over them. It is
    // pushed right until it starts 4 scaled pixels inside the content; the probes lie on both
    // sides of that edge.
    const float left = static_cast<float> (roll->keyboardWidth) + 4.0f * s;
    const float top = tagTop (pointAt (id, 0).y);
    EXPECT_TRUE (isTagFill (pixelAt (image, left + 2.0f, top + 2.0f), 221));
    EXPECT_EQ (pixelAt (image, left - 2.0f, top + 2.0f).getAlpha(), 0);
}

TEST_F (RollPointOverlayTest, AnOverlappingLaterTagOfTheSameNoteIsDimmed)
{
    const int id = add (curve (60, 2.0, 8.0, { { 0.0, 0.0 }, { 0.50, 2.0 }, { 0.51, 3.0 }, { 1.0, 0.0 } }));
    dragPoints (id, 1, { { id, 1 }, { id, 2 } });
    roll->setTool (kToolSelect);
    const auto image = paintSlot (PaintSlot::pitchPointLabels);
    const auto later = pointAt (id, 2);
    // The points are 0.08 beats apart, but their texts differ, so two tags overlap. The later one
    // is a semitone higher, and the probe just under its top meets that tag alone; lower down both
    // fills would add up to a higher alpha.
    EXPECT_TRUE (isTagFill (pixelAt (image, later.x, tagTop (later.y) + 1.0f), 77))
        << pixelAt (image, later.x, tagTop (later.y) + 1.0f).toString();
}

TEST_F (RollPointOverlayTest, NoTagsWhilePointsAreHiddenOrRevealClipsThemAway)
{
    const int id = add (curve (60, 2.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.3 }, { 1.0, 0.0 } }));
    dragPoints (id, 1, { { id, 1 } });
    const auto p = pointAt (id, 1);
    const float top = tagTop (p.y);

    roll->pointMarks.pointsHidden = true;
    EXPECT_EQ (pixelAt (paintSlot (PaintSlot::pitchPointLabels), p.x, top + 2.0f).getAlpha(), 0);
    roll->pointMarks.pointsHidden = false;

    roll->uiReveal = true;
    roll->playing = true;
    roll->viewStartBeat = 1.0f;
    // The view now starts at beat 1, so a playhead at 0.5 has revealed nothing yet. The point is
    // at beat 4, and 7.0 is well past it. Hiding was switched off before, so only the reveal can
    // remove the tag here.
    roll->playheadBeat = 0.5;  // left of the content area
    const auto q = pointAt (id, 1);
    EXPECT_EQ (pixelAt (paintSlot (PaintSlot::pitchPointLabels), q.x, tagTop (q.y) + 2.0f).getAlpha(), 0);
    roll->playheadBeat = 7.0;  // past the tag: the tag shows again
    EXPECT_TRUE (isTagFill (pixelAt (paintSlot (PaintSlot::pitchPointLabels), q.x, tagTop (q.y) + 2.0f), 221));
    roll->playing = false;
}

// ---- scrub trace ---------------------------------------------------------------------------------

TEST_F (RollPointOverlayTest, ScrubbingAFlatNoteOutlinesItsBodyWithoutAMarker)
{
    const int id = add (makeNote (60, 2.0, 4.0));
    roll->audition.sweepNotes = { { id, 2, 60, 8192 } };
    roll->audition.lastSweepBeat = 3.0;
    const auto image = paintSlot (PaintSlot::pitchPointLabels);
    const auto place = roll->placeNote (cached (id));
    int outline = 0;
    // The outline is a thin line whose exact column depends on rounding, so the strongest alpha of
    // five columns around the body's left edge is taken.
    for (int dx = -3; dx <= 1; ++dx)
        outline = std::max (outline, static_cast<int> (pixelAt (image, place.x + static_cast<float> (dx), place.centreY).getAlpha()));
    EXPECT_GT (outline, 40);
    EXPECT_EQ (pixelAt (image, roll->beatToX (3.0), place.centreY).getAlpha(), 0);
    EXPECT_EQ (pixelAt (paintSlot (PaintSlot::keyboardMarkers), roll->keyboardWidth - 5.0f, place.centreY).getAlpha(), 0);

    roll->audition.lastSweepBeat = -1.0;  // not scrubbing
    EXPECT_EQ (pixelAt (paintSlot (PaintSlot::pitchPointLabels), place.x - 1.0f, place.centreY).getAlpha(), 0);
}

TEST_F (RollPointOverlayTest, ScrubbingACurvedNoteTracesItAndMarksThePitchOnCanvasAndKeys)
{
    const int id = add (curve (60, 2.0, 4.0, { { 0.0, 0.0 }, { 1.0, 4.0 } }));
    // The vanished id comes first in the list, so the drawing has to go on past it and not stop
    // there.
    roll->audition.sweepNotes = { { id + 50, 3, 70, 8192 }, { id, 2, 60, 8192 } };  // a vanished note is skipped
    roll->audition.lastSweepBeat = 3.0;
    const auto n = cached (id);
    const auto place = roll->placeNote (n);
    // Beat 3 of a note from 2 to 6 is a quarter of the way in. The height is asked from the roll's
    // own curve, so the test does not assume how the pitch bends between the points.
    const float y = roll->curveYAt (place, roll->noteCurveValueAt (n, 0.25));
    const auto image = paintSlot (PaintSlot::pitchPointLabels);
    const auto marker = pixelAt (image, roll->beatToX (3.0), y);
    EXPECT_EQ (marker.getAlpha(), 255);
    EXPECT_GT (marker.getRed(), 240);
    EXPECT_GT (marker.getGreen(), 240);
    // the trace at three quarters of the note
    const float y3 = roll->curveYAt (place, roll->noteCurveValueAt (n, 0.75));
    // Three quarters lies beyond the scrubbed beat: the trace covers the curve ahead too, not just
    // the part already passed.
    EXPECT_GT (pixelAt (image, place.x + place.w * 0.75f, y3).getAlpha(), 150);
    EXPECT_EQ (pixelAt (image, place.x + place.w * 0.75f, y3 - 20.0f).getAlpha(), 0);

    const auto keys = paintSlot (PaintSlot::keyboardMarkers);
    const auto mark = pixelAt (keys, roll->keyboardWidth - 5.0f, y);
    const auto accent = getTheme().getAccentColour();
    EXPECT_GT (mark.getAlpha(), 200);
    EXPECT_NEAR (mark.getRed(), accent.getRed(), 2);
    EXPECT_NEAR (mark.getGreen(), accent.getGreen(), 2);
    EXPECT_EQ (pixelAt (keys, roll->beatToX (3.0), y).getAlpha(), 0);  // the keys variant stays on the keys
}

// ---- runner --------------------------------------------------------------------------------------

TEST (RollRunner, AnimationRateFollowsTheTempoWithinItsLimits)
{
    struct Case
    {
        double tempo, cycles;
    };
    // Between the limits the rate is 0.5 + (tempo - 90) / 160. 74 and 202 reach the limits 0.4 and
    // 1.2 exactly; 40 would give 0.1875 and 300 would give 1.8125 without them.
    for (const auto c : { Case { 120.0, 0.6875 }, Case { 90.0, 0.5 }, Case { 74.0, 0.4 }, Case { 40.0, 0.4 },
                          Case { 202.0, 1.2 }, Case { 300.0, 1.2 } })
        EXPECT_NEAR (runnerCyclesPerBeat (c.tempo), c.cycles, 1e-12) << c.tempo;

    EXPECT_EQ (runnerFrameIndex (120.0, 0.0), 0);
    // The fraction of the cycle times 36 frames, rounded down: 0.6875 * 36 = 24.75 gives 24. Half
    // a beat before the start is -0.34375 cycles, which wraps to 0.65625 and gives 23.
    EXPECT_EQ (runnerFrameIndex (120.0, 1.0), 24);   // 0.6875 of a cycle
    EXPECT_EQ (runnerFrameIndex (120.0, 2.0), 13);   // 1.375 cycles
    EXPECT_EQ (runnerFrameIndex (120.0, -0.5), 23);  // before the start the cycle runs on
    // Ten full cycles, reached by way of an inexact division; the result must be the first frame
    // and not the last, 35.
    EXPECT_EQ (runnerFrameIndex (202.0, 10.0 / 1.2), 0);
}

TEST (RollRunner, TintScalesTheTintByEachPixelsBrightnessAndKeepsAlpha)
{
    juce::Image frame (juce::Image::ARGB, 3, 1, true, juce::SoftwareImageType());
    frame.setPixelAt (0, 0, juce::Colour (0xFFFFFFFFu));
    frame.setPixelAt (1, 0, juce::Colour (0xFF008040u));
    frame.setPixelAt (2, 0, juce::Colour (0x04FFFFFFu));
    const auto tinted = tintRunnerFrame (frame, juce::Colour (200, 100, 50));
    EXPECT_EQ (tinted.getPixelAt (0, 0).getARGB(), juce::Colour (200, 100, 50).getARGB());
    // The largest channel is 128 of 255, about half, so the tint 200, 100 comes out near 100, 50,
    // even though this pixel's own red is 0.
    const auto half = tinted.getPixelAt (1, 0);
    EXPECT_NEAR (half.getRed(), 100, 1);
    EXPECT_NEAR (half.getGreen(), 50, 1);
    EXPECT_EQ (half.getAlpha(), 255);
    // At alpha 4 the stored colour is coarsely rounded, so the result is compared with what the
    // frame gives back and not with the colour that was set.
    EXPECT_EQ (tinted.getPixelAt (2, 0).getAlpha(), frame.getPixelAt (2, 0).getAlpha());
    EXPECT_EQ (tinted.getPixelAt (2, 0).getGreen(), frame.getPixelAt (2, 0).getGreen());
}

TEST_F (RollPointOverlayTest, TheEmbeddedStripGivesThirtySixFramesAndTheRunnerStandsOnTheCurve)
{
    roll->loadRunnerFrames();
    ASSERT_EQ (roll->runner.frames.size(), 36u);
    for (const auto& f : roll->runner.frames)
        EXPECT_EQ (f.getBounds(), juce::Rectangle<int> (0, 0, 64, 64));

    const int id = add (curve (60, 2.0, 4.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }));
    roll->focusedNoteId = id;
    roll->playheadBeat = 3.0;
    const auto n = cached (id);
    const auto place = roll->placeNote (n);
    // The sprite's side is 2.5 rows but at least 28 pixels: a row of 10 gives 28, a row of 20
    // gives 50. The scan covers the square centred on the playhead, with its lower side on the
    // curve.
    const float M = std::max (roll->getRowHeight() * 2.5f, 28.0f);
    const auto anyInk = [&] (const juce::Image& image) {
        const int x0 = juce::roundToInt (roll->beatToX (3.0) - M / 2.0f), y0 = juce::roundToInt (place.centreY - M);
        for (int y = y0; y < y0 + juce::roundToInt (M); ++y)
            for (int x = x0; x < x0 + juce::roundToInt (M); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };

    roll->keyCommands.runnerVisible = true;
    EXPECT_FALSE (anyInk (paintSlot (PaintSlot::runner)));  // not playing
    roll->playing = true;
    EXPECT_TRUE (anyInk (paintSlot (PaintSlot::runner)));
    // The tinted frames are made while painting, and the tint they were made with is kept beside
    // them.
    EXPECT_EQ (roll->runner.tint, getTheme().getAccentColour().getARGB());
    EXPECT_EQ (roll->runner.tinted.size(), 36u);
    // nothing below the curve: the sprite stands on it
    const auto drawn = paintSlot (PaintSlot::runner);
    for (int x = 0; x < roll->getWidth(); ++x)
        ASSERT_EQ (drawn.getPixelAt (x, juce::roundToInt (place.centreY + M * 0.2f)).getAlpha(), 0);

    // The note ends at beat 6, so there is no curve left to stand on. The playhead then returns to
    // 3.0, so that the last check can fail only through the visibility switch.
    roll->playheadBeat = 6.5;  // past the note
    EXPECT_FALSE (anyInk (paintSlot (PaintSlot::runner)));
    roll->playheadBeat = 3.0;
    roll->keyCommands.runnerVisible = false;
    EXPECT_FALSE (anyInk (paintSlot (PaintSlot::runner)));
    roll->playing = false;
}

} // namespace tq::test
