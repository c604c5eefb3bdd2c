/*
 * Backs a JUCE image with a plain byte vector whose format says RGB while its pixels lie four
 * bytes apart, so drawing and reading code must step by the stride it is given.
 */
#pragma once

// RGB pixels four bytes wide, as an X window's image holds them; every byte starts as 0x5A.

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace tq::test
{

class WideRgbPixels : public juce::ImagePixelData
{
public:
    WideRgbPixels (int w, int h) : juce::ImagePixelData (juce::Image::RGB, w, h), bytes (static_cast<size_t> (w * h * 4), 0x5A) {}

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        // The image takes a counted reference to this object, so it has to live on the heap.
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }
    void initialiseBitmapData (juce::Image::BitmapData& d, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        d.pixelFormat = pixelFormat;
        d.pixelStride = 4;
        d.lineStride = width * 4;
        d.width = width;
        d.height = height;
        // Rows have no padding: at width 10, x 2 and y 3 start at byte 3 * 40 + 8 = 128, and
        // `size` is what remains from there.
        d.data = bytes.data() + static_cast<size_t> (y * d.lineStride + x * 4);
        d.size = bytes.size() - static_cast<size_t> (y * d.lineStride + x * 4);
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }
    juce::ImagePixelData::Ptr clone() override
    {
        auto* c = new WideRgbPixels (width, height);
        // Replaces the fresh fill, giving the clone its own copy.
        c->bytes = bytes;
        return *c;
    }
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    std::vector<juce::uint8> bytes;
};

} // namespace tq::test
