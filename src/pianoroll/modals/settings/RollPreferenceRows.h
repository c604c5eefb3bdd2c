#pragma once

// The row kinds of the preference pages: each draws (unless measuring) at the running y,
// advances it and records its hit rectangles with the control they press.

#include "pianoroll/modals/settings/RollSettingsModalsState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tq
{

class RollPreferenceRows
{
public:
    RollPreferenceRows (juce::Graphics& g, float s, juce::Colour accent, juce::Point<float> mouse, bool measureOnly,
                        float x0, float cw, float top, std::vector<RollPrefHit>& hits, juce::StringArray& texts);

    float y;  // the cursor

    void caption (const juce::String& text);
    void toggle (const juce::String& label, const juce::String& subLabel, bool on, PrefControl control,
                 const juce::String& help, bool amber = false);
    // A toggle whose help is given as lines (the privacy row); returns the label column's x.
    float toggleWithoutHelp (const juce::String& label, const juce::String& subLabel, bool on, PrefControl control,
                             bool amber = false);
    void help (const juce::String& text, float x, float width);
    void twoWay (const juce::String& label, int value, PrefControl control, const juce::String& helpText);
    // A caption line (skipped when empty), then `labels.size()` equal segments bound to values.
    void choice (const juce::String& captionText, const juce::StringArray& labels, const std::vector<int>& values, int selected,
                 PrefControl control, float segmentWidth = 0.0f, bool smallLabels = false);
    void speedSlider (const juce::String& label, int kind, float value, std::array<juce::Rectangle<float>, 3>& tracks);
    juce::Rectangle<float> link (const juce::String& text, float x, float yTop, PrefControl control);
    void footer (const juce::String& line);
    // Draws a text and records it in the page's text list.
    void put (const juce::String& t, juce::Rectangle<float> r, juce::Justification j);
    void gap (float unscaled) { y += unscaled * s; }

    float helpLineHeight() const { return helpLine; }
    float rowLabelHeight() const { return rowH; }
    juce::Graphics& graphics() { return g; }
    bool measuring() const { return measure; }
    float scale() const { return s; }
    float left() const { return x0; }
    float width() const { return cw; }

private:
    void segment (juce::Rectangle<float> r, bool selected, bool first, bool last, const juce::String& label, const juce::Font& font);
    void drawBox (juce::Rectangle<float> box, bool on, juce::Colour colour);

    juce::Graphics& g;
    float s;
    juce::Colour accent;
    juce::Point<float> mouse;
    bool measure;
    float x0, cw;
    std::vector<RollPrefHit>& hits;
    juce::StringArray& texts;
    bool firstCaption = true;
    juce::Font captionFont, labelFont, helpFont, segmentFont, valueFont;
    float captionH, rowH, helpLine, segH, boxSize, knobR;
};

// Speed slider positions (0..1) for a value and back: kind 0 linear over 1..5, kinds 1 and 2
// logarithmic over 0.25..4.
float speedSliderPosition (int kind, float value);

} // namespace tq
