#pragma once

// The colour on the screen at a logical screen point, read in physical pixels; false without
// a display or off the screen.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

bool sampleScreenColourAt (juce::Point<float> logicalScreenPoint, juce::Colour& out);

} // namespace tq
