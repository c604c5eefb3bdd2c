#pragma once

// What the roll's timer repaints in the tick it stops. Its steps repaint what they animate, the
// last frame of each fade included, so the closing tick needs only the looks the paint draws from
// the clock alone: a header tip whose delay has passed and a navigation overview held back by its
// re-render throttle.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

class PianoRollEditor;

// The header tip's whole drawing, its drop shadow included; empty without a tip.
juce::Rectangle<int> headerTipArea (const PianoRollEditor& roll);

// The areas of the looks above that the next paint may draw differently; empty when none.
juce::RectangleList<int> timerClosingAreas (const PianoRollEditor& roll);

} // namespace tq
