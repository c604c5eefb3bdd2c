#pragma once

// One column's rows of the synth browser: a name, a status dot in the info button and, for the
// built-in instrument, a caption. Clicks act on release: the right button asks to move the
// synth to another column, the info button asks for its guide text, the rest of a row picks it.

#include "hosting/PluginScanner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

namespace tq
{

class SynthListBox : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    using Entry = PluginScanner::PluginEntry;

    std::function<void (const juce::File&)> onPick;
    std::function<void (const juce::String& name, const juce::String& text)> onInfo;
    std::function<void (const Entry&)> onRightClick;

    std::vector<Entry> entries;
    juce::Colour accentColour { 0xff22c55e };
    float rowHeight = 28.0f;  // before the UI scale
    float fontSize = 13.0f;
    int hoveredRow = -1;
    std::map<int, juce::Rectangle<float>> infoRects;  // rebuilt by every paint

    // The scaled row height.
    float getRowHeight() const;
    // The row under y, or -1; rows are getRowHeight() high with 2-pixel gaps, the first at y = 2.
    int rowAt (float y) const;
    float rowTop (int row) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

// The status dot's colour for a row's note.
juce::Colour synthStatusColour (const juce::String& note);
// The row's tooltip: the guide on one line and the right-click hint; empty without a note.
juce::String synthRowTooltip (const PluginScanner::PluginEntry& entry);
// What the info button shows: the note, or the default advice when there is none.
juce::String synthInfoText (const PluginScanner::PluginEntry& entry);
// The built-in instrument's caption after its info button; empty for other rows.
juce::String builtInRowCaption (const juce::String& name);

} // namespace tq
