#include "app/OutsideImage.h"

#include "files/ImageCheck.h"

#include <vector>

namespace tq
{

juce::Image imageOfGifCanvas (const GifCanvas& canvas)
{
    if (canvas.width <= 0 || canvas.height <= 0)
        return {};
    juce::Image image (juce::Image::ARGB, canvas.width, canvas.height, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            data.setPixelColour (x, y, juce::Colour (canvas.at (x, y)));
    return image;
}

juce::Image loadOutsideImage (const void* data, std::size_t size)
{
    juce::Image image;
    switch (sniffImageKind (data, size))
    {
        case ImageKind::png:
            if (isIntactPng (data, size))
            {
                juce::MemoryInputStream in (data, size, false);
                image = juce::PNGImageFormat().decodeImage (in);
            }
            break;
        case ImageKind::jpeg:
            if (isSaneJpeg (data, size))
            {
                juce::MemoryInputStream in (data, size, false);
                image = juce::JPEGImageFormat().decodeImage (in);
            }
            break;
        case ImageKind::gif:
        {
            std::vector<GifFrame> frames;
            if (! isGifCanvasTooLarge (data, size) && decodeDroppedImageForTrace (frames, data, size))
                image = imageOfGifCanvas (frames.front().image);
            break;
        }
        case ImageKind::none:
            break;
    }
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return {};
    return image;
}

juce::Image loadOutsideImage (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() <= 0 || file.getSize() > maxBytes)
        return {};
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};
    return loadOutsideImage (bytes.getData(), bytes.getSize());
}

} // namespace tq
