#pragma once

// The display rules of the editor window: the union of all displays, the largest editor size
// they allow, and the window bounds of the standalone program's borderless fullscreen. Pure
// forms take the display rectangles as values; the Desktop forms read the current displays.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace tq
{

// The smallest rectangle holding every area wider and taller than 0; empty when there is none.
juce::Rectangle<int> allDisplaysArea (const std::vector<juce::Rectangle<int>>& totalAreas);
// max (2000, union width + 64) and max (1200, union height + 64); 2000 and 1200 without a union.
int maxEditorWidthFor (juce::Rectangle<int> displaysArea);
int maxEditorHeightFor (juce::Rectangle<int> displaysArea);

// The fullscreen bounds: the display's area grown by one pixel on every side.
juce::Rectangle<int> fullscreenBoundsFor (juce::Rectangle<int> displayArea);
// Whether a fullscreen window no longer covers its display (narrower than its width - 40 or
// lower than its height - 40): toggling then puts it back in fullscreen.
bool fullscreenNoLongerCovers (juce::Rectangle<int> window, juce::Rectangle<int> displayTotalArea);
// Where the window goes when it leaves fullscreen: the saved bounds when they fit the user area
// with 8 pixels to spare, else min (area - 120, 1280 x 860) centred; kept inside the area.
juce::Rectangle<int> windowBoundsAfterFullscreen (juce::Rectangle<int> saved, juce::Rectangle<int> userArea);

// A display's two areas.
struct DisplayAreas
{
    juce::Rectangle<int> total, user;
};
// The display that overlaps the rectangle most; none when no display overlaps it.
std::optional<DisplayAreas> displayOverlappingMost (const std::vector<DisplayAreas>& displays, juce::Rectangle<int> r);

// The current displays.
std::vector<DisplayAreas> currentDisplays();

} // namespace tq
