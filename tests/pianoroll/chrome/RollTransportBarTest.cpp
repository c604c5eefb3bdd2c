// The top bar: the tool-strip layout against its formula, the Space pill's presence, and the
// playback segments' pixels following the mode and the output flag.

#include "pianoroll/core/RollProcessorFixture.h"
#include "pianoroll/core/RollSkinScaleFixture.h"

#include "app/UiStyle.h"
#include "pianoroll/chrome/RollTransportBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

// Checks the top bar's geometry and pixels against formulas written out again in the tests, so a
// change to a margin or width in the bar has to be repeated here. The usual path is to size the
// roll, call updateHeaderLayout, then paint the playbackBar slot; that paint fills transportRects,
// so rectangles are read after it. The tests cover the tool buttons' width limits, the Space
// pill's place beside the playback group, and which segment is lit. A separate test follows the
// arc helper's curve point by point.
TEST_F (RollTest, ToolStripLayoutFollowsTheWidthAndScale)
{
    auto& settings = AppSettings::getInstance();
    const int savedScale = settings.uiScale;
    struct Case { int width; int scalePercent; };
    // The widths reach both limits. At 1600 px and scale 1 the seven buttons share 667 px less
    // half the label part, far above 36 each; at 400 px they share less than 67, under 10 each, so
    // the lower limit of 26 applies.
    const Case cases[] = { { 1046, 100 }, { 1600, 100 }, { 700, 100 }, { 400, 100 }, { 1600, 200 }, { 2400, 200 },
                           { 900, 200 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " px at " + juce::String (c.scalePercent) + "%");
        settings.uiScale = c.scalePercent;
        roll->setSize (c.width, 600);
        roll->updateHeaderLayout();
        const float s = settings.getUiScale();
        const float W = static_cast<float> (c.width);
        const float T = static_cast<float> (roll->toolbarH);
        // The label is measured in an unscaled 15 px font, so only the 196 part grows with the
        // scale.
        const float groupWidth = 196.0f * s + makeSairaSemiBoldFont (15.0f).getStringWidthFloat ("Playback:") + 8.0f;
        const float groupStart = (W - groupWidth) / 2.0f - 31.0f * s;
        // Space from 30 px after the group to the right margin, less another 30 px, split over
        // seven buttons.
        const float room = ((W - 6.0f) - 30.0f - (groupStart + groupWidth + 30.0f)) / 7.0f;
        const float width = juce::jlimit (26.0f * s, 36.0f * s, room);

        const auto layout = roll->getPlaybackBarLayout();
        EXPECT_FLOAT_EQ (layout.toolButtonWidth, width);
        EXPECT_GE (layout.toolButtonWidth, 26.0f * s);
        EXPECT_LE (layout.toolButtonWidth, 36.0f * s);
        // The 30 px here are spacing inside the strip, since seven widths plus 30 end at W - 6. At
        // 1600 px and scale 1 the strip starts at 1594 - 252 - 30 = 1312.
        EXPECT_FLOAT_EQ (layout.firstToolButtonX, (W - 6.0f) - 7.0f * width - 30.0f);
        EXPECT_FLOAT_EQ (layout.toolButtonY, (T - 24.0f * s) / 2.0f);
        EXPECT_FLOAT_EQ (layout.toolButtonHeight, 24.0f * s);
        EXPECT_EQ (layout.toolButtonCount, 7);
        // The last button ends 6 px from the right edge.
        EXPECT_NEAR (layout.getButton (6).getRight(), W - 6.0f, 1e-3);
    }
    // The settings object is shared with other tests. Failed EXPECT checks do not leave the
    // function, so this line is still reached after one.
    settings.uiScale = savedScale;
}

class RollSpacePillTest : public RollProcessorTest
{
protected:
    // Lays out and paints the bar at the given width and returns a copy of its rectangles, which
    // later paints leave unchanged.
    RollTransportRects paintBar (int width)
    {
        roll->setSize (width, 600);
        roll->updateHeaderLayout();
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paintSlots[PaintSlot::playbackBar](g);
        return roll->transportRects;
    }
};

TEST_F (RollSpacePillTest, PillOnlyInPluginsAndOnlyWhereItFitsBeforeTheTools)
{
    makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    bind();
    auto rects = paintBar (1600);
    EXPECT_TRUE (rects.spaceTarget.isEmpty());
    // Kept as the position of a group centred without a pill, to compare with the plugin's below.
    const float standaloneGroupX = rects.autoMode.getX();

    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    bind();
    rects = paintBar (1600);
    ASSERT_FALSE (rects.spaceTarget.isEmpty());
    EXPECT_LT (rects.autoMode.getX(), standaloneGroupX) << "the group moves left to centre itself with the pill";
    EXPECT_LT (rects.spaceTarget.getRight() + 30.0f, roll->getPlaybackBarLayout().firstToolButtonX);

    // Narrow: the pill goes, and the group is centred without it.
    rects = paintBar (600);
    EXPECT_TRUE (rects.spaceTarget.isEmpty());
    const float s = roll->uiScale();
    const float label = roll->getPlaybackGroupLayout().labelWidth;
    // The first segment begins after the label. At scale 1 this is 171 plus half the label width.
    EXPECT_FLOAT_EQ (rects.autoMode.getX(), (600.0f - (196.0f * s + label)) / 2.0f - 31.0f * s + label);

    // Stale rectangles never survive a paint that hides the pill.
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    bind();
    ASSERT_FALSE (paintBar (1600).spaceTarget.isEmpty());
    EXPECT_TRUE (paintBar (600).spaceTarget.isEmpty());
}

TEST_F (RollSpacePillTest, PillPlacementRuleAtTheEdge)
{
    makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    bind();
    // The first width where the pill shows: the group plus pill plus 30 px stays before the tools.
    int first = -1;
    // The loop ends right after painting the width it found, so the layouts read below belong to
    // that width.
    for (int w = 500; w <= 1600 && first < 0; w += 2)
        if (! paintBar (w).spaceTarget.isEmpty())
            first = w;
    ASSERT_GT (first, 0);
    const auto group = roll->getPlaybackGroupLayout();
    ASSERT_TRUE (group.spaceShown);
    const float s = roll->uiScale();
    const float labelWidth = group.labelWidth;
    // The pill adds 126 scaled px and a fixed 25 px to the group's own width.
    const float both = 196.0f * s + labelWidth + 126.0f * s + 25.0f;
    EXPECT_LE ((static_cast<float> (first) - both) / 2.0f - 31.0f * s + both + 30.0f,
               roll->getPlaybackBarLayout().firstToolButtonX);
    // One step narrower the pill has to be gone, which pins the threshold to within 2 px.
    paintBar (first - 2);
    EXPECT_FALSE (roll->getPlaybackGroupLayout().spaceShown);
}

class RollTransportPaintTest : public RollSkinScaleTest
{
protected:
    juce::Image paintBar()
    {
        roll->setSize (1400, 600);
        roll->updateHeaderLayout();
        return paintSlot (PaintSlot::playbackBar);
    }

    // A pixel inside the segment, clear of its label and outline.
    static juce::Colour segmentPixel (const juce::Image& image, juce::Rectangle<float> r)
    {
        return image.getPixelAt (juce::roundToInt (r.getX() + 4.0f), juce::roundToInt (r.getBottom() - 4.0f));
    }

    // Sum of the three channel differences, from 0 to 3; alpha is ignored.
    static float distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getFloatRed() - b.getFloatRed()) + std::abs (a.getFloatGreen() - b.getFloatGreen())
               + std::abs (a.getFloatBlue() - b.getFloatBlue());
    }

    // Selected segments are lit in their colour; unselected ones are near-black.
    static bool looksSelected (juce::Colour pixel) { return pixel.getBrightness() > 0.2f; }
};

TEST_P (RollTransportPaintTest, SegmentsFollowTheModeAndTheOutputFlag)
{
    bool output = true;
    // The roll keeps a pointer to this local, so changing `output` in the loop is enough to switch
    // it; the pointer is cleared before the test ends.
    roll->outputEnabledFlag = &output;
    struct Case { int mode; bool output; bool autoLit, triggerLit, offLit; };
    // With output off, Off is lit whichever mode is remembered; with output on, the mode picks the
    // segment.
    const Case cases[] = { { 0, true, true, false, false }, { 1, true, false, true, false },
                           { 0, false, false, false, true }, { 1, false, false, false, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + (c.output ? " on" : " off"));
        roll->playbackMode = c.mode;
        output = c.output;
        const auto image = paintBar();
        const auto& r = roll->transportRects;
        EXPECT_EQ (looksSelected (segmentPixel (image, r.autoMode)), c.autoLit);
        EXPECT_EQ (looksSelected (segmentPixel (image, r.triggerMode)), c.triggerLit);
        EXPECT_EQ (looksSelected (segmentPixel (image, r.offMode)), c.offLit);
        if (c.offLit)
        {
            EXPECT_LT (distance (segmentPixel (image, r.offMode), juce::Colour (0xff5a6577u)), 0.35f);
        }
    }
    roll->outputEnabledFlag = nullptr;  // reads as enabled
    roll->playbackMode = 0;
    const auto image = paintBar();
    EXPECT_TRUE (looksSelected (segmentPixel (image, roll->transportRects.autoMode)));

    // The segments sit butted together in one row with the gear after them.
    const auto& r = roll->transportRects;
    const float s = roll->uiScale();
    EXPECT_FLOAT_EQ (r.autoMode.getRight(), r.triggerMode.getX());
    EXPECT_FLOAT_EQ (r.triggerMode.getRight(), r.offMode.getX());
    EXPECT_FLOAT_EQ (r.autoMode.getWidth(), 50.0f * s);
    EXPECT_FLOAT_EQ (r.playbackGear.getX(), r.offMode.getRight() + 10.0f * s);
    EXPECT_LT (r.scale.getRight(), r.autoMode.getX());
    // The left margin is a fixed 6 px that does not grow with the scale.
    EXPECT_FLOAT_EQ (r.gridSettings.getX(), 6.0f);
}

INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollTransportPaintTest, RollSkinScaleTest::skinsAndScales(),
                          RollSkinScaleTest::paramName);

TEST (RollArcSegment, TheCurveFollowsACircleOnTheFlaggedSide)
{
    for (const bool sweep : { true, false })
    {
        juce::Path p;
        p.startNewSubPath (10.0f, 0.0f);
        // A quarter circle of radius 10 from (10, 0) to (0, 10). The flag picks the side: halfway,
        // the curve passes near (7.07, 7.07) with it and (2.93, 2.93) without.
        appendArcSegment (p, { 0.0f, 10.0f }, 10.0f, sweep);
        // The two circles through both ends have their centres at (0, 0) and (10, 10).
        const juce::Point<float> centre = sweep ? juce::Point<float> (0.0f, 0.0f) : juce::Point<float> (10.0f, 10.0f);
        // Flattened to a tolerance of 0.01, finer than the 0.05 allowed below, so flattening error
        // cannot fail the check.
        juce::PathFlatteningIterator it (p, {}, 0.01f);
        int points = 0;
        while (it.next())
        {
            EXPECT_NEAR (juce::Point<float> (it.x2, it.y2).getDistanceFrom (centre), 10.0f, 0.05f);
            ++points;
        }
        // Both ends lie on both circles, so a single straight line would pass the distance check;
        // the point count rules that out.
        EXPECT_GT (points, 4);
    }
}

} // namespace
} // namespace tq::test
