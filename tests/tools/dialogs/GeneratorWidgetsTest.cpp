// The shared widgets: which releases click, the icon sampling, the saved-shape row's delete
// zone, and the states they paint (lit, pressed, selected, highlighted) read back by pixel.

#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/GeneratorWidgets.h"
#include "tools/dialogs/WaveformCanvas.h"

#include "app/Theme.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using test::kLeft;
using test::mouseAt;

class WidgetTest : public ::testing::TestWithParam<int>
{
protected:
    // The scale is set before the GUI initialiser is created and restored after it is released,
    // since members are destroyed in reverse order.
    test::ScopedUiScale scale { GetParam() };
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_P (WidgetTest, WhichReleasesClick)
{
    struct Case
    {
        const char* name;
        bool glow;
        bool enabled;
        juce::Point<float> at;
        bool clicks;
    };
    // The right and bottom edges lie outside, so with a size of 60 by 20 the point at x = 60 does
    // not click, nor does the one at y = 20. The two buttons differ when disabled: the glow button
    // ignores the release and the icon button still clicks.
    const Case cases[] = {
        { "glow inside", true, true, { 5.0f, 5.0f }, true },
        { "glow on the right edge is outside", true, true, { 60.0f, 5.0f }, false },
        { "glow disabled", true, false, { 5.0f, 5.0f }, false },
        { "icon inside", false, true, { 5.0f, 5.0f }, true },
        { "icon disabled still clicks", false, false, { 5.0f, 5.0f }, true },
        { "icon below", false, true, { 5.0f, 20.0f }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlowButton glow;
        WaveformIconButton icon;
        int clicks = 0;
        juce::Component& button = c.glow ? static_cast<juce::Component&> (glow) : icon;
        glow.onClick = icon.onClick = [&] { ++clicks; };
        button.setSize (60, 20);
        button.setEnabled (c.enabled);
        // No press is sent first: the release position alone decides whether the button clicks.
        button.mouseUp (mouseAt (button, c.at, {}));
        EXPECT_EQ (clicks, c.clicks ? 1 : 0);
    }
    // The button itself stays enabled; JUCE's isEnabled also looks at the parents, and that is
    // what has to stop the click here.
    GlowButton parentless;
    juce::Component parent;
    int clicks = 0;
    parent.addAndMakeVisible (parentless);
    parentless.setSize (60, 20);
    parentless.onClick = [&] { ++clicks; };
    parent.setEnabled (false);
    parentless.mouseUp (mouseAt (parentless, { 5.0f, 5.0f }, {}));
    EXPECT_EQ (clicks, 0);  // a disabled parent disables the button
}

TEST_P (WidgetTest, IconFromCurve)
{
    WaveformIconButton b;
    b.setIconFromCurve ({}, false);
    // 41 samples split the width into 40 equal steps, so index 20 lies at x = 0.5. An empty curve
    // gives a flat line, at 0 or, with the flag set, at -1.
    ASSERT_EQ (b.icon.size(), 41u);
    EXPECT_FLOAT_EQ (b.icon.front().y, 0.0f);
    EXPECT_FLOAT_EQ (b.icon[20].x, 0.5f);
    b.setIconFromCurve ({}, true);
    EXPECT_FLOAT_EQ (b.icon[7].y, -1.0f);  // bottom line
    CCPoint half;
    half.v = 0.5;
    b.setIconFromCurve ({ half }, true);
    // With the flag set, values from 0 to 1 are spread over -1 to 1, so 0.5 becomes 2 * 0.5 - 1 =
    // 0. A single point holds its value up to the last sample.
    EXPECT_FLOAT_EQ (b.icon[40].y, 0.0f);
    CCPoint high;
    high.v = 3.0;
    b.setIconFromCurve ({ high }, false);
    EXPECT_FLOAT_EQ (b.icon[3].y, 1.0f);  // clamped
}

TEST_P (WidgetTest, GlowLooksByPixel)
{
    const juce::Colour accent (0xFF22C55E);
    const auto bodyPixel = [] (GlowButton& b) { return test::paintToImage (b).getPixelAt (4, b.getHeight() - 4); };
    GlowButton b;
    b.setSize (80, 30);
    const auto off = bodyPixel (b);
    EXPECT_LT (off.getGreen(), 30);
    b.lit = true;
    const auto lit = bodyPixel (b);
    // lit, not hovered: the bottom is accent / 1.4 near the bottom of the gradient
    EXPECT_NEAR (lit.getGreen(), accent.getGreen() / 1.4f, 14.0f);
    EXPECT_GT (lit.getGreen(), 100);
}

TEST_P (WidgetTest, SelectedIconButtonTintsInTheAccent)
{
    WaveformIconButton b;
    b.setSize (40, 24);
    const auto plain = test::paintToImage (b).getPixelAt (2, 3);
    b.selected = true;
    const auto selected = test::paintToImage (b).getPixelAt (2, 3);
    const auto accent = getTheme().getAccentColour();
    // Adds up the differences of the three channels, so a smaller number means closer to the
    // accent. Comparing two distances keeps the test independent of how strong the tint is.
    const auto towards = [&accent] (juce::Colour c) {
        return std::abs (c.getRed() - accent.getRed()) + std::abs (c.getGreen() - accent.getGreen())
               + std::abs (c.getBlue() - accent.getBlue());
    };
    EXPECT_LT (towards (selected), towards (plain));
}

TEST_P (WidgetTest, SliderLookDrawsTrackValueAndThumb)
{
    PitchPointSliderLookAndFeel look;
    juce::Slider slider;
    slider.setSize (200, 30);
    // The image starts out transparent, so alpha tells what was drawn. A height of 31 gives an
    // exact middle row, 15.
    juce::Image image (juce::Image::ARGB, 200, 31, true);
    {
        // The inner scope ends the Graphics object before any pixel is read, so the drawing is
        // finished by then.
        juce::Graphics g (image);
        look.drawLinearSlider (g, 0, 0, 200, 31, 100.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
    }
    const auto accent = getTheme().getAccentColour();
    const auto value = image.getPixelAt (50, 15);  // the lit part left of the thumb
    const auto track = image.getPixelAt (150, 15);
    EXPECT_GT (value.getAlpha(), 100);
    EXPECT_LT (track.getAlpha(), 60);
    EXPECT_GT (image.getPixelAt (100, 10).getAlpha(), 200);  // the thumb
    EXPECT_EQ (image.getPixelAt (100, 2).getAlpha(), 0);      // no halo while not dragged
    (void) accent;
}

TEST_P (WidgetTest, SavedShapeRowDeleteZone)
{
    int deletes = 0;
    SavedShapeRow row ("Shape 01", juce::Image(), [&] { ++deletes; });
    int w = 0, h = 0;
    row.getIdealSize (w, h);
    EXPECT_EQ (w, 214);
    EXPECT_EQ (h, 24);
    row.setSize (w, h);
    struct Case
    {
        int x, y;
        bool inZone;
    };
    // In a row 214 wide the delete zone is the last 26 pixels, x from 188 to 213. Both sides of
    // each limit are tested, and a point above the row does not count even though its x fits.
    const Case cases[] = { { 187, 5, false }, { 188, 5, true }, { 213, 23, true }, { 214, 5, false }, { 200, -1, false } };
    for (const auto& c : cases)
    {
        row.mouseMove (mouseAt (row, { static_cast<float> (c.x), static_cast<float> (c.y) }, {}));
        EXPECT_EQ (row.deleteHover, c.inZone) << c.x << "," << c.y;
    }
    row.mouseMove (mouseAt (row, { 200.0f, 5.0f }, {}));
    row.mouseExit (mouseAt (row, { 200.0f, 5.0f }, {}));
    // Leaving the row clears the hover even though the last position was inside the zone;
    // otherwise the row would keep its delete state.
    EXPECT_FALSE (row.deleteHover);
    // outside a menu the release only calls the delete action
    row.mouseUp (mouseAt (row, { 200.0f, 5.0f }, {}));
    row.mouseUp (mouseAt (row, { 20.0f, 5.0f }, {}));
    // Two releases but one delete: the one at x = 20 is outside the zone.
    EXPECT_EQ (deletes, 1);

    // the cross shows in red while the zone is hovered (the row counts as highlighted)
    SavedShapeRow narrow ("x", juce::Image(), {});
    narrow.setSize (20, 24);
    // The zone cannot be wider than the row, so at a width of 20 it shrinks from 26 to 20.
    EXPECT_EQ (narrow.deleteZoneWidth(), 20);
}

INSTANTIATE_TEST_SUITE_P (Scales, WidgetTest, ::testing::Values (100, 200));

// ---- the canvas's painted state --------------------------------------------------------------

class CanvasPaintTest : public ::testing::TestWithParam<int>
{
protected:
    test::ScopedUiScale scale { GetParam() };
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_P (CanvasPaintTest, LinkToggleSelectionAndBackground)
{
    const float s = GetParam() / 100.0f;
    WaveformCanvas canvas;
    canvas.setSize (460, 194);
    auto image = test::paintToImage (canvas);
    // The canvas size is in fixed pixels while the toggle scales: its left edge is 460 - 22 = 438
    // at 100 percent and 460 - 44 = 416 at 200. The bounds are read after a paint, as they are
    // again at the end, where a canvas without points has none.
    EXPECT_EQ (canvas.linkToggleBounds, juce::Rectangle<float> (460 - 22 * s, 6 * s, 14 * s, 14 * s));
    EXPECT_EQ (image.getPixelAt (3, 150), juce::Colour (0xff050508));  // background away from grid and curve
    EXPECT_EQ (image.getPixelAt (0, 150), juce::Colour (0xff252530));  // border

    // Counts strongly green pixels with little red, so the grey border and white marks are left
    // out.
    const auto greenIn = [] (const juce::Image& im, juce::Rectangle<float> r) {
        int green = 0;
        for (int y = static_cast<int> (r.getY()); y < static_cast<int> (r.getBottom()); ++y)
            for (int x = static_cast<int> (r.getX()); x < static_cast<int> (r.getRight()); ++x)
            {
                const auto c = im.getPixelAt (x, y);
                if (c.getGreen() > 150 && c.getRed() < 90)
                    ++green;
            }
        return green;
    };
    EXPECT_EQ (greenIn (image, canvas.linkToggleBounds), 0);
    canvas.tiedEndpoints = true;
    image = test::paintToImage (canvas);
    EXPECT_GT (greenIn (image, canvas.linkToggleBounds), 3);

    // the selected point is white and larger
    canvas.curveColour = juce::Colour (0xffff0000);
    canvas.selectedIndex = 1;
    image = test::paintToImage (canvas);
    const auto p = juce::Point<float> (canvas.xForTime (0.25), canvas.yForValue (1.0));
    EXPECT_GT (image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)).getGreen(), 200);
    // its flat handles show with diamonds 0.087899 x W to each side
    const int hx = juce::roundToInt (p.x + 0.087899f * 460.0f);
    EXPECT_GT (image.getPixelAt (hx, juce::roundToInt (p.y)).getGreen(), 90);

    canvas.setPoints ({});
    image = test::paintToImage (canvas);
    EXPECT_TRUE (canvas.linkToggleBounds.isEmpty());
}

TEST_P (CanvasPaintTest, GridLineWeights)
{
    WaveformCanvas canvas;
    // Without points no curve is drawn, so the sampled pixels show the grid alone.
    canvas.setPoints ({});
    canvas.setSize (400, 200);
    canvas.gridColumns = 16;
    canvas.gridRows = 16;
    auto image = test::paintToImage (canvas);
    // Sixteen columns over 400 pixels are 25 apart, which puts the middle line, column 8, at x =
    // 200.
    const auto column = [&image] (int i) { return image.getPixelAt (i * 400 / 16, 170).getRed(); };
    // middle > quarters > even > odd columns
    EXPECT_GT (column (8), column (4));
    EXPECT_GT (column (4), column (2));
    EXPECT_GT (column (2), column (1));
    EXPECT_EQ (column (12), column (4));
    // The value range covers the middle 90 percent of the height: row 0 is at y = 190 and row 16
    // at y = 10, with 11.25 pixels between rows. x = 13 falls between the columns at 0 and 25, so
    // no vertical line is read by mistake.
    const auto row = [&image] (int j) { return image.getPixelAt (13, static_cast<int> (0.95 * 200 - 0.9 * 200 * j / 16)).getRed(); };
    EXPECT_GT (row (4), row (2));  // a quarter of 16 rows is 4 lines: brighter
    EXPECT_GT (row (2), row (1));
    // with 4 rows a quarter is one line: no quarter weight for rows, but for columns
    canvas.gridColumns = 4;
    canvas.gridRows = 4;
    image = test::paintToImage (canvas);
    const auto row4 = [&image] (int j) { return image.getPixelAt (13, static_cast<int> (0.95 * 200 - 0.9 * 200 * j / 4)).getRed(); };
    const auto column4 = [&image] (int i) { return image.getPixelAt (i * 100, 170).getRed(); };
    EXPECT_LT (row4 (1), column4 (1));
    EXPECT_GT (row4 (2), row4 (1));
}

INSTANTIATE_TEST_SUITE_P (Scales, CanvasPaintTest, ::testing::Values (100, 200));

} // namespace
} // namespace tq
