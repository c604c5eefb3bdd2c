// The cursors painted at run time: pencil tint, brush head fill, resize hold, scrub accent.

#include "pianoroll/core/RollFixture.h"

#include "app/Theme.h"
#include "ui/RollColours.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// A pixel of a cursor image at a point of its unit space (the image is drawn at scale 2).
juce::Colour at (const RollImageCursor& c, float ux, float uy)
{
    return c.image.getPixelAt (static_cast<int> (ux * 2.0f), static_cast<int> (uy * 2.0f));
}

TEST (RollCursorImages, PencilTipTakesTheColour)
{
    const auto red = makePencilCursor (juce::Colour (0xffff0000));
    EXPECT_EQ (red.image.getWidth(), 48);
    EXPECT_EQ (red.hotSpot, juce::Point<int> (2, 22));
    // Inside the tip triangle, and inside the light body.
    EXPECT_EQ (at (red, 4.6f, 19.4f), juce::Colour (0xffff0000));
    EXPECT_EQ (at (red, 12.0f, 11.5f), juce::Colour (0xffe2e8f0));
}

// A 48 x 48 brush head: a ring outline around (20, 16), optionally with a gap.
juce::Image brushBase (bool gap)
{
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    g.drawRect (10, 6, 20, 20, 2);
    if (gap)
    {
        image.setPixelAt (29, 15, juce::Colours::transparentBlack);
        image.setPixelAt (28, 15, juce::Colours::transparentBlack);
    }
    return image;
}

TEST (RollCursorImages, BrushHeadFilledInsideAClosedOutline)
{
    const auto base = brushBase (false);
    const auto interior = findBrushInterior (base);
    ASSERT_TRUE (isBrushInteriorUsable (interior));
    EXPECT_EQ (interior.size(), 16u * 16u);

    const auto cursor = makeBrushCursor (base, interior, juce::Colour (0x8000ff00));
    EXPECT_EQ (cursor.image.getWidth(), 48);
    EXPECT_EQ (cursor.hotSpot, juce::Point<int> (10, 8));
    EXPECT_EQ (cursor.image.getPixelAt (20, 16), juce::Colour (0xff00ff00));  // full alpha
    EXPECT_EQ (cursor.image.getPixelAt (40, 40).getAlpha(), 0);
}

TEST (RollCursorImages, LeakyOutlineAbandonsTheFill)
{
    const auto base = brushBase (true);
    const auto interior = findBrushInterior (base);
    ASSERT_EQ (interior.size(), 1u);
    EXPECT_EQ (interior.front(), juce::Point<int> (-1, -1));
    EXPECT_FALSE (isBrushInteriorUsable (interior));

    // The cursor shows the plain base image.
    const auto cursor = makeBrushCursor (base, interior, juce::Colour (0xff00ff00));
    EXPECT_EQ (cursor.image.getPixelAt (20, 16).getAlpha(), 0);
    EXPECT_EQ (cursor.image.getPixelAt (10, 10), juce::Colour (0xff000000));
}

TEST (RollCursorImages, BadBrushInputGivesNoInterior)
{
    EXPECT_TRUE (findBrushInterior ({}).empty());
    juce::Image opaque (juce::Image::ARGB, 24, 24, false);
    opaque.clear (opaque.getBounds(), juce::Colours::black);
    EXPECT_TRUE (findBrushInterior (opaque).empty());  // the seed pixel is part of the outline
    EXPECT_FALSE (makeBrushCursor ({}, {}, juce::Colours::red).image.isValid());
}

TEST (RollCursorImages, ArrowBadgesAndResizeShapes)
{
    const auto ghost = makeArrowBadgeCursor (juce::Colour (0xffff7a1a), juce::Colour (0xff0b0e14), true);
    const auto noEntry = makeArrowBadgeCursor (juce::Colour (0xffff7a1a), juce::Colour (0xff0b0e14), false);
    EXPECT_EQ (ghost.image.getWidth(), 64);
    EXPECT_EQ (ghost.hotSpot, juce::Point<int> (3, 2));
    EXPECT_EQ (at (ghost, 5.0f, 10.0f), juce::Colour (0xffff7a1a));  // inside the arrow
    // The ghost's eye is solid; the no-entry sign is hollow there.
    EXPECT_EQ (at (ghost, 19.6f, 20.4f), juce::Colour (0xffff7a1a));
    EXPECT_EQ (at (noEntry, 18.0f, 19.0f).getAlpha(), 0);
    EXPECT_GT (at (noEntry, 21.0f, 15.0f).getAlpha(), 200);  // on the circle

    const auto h = makePathCursor (makeResizeCursorPath (true));
    const auto v = makePathCursor (makeResizeCursorPath (false));
    EXPECT_EQ (h.hotSpot, juce::Point<int> (12, 12));
    // The end bars: vertical at the left for the horizontal cursor, horizontal at the top
    // for the vertical one.
    const float left = 1.0f + 2.0f * 22.0f / 24.0f;
    EXPECT_EQ (at (h, left, 12.0f), juce::Colour (0xffe2e8f0));
    EXPECT_EQ (at (v, 12.0f, left), juce::Colour (0xffe2e8f0));
    EXPECT_EQ (at (h, 12.0f, 12.0f).getAlpha(), 0);
}

TEST (RollCursorImages, ScrubArcsOnlyWhenSounding)
{
    const juce::Colour accent (0xff00ccff);
    const auto on = makeScrubCursor (accent, true);
    const auto off = makeScrubCursor (accent, false);
    EXPECT_EQ (on.hotSpot, juce::Point<int> (3, 12));
    EXPECT_EQ (at (on, 7.0f, 12.0f), juce::Colour (0xfff1f5f9));
    EXPECT_EQ (at (off, 7.0f, 12.0f), juce::Colour (0xff94a3b8));
    // The outer arc passes 9 units right of the centre (11.5, 12).
    EXPECT_EQ (at (on, 20.5f, 12.0f), accent);
    EXPECT_EQ (at (off, 20.5f, 12.0f).getAlpha(), 0);
}

class RollCursorTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        auto& theme = getTheme();
        savedSkin = theme.skins[static_cast<size_t> (theme.current)];
    }
    void TearDown() override
    {
        auto& theme = getTheme();
        theme.skins[static_cast<size_t> (theme.current)] = savedSkin;
        RollTest::TearDown();
    }
    Skin& skin() { return getTheme().skins[static_cast<size_t> (getTheme().current)]; }

    Skin savedSkin;
};

TEST_F (RollCursorTest, PencilRebuiltOnTheTickAfterANoteColourChange)
{
    EXPECT_EQ (roll->cursors.pencilColour, roll->getDefaultNoteColour().getARGB());
    const auto before = roll->cursors.pencil.image;

    roll->timerHooks.cursorTintStep();  // unchanged colour: the same image
    EXPECT_TRUE (roll->cursors.pencil.image == before);

    skin().noteTop = 0xff123456;
    roll->timerCallback();
    EXPECT_EQ (roll->cursors.pencilColour, 0xff123456u);
    EXPECT_FALSE (roll->cursors.pencil.image == before);
    EXPECT_EQ (at (roll->cursors.pencil, 4.6f, 19.4f), juce::Colour (0xff123456));
}

TEST_F (RollCursorTest, ShippedBrushHeadIsClosed)
{
    // The brush artwork the roll starts with has a head the fill can find.
    ASSERT_TRUE (roll->cursors.brushBase.isValid());
    EXPECT_TRUE (isBrushInteriorUsable (roll->cursors.brushInterior));
    EXPECT_EQ (roll->cursors.brushFill, roll->getNoteColour (60).getARGB());
}

TEST_F (RollCursorTest, BrushFollowsTheRowColourOnlyWhenItDiffers)
{
    roll->cursors.brushBase = brushBase (false);
    roll->cursors.brushInterior.clear();
    roll->setBrushCursorColour (0xff0000ff);
    EXPECT_EQ (roll->cursors.brush.image.getPixelAt (20, 16), juce::Colour (0xff0000ff));

    // A row with its own colour under the mouse.
    const float y = roll->noteNumberToY (64) + 1.0f;
    const int row = roll->yToNoteNumber (y);
    CustomNoteSetting setting;
    setting.hasColour = true;
    setting.colour = 0xffff00ff;
    roll->customNoteSettings[row] = setting;
    roll->updateBrushCursorForY (y);
    EXPECT_EQ (roll->cursors.brushFill, 0xffff00ffu);
    EXPECT_EQ (roll->cursors.brush.image.getPixelAt (20, 16), juce::Colour (0xffff00ff));

    const auto image = roll->cursors.brush.image;
    roll->updateBrushCursorForY (y);  // same colour: not rebuilt
    EXPECT_TRUE (roll->cursors.brush.image == image);
}

TEST_F (RollCursorTest, LeakyBrushStaysAbandoned)
{
    roll->cursors.brushBase = brushBase (true);
    roll->cursors.brushInterior.clear();
    roll->setBrushCursorColour (0xff00ff00);
    roll->setBrushCursorColour (0xffff0000);
    ASSERT_EQ (roll->cursors.brushInterior.size(), 1u);
    EXPECT_EQ (roll->cursors.brush.image.getPixelAt (20, 16).getAlpha(), 0);
    EXPECT_EQ (roll->cursors.brushFill, 0xffff0000u);
}

TEST_F (RollCursorTest, ScrubCursorsFollowTheAccent)
{
    const auto& first = roll->getScrubCursor (true);
    EXPECT_EQ (at (first, 20.5f, 12.0f), juce::Colour (skin().accent));
    const auto image = first.image;
    roll->getScrubCursor (false);
    EXPECT_TRUE (roll->getScrubCursor (true).image == image);  // unchanged accent: cached

    skin().accent = 0xff10ff20;
    const auto& next = roll->getScrubCursor (true);
    EXPECT_EQ (roll->cursors.scrubAccent, 0xff10ff20u);
    EXPECT_EQ (at (next, 20.5f, 12.0f), juce::Colour (0xff10ff20));
    EXPECT_EQ (at (roll->getScrubCursor (false), 7.0f, 12.0f), juce::Colour (0xff94a3b8));
}

TEST_F (RollCursorTest, ResizeCursorHeldFor450Ms)
{
    SteppedRollClock clock;
    clock.nowMs = 5000.0;
    clock.pointer = { 120.0f, 80.0f };
    roll->clock = &clock;
    roll->stopTimer();
    roll->setResizeCursor (true);
    EXPECT_EQ (roll->cursors.resizeHoldUntil, 5450u);
    EXPECT_EQ (roll->cursors.resizeMouse, juce::Point<float> (120.0f, 80.0f));
    EXPECT_TRUE (roll->isTimerRunning());

    clock.nowMs = 0.0;
    clock.advance (static_cast<double> (0xFFFFFFFFu) - 449.0);  // wraps to 0: kept at 1
    roll->setResizeCursor (false);
    EXPECT_EQ (roll->cursors.resizeHoldUntil, 1u);
    roll->clock = &RollClock::system();
}

} // namespace
} // namespace tq::test
