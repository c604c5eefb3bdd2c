#pragma once

// A drawn image kept as the parts of it that are not fully transparent. Blitting the pieces
// paints what blitting the whole image paints (a transparent pixel leaves what is under it, and
// no two pieces share a pixel) while leaving out most of the empty area around thin or scattered
// shapes: curves that swing across rows, the rings of a note's point markers.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <vector>

namespace tq
{

struct SpritePieces
{
    struct Piece
    {
        juce::Image image;
        juce::Point<int> offset;  // from the sprite's origin
    };
    std::vector<Piece> pieces;

    // Pieces of what area of image covers, their offsets from area's top-left. Each piece's
    // bounds are tight; a box is cut in two only when that leaves out a good share of it.
    static SpritePieces cut (const juce::Image& image, juce::Rectangle<int> area);

    bool isValid() const { return ! pieces.empty(); }
    size_t pixels() const;
    // Blits every piece at full opacity with the sprite's origin at (x, y).
    void drawAt (juce::Graphics& g, int x, int y) const;
};

} // namespace tq
