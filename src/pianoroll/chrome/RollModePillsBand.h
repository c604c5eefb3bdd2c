#pragma once

// The rows the mode pills are drawn in: what a change of the held keys repaints (Alt and Ctrl
// turn the snap pills off while held; nothing else the roll draws reads the keys).

#include <juce_graphics/juce_graphics.h>

namespace tq
{

class PianoRollEditor;

// The roll's width over the pills' backdrop rows, a pixel more above and below.
juce::Rectangle<int> modePillsBand (const PianoRollEditor& roll);

} // namespace tq
