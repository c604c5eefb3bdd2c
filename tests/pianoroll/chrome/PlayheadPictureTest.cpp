// The playhead picture's SVG reading: what drawing programs write (a declaration, a document
// type that only names the type, stray bytes that are no UTF-8) loads; a document type with
// declarations of its own, and path data the framework's reader would read past, do not.

#include "pianoroll/chrome/PlayheadPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace tq
{
namespace
{

const std::string shape = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                          "<!-- c --><rect width=\"20\" height=\"10\" fill=\"currentColor\"/></svg>";

TEST (PlayheadPictureSvg, WhatDrawingProgramsWriteLoads)
{
    const struct
    {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        { "the shape alone", shape, true },
        { "a declaration and a document type",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
          "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n" + shape,
          true },
        { "a byte that is no UTF-8 in a comment", "<!-- \xff -->" + shape, true },
        { "long digit runs in names and colours",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" id=\"path84865419\" "
          "version=\"1.2.2 (b0a8486541, 2022-12-01)\"><rect width=\"20\" height=\"10\" fill=\"#1e9999\"/></svg>",
          true },
        { "a document type with entities", "<!DOCTYPE svg [<!ENTITY e \"x&e;\">]>" + shape, false },
        { "no size", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", false },
        // The framework's path reader reads past the end of these.
        { "a vertical line without its number", "<svg width=\"20\" height=\"10\"><path d=\"M0 0 v\"/></svg>", false },
        { "a horizontal line without its number", "<svg width=\"20\" height=\"10\"><g><path d=\"h ,\"/></g></svg>", false },
        { "a vertical line whose number is missing before a close and a comma",
          "<svg width=\"20\" height=\"10\"><path d=\"M5 0 L10 0 L09 1 vz ,\"/></svg>", false },
        { "a curve and arc whose numbers run out", "<svg width=\"20\" height=\"10\"><path d=\"M0 0 C1 1 2 A1 1 0 1\"/><rect width=\"20\" height=\"10\"/></svg>", true },
        { "lines ending in separators after their numbers",
          "<svg width=\"20\" height=\"10\"><path d=\"M0 0 h20 , v10 , z , \"/></svg>", true },
        { "a number whose exponent overflows the reader",
          "<svg width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\"/><circle cx=\"3\" "
          "cy=\"00000000000000E00004000000000000000000000003\" r=\"3\"/></svg>",
          false },
        { "an overflowing exponent split by a character reference",
          "<svg width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\"/><circle cx=\"3\" "
          "cy=\"00000000000000E00&#0;004000000000000000000000003\" r=\"3\"/></svg>",
          false },
        { "numbers with short exponents", "<svg width=\"2e1\" height=\"1E+1\"><rect width=\"20\" height=\"10\" "
          "stroke-width=\"1.5e-1\"/></svg>", true },
        { "a point too far out to read", "<svg><path d=\"M20000001615 0 L0 1\"/></svg>", false },
        { "a size too large to draw", "<svg width=\"2e7\" height=\"1e7\"><rect width=\"20\" height=\"10\"/></svg>", false },
        { "a transform that takes it too far out",
          "<svg width=\"20\" height=\"10\"><g transform=\"scale(900000)\"><rect width=\"20\" height=\"10\"/></g></svg>", false },
        { "lines with their numbers", "<svg width=\"20\" height=\"10\"><path d=\"M0 0 h20 v10 Z\"/></svg>", true },
    };
    for (const auto& c : cases)
    {
        PlayheadPicture picture;
        const auto text = juce::MemoryBlock (c.text.data(), c.text.size()).toString();
        EXPECT_EQ (picture.loadSvgText (text), c.loads) << c.what;
        EXPECT_EQ (picture.isEmpty(), ! c.loads) << c.what;
        if (c.loads)
        {
            EXPECT_FLOAT_EQ (picture.getAspect(), 2.0f) << c.what;
        }
    }
}

// A picture is drawn through the rows it covers only; each pixel is what a draw over the whole
// clip gives: tinted or not, at whole and fractional places and sizes, near the clip's bottom.
TEST (PlayheadPictureDraw, PixelsEqualADrawOverTheWholeClip)
{
    PlayheadPicture picture;
    ASSERT_TRUE (picture.loadSvgText ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" "
                                      "height=\"24\"><path d=\"M12 2L22 12 12 22 2 12z\"/><circle cx=\"8\" cy=\"8\" "
                                      "r=\"5\" fill=\"#30a0f0\"/></svg>"));
    const juce::Rectangle<int> body (40, 30, 450, 620);
    const struct
    {
        juce::Rectangle<float> r;
        bool tint;
    } cases[] = {
        { { 100.0f, 60.0f, 18.0f, 18.0f }, true },    { { 213.5f, 301.25f, 18.0f, 18.0f }, true },
        { { 57.3f, 420.7f, 36.7f, 36.7f }, true },     { { 300.0f, 590.5f, 64.0f, 64.0f }, true },
        { { 120.25f, 200.75f, 27.5f, 27.5f }, false }, { { 41.0f, 31.0f, 64.0f, 40.0f }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.r.toString());
        const auto backdrop = [] ()
        {
            juce::Image image (juce::Image::ARGB, 600, 700, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0x80f0e0d0), 600.0f, 700.0f,
                                                     false));
            g.fillAll();
            return image;
        };
        auto drawn = backdrop(), reference = backdrop();
        {
            juce::Graphics g (drawn);
            g.reduceClipRegion (body);
            picture.draw (g, c.r, c.tint, juce::Colour (0xffe0c040), 0.9f);
        }
        // the bitmap the draw used, drawn over the whole clip
        const juce::Image* bitmap = nullptr;
        for (const auto& e : picture.getCache())
            if (e.size == static_cast<int> (std::ceil (2.0f * std::max (c.r.getWidth(), c.r.getHeight()))))
                bitmap = &e.bitmap;
        ASSERT_NE (bitmap, nullptr);
        {
            juce::Graphics g (reference);
            g.reduceClipRegion (body);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            if (c.tint)
            {
                g.setColour (juce::Colour (0xffe0c040).withAlpha (static_cast<juce::uint8> (255.0f * 0.9f)));
                g.drawImage (*bitmap, c.r, juce::RectanglePlacement::stretchToFit, true);
            }
            else
            {
                g.setOpacity (0.9f);
                g.drawImage (*bitmap, c.r, juce::RectanglePlacement::stretchToFit, false);
            }
        }
        const juce::Image::BitmapData a (drawn, juce::Image::BitmapData::readOnly), b (reference, juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
            differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), static_cast<size_t> (a.width * a.pixelStride)) != 0 ? 1 : 0;
        EXPECT_EQ (differing, 0) << "rows differ";
        const auto centre = c.r.getCentre().roundToInt();
        EXPECT_NE (drawn.getPixelAt (centre.x, centre.y), backdrop().getPixelAt (centre.x, centre.y)) << "the picture is drawn";
    }
}

// A tinted picture drawn again keeps the clip its last drawing made only while that drawing is
// the same: each draw in turn, the same place in another colour, another clip, a fractional move
// and a clip of several rectangles, gives the framework's own pixels.
TEST (PlayheadPictureDraw, RepeatedTintedDrawsEqualTheFrameworksDraw)
{
    PlayheadPicture picture;
    ASSERT_TRUE (picture.loadSvgText ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" "
                                      "height=\"24\"><path d=\"M12 2L22 12 12 22 2 12z\"/><circle cx=\"8\" cy=\"8\" "
                                      "r=\"5\"/></svg>"));
    const juce::Rectangle<float> at (101.3f, 60.6f, 18.0f, 18.0f);
    const struct
    {
        const char* what;
        juce::Rectangle<float> r;
        juce::Rectangle<int> clip;
        juce::Colour colour;
        bool split;  // a hole in the clip left of the picture
    } cases[] = {
        { "first", at, { 0, 0, 300, 200 }, juce::Colour (0xffe0c040), false },
        { "again", at, { 0, 0, 300, 200 }, juce::Colour (0xffe0c040), false },
        { "another colour", at, { 0, 0, 300, 200 }, juce::Colour (0x9040a0f0), false },
        { "a clip cutting the picture", at, { 0, 0, 112, 200 }, juce::Colour (0x9040a0f0), false },
        { "the whole clip again", at, { 0, 0, 300, 200 }, juce::Colour (0xffe0c040), false },
        { "moved a fraction", at.translated (0.4f, 0.3f), { 0, 0, 300, 200 }, juce::Colour (0xffe0c040), false },
        { "a clip of several rectangles", at.translated (0.4f, 0.3f), { 0, 0, 300, 200 }, juce::Colour (0xffe0c040), true },
        { "one rectangle after them", at.translated (0.4f, 0.3f), { 0, 0, 300, 200 }, juce::Colour (0xffe0c040), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto backdrop = [] ()
        {
            juce::Image image (juce::Image::ARGB, 300, 200, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0x80f0e0d0), 300.0f, 200.0f,
                                                     false));
            g.fillAll();
            return image;
        };
        const auto clipped = [&] (juce::Graphics& g)
        {
            g.reduceClipRegion (c.clip);
            if (c.split)
                g.excludeClipRegion ({ 20, 40, 30, 30 });
        };
        auto drawn = backdrop(), reference = backdrop();
        {
            juce::Graphics g (drawn);
            clipped (g);
            picture.draw (g, c.r, true, c.colour, 1.0f);
        }
        const juce::Image* bitmap = nullptr;
        for (const auto& e : picture.getCache())
            if (e.size == static_cast<int> (std::ceil (2.0f * std::max (c.r.getWidth(), c.r.getHeight()))))
                bitmap = &e.bitmap;
        ASSERT_NE (bitmap, nullptr);
        {
            juce::Graphics g (reference);
            clipped (g);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.setColour (c.colour);
            g.drawImage (*bitmap, c.r, juce::RectanglePlacement::stretchToFit, true);
        }
        const juce::Image::BitmapData a (drawn, juce::Image::BitmapData::readOnly), b (reference, juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
            differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), static_cast<size_t> (a.width * a.pixelStride)) != 0 ? 1 : 0;
        EXPECT_EQ (differing, 0) << "rows differ";
        const auto centre = c.r.getCentre().roundToInt();
        EXPECT_NE (drawn.getPixelAt (centre.x, centre.y), backdrop().getPixelAt (centre.x, centre.y)) << "the picture is drawn";
    }
}

}  // namespace
}  // namespace tq
