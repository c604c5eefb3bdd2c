#pragma once

// One pixel of the screen as it is shown, for the colour eyedropper.

#include <cstdint>

namespace tq::platform
{

struct ScreenColour
{
    std::uint8_t red = 0, green = 0, blue = 0;
};

// The colour at physical screen pixel (x, y); false without a display, or off the screen.
bool readScreenPixel (int x, int y, ScreenColour& out);

} // namespace tq::platform
