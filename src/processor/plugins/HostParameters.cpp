/*
 * Converts 0..1 parameter positions to text, state numbers and control values with functions that
 * share no state. The two text functions undo each other on exact eighths: 0.375 gives "3", and
 * "3" gives 0.375.
 */
#include "processor/plugins/HostParameters.h"

#include <cmath>
#include <cstdlib>

namespace tq
{

juce::String stateSelectToText(float value)
{
    const int n = static_cast<int>(std::lround(static_cast<double>(value) * 8.0));
    if (n <= 0)
        return "Off";
    return juce::String(juce::jmin(n, 8));
}

float textToStateSelect(const juce::String& text)
{
    const auto trimmed = text.trim();
    int n = 0;
    if (!trimmed.equalsIgnoreCase("off"))
        n = std::atoi(trimmed.toRawUTF8());
    n = juce::jlimit(0, 8, n);
    return static_cast<float>(n) * 0.125f;
}

int stateParamToIndex(float value) noexcept
{
    const double scaled = static_cast<double>(value) * 8.0;
    // Tested before the cast, since converting NaN to an integer is undefined.
    if (!std::isfinite(scaled))
        return 0;
    return static_cast<int>(juce::jlimit(0.0, 8.0, std::round(scaled)));
}

double builtInTargetValue(int target, float value) noexcept
{
    const double v = static_cast<double>(value);
    switch (target)
    {
        // Exponential sweep: 0 gives 20, 0.5 about 632 and 1 gives 20000.
        case 0: return 20.0 * std::pow(1000.0, v);
        case 1: return v;
        case 2:
        case 3:
        // The square gives finer control near zero: 0.5 yields 8, not 16.
        case 5: return 32.0 * v * v;
        case 4: return v;
        case 6: return 100.0 * v;
        case 7: return static_cast<double>(static_cast<float>(66.0 * v - 60.0));
        case 8:
        case 9:
        case 10:
        case 11: return v;
        case 12: return 2.0 * v * v;
        // Bipolar: 0 gives -4, 0.5 gives 0 and 1 gives 4.
        case 13: return (2.0 * v - 1.0) * 4.0;
        case 14:
        case 15:
        case 17: return 4.0 * v * v;
        case 16: return v;
        case 18: return v;
        case 19: return 3.0 * v;
        default: return 0.0;
    }
}

}  // namespace tq
