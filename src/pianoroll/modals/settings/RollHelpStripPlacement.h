#pragma once

// Where the Quick Start strip opens: beside a panel of the roll's owner that floats over the
// roll (the editor's mixer) rather than under it. Message thread.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace tq
{

class PianoRollEditor;

// The room the strip may take beside a panel of the owner: left edges with the strip at its
// place and lifted, the lifted strip's foot, the highest top and the narrowest width.
struct QuickStartRoom
{
    float leftmost = 0.0f, liftedLeftmost = 0.0f, liftedBottom = 0.0f, highestTop = 0.0f, narrowest = 0.0f;
};

// The strip where the owner's panel would lie over it: left of the panel, 8 s apart, narrowed
// as far as `room.narrowest`, and else lifted to `room.liftedBottom`; where no place is clear of
// the panel, the strip as it was (the panel then lies over it).
juce::Rectangle<float> quickStartStripBeside (juce::Rectangle<float> strip, juce::Rectangle<float> ownerPanel,
                                              const QuickStartRoom& room, float s);

// Where even the narrowest strip finds no place beside the owner's panel: the part of the roll
// left of the panel (lifted above EXPRESSION when that leaves it room) through which the strip
// is shown and scrolled; none where that part is under 160 s wide.
std::optional<juce::Rectangle<float>> quickStartStripWindow (juce::Rectangle<float> strip, juce::Rectangle<float> ownerPanel,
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
