#pragma once

// The export modal grows with the UI scale as far as the roll holds it: its parts are laid out
// at their 100 % size in design units, which the zoom maps onto the roll.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

class PianoRollEditor;

// The factor from design units to roll pixels: the UI scale, less where the roll's part that
// stays whether the rows above it show is too small to hold the modal at it (below 1 where it
// does not hold it at 100 %, as on 1366 x 768 at 150 % and more).
float exportModalZoom (const PianoRollEditor& roll);

// The modal's box in design units (its roll box divided by the zoom).
juce::Rectangle<float> exportModalDesignBounds (const PianoRollEditor& roll);

} // namespace tq
