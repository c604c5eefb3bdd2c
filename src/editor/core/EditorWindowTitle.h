#pragma once

// The title of the standalone window the editor is in: the sketch's name while it has a file.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

// "<file name without extension> - Tonquill" for a sketch with a file, else "Tonquill".
juce::String windowTitleFor (const juce::File& sketchFile);

// Gives the document window the editor is in that title when it has another one; an editor in
// no document window (a host's) is left alone.
void showSketchNameInTitle (juce::Component& editor, const juce::File& sketchFile);

} // namespace tq
