// The saved-shape thumbnail: where the curve lands in the 56 x 22 picture and in what colour.

#include "tools/library/ShapeThumbnail.h"

#include "app/Theme.h"
#include "tools/LibraryFakes.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// The rows in a column whose pixel is mostly opaque: a stroke 1.6 wide centred on y covers
// rows y - 1 and y for a whole y.
juce::String opaqueRows (const juce::Image& image, int x)
{
    juce::StringArray rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() > 100)
            rows.add (juce::String (y));
    return rows.joinIntoString (",");
}

TEST (ShapeThumbnail, CurvePositionsForBothRanges)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case
    {
        const char* what;
        CCPointList points;
        bool range01;
        const char* rowsAtMiddle;
    };
    const Case cases[] = {
        { "top of a -1..1 curve", { ccPoint (0, 1), ccPoint (1, 1) }, false, "1,2" },
        { "bottom of a -1..1 curve", { ccPoint (0, -1), ccPoint (1, -1) }, false, "19,20" },
        { "0 of a 0..1 curve is the bottom", { ccPoint (0, 0), ccPoint (1, 0) }, true, "19,20" },
        { "0.5 of a 0..1 curve is the middle", { ccPoint (0, 0.5), ccPoint (1, 0.5) }, true, "10,11" },
        { "values past the range are clamped", { ccPoint (0, 7), ccPoint (1, 7) }, false, "1,2" },
        { "empty curve: 0", {}, false, "10,11" },
    };
    for (const auto& c : cases)
    {
        const auto image = renderShapeThumbnail (c.points, c.range01);
        EXPECT_EQ (image.getWidth(), 56);
        EXPECT_EQ (image.getHeight(), 22);
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (opaqueRows (image, 28), c.rowsAtMiddle) << c.what;
        // the samples run from x 2 to x 54; outside them the picture stays transparent
        EXPECT_EQ (opaqueRows (image, 0), "") << c.what;
        EXPECT_EQ (opaqueRows (image, 55), "") << c.what;
    }
}

TEST (ShapeThumbnail, StrokedInTheAccentAlongARamp)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto image = renderShapeThumbnail ({ ccPoint (0, -1), ccPoint (1, 1) }, false);
    // y = 11 - 9 (2x - 1) at x = (px - 2) / 52: the ramp climbs from row 20 to row 2
    EXPECT_EQ (opaqueRows (image, 4), "18,19");
    EXPECT_EQ (opaqueRows (image, 52), "2");
    const auto accent = getTheme().getAccentColour();
    const auto pixel = image.getPixelAt (28, 10);
    ASSERT_GT (pixel.getAlpha(), 100);
    EXPECT_NEAR (pixel.getRed(), accent.getRed(), 12);
    EXPECT_NEAR (pixel.getGreen(), accent.getGreen(), 12);
    EXPECT_NEAR (pixel.getBlue(), accent.getBlue(), 12);
}

} // namespace
} // namespace tq::test
