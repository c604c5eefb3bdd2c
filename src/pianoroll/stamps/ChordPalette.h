#pragma once

// The Stamp panel's chord palette: one layout, built per row, that the paint, the press and
// the hover all use; its drawing; and what a press on each control changes.

#include "pianoroll/stamps/ChordVoicing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace tq
{

enum class PaletteControl
{
    none, grip, collapse, tabChords, tabPatterns, family, chord, create, inversion, arp, bass, bassMode,
    includeBass, rate, octave, rateType, pattern, gate, auditionKey, auditionReset, previewToggle, collapsedItem
};

// A pill as drawn and pressed: its rectangle, text, font and colours.
struct PalettePill
{
    juce::Rectangle<float> r;
    juce::String text;
    PaletteControl control = PaletteControl::none;
    int value = 0;
    juce::Font font;
    juce::Colour fill, border, textColour;
    float borderWidth = 1.0f;
};

struct PaletteText
{
    juce::Rectangle<float> r;
    juce::String text;
    juce::Font font;
    juce::Colour colour;
};

// What the palette reads besides the chord selection.
struct ChordPaletteContext
{
    float s = 1.0f;
    juce::Colour accent { 0xff3b82f6 };
    float rollWidth = 0.0f, rollHeight = 0.0f, gridTop = 0.0f;
    juce::Rectangle<float> sideArea;  // the roll's side panel area
    juce::Point<float> offset;        // stampPanelOffset
    bool collapsed = false, patternsTab = false;
    bool patternsEnabled = false;     // pattern stamps exist
    bool pickerOpen = false;
    juce::String keyText;             // the bound audition key
    bool keyIsCustom = false;         // "stampAuditionKey" is set: "Reset" shows
    juce::Point<float> mouse { -1.0f, -1.0f };
};

struct ChordPaletteLayout
{
    juce::Rectangle<float> bounds, collapseButton, gripStrip;
    float s = 1.0f;  // the scale laid out at: the context's, or the smaller one the roll's height holds
    bool collapsed = false, patternsTab = false;
    std::vector<PalettePill> pills;   // every pressable pill, in drawing order
    std::vector<PaletteText> texts;   // labels and hints
    std::vector<juce::Rectangle<float>> dividers;
    juce::Rectangle<float> createPill, gateSlider, keyButton, resetButton;
    juce::Rectangle<float> previewToggle, previewIcon, previewLabel;
    juce::String previewLabelText;
    std::array<juce::Rectangle<float>, 3> collapsedItems;
    double gate = 0.8;
    bool previewOn = true;

    // The control under a point: the pill, else the slider, the preview toggle, the collapse
    // button, the tab row or the grip strip; none outside the panel.
    const PalettePill* pillAt (juce::Point<float> p) const;
    PaletteControl controlAt (juce::Point<float> p, int* value = nullptr) const;
};

// Pill widths at scale s (text width plus the unscaled margin).
float familyPillWidth (const juce::String& text, float s);
float chordPillWidth (const juce::String& text, float s);
float createPillWidth (float s);
// Rows the chord section reserves: the most any family needs, "+ Create" included.
int chordPaletteRowCount (const ChordVoicing& voicing, float s);

// The open Chords tab, too tall for the roll below its top at the context's scale, is laid out
// at the scale that ends it inside the roll.
ChordPaletteLayout layoutChordPalette (const ChordVoicing& voicing, const ChordPaletteContext& context);
void paintChordPalette (juce::Graphics& g, const ChordPaletteLayout& layout, const ChordPaletteContext& context);

// Applies a press on a selection control (family to gate); false for every other control.
// gateX: the press x for the slider.
bool applyPaletteControl (ChordVoicing& voicing, const ChordPaletteLayout& layout, PaletteControl control, int value,
                          float gateX = 0.0f);
// The gate for a press or drag at x on the slider, 0.05..1.
double gateForX (const ChordPaletteLayout& layout, float x);

} // namespace tq
