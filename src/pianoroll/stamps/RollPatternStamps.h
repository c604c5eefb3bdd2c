#pragma once

// What the Stamp panel needs of pattern stamps, which a later feature builds: the Patterns
// tab's content and the placement of the chosen pattern (RollPatternFeature). Null: the
// Patterns tab is drawn disabled and every Stamp press places chords.

#include "pianoroll/core/RollPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class RollPatternStamps
{
public:
    virtual ~RollPatternStamps() = default;
    // The tab was chosen: the library reloads its folders.
    virtual void patternsTabOpened() = 0;
    virtual void paintPatternBrowser (juce::Graphics& g, juce::Rectangle<float> area) = 0;
    virtual bool pressPatternBrowser (const RollPointer& p) = 0;
    // A grid press on the Patterns tab; false when no pattern is chosen (the chord is placed).
    virtual bool placeChosenPattern (const RollPointer& p) = 0;
    // The palette painted without the browser (another tab, collapsed, or another tool).
    virtual void patternsHidden() {}
};

} // namespace tq
