#pragma once

// The outline of a note as a ghost: its body box when it has no pitch curve, else its curve
// sampled and stroked with the note's line width; a chopped note draws its kept slices only.

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tq
{

struct GhostNoteFrame
{
    float x = 0.0f, width = 0.0f;          // the note's extent in pixels
    float gridLeft = 0.0f, gridRight = 0.0f;
    float rowTop = 0.0f, rowH = 0.0f;      // the top of the note's row, already moved
    double rowStepSemitones = 1.0;         // below 1 on a finer grid: the band gets thinner
    float defaultLineWidth = 0.35f;        // fraction of the band, used when lineW < 0
    std::function<float (double offset)> offsetToPixels;  // vertical pixels of a pitch offset
};

// Empty when the note has no width or lies outside the grid horizontally.
juce::Path makeGhostNotePath (const NoteData& note, const GhostNoteFrame& frame);

// The label box beside a ghost at the pointer: right of it, or left when it would leave the
// roll; `lift` above it, or below when that would cross the top of the grid.
inline juce::Rectangle<float> ghostLabelBox (juce::Point<float> pointer, float width, float height, float lift,
                                             float rollWidth, float gridTop)
{
    float x = pointer.x + 18.0f;
    if (x + width > rollWidth)
        x = pointer.x - width - 8.0f;
    float y = pointer.y - lift;
    if (y < gridTop)
        y = pointer.y + 20.0f;
    return { x, y, width, height };
}

} // namespace tq
