// The modal kit's drawing: segment corners, the expression slider's stub and value text, the
// action button's fixed corner and the list row's clipping.

#include "pianoroll/modals/kit/RollModalKit.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Draws the kit's parts into off-screen images and checks them through sampled pixels, returned
// rectangles and the kit's running y. Each drawing test builds a RollModalKit on its own Graphics
// with a scale, a point outside the image and this accent. The row functions read k.x, k.w and
// k.y, so these are set before the call, and the slider and list rows then move k.y down for the
// next row.
const juce::Colour kAccent (0xFF3B82F6);

juce::Image blank (int w = 200, int h = 120)
{
    // Cleared to transparent, so the alpha read back comes only from what the test drew.
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    return image;
}

TEST (RollModalKit, ColourHelpers)
{
    // An amount of 1 halves each channel and keeps the alpha: 200, 100, 50 become 100, 50, 25.
    // modalScaled takes a plain factor instead, so its 0.5 also halves.
    EXPECT_EQ (modalDarkened (juce::Colour (0x80C86432), 1.0f), juce::Colour (0x80643219));
    EXPECT_EQ (modalScaled (juce::Colour (0xFF648CC8), 0.5f), juce::Colour (0xFF324664));
    // Black has to come out lighter, which multiplying the channels alone could not do.
    EXPECT_EQ (modalLightened (juce::Colour (0xFF000000)).getRed(), 33);
    EXPECT_NEAR (modalPerceivedBrightness (juce::Colours::white), 1.0f, 1e-5f);
}

TEST (RollModalKit, SegmentRoundsOnlyItsOuterCornersAtEveryScale)
{
    for (const float s : { 1.0f, 2.0f })
    {
        auto image = blank();
        juce::Graphics g (image);
        RollModalKit k { g, s, { -100.0f, -100.0f }, kAccent };
        // Covers pixels 20 to 99 across and 20 to 49 down, so the four samples are the outermost
        // pixels of its corners.
        const juce::Rectangle<float> r (20.0f, 20.0f, 80.0f, 30.0f);
        drawModalSegment (k, r, true, true, false, "A");
        // left corners rounded (corner pixel clear), right corners square (filled)
        EXPECT_LT (image.getPixelAt (20, 20).getAlpha(), 128) << s;
        EXPECT_GT (image.getPixelAt (99, 20).getAlpha(), 200) << s;
        EXPECT_GT (image.getPixelAt (99, 49).getAlpha(), 200) << s;
        EXPECT_LT (image.getPixelAt (20, 49).getAlpha(), 128) << s;
    }
}

TEST (RollModalKit, ExpressionSliderStubValueTextAndAdvance)
{
    for (const float s : { 1.0f, 2.0f })
    {
        auto image = blank (400, 200);
        juce::Graphics g (image);
        RollModalKit k { g, s, { -100.0f, -100.0f }, kAccent };
        k.x = 20.0f;
        k.w = 300.0f;
        k.y = 10.0f;
        const float h = 16.0f * s;
        const auto hit = modalExpressionSliderRow (k, "Pressure (Z) - AT", 0.5, h, false);
        const auto track = modalExpressionTrack (20.0f, 10.0f, 300.0f, h, s);
        EXPECT_EQ (hit, juce::Rectangle<float> (20.0f, track.getY() - 6.0f * s, 300.0f, 12.0f * s + 4.0f * s));
        // The row advances by its height plus 28 s: from 10 to 54 at scale 1 and to 98 at scale 2.
        EXPECT_FLOAT_EQ (k.y, 10.0f + h + 28.0f * s);
        // lit up to the value, faint beyond it; dimmed rows light at a quarter of the alpha
        const int cy = juce::roundToInt (track.getCentreY());
        // The value 0.5 splits the 300 px row at its middle; the samples lie a quarter and three
        // quarters along, well clear of the boundary.
        const auto lit = image.getPixelAt (20 + 75, cy);
        const auto faint = image.getPixelAt (20 + 225, cy);
        EXPECT_GT (lit.getAlpha(), 180) << s;
        EXPECT_LT (faint.getAlpha(), 60) << s;
        // Below the end of the first row at both scales, so the second slider is not drawn over
        // the first.
        k.y = 100.0f;
        modalExpressionSliderRow (k, "Slide (Y) - CC74", 0.5, h, true);
        const auto dim = image.getPixelAt (20 + 75, juce::roundToInt (modalExpressionTrack (20.0f, 100.0f, 300.0f, h, s).getCentreY()));
        // The two bounds set a dimmed row apart from both the lit part, above 180, and the faint
        // part, below 60.
        EXPECT_LT (dim.getAlpha(), 120) << s;
        EXPECT_GT (dim.getAlpha(), 60) << s;
    }
}

TEST (RollModalKit, CameraSliderRecordsTrackAndHit)
{
    auto image = blank (400, 200);
    juce::Graphics g (image);
    RollModalKit k { g, 2.0f, { -100.0f, -100.0f }, kAccent };
    k.x = 10.0f;
    k.w = 300.0f;
    k.y = 0.0f;
    const auto rects = modalCameraSliderRow (k, "Follow Smoothness", 0.0f, "0%", "Snappy", "Smooth");
    // The track is inset by half its height at each end, while the hit area keeps the full 300 px
    // of the row.
    EXPECT_EQ (rects.track.getX() - k.x, rects.track.getHeight() / 2.0f);
    EXPECT_FLOAT_EQ (rects.hit.getWidth(), 300.0f);
    EXPECT_FLOAT_EQ (rects.track.getWidth(), 300.0f - rects.track.getHeight());
}

TEST (RollModalKit, ActionButtonKeepsItsUnscaledCut)
{
    for (const float s : { 1.0f, 2.0f })
    {
        auto image = blank();
        juce::Graphics g (image);
        RollModalKit k { g, s, { -100.0f, -100.0f }, kAccent };
        drawModalActionButton (k, { 20.0f, 20.0f, 100.0f, 30.0f }, "CLOSE");
        // the top-right cut is 6 px at every scale: a pixel 2 px in from the corner stays clear,
        // one 8 px in is filled
        EXPECT_LT (image.getPixelAt (118, 21).getAlpha(), 40) << s;
        // Measured as across plus down from the corner at (120, 20), the first pixel's centre is 3
        // px away and this one's 12. A 6 px diagonal cut clears the first and misses the second;
        // one grown to 12 px at scale 2 would run through this pixel.
        EXPECT_GT (image.getPixelAt (110, 22).getAlpha(), 150) << s;
    }
}

TEST (RollModalKit, ListRowRecordsOnlyItsVisiblePart)
{
    auto image = blank (300, 200);
    juce::Graphics g (image);
    RollModalKit k { g, 1.0f, { -100.0f, -100.0f }, kAccent };
    k.x = 10.0f;
    k.w = 200.0f;
    const juce::Rectangle<float> clip (10.0f, 50.0f, 200.0f, 60.0f);
    k.y = 37.0f;  // half above the list
    const auto half = modalListRow (k, { "12-TET", true, false, true }, clip);
    // The row is 26 px high and spans 37 to 63; the list starts at 50, which leaves 13 px.
    EXPECT_EQ (half, juce::Rectangle<float> (10.0f, 50.0f, 200.0f, 13.0f));
    k.y = 200.0f;
    EXPECT_TRUE (modalListRow (k, { "far", false, false, true }, clip).isEmpty());
    // A row wholly outside the list still advances k.y by its 26 px, so the rows after it keep
    // their places.
    EXPECT_FLOAT_EQ (k.y, 226.0f);
}

} // namespace
} // namespace tq
