// The kept drop shadow: the same pixels as the framework's own, whatever the shape, the clip
// and the colour, from a mask made once while they hold.

#include "ui/CachedDropShadow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace tq::test
{
namespace
{

// A backdrop with some structure, so a blend that rounds differently shows.
juce::Image backdrop()
{
    juce::Image image (juce::Image::ARGB, 96, 72, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF203040), 0.0f, 0.0f, juce::Colour (0x8040E080), 96.0f, 72.0f, false));
    g.fillAll();
    g.setColour (juce::Colour (0xC0F0C020));
    g.fillEllipse (30.0f, 10.0f, 40.0f, 30.0f);
    return image;
}

bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), static_cast<size_t> (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

struct ShadowCase
{
    const char* name;
    std::function<juce::Path()> shape;
    juce::Rectangle<int> clip;
    juce::DropShadow shadow;
};

TEST (CachedDropShadow, PaintsAsTheFrameworkDoesAndKeepsItsMask)
{
    const auto rounded = [] (float x, float y, float w, float h, float c) {
        return [=] { juce::Path p; p.addRoundedRectangle (x, y, w, h, c); return p; };
    };
    const ShadowCase cases[] = {
        { "button", rounded (20.5f, 14.25f, 22.0f, 22.0f, 2.5f), { 0, 0, 96, 72 }, { juce::Colour (0x60000000u), 4, { 0, 3 } } },
        { "faint", rounded (40.0f, 30.0f, 30.0f, 18.0f, 4.0f), { 0, 0, 96, 72 }, { juce::Colours::black.withAlpha ((juce::uint8) 17), 4, { 0, 3 } } },
        { "clip through", rounded (20.5f, 14.25f, 40.0f, 30.0f, 3.0f), { 30, 20, 50, 40 }, { juce::Colour (0x80000000u), 4, { 0, 3 } } },
        { "wide blur", [] { juce::Path p; p.addEllipse (10.3f, 12.7f, 50.0f, 35.0f); return p; }, { 0, 0, 96, 72 },
          { juce::Colour (0xA0102030u), 9, { 2, -1 } } },
        { "at the edge", rounded (-6.0f, 50.0f, 30.0f, 30.0f, 5.0f), { 0, 0, 96, 72 }, { juce::Colour (0x60000000u), 4, { 0, 3 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = c.shape();
        auto expected = backdrop();
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (c.clip);
            c.shadow.drawForPath (g, path);
        }
        CachedDropShadow cached;
        for (int round = 0; round < 3; ++round)
        {
            auto actual = backdrop();
            {
                juce::Graphics g (actual);
                g.reduceClipRegion (c.clip);
                cached.draw (g, c.shadow, path);
            }
            EXPECT_TRUE (sameBytes (actual, expected)) << "round " << round;
        }
        EXPECT_EQ (cached.masksMade(), 1);
    }
}

// A new shape, place or clip is a new mask; the oldest goes when the cache is full.
TEST (CachedDropShadow, ANewShapeOrClipMakesANewMask)
{
    CachedDropShadow cached (2);
    const juce::DropShadow shadow (juce::Colour (0x60000000u), 4, { 0, 3 });
    const auto draw = [&] (float x, juce::Rectangle<int> clip) {
        auto image = backdrop();
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        juce::Path p;
        p.addRoundedRectangle (x, 10.0f, 20.0f, 20.0f, 2.5f);
        cached.draw (g, shadow, p);
    };
    const juce::Rectangle<int> all (0, 0, 96, 72), part (0, 0, 18, 72);  // cuts through the shadow
    draw (10.0f, all);
    draw (10.0f, all);
    EXPECT_EQ (cached.masksMade(), 1);
    draw (10.5f, all);
    EXPECT_EQ (cached.masksMade(), 2);
    draw (10.0f, part);
    EXPECT_EQ (cached.masksMade(), 3);
    draw (10.0f, part);
    EXPECT_EQ (cached.masksMade(), 3);
    draw (10.0f, all);  // dropped for the two newer ones
    EXPECT_EQ (cached.masksMade(), 4);
}

} // namespace
} // namespace tq::test
