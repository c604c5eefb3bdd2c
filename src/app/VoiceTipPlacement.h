#pragma once

// Placement and background shared by the rich tooltips of the voice style and the voice panel.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::VoiceStyle
{

// Left of the pointer in the parent's right half, above it in the lower half, then kept inside
// the parent (size capped at the parent's).
juce::Rectangle<int> placeTooltip (int width, int height, juce::Point<int> screenPos, juce::Rectangle<int> parentArea);
// A dark vertical gradient with a rounded outline.
void fillTooltipBackground (juce::Graphics& g, int width, int height);

} // namespace tq::VoiceStyle
