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

} // namespace tq
