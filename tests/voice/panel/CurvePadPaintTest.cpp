// The curve pad painted into an image at UI scales 1 and 2: the pixels that carry its state
// (grid, handle lines and their crossings, the input area, readouts, SNAP/FREE, axis labels and
// the level strip). Text is checked by where its colour lands, not by its glyphs.

#include "WidgetTestSupport.h"

#include "voice/panel/CurvePad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using test::pixelsNear;

// The bare plot colour, on which the expected shades are built. It is opaque and slightly blue, so
// on it the green measure gives 7 - 7 = 0 and the yellow one 7 - 12 = -5.
const juce::Colour kField (0xFF07070C);

juce::Colour over (juce::Colour base, juce::uint32 argb)
{
    // The alpha in argb decides the mix: 0x22334155 has alpha 34 of 255, so the red channel moves
    // from 7 only to about 13, not to 0x33.
    return base.overlaidWith (juce::Colour (argb));
}

juce::Rectangle<int> around (juce::Point<float> p, int r)
{
    // The side is 2r + 1, an odd number, so the rounded point is the exact middle: r = 0 probes a
    // single pixel, r = 2 a block of 5 by 5.
    return juce::Rectangle<int> (2 * r + 1, 2 * r + 1).withCentre (p.roundToInt());
}

// How strongly a green (green minus red) or yellow (red minus blue) mark shows in the area: the
// largest difference of its pixels.
template <typename Measure>
int strongest (const juce::Image& image, juce::Rectangle<int> area, Measure measure)
{
    // -255 is the lowest difference two 8-bit channels can have. An area with no pixels in the
    // image returns it, which fails a "greater than" check on that area but passes a "less than"
    // one.
    int best = -255;
    // Outside the image getPixelAt returns transparent black, whose difference of 0 would beat the
    // -5 that the bare field gives for yellow.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, measure (image.getPixelAt (x, y)));
    return best;
}

int greenExcess (const juce::Image& image, juce::Rectangle<int> area)
{
    return strongest (image, area, [] (juce::Colour c) { return c.getGreen() - c.getRed(); });
}

int yellowExcess (const juce::Image& image, juce::Rectangle<int> area)
{
    return strongest (image, area, [] (juce::Colour c) { return c.getRed() - c.getBlue(); });
}

// Each test runs once per UI scale, given in percent. Members are built in this order and
// destroyed in reverse, so the pad is laid out and painted with JUCE running and the scale set,
// and is gone before either ends.
class CurvePadPaint : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        pad.setBounds (0, 0, 240, 180);
        pad.setVisible (true);
    }
    // Renders the pad's state at the moment of the call. An image taken earlier does not follow
    // later changes, so tests paint again after each change.
    juce::Image paint() { return test::paintWidget (pad); }

    juce::ScopedJuceInitialiser_GUI gui;
    test::ScopedUiScale scale { GetParam() };
    CurvePad pad;
};

TEST_P (CurvePadPaint, GridAndSnapButton)
{
    // All five outputs sit at 0.95, which keeps the curve near the top and away from the rows
    // sampled at 0.4 and 0.5 of the height.
    const float high[5] = { 0.95f, 0.95f, 0.95f, 0.95f, 0.95f };
    const float xs[5] = { 0, 0.25f, 0.5f, 0.75f, 1 };
    pad.setPoints (xs, high);
    auto image = paint();
    const auto a = pad.plotArea();
    // The first of the vertical lines at eighths of the width. The probe row at 0.4 of the height
    // keeps clear of the horizontal line at one half, and three pixels to the right the field must
    // be bare.
    const int gx = static_cast<int> (a.getWidth() / 8.0f + a.getX());
    const int gy = static_cast<int> (a.getHeight() / 2.0f);
    const int row = static_cast<int> (a.getHeight() * 0.4f);
    EXPECT_LE (test::colourDistance (image.getPixelAt (gx, row), over (kField, 0x22334155)), 2) << "vertical grid line";
    EXPECT_EQ (image.getPixelAt (gx + 3, row), kField);
    // 0.8 of the width falls between 6/8 and 7/8, so the colour found here comes from the
    // horizontal line and not from a vertical one.
    EXPECT_LE (test::colourDistance (image.getPixelAt (static_cast<int> (a.getX() + a.getWidth() * 0.8f), gy), over (kField, 0x22334155)), 2);

    const auto snap = pad.snapButtonArea().toNearestInt();
    // Two pixels in from the left edge at mid-height, a spot that shows the button's fill rather
    // than its text.
    const auto inside = snap.getTopLeft().translated (2, snap.getHeight() / 2);
    EXPECT_LE (test::colourDistance (image.getPixelAt (inside.x, inside.y), over (kField, 0x5522C55E)), 6);
    EXPECT_GT (pixelsNear (image, juce::Colour (0xFFA7F3D0), snap, 60), 0) << "SNAP text";
    // The first paint showed snapping on without any setup, so one press has to turn it off. The
    // text is then checked both ways: the old colour gone, the new one present.
    pad.mouseDown (test::widgetMouse (pad, pad.snapButtonArea().getCentre()));
    image = paint();
    EXPECT_LE (test::colourDistance (image.getPixelAt (inside.x, inside.y), juce::Colour (0xFF252530)), 6);
    EXPECT_EQ (pixelsNear (image, juce::Colour (0xFFA7F3D0), snap, 60), 0);
    EXPECT_GT (pixelsNear (image, juce::Colour (0xFF94A3B8), snap, 60), 0) << "FREE text";
}

TEST_P (CurvePadPaint, HandlesShadeBelowTheirLinesAndCrossWhereTheCurveReachesThem)
{
    // y = x^4: the curve reaches 0.6 at x = 0.88 and 0.3 at x = 0.74.
    pad.points = { { 0, 0, 1.0f }, { 1, 1, 0 } };
    float values[2] = { 0.6f, 0.3f };
    // Index 0 is the upper, green ON handle and index 1 the lower, yellow OFF handle. The pad
    // reads the values through this callback when it needs them.
    pad.getHandleValue = [&] (int k) { return values[k]; };
    pad.setHandleValue = [&] (int k, float v) { values[k] = v; };
    const auto image = paint();
    const auto a = pad.plotArea();
    const float yOn = pad.toPixel (0, 0.6f).y, yOff = pad.toPixel (0, 0.3f).y;

    // The darkening: 0.16 between the lines, 0.34 below the lower one.
    const int x = static_cast<int> (a.getX() + a.getWidth() * 0.3f) + 2;
    const auto between = image.getPixelAt (x, static_cast<int> ((yOn + yOff) / 2.0f));
    const auto below = image.getPixelAt (x, static_cast<int> (yOff + 10.0f));
    // 87/255 is 0.34 and 41/255 is 0.16, the two darkening strengths written in 8-bit steps.
    EXPECT_LE (test::colourDistance (below, kField.interpolatedWith (juce::Colours::black, 87.0f / 255.0f)), 3);
    EXPECT_LE (test::colourDistance (between, kField.interpolatedWith (juce::Colours::black, 41.0f / 255.0f)), 3);

    EXPECT_GT (greenExcess (image, juce::Rectangle<int> (x, static_cast<int> (yOn) - 1, 1, 3)), 20) << "ON line";
    // Pixel n covers n to n + 1, so half a pixel comes off before rounding: a line at 100.2 gives
    // 99.7 and so row 100, the row that contains it.
    const auto yellowLine = image.getPixelAt (x, juce::roundToInt (yOff - 0.5f));
    EXPECT_GT (yellowLine.getRed() - yellowLine.getBlue(), 15) << "OFF line";

    // Dashed crossings at the inverse of each value, reaching down to the plot bottom.
    for (const auto& [value, red] : { std::pair { 0.6f, false }, std::pair { 0.3f, true } })
    {
        // The curve is inset by 6 pixels on both sides of the plot. In a plot 240 wide starting at
        // 0, the inverse of 0.6 is 0.88 and the crossing lies at 228 * 0.88 + 6, about 206.7.
        const float xc = (a.getWidth() - 12.0f) * pad.inverse (value) + a.getX() + 6.0f;
        const int y0 = static_cast<int> (pad.toPixel (0, value).y) + 20, y1 = static_cast<int> (pad.snapButtonArea().getY()) - 1;  // above the SNAP button
        const juce::Rectangle<int> column (juce::roundToInt (xc) - 1, y0, 2, y1 - y0);
        // right of it the curve runs above the line; the rows start below the labels at any scale
        const juce::Rectangle<int> beside = column.translated (6, 0);
        // The flag called red marks the OFF handle, whose colour is measured as yellow. Comparing
        // with the strip beside it cancels tint common to both, leaving the dashes to supply the
        // margin of 4.
        if (! red)
            EXPECT_GT (greenExcess (image, column), greenExcess (image, beside) + 4) << "ON crossing at " << xc;
        else
            EXPECT_GT (yellowExcess (image, column), yellowExcess (image, beside) + 4) << "OFF crossing at " << xc;
    }
    EXPECT_FALSE (pad.handleLabelAreas[0].isEmpty());
    EXPECT_GT (greenExcess (image, pad.handleLabelAreas[0].toNearestInt()), 60) << "ON label and arrow";
}

TEST_P (CurvePadPaint, AHandleLightsUpWhileThePointerIsNearItsLine)
{
    pad.getHandleValue = [] (int k) { return k == 0 ? 0.6f : 0.3f; };
    pad.setHandleValue = [] (int, float) {};
    const float yOn = pad.toPixel (0, 0.6f).y;
    // Columns 30 to 69, well away from the pointer at x = 100, so the whole line has to brighten
    // and not just the part under the pointer.
    const juce::Rectangle<int> line (30, static_cast<int> (yOn) - 1, 40, 3);
    const int quiet = greenExcess (paint(), line);
    pad.mouseMove (test::widgetMouse (pad, { 100.0f, yOn + 3.0f }, {}));
    const int hot = greenExcess (paint(), line);
    EXPECT_GT (hot, quiet + 60);
    // The exit event carries the same position near the line, so it is the leaving itself that
    // must clear the highlight. Painting is then expected to give exactly the quiet value again.
    pad.mouseExit (test::widgetMouse (pad, { 100.0f, yOn + 3.0f }, {}));
    EXPECT_EQ (greenExcess (paint(), line), quiet);
}

TEST_P (CurvePadPaint, InputAreaReadoutAndLevelStrip)
{
    float level = 0.5f;
    pad.getInputLevel = [&] { return level; };
    pad.inputPeak = 0.75f;
    auto image = paint();
    // Both probes have the same output, 0.1, and lie under the curve. They differ only in input:
    // 0.3 is left of the level 0.5 and 0.7 is right of it.
    const auto under = pad.toPixel (0.3f, 0.1f), beyond = pad.toPixel (0.7f, 0.1f);
    EXPECT_GT (greenExcess (image, around (under, 0)), greenExcess (image, around (beyond, 0)) + 10) << "area up to the input";

    const auto q = pad.toPixel (0.5f, 0.5f);
    EXPECT_LE (test::colourDistance (image.getPixelAt (juce::roundToInt (q.x), juce::roundToInt (q.y)), juce::Colour (0xFFEAB308)), 40)
        << "the input dot over the readout dot";
    // The value is written at the left edge of the plot, just above the height of the curve's
    // output, so the box follows q.y.
    const juce::Rectangle<int> readout (juce::roundToInt (pad.plotArea().getX() + 3.0f), juce::roundToInt (q.y - 12.0f), 56, 11);
    EXPECT_GT (pixelsNear (image, juce::Colour (0xFFE2E8F0), readout, 40), 0) << "the readout value";

    const auto a = pad.plotArea();
    // The middle row of the strip along the bottom edge: for a pad 180 high, 180 - 9 + 1.5 + 3 =
    // 175.5, read as row 175.
    const float stripY = static_cast<float> (pad.getHeight()) - 9.0f + 1.5f + 3.0f;
    const float stripX = a.getX() + 6.0f, stripW = a.getWidth() - 12.0f;
    const auto filled = image.getPixelAt (static_cast<int> (stripX + stripW * 0.25f), static_cast<int> (stripY));
    // 0.6 lies past the level at 0.5 and before the peak at 0.75, so only the strip's background
    // may show.
    const auto empty = image.getPixelAt (static_cast<int> (stripX + stripW * 0.6f), static_cast<int> (stripY));
    EXPECT_GT (filled.getGreen(), 100) << "level bar up to the input";
    EXPECT_LE (test::colourDistance (empty, juce::Colour (0xFF060B14)), 6);
    const auto tick = image.getPixelAt (juce::roundToInt (stripX + stripW * 0.75f), static_cast<int> (stripY));
    EXPECT_GT (tick.getBrightness(), 0.5f) << "peak tick";

    // Silence: no area, no readout, the dot at the curve's start.
    level = 0.0f;
    image = paint();
    EXPECT_LE (greenExcess (image, around (under, 0)), greenExcess (image, around (beyond, 0)) + 2);
    EXPECT_EQ (pixelsNear (image, juce::Colour (0xFFE2E8F0), readout, 40), 0);
    const auto start = pad.toPixel (0, 0);
    EXPECT_GT (pixelsNear (image, juce::Colour (0xFFEAB308), around (start, 2), 60), 0);
}

TEST_P (CurvePadPaint, HoldReadoutReplacesTheInputReadout)
{
    float held = 0.8f;
    // The input stays at 0.5, a level that gives a readout when nothing is held, so its absence
    // below is due to the hold.
    pad.getInputLevel = [] { return 0.5f; };
    pad.isHoldActive = [] { return true; };
    pad.getHoldValue = [&] { return held; };
    const auto image = paint();
    const float y = pad.toPixel (0, 0.8f).y;
    const juce::Rectangle<int> hold (juce::roundToInt (pad.plotArea().getX() + 3.0f), juce::roundToInt (y - 12.0f), 70, 11);
    EXPECT_GT (pixelsNear (image, juce::Colour (0xFFEAB308), hold, 40), 0) << "HOLD text";
    // The area is 30 pixels wide so that it takes in dashes as well as gaps; the strongest pixel
    // counts. Six rows lower almost no yellow may remain, which tells a line from a filled area.
    EXPECT_GT (yellowExcess (image, juce::Rectangle<int> (150, juce::roundToInt (y) - 1, 30, 3)), 100) << "the dashed hold line";
    EXPECT_LT (yellowExcess (image, juce::Rectangle<int> (150, juce::roundToInt (y) + 6, 30, 3)), 20);
    const auto q = pad.toPixel (0.5f, 0.5f);
    const juce::Rectangle<int> readout (juce::roundToInt (pad.plotArea().getX() + 3.0f), juce::roundToInt (q.y - 12.0f), 56, 11);
    EXPECT_EQ (pixelsNear (image, juce::Colour (0xFFE2E8F0), readout, 40), 0) << "no input readout while holding";
}

TEST_P (CurvePadPaint, AxisLabelsOnlyWithAxes)
{
    const juce::Colour label (0xFF64748B);
    pad.showAxes = true;
    auto image = paint();
    const auto a = pad.plotArea();
    // Both boxes are fixed while the axes are on and used again with them off, so the second paint
    // is searched in the same places even though the plot has moved to x = 0.
    const juce::Rectangle<int> left (0, static_cast<int> (a.getHeight() / 2.0f) - 20, 12, 40);
    const juce::Rectangle<int> bottom (static_cast<int> (a.getCentreX()) - 20, pad.getHeight() - 11, 40, 11);
    EXPECT_GT (pixelsNear (image, label, left, 40), 0) << "OUTPUT";
    EXPECT_GT (pixelsNear (image, label, bottom, 40), 0) << "INPUT";
    pad.showAxes = false;
    image = paint();
    EXPECT_EQ (pad.plotArea().getX(), 0.0f);
    EXPECT_EQ (pixelsNear (image, label, left, 40), 0);
    EXPECT_EQ (pixelsNear (image, label, bottom, 40), 0);
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique;
// the scales give Scale100 and Scale200.
INSTANTIATE_TEST_SUITE_P (UiScales, CurvePadPaint, ::testing::Values (100, 200),
                          [] (const auto& info) { return "Scale" + std::to_string (info.param); });

} // namespace
} // namespace tq
