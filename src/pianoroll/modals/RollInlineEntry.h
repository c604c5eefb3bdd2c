#pragma once

// The inline text entries the roll creates over its canvas: the design modal's hex colour
// entry and the scan set-up's tempo entry, with the values they edit.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

namespace tq
{

struct RollInlineEntryState
{
    int pickerColourSlot = -1;  // the Design modal's selected swatch: slot 0..14, 6 the playhead; -1 none
    float pickerHue = 0.0f, pickerSaturation = 0.0f, pickerBrightness = 1.0f;
    juce::String pendingScanFile;
    bool scanMatchProjectTempo = false;
    bool scanAddAsNewLayer = true;
    int scanChannel = 0;  // 0 "Mono", 1 "Left", 2 "Right"
    int scanDetail = 4;
};

// The colour typed into the hex entry: "#", spaces and a leading "0x" ignored; 6 digits are
// RRGGBB (opaque), 8 are AARRGGBB; anything else gives none.
std::optional<std::uint32_t> parseHexColourText (const juce::String& text);

// A tempo in a file name: a number followed by "bpm" (40..300) wins at once; else the first
// bare 2- or 3-digit number 60..200 that starts a word ("take 85"); 0 none.
double guessBpmFromFileName (const juce::String& name);

// The scan tempo entry's text for a guessed tempo: one decimal unless whole.
juce::String formatGuessedTempo (double bpm);

} // namespace tq
