/*
 * Turns display measurements into an editor scale in steps of 25 percent. The query picks its
 * source in order: a pinned screen, then the first display marked main, then the plain answer 100.
 * The arithmetic sits in a separate function without display calls, which works out a comfortable
 * scale and then lowers it until the editor fits.
 */
#include "processor/core/FittingUiScale.h"

#include "platform/PinnedScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace tq
{

int fittingUiScale (int userWidth, int userHeight, double widthMm, double heightMm, int totalWidth) noexcept
{
    if (userWidth < 200 || userHeight < 200)
        return 100;

    // Stays 1.0, which ends as 100 percent, when the physical size is missing or implausible.
    double d = 1.0;
    if (widthMm >= 100.0 && heightMm >= 60.0 && totalWidth >= 200)
    {
        const double diagonalInches = std::sqrt (widthMm * widthMm + heightMm * heightMm) / 25.4;
        const double p = widthMm / totalWidth;  // millimetres per logical pixel
        if (p > 0.05 && p < 1.5)
        {
            const double viewingDistance = diagonalInches <= 17.5 ? 550.0 : (diagonalInches <= 34.0 ? 650.0 : 900.0);
            // A 597 x 336 mm screen 3840 pixels wide has p = 0.155 and a 27 inch diagonal, so d is
            // about 1.93 and s becomes 200.
            d = (0.3 / p) * (viewingDistance / 650.0);
        }
    }

    const int s = static_cast<int> (std::lround (d * 4.0)) * 25;
    if (s < 100)
        return 100;

    int n = std::min (s, 200);
    // The small addition lets an exact fit pass despite rounding. A user height of 1040 gives 1000
    // / 600 = 1.67, so 200 drops to 175 and then to 150.
    const double limit = std::min ((userHeight - 40) / 600.0, userWidth / 960.0) + 1e-6;
    while (n > 100 && n / 100.0 > limit)
        n -= 25;
    return n;
}

int queryFittingUiScale()
{
    if (const auto pinned = platform::getPinnedScreen())
        return fittingUiScale (pinned->width, pinned->height, pinned->widthMm, pinned->heightMm, pinned->width);
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return 100;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        if (! display.isMain)
            continue;

        double widthMm = 0.0, heightMm = 0.0;
        if (display.dpi > 0.0 && display.dpi != 96.0)
        {
            // Logical pixels times the scale are physical pixels; dividing by dots per inch gives
            // inches, and 25.4 makes them millimetres.
            widthMm = display.totalArea.getWidth() * display.scale / display.dpi * 25.4;
            heightMm = display.totalArea.getHeight() * display.scale / display.dpi * 25.4;
        }
        return fittingUiScale (display.userArea.getWidth(), display.userArea.getHeight(), widthMm, heightMm,
                               display.totalArea.getWidth());
    }
    return 100;
}

} // namespace tq
