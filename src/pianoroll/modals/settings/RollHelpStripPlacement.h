#pragma once

// Where the Quick Start strip opens: beside a panel of the roll's owner that floats over the
// roll (the editor's mixer) rather than under it. Message thread.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

class PianoRollEditor;

// The x of the strip (w x h at x, y): left of the owner's panel, 8 s apart, when the two would
// overlap and the strip then still starts at `leftmost` or right of it; else x.
float quickStartStripX (float x, float y, float w, float h, juce::Rectangle<float> ownerPanel, float leftmost, float s);

// The right edge of the strip whose top is `top`, at its place `right` (the help button's right
// edge): left of the quick action bar, 8 s apart, when the bar cannot keep above the strip even
// at its smallest; else `right`.
float quickStartStripRight (const PianoRollEditor& roll, float right, float top);

// The owner's panel over the roll, in roll coordinates (empty while none shows); the setter
// repaints an open strip when the place changed.
void setHelpStripOwnerPanel (PianoRollEditor& roll, juce::Rectangle<float> area);
juce::Rectangle<float> getHelpStripOwnerPanel (const PianoRollEditor& roll);

} // namespace tq
