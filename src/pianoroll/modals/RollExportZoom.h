#pragma once

// The export modal grows with the UI scale as far as the roll holds it: its parts are laid out
// at their 100 % size in design units, which the zoom maps onto the roll.

#include <juce_graphics/juce_graphics.h>

namespace tq
{

class PianoRollEditor;

// Where the modal's parts lie, in design units from the box's top left. One column where the
// roll holds that box at the scale; where a low roll would draw it smaller, a wider and lower
// box with the formats on the left and the range, bend range and options on the right, the drag
// area beside the buttons. Every tab has the same box, so the tab row stays under the pointer.
struct ExportModalLayout
{
    bool twoColumns = false;
    float width = 520.0f, height = 560.0f;
    float x0 = 20.0f;              // the formats (and everything in one column)
    float x1 = 20.0f;              // the range, bend range and options
    float columnWidth = 480.0f;    // of the format rows, and of the options' column
    float descriptionWidth = 350.0f;
    juce::Rectangle<float> closeGlyph, drag, cancel, main;

    static juce::Rectangle<float> tab (int i) { return { 16.0f + static_cast<float> (i) * 106.0f, 44.0f, 100.0f, 28.0f }; }
};

// The layout the roll's room gives the modal at the current scale.
ExportModalLayout exportModalLayout (const PianoRollEditor& roll);

// The factor from design units to roll pixels: the UI scale, less where the roll's part that
// stays whether the rows above it show is too small to hold the modal at it.
float exportModalZoom (const PianoRollEditor& roll);

// The modal's box in design units (its roll box divided by the zoom).
juce::Rectangle<float> exportModalDesignBounds (const PianoRollEditor& roll);

} // namespace tq
