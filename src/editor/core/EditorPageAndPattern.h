#pragma once

// Two editor steps kept out of the editor's class: the pattern a new editor opens, and opening
// the product's web pages.

#include <juce_core/juce_core.h>

namespace tq
{

class TonquillAudioProcessorEditor;

// Construction: the pattern the processor has open becomes the edited one; a processor with
// none open (a fresh one) takes the pattern the editor shows.
void openProcessorPattern (TonquillAudioProcessorEditor& editor);

// Opens a page of the product's web address; an empty page (the build has no address) opens
// nothing and says why in the status line.
void openProductWebPage (TonquillAudioProcessorEditor& editor, const juce::String& page);

} // namespace tq
