#pragma once

// Byte-for-byte comparison of two images of the same size and format, an image's bytes, busy
// backgrounds to paint over and the clips the exact-drawing tests paint through.

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <vector>

namespace tq::test
{

// True when every row holds the same bytes; otherwise `where` names the first row that differs.
inline bool sameBytes (const juce::Image& a, const juce::Image& b, juce::String& where)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), static_cast<size_t> (da.width * da.pixelStride)) != 0)
        {
            where = "row " + juce::String (y);
            return false;
        }
    return true;
}

// True when the two images have the same format and size and every row holds the same bytes.
inline bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    juce::String where;
    return a.getFormat() == b.getFormat() && a.getBounds() == b.getBounds() && sameBytes (a, b, where);
}

// The image's pixels, row by row, without any padding at the rows' ends.
inline std::vector<juce::uint8> bytesOf (const juce::Image& image)
{
    const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
    std::vector<juce::uint8> out;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
        {
            const auto* p = d.getPixelPointer (x, y);
            out.insert (out.end(), p, p + d.pixelStride);
        }
    return out;
}

// An image of opaque pixels of pseudo-random colours, the same for the same seed.
inline juce::Image noiseImage (juce::Image::PixelFormat format, int width, int height, juce::uint32 seed)
{
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData d (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            d.setPixelColour (x, y, juce::Colour (seed | 0xFF000000u));
        }
    return image;
}

// Fills the image with pseudo-random colours, the same for the same seed: every channel level,
// and translucent pixels where the image has alpha.
inline void fillBusy (juce::Image& image, juce::uint32 seed)
{
    const bool alpha = image.hasAlphaChannel();
    juce::Image::BitmapData d (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            d.setPixelColour (x, y, juce::Colour (static_cast<juce::uint8> (seed >> 8), static_cast<juce::uint8> (seed >> 16),
                                                  static_cast<juce::uint8> (seed), static_cast<juce::uint8> (alpha ? (seed >> 24) : 255u)));
        }
}

// Reduces the clip to the rectangles as they are (none: the clip stays whole), then cuts
// `excluded` out of it.
inline void clipToRectangles (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& rectangles, juce::Rectangle<int> excluded)
{
    if (! rectangles.empty())
    {
        juce::RectangleList<int> list;
        for (const auto& r : rectangles)
            list.addWithoutMerging (r);
        g.reduceClipRegion (list);
    }
    if (! excluded.isEmpty())
        g.excludeClipRegion (excluded);
}

} // namespace tq::test
