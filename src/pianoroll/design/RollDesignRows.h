#pragma once

// The Design modal's look and its shared control rows. Each row draws at the running y and
// returns its hit rectangle; rows that say so advance y. Lengths are multiplied by s; the
// fonts carry the UI scale themselves.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tq
{

namespace designLook
{
constexpr juce::uint32 panelTop = 0xf20a0a0e, panelBottom = 0xf2141418, panelOutline = 0xff334155;
constexpr juce::uint32 controlFill = 0xff0d1117, controlOutline = 0xff334155;
constexpr juce::uint32 labelText = 0xffcbd5e1, secondaryText = 0xff64748b, mutedText = 0xff94a3b8;
} // namespace designLook

struct DesignRows
{
    juce::Graphics& g;
    float s = 1.0f;
    juce::Colour accent;
    juce::Point<float> mouse;
    float x = 0.0f, w = 0.0f, y = 0.0f;
};

// A section heading (Jura SemiBold 13 in the accent, 16 s high); the caller advances y.
void drawDesignHeading (DesignRows& r, const juce::String& text);
// Two 1-pixel separator lines 2 pixels apart at y (accent at 20 % alpha).
void drawDesignSeparators (DesignRows& r);
// Control fill and outline with the text centred in Jura SemiBold 11.
juce::Rectangle<float> drawDesignButton (DesignRows& r, juce::Rectangle<float> area, const juce::String& text);
// Label and value text over a 4-pixel track with a knob; hit (x, y, w, 24 s). Does not advance y.
juce::Rectangle<float> drawDesignSliderRow (DesignRows& r, float x, float y, float w, const juce::String& label,
                                            float position, const juce::String& valueText);
// The title in 96 s, then equal segments; advances y by 28 s.
void drawDesignOptionRow (DesignRows& r, const juce::String& title, const juce::StringArray& options, int selected,
                          juce::Rectangle<float>* out);
// Title, subtitle and a switch at the right; returns the switch's widened hit; advances y by 22 s.
juce::Rectangle<float> drawDesignToggleRow (DesignRows& r, const juce::String& title, const juce::String& subtitle, bool on);
// A segment of a group: rounded (2.5) only on the chosen outer ends; selected in the accent.
void drawDesignSegment (juce::Graphics& g, juce::Rectangle<float> area, bool selected, bool roundLeft, bool roundRight,
                        const juce::String& label, juce::Colour accent, const juce::Font& selectedFont,
                        const juce::Font& plainFont);

// The value texts of the LAYOUT sliders.
juce::String designPercentText (float fraction);        // truncated percent
juce::String designNoteThicknessText (float factor, float rowHeight);
juce::String designPointSizeText (float size);
juce::String designPlayheadSizeText (float thickness);
juce::String designGridToneText (float tone);
juce::String designShadingDepthText (float depth);

} // namespace tq
