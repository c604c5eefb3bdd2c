#pragma once

// A tool dialog's place in the roll at any UI scale: below the roll's tool row and inside the
// roll, at its own size when the roll holds it, else shrunk as a whole to the largest the roll
// holds (a transform, so that its controls keep their layout and their clicks).

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class PianoRollEditor;

// The roll's room for a dialog: its bounds below the tool row, a few pixels in from the edges.
juce::Rectangle<int> rollDialogRoom (const PianoRollEditor& roll);

// Gives the dialog (a child of the roll) the bounds asked for, lets it settle its own height,
// then moves it into the room, shrinking it when it is larger.
void fitDialogInRoll (const PianoRollEditor& roll, juce::Component& dialog, juce::Rectangle<int> wanted);

} // namespace tq
