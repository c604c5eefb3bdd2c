#pragma once

// The export modal's Audio tab line "Load a synth to enable audio export": a link to the Synth
// page, which the owner of the roll opens on a click in it.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

class PianoRollEditor;

// The line's box in the roll; empty unless the modal shows its Audio tab and no synth can render.
juce::Rectangle<float> exportSynthLinkArea (const PianoRollEditor& roll);

} // namespace tq
