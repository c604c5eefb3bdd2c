#pragma once

// The artwork of the roll's tools: the toolbar icons, the glyphs beside the status hint and
// the mouse cursors, built once when the roll is made.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tq
{

// An image cursor with the image it shows and its hot spot (in the cursor's 24-point units).
// The system cursor is made when first asked for.
struct RollImageCursor
{
    juce::Image image;  // 48 x 48 shown at scale 2; empty when the artwork did not decode
    juce::Point<int> hotSpot;

    // The normal cursor when there is no image.
    const juce::MouseCursor& get() const
    {
        if (! made)
        {
            cursor = image.isValid() ? juce::MouseCursor (juce::ScaledImage (image, 2.0), hotSpot)
                                     : juce::MouseCursor (juce::MouseCursor::NormalCursor);
            made = true;
        }
        return cursor;
    }

private:
    mutable juce::MouseCursor cursor;
    mutable bool made = false;
};

// A cursor from PNG bytes: rescaled to 48 x 48 and shown at scale 2 (24 points wide). Bytes
// that do not decode give an empty image (and the normal cursor).
RollImageCursor makeImageCursor (const void* pngData, size_t size, int hotX, int hotY);

// The parsed drawable of an SVG text; null when it does not parse.
std::unique_ptr<juce::Drawable> parseToolSvg (const char* svgText, size_t size);

// True for a complete PNG whose chunks, checksums and image data are sound: the check that
// every outside picture passes too (files/ImageCheck.h, where it is defined).
bool isIntactPng (const void* pngData, size_t size);

// A PNG decoded from memory; an empty image when it is damaged or does not decode.
juce::Image loadToolGlyph (const void* pngData, size_t size);

struct RollToolArtwork
{
    // Toolbar icons by tool number 0..6 (Pencil .. Perform); null when the SVG did not parse.
    std::array<std::unique_ptr<juce::Drawable>, 7> icons;
    // The same icons in near-black, for buttons too light for the white ones.
    std::array<std::unique_ptr<juce::Drawable>, 7> darkIcons;
    // Status-hint glyphs by tool number 0..7; Perform (6) has none.
    std::array<juce::Image, 8> hintGlyphs;
    // Tool cursors by tool number; only Point, Select, Cut, Stamp and Perform have one here.
    std::array<RollImageCursor, 8> toolCursors;
    RollImageCursor handCursor;
    RollImageCursor moveCursor;
    juce::MouseCursor eraserCursor;
    juce::Image brushCursorImage;  // the brush glyph, from which the tinted brush cursor is made
    juce::MouseCursor defaultCursor;  // the Pencil's
};

// The pointing hand from PNG bytes: hot spot (round(576 / width), round(144 / height)), or
// (6, 2) when the bytes do not decode.
RollImageCursor makeHandCursor (const void* pngData, size_t size);

// The Camera hint glyph: a 32 x 32 camera whose lens is filled with the header colour.
juce::Image drawCameraGlyph (juce::Colour headerColour);

// The four-way move cursor: arrows along both axes through (12, 12), drawn at scale 2.
RollImageCursor makeMoveCursor();

} // namespace tq
