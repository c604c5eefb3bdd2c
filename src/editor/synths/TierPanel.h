#pragma once

// One column of the synth browser: a header with the title, an optional warning and a count
// badge, over a scrolling SynthListBox.

#include "editor/synths/SynthListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{

class TierPanel : public juce::Component
{
public:
    TierPanel();

    // Replaces the rows, hands the accent to the list and lays the column out again.
    void setEntries (std::vector<PluginScanner::PluginEntry> rows);
    // The scroll bar's thumb in the skin's accent; colours are set only when it changed.
    void applyScrollBarTheme();

    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::String title;
    juce::String warning;
    juce::Colour accentColour { 0xff22c55e };
    SynthListBox list;
    juce::Viewport viewport;
    juce::Colour lastThumbColour;
};

} // namespace tq
