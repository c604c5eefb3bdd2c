// The tool strip's layout and its buttons painted into an image.

#include "pianoroll/paint/RollPhaseFixture.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/RollColours.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq::test
{
namespace
{

struct LayoutCase
{
    float width, scale, label;
    float expectedWidth;
};

TEST (RollToolStripLayout, ButtonsShareTheRoomRightOfThePlaybackGroup)
{
    // With a 60-pixel label the group is 196 s + 60 wide and starts at (W - group) / 2 - 31 s;
    // the room per button is (W - 36 - (group start + group + 30)) / 7.
    const LayoutCase cases[] = {
        { 1600.0f, 1.0f, 60.0f, 36.0f },       // wide: capped at 36 s
        { 700.0f, 1.0f, 60.0f, 187.0f / 7.0f },  // between the bounds: the room itself
        { 600.0f, 1.0f, 60.0f, 26.0f },        // narrow: never below 26 s
        { 300.0f, 2.0f, 60.0f, 52.0f },        // 26 s at scale 2
        { 2400.0f, 2.0f, 60.0f, 72.0f },       // 36 s at scale 2
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x" + juce::String (c.scale));
        const auto l = computePlaybackBarLayout (c.width, c.scale, 40.0f * c.scale, c.label);
        EXPECT_NEAR (l.toolButtonWidth, c.expectedWidth, 1.0e-4f);
        EXPECT_FLOAT_EQ (l.toolButtonHeight, 24.0f * c.scale);
        EXPECT_FLOAT_EQ (l.toolButtonGap, 5.0f);
        EXPECT_EQ (l.toolButtonCount, 7);
        EXPECT_FLOAT_EQ (l.toolButtonY, 8.0f * c.scale);
        EXPECT_NEAR (l.firstToolButtonX, c.width - 6.0f - 7.0f * c.expectedWidth - 30.0f, 1.0e-3f);
        // The strip ends 6 pixels from the right edge.
        EXPECT_NEAR (l.getButton (6).getRight(), c.width - 6.0f, 1.0e-3f);
    }
}

TEST (RollToolStripLayout, DegenerateInputStaysInBounds)
{
    for (const float w : { 0.0f, -50.0f, std::nanf ("") })
    {
        const auto l = computePlaybackBarLayout (w, 1.0f, 40.0f, 60.0f);
        EXPECT_GE (l.toolButtonWidth, 26.0f);
        EXPECT_LE (l.toolButtonWidth, 36.0f);
    }
}

TEST (RollGlossyFill, LighterTopDarkerBottom)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 40.0f, 40.0f);
    const juce::Colour c (0xff806040);
    fillGlossyPath (g, p, c);
    const auto top = image.getPixelAt (20, 3), bottom = image.getPixelAt (20, 36);
    EXPECT_GT (top.getRed(), c.getRed());
    EXPECT_LT (bottom.getRed(), c.getRed() * 0.85f);
    // The top line is brighter than the gradient just below it.
    EXPECT_GT (image.getPixelAt (20, 1).getRed(), image.getPixelAt (20, 3).getRed());
}

class RollToolStripPaintTest : public RollPhaseTest
{
protected:
    juce::Image paint() { return paintPhase (&PianoRollEditor::drawToolIcons); }

    // A pixel inside button i, in its lower part, left of the icon.
    juce::Colour buttonPixel (const juce::Image& image, int i)
    {
        const auto r = roll->getPlaybackBarLayout().getButton (i);
        return image.getPixelAt (static_cast<int> (r.getX() + 3.0f), static_cast<int> (r.getBottom() - 4.0f));
    }
};

TEST_P (RollToolStripPaintTest, ActiveButtonInThePlayColourOthersDark)
{
    const auto& theme = getTheme();
    const auto layout = roll->getPlaybackBarLayout();
    const float s = AppSettings::getInstance().getUiScale();
    EXPECT_FLOAT_EQ (layout.toolButtonHeight, 24.0f * s);
    EXPECT_FLOAT_EQ (layout.toolButtonY, (roll->toolbarH - 24.0f * s) / 2.0f);

    for (const int active : { kToolPencil, kToolHighlight, kToolPerform })
    {
        roll->setTool (active);
        const auto image = paint();
        const auto lit = darkenBy (theme.getPlayColour(), 0.8f);
        for (int i = 0; i < 7; ++i)
        {
            SCOPED_TRACE (juce::String (active) + " button " + juce::String (i));
            const auto px = buttonPixel (image, i);
            const bool near = std::abs (px.getRed() - lit.getRed()) < 40 && std::abs (px.getGreen() - lit.getGreen()) < 40
                              && std::abs (px.getBlue() - lit.getBlue()) < 40;
            EXPECT_EQ (near, i == active);
        }
    }
}

TEST_P (RollToolStripPaintTest, CameraToolLightsNoButton)
{
    roll->setTool (kToolPencil);
    const auto pencil = paint();
    roll->setTool (kToolCamera);
    const auto camera = paint();
    roll->setTool (kToolPoint);
    const auto point = paint();
    // Under Camera the Pencil button looks as it does when another tool is active.
    EXPECT_NE (buttonPixel (camera, 0), buttonPixel (pencil, 0));
    EXPECT_EQ (buttonPixel (camera, 0), buttonPixel (point, 0));
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ (buttonPixel (camera, i), buttonPixel (pencil, i)) << i;
}

TEST_P (RollToolStripPaintTest, ZeroSizedRollDrawsNothing)
{
    roll->setSize (0, 0);
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    roll->drawToolIcons (g);
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0);
}

INSTANTIATE_TEST_SUITE_P (Skins, RollToolStripPaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
