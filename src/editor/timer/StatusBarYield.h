#pragma once

// How the status line yields to the roll's controls under it.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace tq
{

// The bar's bounds once it yields to what lies under it (all in one coordinate space): none
// over a dialog; cut short before the leftmost control it covers, or none when less than the
// smallest width is left.
std::optional<juce::Rectangle<int>> statusBarYielding (juce::Rectangle<int> bar, const std::vector<juce::Rectangle<int>>& dialogs,
                                                       const std::vector<juce::Rectangle<int>>& controls, int gap, int smallestWidth);

} // namespace tq
