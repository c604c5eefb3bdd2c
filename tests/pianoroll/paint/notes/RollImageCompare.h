#pragma once

// Pixel comparison of two paints of the roll, and a roll whose notes sit on whole pixels.

#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace tq::test
{

// Largest difference of any premultiplied channel between two images of one size; the first
// pixel where it occurs is traced.
inline int maxChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    juce::Point<int> where;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            const int d = std::max ({ std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                      std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
            if (d > worst)
                worst = d, where = { x, y };
        }
    if (worst > 0)
        std::cerr << "largest difference " << worst << " at " << where.x << ", " << where.y << " ("
                  << a.getPixelAt (where.x, where.y).toDisplayString (true) << " vs "
                  << b.getPixelAt (where.x, where.y).toDisplayString (true) << ")\n";
    return worst;
}

// Blending a note's layers into its image first and then onto the canvas rounds differently from
// blending each layer onto the canvas (the blend scales by 256 - alpha), by a few levels on
// notes of several translucent layers.
constexpr int kRounding = 8;

// The roll's "drawNotes" phase painted at `scale` over a dark fill, into an image of the roll's
// size at that scale.
inline juce::Image paintNotesScaled (PianoRollEditor& roll, float scale, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, juce::roundToInt (static_cast<float> (roll.getWidth()) * scale),
                       juce::roundToInt (static_cast<float> (roll.getHeight()) * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF20242C));
    g.addTransform (juce::AffineTransform::scale (scale));
    roll.paintSlots[PaintSlot::notes](g);
    return image;
}

// The sequence's notes with ids 1, 2, ... in list order, on a fresh roll of 1024 x 512 canvas
// pixels at 16 pixels a beat and 4 a row, so that notes sit on whole pixels. Its note layer is
// off: the tests look at the notes drawn one by one, which the layer would stand in for.
inline std::unique_ptr<PianoRollEditor> makeWholePixelRoll (NoteSequence& seq, NoteList notes, float scrollRows)
{
    for (size_t i = 0; i < notes.size(); ++i)
        notes[i].id = static_cast<int> (i) + 1;
    seq.setNotesKeepingIds (notes);
    auto roll = std::make_unique<PianoRollEditor> (seq);
    roll->timelineBeats = 64;
    roll->setSize (roll->keyboardWidth + 1024, roll->headerHeight + 512);
    roll->zoomX = 2.0f;
    roll->zoomY = 4.0f;
    roll->viewStartBeat = 0.0f;
    roll->scrollRows = scrollRows;
    roll->noteLayer.enabled = false;
    return roll;
}

} // namespace tq::test
