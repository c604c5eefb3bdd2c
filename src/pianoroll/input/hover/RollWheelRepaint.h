#pragma once

// What a wheel step that moved the view repaints.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

class PianoRollEditor;

// Below the toolbar, which shows nothing of the view: the navigation strip, the ruler when the
// beats moved, and the rows, with the keys when the rows moved (or the keys show the notes
// sounding while playing).
juce::RectangleList<int> wheelViewRepaintAreas (const PianoRollEditor& roll, bool rowsMoved, bool beatsMoved);

} // namespace tq
