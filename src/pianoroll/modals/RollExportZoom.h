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
    // The title and tabs above the rows, the button row below them: both stay while the rows
    // between scroll.
    static constexpr float kHeaderHeight = 84.0f, kFooterHeight = 48.0f;
};

// Where a part of the box at design height y (from the box's top) is shown: moved up by
// `lift`, inside the box's rows from `top` to `bottom` (design units from the box's top).
struct ExportModalBand
{
    float lift = 0.0f, top = 0.0f, bottom = 0.0f;
};

// The layout the roll's room gives the modal at the current scale.
ExportModalLayout exportModalLayout (const PianoRollEditor& roll);

// The factor from design units to roll pixels: the UI scale. Where the roll's part that stays
// whether the rows above it show is too low for the whole box, the rows between its tabs and
// its buttons scroll; less than the scale only where not even the box's width, or its header,
// buttons and a few rows, fit.
float exportModalZoom (const PianoRollEditor& roll);

// The height of the box shown, in design units (the layout's height, or less where it scrolls),
// how far its rows can scroll and how far they are scrolled.
float exportModalShownHeight (const PianoRollEditor& roll);
float exportModalMaxScroll (const PianoRollEditor& roll);
float exportModalScroll (const PianoRollEditor& roll);
void scrollExportModal (PianoRollEditor& roll, float designUnits);

// The modal's whole box in design units: its shown top left (the roll box divided by the zoom)
// and the layout's size.
juce::Rectangle<float> exportModalDesignBounds (const PianoRollEditor& roll);

// The band a part at design height y (from the box's top) lies in.
ExportModalBand exportModalBandOf (const PianoRollEditor& roll, float y);

// A rectangle of the whole box (design units, as exportModalDesignBounds places it) where it is
// shown, in roll pixels, cut to its band; empty where it is scrolled out of sight.
juce::Rectangle<float> exportModalShownArea (const PianoRollEditor& roll, juce::Rectangle<float> r);

// A roll point over the shown box, in the whole box's design units.
juce::Point<float> exportModalDesignPoint (const PianoRollEditor& roll, juce::Point<float> point);

} // namespace tq
