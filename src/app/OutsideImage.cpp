/*
 * Decodes outside pictures only after their bytes have passed the check for their kind, and strips
 * SVG image links that fail the same sort of check. The kind is sniffed from the bytes, not taken
 * from a file name or a declared type. The file overload reads within a size limit and hands over
 * to the memory overload, where every failure ends as an empty image.
 */
#include "app/OutsideImage.h"

#include "files/ImageCheck.h"
#include "platform/OutsideFile.h"

#include <vector>

namespace tq
{

juce::Image imageOfGifCanvas (const GifCanvas& canvas)
{
    if (canvas.width <= 0 || canvas.height <= 0)
        return {};
    // The pixels are not cleared first, as the loops below write every one of them.
    juce::Image image (juce::Image::ARGB, canvas.width, canvas.height, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            data.setPixelColour (x, y, juce::Colour (canvas.at (x, y)));
    return image;
}

namespace
{
// The bytes of a base64 PNG or JPEG data address; false for any other link.
bool dataAddressBytes (const juce::String& link, juce::MemoryOutputStream& bytes)
{
    if (! link.startsWithIgnoreCase ("data:"))
        return false;
    const auto comma = link.indexOfChar (',');
    if (comma < 0)
        return false;
    // For "data:image/png;base64,..." this takes "image/png;base64", the part between the 5
    // characters of "data:" and the comma.
    const auto format = link.substring (5, comma).trim();
    const auto semi = format.indexOfChar (';');
    const auto mime = format.substring (0, semi).trim();
    // Everything after the first semicolon must be "base64", so an address with further
    // parameters, such as a charset, is turned down.
    if (semi < 0 || ! format.substring (semi + 1).trim().equalsIgnoreCase ("base64")
        || ! (mime.equalsIgnoreCase ("image/png") || mime.equalsIgnoreCase ("image/jpeg")))
        return false;
    // Line breaks and blanks are removed first because long data in an SVG is often wrapped, and
    // the decoder takes no such characters.
    return juce::Base64::convertFromBase64 (bytes, link.substring (comma + 1).removeCharacters ("\t\n\r "));
}
} // namespace

int dropUncheckedSvgImages (juce::XmlElement& svg)
{
    int dropped = 0;
    // Walked without recursion: the depth of an outside document is not ours to choose.
    std::vector<juce::XmlElement*> pending { &svg };
    while (! pending.empty())
    {
        auto* e = pending.back();
        pending.pop_back();
        // The prefix is ignored so that svg:image is caught as well as image.
        if (e->getTagNameWithoutNamespace().equalsIgnoreCase ("image"))
        {
            // Both spellings are tested on their own, since an element can carry both; two bad
            // links on one element count as two.
            for (const char* name : { "xlink:href", "href" })
            {
                if (! e->hasAttribute (name))
                    continue;
                juce::MemoryOutputStream bytes;
                // The order matters: the bytes are filled by the first call and read by the next
                // two. GIF data is dropped even when it is labelled as a PNG.
                const bool sound = dataAddressBytes (e->getStringAttribute (name), bytes)
                                   && sniffImageKind (bytes.getData(), bytes.getDataSize()) != ImageKind::gif
                                   && isCheckedImage (bytes.getData(), bytes.getDataSize());
                if (! sound)
                {
                    // Only the link goes; the element stays in the tree, so the pointers still
                    // waiting in the list remain valid.
                    e->removeAttribute (name);
                    ++dropped;
                }
            }
        }
        for (auto* child : e->getChildIterator())
            pending.push_back (child);
    }
    return dropped;
}

juce::Image loadOutsideImage (const void* data, std::size_t size)
{
    juce::Image image;
    switch (sniffImageKind (data, size))
    {
        case ImageKind::png:
            if (isIntactPng (data, size))
            {
                // The stream reads the caller's memory without copying it, which is enough as
                // decoding finishes before the function returns.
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
            // The canvas size is tested before decoding, so an oversized GIF is refused without
            // unpacking its frames. Only the first frame of an animation is used.
            if (! isGifCanvasTooLarge (data, size) && decodeDroppedImageForTrace (frames, data, size))
                image = imageOfGifCanvas (frames.front().image);
            break;
        }
        case ImageKind::none:
            break;
    }
    // One exit for an unknown kind, a failed check and a decoder that gave nothing.
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return {};
    return image;
}

juce::Image loadOutsideImage (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock bytes;
    // An empty file is treated like one that could not be read.
    if (! platform::readOutsideFile (file, maxBytes, bytes).ok() || bytes.getSize() == 0)
        return {};
    return loadOutsideImage (bytes.getData(), bytes.getSize());
}

} // namespace tq
