#pragma once

// Where the Quick Start strip opens: beside the panels shown over the roll (the editor's mixer,
// the roll's scan panel and the like) rather than over or under them. Message thread.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace tq
{

class PianoRollEditor;

// The room the strip may take beside the panels: left edges with the strip at its place and
// lifted, the lifted strip's foot, the highest top and the narrowest width.
struct QuickStartRoom
{
    float leftmost = 0.0f, liftedLeftmost = 0.0f, liftedBottom = 0.0f, highestTop = 0.0f, narrowest = 0.0f;
};

// The panels the strip keeps clear of, in roll coordinates: the owner's panel that floats over
// the roll (the editor's mixer) and the roll's own panels shown while the strip is open (scan,
// image overlay, the Stamp and Brush panels, Link, the colour picker); the owner's only
// `withOwners`.
std::vector<juce::Rectangle<float>> quickStartStripPanels (const PianoRollEditor& roll, bool withOwners);

// The strip where a panel lies over it: in the rightmost room between the panels, 8 s apart
// from them, narrowed as far as `room.narrowest`, and else lifted to `room.liftedBottom`; where
// no place is clear of them, the strip as it was.
juce::Rectangle<float> quickStartStripBeside (juce::Rectangle<float> strip, const std::vector<juce::Rectangle<float>>& panels,
                                              const QuickStartRoom& room, float s);

// Where even the narrowest strip finds no place beside the panels: the rightmost room clear of
// them (lifted above EXPRESSION when that leaves it room) through which the strip is shown and
// scrolled; none where no such room is 160 s wide.
std::optional<juce::Rectangle<float>> quickStartStripWindow (juce::Rectangle<float> strip,
                                                             const std::vector<juce::Rectangle<float>>& panels,
                                                             const QuickStartRoom& room, float s);

// The narrowest strip whose footer and tabs keep apart.
float quickStartStripNarrowest (float s);

// The right edge of the strip whose top is `top`, at its place `right` (the help button's right
// edge): left of the quick action bar, 8 s apart, when the bar cannot keep above the strip even
// at its smallest; else `right`.
float quickStartStripRight (const PianoRollEditor& roll, float right, float top);

// The owner's panel over the roll, in roll coordinates (empty while none shows); the setter
// repaints an open strip when the place changed.
void setHelpStripOwnerPanel (PianoRollEditor& roll, juce::Rectangle<float> area);
juce::Rectangle<float> getHelpStripOwnerPanel (const PianoRollEditor& roll);

} // namespace tq
