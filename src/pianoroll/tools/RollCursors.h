#pragma once

// The mouse cursors the roll paints at run time: the pencil tinted with the note colour, the
// brush whose head takes the colour of a new note, two resize cursors, two arrows with a
// badge and two speaker cursors for scrubbing. Each image is drawn at twice its unit size
// (24 units, 32 for the arrows) and shown at image scale 2.

#include "app/Theme.h"
#include "pianoroll/tools/RollToolArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tq
{

// The pencil: its tip in `tip`, hot spot (2, 22).
RollImageCursor makePencilCursor (juce::Colour tip);

// The pixels inside the brush head of `base`: a 4-neighbour fill over pixels with alpha below
// 128 from (round (w x 10 / 24), round (h x 8 / 24)). A fill that collects more than a quarter
// of the image leaks through a gap in the outline and gives the single entry (-1, -1).
std::vector<juce::Point<int>> findBrushInterior (const juce::Image& base);
// True when the interior list is the leaked marker (or empty).
bool isBrushInteriorUsable (const std::vector<juce::Point<int>>& interior);
// The brush: the base image with its interior in `fill`, rescaled to 48 x 48, hot spot (10, 8).
RollImageCursor makeBrushCursor (const juce::Image& base, const std::vector<juce::Point<int>>& interior, juce::Colour fill);

// A cursor stroked from a path in the 24-unit space, fitted into (1, 1, 22, 22): a dark rim,
// then a light line; hot spot (12, 12).
RollImageCursor makePathCursor (const juce::Path& path24);
// The resize shapes: bars at both ends of a rounded box, across (horizontal) or along.
juce::Path makeResizeCursorPath (bool horizontal);

// An arrow with a ghost or a no-entry badge (32-unit space), hot spot (3, 2).
RollImageCursor makeArrowBadgeCursor (juce::Colour fill, juce::Colour outline, bool ghost);

// A speaker, with two sound arcs in the accent when sounding; hot spot (3, 12).
RollImageCursor makeScrubCursor (juce::Colour accent, bool sounding);

// The run-time cursors a roll owns, with the colours they were built with.
struct RollCursorState
{
    RollImageCursor pencil;
    Argb pencilColour = 0;

    RollImageCursor brush;
    Argb brushFill = 0;
    juce::Image brushBase;                     // the brush artwork the cursor is made from
    std::vector<juce::Point<int>> brushInterior;  // empty until computed

    RollImageCursor ghost, noEntry;

    RollImageCursor resizeHorizontal, resizeVertical;
    juce::uint32 resizeHoldUntil = 0;  // millisecond counter; 0 none
    juce::Point<float> resizeMouse;

    RollImageCursor scrubSounding, scrubSilent;
    Argb scrubAccent = 0;
    bool scrubBuilt = false;
};

} // namespace tq
