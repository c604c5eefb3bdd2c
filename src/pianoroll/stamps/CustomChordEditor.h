#pragma once

// The custom chord editor panel (340 x 360, unscaled): its place, its interval keyboard and
// what a press on it does. Drawing and pressing share these rectangles.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tq
{

struct CustomChordEditorLayout
{
    juce::Rectangle<float> panel, titleStrip, nameField, checkRow, cancel, save;
    struct Key
    {
        juce::Rectangle<float> r;
        int interval = 0;
        bool black = false;
    };
    std::vector<Key> keys;  // black keys first: they lie on top
};

// Centred in the roll, moved by the offset and kept inside the side panel area.
CustomChordEditorLayout layoutCustomChordEditor (float rollWidth, float rollHeight, juce::Rectangle<float> sideArea,
                                                 juce::Point<float> offset);

// Removes the first occurrence of v or appends it, then sorts.
void toggleChordInterval (std::vector<int>& intervals, int v);

// Save is enabled for a non-empty name and at least two intervals.
inline bool customChordSaveEnabled (const juce::String& name, const std::vector<int>& intervals)
{
    return name.isNotEmpty() && intervals.size() >= 2;
}

} // namespace tq
