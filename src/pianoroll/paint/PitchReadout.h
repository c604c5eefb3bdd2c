#pragma once

// The game controller's note cursor drawn over the grid: a pulsing crosshair, a box as long as
// the note a press would place and a label with its pitch and beat; then the grab mode hint
// and the box selection around it.

#include "pianoroll/input/keys/GamepadState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class PianoRollEditor;

struct PitchReadout
{
    using BeatToX = std::function<float (double beat)>;
    using PitchToY = std::function<float (int pitch)>;  // the row's top

    // The cursor at its snapped beat and note; nothing while it is hidden.
    static void paint (juce::Graphics& g, const GamepadCursor& cursor, const BeatToX& beatToX, const PitchToY& pitchToY,
                       float rowHeight, juce::Colour colour);

    // 0.65 + 0.35 sin(2 pi phase): the cursor's opacity.
    static float pulseOpacity (float phase);
    // The crosshair's gap: 3 px on short rows, else 0.3 row heights up to 8.
    static float crosshairGap (float rowHeight);
    // "C5  12.50b" (C5 is note 60).
    static juce::String label (int pitch, double beat);
};

// The roll's overlay while the controller steers it: the cursor, the grab mode hint and the
// box selection with its count.
void drawGamepadOverlay (PianoRollEditor& roll, juce::Graphics& g);

} // namespace tq
