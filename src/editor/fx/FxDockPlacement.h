#pragma once

// Where a docked effect editor frame goes in its host: eight candidate corners, the one that
// overlaps the host's other large children least (the first with no overlap ends the search).

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tq
{

// The candidates for a frame of `frameSize` in a host of `hostSize`, in the order they are tried.
std::vector<juce::Point<int>> dockCandidates (int slot, juce::Point<int> hostSize, juce::Point<int> frameSize, float uiScale);

// The chosen top-left corner; `obstacles` are the host's other visible children at least
// 160 x 120 px.
juce::Point<int> chooseDockPosition (int slot, juce::Point<int> hostSize, juce::Point<int> frameSize, float uiScale,
                                     const std::vector<juce::Rectangle<int>>& obstacles);

} // namespace tq
