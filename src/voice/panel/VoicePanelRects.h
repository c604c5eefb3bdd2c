#pragma once

// Slicing helpers of the voice panel's layout: each takes at most what the rectangle has.

#include <juce_graphics/juce_graphics.h>

namespace tq::panelrects
{

using R = juce::Rectangle<int>;

inline R takeTop (R& area, int h) { return area.removeFromTop (juce::jlimit (0, juce::jmax (0, area.getHeight()), h)); }
inline R takeLeft (R& area, int w) { return area.removeFromLeft (juce::jlimit (0, juce::jmax (0, area.getWidth()), w)); }
inline R takeRight (R& area, int w) { return area.removeFromRight (juce::jlimit (0, juce::jmax (0, area.getWidth()), w)); }

} // namespace tq::panelrects
