#pragma once

// What the built-in instrument panels compute for their pictures, and the drawing helpers all
// three share: the filter's magnitude response, the expression pad curves, value texts, note
// names, the envelope graph's segment widths, the tab strip and the gear icon. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

// Gain in dB of filter type (0..9, others draw as the notch) at frequency f.
double filterResponseDb(int type, double cutoffHz, double resonance, double frequencyHz, double sampleRate);
// "LP 12" .. "Comb -", or "?" outside 0..9.
juce::String filterTypeName(int type);

// Expression pad response curves, x in 0..1.
std::function<double(double)> makeCutoffPadCurve(double depth, double power);  // pressure and slide
std::function<double(double)> makePanPadCurve(double pan);
std::function<double(double)> makeVelocityPadCurve(double amount, double power);

// "0 ms" below 1 ms, whole ms below 1 s, else seconds with two decimals and " s".
juce::String panelTimeText(double seconds);
// "+" before a value of 0 or more.
juce::String signedNumberText(int value);
// Note name and octave, note 60 is "C5".
juce::String panelNoteName(int note);

// Widths of the envelope graph's attack, hold, decay, sustain and release segments, filling gw.
struct EnvelopeSegments
{
    float attack = 0, hold = 0, decay = 0, sustain = 0, release = 0;
};
EnvelopeSegments envelopeSegmentWidths(double attack, double hold, double decay, double release, float gw);

// A card of the synth and sampler panels: gradient fill, outline, colour bar and title.
void drawPanelCard(juce::Graphics& g, const juce::String& title, float x, float y, float w, float h, juce::Colour bar);
// The card titles' font.
juce::Font panelCardTitleFont();

// The three-segment instrument tab strip ("SYNTH", "SAMPLER", "SF LOADER"), 90 x 24 each;
// writes the segments to hits when given.
void drawTabStrip(juce::Graphics& g, float x, float y, int selected, const juce::Font& font,
                  juce::Rectangle<float>* hits = nullptr);

// The settings gear of the three panels, on the 24-unit icon grid.
extern const char* const panelGearIconPath;
// A four-way arrow on the 24-unit grid, drawn on the modulation grips.
extern const char* const panelGripIconPath;

// Settings button of the panels: rounded box, outline and gear.
void drawPanelSettingsButton(juce::Graphics& g, juce::Rectangle<float> r, bool hot);

// A knob's body: a circle with a vertical gradient reaching reach above and below the centre.
void drawPanelKnobBody(juce::Graphics& g, float cx, float cy, float diameter, float reach, bool hot);

// The small knob of the sampler and SoundFont panels: body of diameter 32, track and value arc
// of radius 18.5, pointer; the value text when hot, else the label, in textArea.
void drawCompactKnob(juce::Graphics& g, float cx, float cy, const juce::String& label, const juce::String& value,
                     float norm, juce::Colour colour, bool hot, juce::Rectangle<int> textArea, juce::Colour labelColour);

// The first of the dropped files that accepts takes, or an empty string.
juce::String firstFileWhere(const juce::StringArray& files, bool (*accepts)(const juce::String&));

// True when the file name's extension (after the last '.' that follows the last '\\') is ext.
bool hasFileExtension(const juce::String& path, const juce::String& ext);

// A chosen path may go to a loader unless it is empty or a directory (an unreadable path counts as one).
bool isLoadablePath(const juce::File& file);

}  // namespace tq
