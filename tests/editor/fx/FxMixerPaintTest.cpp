// The mixer panel's drawing where it carries state: the meter's segments, the clip lamp and an
// effect's gain bar fill, at UI scales 1 and 1.5.

#include "FxMixerTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace tq;
using test::MixerPanelFixture;

// Renders the mixer panel into an image and compares single pixels with expected colours. Each
// test sets peaks or slot gains on the fixture, paints, and finds its sample points from the
// panel's layout, so the same fractions hold at both scales. A peak reaches the meter through
// tick(), so it is set before the tick and the image is taken after it. Colours are compared
// channel by channel, without alpha.
bool isNear (juce::Colour c, juce::uint32 argb, int tolerance = 40)
{
    const juce::Colour e (argb);
    return std::abs (c.getRed() - e.getRed()) <= tolerance && std::abs (c.getGreen() - e.getGreen()) <= tolerance
           && std::abs (c.getBlue() - e.getBlue()) <= tolerance;
}

class FxMixerPaintTest : public ::testing::TestWithParam<float>
{
protected:
    MixerPanelFixture f { GetParam() };

    juce::Colour pixelAt (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
    }
};

INSTANTIATE_TEST_SUITE_P (Scales, FxMixerPaintTest, ::testing::Values (1.0f, 1.5f));

TEST_P (FxMixerPaintTest, MeterSegmentsAndClipLamp)
{
    const float s = f.scale();
    f.peaks = { 0.99f, 0.5f };
    f.panel->tick();
    auto image = test::paintToImage (*f.panel);
    const auto m = f.layout().meter;
    const float span = m.getWidth() - 12.0f * s - 2.0f;
    // The height less 5 px is shared by two bars 2 px apart, so a quarter of it reaches the middle
    // of the upper bar, and half of it plus the gap leads on to the middle of the lower one.
    const float leftY = m.getY() + 1.5f + (m.getHeight() - 5.0f) / 4.0f;
    const float rightY = leftY + (m.getHeight() - 5.0f) / 2.0f + 2.0f;
    const auto at = [&] (float t) { return m.getX() + 1.0f + span * t; };

    // left just under 0 dB fills green and amber; right at -6 dB stops inside amber
    EXPECT_TRUE (isNear (pixelAt (image, at (0.3f), leftY), 0xff22c55e));
    EXPECT_TRUE (isNear (pixelAt (image, at (0.8f), leftY), 0xfff59e0b));
    // Dark although the left channel is almost at 0 dB, because the scale runs on above 0 dB.
    EXPECT_TRUE (isNear (pixelAt (image, at (0.95f), leftY), 0xff060a12));
    EXPECT_TRUE (isNear (pixelAt (image, at (0.78f), rightY), 0xfff59e0b));
    EXPECT_TRUE (isNear (pixelAt (image, at (0.85f), rightY), 0xff060a12));

    const juce::Point<float> lamp (m.getRight() - 6.0f * s, m.getCentreY());
    EXPECT_TRUE (isNear (pixelAt (image, lamp.x, lamp.y), 0xff1a2230));
    f.peaks = { 0.999f, 0.0f };
    f.panel->tick();
    image = test::paintToImage (*f.panel);
    EXPECT_TRUE (isNear (pixelAt (image, lamp.x, lamp.y), 0xffef4444));
    f.peaks = { 0.0f, 0.0f };
    // Thirty silent ticks bring the level down to about 1% (0.86 to the power of 30), so only the
    // latch can keep the lamp red.
    for (int i = 0; i < 30; ++i)
        f.panel->tick();
    image = test::paintToImage (*f.panel);
    EXPECT_TRUE (isNear (pixelAt (image, lamp.x, lamp.y), 0xffef4444)) << "latched";
}

TEST_P (FxMixerPaintTest, GainBarFillsFromTheZeroMark)
{
    f.load (0, "Echo");
    f.load (1, "Verb");
    f.chain().slots[0].gain = 2.0f;   // +6 dB: amber to the right end
    f.chain().slots[1].gain = 0.25f;  // about -12 dB: grey left of the zero mark
    const auto image = test::paintToImage (*f.panel);
    const auto bar0 = f.layout().gainBars[0], bar1 = f.layout().gainBars[1];
    const float inner = bar0.getWidth() - 2.0f * f.scale();
    const auto x = [&] (juce::Rectangle<float> bar, float t) { return bar.getX() + 1.0f * f.scale() + t * inner; };

    // The bar spans -24 to +6 dB, which puts 0 dB at 24 / 30 = 0.8. Slot 0 therefore fills 0.8 to
    // 1.0 and slot 1 fills 0.4 to 0.8.
    EXPECT_TRUE (isNear (pixelAt (image, x (bar0, 0.9f), bar0.getCentreY()), 0xfff59e0b, 60));
    EXPECT_TRUE (isNear (pixelAt (image, x (bar0, 0.5f), bar0.getCentreY()), 0xff060a12));
    EXPECT_TRUE (isNear (pixelAt (image, x (bar1, 0.6f), bar1.getCentreY()), 0xff7c8a9c, 60));
    EXPECT_TRUE (isNear (pixelAt (image, x (bar1, 0.2f), bar1.getCentreY()), 0xff060a12));
}

} // namespace
