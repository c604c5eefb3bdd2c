#pragma once

// The drawing the Groove and Quantize panels share: the panel, the grip, the close cross,
// dividers, pill rows, knobs and buttons. Lengths are in the caller's coordinates; `unit` is one
// layout unit there, and the fonts come from the caller (sized for those coordinates).

#include "app/VoiceStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

struct TimingPanelFonts
{
    std::function<juce::Font (float size)> medium, semiBold;
};

void drawTimingPanel (juce::Graphics& g, juce::Rectangle<float> bounds);
// Six 3-unit dots, three columns 8 units apart left of the centre line.
void drawTimingGrip (juce::Graphics& g, float centreX, float unit);
void drawTimingCloseCross (juce::Graphics& g, juce::Rectangle<float> r, bool hovered, const TimingPanelFonts& fonts);
// Two lines `lineHeight` high and two units apart, in the accent at alpha 0x33.
void drawTimingDivider (juce::Graphics& g, float x0, float x1, float y, float unit, float lineHeight);

struct TimingPillRow
{
    std::vector<juce::Rectangle<float>> cells;
    juce::StringArray labels;
    int selected = -1, ringed = -1, hovered = -1;
    bool shadow = false;         // the black row shadow 2 units down
    bool outlineOthers = false;  // unchosen, unringed pills outlined 0.8 units wide
};
void drawTimingPillRow (juce::Graphics& g, const TimingPillRow& row, float unit, const TimingPanelFonts& fonts);

// A round knob: track arc from 216 to 504 degrees, the value arc from the zero point, the dot
// and a glow growing with the distance from zero (positions 0..1).
void drawTimingKnob (juce::Graphics& g, juce::Rectangle<float> r, float position, float zero, float unit);

// Escape and Return without Shift, Ctrl or Alt call their action (when set) and are consumed.
bool handleTimingPanelKey (const juce::KeyPress& key, const std::function<void()>& onEscape,
                           const std::function<void()>& onReturn);

// A panel's own tooltip window (450 ms) in the rich tooltip look.
class TimingPanelTips
{
public:
    explicit TimingPanelTips (juce::Component& panel);
    ~TimingPanelTips();

private:
    VoiceStyle::TipLnF look;
    juce::TooltipWindow window;
};

void drawTimingButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool primary, bool enabled,
                       bool hovered, const TimingPanelFonts& fonts);

} // namespace tq
