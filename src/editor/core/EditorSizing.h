#pragma once

// The editor window's size rules: the opening size and resize limits, and the clamp of a size
// to the display under a component. The pure forms take the display rectangles as values.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tq
{

struct EditorSizeLimits
{
    int width = 0, height = 0;
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0, maxHeight = 0;

    bool operator== (const EditorSizeLimits& o) const
    {
        return width == o.width && height == o.height && minWidth == o.minWidth && minHeight == o.minHeight
               && maxWidth == o.maxWidth && maxHeight == o.maxHeight;
    }
};

// The opening size and limits from the saved size, the UI scale, the union of all displays
// (empty when none) and the usable area of the reference display (none when there is none).
EditorSizeLimits computeEditorSize (int savedWidth, int savedHeight, float uiScale, juce::Rectangle<int> displayUnion,
                                    std::optional<juce::Rectangle<int>> referenceUserArea);

// Clamps a size to the space between a window's top-left corner and the usable area's
// right and bottom edges less the margin; 320 x 240 is always allowed, and the size never
// drops below the minimum unless the space is smaller. An area narrower or lower than
// 200 pixels changes nothing. True when either value changed.
bool clampSizeToArea (int& width, int& height, int minWidth, int minHeight, int margin, juce::Rectangle<int> userArea,
                      juce::Point<int> topLeft);

// The same for a component on screen, against the display under it. False when the
// component has no native window or no display is found.
bool clampSizeToDisplayArea (juce::Component& component, int& width, int& height, int minWidth, int minHeight,
                             int margin);

// The union of the total areas of all displays; empty when there are none.
juce::Rectangle<int> getDisplayUnion();

} // namespace tq
