#pragma once

// The window report: a plain-text diagnosis of how an editor sits in its window, its host and
// the displays (sizes, scales, the parent components, the native windows, the display areas),
// and the report file the plug-in builds leave behind.

#include <juce_gui_basics/juce_gui_basics.h>

#include <typeinfo>
#include <vector>

namespace tq
{

class TonquillAudioProcessorEditor;

// "x,y widthxheight".
juce::String formatRectangle (juce::Rectangle<int> r);

// (|m00| + |m11|) / 2 of the transform; 1 for the identity.
double transformScaleOf (const juce::AffineTransform& t);

// The readable (demangled) name of a dynamic type.
juce::String readableClassName (const std::type_info& type);

// The index of the display area that overlaps the rectangle most, the last one listed among
// equal overlaps (none at all included); -1 without displays.
int displayOverlappingMostIndex (const std::vector<juce::Rectangle<int>>& totalAreas, juce::Rectangle<int> r);

// The report lines joined with "\n", no line feed after the last.
juce::String buildWindowReport (juce::Component& editor);

// The delayed report file write: nothing once the editor is gone, else window-report.txt.
void copyWindowReport (juce::Component::SafePointer<TonquillAudioProcessorEditor> editor);

// Puts the text in the file through the safe writer, every "\n" not already preceded by "\r"
// written as "\r\n"; false (the old file kept) when any step fails.
bool writeWindowReportText (const juce::File& target, const juce::String& text);

} // namespace tq
