#pragma once

// What the roll and its owner tell each other about the canvas. The roll's in-canvas modals are
// painted by the roll, so its child components and the owner's panels would draw over them:
// those stand aside while one is open. The owner's status bar lies over the roll's bottom, and
// the roll's floating panels there keep above it (the area is kept in the roll's component
// properties). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class PianoRollEditor;

// Any in-canvas modal open (the flags of kModalOpenFlags; owned dialog panels not counted).
bool isInCanvasModalOpen (const PianoRollEditor& roll);

// The roll's Visualizer windows are hidden while an in-canvas modal is open and shown again
// once none is; the roll's paint calls it.
void keepVisualizersUnderModals (PianoRollEditor& roll);

// Closes, without acting, the modals that work on the sketch's own content: the "Scan Audio"
// set-up, Set Pitch, Stretch BPM, the colour picker and Save as Pattern (New Workspace).
void closeSketchModals (PianoRollEditor& roll);

// The owner's status bar in the roll's coordinates; empty when the owner shows none.
void setOwnerStatusBarArea (juce::Component& roll, juce::Rectangle<int> area);
juce::Rectangle<int> getOwnerStatusBarArea (const juce::Component& roll);

} // namespace tq
