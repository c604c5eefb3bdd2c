// Grid fade rules and the grid layers painted into an image.

#include "RollGridPaintFixture.h"

#include "app/Theme.h"
#include "ui/RollColours.h"
#include "pianoroll/paint/RollGridDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tq::test
{
namespace
{

TEST (RollGridRules, Fades)
{
    struct Case { float ppb, a, b, expected; };
    for (const auto& c : { Case { 4.9f, 5, 10, 0 }, Case { 5, 5, 10, 0 }, Case { 7.5f, 5, 10, 0.5f },
                           Case { 10, 5, 10, 1 }, Case { 1.0e9f, 5, 10, 1 }, Case { std::nanf (""), 5, 10, 0 } })
        EXPECT_FLOAT_EQ (gridRamp (c.ppb, c.a, c.b), c.expected) << c.ppb;

    struct Opacity { float o, bar; };
    for (const auto& c : { Opacity { 0.65f, 1.0f }, Opacity { 0.1f, 1.55f * 0.7f * std::sqrt (0.1f) },
                           Opacity { 0.0f, 0.0f }, Opacity { -1.0f, 0.0f }, Opacity { 0.9f, 1.0f } })
        EXPECT_FLOAT_EQ (gridBarAlpha (c.o), c.bar) << c.o;

    struct Beat { float ppb, o, alpha; };
    for (const auto& c : { Beat { 13.9f, 0.65f, 0.0f }, Beat { 19.0f, 0.65f, 0.325f }, Beat { 24.0f, 0.65f, 0.65f },
                           Beat { 30.0f, 0.1f, 0.7f * std::sqrt (0.1f) } })
        EXPECT_NEAR (gridBeatAlpha (c.ppb, c.o), c.alpha, 1.0e-6f) << c.ppb;
}

TEST (RollGridRules, BarGroups)
{
    struct Case { double bpb, ppb; int bars; };
    for (const auto& c : { Case { 4.0, 31.0, 4 }, Case { 4.0, 6.0, 4 }, Case { 4.0, 5.9, 8 }, Case { 3.0, 8.0, 4 },
                           Case { 3.0, 2.0, 16 }, Case { 3.0, 1.0, 32 }, Case { 3.0, 0.01, 64 }, Case { 4.0, 0.0, 64 } })
        EXPECT_EQ (gridBarGroupBars (c.bpb, c.ppb), c.bars) << c.bpb << " " << c.ppb;
}

TEST_P (RollGridPaintTest, RowBandsAlternateByKeyAndBarGroup)
{
    const auto& theme = getTheme();
    const auto image = paintGrid();
    // About 31 px a beat: groups of 4 bars, 16 beats.
    EXPECT_EQ (at (image, 2.5, 60), getThemeShadeStrong (theme));
    EXPECT_EQ (at (image, 2.5, 61), getThemeShadeLight (theme));
    EXPECT_EQ (at (image, 18.5, 60), getThemeBackgroundShadeC (theme));
    EXPECT_EQ (at (image, 18.5, 61), getThemeShadeDark (theme));

    roll->flatBackground = true;
    const auto flat = paintGrid();
    EXPECT_EQ (at (flat, 2.5, 61), getThemeShadeStrong (theme));
    EXPECT_EQ (at (flat, 18.5, 61), getThemeBackgroundShadeC (theme));
}

TEST_P (RollGridPaintTest, OctaveSeparatorsUnderCAndF)
{
    // Both rows beside each separator are white keys, so the line is all that differs.
    roll->uiGridVis = false;
    const auto lineY = [this] (int note) { return static_cast<int> (std::floor (roll->noteNumberToY (note) + roll->getRowHeight())); };
    const int x = static_cast<int> (roll->beatToX (2.5));
    auto image = paintGrid();
    EXPECT_NE (image.getPixelAt (x, lineY (60)), at (image, 2.5, 59));  // below C
    EXPECT_NE (image.getPixelAt (x, lineY (65)), at (image, 2.5, 64));  // below F

    roll->flatBackground = true;
    image = paintGrid();
    EXPECT_EQ (image.getPixelAt (x, lineY (60)), at (image, 2.5, 59));
    EXPECT_EQ (image.getPixelAt (x, lineY (65)), at (image, 2.5, 64));
}

TEST_P (RollGridPaintTest, BarAndBeatLinesFadeWithZoom)
{
    const auto lineAt = [this] (const juce::Image& image, double beat)
    {
        const float x = roll->beatToX (beat);
        const int px = static_cast<int> (std::round (std::floor (x) + 0.5f - 0.5f));
        return image.getPixelAt (px, static_cast<int> (roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f));
    };

    // ~31 px a beat: bar 1 and beat 1 lines are drawn.
    auto image = paintGrid();
    const auto band = at (image, 2.5, 60);
    EXPECT_NE (lineAt (image, 4.0), at (image, 5.5, 60));
    EXPECT_NE (lineAt (image, 1.0), band);
    EXPECT_NE (lineAt (image, 16.0), lineAt (image, 4.0));  // every fourth bar is stronger

    // ~12 px a beat: no beat lines, every bar line.
    roll->timelineBeats = 160;
    roll->zoomX = 2.0f;
    ASSERT_LT (roll->getPixelsPerBeat(), 14.0f);
    ASSERT_GT (roll->getPixelsPerBeat(), 10.0f);
    image = paintGrid();
    EXPECT_EQ (lineAt (image, 1.0), at (image, 1.5, 60));
    EXPECT_NE (lineAt (image, 4.0), at (image, 5.5, 60));

    // Below 5 px a beat only every fourth bar line.
    roll->timelineBeats = 512;
    roll->zoomX = 2.0f;
    ASSERT_LT (roll->getPixelsPerBeat(), 5.0f);
    image = paintGrid();
    EXPECT_EQ (lineAt (image, 4.0), at (image, 6.0, 60));
    EXPECT_NE (lineAt (image, 16.0), at (image, 18.0, 60));
}

TEST_P (RollGridPaintTest, NoDivisionsKeepsOnlyBarLines)
{
    roll->uiGridFixed = 0;
    const auto image = paintGrid();
    const int y = static_cast<int> (roll->noteNumberToY (60) + roll->getRowHeight() / 2.0f);
    EXPECT_EQ (image.getPixelAt (static_cast<int> (roll->beatToX (1.0)), y), at (image, 2.5, 60));
    EXPECT_NE (image.getPixelAt (static_cast<int> (roll->beatToX (4.0)), y), at (image, 5.5, 60));
}

TEST_P (RollGridPaintTest, StartBarDimsTheBarsBeforeIt)
{
    roll->loopStartBar = 1.0;
    const auto plain = paintGrid();
    roll->loopStartBar = 2.5;  // one and a half bars of 4/4
    const auto dimmed = paintGrid();
    EXPECT_LT (at (dimmed, 5.5, 60).getBrightness(), at (plain, 5.5, 60).getBrightness());
    EXPECT_EQ (at (dimmed, 6.5, 60), at (plain, 6.5, 60));
}

TEST_P (RollGridPaintTest, DegenerateRollsDrawNothing)
{
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (roll->keyboardWidth, 400), juce::Point<int> (800, 20) })
    {
        roll->setSize (size.x, size.y);
        const auto image = paintGrid();
        EXPECT_TRUE (image.getPixelAt (0, 0).isTransparent());
    }
    roll->setSize (1046, 600);
    for (const float zoom : { 1.0e-6f, 1.0e6f })
    {
        roll->zoomX = zoom;
        roll->zoomY = zoom;
        EXPECT_NO_FATAL_FAILURE (paintGrid());
    }
}

TEST_P (RollGridPaintTest, ApronShadesOutsideThePlayableRange)
{
    const auto paintApron = [this]
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->drawScrollApron (g);
        return image;
    };
    const auto bg = getTheme().getBackgroundColour();
    const auto fill = juce::Colour (static_cast<juce::uint8> (bg.getRed() * 0.7407407f),
                                    static_cast<juce::uint8> (bg.getGreen() * 0.7407407f),
                                    static_cast<juce::uint8> (bg.getBlue() * 0.7407407f), bg.getAlpha());
    const int hh = roll->headerHeight;
    const int midX = roll->keyboardWidth + 300;

    auto image = paintApron();  // rows 55.. in view, from beat 0: nothing outside
    EXPECT_TRUE (image.getPixelAt (midX, hh + 2).isTransparent());
    EXPECT_TRUE (image.getPixelAt (midX, roll->getHeight() - 2).isTransparent());
    EXPECT_TRUE (image.getPixelAt (roll->keyboardWidth + 2, hh + 100).isTransparent());

    roll->scrollRows = -6.0f;  // above the highest row
    image = paintApron();
    EXPECT_EQ (image.getPixelAt (midX, hh + 1), fill);
    EXPECT_TRUE (image.getPixelAt (midX, static_cast<int> (roll->noteNumberToY (127)) + 2).isTransparent());

    roll->scrollRows = 109.0f;  // below the lowest row
    image = paintApron();
    const float bottom = roll->noteNumberToY (0) + roll->getRowHeight();
    ASSERT_LT (bottom + 30.0f, static_cast<float> (roll->getHeight()));
    EXPECT_EQ (image.getPixelAt (midX, static_cast<int> (bottom) + 29), fill);

    roll->scrollRows = 55.0f;
    roll->viewStartBeat = -4.0f;  // before beat 0
    image = paintApron();
    const auto left = image.getPixelAt (roll->keyboardWidth + 1, hh + 100);
    EXPECT_EQ (left.getAlpha(), 0x73);
    EXPECT_EQ (left.withAlpha (1.0f), juce::Colours::black);
    EXPECT_FALSE (image.getPixelAt (static_cast<int> (roll->beatToX (0.0)) - 1, hh + 100).isTransparent());
    EXPECT_TRUE (image.getPixelAt (static_cast<int> (roll->beatToX (0.0)) + 1, hh + 100).isTransparent());

    roll->setSize (0, 0);
    EXPECT_NO_FATAL_FAILURE ({ juce::Image tiny (juce::Image::ARGB, 1, 1, true); juce::Graphics g (tiny); roll->drawScrollApron (g); });
}

class RollGridCacheTest : public RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        savedSoftware = AppSettings::getInstance().useSoftwareRenderer;
        AppSettings::getInstance().useSoftwareRenderer = false;
        AppSettings::getInstance().autoExpandTimeline = true;
    }
    void TearDown() override
    {
        AppSettings::getInstance().useSoftwareRenderer = savedSoftware;
        RollTest::TearDown();
    }

    juce::Image paint (float scale = 1.0f, bool direct = false)
    {
        juce::Image image (juce::Image::ARGB, static_cast<int> (roll->getWidth() * scale),
                           static_cast<int> (roll->getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        if (direct)
            roll->renderGrid (g);
        else
            roll->drawGrid (g);
        return image;
    }

    int builds() const { return roll->gridCache.builds; }
    bool savedSoftware = false;
};

TEST_F (RollGridCacheTest, BuiltOnTheSecondPaintWithAnUnchangedKey)
{
    paint();
    EXPECT_EQ (builds(), 0);
    paint();
    EXPECT_EQ (builds(), 1);
    const auto cached = paint();
    EXPECT_EQ (builds(), 1);

    const auto direct = paint (1.0f, true);
    for (int y = 0; y < direct.getHeight(); y += 7)
        for (int x = 0; x < direct.getWidth(); x += 5)
        {
            const auto a = cached.getPixelAt (x, y), b = direct.getPixelAt (x, y);
            ASSERT_LE (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                           + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha()), 4)
                << x << "," << y;
        }

    roll->scrollByRows (1);  // a changed key draws directly, then builds again
    paint();
    EXPECT_EQ (builds(), 1);
    paint();
    EXPECT_EQ (builds(), 2);

    roll->setSize (900, 500);
    paint();
    EXPECT_EQ (builds(), 2);
    paint();
    EXPECT_EQ (builds(), 3);
    EXPECT_EQ (roll->gridCache.image.getWidth(), 900);

    paint (2.0f);  // same key at another display scale: rebuilt at once
    EXPECT_EQ (builds(), 4);
    EXPECT_EQ (roll->gridCache.image.getWidth(), 1800);
    EXPECT_FLOAT_EQ (roll->gridCache.cachedScale, 2.0f);
}

// A repaint of a small part (an overlay's frame) draws that part only: the image waits for a
// paint that shows most of the layer.
TEST_F (RollGridCacheTest, ASmallRepaintDrawsItsPartWithoutBuildingTheImage)
{
    const juce::Rectangle<int> part (roll->getWidth() - 300, roll->getHeight() - 250, 260, 200);
    const auto paintPart = [&] {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (part);
        roll->drawGrid (g);
        return image;
    };
    paint();
    const auto small = paintPart();
    EXPECT_EQ (builds(), 0);
    paintPart();
    EXPECT_EQ (builds(), 0);

    const auto direct = paint (1.0f, true);
    for (int y = part.getY(); y < part.getBottom() - 1; y += 3)
        for (int x = part.getX(); x < part.getRight() - 1; x += 3)
            ASSERT_EQ (small.getPixelAt (x, y), direct.getPixelAt (x, y)) << x << "," << y;

    paint();  // most of the layer with the same key
    EXPECT_EQ (builds(), 1);
    paintPart();  // from the image
    EXPECT_EQ (builds(), 1);
}

TEST_F (RollGridCacheTest, NeverBuiltWithTheSoftwareRenderer)
{
    AppSettings::getInstance().useSoftwareRenderer = true;
    for (int i = 0; i < 3; ++i)
        paint();
    EXPECT_EQ (builds(), 0);
    EXPECT_FALSE (roll->gridCache.image.isValid());
}

TEST_F (RollGridCacheTest, KeyFollowsEveryInputItCovers)
{
    const float savedTone = getTheme().gridTone;
    const auto base = roll->computeGridCacheKey();
    EXPECT_EQ (roll->computeGridCacheKey(), base);
    const std::vector<std::pair<const char*, std::function<void (PianoRollEditor&)>>> changes = {
        { "view start", [] (PianoRollEditor& r) { r.viewStartBeat += 0.5f; } },
        { "rows", [] (PianoRollEditor& r) { r.scrollRows += 1.0f; } },
        { "zoom x", [] (PianoRollEditor& r) { r.zoomX *= 2.0f; } },
        { "zoom y", [] (PianoRollEditor& r) { r.zoomY *= 2.0f; } },
        { "opacity", [] (PianoRollEditor& r) { r.uiGridOp = 0.3f; } },
        { "numerator", [] (PianoRollEditor& r) { r.timeSigNumerator = 3; } },
        { "denominator", [] (PianoRollEditor& r) { r.timeSigDenominator = 8; } },
        { "start bar", [] (PianoRollEditor& r) { r.loopStartBar = 2.5; } },
        { "timeline", [] (PianoRollEditor& r) { r.timelineBeats = 128; } },
        { "width", [] (PianoRollEditor& r) { r.setSize (r.getWidth() + 1, r.getHeight()); } },
        { "division", [] (PianoRollEditor& r) { r.uiGridFixed = 3; } },
        { "triplet", [] (PianoRollEditor& r) { r.uiTriplet = true; } },
        { "dotted", [] (PianoRollEditor& r) { r.uiGridDotted = true; } },
        { "lines", [] (PianoRollEditor& r) { r.uiGridVis = false; } },
        { "flat", [] (PianoRollEditor& r) { r.flatBackground = true; } },
        { "edo", [] (PianoRollEditor& r) { r.edoDivisions = 19; } },
        { "scale", [] (PianoRollEditor& r) { r.setScaleHighlight (true, 2, 1, false); } },
        { "predictor", [] (PianoRollEditor& r) { r.scalePredictor = true; } },
        { "groove", [] (PianoRollEditor& r) { r.grooveSettings.swing = 0.5f; } },
        { "groove dialog", [] (PianoRollEditor& r) { r.grooveDialogOpen = true; } },
        { "tone", [savedTone] (PianoRollEditor&) { getTheme().gridTone = savedTone > 0.0f ? -0.5f : 0.5f; } },
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        roll.reset();
        roll = std::make_unique<PianoRollEditor> (seq);
        roll->setSize (1046, 600);
        const auto before = roll->computeGridCacheKey();
        change (*roll);
        EXPECT_NE (roll->computeGridCacheKey(), before);
        getTheme().gridTone = savedTone;
    }
}

INSTANTIATE_TEST_SUITE_P (SkinsAndScales, RollGridPaintTest, RollSkinScaleTest::skinsAndScales(), RollSkinScaleTest::paramName);

} // namespace
} // namespace tq::test
