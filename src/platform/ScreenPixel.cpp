#include "platform/ScreenPixel.h"

#include "platform/X11Library.h"

namespace tq::platform
{
namespace
{

// One colour channel of a pixel value under its mask, widened or narrowed to 8 bits.
std::uint8_t channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0)
        ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1UL) != 0)
        ++bits;
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long top = (1UL << bits) - 1UL;
    return static_cast<std::uint8_t> ((value * 255UL + top / 2) / top);
}

} // namespace

bool readScreenPixel (int x, int y, ScreenColour& out)
{
    auto& lib = x11::Library::get();
    if (! lib.ok() || lib.getImage == nullptr || lib.getWindowAttributes == nullptr)
        return false;
    const Window root = lib.root();
    XWindowAttributes attributes {};
    if (lib.getWindowAttributes (lib.display, root, &attributes) == 0)
        return false;
    // A read outside the root window is a protocol error: refuse it here.
    if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height)
        return false;
    XImage* image = lib.getImage (lib.display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const unsigned long pixel = image->f.get_pixel (image, 0, 0);
    out.red = channel (pixel, image->red_mask);
    out.green = channel (pixel, image->green_mask);
    out.blue = channel (pixel, image->blue_mask);
    image->f.destroy_image (image);
    return true;
}

} // namespace tq::platform
