#pragma once

// The displays that windows are sized for and kept on: the desktop's, or, while a screen is
// pinned (platform/PinnedScreen.h), that screen alone at the origin, the one the UI scale is
// fitted to. The lookups follow juce::Displays'.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace tq
{

using WindowDisplay = juce::Displays::Display;

// Every display; none without a message loop (and no pinned screen).
std::vector<WindowDisplay> windowDisplays();

// The display marked main.
std::optional<WindowDisplay> primaryWindowDisplay();
// The display that holds the point, else the one whose centre lies nearest.
std::optional<WindowDisplay> windowDisplayForPoint (juce::Point<int> p);
// The display that overlaps the rectangle most (the last of equals).
std::optional<WindowDisplay> windowDisplayForRect (juce::Rectangle<int> r);

// The largest UI scale in per cent, 100 to 200 in steps of 25, at which the usable area holds
// the editor's smallest window (600 x 400 times the scale) and 40 pixels of title bar above it;
// 200 for an area of 200 pixels or less either way (nothing to go by).
int largestUiScaleFor (juce::Rectangle<int> userArea);

// The window's bounds moved and shrunk the least that puts them, with the frame around them,
// inside the area; never below the minimum size unless the area is smaller.
juce::Rectangle<int> boundsKeptInside (juce::Rectangle<int> window, juce::BorderSize<int> frame,
                                       juce::Rectangle<int> area, int minWidth, int minHeight);

} // namespace tq
